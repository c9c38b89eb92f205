#include "Korv/Vistrel.h"
#include "host/DrawnMedia.h"
#include "host/Sequence.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace Bench
{
namespace
{

using namespace Host;

constexpr VideoFormat kFormat;
constexpr int kTracks = 4;
constexpr int kClipFrames = 40;

/// No two clips are alike, none hides another, and the cuts of no two tracks coincide. With mattes, every other clip
/// above the bottom track is keyed by the track below it.
SequenceRef BuildSequence(std::int64_t inClipCount, bool inWithMattes = false)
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
            if (inWithMattes && layer > 0 && i % 2 == 1)
                clip.mEffects.push_back(TrackMatteEffect(track - 1));
            sequence->AddClip(track, clip);
        }
    }
    return sequence;
}

ClipID GetClipInTheMiddle(std::int64_t inClipCount)
{
    return static_cast<ClipID>(inClipCount / kTracks / 2);
}

void EditClip(const SequenceRef& inSequence, ClipID inClip)
{
    inSequence->EditClip(inClip, [](Clip& ioClip) { ioClip.mBackwards = !ioClip.mBackwards; });
}

/// After each edit of one clip the whole sequence is built anew and replaces the one before, which is freed. The tracks
/// that mattes read are rebuilt as the sequence keeps them, as after the same edit in RebuildOneClip. The second
/// argument is 1 for a sequence with mattes.
void BuildCutlist(benchmark::State& ioState)
{
    const SequenceRef sequence = BuildSequence(ioState.range(0), ioState.range(1) != 0);
    Tavi::CutlistRef cutlist = sequence->GetCutlist({}, true);
    for ([[maybe_unused]] const auto pass : ioState)
    {
        EditClip(sequence, GetClipInTheMiddle(ioState.range(0)));
        Tavi::GetCutlistFactory()->CreateTrackGroupCutlist(Quor::VideoFormatRef(sequence), {}, cutlist);
    }
}

template <class Work>
double SecondsOf(Work inWork)
{
    const auto start = std::chrono::steady_clock::now();
    inWork();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Every segment that reads another track is rebuilt at each edit, wherever the edit is. With mattes each pass also
/// builds the cutlist anew after the same edit, as BuildCutlist does, and "of building anew" gives the rebuilds' time
/// as a share of those builds': taken side by side, the two see the same moments of a busy machine.
void RebuildOneClip(benchmark::State& ioState)
{
    const bool withMattes = ioState.range(1) != 0;
    const SequenceRef sequence = BuildSequence(ioState.range(0), withMattes);
    Tavi::CutlistRef cutlist = sequence->GetCutlist({}, true);
    double rebuilding = 0, buildingAnew = 0;
    for ([[maybe_unused]] const auto pass : ioState)
    {
        EditClip(sequence, GetClipInTheMiddle(ioState.range(0)));
        const double seconds = SecondsOf([&] { sequence->GetCutlist({}, true); });
        ioState.SetIterationTime(seconds);
        rebuilding += seconds;
        if (!withMattes)
            continue;
        EditClip(sequence, GetClipInTheMiddle(ioState.range(0)));
        buildingAnew += SecondsOf(
            [&] { Tavi::GetCutlistFactory()->CreateTrackGroupCutlist(Quor::VideoFormatRef(sequence), {}, cutlist); });
    }
    if (withMattes)
        ioState.counters["of building anew"] = rebuilding / buildingAnew;
}

BENCHMARK(BuildCutlist)->Args({1'000, 0})->Args({10'000, 0})->Args({6'000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildOneClip)->Args({10'000, 0})->Args({6'000, 1})->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Bench
