/*
 * Fetches the source frames that interpolation works on and handles their fields.
 * FetchInterpolationFrame renders a sub-request for a time and, when fields are in use and no
 * single field came back, passes the frame through DeinterlaceInterpolationFrame. JoinFields goes
 * the other way and weaves two frames into one interlaced frame.
 */
#include "Queue/FrameInterpolation.h"

#include "Frames/FrameConform.h"
#include "Graph/TimeRanges.h"
#include "Korv/RenderResult.h"
#include "Nilo/VideoFrameManipulators.h"

#include <algorithm>

namespace Korv
{

TickTime InterpolationSource::ClampToUsableSamples(TickTime inTime) const
{
    const TimeRange& range = mJob.mUsableRange;
    const FrameRate rate = GetSampleRate();
    const TickTime first = std::max(range.mStart, kTime_Zero).AlignToFrame(rate);
    const TickTime last = GetLastFrameStart(std::min(range.mEnd, mMediaDuration), rate);
    // In a very short range the last frame can come before the first; std::clamp needs ordered
    // bounds, so the first then wins.
    return std::clamp(inTime, first, std::max(last, first));
}

VideoFrameRef FetchInterpolationFrame(const InterpolationSource& inSource, TickTime inTime, const TimeRange& inRange)
{
    const FrameRate rate = inSource.mFrameRate;
    const TickTime frameStart = inTime.AlignToFrame(rate);
    // Both neighbouring frames must lie strictly within the range. At 25 frames per second and a
    // range of 0 to 1 s, frames from 0.08 to 0.92 s are inside; the one at 0.04 s is not, as its
    // neighbour starts at 0.
    const bool isInside =
        frameStart.AddFrames(1, rate) < inRange.mEnd && frameStart.AddFrames(-1, rate) > inRange.mStart;
    const bool forcesField = inSource.mUseFields && isInside;

    // A whole frame that started at a second field's time would hold that field as its first.
    const bool rendersField = forcesField || (inSource.mUseFields && inSource.mRequest.GetSettings().mRenderField);
    const VideoFrameRef frame = inSource.mRequest.RenderSubRequest({.mSequence = inSource.mFormatView,
                                                                    .mTime = rendersField ? inTime : frameStart,
                                                                    .mOutputRect = inSource.mJob.mRect,
                                                                    .mPixelFormat = inSource.mJob.mPixelFormat,
                                                                    .mFrameRate = rate,
                                                                    .mIsSubRequest = true,
                                                                    .mForceField = forcesField});

    // Asked for one field, a sequence may still answer with the interlaced frame that holds it.
    if (inSource.mUseFields && (!isInside || IsInterlaced(frame->GetFieldType())))
        return DeinterlaceInterpolationFrame(frame, inTime, rate, kRenderQuality_High);
    return frame;
}

VideoFrameRef DeinterlaceInterpolationFrame(const VideoFrameRef& inFrame, TickTime inTime, FrameRate inRate,
                                            RenderQuality inQuality)
{
    if (!inFrame)
        return nullptr;
    // Counts fields at twice the frame rate and takes the parity: at 25 frames per second, 0.02 s
    // is field 1 and gives index 1, while 0.04 s is field 2 and gives index 0.
    const std::uint32_t index = inTime.ToFrame64(inRate * 2) & 1;
    const VideoFrameRef frame = Nilo::MakeWriteableVideoFrame(inFrame, kRenderQuality_High);
    const Field field = Nilo::GetFieldAtIndex(frame->GetFieldType(), frame->GetBounds().Height(), index);
    // Medium quality takes the field's index, the other qualities the field that was looked up
    // from the frame's type and height.
    ThrowIfFailed(inQuality == kRenderQuality_Medium ? Nilo::VideoFrameManipulators::DeinterlaceVideoFrame(frame, index)
                                                     : Zeph_Deinterlace(Nilo::WritePixels(frame), field, inQuality));
    return frame;
}

VideoFrameRef JoinFields(const VideoFrameRef& inForFirst, const VideoFrameRef& inForSecond, FieldType inFieldType)
{
    // The result starts as the first frame, so its first field is already in place and only the
    // field with index 1 is copied in.
    const VideoFrameRef joined = Nilo::MakeWriteableVideoFrame(inForFirst, kRenderQuality_High);
    // Both frames get the same field type before the copy, so that index 1 means the same rows in
    // each.
    joined->SetFieldType(inFieldType);
    ThrowIfFailed(Nilo::VideoFrameManipulators::CopyField(WithFieldType(inForSecond, inFieldType), joined, 1,
                                                          kRenderQuality_High));
    return joined;
}

} // namespace Korv
