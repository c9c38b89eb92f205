#pragma once

#include "Korv/AcceleratedSequenceRenderer.h"
#include "Korv/CutlistRenderParams.h"
#include "Korv/RenderPriority.h"
#include "Korv/RenderableNodePrefetch.h"
#include "OLT/WeakReference.h"
#include "Quor/VideoSegmentNode.h"

#include <boost/function.hpp>

namespace OLT
{
class WaitableObject;
}

namespace Korv
{

enum InterpolationMode : std::int32_t;
struct ImportedFrameJob;
struct ImportedSegmentFlags;
struct ImportedSegmentRenderState;
struct SourceFetch;
struct SubRequest;

inline constexpr std::uint32_t kRequestID_None = 0;
inline constexpr std::uint32_t kRequestID_SubRequest = 0xFFFFFFFF;

/// Which of a provider's cutlists is rendered.
enum SegmentMode : std::uint32_t
{
    kSegmentMode_NoPreviews = 0,
    kSegmentMode_FinalPreviews = 1,
    kSegmentMode_AllPreviews = 3
};

/// What is to be rendered, when, how and for whom.
struct RenderRequestSettings
{
    TickTime mTime{};
    FrameRate mFrameRate{};
    Rect mSourceRect{};
    PixelAspectRatio mSourcePixelAspectRatio{};
    Tavi::CutlistProviderRef mCutlistProvider{};
    ImmutableString mRenderName{};

    RenderQuality mRenderQuality{};
    RenderQuality mAlternateRenderQuality = kRenderQuality_None;
    Rect mOutputRect{};
    PixelAspectRatio mOutputPixelAspectRatio{};
    PixelFormatList mRequestedFormats{}; ///< The most wanted first.
    FieldType mFieldType = kFieldType_Progressive;
    bool mRenderField = false;
    CacheFlags mCacheFlags{};
    bool mCompositeOverBlack = false;

    ImmutableString mStationID{}; ///< Empty for no messages.
    RenderPriority mPriority = kRenderPriorityLowest;
    std::uint64_t mClientData = 0;
    const void* mCaller = nullptr; ///< Only ever compared.
    std::uint32_t mRequestID = kRequestID_None;
    OLT::WeakReference mClient{};
    AcceleratedRendererRef mAcceleratedRenderer{};

    bool mSkipCacheInsert = false;
    SegmentMode mSegmentMode = kSegmentMode_NoPreviews;
    std::uint64_t mRenderTag = kRenderTag_None;
    bool mIsSubRequest = false;
};

/// The value that one render travels in. A copy is used by one thread at a time; all copies share the result frame.
/// Requests are made inside the library: a host can call only what is marked KORV_API.
class RenderFrameRequest
{
public:
    /// Called once when the request ends: (frame, false, 0), (null, true, 0) or (null, false, code).
    using CompletionFunction = boost::function<void(VideoFrameRef inFrame, bool inCancelled, Result inResult)>;

    /// When a new request computes its key. The queue computes one that is still missing.
    enum class Keying
    {
        Now,
        IfCutlistAtHand, ///< Does not wait for a cutlist that is being built.
        Later
    };

    /// A single node that is rendered in place of the provider's cutlist.
    struct NodeTarget
    {
        OLT::UnknownRef mProducer{};
        OLT::UnknownRef mPrefetchRoot{}; ///< A provider of prefetches, or a prefetch.
        TickTime mNodeTime{};
    };

    /// A placeholder, which keeps no result.
    RenderFrameRequest() = default;

    /// Both require rectangles that are not empty, and at least one format.
    explicit RenderFrameRequest(RenderRequestSettings inSettings, Keying inKeying = Keying::Now);
    RenderFrameRequest(RenderRequestSettings inSettings, const NodeTarget& inTarget, Keying inKeying = Keying::Now);

    /// These two only prefetch. Their result is the first prefetch's frame.
    RenderFrameRequest(TickTime inTime, const OLT::UnknownRef& inPrefetchRoot, std::uint32_t inRequestID);
    RenderFrameRequest(TickTime inTime, PrefetchList inPrefetches, std::uint32_t inRequestID);

    const RenderRequestSettings& GetSettings() const { return mSettings; }
    float GetScale() const { return mScale; }

    /// Equal for requests that give the same frame, whoever asks. Null without a cutlist or a producer.
    Guid GetKey() const { return mKey; }

    bool IsPrefetchOnly() const { return mPrefetchOnly; }
    void SetPrefetchOnly(bool inPrefetchOnly) { mPrefetchOnly = inPrefetchOnly; }

    const CompletionFunction& GetCompletionFunction() const { return mCompletion; }
    void SetCompletionFunction(const CompletionFunction& inCompletion) { mCompletion = inCompletion; }

    /// Makes the request synchronous: however it ends, the object is signalled once, and must live until then.
    void SetWaitable(OLT::WaitableObject* inWaitable) { mWaitable = inWaitable; }
    OLT::WaitableObject* TakeWaitable() { return std::exchange(mWaitable, nullptr); }
    bool HasWaitable() const { return mWaitable != nullptr; }

    void SetResultFrame(const VideoFrameRef& inFrame);
    VideoFrameRef GetResultFrame() const;

    /// The first requested format that is 4:4:4:4, or else BGRA 8-bit.
    PixelFormat GetOutputPixelFormat() const;

    /// Asks the provider until it has given one, and keeps that.
    Tavi::CutlistRef GetCutlist(bool inWait);
    CutlistRenderParams GetCutlistRenderParams() const;
    void ComputeKey(bool inWaitForCutlist);

    /// From the source to the output, in square pixels.
    static float ComputeScale(const Rect& inSourceRect, PixelAspectRatio inSourceRatio, const Rect& inOutputRect,
                              PixelAspectRatio inOutputRatio);

    /// Starts the prefetches of a request that only prefetches or has at least normal priority.
    void Prepare();
    bool ArePrefetchesComplete() const;
    bool ContinueWaitingForPrefetch(double inSecondsWaited) const;
    /// The frame of a request that only prefetches, or the failure of its first prefetch to start.
    Result GetPrefetchedFrame(VideoFrameRef& outFrame) const;
    void CancelPrefetches();

    /// A renderer that refuses is dropped.
    Result StartAcceleratedRender(const RenderFrameClientRef& inClient);
    void CancelAcceleratedRender() const;
    void DropAcceleratedRenderer() { mSettings.mAcceleratedRenderer.Reset(); }

    /// Requires the key. Null when the producer fails.
    VideoFrameRef RenderSegment(PixelFormat inPixelFormat) const;

    /// Renders on this thread, through the frame cache. A failure is thrown as RenderRequestException.
    VideoFrameRef RenderSubRequest(const SubRequest& inSubRequest) const;

    /// Null unless the segment is an imported one.
    KORV_API static Quor::MediaRef GetFirstMediaFromVideoSegment(const Quor::VideoSegmentNode& inNode);

    /// False when the segment's frames can be handed over as the source gives them.
    bool NeedsRender(const Quor::VideoSegmentNode& inNode, PixelFormat inWanted, double inSpeed) const;
    bool NeedsSegmentRender(const Quor::ImportedVideoSegmentNode& inNode, PixelFormat inWanted, double inSpeed) const;

    /// The frame of an imported segment, or the still that stands in for its medium. A failure is thrown as
    /// RenderRequestException.
    VideoFrameRef RenderImportedVideoSegment(const Quor::VideoSegmentNodePtr& inNode,
                                             const ImportedSegmentRenderState& inRenderState, PixelFormat inPixelFormat,
                                             ImportedSegmentFlags& ioFlags) const;

    /// The steps of that render. The fetch leaves the frame as it was when it fails.
    Rect GetMediaRect(const Quor::ImportedVideoSegmentNode& inNode) const;
    InterpolationMode ChooseInterpolationMode(const Quor::ImportedVideoSegmentNode& inNode, TickTime inTime,
                                              double inSpeed, const Quor::VideoSourceRef& inSource) const;
    VideoFrameRef InterpolateImportedFrame(const ImportedFrameJob& inJob) const;
    Result FetchSourceFrame(const SourceFetch& inFetch, VideoFrameRef& outFrame) const;

private:
    RenderFrameRequest(TickTime inTime, std::uint32_t inRequestID);

    Guid FindRenderHash(bool inWaitForCutlist);
    PrefetchList CollectPrefetches(bool inWaitForCutlist);

    RenderRequestSettings mSettings;
    float mScale = 1;
    OLT::WaitableObject* mWaitable = nullptr;
    Guid mKey;
    std::shared_ptr<VideoFrameRef> mResult;
    OLT::UnknownRef mProducer;
    FrameTime mNodeFrameTime{};
    OLT::UnknownRef mPrefetchRoot;
    Tavi::CutlistRef mCutlist;
    PrefetchList mPrefetchers; ///< Those that have started, in that order.
    PrefetchList mSuppliedPrefetches;
    Result mPrefetchStartFailure = kResultOK;
    bool mPrefetchOnly = false;
    CompletionFunction mCompletion;
};

} // namespace Korv
