#pragma once

#include "Graph/NodeInterfaces.h"

namespace Korv
{

/// The one door by which a frame leaves the library: to the queue's callers and clients, the asynchronous call's
/// callback, and every suite or callback that wraps it for a plug-in. A frame whose pixels are made when they are first
/// needed is made here, on the thread that hands it out and with the render helpers of that thread, so that no caller
/// makes it on a thread of its own or meets the making's failure after it has been told of success. A making that fails
/// is the result, reported as a failure inside a render is (see CurrentExceptionToResult). A null frame is left alone.
Result MakeReadyToLeave(const VideoFrameRef& inFrame) noexcept;

} // namespace Korv
