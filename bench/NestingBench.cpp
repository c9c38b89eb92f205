#include "Copies.h"

#include "Korv/RenderFrame.h"
#include "Korv/Vistrel.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "host/DrawnMedia.h"
#include "host/Sequence.h"

#include <vector>

namespace Bench
{
namespace
{

using namespace Host;

/// So small that the pixels cost nothing beside the walk through the levels.
constexpr VideoFormat kTiny{16, 12};
constexpr std::int64_t kFrames = 10;

/// One frame of a sequence nested in so many others, each holding the one below as its only clip, rendered afresh.
void NestedFrame(benchmark::State& ioState)
{
    const std::int64_t depth = ioState.range(0);
    Korv::Vistrel::Initialize();
    std::vector<SequenceRef> levels{Sequence::Create(kTiny)};
    levels.back()->AddClip(levels.back()->AddTrack(),
                           {.mMedia = CreateDrawnMedia({.mFormat = kTiny, .mFrameCount = kFrames},
                                                       [](int inX, int inY, std::int64_t inFrame) {
                                                           return Color{inX, inY, static_cast<int>(inFrame)};
                                                       }),
                            .mDuration = kTiny.Frames(kFrames)});
    for (std::int64_t level = 1; level < depth; ++level)
    {
        const SequenceRef outer = Sequence::Create(kTiny);
        outer->AddClip(outer->AddTrack(), {.mMedia = Nest(levels.back()), .mDuration = kTiny.Frames(kFrames)});
        levels.push_back(outer);
    }

    const Korv::RenderFrameRef renderer(new Korv::RenderFrame);
    renderer->SetOutputRect(kTiny.GetBounds(), kTiny.mPixelAspectRatio);
    const auto render = [&](std::size_t inIteration) {
        Tavi::VideoFrameRef frame;
        return renderer->RenderVideoSegments(kTiny.Frames(static_cast<std::int64_t>(inIteration) % kFrames),
                                             kTiny.mFrameRate, levels.back(), {kPixelFormat_BGRA_4444_8u}, true,
                                             Korv::kRenderPriorityNormal, 0, frame, nullptr);
    };
    if (Failed(render(0)))
        return ioState.SkipWithError("the nested frame was not rendered");

    // Each level's frame would otherwise come from the cache, and nothing below it would be looked at.
    MeasureInCopies(ioState, [&](std::size_t inIteration) {
        Nilo::SharedVideoFrameCache::Clear();
        render(inIteration);
    });
    ioState.counters["copies per level"] = ioState.counters["copies"] / static_cast<double>(depth);
}

BENCHMARK(NestedFrame)->Name("Nesting/FreshFrame")->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace Bench
