#pragma once

#include "qelcore/Executor.h"

namespace Korv
{

/// The executors that all rendering and reading runs on. A host may replace or clear them before anything is queued.
/// The normal render and the video prefetch executors have a thread per core, the other two fewer.
extern qelcore::threads::ExecutorPtr sNormalPriorityRenderQueue;
extern qelcore::threads::ExecutorPtr sLowPriorityRenderQueue;
extern qelcore::threads::ExecutorPtr sVideoSourcePrefetcherQueue;
extern qelcore::threads::ExecutorPtr sImageSourcePrefetcherQueue;

} // namespace Korv
