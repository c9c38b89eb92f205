/*
 * Counts the processors in the calling thread's affinity mask, else the hardware's, with 1
 * standing in for an unknown count.
 */
#include "System/Processors.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace System
{

unsigned GetUsableCoreCount() noexcept
{
    cpu_set_t usable;
    CPU_ZERO(&usable);
    if (sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 0)
        return CPU_COUNT(&usable);
    return std::max(std::thread::hardware_concurrency(), 1u);
}

} // namespace System
