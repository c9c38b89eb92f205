/*
 * Serves the entry points through which a plug-in renders a node, a run of clip operators, a
 * transition or a media frame, or asks for the hash of one. Node entries fill a NodeCall, a
 * builder turns it into a RenderFrameRequest by way of NodeRequestDraft, and Queue or WriteKey
 * ends the call. Media entries go through a clip's prefetcher instead. Queued requests answer
 * later through an OwedAnswer, which calls the completion at most once. Node IDs come from the
 * video segment suite and must still be held there when a call looks them up.
 */
#include "Korv/InitiateRender.h"
#include "Nodes/RenderableNodeClipImpl.h"
#include "Nodes/RenderableNodeTransitionImpl.h"
#include "Queue/SharedRenderFrameQueue.h"
#include "Suites/SuiteClip.h"
#include "Suites/SuiteSupport.h"
#include "Suites/VideoSegmentSuite.h"
#include "Ulvane/TimelineSuiteObject.h"
#include "WqVideoSegmentRenderSuite.h"

namespace Korv
{
namespace
{

using CompletionFunc = VideoSegmentRenderCompletionFunc;

// Each path calls the completion exactly once. Only running out of memory while wrapping the frame
// gets a code of its own; cancelled, missing and failed renders all read as
// kSuiteResult_NoFrameRendered.
void DeliverSuiteFrame(const VideoFrameRef& inFrame, bool inCancelled, Result inResult, CompletionFunc inCompletion,
                       void* inContext)
{
    if (inCancelled || !inFrame || Failed(inResult))
        return inCompletion(nullptr, inContext, kSuiteResult_NoFrameRendered);
    Result failure = kResultOK;
    const ZpixHandle frame = WrapForPlugIn(inFrame, failure);
    if (!frame)
        return inCompletion(nullptr, inContext,
                            failure == kRenderResultOutOfMemory ? kSuiteResult_OutOfMemory
                                                                : kSuiteResult_NoFrameRendered);
    // Nothing here keeps or disposes of the handle once the completion has it.
    inCompletion(frame, inContext, kSuiteResult_Success);
}

/// The plug-in is owed one answer for a request that was queued: the request's own, or, when the queue drops the
/// request at shutdown and so lets go of every copy of its completion, one without a frame.
class OwedAnswer
{
public:
    OwedAnswer(CompletionFunc inCompletion, void* inContext) : mCompletion(inCompletion), mContext(inContext) {}
    // A copy would carry flags of its own and could answer the same request a second time, so
    // sharing goes through shared_ptr.
    OwedAnswer(const OwedAnswer&) = delete;
    OwedAnswer& operator=(const OwedAnswer&) = delete;

    ~OwedAnswer()
    {
        // If queueing fails, Owe is never reached and the destructor stays silent, as the plug-in
        // then learns of the failure from the suite call itself.
        if (mIsOwed && !mIsAnswered.exchange(true))
            mCompletion(nullptr, mContext, kSuiteResult_NoFrameRendered);
    }

    /// Once the request is queued: before that a failure is the suite call's own.
    void Owe() { mIsOwed = true; }

    void Answer(const VideoFrameRef& inFrame, bool inCancelled, Result inResult)
    {
        // exchange returns the old value, so of two competing callers just the one that reads
        // false goes on to deliver.
        if (!mIsAnswered.exchange(true))
            DeliverSuiteFrame(inFrame, inCancelled, inResult, mCompletion, mContext);
    }

private:
    const CompletionFunc mCompletion;
    void* const mContext;
    // Both flags are atomic because the queue may answer on another thread while Queue is still
    // running.
    std::atomic<bool> mIsOwed = false;
    std::atomic<bool> mIsAnswered = false;
};

// Success means that the request was queued, not that a frame exists; the frame or its absence is
// told through inCompletion.
WqResult Queue(RenderFrameRequest inRequest, CompletionFunc inCompletion, void* inContext, std::uint32_t& outRequestID)
{
    // This local reference lasts until the function returns, so the OwedAnswer cannot be destroyed
    // before Owe has run, even if the queue drops the request straight away.
    const auto owed = std::make_shared<OwedAnswer>(inCompletion, inContext);
    inRequest.SetCompletionFunction([owed](const VideoFrameRef& inFrame, bool inCancelled, Result inResult) {
        owed->Answer(inFrame, inCancelled, inResult);
    });
    // Written before the request is queued, because the completion may run before this function
    // returns and the plug-in may need the ID by then.
    outRequestID = inRequest.GetSettings().mRequestID;
    GetSharedRenderFrameQueue()->AddRenderRequest(inRequest);
    // A request that was answered in the meantime is unaffected: mIsAnswered is already true, so
    // the destructor adds nothing.
    owed->Owe();
    return kSuiteResult_Success;
}

// Nothing is queued for a hash. The key is read from a request made by the same builder that
// serves the matching render entry.
WqResult WriteKey(const RenderFrameRequest& inRequest, wqPluginID* outHash)
{
    GuidToPluginID(inRequest.GetKey(), outHash);
    return kSuiteResult_Success;
}

/// What all renders of a node take.
struct NodeCall
{
    WqTimelineID mTimelineID;
    WqNodeID mNodeID;
    WqTime mTime;
    WqTime mNodeTime;
    WqTime mTicksPerFrame;
    const WqSegmentRenderParams* mParams;

    // An unknown timeline gives kSuiteResult_InvalidParameter. A timeline whose cutlist provider
    // offers no video format gives inWithoutFormat, so that each caller can choose how to report
    // it.
    Quor::VideoFormatRef FindSequenceFormat(WqResult inWithoutFormat) const
    {
        const auto timeline = Expect(FindInstance<TimelineSuiteObject>(mTimelineID), kSuiteResult_InvalidParameter);
        return Expect(Quor::VideoFormatRef(timeline->GetCutlistProvider()), inWithoutFormat);
    }

    template <class Node>
    OLT::InterfaceRef<Node> FindNode() const
    {
        // The ID is one that the video segment suite handed out. An object of another kind, such
        // as a cutlist, lacks the interface asked for and counts as a bad argument.
        return Expect(OLT::Query<Node>(FindVideoSegmentSuiteReference(mNodeID)), kSuiteResult_InvalidParameter);
    }
};

/// The sequence that a node lies in, as the plug-in gives it: what it leaves out is the timeline's.
struct SourceArea
{
    // Zero stands for a value that the plug-in left out.
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mAspectNumerator = 0;
    std::int32_t mAspectDenominator = 0;

    // The ratio counts only as a pair: 10:0 is treated as left out, and the timeline's ratio is
    // then used whole.
    bool HasRatio() const { return mAspectNumerator > 0 && mAspectDenominator > 0; }

    // Looks the timeline up only when a value has to come from it. For 1920 by 1080 at 1:1 the
    // result is null and the timeline ID is never used; with a width of 0 the format is needed,
    // and not finding it fails the call.
    Quor::VideoFormatRef FindFormatIfNeeded(const NodeCall& inCall) const
    {
        return HasRatio() && mWidth && mHeight ? nullptr : inCall.FindSequenceFormat(kSuiteResult_InvalidParameter);
    }

    // Width and height fall back separately: 0 by 720 in a sequence of 1920 by 1080 gives 1920 by
    // 720.
    Rect GetRect(const Quor::VideoFormatRef& inFormat) const
    {
        return Rect::OfSize(mWidth > 0 ? mWidth : inFormat->GetBounds().Width(),
                            mHeight > 0 ? mHeight : inFormat->GetBounds().Height());
    }

    PixelAspectRatio GetRatio(const Quor::VideoFormatRef& inFormat) const
    {
        return HasRatio() ? PixelAspectRatio(mAspectNumerator, mAspectDenominator) : inFormat->GetPixelAspectRatio();
    }
};

/// A producer is made for render parameters, and those come from a request: so a draft is built first, without one.
class NodeRequestDraft
{
public:
    // Fills the settings, then builds a request without a producer just to read its render
    // parameters. inFormat may be null when the plug-in gave a complete area, which is why the
    // rect and the ratio arrive already resolved.
    NodeRequestDraft(const NodeCall& inCall, const Quor::VideoFormatRef& inFormat, const Rect& inSourceRect,
                     PixelAspectRatio inSourceRatio)
        : mNodeTime(TickTime::TicksToTime(inCall.mNodeTime))
    {
        // Each builder below passes mParams through IsReadable before it makes a draft, as the
        // pointer is dereferenced here.
        const WqSegmentRenderParams& params = *inCall.mParams;
        // Only one of the call's two times goes into the settings; mNodeTime travels beside the
        // producer in Build.
        mSettings = {.mTime = TickTime::TicksToTime(inCall.mTime),
                     .mFrameRate = FrameRate::Create(inCall.mTicksPerFrame),
                     .mSourceRect = inSourceRect,
                     .mSourcePixelAspectRatio = inSourceRatio,
                     .mCutlistProvider = Tavi::CutlistProviderRef(inFormat),
                     .mRenderQuality = ToQualityOrHigh(params.mQuality),
                     .mAlternateRenderQuality = ToQualityOrHigh(params.mAlternateQuality),
                     .mOutputRect = Rect::OfSize(params.mWidth, params.mHeight),
                     .mOutputPixelAspectRatio = {params.mAspectNumerator, params.mAspectDenominator},
                     .mRequestedFormats = ReadPixelFormats(params, kWqMostSegmentFormats),
                     .mFieldType = SDKToQuorFieldType(params.mFieldType),
                     .mRenderField = params.mRenderField != 0,
                     .mCacheFlags = kCacheFlags_Default,
                     .mCompositeOverBlack = params.mCompositeOverBlack != 0,
                     .mPriority = kRenderPriorityInteractive};
        // Has to follow the settings, since Build makes the request from them. Keying::Later goes
        // with the missing producer: the key of this request is never read.
        mRenderParams = Build(nullptr, nullptr, RenderFrameRequest::Keying::Later).GetCutlistRenderParams();
    }

    // Uses the frame rate and field type of the settings, so the producer is made for the same
    // frame that the finished request describes.
    FrameTime GetFrameTime() const { return MakeFrameTime(mNodeTime, mSettings.mFrameRate, mSettings.mFieldType); }
    // The reference points into the draft, which therefore has to outlive its use.
    const CutlistRenderParams& GetRenderParams() const { return mRenderParams; }

    // A null producer ends the call with kSuiteResult_NoFrameRendered and not as a bad argument.
    // The settings are those of the constructor's request apart from the ID, so the render
    // parameters that the producer was made for still fit.
    RenderFrameRequest Finish(const ProducerRef& inProducer, const OLT::UnknownRef& inPrefetchRoot)
    {
        Expect(inProducer, kSuiteResult_NoFrameRendered);
        return Build(inProducer, inPrefetchRoot, RenderFrameRequest::Keying::Now);
    }

private:
    RenderFrameRequest Build(const ProducerRef& inProducer, const OLT::UnknownRef& inPrefetchRoot,
                             RenderFrameRequest::Keying inKeying)
    {
        // Every build takes a fresh ID, so a draft uses up two. If the constructor's request gets
        // 7, the finished one may get 8, and only the latter is queued and reported to the
        // plug-in.
        mSettings.mRequestID = GetNextRequestID();
        return RenderFrameRequest(mSettings, {inProducer, inPrefetchRoot, mNodeTime}, inKeying);
    }

    const TickTime mNodeTime;
    RenderRequestSettings mSettings;
    CutlistRenderParams mRenderParams;
};

// The timeline ID is not among the checked arguments, because it matters only when inArea is
// incomplete. The node serves as prefetch root for its own producer.
RenderFrameRequest BuildNodeRequest(const NodeCall& inCall, const SourceArea& inArea)
{
    CheckArguments(inCall.mNodeID, IsReadable(inCall.mParams));
    const Quor::VideoFormatRef format = inArea.FindFormatIfNeeded(inCall);
    const auto node = inCall.FindNode<IRenderableNodeProducerProvider>();

    NodeRequestDraft draft(inCall, format, inArea.GetRect(format), inArea.GetRatio(format));
    return draft.Finish(node->GetProducer(draft.GetFrameTime(), draft.GetRenderParams()), node);
}

// Stands for mCount operators starting at index mFirst. mInput, if given, is the fixed frame that
// they work on.
struct OperatorRun
{
    std::int32_t mFirst;
    std::int32_t mCount;
    ZpixHandle mInput;
};

RenderFrameRequest BuildClipOperatorsRequest(const NodeCall& inCall, const SourceArea& inArea, const OperatorRun& inRun)
{
    CheckArguments(inCall.mNodeID, IsReadable(inCall.mParams), inRun.mFirst >= 0, inRun.mCount >= 0);
    const Quor::VideoFormatRef format = inArea.FindFormatIfNeeded(inCall);
    const auto clip = inCall.FindNode<RenderableNodeClipImpl>();
    const VideoFrameRef input = Nilo::GetVideoFrameFromZpix(inRun.mInput);
    // A run that starts at operator 2 builds on the result of the two before it, which only a
    // given frame can supply. Starting at 0, the run may go without one.
    CheckArguments(input || inRun.mFirst == 0);

    NodeRequestDraft draft(inCall, format, inArea.GetRect(format), inArea.GetRatio(format));
    const ProducerRef producer = clip->GetProducerForOperatorsWithFixedInput(
        inRun.mFirst, inRun.mCount, input, draft.GetFrameTime(), draft.GetRenderParams());
    // With a given frame, prefetching starts at the producer; without one it starts at the clip.
    // The explicit conversions give both branches of the conditional the same type.
    return draft.Finish(producer, input ? OLT::UnknownRef(producer) : OLT::UnknownRef(clip));
}

// The area always comes from the sequence, so the timeline ID is required here, unlike in the
// other two builders. A timeline without a video format gives kSuiteResult_NoFrameRendered, while
// an unknown one still gives kSuiteResult_InvalidParameter.
RenderFrameRequest BuildTransitionRequest(const NodeCall& inCall, ZpixHandle inFirst, ZpixHandle inSecond)
{
    CheckArguments(inCall.mTimelineID, inCall.mNodeID, IsReadable(inCall.mParams));
    const Quor::VideoFormatRef format = inCall.FindSequenceFormat(kSuiteResult_NoFrameRendered);
    const auto transition = inCall.FindNode<RenderableNodeTransitionImpl>();

    NodeRequestDraft draft(inCall, format, format->GetBounds(), format->GetPixelAspectRatio());
    const ProducerRef producer = CreateTransitionNodeProducer(transition, Nilo::GetVideoFrameFromZpix(inFirst),
                                                              Nilo::GetVideoFrameFromZpix(inSecond),
                                                              draft.GetFrameTime(), draft.GetRenderParams());
    return draft.Finish(producer, producer);
}

WqResult InitiateNodeRender(WqTimelineID inTimelineID, WqNodeID inNodeID, WqTime inTime, WqTime inNodeTime,
                            WqTime inTicksPerFrame, std::int32_t inWidth, std::int32_t inHeight,
                            std::int32_t inNumerator, std::int32_t inDenominator, const WqSegmentRenderParams* inParams,
                            CompletionFunc inCompletion, void* inContext, std::uint32_t* outRequestID)
{
    // These two are checked before anything is built: outRequestID is dereferenced for the call to
    // Queue, and the completion is later called without another test. The node and the parameters
    // are left to the builder.
    CheckArguments(inCompletion, outRequestID);
    // NodeCall and SourceArea are filled by position, here and in the entries below. Neighbouring
    // fields share a type, so reordering either struct would still compile and mix up times or
    // sizes.
    return Queue(BuildNodeRequest({inTimelineID, inNodeID, inTime, inNodeTime, inTicksPerFrame, inParams},
                                  {inWidth, inHeight, inNumerator, inDenominator}),
                 inCompletion, inContext, *outRequestID);
}

// Goes through the same builder as InitiateNodeRender, so a plug-in can ask for the hash first and
// fail for the same bad arguments without queueing a render.
WqResult GetNodeFrameHash(WqTimelineID inTimelineID, WqNodeID inNodeID, WqTime inTime, WqTime inNodeTime,
                          WqTime inTicksPerFrame, std::int32_t inWidth, std::int32_t inHeight, std::int32_t inNumerator,
                          std::int32_t inDenominator, const WqSegmentRenderParams* inParams, wqPluginID* outHash)
{
    CheckArguments(outHash);
    return WriteKey(BuildNodeRequest({inTimelineID, inNodeID, inTime, inNodeTime, inTicksPerFrame, inParams},
                                     {inWidth, inHeight, inNumerator, inDenominator}),
                    outHash);
}

WqResult InitiateClipOperatorsRender(WqTimelineID inTimelineID, WqNodeID inNodeID, std::int32_t inFirst,
                                     std::int32_t inCount, WqTime inTime, WqTime inNodeTime, WqTime inTicksPerFrame,
                                     std::int32_t inWidth, std::int32_t inHeight, std::int32_t inNumerator,
                                     std::int32_t inDenominator, ZpixHandle inFrame,
                                     const WqSegmentRenderParams* inParams, CompletionFunc inCompletion,
                                     void* inContext, std::uint32_t* outRequestID)
{
    CheckArguments(inCompletion, outRequestID);
    // OperatorRun is filled by position too, and a swap of first index and count would go
    // unnoticed by the compiler.
    return Queue(BuildClipOperatorsRequest({inTimelineID, inNodeID, inTime, inNodeTime, inTicksPerFrame, inParams},
                                           {inWidth, inHeight, inNumerator, inDenominator},
                                           {inFirst, inCount, inFrame}),
                 inCompletion, inContext, *outRequestID);
}

WqResult GetClipOperatorsFrameHash(WqTimelineID inTimelineID, WqNodeID inNodeID, std::int32_t inFirst,
                                   std::int32_t inCount, WqTime inTime, WqTime inNodeTime, WqTime inTicksPerFrame,
                                   std::int32_t inWidth, std::int32_t inHeight, std::int32_t inNumerator,
                                   std::int32_t inDenominator, ZpixHandle inFrame,
                                   const WqSegmentRenderParams* inParams, wqPluginID* outHash)
{
    CheckArguments(outHash);
    return WriteKey(BuildClipOperatorsRequest({inTimelineID, inNodeID, inTime, inNodeTime, inTicksPerFrame, inParams},
                                              {inWidth, inHeight, inNumerator, inDenominator},
                                              {inFirst, inCount, inFrame}),
                    outHash);
}

WqResult InitiateTransitionRender(WqTimelineID inTimelineID, WqNodeID inNodeID, WqTime inTime, WqTime inNodeTime,
                                  WqTime inTicksPerFrame, ZpixHandle inFirst, ZpixHandle inSecond,
                                  const WqSegmentRenderParams* inParams, CompletionFunc inCompletion, void* inContext,
                                  std::uint32_t* outRequestID)
{
    CheckArguments(inCompletion, outRequestID);
    const NodeCall call{inTimelineID, inNodeID, inTime, inNodeTime, inTicksPerFrame, inParams};
    // The two frames are not part of NodeCall, since only transitions take a pair of inputs.
    return Queue(BuildTransitionRequest(call, inFirst, inSecond), inCompletion, inContext, *outRequestID);
}

WqResult GetTransitionFrameHash(WqTimelineID inTimelineID, WqNodeID inNodeID, WqTime inTime, WqTime inNodeTime,
                                WqTime inTicksPerFrame, ZpixHandle inFirst, ZpixHandle inSecond,
                                const WqSegmentRenderParams* inParams, wqPluginID* outHash)
{
    CheckArguments(outHash);
    const NodeCall call{inTimelineID, inNodeID, inTime, inNodeTime, inTicksPerFrame, inParams};
    return WriteKey(BuildTransitionRequest(call, inFirst, inSecond), outHash);
}

/// To this suite a stream that is not tied to a medium is a fault of the host, and no unknown ID.
SuiteClip FindClip(WqClipID inClipID)
{
    const SuiteClip clip(inClipID);
    // Called for its failure alone; the interface that it returns is not kept.
    OLT::Require<Quor::IStream>(clip.GetVideoStream());
    return clip;
}

Quor::SourceFrameFormat ToSourceFormat(const WqMediaFrameFormat& inFormat)
{
    // No timeline is at hand to fall back on, as it is in SourceArea: a ratio such as 0:1 becomes
    // kPixelAspectRatio_Any.
    const bool hasRatio = inFormat.mAspectNumerator > 0 && inFormat.mAspectDenominator > 0;
    return {.mPixelFormat = Nilo::SDKToQuorPixelFormat(inFormat.mPixelFormat),
            .mBounds = {0, 0, inFormat.mWidth, inFormat.mHeight},
            .mPixelAspectRatio = hasRatio ? PixelAspectRatio(inFormat.mAspectNumerator, inFormat.mAspectDenominator)
                                          : kPixelAspectRatio_Any,
            .mFieldType = SDKToQuorFieldType(inFormat.mFieldType),
            .mRenderQuality = ToQualityOrHigh(inFormat.mQuality)};
}

WqResult GetMediaFrameFormat(WqClipID inClipID, WqTime inTime, const WqMediaFrameFormat* inRequest,
                             WqMediaFrameFormat* outFormat)
{
    CheckArguments(inClipID, inRequest, outFormat);
    const SuiteClip clip = FindClip(inClipID);
    // Goes in as the wanted format and comes back holding the source's answer. Because the request
    // is converted into this local first, inRequest and outFormat may point to the same record.
    Quor::SourceFrameFormat format = ToSourceFormat(*inRequest);
    clip.GetVideoSource()->GetFormatDescription(TickTime::TicksToTime(inTime), format,
                                                clip.GetVideoStream()->GetOpaqueData());
    *outFormat = {.mPixelFormat = Nilo::QuorToSDKPixelFormat(format.mPixelFormat),
                  .mWidth = format.mBounds.Width(),
                  .mHeight = format.mBounds.Height(),
                  .mAspectNumerator = static_cast<std::int32_t>(format.mPixelAspectRatio.GetNumerator()),
                  .mAspectDenominator = static_cast<std::int32_t>(format.mPixelAspectRatio.GetDenominator()),
                  .mFieldType = QuorToSDKFieldType(format.mFieldType),
                  .mQuality = QuorToSDKQuality(format.mRenderQuality)};
    return kSuiteResult_Success;
}

WqResult QueueMediaFrame(WqClipID inClipID, const WqMediaFrameFormat* inRequest, WqTime inTime,
                         CompletionFunc inCompletion, void* inContext, std::uint32_t* outRequestID)
{
    CheckArguments(inClipID, inRequest, inCompletion, outRequestID);
    const TickTime time = TickTime::TicksToTime(inTime);
    const OLT::UnknownRef prefetch = MakeClipFramePrefetcher(FindClip(inClipID), ToSourceFormat(*inRequest), time);
    // No draft is needed here: the prefetcher was made from clip, format and time, and the request
    // is built around it with an ID taken directly.
    return Queue(RenderFrameRequest(time, prefetch, GetNextRequestID()), inCompletion, inContext, *outRequestID);
}

WqResult GetMediaFrameHash(WqClipID inClipID, const WqMediaFrameFormat* inRequest, WqTime inTime, wqPluginID* outHash)
{
    CheckArguments(inClipID, inRequest, outHash);
    const PrefetchRef prefetch =
        MakeClipFramePrefetcher(FindClip(inClipID), ToSourceFormat(*inRequest), TickTime::TicksToTime(inTime));
    // The frame ID is read through this reference, so having none is refused as a bad argument.
    CheckArguments(prefetch);
    // The hash is the prefetcher's frame ID, not a request key as in WriteKey.
    GuidToPluginID(prefetch->GetFrameID(), outHash);
    return kSuiteResult_Success;
}

WqResult CancelSuiteRender(std::uint32_t inRequestID)
{
    CheckArguments(inRequestID);
    // Success says only that the cancel was handed on. When the queue completes the request as
    // cancelled, the plug-in's completion gets null and kSuiteResult_NoFrameRendered.
    GetSharedRenderFrameQueue()->CancelOne(inRequestID);
    return kSuiteResult_Success;
}

WqResult QueryAsyncReadSupport(WqClipID inClipID, std::int32_t* outSupported)
{
    CheckArguments(inClipID, outSupported);
    const SuiteClip clip = FindClip(inClipID);
    // A stream without a source yields 0 and no failure. Otherwise the answer is 1 if the source
    // accepts the stream's data or an async reader is available, and the reader is looked for only
    // when the source declines.
    const Quor::VideoSourceRef source = Quor::GetVideoSource(clip.GetVideoStream());
    *outSupported =
        source && (source->AcceptsStreamData(clip.GetVideoStream()->GetOpaqueData()) || clip.GetAvailableAsyncReader());
    return kSuiteResult_Success;
}

// Registered by address, so it needs the static storage that a namespace-scope constant has. The
// designated initializers must keep to the field order of VideoSegmentRenderSuite.
constexpr VideoSegmentRenderSuite kSuite{.InitiateNodeRender = kSuiteEntry<InitiateNodeRender>,
                                         .GetNodeFrameHash = kSuiteEntry<GetNodeFrameHash>,
                                         .InitiateClipOperatorsRender = kSuiteEntry<InitiateClipOperatorsRender>,
                                         .GetClipOperatorsFrameHash = kSuiteEntry<GetClipOperatorsFrameHash>,
                                         .InitiateTransitionRender = kSuiteEntry<InitiateTransitionRender>,
                                         .GetTransitionFrameHash = kSuiteEntry<GetTransitionFrameHash>,
                                         .GetMediaFrameFormat = kSuiteEntry<GetMediaFrameFormat>,
                                         .QueueMediaFrame = kSuiteEntry<QueueMediaFrame>,
                                         .GetMediaFrameHash = kSuiteEntry<GetMediaFrameHash>,
                                         .CancelRender = kSuiteEntry<CancelSuiteRender>,
                                         .QueryAsyncReadSupport = kSuiteEntry<QueryAsyncReadSupport>};

} // namespace

VxError RegisterVideoSegmentRenderSuite()
{
    return PelloraSupport::RegisterSuite(kVideoSegmentRenderSuiteName, kVideoSegmentRenderSuiteVersion, &kSuite);
}

} // namespace Korv
