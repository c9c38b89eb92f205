#include "System/Clock.h"

#include <atomic>

namespace System
{
namespace
{

constinit std::atomic<ClockFunction> sClock = nullptr;

} // namespace

std::chrono::nanoseconds ReadClock()
{
    const ClockFunction clock = sClock;
    return clock ? clock() : std::chrono::steady_clock::now().time_since_epoch();
}

void SetClock(ClockFunction inClock)
{
    sClock = inClock;
}

} // namespace System
