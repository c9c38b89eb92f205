#pragma once

#include <benchmark/benchmark.h>
#include <cstddef>
#include <functional>

/// The unit of every benchmark: the time of one thread's memcpy of a 1920 × 1080 BGRA frame that is in no cache.
namespace Bench
{

inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;

/// Cycling through this many frames leaves none of them in the processor's cache.
inline constexpr std::size_t kFramesInCycle = 32;

/// Measured anew on every call, so that the unit and the work meet the machine in one state.
double MeasureSecondsPerCopy();

/// Runs the benchmark's loop over the work, which gets the number of the iteration, and reports the counter "copies".
void MeasureInCopies(benchmark::State& ioState, const std::function<void(std::size_t)>& inWork);

} // namespace Bench
