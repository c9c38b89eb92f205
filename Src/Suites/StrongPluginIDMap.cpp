/*
 * Hands out number IDs that keep their objects alive until released, and holds the current map of
 * them, which can be replaced as a whole. Each class guards its own state with its own lock.
 */
#include "Suites/StrongPluginIDMap.h"

#include "Ulvane/SuiteEntry.h"

namespace Korv
{

std::int32_t StrongPluginIDMap::AddReference(const OLT::UnknownRef& inObject)
{
    if (!inObject)
        return 0;
    const OLT::CriticalSectionLock lock(mLock, "StrongPluginIDMap::AddReference");
    // Counted up under the lock, so two threads cannot be given the same number.
    const auto id = static_cast<std::int32_t>(++mLastID);
    mEntries[id] = inObject;
    return id;
}

OLT::UnknownRef StrongPluginIDMap::FindReference(std::int32_t inID)
{
    const OLT::CriticalSectionLock lock(mLock, "StrongPluginIDMap::FindReference");
    const auto found = mEntries.find(inID);
    return found == mEntries.end() ? nullptr : found->second;
}

bool StrongPluginIDMap::ReleaseReference(std::int32_t inID)
{
    // Declared before the lock and so destroyed after it: an object that dies here does so with
    // the map unlocked.
    decltype(mEntries)::node_type outlivesLock;
    const OLT::CriticalSectionLock lock(mLock, "StrongPluginIDMap::ReleaseReference");
    outlivesLock = mEntries.extract(inID);
    return !outlivesLock.empty();
}

std::shared_ptr<StrongPluginIDMap> SuiteIDs::GetMap()
{
    const OLT::CriticalSectionLock lock(mLock, "SuiteIDs::GetMap");
    return Expect(mMap);
}

WqResult SuiteIDs::Release(std::int32_t inID)
{
    CheckArguments(inID);
    return GetMap()->ReleaseReference(inID) ? kSuiteResult_Success : kSuiteResult_UnknownID;
}

void SuiteIDs::Replace(std::shared_ptr<StrongPluginIDMap> inMap)
{
    const OLT::CriticalSectionLock lock(mLock, "SuiteIDs::Replace");
    // The old map leaves in the parameter, which outlives the lock.
    std::swap(mMap, inMap);
}

} // namespace Korv
