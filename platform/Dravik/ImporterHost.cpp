/*
 * Counts Initialize calls against Shutdown calls atomically; IsRunning reports a count above zero.
 */
#include "Dravik/ImporterHost.h"

#include <atomic>

namespace Dravik
{
namespace
{

std::atomic<int> sUseCount = 0;

} // namespace

void Initialize()
{
    ++sUseCount;
}

void Shutdown()
{
    --sUseCount;
}

bool IsRunning()
{
    return sUseCount > 0;
}

} // namespace Dravik
