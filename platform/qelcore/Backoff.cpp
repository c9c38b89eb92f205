/*
 * Waits longer from call to call, spinning before it sleeps.
 */
#include "qelcore/Backoff.h"

#include <chrono>
#include <thread>

namespace qelcore::threads
{

void Backoff::Pause()
{
    constexpr int kMostSpins = 16;
    // The fifth call leaves mSpins at 32, so the sixth sleeps.
    if (mSpins > kMostSpins)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        mSpins = 1;
        return;
    }
    for (int i = 0; i < mSpins; ++i)
        __builtin_ia32_pause();
    mSpins *= 2;
}

} // namespace qelcore::threads
