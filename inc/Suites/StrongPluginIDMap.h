#pragma once

#include "OLT/CriticalSection.h"
#include "OLT/InterfaceRef.h"
#include "WqTypes.h"

#include <map>
#include <memory>

namespace Korv
{

/// Owns a reference to each object that it has given an ID for. IDs count from 1 and are not used again. No object is
/// released under the lock, so a destructor may call back.
class StrongPluginIDMap
{
public:
    /// 0 for a null object.
    std::int32_t AddReference(const OLT::UnknownRef& inObject);
    OLT::UnknownRef FindReference(std::int32_t inID);
    bool ReleaseReference(std::int32_t inID);

private:
    OLT::CriticalSection mLock;
    std::map<std::int32_t, OLT::UnknownRef> mEntries;
    std::uint32_t mLastID = 0;
};

/// Where a suite keeps its map between start-up and shutdown. An entry that overlaps the shutdown keeps the map alive
/// until it returns.
class SuiteIDs
{
public:
    void Create() { Replace(std::make_shared<StrongPluginIDMap>()); }
    void Destroy() { Replace(nullptr); }

    /// Without a map, ends the entry with kSuiteResult_UnknownID.
    std::shared_ptr<StrongPluginIDMap> GetMap();

    /// All of a release entry.
    WqResult Release(std::int32_t inID);

private:
    void Replace(std::shared_ptr<StrongPluginIDMap> inMap);

    OLT::CriticalSection mLock;
    std::shared_ptr<StrongPluginIDMap> mMap;
};

} // namespace Korv
