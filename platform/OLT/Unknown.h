#pragma once

#include "OLT/Result.h"
#include "qelcore/Guid.h"

#include <type_traits>

namespace OLT
{

using qelcore::utility::Guid;

/// The root of every interface.
class OLTUnknown
{
public:
    virtual void AddRef() = 0;
    virtual void Release() = 0;
    virtual ~OLTUnknown() = default;

    /// Gives the interface with a reference added, or null and kResultNoInterface. The root's own ID and a class ID
    /// give the object's identity: one OLTUnknown pointer, whichever interface was asked.
    virtual Result QueryInterface(const Guid& inID, void** outInterface) = 0;
};

inline constexpr Guid kOLTUnknownInterfaceID{"4F9CB3F7-C5DF-4F33-B5A5-784CDF9C3FB9"};

/// The type of an interface's kInterfaceID. It names its interface so that an inherited ID does not compile.
template <class Interface>
struct InterfaceID
{
    Guid mGuid;
};

template <class Interface>
constexpr const Guid& GetInterfaceID()
{
    if constexpr (std::is_same_v<Interface, OLTUnknown>)
        return kOLTUnknownInterfaceID;
    else
    {
        const InterfaceID<Interface>& id = Interface::kInterfaceID;
        return id.mGuid;
    }
}

/// A concrete class that callers can ask for by its kClassID.
template <class Class>
concept HasClassID = requires
{
    Class::kClassID;
};

} // namespace OLT
