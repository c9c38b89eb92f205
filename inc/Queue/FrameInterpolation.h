#pragma once

#include "Queue/ImportedSegment.h"

/// Building a frame at a changed speed out of the source frames around its time. Those are rendered as sub-requests,
/// so that neighbouring output frames find them in the cache. A failure is thrown as RenderRequestException.
namespace Korv
{

struct InterpolationSource
{
    const RenderFrameRequest& mRequest;
    const ImportedFrameJob& mJob;
    Quor::VideoFormatRef mFormatView;
    FrameRate mFrameRate;
    TickTime mMediaDuration;
    bool mUseFields; ///< Its samples are fields, not frames.

    FrameRate GetSampleRate() const { return mUseFields ? mFrameRate * 2 : mFrameRate; }

    /// The time held between the first and the last sample that both the usable range and the medium hold. Every
    /// field that either path shows lies there, however far fast play takes its time.
    TickTime ClampToUsableSamples(TickTime inTime) const;
};

/// A whole picture of the sample that holds the time.
VideoFrameRef FetchInterpolationFrame(const InterpolationSource& inSource, TickTime inTime, const TimeRange& inRange);

/// A writable frame made of the field that holds the time.
VideoFrameRef DeinterlaceInterpolationFrame(const VideoFrameRef& inFrame, TickTime inTime, FrameRate inRate,
                                            RenderQuality inQuality);

/// A frame in the given order, with its first field from one frame and its second from the other.
VideoFrameRef JoinFields(const VideoFrameRef& inForFirst, const VideoFrameRef& inForSecond, FieldType inFieldType);

/// Weighs the samples around the job's time, for each field by itself when the type is interlaced.
VideoFrameRef RenderBlendedFieldFrame(const InterpolationSource& inSource, double inSpeed, FieldType inFieldType);

struct BlendSample
{
    TickTime mTime;
    double mWeight = 0;
};

/// 0.5 at a distance of half the width.
double GaussianBlendWeight(double inDistance, double inWidth);

/// Up to five samples at or before the time and five after it, in the order of time, with weights that sum to 1. The
/// one that holds the time is always among them, whatever the bounds.
std::vector<BlendSample> ComputeFrameBlendWeights(double inSpeedMagnitude, FrameRate inSampleRate, TickTime inTime,
                                                  const TimeRange& inBounds, FrameRate inOutputSampleRate);

} // namespace Korv
