#include "Nilo/SharedVideoFrameCache.h"

#include "qelcore/ProcessWide.h"

#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace Nilo
{

using Tavi::VideoFrameRef;

namespace
{

/// What a key costs beside its frame's pixels, so that many keys for one frame stay bounded too.
constexpr std::size_t kBytesPerKey = 256;

std::size_t BytesOf(const VideoFrameRef& inFrame)
{
    const auto rows = OLT::Query<Tavi::IVideoFrameRowBytes>(inFrame);
    return rows ? std::abs(std::int64_t{rows->GetRowBytes()}) * inFrame->GetBounds().Height() : 0;
}

class Cache
{
public:
    VideoFrameRef Retrieve(const Guid& inKey)
    {
        const std::lock_guard lock(mMutex);
        const auto found = mEntries.find(inKey);
        if (found == mEntries.end())
            return nullptr;
        Queue& queue = QueueOf(*found->second);
        queue.splice(queue.end(), queue, found->second);
        return found->second->mFrame;
    }

    void Insert(const VideoFrameRef& inFrame, const Guid& inKey, std::uint32_t inPriority)
    {
        Queue added{{inKey, inFrame, BytesOf(inFrame), inPriority}};
        Queue dropped;
        const std::lock_guard lock(mMutex);
        const auto counted = mKeyCounts.find(inFrame.Get());
        const bool isCounted = counted != mKeyCounts.end();
        const std::size_t cost = kBytesPerKey + (isCounted ? 0 : added.front().mBytes);
        added.front().mIsHeld = mDependencies.contains(inKey);

        // All that may go would not make room for it, so it is not kept and costs the others nothing.
        if (!added.front().mIsHeld && cost + mHeldBytes > mBudget)
            return;

        const auto [slot, isNew] = mEntries.try_emplace(inKey, added.begin());
        ++(isCounted ? counted->second : mKeyCounts[inFrame.Get()]);
        mBytes += cost;
        if (!isNew)
            Unlink(std::exchange(slot->second, added.begin()), dropped);
        Queue& queue = QueueOf(added.front());
        mHeldBytes += HeldCostOf(added.front());
        queue.splice(queue.end(), added);
        EvictToBudget(dropped);
    }

    void AddDependency(const Guid& inKey)
    {
        const std::lock_guard lock(mMutex);
        if (++mDependencies[inKey] == 1)
            MoveEntry(inKey, true);
    }

    void RemoveDependency(const Guid& inKey)
    {
        Queue dropped;
        const std::lock_guard lock(mMutex);
        if (const auto found = mDependencies.find(inKey); found != mDependencies.end() && --found->second == 0)
        {
            mDependencies.erase(found);
            MoveEntry(inKey, false);
        }
        EvictToBudget(dropped);
    }

    void SetBudget(std::size_t inBytes)
    {
        Queue dropped;
        const std::lock_guard lock(mMutex);
        mBudget = inBytes;
        EvictToBudget(dropped);
    }

    bool EvictOne()
    {
        Queue dropped;
        const std::lock_guard lock(mMutex);
        return EvictNext(dropped);
    }

    std::atomic<SharedVideoFrameCache::NotificationFunction> mNotify = nullptr;

private:
    struct Entry
    {
        Guid mKey;
        VideoFrameRef mFrame;
        std::size_t mBytes;
        std::uint32_t mPriority;
        bool mIsHeld = false;
    };

    /// Least recently used first. What is let go moves to a queue of the caller's that outlives the lock, since the
    /// last release of a frame may unmap memory or run a host's code.
    using Queue = std::list<Entry>;

    /// Frames that a dependency holds wait apart, so that an eviction finds the next to go first in its queue.
    Queue& QueueOf(const Entry& inEntry) { return inEntry.mIsHeld ? mHeld : mQueues[inEntry.mPriority]; }

    /// A frame under several held keys counts for each, which at worst keeps out a frame that would have fitted.
    static std::size_t HeldCostOf(const Entry& inEntry) { return inEntry.mIsHeld ? kBytesPerKey + inEntry.mBytes : 0; }

    /// A frame that is let go again counts as used last.
    void MoveEntry(const Guid& inKey, bool inIsHeld)
    {
        const auto found = mEntries.find(inKey);
        if (found == mEntries.end())
            return;
        Entry& entry = *found->second;
        Queue& from = QueueOf(entry);
        mHeldBytes -= HeldCostOf(entry);
        entry.mIsHeld = inIsHeld;
        mHeldBytes += HeldCostOf(entry);
        Queue& to = QueueOf(entry);
        to.splice(to.end(), from, found->second);
    }

    void Unlink(Queue::iterator inEntry, Queue& ioDropped)
    {
        mHeldBytes -= HeldCostOf(*inEntry);
        mBytes -= kBytesPerKey;
        if (--mKeyCounts[inEntry->mFrame.Get()] == 0)
        {
            mKeyCounts.erase(inEntry->mFrame.Get());
            mBytes -= inEntry->mBytes;
        }
        ioDropped.splice(ioDropped.end(), QueueOf(*inEntry), inEntry);
    }

    bool EvictNext(Queue& ioDropped)
    {
        for (auto& [priority, queue] : mQueues)
            if (!queue.empty())
            {
                mEntries.erase(queue.front().mKey);
                Unlink(queue.begin(), ioDropped);
                return true;
            }
        return false;
    }

    void EvictToBudget(Queue& ioDropped)
    {
        while (mBytes > mBudget && EvictNext(ioDropped))
        {
        }
    }

    std::mutex mMutex;
    std::map<std::uint32_t, Queue> mQueues; ///< By priority, of the frames that no dependency holds.
    Queue mHeld;
    std::unordered_map<Guid, Queue::iterator> mEntries;
    std::unordered_map<Guid, std::size_t> mDependencies;
    std::unordered_map<const Tavi::IVideoFrame*, std::size_t> mKeyCounts; ///< A frame under several keys counts once.
    std::size_t mBytes = 0;
    std::size_t mHeldBytes = 0; ///< What no eviction can free.
    std::size_t mBudget = kDefaultCacheBudget;
};

Cache& TheCache()
{
    return qelcore::ProcessWide<Cache>();
}

} // namespace

VideoFrameRef SharedVideoFrameCache::RetrieveFromCache(const Guid& inKey)
{
    return TheCache().Retrieve(inKey);
}

void SharedVideoFrameCache::InsertIntoCache(const VideoFrameRef& inFrame, const Guid& inKey, std::uint32_t inPriority)
{
    if (!inFrame)
        return;
    inFrame->MarkShared();
    TheCache().Insert(inFrame, inKey, inPriority);
    if (const NotificationFunction notify = TheCache().mNotify)
        notify(inKey);
}

void SharedVideoFrameCache::RegisterDependencyOnFrame(const Guid& inKey)
{
    TheCache().AddDependency(inKey);
}

void SharedVideoFrameCache::UnregisterDependencyOnFrame(const Guid& inKey)
{
    TheCache().RemoveDependency(inKey);
}

void SharedVideoFrameCache::SetNotificationFunction(NotificationFunction inFunction)
{
    TheCache().mNotify = inFunction;
}

void SharedVideoFrameCache::SetBudget(std::size_t inBytes)
{
    TheCache().SetBudget(inBytes);
}

void SharedVideoFrameCache::Clear()
{
    while (EvictOne())
    {
    }
}

bool SharedVideoFrameCache::EvictOne()
{
    return TheCache().EvictOne();
}

} // namespace Nilo
