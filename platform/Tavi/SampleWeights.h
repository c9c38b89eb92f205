#pragma once

#include "Tavi/FrameTime.h"

namespace Korv
{

/// The input sample at a time, as wanted for one field of the output.
struct SampleKey
{
    qelmediatypes::TickTime mTime;
    qelmediatypes::Field mField = qelmediatypes::kField_Upper;

    auto operator<=>(const SampleKey&) const = default;
};

using WeightedSampleList = std::vector<std::pair<SampleKey, double>>;

} // namespace Korv

namespace Tavi
{

struct MediaDurations
{
    TickTime mSample; ///< One sample of the input.
    TickTime mUpper;  ///< With mLower: how much of the input passes during one field of the output.
    TickTime mLower;
};

/// A field of a progressive frame lasts the whole frame. At a sequence rate without frames it lasts no time.
MediaDurations CalculateDurationsInMediaTime(FrameRate inSampleRate, FrameRate inSequenceRate, const FrameTime& inTime,
                                             double inSpeed);

/// Appends every sample that the range touches, weighed by the share of the sample that lies in the range.
void GetWeightedSamplesForRange(const TimeRange& inRange, FrameRate inSampleRate, Field inField,
                                Korv::WeightedSampleList& ioSamples);

/// Makes the weights sum to 1, unless they sum to 0.
void NormalizeSampleWeights(Korv::WeightedSampleList& ioSamples);

/// The samples at or before, and at or after, a time: the same one twice for a time exactly on it.
struct SamplePair
{
    TickTime mBefore;
    TickTime mAfter;
};

SamplePair GetSamplesAroundTime(TickTime inTime, FrameRate inSampleRate);

/// The share of the later sample, from 0 to 1.
float CalculateSampleWeight(TickTime inTime, const SamplePair& inSamples);

} // namespace Tavi
