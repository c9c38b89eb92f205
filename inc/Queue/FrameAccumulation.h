#pragma once

#include "Korv/Types.h"
#include "Zeph/Zeph.h"

#include <optional>

/// The weighted sum of a few frames. Each colour is the mean of the frames' colours, weighed by their alpha, so that
/// frames that are alike give back the same picture; alpha is the weighted sum of theirs.
namespace Korv
{

inline constexpr std::size_t kMostBlendedFrames = 10;

struct WeightedFrame
{
    VideoFrameRef mFrame;
    double mWeight = 0; ///< Not negative; the weights add up to 1 at most.
};

/// Writes the area that all the frames have, from the top left, of one field or of the whole destination, with
/// straight colours; a frame may be premultiplied. The frames must have the destination's format. The sum is made in
/// BGRA or VUYA of the format's depth, into which the frames of any other format are converted, and out of it again.
void AccumulateWeightedFrames(std::span<const WeightedFrame> inFrames, const VideoFrameRef& inDestination,
                              std::optional<std::uint32_t> inFieldIndex);

/// A sum of straight colours in one depth, for sources at least as large as the destination.
using AccumulateForm = void (*)(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination);

/// The two forms of the 8-bit sum. Each rounds to the nearest level, so that they part only where the mean falls half
/// way between two.
void Accumulate8BitScalar(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination);
#ifdef __SSE2__
void Accumulate8BitSSE2(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination);
#endif

/// The form that this processor runs.
AccumulateForm Choose8BitForm();

} // namespace Korv
