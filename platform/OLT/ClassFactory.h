#pragma once

#include "OLT/Component.h"

#include <string_view>
#include <vector>

namespace OLT
{

using ClassCreator = void (*)(UnknownRef& outObject);
using ClassCategoryGetter = std::vector<Guid> (*)();

/// The category getter of a class that belongs to no category.
std::vector<Guid> OLTGetClassCategories();

/// Makes objects by class ID for callers that do not link to the class.
class ClassFactory
{
public:
    struct ClassInfo
    {
        std::string mClassIDText;
        std::string mName;
        ClassCreator mCreator = nullptr;
        ClassCategoryGetter mGetCategories = nullptr;
    };

    /// A later registration of the same ID replaces the earlier one.
    static Result RegisterOLTClass(const Guid& inClassID, std::string_view inClassIDText, std::string_view inName,
                                   ClassCreator inCreator, ClassCategoryGetter inGetCategories);

    /// Without a creator for an unknown ID.
    static ClassInfo GetClassInfo(const Guid& inClassID);

    /// Null for an unknown ID.
    static UnknownRef CreateInstance(const Guid& inClassID);
};

/// The creator of a class with a default constructor.
template <class Class>
void CreateClassInstance(UnknownRef& outObject)
{
    outObject = Create<Class>();
    if (!outObject)
        throw InterfaceNotFoundException();
}

template <class Interface>
InterfaceRef<Interface> CreateClassInstanceRef(const Guid& inClassID)
{
    return Query<Interface>(ClassFactory::CreateInstance(inClassID));
}

} // namespace OLT
