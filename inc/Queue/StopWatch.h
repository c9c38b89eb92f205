/*
 * Measures the time between two clock readings, from the last start to now or to the last stop.
 */
#pragma once

#include "System/Clock.h"

#include <algorithm>
#include <optional>

namespace Korv
{

class StopWatch
{
public:
    void Start()
    {
        mStart = System::ReadClock();
        mStop.reset();
    }

    void Stop() { mStop = System::ReadClock(); }

    double GetElapsedSecondsSoFar() const { return SecondsUntil(System::ReadClock()); }

    /// Both are 0 until the watch has been stopped.
    double GetElapsedSeconds() const { return SecondsUntil(mStop.value_or(mStart)); }
    double GetElapsedMilliseconds() const { return GetElapsedSeconds() * 1000; }

private:
    double SecondsUntil(std::chrono::nanoseconds inTime) const
    {
        // A reading earlier than the start gives 0: from 5 s to 3 s is 0, not -2.
        return std::max(std::chrono::duration<double>(inTime - mStart).count(), 0.0);
    }

    // Until the first start this is zero, so the time so far counts from the clock's own zero.
    std::chrono::nanoseconds mStart{};
    std::optional<std::chrono::nanoseconds> mStop;
};

} // namespace Korv
