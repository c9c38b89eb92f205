#pragma once

#include "Zeph/Zeph.h"
#include "qelcore/Executor.h"

namespace Korv
{

/// Calls inWork on the calling thread and on as many as inMostHelpers threads of inExecutor at once, and returns once
/// every call that began has returned; what a call threw is thrown here. A helper that starts after the caller's own
/// call has returned does nothing, so the caller never waits for a task that is still queued, and each call must take
/// shares of the work until none is left. Without an executor the caller does it all.
void RunWithHelpers(const qelcore::threads::ExecutorPtr& inExecutor, unsigned inMostHelpers,
                    const std::function<void()>& inWork);

/// Helpers from the render executor that the calling thread belongs to, so that they keep the priority of its render;
/// none on any other thread.
Zeph_Helpers GetRenderHelpers();

} // namespace Korv
