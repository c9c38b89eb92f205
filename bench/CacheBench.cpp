#include "Copies.h"

#include "Nilo/SharedVideoFrameCache.h"

#include <vector>

namespace Bench
{
namespace
{

using Nilo::SharedVideoFrameCache;
using qelcore::utility::Guid;
using namespace qelmediatypes;

/// Small, so that what is measured is the cache's bookkeeping and not the memory of frames.
constexpr std::uint32_t kSide = 16;
constexpr std::size_t kBytesPerFrame = std::size_t{4} * kSide * kSide;

/// What the cache counts for a key beside its frame's pixels.
constexpr std::size_t kBytesPerKey = 256;

/// Frames that no dependency holds, which the budget keeps beside the held ones.
constexpr std::size_t kFreeFrames = 64;

/// Twice as many frames as fit, so that each one inserted has left the cache since its last turn.
constexpr std::size_t kFramesInTurn = 2 * kFreeFrames;

Tavi::VideoFrameRef NewFrame()
{
    Tavi::VideoFrameRef frame;
    Nilo::CreateVideoFrame(frame, kPixelFormat_BGRA_4444_8u, kSide, kSide, kPixelAspectRatio_Square,
                           Nilo::FrameFill::None);
    return frame;
}

Guid KeyOf(std::size_t inNumber)
{
    return Guid(static_cast<std::uint32_t>(inNumber), static_cast<std::uint16_t>(inNumber >> 32), 1, {});
}

/// An insert into a full cache, which lets go of one frame, beside so many frames that dependencies hold.
void InsertPastHeldFrames(benchmark::State& ioState)
{
    const auto held = static_cast<std::size_t>(ioState.range(0));
    SharedVideoFrameCache::SetBudget((held + kFreeFrames) * (kBytesPerFrame + kBytesPerKey));
    for (std::size_t frame = 0; frame < held; ++frame)
    {
        SharedVideoFrameCache::RegisterDependencyOnFrame(KeyOf(frame));
        SharedVideoFrameCache::InsertIntoCache(NewFrame(), KeyOf(frame), Nilo::kCachePriority_Normal);
    }
    std::vector<Tavi::VideoFrameRef> turn(kFramesInTurn);
    for (Tavi::VideoFrameRef& frame : turn)
        frame = NewFrame();

    MeasureInCopies(ioState, [&](std::size_t inIteration) {
        SharedVideoFrameCache::InsertIntoCache(turn[inIteration % kFramesInTurn], KeyOf(held + inIteration),
                                               Nilo::kCachePriority_Normal);
    });

    for (std::size_t frame = 0; frame < held; ++frame)
        SharedVideoFrameCache::UnregisterDependencyOnFrame(KeyOf(frame));
    SharedVideoFrameCache::Clear();
    SharedVideoFrameCache::SetBudget(Nilo::kDefaultCacheBudget);
}

BENCHMARK(InsertPastHeldFrames)->Name("Cache/InsertPastHeld")->Arg(10)->Arg(10'000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Bench
