/*
 * Serves the older plug-in callbacks by rendering clip and timeline frames. The four entries check
 * their arguments, and those that render describe the wanted frame in a FrameForm and end in
 * Render, each with a renderer of its own. Clip requests get there through RenderClip. A timeline
 * request goes to the timeline object that its ID names or else to the active sequence, and gets a
 * blank frame where there is nothing to render.
 */
#include "Korv/RenderFrame.h"
#include "Nilo/VideoFrameManipulators.h"
#include "OLT/ClassFactory.h"
#include "PelloraSupport/ActiveSequence.h"
#include "Suites/SuiteClip.h"
#include "Suites/SuiteSupport.h"
#include "Ulvane/PluginSuites.h"
#include "Ulvane/TimelineSuiteObject.h"

#include <bit>

namespace Korv
{
namespace
{

/// The older plug-ins know one code for all but a bad argument and an unknown clip.
constexpr WqResult kLegacyFailure = -1;

constexpr RenderPriority kLegacyPriority = 910;

// Older plug-ins count time in units of the frame rate's scale, so dividing by it gives a frame
// number: with a scale of 100, time 250 is frame 2, the remainder being dropped. A scale below 1
// cannot divide and gives time zero.
TickTime FromLegacyTime(std::int32_t inTime, FrameRate inRate)
{
    const std::int32_t scale = ConvertFrameRateToTDB(inRate).mScale;
    return scale < 1 ? kTime_Zero : TickTime(inTime / scale, inRate);
}

/// The frame that a callback is asked for.
struct FrameForm
{
    Rect mRect;
    PixelAspectRatio mRatio;
    PixelFormatList mFormats;
};

// A list that cannot be converted ends the call with the legacy code instead of returning a
// shorter list.
PixelFormatList ReadFormats(const WqPixelFormat* inFormats, std::uint32_t inCount)
{
    PixelFormatList formats;
    const auto count = static_cast<std::int32_t>(inCount);
    Expect(Succeeded(ConvertAndValidateForRenderSDKToQuorPixelFormatList(inFormats, count, formats)), kLegacyFailure);
    return formats;
}

// The detailed reason is dropped, since older plug-ins know only the one code. Expect hands back
// the handle that it tested.
ZpixHandle ToLegacyZpix(const VideoFrameRef& inFrame)
{
    Result failure = kResultOK;
    return Expect(WrapForPlugIn(inFrame, failure), kLegacyFailure);
}

// Each render gets a new instance, so settings such as the render tag do not carry over to the
// next call.
RenderFrameRef CreateRenderFrame()
{
    return Expect(OLT::CreateClassInstanceRef<IRenderFrame>(kRenderFrameClassID), kLegacyFailure);
}

// Sets only the size, pixel aspect ratio and quality. Caching, compositing and segment mode have
// to be set on the renderer by the caller beforehand.
VideoFrameRef Render(IRenderFrame& ioRenderer, const Quor::VideoFormatRef& inVideo, TickTime inTime, FrameRate inRate,
                     const FrameForm& inForm)
{
    ioRenderer.SetOutputRect(inForm.mRect, inForm.mRatio);
    ioRenderer.SetRenderQuality(kRenderQuality_High);
    VideoFrameRef frame;
    const Result result = ioRenderer.RenderVideoSegments(inTime, inRate, inVideo, inForm.mFormats, true,
                                                         kLegacyPriority, 0, frame, nullptr);
    Expect(Succeeded(result), kLegacyFailure);
    return frame;
}

VideoFrameRef RenderClip(const Quor::VideoStreamRef& inStream, std::int32_t inTime, const FrameForm& inForm)
{
    const auto video = Expect(Quor::VideoFormatRef(inStream), kLegacyFailure);
    const RenderFrameRef renderer = CreateRenderFrame();
    // The clip is not laid over black, so the plug-in can still receive its transparency.
    renderer->SetCompositeOverBlack(false);
    const FrameRate rate = inStream->GetFrameRate();
    // A stream with a zero frame rate is rendered at one frame per second. Only the render gets
    // this substitute; the time is converted with the stream's own rate.
    return Render(*renderer, video, FromLegacyTime(inTime, rate),
                  rate == kFrameRate_Zero ? FrameRate::PerSecond(1) : rate, inForm);
}

// Reports the size of the clip and not its position: bounds that run from 10 to 110 across come
// out as a rectangle 100 wide. The bit cast needs both rectangle types to keep the same layout.
WqResult LegacyGetClipVideoBounds(WqClipID inClipID, WqRect* outRect, std::uint32_t* outAspectNumerator,
                                  std::uint32_t* outAspectDenominator)
{
    CheckArguments(outRect, outAspectNumerator, outAspectDenominator);
    const Quor::VideoStreamRef stream = SuiteClip(inClipID).GetVideoStream();
    *outAspectNumerator = stream->GetPixelAspectRatio().GetNumerator();
    *outAspectDenominator = stream->GetPixelAspectRatio().GetDenominator();
    *outRect = std::bit_cast<WqRect>(Rect::OfSize(stream->GetBounds().Width(), stream->GetBounds().Height()));
    return kSuiteResult_Success;
}

WqResult LegacyGetClipVideoFrame(std::int32_t inTime, ZpixHandle* outFrame, const WqRect* inRect,
                                 const WqPixelFormat* inFormats, std::uint32_t inFormatCount,
                                 std::uint32_t inAspectNumerator, std::uint32_t inAspectDenominator, WqClipID inClipID)
{
    CheckArguments(inAspectNumerator, inAspectDenominator);
    // A missing format count answers with the legacy code and not as a bad argument. The order of
    // these three checks decides which code a call with several mistakes gets.
    Expect(inFormatCount, kLegacyFailure);
    CheckArguments(outFrame, inRect, inFormats);

    const Quor::VideoStreamRef stream = SuiteClip(inClipID).GetVideoStream();
    const FrameForm form{
        std::bit_cast<Rect>(*inRect), {inAspectNumerator, inAspectDenominator}, ReadFormats(inFormats, inFormatCount)};
    *outFrame = ToLegacyZpix(RenderClip(stream, inTime, form));
    return kSuiteResult_Success;
}

// Renders into a frame of its own and then copies that into the plug-in's, because the render
// chooses its output frame itself.
WqResult LegacyGetClipVideoIntoZpix(std::int32_t inTime, ZpixHandle ioFrame, const WqRect* inRect,
                                    std::uint32_t inFlags, WqClipID inClipID)
{
    CheckArguments(ioFrame, inRect);
    const Quor::VideoStreamRef stream = SuiteClip(inClipID).GetVideoStream();
    const VideoFrameRef destination = Nilo::GetZpixHandFrameMapping(ioFrame);
    // The copy writes in place, so a destination that is shared is refused; other holders would
    // see their pixels change.
    Expect(destination && !destination->IsShared(), kLegacyFailure);

    // Without the flag the clip is rendered for square pixels. The destination is given the same
    // ratio before the copy, so that both frames agree.
    const PixelAspectRatio ratio =
        inFlags & kWqLegacyFlag_ClipAspectRatio ? stream->GetPixelAspectRatio() : kPixelAspectRatio_Square;
    const VideoFrameRef frame =
        RenderClip(stream, inTime, {std::bit_cast<Rect>(*inRect), ratio, {kPixelFormat_BGRA_4444_8u}});
    destination->SetPixelAspectRatio(ratio);
    const Result copied = Nilo::VideoFrameManipulators::CopyRect(frame, frame->GetBounds(), destination,
                                                                 destination->GetBounds(), kRenderQuality_High);
    return Failed(copied) ? kLegacyFailure : kSuiteResult_Success;
}

/// Null when it cannot be made.
VideoFrameRef CreateBlankFrame(const FrameForm& inForm)
{
    VideoFrameRef frame;
    Nilo::CreateVideoFrame(frame, inForm.mFormats.front(), inForm.mRect.Width(), inForm.mRect.Height(), inForm.mRatio,
                           Nilo::FrameFill::OpaqueBlack);
    return frame;
}

/// The render may call other plug-ins, and each such call leaves its own context behind.
class CallingContextKeeper
{
public:
    explicit CallingContextKeeper(TimelineSuiteObject& ioTimeline)
        : mTimeline(ioTimeline), mContext(ioTimeline.GetCallingContext())
    {
    }

    // Runs on every way out, a thrown failure included. The timeline object is held by reference
    // and has to outlive the keeper.
    ~CallingContextKeeper() { mTimeline.SetCallingContext(mContext); }

private:
    TimelineSuiteObject& mTimeline;
    const CallingContext mContext;
};

// An exact frame is rendered without caching and with the clear segment mode on; otherwise the
// default cache flags apply and that mode is off.
RenderFrameRef CreateSequenceRenderFrame(bool inExact)
{
    const RenderFrameRef renderer = CreateRenderFrame();
    renderer->SetCacheFlags(inExact ? kCacheFlags_None : kCacheFlags_Default);
    renderer->SetClearSegmentMode(inExact);
    return renderer;
}

VideoFrameRef RenderActiveSequence(const FrameForm& inForm, bool inExact)
{
    // The time comes from the active sequence itself; the time that the plug-in passed does not
    // reach this function.
    const auto [sequence, time] = GetActiveSequenceAndTime();
    if (!sequence)
        return CreateBlankFrame(inForm);
    const Quor::VideoFormatRef video = GetVideoFormat(sequence);
    return Render(*CreateSequenceRenderFrame(inExact), video, time, video->GetFrameRate(), inForm);
}

VideoFrameRef RenderTimeline(TimelineSuiteObject& ioTimeline, std::int32_t inTime, const FrameForm& inForm,
                             bool inExact)
{
    const CallingContext context = ioTimeline.GetCallingContext();
    const Quor::SequenceRef sequence = ioTimeline.GetSequence();
    // An effect or a transition gets a blank frame even when there is a sequence.
    if (!sequence || context == kCallingContext_Effect || context == kCallingContext_Transition)
        return CreateBlankFrame(inForm);

    const Quor::VideoFormatRef video = GetVideoFormat(sequence);
    const RenderFrameRef renderer = CreateSequenceRenderFrame(inExact);
    if (context == kCallingContext_Importer)
    {
        // The importer's track index is used less one as the render tag: track 3 gives tag 2.
        // Track 0 has nothing beneath it and gets a blank frame; only if that cannot be made does
        // the normal render go ahead untagged.
        if (const std::uint32_t track = ioTimeline.GetImporterTrackIndex(); track > 0)
            renderer->SetRenderTag(track - 1);
        else if (const VideoFrameRef nothingBelow = CreateBlankFrame(inForm))
            return nothingBelow;
    }

    // Has to be alive during the render below, and restores the context after it.
    const CallingContextKeeper keeper(ioTimeline);
    const FrameRate rate = video->GetFrameRate();
    return Render(*renderer, video, FromLegacyTime(inTime, rate), rate, inForm);
}

WqResult LegacyGetTimelineFrame(WqTimelineID inTimelineID, std::int32_t inTime, ZpixHandle* outFrame,
                                const WqRect* inRect, const WqPixelFormat* inFormats, std::uint32_t inFormatCount,
                                std::uint32_t inAspectNumerator, std::uint32_t inAspectDenominator,
                                std::uint8_t inExact)
{
    Expect(inTimelineID && inFormatCount, kLegacyFailure);
    CheckArguments(inAspectNumerator, inAspectDenominator, outFrame, inRect, inFormats);

    const FrameForm form{
        std::bit_cast<Rect>(*inRect), {inAspectNumerator, inAspectDenominator}, ReadFormats(inFormats, inFormatCount)};
    // An ID that is set but names no living object falls back on the active sequence. An ID of
    // zero has already failed above. The local reference holds the timeline while it renders.
    const auto timeline = FindInstance<TimelineSuiteObject>(inTimelineID);
    *outFrame =
        ToLegacyZpix(timeline ? RenderTimeline(*timeline, inTime, form, inExact) : RenderActiveSequence(form, inExact));
    return kSuiteResult_Success;
}

} // namespace

// The suite pointer has to be valid by now, as it is read unchecked; only the callback table may
// be null, and then nothing is installed.
void InstallLegacyPluginCallbacks()
{
    WqLegacyCallbacks* const callbacks = GetPluginSuitePtr()->mLegacyCallbacks;
    if (!callbacks)
        return;
    callbacks->LegacyGetClipVideoIntoZpix = kSuiteEntry<LegacyGetClipVideoIntoZpix>;
    callbacks->LegacyGetClipVideoBounds = kSuiteEntry<LegacyGetClipVideoBounds>;
    callbacks->LegacyGetClipVideoFrame = kSuiteEntry<LegacyGetClipVideoFrame>;
    callbacks->LegacyGetTimelineFrame = kSuiteEntry<LegacyGetTimelineFrame>;
}

} // namespace Korv
