/*
 * Keeps a process-wide, mutex-guarded table of suites by name, then version. Initialize and
 * Shutdown only move a use count, which registration checks and lookup does not.
 */
#include "PelloraSupport/SuiteRegistry.h"

#include "qelcore/ProcessWide.h"

#include <map>
#include <mutex>
#include <string>

namespace Korv::PelloraSupport
{
namespace
{

struct Registry
{
    std::mutex mMutex;
    int mUseCount = 0;
    std::map<std::string, std::map<std::int32_t, const void*>, std::less<>> mSuites;
};

} // namespace

void Initialize()
{
    auto& registry = qelcore::ProcessWide<Registry>();
    const std::lock_guard lock(registry.mMutex);
    ++registry.mUseCount;
}

void Shutdown()
{
    auto& registry = qelcore::ProcessWide<Registry>();
    const std::lock_guard lock(registry.mMutex);
    // A surplus Shutdown is ignored, so the count stays at 0 or above and the next Initialize
    // opens registration again.
    if (registry.mUseCount > 0)
        --registry.mUseCount;
}

VxError RegisterSuite(std::string_view inName, std::int32_t inVersion, const void* inTable)
{
    auto& registry = qelcore::ProcessWide<Registry>();
    const std::lock_guard lock(registry.mMutex);
    if (registry.mUseCount == 0)
        return kVxNotInitialized;
    // An existing entry is left as it is. With table A under version 1, registering A again
    // succeeds, B is refused, and B under version 2 is accepted.
    const auto entry = registry.mSuites[std::string(inName)].try_emplace(inVersion, inTable).first;
    return entry->second == inTable ? kVxNoError : kVxSuiteAlreadyRegistered;
}

const void* GetSuite(const char* inName, std::int32_t inVersion) noexcept
{
    auto& registry = qelcore::ProcessWide<Registry>();
    const std::lock_guard lock(registry.mMutex);
    // A null name is looked up as an empty one, since a string_view cannot be built from null.
    const auto suite = registry.mSuites.find(std::string_view(inName ? inName : ""));
    if (suite == registry.mSuites.end())
        return nullptr;
    const auto version = suite->second.find(inVersion);
    return version == suite->second.end() ? nullptr : version->second;
}

} // namespace Korv::PelloraSupport
