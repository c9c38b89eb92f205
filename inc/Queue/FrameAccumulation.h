#pragma once

#include "Korv/Types.h"
#include "Zeph/Zeph.h"

#include <optional>

/// The weighted sum of a few frames. Colour is weighed by its own alpha, and is not divided by the sum's.
namespace Korv
{

inline constexpr std::size_t kMostBlendedFrames = 10;

struct WeightedFrame
{
    VideoFrameRef mFrame;
    double mWeight = 0;
};

/// Writes the area that all the frames have, of one field or of the whole destination. The frames must have the
/// destination's format; in a format other than BGRA and VUYA nothing is written.
void AccumulateWeightedFrames(std::span<const WeightedFrame> inFrames, const VideoFrameRef& inDestination,
                              std::optional<std::uint32_t> inFieldIndex);

/// The two forms of the 8-bit sum, for sources at least as large as the destination. They round differently: full
/// white comes out as 254 from the scalar form.
void Accumulate8BitScalar(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination);
#ifdef __SSE2__
void Accumulate8BitSSE2(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination);
#endif

} // namespace Korv
