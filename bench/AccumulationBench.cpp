/*
 * Times the scalar and the SSE2 form of one weighted blend on the same full-size noise, in units
 * of a frame copy.
 */
#include "Copies.h"

#include "Queue/FrameAccumulation.h"

#include <algorithm>
#include <random>

namespace Bench
{
namespace
{

using Form = Korv::AccumulateForm;

/// The most frames that a blend takes, all noise.
void AccumulateTenFrames(benchmark::State& ioState, Form inForm)
{
    std::minstd_rand random;
    std::vector<std::vector<std::uint32_t>> frames(Korv::kMostBlendedFrames + 1);
    std::vector<Zeph_WeightedImage> sources;
    Zeph_Image destination;
    for (std::vector<std::uint32_t>& frame : frames)
    {
        frame.resize(kWidth * kHeight);
        // The generator yields 31 bits at most, so the shift carries the noise into the top bit
        // and leaves the lowest bit 0.
        std::ranges::generate(frame, [&] { return random() << 1; });
        destination = {reinterpret_cast<std::uint8_t*>(frame.data()), 4 * kWidth, kWidth, kHeight};
        sources.push_back({destination, 1.0 / Korv::kMostBlendedFrames});
    }
    // The last frame is the destination, so it leaves the sources, whose remaining weights add up
    // to 1.
    sources.pop_back();
    MeasureInCopies(ioState, [&](std::size_t) { inForm(sources, destination); });
}

BENCHMARK_CAPTURE(AccumulateTenFrames, Scalar, Korv::Accumulate8BitScalar)
    ->Name("AccumulateTen/Scalar")
    ->Unit(benchmark::kMillisecond);
#ifdef __SSE2__
BENCHMARK_CAPTURE(AccumulateTenFrames, SSE2, Korv::Accumulate8BitSSE2)
    ->Name("AccumulateTen/SSE2")
    ->Unit(benchmark::kMillisecond);
#endif

} // namespace
} // namespace Bench
