#pragma once

#include "OLT/InterfaceRef.h"

/// The plain numbers by which plug-ins name objects. Everything here may be called on any thread.
namespace Korv
{

/// Holds an object that hands out weak references weakly, and any other strongly. IDs start at 1 and are never used
/// again; a null object gives 0.
std::int32_t CreateUniqueCallbackInstanceID(const OLT::UnknownRef& inObject);

/// Null for an unknown ID, and for an object that has gone.
OLT::UnknownRef GetRefFromCallbackInstanceID(std::int32_t inID);

void RemoveIDFromInstanceIDMap(std::int32_t inID);

/// Keeps an object registered for as long as it lives.
class CallbackInstanceID
{
public:
    CallbackInstanceID() = default;
    explicit CallbackInstanceID(const OLT::UnknownRef& inObject) : mID(CreateUniqueCallbackInstanceID(inObject)) {}
    CallbackInstanceID(CallbackInstanceID&& ioOther) noexcept : mID(std::exchange(ioOther.mID, 0)) {}
    ~CallbackInstanceID() { RemoveIDFromInstanceIDMap(mID); }

    CallbackInstanceID& operator=(CallbackInstanceID inOther) noexcept
    {
        std::swap(mID, inOther.mID);
        return *this;
    }

    std::int32_t Get() const { return mID; }

private:
    std::int32_t mID = 0;
};

} // namespace Korv
