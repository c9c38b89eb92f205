/*
 * Finds the input samples that contribute to an output time and their weights. A range gives a
 * list, which NormalizeSampleWeights can scale afterwards; a single time gives a pair, from which
 * CalculateSampleWeight takes the blend.
 */
#include "Tavi/SampleWeights.h"

#include <algorithm>
#include <cmath>

namespace Tavi
{
namespace
{

double Ratio(TickTime inPart, TickTime inWhole)
{
    return static_cast<double>(inPart.GetTicks()) / static_cast<double>(inWhole.GetTicks());
}

} // namespace

MediaDurations CalculateDurationsInMediaTime(FrameRate inSampleRate, FrameRate inSequenceRate, const FrameTime& inTime,
                                             double inSpeed)
{
    // Two fields share a frame: at 25 frames per second, each lasts 1/50 s.
    const FrameRate fieldRate = inTime.IsProgressive() ? inSequenceRate : inSequenceRate * 2;
    // Reverse playback passes as much input as forward, hence the absolute speed.
    const TickTime span = fieldRate.HasFrames() ? TickTime(1, fieldRate) * std::abs(inSpeed) : kTime_Zero;
    return {TickTime(1, inSampleRate), span, span};
}

void GetWeightedSamplesForRange(const TimeRange& inRange, FrameRate inSampleRate, Field inField,
                                Korv::WeightedSampleList& ioSamples)
{
    if (inRange.IsEmpty())
        return;
    // Without a sample length to step by, one sample takes the full weight.
    if (!inSampleRate.HasFrames())
    {
        ioSamples.push_back({{inRange.mStart.AlignToFrame(inSampleRate), inField}, 1.0});
        return;
    }
    const TickTime length(1, inSampleRate);
    // With samples 10 ticks long, the range 15 to 32 gives samples 10, 20 and 30 the weights 0.5,
    // 1 and 0.2.
    for (TickTime time = inRange.mStart.AlignToFrame(inSampleRate); time < inRange.mEnd; time += length)
        ioSamples.push_back({{time, inField}, Ratio(inRange.Intersect({time, time + length}).Duration(), length)});
}

void NormalizeSampleWeights(Korv::WeightedSampleList& ioSamples)
{
    double sum = 0;
    for (const auto& [key, weight] : ioSamples)
        sum += weight;
    if (sum != 0)
        for (auto& [key, weight] : ioSamples)
            weight /= sum;
}

SamplePair GetSamplesAroundTime(TickTime inTime, FrameRate inSampleRate)
{
    return {inTime.AlignToFrame(inSampleRate), inTime.AlignToFrameCeil(inSampleRate)};
}

float CalculateSampleWeight(TickTime inTime, const SamplePair& inSamples)
{
    // On a sample both times are equal, which would divide by zero.
    if (inSamples.mAfter <= inSamples.mBefore)
        return 0;
    const double share = Ratio(inTime - inSamples.mBefore, inSamples.mAfter - inSamples.mBefore);
    return static_cast<float>(std::clamp(share, 0.0, 1.0));
}

} // namespace Tavi
