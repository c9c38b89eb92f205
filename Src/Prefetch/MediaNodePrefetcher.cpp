#include "Prefetch/MediaNodePrefetcher.h"

#include "Frames/RenderFailure.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "OLT/Component.h"
#include "OLT/CriticalSection.h"
#include "Prefetch/VideoSourcePrefetcher.h"
#include "qelcore/Debug.h"
#include "qelcore/ProcessWide.h"

#include <map>

namespace Korv
{
namespace
{

using Nilo::SharedVideoFrameCache;
using AsyncReaderRef = OLT::InterfaceRef<Quor::IAsyncVideoReader>;

/// One read of a frame, shared by all the prefetchers that wait for it.
struct SharedRead
{
    std::int32_t mWaiters = 0;
    AsyncReaderRef mAsyncReader;       ///< Null once the read is with the video-source prefetcher.
    std::atomic<bool> mIsOver = false; ///< Set by the completion, which takes no lock, whatever the result.
};

using SharedReadPtr = std::shared_ptr<SharedRead>;

/// Its lock also guards the state of every prefetcher, and is taken before the video-source prefetcher's.
struct PrefetchRegistry
{
    OLT::CriticalSection mLock;
    std::map<Guid, SharedReadPtr> mReads;
};

PrefetchRegistry& GetRegistry()
{
    return qelcore::ProcessWide<PrefetchRegistry>();
}

void ReportAsyncTimeout()
{
    static std::atomic<bool> sSilenced = false;
    qelcore::debug::BreakAfterAssertDialog(sSilenced, "false",
                                           "We have timed out on an async source. This probably shouldn't happen and "
                                           "will result in performance problems.");
}

class MediaNodePrefetcher final : public OLT::Component<MediaNodePrefetcher, IRenderableNodePrefetch>
{
public:
    MediaNodePrefetcher(const Quor::VideoSourceRef& inSource, AsyncReaderRef inAsyncReader,
                        const Quor::SourceFrameRequest& inRequest)
        : mVideoSource(inSource), mAsyncReader(std::move(inAsyncReader)), mRequest(inRequest),
          mFrameID(inSource->GetFrameID(inRequest)), mPixels(PixelsAheadScope::GetCurrent()),
          mStartFailed(mFrameID.IsNull())
    {
    }

    ~MediaNodePrefetcher() override { CancelPrefetch(); }

    Guid GetFrameID() const override { return mStartFailed ? Guid() : mFrameID; }

    Result InitiatePrefetch() override
    {
        std::shared_ptr<void> token = mVideoSource->GetPrefetchToken();
        const OLT::CriticalSectionLock lock(GetRegistry().mLock, "InitiatePrefetch");
        if (mRead || mStartFailed)
            return mStartFailed ? kRenderResultFail : kResultOK;

        // Looked up under the lock, or a read could end unseen between the miss and the registration.
        SetCacheDependency(true);
        mFrame = SharedVideoFrameCache::RetrieveFromCache(mFrameID);
        if (const Result result = mFrame ? kResultOK : RegisterPrefetch(); Failed(result))
        {
            mStartFailed = true;
            SetCacheDependency(false);
            return result;
        }
        if (!mFrame)
            mPrefetchToken.swap(token);
        return kResultOK;
    }

    Result GetPrefetchedFrame(VideoFrameRef& outFrame) override
    {
        // Asked before the frame is looked for: a read that ends in between has left its frame for the next call.
        const bool isOver = IsOver(outFrame);
        const bool wasHeld = outFrame != nullptr;
        if (!wasHeld && !mStartFailed)
            outFrame = FindFrame();

        std::shared_ptr<void> token;
        const OLT::CriticalSectionLock lock(GetRegistry().mLock, "UnregisterPrefetch");
        if (outFrame)
            mFrame = outFrame;
        if (!wasHeld && !isOver && !outFrame)
            return kRenderResultFail;
        mIsOver = true;
        UnregisterPrefetch();
        mPrefetchToken.swap(token);
        return kResultOK;
    }

    Result CancelPrefetch() override
    {
        std::shared_ptr<void> token;
        const OLT::CriticalSectionLock lock(GetRegistry().mLock, "CancelPrefetch");
        if (const SharedReadPtr abandoned = UnregisterPrefetch())
            StopRead(*abandoned);
        mFrame = nullptr;
        mPrefetchToken.swap(token);
        SetCacheDependency(false);
        return kResultOK;
    }

    bool ContinueWaitingForPrefetch(double inSecondsWaited) override
    {
        AsyncReaderRef reader;
        {
            const OLT::CriticalSectionLock lock(GetRegistry().mLock, "ContinueWaitingForPrefetch");
            if (!mRead)
                return false;
            reader = mRead->mAsyncReader;
        }
        if (VideoFrameRef frame; Succeeded(GetPrefetchedFrame(frame)))
            return false;
        if (reader && !reader->ContinueWaitingForAsyncRead(mRequest, inSecondsWaited))
            TakeOverFromAsyncReader();
        return true;
    }

private:
    bool IsOver(VideoFrameRef& outHeldFrame) const
    {
        const OLT::CriticalSectionLock lock(GetRegistry().mLock, "GetPrefetchedFrame");
        outHeldFrame = mFrame;
        return mIsOver || mStartFailed || (mRead && mRead->mIsOver);
    }

    /// In the cache, or else at the source's hand. A source that fails here fails in the read too, which reports it.
    VideoFrameRef FindFrame() const
    {
        VideoFrameRef frame = SharedVideoFrameCache::RetrieveFromCache(mFrameID);
        if (frame)
            return frame;
        if (Failed(CatchRenderFailure(
                [&] { return mVideoSource->GetVideoFrame(mRequest, Quor::ReadMode::OnlyIfAtHand, frame); })))
            return nullptr;
        if (frame)
            SharedVideoFrameCache::InsertIntoCache(frame, mFrameID, Nilo::kCachePriority_Normal);
        return frame;
    }

    void TakeOverFromAsyncReader()
    {
        ReportAsyncTimeout();
        const OLT::CriticalSectionLock lock(GetRegistry().mLock, "ContinueWaitingForPrefetch");
        if (!mRead || !mRead->mAsyncReader)
            return;
        QueueRead(mRead);
        mRead->mAsyncReader = nullptr;
    }

    // The rest is called with the registry's lock held.

    /// Joins the read that is under way, or starts one. Nothing is registered unless the start succeeds.
    Result RegisterPrefetch()
    {
        auto& reads = GetRegistry().mReads;
        const auto found = reads.find(mFrameID);
        SharedReadPtr read = found != reads.end() ? found->second : nullptr;
        if (!read || read->mIsOver)
        {
            read = std::make_shared<SharedRead>();
            read->mAsyncReader = mAsyncReader;
            if (!mAsyncReader)
                QueueRead(read);
            else if (const Result result = mAsyncReader->StartAsyncRead(mRequest); Failed(result))
                return result;
            reads[mFrameID] = read;
        }
        ++read->mWaiters;
        mRead = std::move(read);
        mIsOver = false;
        return kResultOK;
    }

    /// Gives the read when nobody waits for it any more.
    SharedReadPtr UnregisterPrefetch()
    {
        SharedReadPtr read = std::move(mRead);
        if (!read || --read->mWaiters > 0)
            return nullptr;

        // After a failure a newer read may have taken its place.
        auto& reads = GetRegistry().mReads;
        if (const auto found = reads.find(mFrameID); found != reads.end() && found->second == read)
            reads.erase(found);
        return read;
    }

    /// The completion owns the prefetcher, so that a caller may start a prefetch and let go of it.
    void QueueRead(const SharedReadPtr& inRead)
    {
        QueueVideoSourcePrefetch(
            mVideoSource, mRequest, mFrameID, [owner = GetSelf(), inRead](Result) { inRead->mIsOver = true; }, mPixels);
    }

    void StopRead(const SharedRead& inRead) const
    {
        if (inRead.mAsyncReader)
            inRead.mAsyncReader->CancelAsyncRead(mRequest);
        else if (!inRead.mIsOver)
            CancelVideoSourcePrefetch(mVideoSource, mFrameID);
    }

    void SetCacheDependency(bool inDepends)
    {
        if (std::exchange(mDependencyRegistered, inDepends) == inDepends)
            return;
        if (inDepends)
            SharedVideoFrameCache::RegisterDependencyOnFrame(mFrameID);
        else
            SharedVideoFrameCache::UnregisterDependencyOnFrame(mFrameID);
    }

    const Quor::VideoSourceRef mVideoSource;
    const AsyncReaderRef mAsyncReader;
    const Quor::SourceFrameRequest mRequest;
    const Guid mFrameID;
    const PixelsAhead mPixels; ///< As it was chosen where the prefetcher was made.
    /// A frame without an identity cannot be read ahead, since the render would not find it: such a prefetch fails
    /// to start, as one whose read is refused, and nobody waits for it.
    std::atomic<bool> mStartFailed;

    SharedReadPtr mRead; ///< Set while this prefetcher counts in the registry.
    bool mIsOver = false;
    bool mDependencyRegistered = false;
    VideoFrameRef mFrame;
    std::shared_ptr<void> mPrefetchToken;
};

} // namespace

PrefetchRef CreateMediaNodePrefetcher(const Quor::VideoSourceRef& inSource, const Quor::SourceFrameRequest& inRequest)
{
    auto asyncReader = OLT::Query<Quor::IAsyncVideoReader>(inSource);
    if (asyncReader && !asyncReader->IsAsyncReadAvailable())
        asyncReader = nullptr;
    if (!inSource->AcceptsStreamData(inRequest.mStreamData) && !asyncReader)
        return nullptr;
    return OLT::Create<MediaNodePrefetcher>(inSource, std::move(asyncReader), inRequest);
}

} // namespace Korv
