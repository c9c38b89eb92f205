#pragma once

#include "Korv/Types.h"
#include "Quor/VideoSource.h"

#include <boost/function.hpp>

/// Reads source frames ahead on the two prefetch executors, each source's earliest frame first.
namespace Korv
{

using PrefetchCompletion = boost::function<void(Result)>;

/// Whether a frame that is read ahead has its pixels made ahead as well, on the prefetch thread, where a source leaves
/// them to be made when they are needed; or leaves them to the drawing, which may make only the rows that it draws.
enum class PixelsAhead
{
    Made,
    LeftToDrawing
};

/// Puts the frame into the shared frame cache unless the key is null, then calls the completion, which may be empty.
/// It is called exactly once, with a negative code when there is no frame, unless shutdown drops the read.
void QueueVideoSourcePrefetch(const Quor::VideoSourceRef& inSource, const Quor::SourceFrameRequest& inRequest,
                              const Guid& inKey, const PrefetchCompletion& inCompletion,
                              PixelsAhead inPixels = PixelsAhead::Made);

/// While one lives, the reads ahead that the calling thread sets up take its choice; outside all, they make the pixels.
class PixelsAheadScope
{
public:
    explicit PixelsAheadScope(PixelsAhead inPixels);
    ~PixelsAheadScope();
    PixelsAheadScope(const PixelsAheadScope&) = delete;
    PixelsAheadScope& operator=(const PixelsAheadScope&) = delete;

    static PixelsAhead GetCurrent();

private:
    PixelsAhead mOuter;
};

/// Completes a read that has not started with kRenderResultCancelled.
void CancelVideoSourcePrefetch(const Quor::VideoSourceRef& inSource, const Guid& inKey);

/// Drops the queued reads without completing them, and stops both executors for good.
void ShutdownVideoSourcePrefetcher();

} // namespace Korv
