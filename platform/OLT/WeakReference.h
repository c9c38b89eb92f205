#pragma once

#include "OLT/Component.h"

#include <memory>

namespace OLT
{

/// Holds an object's strong count, and outlives the object for as long as weak references to it exist.
class OLTReferenceBroker
{
public:
    /// Takes the object's first strong reference.
    void Attach(OLTUnknown* inObject);

    /// Forgets an object that is being destroyed.
    void Detach();

    /// For a caller that already holds a strong reference.
    void AddRef() { mStrongCount.fetch_add(1, std::memory_order_relaxed); }

    /// The object with a reference added, or null when its last strong reference has gone.
    OLTUnknown* TryAddRef();

    /// True when this was the last strong reference and the object was destroyed.
    bool Release();

private:
    OLTUnknown* mObject = nullptr;
    std::atomic<std::uint32_t> mStrongCount = 0;
};

/// Refers to an object without keeping it alive. It may be upgraded on any thread.
class WeakReference
{
public:
    WeakReference() = default;
    explicit WeakReference(std::shared_ptr<OLTReferenceBroker> inBroker) : mBroker(std::move(inBroker)) {}

    /// Null when the object has gone or does not answer T.
    template <class T = OLTUnknown>
    InterfaceRef<T> Lock() const
    {
        return Query<T>(UnknownRef::Adopt(mBroker ? mBroker->TryAddRef() : nullptr));
    }

private:
    std::shared_ptr<OLTReferenceBroker> mBroker;
};

class IWeakReferenceCapable : public OLTUnknown
{
public:
    static constexpr InterfaceID<IWeakReferenceCapable> kInterfaceID{Guid("F30494F3-AFD0-4490-94B8-0ED6670526FF")};

    virtual WeakReference GetWeakReference() = 0;
};

using IWeakReferenceCapableRef = InterfaceRef<IWeakReferenceCapable>;

/// As Component, for a class that hands out weak references. Its objects are made with Create, which takes over the
/// reference that they are born with.
template <class Self, class... Bases>
class WeakComponent : public Queryable<Self, Bases..., IWeakReferenceCapable>, public Allocated<Self>
{
public:
    static constexpr bool kIsBornReferenced = true;

    /// The arguments are the first base's.
    template <class... Arguments>
    explicit WeakComponent(Arguments&&... inArguments)
        : Queryable<Self, Bases..., IWeakReferenceCapable>(std::forward<Arguments>(inArguments)...)
    {
        mBroker->Attach(this->GetRoot());
    }

    WeakComponent() { mBroker->Attach(this->GetRoot()); }
    ~WeakComponent() override { mBroker->Detach(); }

    void AddRef() final { mBroker->AddRef(); }
    void Release() final { mBroker->Release(); }
    WeakReference GetWeakReference() final { return WeakReference(mBroker); }

private:
    const std::shared_ptr<OLTReferenceBroker> mBroker = std::make_shared<OLTReferenceBroker>();
};

} // namespace OLT
