/*
 * Blends neighbouring source frames into an output frame, weighing each by a bell curve over its
 * distance from the wanted time. RenderBlendedFieldFrame renders once for progressive output, or
 * once per field and joins the two. Each pass gets sample times from ComputeFrameBlendWeights,
 * fetches those that matter and has AccumulateWeightedFrames sum them. Faster play widens the
 * curve, so more frames count.
 */
#include "Korv/RenderResult.h"
#include "Nilo/VideoFrame.h"
#include "Queue/FrameAccumulation.h"
#include "Queue/FrameInterpolation.h"

#include <algorithm>
#include <cmath>

namespace Korv
{
namespace
{

// Half the samples lie on each side of the time, which keeps a blend within what
// AccumulateWeightedFrames accepts.
constexpr int kMostSamplesPerSide = kMostBlendedFrames / 2;
constexpr double kNegligibleWeight = 0.0001;
constexpr double kNegligibleSpeed = 0.0001;

/// At this speed or less a blend may reach beyond the usable range.
constexpr double kMostUnboundedSpeed = 0.1;

void NormalizeBlendWeights(std::vector<BlendSample>& ioSamples)
{
    double sum = 0;
    for (const BlendSample& sample : ioSamples)
        sum += sample.mWeight;
    // Weights that sum to 0 are left alone, as dividing would make them NaN.
    if (sum != 0)
        for (BlendSample& sample : ioSamples)
            sample.mWeight /= sum;
}

/// With a field index, only that field of the result is filled.
VideoFrameRef RenderBlendedFrame(const InterpolationSource& inSource, TickTime inTime, double inSpeed,
                                 FieldType inFieldType, std::optional<std::uint32_t> inFieldIndex)
{
    const ImportedFrameJob& job = inSource.mJob;
    // Reverse play at normal speed needs no blend: each output field is one source field.
    if (inFieldIndex && inSource.mUseFields && inSpeed == -1.0)
        return FetchInterpolationFrame(inSource, inTime, job.mUsableRange);

    const RenderRequestSettings& settings = inSource.mRequest.GetSettings();
    const FrameRate rate = inSource.mFrameRate;
    // A range that ends within a frame of the media's end is extended to it. At 25 frames per
    // second, with 10 s of media and a range end of 9.96 s, the next frame is at 10 s, so the
    // range ends there.
    const bool reachesEnd = job.mUsableRange.mEnd.AlignToFrame(rate).AddFrames(1, rate) >= inSource.mMediaDuration;
    const TimeRange range{job.mUsableRange.mStart, reachesEnd ? inSource.mMediaDuration : job.mUsableRange.mEnd};
    // Near the media's end even slow play stays bounded, so that no later sample is asked for past
    // it.
    const bool isBounded = reachesEnd || std::abs(inSpeed) > kMostUnboundedSpeed;

    // A field pass doubles the output rate, since a field covers half the time of a frame and so
    // needs a narrower curve.
    std::vector<WeightedFrame> frames;
    for (const BlendSample& sample : ComputeFrameBlendWeights(
             std::abs(inSpeed), inSource.GetSampleRate(), inTime, isBounded ? range : TimeRange{kTime_Zero, kTime_Max},
             inFieldIndex ? settings.mFrameRate * 2 : settings.mFrameRate))
        if (sample.mWeight > kNegligibleWeight)
            frames.push_back({FetchInterpolationFrame(inSource, sample.mTime, range), sample.mWeight});
    if (frames.empty())
        return inSource.mRequest.RenderSubRequest(
            {inSource.mFormatView, inTime, job.mRect, job.mPixelFormat, rate, true, false});

    VideoFrameRef blended;
    // The clear fill matters because a field pass writes just its own rows and the frames may be
    // smaller than the rectangle.
    ThrowIfFailed(Nilo::CreateVideoFrame(blended, job.mPixelFormat, job.mRect.Width(), job.mRect.Height(),
                                         settings.mOutputPixelAspectRatio, Nilo::FrameFill::TransparentBlack));
    blended->SetFieldType(inFieldType);
    AccumulateWeightedFrames(frames, blended, inFieldIndex);
    // The sum has straight colours, and alpha that the frames do not use stays unused.
    if (frames.front().mFrame->GetAlphaChannel() == kAlphaChannel_None)
        blended->SetAlphaChannel(kAlphaChannel_None);
    return blended;
}

/// The next step of the output's field grid as it lies on the source, in the direction of play.
TickTime GetSecondFieldTime(const InterpolationSource& inSource, double inSpeed)
{
    const TickTime time = inSource.mJob.mTime;
    const FrameRate outputRate = inSource.mRequest.GetSettings().mFrameRate;
    const bool isLastFrame = time.AlignToFrame(outputRate).AddFrames(1, outputRate) >= inSource.mJob.mUsableRange.mEnd;
    const bool isHeld = !isLastFrame && std::abs(inSpeed) < kNegligibleSpeed;
    // One output field covers speed / 2 source frames if the rates are equal: at 25 frames per
    // second and speed 0.5 the grid has 100 steps per second, so the second field lies 0.01 s on.
    // A held frame takes the source's own field grid, as dividing by a speed near 0 would give a
    // useless one.
    const FrameRate grid = inSource.mFrameRate * (isHeld ? 2 : 2 / std::abs(inSpeed));
    if (inSpeed < 0)
        return std::max(time.AlignToFrame(grid).AddFrames(-1, grid), kTime_Zero);
    // Forward play on the last frame has no next step within the range, so both fields share one
    // time.
    return isLastFrame ? time : time.AlignToFrame(grid).AddFrames(1, grid);
}

} // namespace

double GaussianBlendWeight(double inDistance, double inWidth)
{
    // inWidth is the full width at half height and must not be 0: with width 1, a distance of 0.5
    // weighs 0.5 and a distance of 1 weighs 0.0625.
    const double halfWidths = inDistance / (inWidth * 0.5);
    return std::exp2(-halfWidths * halfWidths);
}

std::vector<BlendSample> ComputeFrameBlendWeights(double inSpeedMagnitude, FrameRate inSampleRate, TickTime inTime,
                                                  const TimeRange& inBounds, FrameRate inOutputSampleRate)
{
    const double samplesPerSecond = inSampleRate.GetFramesPerSecond();
    // The number of source samples that one output step passes: speed 4 at equal rates gives 4. It
    // is at least 1, so slow play does not narrow the curve below one sample.
    const double width = std::max(1.0, inSpeedMagnitude * samplesPerSecond / inOutputSampleRate.GetFramesPerSecond());
    std::vector<BlendSample> samples;
    for (int step = 1 - kMostSamplesPerSide; step <= kMostSamplesPerSide; ++step)
    {
        const TickTime start = inTime.AlignToFrame(inSampleRate).AddFrames(step, inSampleRate);
        // Step 0 is kept even outside the bounds, so the list is never empty.
        if ((step < 0 && start < inBounds.mStart) || (step > 0 && start >= inBounds.mEnd))
            continue;
        // Measured from the exact time: at 25 samples per second, 1.01 s lies 0.25 after the
        // sample at 1 s and 0.75 before the next, which at width 1 weigh about 0.84 and 0.21.
        const double distance = (start - inTime).GetSeconds() * samplesPerSecond;
        // The nearest sample keeps the exact time, from which FetchInterpolationFrame can tell the
        // field.
        samples.push_back({step == 0 ? inTime : start, GaussianBlendWeight(distance, width)});
    }
    NormalizeBlendWeights(samples);
    return samples;
}

VideoFrameRef RenderBlendedFieldFrame(const InterpolationSource& inSource, double inSpeed, FieldType inFieldType)
{
    const TickTime time = inSource.mJob.mTime;
    if (!IsInterlaced(inFieldType))
        return RenderBlendedFrame(inSource, time, inSpeed, inFieldType, std::nullopt);
    const VideoFrameRef first = RenderBlendedFrame(inSource, time, inSpeed, inFieldType, 0);
    // The step to the second field may leave the usable samples, so it is clamped before anything
    // is fetched.
    const TickTime secondTime = inSource.ClampToUsableSamples(GetSecondFieldTime(inSource, inSpeed));
    return JoinFields(first, RenderBlendedFrame(inSource, secondTime, inSpeed, inFieldType, 1), inFieldType);
}

} // namespace Korv
