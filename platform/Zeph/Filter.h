#pragma once

#include "qelmediatypes/VideoTypes.h"

#include <cstdint>
#include <vector>

namespace Zeph
{

/// Below medium quality, a reduction samples the nearest inputs instead of filtering over its whole footprint. A
/// quality out of range counts as high.
constexpr bool SamplesQuickly(qelmediatypes::RenderQuality inQuality)
{
    return inQuality == qelmediatypes::kRenderQuality_Draft || inQuality == qelmediatypes::kRenderQuality_Low;
}

/// One direction of a resampling: each output is a weighted sum of neighbouring inputs. What would lie beyond the
/// inputs counts as the one at their edge.
class Filter
{
public:
    /// Output i is centred on input position mStart + (i + 0.5) × mStep, and averages the inputs under a window of
    /// the given width. A width of 1 is linear interpolation.
    struct Box
    {
        double mStart = 0;
        double mStep = 1;
        double mWidth = 1;
    };

    Filter(std::int32_t inInputCount, std::int32_t inOutputCount, Box inBox);

    /// The means of runs of inFactor inputs.
    static Filter Reduction(std::int32_t inInputCount, std::int32_t inFactor)
    {
        const double factor = inFactor;
        return {inInputCount, (inInputCount + inFactor - 1) / inFactor, {0, factor, factor}};
    }

    std::int32_t GetTapCount() const { return mTapCount; }

    /// For each output, where its taps start. They all lie among the inputs.
    const std::int32_t* GetFirstInputs() const { return mFirstInputs.data(); }

    /// For each output, the weight of one tap.
    const float* GetWeights(std::int32_t inTap) const { return &mWeights[inTap * mFirstInputs.size()]; }

    /// True when each output is the plain mean of its own inFactor inputs. With 1 the filter changes nothing.
    bool Divides(std::int32_t inFactor) const { return mExactFactor == inFactor; }

private:
    std::int32_t mTapCount = 1;
    std::int32_t mExactFactor = 0;
    std::vector<std::int32_t> mFirstInputs;
    std::vector<float> mWeights;
};

} // namespace Zeph
