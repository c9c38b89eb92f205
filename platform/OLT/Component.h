#pragma once

#include "OLT/Allocator.h"
#include "OLT/InterfaceRef.h"

#include <atomic>

namespace OLT
{

/// A base that stands for several interfaces (a partial implementation, or an interface that extends another) lists
/// them as `using Interfaces = InterfaceList<...>`.
template <class... Interface>
struct InterfaceList
{
};

template <class Base>
struct InterfacesOf
{
    using List = InterfaceList<Base>;
};

template <class Base>
requires requires
{
    typename Base::Interfaces;
}
struct InterfacesOf<Base>
{
    using List = typename Base::Interfaces;
};

/// QueryInterface and GetSelf for the class Self, from its bases. It answers each base's interfaces, Self's kClassID
/// if it has one, and the root; the first interface is the object's identity.
template <class Self, class Primary, class... Others>
class Queryable : public Primary, public Others...
{
public:
    Queryable() = default;
    Queryable(const Queryable&) = delete;
    Queryable& operator=(const Queryable&) = delete;

    /// The arguments are the first base's.
    template <class... Arguments>
    explicit Queryable(Arguments&&... inArguments) : Primary(std::forward<Arguments>(inArguments)...)
    {
    }

    void AddRef() override = 0;
    void Release() override = 0;

    Result QueryInterface(const Guid& inID, void** outInterface) override
    {
        *outInterface = static_cast<Self*>(this)->Withholds(inID) ? nullptr : Find(inID);
        if (!*outInterface)
            return kResultNoInterface;
        AddRef();
        return kResultOK;
    }

    InterfaceRef<Self> GetSelf() { return InterfaceRef<Self>(static_cast<Self*>(this)); }

    /// A class that serves one of its interfaces only in some states declares its own.
    bool Withholds(const Guid&) const { return false; }

protected:
    OLTUnknown* GetRoot() { return FirstOf(typename InterfacesOf<Primary>::List()); }

private:
    void* Find(const Guid& inID)
    {
        void* found = FindIn<Primary>(inID, typename InterfacesOf<Primary>::List());
        ((found = found ? found : FindIn<Others>(inID, typename InterfacesOf<Others>::List())), ...);
        if constexpr (HasClassID<Self>)
            if (!found && inID == Self::kClassID)
                return GetRoot();
        return !found && inID == kOLTUnknownInterfaceID ? GetRoot() : found;
    }

    template <class Base, class... Interface>
    void* FindIn(const Guid& inID, InterfaceList<Interface...>)
    {
        Base* const base = this;
        void* found = nullptr;
        (void)((inID == GetInterfaceID<Interface>() && (found = static_cast<Interface*>(base))) || ...);
        return found;
    }

    template <class First, class... Rest>
    OLTUnknown* FirstOf(InterfaceList<First, Rest...>)
    {
        return static_cast<First*>(static_cast<Primary*>(this));
    }
};

/// The base of a component class: `class Foo : public OLT::Component<Foo, IFoo, IBar>`. The count starts at 0, so a
/// constructor must not hand out references to its object.
template <class Self, class... Bases>
class Component : public Queryable<Self, Bases...>, public Allocated<Self>
{
public:
    using Queryable<Self, Bases...>::Queryable;

    void AddRef() final { mRefCount.fetch_add(1, std::memory_order_relaxed); }

    // Inlined, the deletion makes GCC see a use after free wherever two references to one object meet.
    [[gnu::noinline]] void Release() final
    {
        if (mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    std::atomic<std::uint32_t> mRefCount = 0;
};

/// Makes a component and returns the only reference to it.
template <class Class, class... Arguments>
InterfaceRef<Class> Create(Arguments&&... inArguments)
{
    Class* const object = new Class(std::forward<Arguments>(inArguments)...);
    if constexpr (requires { Class::kIsBornReferenced; })
        return InterfaceRef<Class>::Adopt(object);
    else
        return InterfaceRef<Class>(object);
}

} // namespace OLT
