/*
 * Measures what it costs to blend many source frames into one, as a clip played at high speed
 * needs. One benchmark renders such a clip through Korv::RenderFrame and reports the peak of pixel
 * memory, with sources that are made on demand as plain colours. The other leaves the renderer out
 * and times the mix of ten images alone, in one call or in passes. The memory counters and the
 * cache budget are shared state outside the benchmarks, which is why the first takes a difference
 * and puts the default budget back after its passes.
 */
#include "Copies.h"

#include "Korv/RenderFrame.h"
#include "Korv/Vistrel.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Zeph/PixelMemory.h"
#include "host/FrameSource.h"
#include "host/Sequence.h"

#include <deque>

namespace Bench
{
namespace
{

using namespace Host;

constexpr VideoFormat kFormat{kWidth, kHeight};
// The passes of the memory benchmark go round these frames, so that the peak is the worst of four
// places in the clip.
constexpr std::int64_t kOutputFrames = 4;

// Gives each frame a colour of its own, worked out from its number: frame 3 becomes 0xFF030609. A
// frame that cannot be created is reported through the result and left unfilled.
Result Read(std::int64_t inFrame, PixelFormat inFormat, const Rect&, Tavi::VideoFrameRef& outFrame)
{
    const Result result = Nilo::CreateVideoFrame(outFrame, inFormat, kWidth, kHeight, kFormat.mPixelAspectRatio);
    if (Succeeded(result))
        Zeph_FillWithColor(Nilo::WritePixels(outFrame), 0xFF000000 | static_cast<std::uint32_t>(inFrame * 0x010203));
    return result;
}

/// The most pixel memory that one render of a frame blended at the speed holds at once. The cache keeps nothing, so
/// that only what the render itself holds counts.
void TimeBlendPeak(benchmark::State& ioState)
{
    const auto speed = static_cast<double>(ioState.range(0));
    Korv::Vistrel::Initialize();
    const Korv::RenderFrameRef renderer(new Korv::RenderFrame);
    renderer->SetOutputRect(kFormat.GetBounds(), kFormat.mPixelAspectRatio);
    // One output frame's worth more than the clip plays: at speed 10 the media has 50 frames, of
    // which four output frames span 40.
    const auto frameCount = static_cast<std::int64_t>(speed * (kOutputFrames + 1));
    const SequenceRef sequence = Sequence::Create(kFormat);
    sequence->AddClip(sequence->AddTrack(),
                      {.mMedia = CreateMedia(CreateFrameSource({.mFormat = kFormat, .mFrameCount = frameCount}, Read)),
                       .mDuration = kFormat.Frames(kOutputFrames),
                       .mSpeed = speed,
                       .mFrameBlend = true});

    Nilo::SharedVideoFrameCache::SetBudget(0);
    std::size_t peak = 0;
    std::int64_t frame = 0;
    for ([[maybe_unused]] const auto pass : ioState)
    {
        // What is in use already, such as memory kept from earlier passes, is taken off the peak
        // below. The rendered frame is a local of the pass, so it is released before the next
        // reading.
        const std::size_t before = Zeph::PixelMemory::GetBytesInUse();
        Zeph::PixelMemory::ResetPeakBytesInUse();
        Tavi::VideoFrameRef rendered;
        if (Failed(renderer->RenderVideoSegments(kFormat.Frames(frame++ % kOutputFrames), kFormat.mFrameRate, sequence,
                                                 {kPixelFormat_BGRA_4444_8u}, true, Korv::kRenderPriorityNormal, 0,
                                                 rendered, nullptr)))
            return ioState.SkipWithError("the frame was not rendered");
        peak = std::max(peak, Zeph::PixelMemory::GetPeakBytesInUse() - before);
    }
    Nilo::SharedVideoFrameCache::SetBudget(Nilo::kDefaultCacheBudget);
    ioState.counters["peak MiB"] = static_cast<double>(peak) / (1 << 20);
}

BENCHMARK(TimeBlendPeak)->Name("TimeBlend/PeakOfOneRender")->Arg(2)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

/// A mix of ten 1080p frames: all held at once, or summed as they come in passes of the given number, as a fast blend
/// does.
void MixTenFrames(benchmark::State& ioState)
{
    constexpr int kSources = 10;
    const auto perPass = static_cast<std::size_t>(ioState.range(0));
    std::deque<Zeph::OwnedImage> frames;
    std::vector<Zeph_WeightedImage> sources;
    // Makes one image more than there are sources. The last becomes the destination and leaves the
    // list of sources again below. A deque keeps its elements in place as it grows, so references
    // to earlier images stay valid.
    for (int i = 0; i <= kSources; ++i)
    {
        const Zeph_Image& frame = frames.emplace_back(kWidth, kHeight, kZeph_BGRA_8u).Get();
        Zeph_FillWithColor(frame, 0xFF000000 | static_cast<std::uint32_t>(i * 0x010203));
        sources.push_back({frame, 1.0 / kSources});
    }
    sources.pop_back();
    const Zeph_Image& destination = frames.back().Get();
    MeasureInCopies(ioState, [&](std::size_t) {
        if (perPass == 0)
            return static_cast<void>(Zeph_Accumulate(sources, destination, kRenderQuality_High));
        Zeph_Accumulation sum(kWidth, kHeight, destination.mFormat);
        // The last pass takes what remains: ten sources at four a pass go in as 4, 4 and 2.
        for (std::size_t first = 0; first < sources.size(); first += perPass)
            static_cast<void>(sum.Add(std::span(sources).subspan(first, std::min(perPass, sources.size() - first))));
        static_cast<void>(sum.Write(destination));
    });
}

BENCHMARK(MixTenFrames)
    ->Name("TimeBlend/MixTen")
    ->ArgName("perPass")
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Bench
