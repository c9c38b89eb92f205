#pragma once

#include "Korv/RenderFrameQueue.h"
#include "Korv/RenderFrameRequest.h"

namespace Korv
{

/// How the library reaches the queue. Never null.
RenderFrameQueueRef GetSharedRenderFrameQueue();

} // namespace Korv
