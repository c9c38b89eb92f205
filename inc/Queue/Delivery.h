#pragma once

#include "Frames/RenderFailure.h"
#include "Korv/RenderFrameRequest.h"

/// Telling whoever made a request how it ended. These run foreign code, so no lock may be held; what that code throws
/// is reported and goes no further, since other requests still wait for their answers.
namespace Korv
{

struct RenderOutcome
{
    Result mResult = kRenderResultRenderFailed;
    VideoFrameRef mFrame{};
    std::int32_t mRenderMilliseconds = 0;
};

/// A waiting caller is only woken. For any other, an outcome without a frame is an error, whatever its code.
void FinishRequest(RenderFrameRequest& ioRequest, const RenderOutcome& inOutcome) noexcept;

/// Stops the request's prefetches and its accelerated render first, and wakes a waiting caller last.
void NotifyCancelled(RenderFrameRequest& ioRequest) noexcept;

/// Does nothing for an asynchronous request, or a second time.
void WakeWaitingCaller(RenderFrameRequest& ioRequest) noexcept;

} // namespace Korv
