/*
 * Keeps a process-wide map from numbers to objects, guarded by one mutex. An entry holds either a
 * strong or a weak reference, and a lookup turns it back into a strong one.
 */
#include "Ulvane/CallbackInstanceIDs.h"

#include "OLT/WeakReference.h"
#include "qelcore/Contract.h"
#include "qelcore/ProcessWide.h"

#include <limits>
#include <mutex>
#include <unordered_map>

namespace Korv
{
namespace
{

struct Instance
{
    OLT::UnknownRef mStrong;
    OLT::WeakReference mWeak;
};

/// No object is released under the lock, because its destructor may remove IDs of its own.
struct InstanceMap
{
    std::mutex mMutex;
    std::unordered_map<std::int32_t, Instance> mInstances;
    std::int32_t mLastID = 0;
};

} // namespace

// Registering the same object twice gives two independent IDs, and each has to be removed by
// itself.
std::int32_t CreateUniqueCallbackInstanceID(const OLT::UnknownRef& inObject)
{
    if (!inObject)
        return 0;

    Instance instance;
    if (const auto capable = OLT::Query<OLT::IWeakReferenceCapable>(inObject))
        instance.mWeak = capable->GetWeakReference();
    else
        instance.mStrong = inObject;

    auto& map = qelcore::ProcessWide<InstanceMap>();
    const std::lock_guard lock(map.mMutex);
    // Checked before the increment, which would otherwise overflow and could hand out IDs again.
    QEL_ENSURE(map.mLastID < std::numeric_limits<std::int32_t>::max());
    map.mInstances.emplace(++map.mLastID, std::move(instance));
    return map.mLastID;
}

OLT::UnknownRef GetRefFromCallbackInstanceID(std::int32_t inID)
{
    auto& map = qelcore::ProcessWide<InstanceMap>();
    std::unique_lock lock(map.mMutex);
    const auto found = map.mInstances.find(inID);
    if (found == map.mInstances.end())
        return nullptr;
    // The copy keeps a strongly held object alive once the lock is gone, even if another thread
    // removes the ID meanwhile.
    const Instance instance = found->second;
    lock.unlock();
    return instance.mStrong ? instance.mStrong : instance.mWeak.Lock();
}

void RemoveIDFromInstanceIDMap(std::int32_t inID)
{
    if (inID == 0)
        return;
    auto& map = qelcore::ProcessWide<InstanceMap>();
    std::unique_lock lock(map.mMutex);
    const auto removed = map.mInstances.extract(inID);
    // The extracted node is destroyed before the lock object, so without this unlock its reference
    // would be released while the mutex is held.
    lock.unlock();
}

} // namespace Korv
