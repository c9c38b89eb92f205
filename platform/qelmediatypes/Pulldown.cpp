/*
 * Finds the video frame that completes a film frame: the film frame number splits into a whole
 * cycle and a phase, which indexes the cadence's table row.
 */
#include "qelmediatypes/Pulldown.h"

#include <array>

namespace qelmediatypes
{
namespace
{

constexpr int kFilmFramesPerCycle = 4;
constexpr int kVideoFramesPerCycle = 5;

struct Cycle
{
    // Counted from the start of the cycle; 5 is the first frame of the next one.
    std::array<int, kFilmFramesPerCycle> mVideoFrames; ///< Where each film frame is complete.
    int mSplitFilmFrame;
};

// Indexed by cadence, so the rows must keep the order of the PulldownCadence values.
constexpr std::array<Cycle, 5> kCycles{{
    {{0, 1, 3, 4}, 2}, // WWSSW
    {{0, 2, 3, 4}, 1}, // WSSWW
    {{1, 2, 3, 4}, 0}, // SSWWW
    {{1, 2, 3, 5}, 3}, // SWWWS
    {{0, 1, 2, 4}, 3}, // WWWSS
}};

} // namespace

FrameRate GetPulldownFilmRate(FrameRate inVideoRate)
{
    return inVideoRate * kFilmFramesPerCycle / kVideoFramesPerCycle;
}

TickTime MapPulldownFrameTo2997Frame(TickTime inTime, FrameRate inVideoRate, PulldownCadence inCadence,
                                     bool& outTwoFrames)
{
    outTwoFrames = false;
    if (inCadence < kPulldownCadence_WWSSW || inCadence > kPulldownCadence_WWWSS || !inVideoRate.HasFrames())
        return inTime.AlignToFrame(inVideoRate);

    const std::int64_t filmFrame = inTime.ToFrame64(GetPulldownFilmRate(inVideoRate));
    // The second modulo keeps the phase within 0 to 3 for negative frames: film frame -1 has phase
    // 3 in cycle -1, so WWSSW gives video frame -5 + 4 = -1.
    const std::int64_t phase = (filmFrame % kFilmFramesPerCycle + kFilmFramesPerCycle) % kFilmFramesPerCycle;
    const TickTime cycleStart = TickTime((filmFrame - phase) / kFilmFramesPerCycle, inVideoRate) * kVideoFramesPerCycle;
    const Cycle& cycle = kCycles[inCadence - kPulldownCadence_WWSSW];
    outTwoFrames = phase == cycle.mSplitFilmFrame;
    return cycleStart.AddFrames(cycle.mVideoFrames[phase], inVideoRate);
}

} // namespace qelmediatypes
