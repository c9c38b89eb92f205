#include "Korv/Vistrel.h"
#include "host/DrawnMedia.h"
#include "host/Sequence.h"

#include <benchmark/benchmark.h>

namespace Bench
{
namespace
{

using namespace Host;

constexpr VideoFormat kFormat;
constexpr int kTracks = 4;
constexpr int kClipFrames = 40;

/// No two clips are alike, none hides another, and the cuts of no two tracks coincide.
SequenceRef BuildSequence(std::int64_t inClipCount)
{
    Korv::Vistrel::Initialize();
    const SequenceRef sequence = Sequence::Create(kFormat);
    for (int layer = 0; layer < kTracks; ++layer)
    {
        const TrackID track = sequence->AddTrack();
        for (std::int64_t i = 0; i < inClipCount / kTracks; ++i)
        {
            Clip clip{.mMedia = CreateDrawnMedia({.mFormat = kFormat, .mFrameCount = 3 * kClipFrames}, {}),
                      .mStart = kFormat.Frames(i * kClipFrames + 7 * layer),
                      .mDuration = kFormat.Frames(kClipFrames),
                      .mInPoint = kFormat.Frames(kClipFrames),
                      .mOpacity = Opacity{50}};
            if (i % 10 == 9)
                clip.mTransitionIn = Transition{kFormat.Frames(10)};
            sequence->AddClip(track, clip);
        }
    }
    return sequence;
}

void BuildCutlist(benchmark::State& ioState)
{
    const SequenceRef sequence = BuildSequence(ioState.range(0));
    for ([[maybe_unused]] const auto pass : ioState)
    {
        Tavi::CutlistRef cutlist;
        Tavi::GetCutlistFactory()->CreateTrackGroupCutlist(Quor::VideoFormatRef(sequence), {}, cutlist);
        ioState.PauseTiming();
        cutlist.Reset();
        ioState.ResumeTiming();
    }
}

void RebuildOneClip(benchmark::State& ioState)
{
    const SequenceRef sequence = BuildSequence(ioState.range(0));
    const auto clipInTheMiddle = static_cast<ClipID>(ioState.range(0) / kTracks / 2);
    sequence->GetCutlist({}, true);
    for ([[maybe_unused]] const auto pass : ioState)
    {
        sequence->EditClip(clipInTheMiddle, [](Clip& ioClip) { ioClip.mBackwards = !ioClip.mBackwards; });
        sequence->GetCutlist({}, true);
    }
}

BENCHMARK(BuildCutlist)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildOneClip)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Bench
