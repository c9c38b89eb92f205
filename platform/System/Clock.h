#pragma once

#include <chrono>

namespace System
{

/// The time since some fixed moment. It never runs backward.
std::chrono::nanoseconds ReadClock();

using ClockFunction = std::chrono::nanoseconds (*)();

/// Puts another clock in the place of the system's, for every thread. Null brings the system's back.
void SetClock(ClockFunction inClock);

} // namespace System
