/*
 * Keeps one table for the process, from class ID to creator and names, behind a mutex.
 * Registration fills it, and CreateInstance looks an ID up through GetClassInfo and runs the
 * creator found.
 */
#include "OLT/ClassFactory.h"

#include "qelcore/ProcessWide.h"

#include <map>
#include <mutex>

namespace OLT
{
namespace
{

struct ClassTable
{
    std::mutex mMutex;
    std::map<Guid, ClassFactory::ClassInfo> mClasses;
};

} // namespace

std::vector<Guid> OLTGetClassCategories()
{
    return {};
}

Result ClassFactory::RegisterOLTClass(const Guid& inClassID, std::string_view inClassIDText, std::string_view inName,
                                      ClassCreator inCreator, ClassCategoryGetter inGetCategories)
{
    auto& table = qelcore::ProcessWide<ClassTable>();
    const std::lock_guard lock(table.mMutex);
    table.mClasses[inClassID] = {std::string(inClassIDText), std::string(inName), inCreator, inGetCategories};
    return kResultOK;
}

ClassFactory::ClassInfo ClassFactory::GetClassInfo(const Guid& inClassID)
{
    auto& table = qelcore::ProcessWide<ClassTable>();
    const std::lock_guard lock(table.mMutex);
    const auto found = table.mClasses.find(inClassID);
    return found == table.mClasses.end() ? ClassInfo() : found->second;
}

UnknownRef ClassFactory::CreateInstance(const Guid& inClassID)
{
    UnknownRef object;
    // GetClassInfo returns a copy and has released the lock by now, so a creator may itself use
    // the factory; the mutex is not recursive.
    if (const ClassCreator create = GetClassInfo(inClassID).mCreator)
        create(object);
    return object;
}

} // namespace OLT
