#include "Prefetch/VideoSourcePrefetcher.h"

#include "Frames/RenderFailure.h"
#include "KorvFoundation/Executors.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/VideoFrame.h"
#include "OLT/CriticalSection.h"
#include "qelcore/Contract.h"
#include "qelcore/ProcessWide.h"

#include <algorithm>
#include <map>
#include <optional>

namespace Korv
{
namespace
{

struct VideoSourcePrefetchRequest
{
    Quor::VideoSourceRef mSource;
    Quor::SourceFrameRequest mFrame;
    Guid mKey;
    PrefetchCompletion mCompletion;
    PixelsAhead mPixels = PixelsAhead::Made;

    void Complete(Result inResult) const
    {
        if (mCompletion)
            mCompletion(inResult);
    }
};

/// The reads that have not started. A completion may own a prefetcher, whose destructor takes the registry lock, and
/// that lock comes before this one: so no request is called or destroyed under it.
class QueuedReads
{
public:
    using Reads = std::multimap<TickTime, VideoSourcePrefetchRequest>;
    using ReadsBySource = std::map<const Quor::Deprecated::IVideoSource*, Reads>;

    void Add(VideoSourcePrefetchRequest inRequest)
    {
        const auto* source = inRequest.mSource.Get();
        Reads read;
        read.emplace(inRequest.mFrame.mTime, std::move(inRequest));
        const OLT::CriticalSectionLock lock(mLock, "QueueVideoSourcePrefetch");
        mReads[source].merge(read);
    }

    /// The source's earliest read, or with a key the earliest that has it. Empty when there is none.
    Reads::node_type Take(const Quor::VideoSourceRef& inSource, std::optional<Guid> inKey = {})
    {
        const OLT::CriticalSectionLock lock(mLock, "TakeVideoSourcePrefetch");
        const auto entry = mReads.find(inSource.Get());
        if (entry == mReads.end())
            return {};
        Reads& reads = entry->second;
        const auto found =
            std::ranges::find_if(reads, [&](const auto& inRead) { return !inKey || inRead.second.mKey == inKey; });
        if (found == reads.end())
            return {};
        Reads::node_type read = reads.extract(found);
        if (reads.empty())
            mReads.erase(entry);
        return read;
    }

    ReadsBySource TakeAll()
    {
        const OLT::CriticalSectionLock lock(mLock, "ShutdownVideoSourcePrefetcher");
        return std::exchange(mReads, {});
    }

private:
    OLT::CriticalSection mLock;
    ReadsBySource mReads;
};

QueuedReads& GetQueuedReads()
{
    return qelcore::ProcessWide<QueuedReads>();
}

bool HasExecutors()
{
    return sVideoSourcePrefetcherQueue && sImageSourcePrefetcherQueue;
}

Result ReadIntoCache(const VideoSourcePrefetchRequest& inRequest)
{
    VideoFrameRef frame;
    const Result result = inRequest.mSource->GetVideoFrame(inRequest.mFrame, Quor::ReadMode::Read, frame);
    if (Failed(result))
        return result;
    if (!frame)
        return kRenderResultFail;
    if (inRequest.mPixels == PixelsAhead::Made)
        Nilo::MakePixels(frame);
    if (!inRequest.mKey.IsNull())
        Nilo::SharedVideoFrameCache::InsertIntoCache(frame, inRequest.mKey, Nilo::kCachePriority_Normal);
    return result;
}

/// Serves whichever read of the source is earliest by now, which need not be the one that posted it.
void ProcessNextVideoSourcePrefetch(const Quor::VideoSourceRef& inSource)
{
    if (const auto read = GetQueuedReads().Take(inSource))
        read.mapped().Complete(CatchRenderFailure([&] { return ReadIntoCache(read.mapped()); }));
}

void CancelRead(const Quor::VideoSourceRef& inSource, std::optional<Guid> inKey)
{
    if (const auto read = GetQueuedReads().Take(inSource, inKey))
        read.mapped().Complete(kRenderResultCancelled);
}

thread_local PixelsAhead tPixelsAhead = PixelsAhead::Made;

} // namespace

PixelsAheadScope::PixelsAheadScope(PixelsAhead inPixels) : mOuter(std::exchange(tPixelsAhead, inPixels)) {}

PixelsAheadScope::~PixelsAheadScope()
{
    tPixelsAhead = mOuter;
}

PixelsAhead PixelsAheadScope::GetCurrent()
{
    return tPixelsAhead;
}

void QueueVideoSourcePrefetch(const Quor::VideoSourceRef& inSource, const Quor::SourceFrameRequest& inRequest,
                              const Guid& inKey, const PrefetchCompletion& inCompletion, PixelsAhead inPixels)
{
    QEL_REQUIRE_AS(HasExecutors(), "sVideoSourcePrefetcherQueue != NULL && sImageSourcePrefetcherQueue != NULL");
    const auto& executor = inSource->IsStillImage() ? sImageSourcePrefetcherQueue : sVideoSourcePrefetcherQueue;
    GetQueuedReads().Add({inSource, inRequest, inKey, inCompletion, inPixels});

    // A stopped executor leaves one read without a task to serve it, and whoever waits for that must be told.
    if (!executor->Post([inSource] { ProcessNextVideoSourcePrefetch(inSource); }))
        CancelRead(inSource, std::nullopt);
}

void CancelVideoSourcePrefetch(const Quor::VideoSourceRef& inSource, const Guid& inKey)
{
    if (HasExecutors() && !inKey.IsNull())
        CancelRead(inSource, inKey);
}

void ShutdownVideoSourcePrefetcher()
{
    GetQueuedReads().TakeAll();
    for (const auto& executor : {sVideoSourcePrefetcherQueue, sImageSourcePrefetcherQueue})
    {
        if (!executor)
            continue;
        executor->StopAcceptingTasks();
        executor->WaitForRunningTasks();
    }
}

} // namespace Korv
