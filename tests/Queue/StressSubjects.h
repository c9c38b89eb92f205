#pragma once

#include "Support/QueueDoubles.h"

#include <random>

namespace Testing
{

using Random = std::minstd_rand;

/// Neighbouring numbers give results that have nothing in common.
constexpr std::uint32_t Scramble(std::uint32_t inSeed, std::uint64_t inNumber)
{
    constexpr std::uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    const std::uint64_t mixed = (inNumber + inSeed * kGoldenRatio) * kGoldenRatio;
    return static_cast<std::uint32_t>((mixed ^ mixed >> 29) * kGoldenRatio >> 32);
}

inline constexpr int kStressFrames = 24;

/// Something that the stress test renders the first kStressFrames frames of, at the size of kSmallRect. Whatever is
/// added to MakeStressSubjects takes part. The functions are called on many threads at once.
struct StressSubject
{
    std::string mName;
    Quor::VideoFormatRef mSequence;

    /// Whether the picture is one that the frame may show, whatever edits have been made.
    std::function<bool(int inFrame, const VideoFrameRef& inPicture)> mIsRight;

    std::function<void(Random& ioRandom)> mEdit{};
    AcceleratedRendererRef mAcceleratedRenderer{};

    /// Has a plug-in render the frame, and waits. Null when that fails.
    std::function<VideoFrameRef(int inFrame, Random& ioRandom)> mExport{};

    /// Returns once a plug-in's own thread has let go of all that it was asked for.
    std::function<void()> mWaitUntilIdle{};

    /// Its frames stay small, so a huge request costs only the queue's budget.
    bool mIgnoresOutputSize = false;
};

/// A reader of numbered frames that now and then fails, throws or stalls.
ScriptedSourceRef MakeUnreliableReader(std::uint32_t inSeed);
RenderableSourceRef MakeSourceOf(const ScriptedSourceRef& inReader);

/// Needs the library started.
std::vector<StressSubject> MakeStressSubjects(const ScriptedSourceRef& inReader, std::uint32_t inSeed);

/// Reads wait for a camera that sends nothing, until the library shuts down.
StressSubject MakeSilentFeed();

} // namespace Testing
