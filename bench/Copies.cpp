#include "Copies.h"

#include "Zeph/PixelMemory.h"

#include <chrono>
#include <cstring>

namespace Bench
{
namespace
{

constexpr std::size_t kFrameBytes = std::size_t{4} * kWidth * kHeight;

double SecondsOf(const std::function<void()>& inWork)
{
    const auto start = std::chrono::steady_clock::now();
    inWork();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

double MeasureSecondsPerCopy()
{
    // The same kind of memory as frames have, with every page touched before it counts.
    static const Zeph::PixelMemory sFrames(kFramesInCycle * kFrameBytes);
    std::memset(sFrames.Get(), 1, kFramesInCycle * kFrameBytes);

    const auto frame = [](std::size_t inIndex) { return sFrames.Get() + inIndex % kFramesInCycle * kFrameBytes; };
    const auto copyAll = [&] {
        for (std::size_t i = 0; i < kFramesInCycle; ++i)
            std::memcpy(frame(2 * i + 1), frame(2 * i), kFrameBytes);
    };
    // The best of several: a unit slowed by another process would flatter everything measured in it.
    return std::min({SecondsOf(copyAll), SecondsOf(copyAll), SecondsOf(copyAll)}) / kFramesInCycle;
}

void MeasureInCopies(benchmark::State& ioState, const std::function<void(std::size_t)>& inWork)
{
    const double unit = MeasureSecondsPerCopy();
    std::size_t iteration = 0;
    const double seconds = SecondsOf([&] {
        for ([[maybe_unused]] const auto pass : ioState)
            inWork(iteration++);
    });
    ioState.counters["copies"] = seconds / iteration / unit;
}

} // namespace Bench
