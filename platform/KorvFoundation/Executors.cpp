/*
 * Creates the four executors during static initialization; the two thread pools are sized at half
 * and a quarter of the core count.
 */
#include "KorvFoundation/Executors.h"

namespace Korv
{

using namespace qelcore::threads;

ExecutorPtr sNormalPriorityRenderQueue = CreateCPUBoundExecutor();
ExecutorPtr sLowPriorityRenderQueue = CreateThreadPoolExecutor(GetCoreCount() / 2);
ExecutorPtr sVideoSourcePrefetcherQueue = CreateCPUBoundExecutor();
ExecutorPtr sImageSourcePrefetcherQueue = CreateThreadPoolExecutor(GetCoreCount() / 4);

} // namespace Korv
