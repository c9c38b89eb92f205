#pragma once

#include "OLT/Exception.h"
#include "OLT/Unknown.h"

#include <utility>

namespace OLT
{

/// An owning reference to a component. Dereferencing a null one throws NullInterfaceException.
template <class T>
class InterfaceRef
{
    template <class Other>
    static constexpr bool kIsUpcastFrom = std::is_same_v<T, OLTUnknown> || std::is_convertible_v<Other*, T*>;

public:
    InterfaceRef() = default;
    InterfaceRef(std::nullptr_t) {}

    explicit InterfaceRef(T* inObject) : mObject(inObject)
    {
        if (mObject)
            mObject->AddRef();
    }

    InterfaceRef(const InterfaceRef& inOther) : InterfaceRef(inOther.mObject) {}
    InterfaceRef(InterfaceRef&& ioOther) noexcept : mObject(std::exchange(ioOther.mObject, nullptr)) {}

    /// Implicit toward a base. Any other conversion asks the object, and gives null when it does not answer.
    template <class Other>
    explicit(!kIsUpcastFrom<Other>) InterfaceRef(const InterfaceRef<Other>& inOther)
        : InterfaceRef(Query(inOther.Get()))
    {
    }

    ~InterfaceRef() { Reset(); }

    InterfaceRef& operator=(InterfaceRef inOther) noexcept
    {
        std::swap(mObject, inOther.mObject);
        return *this;
    }

    /// Takes over a reference that the caller holds.
    static InterfaceRef Adopt(T* inObject)
    {
        InterfaceRef reference;
        reference.mObject = inObject;
        return reference;
    }

    template <class Other>
    static InterfaceRef Query(Other* inObject)
    {
        if constexpr (std::is_convertible_v<Other*, T*> && !std::is_same_v<T, OLTUnknown>)
            return InterfaceRef(inObject);
        else if constexpr (HasClassID<T>)
        {
            // Several classes may answer one class ID, so the answer's type is checked.
            const auto identity = InterfaceRef<OLTUnknown>::Adopt(static_cast<OLTUnknown*>(Ask(inObject, T::kClassID)));
            return InterfaceRef(dynamic_cast<T*>(identity.Get()));
        }
        else
            return Adopt(static_cast<T*>(Ask(inObject, GetInterfaceID<T>())));
    }

    void Reset()
    {
        if (T* object = std::exchange(mObject, nullptr))
            object->Release();
    }

    T* Get() const { return mObject; }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return mObject != nullptr; }

    T* operator->() const
    {
        if (!mObject)
            ThrowNullInterface();
        return mObject;
    }

    bool operator==(std::nullptr_t) const { return mObject == nullptr; }

private:
    template <class Other>
    static void* Ask(Other* inObject, const Guid& inID)
    {
        void* answer = nullptr;
        return inObject && Succeeded(inObject->QueryInterface(inID, &answer)) ? answer : nullptr;
    }

    T* mObject = nullptr;
};

using UnknownRef = InterfaceRef<OLTUnknown>;

/// True for two references to one object, through whichever interfaces, and for two null references.
template <class A, class B>
bool operator==(const InterfaceRef<A>& inA, const InterfaceRef<B>& inB)
{
    if (!inA || !inB)
        return !inA && !inB;
    const auto identityA = UnknownRef::Query(inA.Get());
    const auto identityB = UnknownRef::Query(inB.Get());
    if (!identityA || !identityB)
        throw IllegalComparisonException();
    return identityA.Get() == identityB.Get();
}

/// The object as another interface or class; null when it is null or does not answer.
template <class T, class Other>
InterfaceRef<T> Query(const InterfaceRef<Other>& inObject)
{
    return InterfaceRef<T>::Query(inObject.Get());
}

/// As Query, for an interface that the object must have: throws NullInterfaceException in place of giving null.
template <class T, class Other>
InterfaceRef<T> Require(const InterfaceRef<Other>& inObject)
{
    auto answer = Query<T>(inObject);
    if (!answer)
        ThrowNullInterface();
    return answer;
}

} // namespace OLT
