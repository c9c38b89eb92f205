/*
 * Lets a plug-in create sequence renderers by ID and render, queue or prefetch frames with them.
 * The rendering entries turn the SDK's parameter record into settings, find the renderer and
 * reduce its result to plain success or failure. Renderers come from a plug-in's host, which also
 * releases them, or from a timeline, in which case a process-wide map owns them from creation to
 * release. Every ID must therefore go back through the release entry that matches the way it was
 * made.
 */
#include "Frames/FrameConform.h"
#include "Suites/PluginVistrel.h"
#include "Suites/SuiteSupport.h"
#include "Ulvane/TimelineSuiteObject.h"
#include "qelcore/ProcessWide.h"

namespace Korv
{
namespace
{

/// An ID holds its renderer weakly. Those made for a timeline have no host to keep them alive, and are kept here.
class TimelineRenderers
{
public:
    WqRendererID Add(const PluginVistrelRef& inRenderer)
    {
        // Made before the lock is taken, so that the lock covers nothing but the map.
        const WqRendererID id = CreateUniqueCallbackInstanceID(inRenderer);
        const OLT::CriticalSectionLock lock(mLock, "TimelineRenderers::Add");
        mRenderers.emplace(id, inRenderer);
        return id;
    }

    /// Null for any other renderer, and the second time.
    PluginVistrelRef Take(WqRendererID inID)
    {
        const OLT::CriticalSectionLock lock(mLock, "TimelineRenderers::Take");
        const auto entry = mRenderers.extract(inID);
        // The caller receives the reference, so if it is the last one the renderer is destroyed
        // after the lock is released, not while it is held.
        return entry ? entry.mapped() : nullptr;
    }

private:
    // Guards mRenderers, because one instance serves the whole process.
    OLT::CriticalSection mLock;
    std::map<WqRendererID, PluginVistrelRef> mRenderers;
};

// Drops the ID first, so that no new lookup can reach the renderer, and then the map's reference,
// which may destroy it. For a renderer made by a host the second step finds nothing and does no
// harm.
void ForgetRenderer(WqRendererID inRendererID)
{
    RemoveIDFromInstanceIDMap(inRendererID);
    qelcore::ProcessWide<TimelineRenderers>().Take(inRendererID);
}

// An ID that yields no renderer is reported as kSuiteResult_Exception, unlike an unknown timeline,
// which is an invalid parameter.
PluginVistrelRef FindRenderer(WqRendererID inRendererID)
{
    return Expect(FindInstance<IPluginVistrel>(inRendererID), kSuiteResult_Exception);
}

// The particular failure is lost here: a plug-in learns only that the call failed.
WqResult ToSuiteResult(Result inResult)
{
    return Failed(inResult) ? kSuiteResult_Failed : kSuiteResult_Success;
}

// The record is checked as a whole before any field is read. The SDK's integer switches count as
// on for any value but 0.
PluginRenderSettings ReadSettings(const SequenceRenderParamsRecord* inParams)
{
    CheckArguments(IsReadable(inParams));
    return {.mFormats = ReadPixelFormats(*inParams, kWqMostSequenceFormats),
            .mWidth = inParams->mWidth,
            .mHeight = inParams->mHeight,
            .mPixelAspectRatio = {inParams->mAspectNumerator, inParams->mAspectDenominator},
            .mRenderQuality = ToQualityOrHigh(inParams->mQuality),
            .mFieldType = SDKToQuorFieldType(inParams->mFieldType),
            .mRenderField = inParams->mRenderField != 0,
            .mAlternateRenderQuality = ToQualityOrHigh(inParams->mAlternateQuality),
            .mCompositeOverBlack = inParams->mCompositeOverBlack != 0};
}

WqResult CreateRenderer(std::int32_t inPluginInstanceID, WqRendererID* outRendererID, WqTime inTicksPerFrame)
{
    CheckArguments(outRendererID);
    *outRendererID = 0;
    // For an unknown plug-in instance the call still succeeds, and the ID stays 0, which is how
    // the caller can tell that no renderer was made.
    if (const auto host = FindInstance<IPluginRendererHost>(inPluginInstanceID))
        *outRendererID = CreateUniqueCallbackInstanceID(host->CreateRenderer(FrameRate::Create(inTicksPerFrame)));
    return kSuiteResult_Success;
}

WqResult ReleaseRenderer(std::int32_t inPluginInstanceID, WqRendererID inRendererID)
{
    const auto host = FindInstance<IPluginRendererHost>(inPluginInstanceID);
    const auto renderer = FindInstance<PluginVistrel>(inRendererID);
    // Unless both are found, nothing is released and the call still reports success. The local
    // reference keeps the renderer alive until the host has let go of it and its ID is forgotten.
    if (host && renderer)
    {
        host->ReleaseRenderer(renderer);
        ForgetRenderer(inRendererID);
    }
    return kSuiteResult_Success;
}

TimelineSuiteObjectRef FindTimeline(WqTimelineID inTimelineID)
{
    return Expect(FindInstance<TimelineSuiteObject>(inTimelineID), kSuiteResult_InvalidParameter);
}

// The common end of the three timeline entries, which differ in where the frame rate comes from
// and in whether a render name is given. The renderer is initialized before it gets an ID, so no
// ID ever leads to one that is half set up.
WqRendererID MakeTimelineRenderer(const TimelineSuiteObject& inTimeline, FrameRate inFrameRate,
                                  const ImmutableString& inRenderName = {})
{
    const PluginVistrelRef renderer = OLT::Create<PluginVistrel>();
    renderer->Initialize(Quor::VideoFormatRef(inTimeline.GetCutlistProvider()), inFrameRate, {}, inRenderName);
    return qelcore::ProcessWide<TimelineRenderers>().Add(renderer);
}

WqResult CreateTimelineRenderer(WqTimelineID inTimelineID, WqRendererID* outRendererID)
{
    const TimelineSuiteObjectRef timeline = FindTimeline(inTimelineID);
    const Quor::SequenceRef sequence = timeline->GetSequence();
    // The sequence has to be there because the frame rate is read from its video format on the
    // next line.
    CheckArguments(sequence, outRendererID);
    *outRendererID = MakeTimelineRenderer(*timeline, GetVideoFormat(sequence)->GetFrameRate());
    return kSuiteResult_Success;
}

WqResult CreateTimelineRendererWithFrameRate(WqTimelineID inTimelineID, WqTime inTicksPerFrame,
                                             WqRendererID* outRendererID)
{
    // The caller supplies the rate, so unlike the other two timeline entries this one does not ask
    // for a sequence.
    CheckArguments(outRendererID);
    *outRendererID = MakeTimelineRenderer(*FindTimeline(inTimelineID), FrameRate::Create(inTicksPerFrame));
    return kSuiteResult_Success;
}

WqResult CreateTimelineRendererWithRenderName(WqTimelineID inTimelineID, const char* inRenderName,
                                              WqRendererID* outRendererID)
{
    const TimelineSuiteObjectRef timeline = FindTimeline(inTimelineID);
    // A sequence is required here too, although the rate comes from the timeline object.
    CheckArguments(timeline->GetSequence(), outRendererID);
    *outRendererID = MakeTimelineRenderer(*timeline, timeline->GetFrameRate(), ToRenderName(inRenderName));
    return kSuiteResult_Success;
}

WqResult ReleaseTimelineRenderer(WqRendererID inRendererID)
{
    // Clips and timelines draw on the same IDs, and must not lose theirs to a plug-in's mistake.
    const OLT::UnknownRef object = GetRefFromCallbackInstanceID(inRendererID);
    // An ID that no longer leads to an object is cleared as well. One that belongs to some other
    // kind of object is left alone, and the caller still gets success.
    if (!object || PluginVistrelRef(object))
        ForgetRenderer(inRendererID);
    return kSuiteResult_Success;
}

struct RenderedFrame
{
    VideoFrameRef mFrame;
    // Stands for a picture that lasts one frame, unless the renderer writes another count.
    std::uint32_t mStillFrameCount = 1;

    // The status is fixed at ready, so this may be called only after a render that succeeded.
    void WriteTo(PluginVistrelFrameRecord& outRecord) const
    {
        outRecord.mFrame = ToZpix(mFrame);
        outRecord.mStatus = kWqFrameStatus_Ready;
        outRecord.mStillFrameCount = mStillFrameCount;
        outRecord.mReserved = 0;
    }
};

// Renders at once and returns the frame by value. A failure leaves through CheckResult, so the
// entries that call this write the plug-in's record only on success. The settings are read first,
// which means that a bad record is refused before the renderer is looked up.
RenderedFrame Render(WqRendererID inRendererID, WqTime inTime, const SequenceRenderParamsRecord* inParams)
{
    const PluginRenderSettings settings = ReadSettings(inParams);
    RenderedFrame rendered;
    CheckResult(ToSuiteResult(FindRenderer(inRendererID)
                                  ->RenderVideoFrame(TickTime::TicksToTime(inTime), settings, false, rendered.mFrame,
                                                     rendered.mStillFrameCount)));
    return rendered;
}

WqResult RenderSequenceFrame(WqRendererID inRendererID, WqTime inTime, const SequenceRenderParamsRecord* inParams,
                             std::uint32_t, PluginVistrelFrameRecord* outRecord)
{
    CheckArguments(outRecord);
    Render(inRendererID, inTime, inParams).WriteTo(*outRecord);
    return kSuiteResult_Success;
}

/// Codes that start with these two characters are kept for formats that only their owners can write.
bool CanBeWritten(PixelFormat inFormat)
{
    // The cast keeps the lowest byte of the code, which holds its first character. A code whose
    // lowest byte is 0x40 starts with '@' and is refused.
    const char first = static_cast<char>(inFormat.mCode);
    return inFormat.IsUncompressed() && first != '@' && first != '_';
}

WqResult RenderFrameToPixelFormat(WqRendererID inRendererID, WqTime inTime, const SequenceRenderParamsRecord* inParams,
                                  std::uint32_t, WqPixelFormat inFormat, PluginVistrelFrameRecord* outRecord)
{
    const PixelFormat wanted = Nilo::SDKToQuorPixelFormat(inFormat);
    // Tested before rendering, so that a format that cannot be written does not cost a render.
    CheckArguments(outRecord, CanBeWritten(wanted));

    RenderedFrame rendered = Render(inRendererID, inTime, inParams);
    // The size is taken from the rendered frame, so that the second step changes the pixel format
    // and not the dimensions.
    const CutlistRenderParams params =
        ParamsForFrameSize({.mPixelFormat = wanted, .mRenderQuality = kRenderQuality_High}, rendered.mFrame);
    rendered.mFrame = ConvertFrameToNearestFormat(params, rendered.mFrame, wanted, {});

    // A conversion that cannot be done gives the frame back as it was.
    CheckArguments(rendered.mFrame && rendered.mFrame->GetPixelFormat() == wanted);
    // Reached only with a frame in exactly the wanted format. After any refusal above, outRecord
    // is as the caller left it.
    rendered.WriteTo(*outRecord);
    return kSuiteResult_Success;
}

WqResult QueueFrame(WqRendererID inRendererID, WqTime inTime, std::uint32_t* outRequestID,
                    const SequenceRenderParamsRecord* inParams, std::uint32_t, std::uint64_t inClientData)
{
    // Read before the lookup, as in Render, so a bad record is refused without touching the
    // renderer or its queue.
    const PluginRenderSettings settings = ReadSettings(inParams);
    return ToSuiteResult(FindRenderer(inRendererID)
                             ->QueueVideoFrame(TickTime::TicksToTime(inTime), inClientData, outRequestID, settings));
}

WqResult SetFrameCompletionProc(WqRendererID inRendererID, PluginVistrelFrameCompletionProc inProc, void* inContext)
{
    return ToSuiteResult(FindRenderer(inRendererID)->SetFrameCompletionProc(inProc, inContext));
}

WqResult GetStillFrameCount(WqRendererID inRendererID, WqTime inTime, std::uint32_t* outCount)
{
    // Needed because the pointer is dereferenced to pass the count by reference.
    CheckArguments(outCount);
    return ToSuiteResult(FindRenderer(inRendererID)->GetStillFrameCount(TickTime::TicksToTime(inTime), *outCount));
}

WqResult PrefetchFrame(WqRendererID inRendererID, WqTime inTime)
{
    return ToSuiteResult(FindRenderer(inRendererID)->PrefetchFrame(TickTime::TicksToTime(inTime)));
}

WqResult PrefetchFrameWithParameters(WqRendererID inRendererID, WqTime inTime,
                                     const SequenceRenderParamsRecord* inParams)
{
    const PluginRenderSettings settings = ReadSettings(inParams);
    return ToSuiteResult(
        FindRenderer(inRendererID)->PrefetchFrameWithParameters(TickTime::TicksToTime(inTime), settings));
}

WqResult CancelAllRequests(WqRendererID inRendererID)
{
    return ToSuiteResult(FindRenderer(inRendererID)->CancelAllRequests());
}

WqResult IsPrefetchComplete(WqRendererID inRendererID, WqTime inTime, std::uint32_t* outIsComplete)
{
    CheckArguments(outIsComplete);
    // The result of the query below is not looked at, so this starting value is the answer when
    // the renderer sets none: not complete. The plug-in gets 0 or 1.
    bool isComplete = false;
    FindRenderer(inRendererID)->IsPrefetchComplete(TickTime::TicksToTime(inTime), isComplete);
    *outIsComplete = isComplete;
    return kSuiteResult_Success;
}

/// The oldest version that the table still serves.
constexpr std::int32_t kOldestSequenceRenderSuiteVersion = 2;

// Designated initializers must follow the order in which the struct declares its members, so a new
// entry goes where the declaration has it.
constexpr SequenceRenderSuite kSuite{
    .CreateRenderer = kSuiteEntry<CreateRenderer>,
    .ReleaseRenderer = kSuiteEntry<ReleaseRenderer>,
    .RenderFrame = kSuiteEntry<RenderSequenceFrame>,
    .QueueFrame = kSuiteEntry<QueueFrame>,
    .SetFrameCompletionProc = kSuiteEntry<SetFrameCompletionProc>,
    .GetStillFrameCount = kSuiteEntry<GetStillFrameCount>,
    .PrefetchFrame = kSuiteEntry<PrefetchFrame>,
    .PrefetchFrameWithParameters = kSuiteEntry<PrefetchFrameWithParameters>,
    .CancelAllRequests = kSuiteEntry<CancelAllRequests>,
    .IsPrefetchComplete = kSuiteEntry<IsPrefetchComplete>,
    .CreateTimelineRenderer = kSuiteEntry<CreateTimelineRenderer>,
    .CreateTimelineRendererWithFrameRate = kSuiteEntry<CreateTimelineRendererWithFrameRate>,
    .ReleaseTimelineRenderer = kSuiteEntry<ReleaseTimelineRenderer>,
    .RenderFrameToPixelFormat = kSuiteEntry<RenderFrameToPixelFormat>,
    .CreateTimelineRendererWithRenderName = kSuiteEntry<CreateTimelineRendererWithRenderName>};

} // namespace

VxError RegisterSequenceRenderSuite()
{
    // One table answers for version 2 up to the current one. Entries that older plug-ins know must
    // therefore keep their place and signature.
    return RegisterSuiteVersions(kSequenceRenderSuiteName, kOldestSequenceRenderSuiteVersion,
                                 kSequenceRenderSuiteVersion, &kSuite);
}

} // namespace Korv
