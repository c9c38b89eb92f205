/*
 * Lets plug-ins acquire accelerated renderers for a timeline, start and cancel renders on them,
 * and query segment properties. Acquired renderers live in a process-wide ID map, and plug-ins
 * hold only the handles. A render is started with a client object that carries the plug-in's
 * callback, and the end of that render comes back through it as a status and, on success, a frame.
 * The map has to be created before the first call and is destroyed at shutdown.
 */
#include "Korv/AcceleratedRendererModule.h"
#include "Korv/InitiateRender.h"
#include "Suites/StrongPluginIDMap.h"
#include "Suites/SuiteSupport.h"
#include "Ulvane/TimelineSuiteObject.h"
#include "WqAcceleratedRenderInvocationSuite.h"
#include "qelcore/ProcessWide.h"

namespace Korv
{
namespace
{

/// The mode in which a renderer plays the timeline with its previews.
constexpr std::int32_t kRendererMode_WithPreviews = 1;

/// Passes the end of one render on to the plug-in that asked for it.
class SDKRenderFrameClient final : public OLT::Component<SDKRenderFrameClient, IRenderFrameClient>
{
public:
    // Copies the callback and its context, so the client doesn't depend on the plug-in's parameter
    // struct after the render has been started.
    explicit SDKRenderFrameClient(const AcceleratedRenderParams& inParams)
        : mCompletion(inParams.mCompletion), mContext(inParams.mCompletionContext)
    {
    }

    void OnRenderComplete(std::uint64_t, std::uint32_t inRequestID, TickTime, VideoFrameRef inFrame,
                          std::int32_t) override
    {
        Answer(inRequestID, inFrame, kAcceleratedRenderStatus_Ready);
    }

    void OnRenderCancelled(std::uint64_t, std::uint32_t inRequestID, TickTime) override
    {
        Answer(inRequestID, nullptr, kAcceleratedRenderStatus_Cancelled);
    }

    void OnRenderError(std::uint64_t, std::uint32_t inRequestID, TickTime, Result inResult) override
    {
        // A cancellation can also arrive as an error result, and the plug-in then sees the same
        // status as from OnRenderCancelled. A result that isn't a failure is answered as ready,
        // but without a frame.
        if (inResult == kRenderResultCancelled)
            Answer(inRequestID, nullptr, kAcceleratedRenderStatus_Cancelled);
        else
            Answer(inRequestID, nullptr,
                   Failed(inResult) ? kAcceleratedRenderStatus_Failed : kAcceleratedRenderStatus_Ready);
    }

private:
    void Answer(std::uint32_t inRequestID, const VideoFrameRef& inFrame, std::int32_t inStatus) const
    {
        // The callback is optional; without one, the outcome of the render is dropped here.
        if (!mCompletion)
            return;
        // If the frame can't be wrapped for the plug-in, the failure replaces the status that was
        // passed in, so a finished render is then reported as failed.
        Result failure = kResultOK;
        const ZpixHandle frame = inFrame ? WrapForPlugIn(inFrame, failure) : nullptr;
        mCompletion(mContext, inRequestID, frame, Failed(failure) ? kAcceleratedRenderStatus_Failed : inStatus);
    }

    const AcceleratedRenderCompletionFunc mCompletion;
    void* const mContext;
};

// A type of its own, so that ProcessWide keeps these renderers apart from the IDs of other suites.
struct AcquiredRenderers : SuiteIDs
{
};

SuiteIDs& GetIDs()
{
    return qelcore::ProcessWide<AcquiredRenderers>();
}

// An unknown handle is dealt with by Expect, and for that reason the callers use the result
// without a null test.
AcceleratedRendererRef FindRenderer(WqAcceleratedRendererID inHandle)
{
    return Expect(AcceleratedRendererRef(GetIDs().GetMap()->FindReference(inHandle)));
}

WqResult GetCurrentAcceleratedRendererID(wqPluginID* outID)
{
    CheckArguments(outID);
    GuidToPluginID(GetCurrentAcceleratedSequenceRendererID(), outID);
    return kSuiteResult_Success;
}

// On success the new renderer is referenced by the map, and the plug-in gives its handle back
// through ReleaseRenderer. The handle is written only once the timeline has been found and the
// renderer made.
WqResult AcquireNamedRenderer(const char* inRendererID, WqTimelineID inTimelineID, std::int32_t inMode,
                              const char* inRenderName, WqAcceleratedRendererID* outHandle)
{
    CheckArguments(inRendererID, outHandle);

    // The map comes first, so that no renderer is made and cached after shutdown.
    const auto ids = GetIDs().GetMap();
    const auto timeline = Expect(FindInstance<TimelineSuiteObject>(inTimelineID));
    *outHandle = ids->AddReference(
        Expect(CreateAcceleratedRenderer(Guid(inRendererID), timeline->GetCutlistProvider(),
                                         inMode == kRendererMode_WithPreviews, ToRenderName(inRenderName))));
    return kSuiteResult_Success;
}

WqResult AcquireRenderer(const char* inRendererID, WqTimelineID inTimelineID, std::int32_t inMode,
                         WqAcceleratedRendererID* outHandle)
{
    // The older entry point differs only in having no render name, which is passed on as null.
    return AcquireNamedRenderer(inRendererID, inTimelineID, inMode, nullptr, outHandle);
}

WqResult ReleaseRenderer(WqAcceleratedRendererID inHandle)
{
    // Drops the reference behind the handle; the renderer itself lives on for as long as something
    // else still refers to it.
    return GetIDs().Release(inHandle);
}

// Translates the plug-in's parameters into a request and hands it to the renderer. The return
// value only tells whether the render could be started; how it ended is told through the client.
WqResult InitiateAcceleratedRender(WqAcceleratedRendererID inHandle, AcceleratedRenderParams* ioParams)
{
    CheckArguments(inHandle, ioParams);
    const AcceleratedRendererRef renderer = FindRenderer(inHandle);

    // Draft is just the starting value for the quality, which the conversion below gets to
    // overwrite. The integer flags of the plug-in interface become true for any value other than
    // zero.
    AcceleratedFrameRequest request{.mTime = TickTime::TicksToTime(ioParams->mTime),
                                    .mWidth = ioParams->mWidth,
                                    .mHeight = ioParams->mHeight,
                                    .mPixelAspectRatio = {ioParams->mAspectNumerator, ioParams->mAspectDenominator},
                                    .mRenderQuality = kRenderQuality_Draft,
                                    .mPrefetchOnly = ioParams->mPrefetchOnly != 0,
                                    .mCompositeOverBlack = ioParams->mCompositeOverBlack != 0,
                                    .mFullFrame = ioParams->mFullFrame != 0};
    // The conversion works on lists, so the one format goes in as a list of length one. A format
    // that it refuses ends the call before a request ID is taken.
    const WqPixelFormat format = ioParams->mPixelFormat;
    CheckResult(ConvertAndValidateForRenderSDKToQuorPixelFormatList(&format, 1, request.mRequestedFormats));
    ConvertAndValidateForRenderSDKToQuorQuality(ioParams->mQuality, request.mRenderQuality);

    // The ID is stored in the plug-in's struct before the render starts. The callback could
    // otherwise arrive with an ID that the plug-in can't yet find there.
    const std::uint32_t requestID = GetNextRequestID();
    ioParams->mRequestID = requestID;
    const Result result = renderer->InitiateRender(request, OLT::Create<SDKRenderFrameClient>(*ioParams), 0, requestID);
    return Failed(result) ? kSuiteResult_Failed : kSuiteResult_Success;
}

WqResult CancelAcceleratedRender(WqAcceleratedRendererID inHandle, std::uint32_t inRequestID)
{
    // The request ID is checked along with the handle, so a cancel has to name one particular
    // render.
    CheckArguments(inHandle, inRequestID);
    return Failed(FindRenderer(inHandle)->CancelRender(inRequestID)) ? kSuiteResult_Failed : kSuiteResult_Success;
}

WqResult GetAcceleratedSegmentProperties(WqAcceleratedRendererID inHandle, WqTime inTime, WqTime* outEnd,
                                         AcceleratedRendererSegmentStatus* outStatus, WqPixelFormat* outFormats,
                                         std::int32_t* ioFormatCount)
{
    // The format array and its count belong together: both are given or both are null. The end
    // time is required, while the status may be left out.
    CheckArguments(inHandle, outEnd, !outFormats == !ioFormatCount);
    TickTime end;
    AcceleratedRendererSegmentStatus status = kAcceleratedSegmentStatus_None;
    PixelFormatList formats;
    // The results go to local variables first, because the query fills in all three whether or not
    // the plug-in wants them.
    QueryAcceleratedSequenceRendererSegmentProperties(FindRenderer(inHandle), TickTime::TicksToTime(inTime), end,
                                                      status, formats);
    *outEnd = end.GetTicks();
    if (outStatus)
        *outStatus = status;
    // The count is passed on to the conversion together with the array, and its result becomes the
    // result of the call. Without an array, the call succeeds once the end time is written.
    return outFormats ? ConvertAndValidateForRenderQuorToSDKPixelFormatList(formats, outFormats, *ioFormatCount)
                      : kSuiteResult_Success;
}

/// The oldest version that the table still serves.
constexpr std::int32_t kOldestAcceleratedRenderInvocationSuiteVersion = 1;

// Each function is wrapped by kSuiteEntry rather than entered directly, so the table and not the
// functions decides how plug-ins reach them. AcquireRenderer and AcquireNamedRenderer fill two
// separate entries.
constexpr AcceleratedRenderInvocationSuite kSuite{
    .GetCurrentAcceleratedRendererID = kSuiteEntry<GetCurrentAcceleratedRendererID>,
    .AcquireAcceleratedRendererID = kSuiteEntry<AcquireRenderer>,
    .ReleaseAcceleratedRendererID = kSuiteEntry<ReleaseRenderer>,
    .InitiateAcceleratedRender = kSuiteEntry<InitiateAcceleratedRender>,
    .CancelAcceleratedRender = kSuiteEntry<CancelAcceleratedRender>,
    .GetAcceleratedSegmentProperties = kSuiteEntry<GetAcceleratedSegmentProperties>,
    .AcquireAcceleratedRendererIDWithRenderName = kSuiteEntry<AcquireNamedRenderer>};

} // namespace

VxError RegisterAcceleratedRenderInvocationSuite()
{
    // The map is created before the suite is registered, so it exists by the time a plug-in can
    // obtain the table. The same table is registered for the whole range of versions, from the
    // oldest to the current one.
    GetIDs().Create();
    return RegisterSuiteVersions(kAcceleratedRenderInvocationSuiteName, kOldestAcceleratedRenderInvocationSuiteVersion,
                                 kAcceleratedRenderInvocationSuiteVersion, &kSuite);
}

void ShutdownAcceleratedRenderInvocationSuite()
{
    // Destroys the map that held the acquired renderers. Handles that plug-ins still keep no
    // longer lead to a renderer after this.
    GetIDs().Destroy();
}

} // namespace Korv
