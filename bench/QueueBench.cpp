/*
 * Measures requests to a RenderFrame as a client makes them. CachedFrame times a repeated request
 * for one frame, in units of a frame copy, and Waiting reports how much processor time goes by
 * while requests are stuck. Both get their renderer from CreateRenderer and send requests through
 * Render, which fixes the format, the frame rate and the priority.
 */
#include "Copies.h"

#include "Korv/RenderFrame.h"
#include "Korv/Vistrel.h"
#include "host/DrawnMedia.h"
#include "host/Sequence.h"

#include <ctime>
#include <future>
#include <thread>

namespace Bench
{
namespace
{

using namespace Host;

constexpr VideoFormat kFormat{kWidth, kHeight};

Korv::RenderFrameRef CreateRenderer()
{
    // Never shut down, since that would end rendering for the benchmarks that follow.
    Korv::Vistrel::Initialize();
    const Korv::RenderFrameRef renderer(new Korv::RenderFrame);
    renderer->SetOutputRect(kFormat.GetBounds(), kFormat.mPixelAspectRatio);
    return renderer;
}

// The frame received is dropped on return, so callers learn only the result.
Result Render(const Korv::RenderFrameRef& inRenderer, const SequenceRef& inSequence, std::int64_t inFrame,
              bool inSynchronous)
{
    Tavi::VideoFrameRef frame;
    return inRenderer->RenderVideoSegments(kFormat.Frames(inFrame), kFormat.mFrameRate, inSequence,
                                           {kPixelFormat_BGRA_4444_8u}, inSynchronous, Korv::kRenderPriorityNormal, 0,
                                           frame, nullptr);
}

/// A synchronous request for a frame of four layers that is in the cache, in a sequence of so many clips.
void CachedFrame(benchmark::State& ioState)
{
    constexpr int kLayers = 4;
    constexpr int kClipFrames = 10;
    const std::int64_t clips = ioState.range(0);
    const Korv::RenderFrameRef renderer = CreateRenderer();
    const SequenceRef sequence = Sequence::Create(kFormat);
    for (int layer = 0; layer < kLayers; ++layer)
    {
        const TrackID track = sequence->AddTrack();
        const MediaRef media =
            CreateDrawnMedia({.mFormat = kFormat, .mFrameCount = 100}, [=](int inX, int inY, std::int64_t) {
                return Color{inX, inY, 60 * layer};
            });
        // Clips are dealt to the layers in turn. Of 10 clips, layer 0 gets 0, 4 and 8, which start
        // at frames 0, 10 and 20, and layer 2 gets 2 and 6. In-points stay below 50, so ten frames
        // from there remain within the media's 100.
        for (std::int64_t clip = layer; clip < clips; clip += kLayers)
            sequence->AddClip(track, {.mMedia = media,
                                      .mStart = kFormat.Frames(clip / kLayers * kClipFrames),
                                      .mDuration = kFormat.Frames(kClipFrames),
                                      .mInPoint = kFormat.Frames(clip % 50),
                                      .mOpacity = Opacity{50}});
    }

    // An asynchronous request succeeds at once only for a frame that is in the cache.
    const std::int64_t frame = clips / kLayers / 2 * kClipFrames;
    // For 10 clips the frame is 10 / 4 / 2 * 10 = 10, where the second clip of every layer begins;
    // for 10,000 it is 12,500. The synchronous request has to come first, as it renders what the
    // second one looks for.
    if (Failed(Render(renderer, sequence, frame, true)) ||
        Render(renderer, sequence, frame, false) != Korv::kRenderResultSuccess)
        return ioState.SkipWithError("the frame did not reach the cache");
    MeasureInCopies(ioState, [&](std::size_t) { Render(renderer, sequence, frame, true); });
}

/// The share of one core that the process uses while so many requests wait for a source that does not answer.
void Waiting(benchmark::State& ioState)
{
    const Korv::RenderFrameRef renderer = CreateRenderer();
    std::promise<void> release;
    // The future is shared because several calls may wait on it at once, and one set_value then
    // releases them all.
    const auto stall = [released = release.get_future().share()](std::int64_t, PixelFormat, const Rect&,
                                                                 Tavi::VideoFrameRef&) {
        released.wait();
        return kResultFail;
    };
    const SequenceRef sequence = Sequence::Create(kFormat);
    sequence->AddClip(sequence->AddTrack(),
                      {.mMedia = CreateMedia(CreateFrameSource({.mFormat = kFormat, .mFrameCount = 100}, stall)),
                       .mDuration = kFormat.Frames(100)});
    // With an argument of 0 nothing is requested, which gives the idle process as a baseline.
    for (std::int64_t frame = 0; frame < ioState.range(0); ++frame)
        Render(renderer, sequence, frame, false);

    const auto start = std::chrono::steady_clock::now();
    // By the C standard this clock counts the processor time of the whole process, not of this
    // thread alone. Using 0.02 seconds of it during one second of real time gives 2 percent.
    const std::clock_t usedBefore = std::clock();
    for ([[maybe_unused]] const auto pass : ioState)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    const double used = static_cast<double>(std::clock() - usedBefore) / CLOCKS_PER_SEC;
    ioState.counters["percent of a core"] =
        100 * used / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The requests are cancelled while the source still blocks, and only then are the calls inside
    // it let go.
    renderer->CancelAllRequests();
    release.set_value();
}

// Both arguments ask for four layers, so a difference between their results comes from the number
// of clips.
BENCHMARK(CachedFrame)->Name("Queue/CachedFrame")->Arg(10)->Arg(10'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(Waiting)->Name("Queue/Waiting")->Arg(0)->Arg(1)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Bench
