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

/// The states of a subject that a request may be rendered from, counted in edits: from the last one done before the
/// request was made to the last one begun before it was answered.
struct EditSpan
{
    std::uint64_t mFirst = 0;
    std::uint64_t mLast = 0;
};

/// Something that the stress test renders the first kStressFrames frames of, at the size of kSmallRect. Whatever is
/// added to MakeStressSubjects takes part. The functions are called on many threads at once.
struct StressSubject
{
    std::string mName;
    Quor::VideoFormatRef mSequence;

    /// Whether the picture is one that the frame shows in one of the states.
    std::function<bool(int inFrame, const VideoFrameRef& inPicture, EditSpan inStates)> mIsRight;

    std::function<void(Random& ioRandom)> mEdit{};

    /// The edits done, and those begun, of a subject whose edits change what it shows; 0 and 0 when none do.
    std::function<EditSpan()> mCountEdits = [] { return EditSpan{}; };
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
