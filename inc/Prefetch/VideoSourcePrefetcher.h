#pragma once

#include "Korv/Types.h"
#include "Quor/VideoSource.h"

#include <boost/function.hpp>

/// Reads source frames ahead on the two prefetch executors, each source's earliest frame first.
namespace Korv
{

using PrefetchCompletion = boost::function<void(Result)>;

/// Puts the frame into the shared frame cache unless the key is null, then calls the completion, which may be empty.
/// It is called exactly once, with a negative code when there is no frame, unless shutdown drops the read.
void QueueVideoSourcePrefetch(const Quor::VideoSourceRef& inSource, const Quor::SourceFrameRequest& inRequest,
                              const Guid& inKey, const PrefetchCompletion& inCompletion);

/// Completes a read that has not started with kRenderResultCancelled.
void CancelVideoSourcePrefetch(const Quor::VideoSourceRef& inSource, const Guid& inKey);

/// Drops the queued reads without completing them, and stops both executors for good.
void ShutdownVideoSourcePrefetcher();

} // namespace Korv
