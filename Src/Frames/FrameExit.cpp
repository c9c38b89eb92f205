/*
 * Makes a frame's pixels inside CatchRenderFailure, so that failures become a Result; null is OK.
 */
#include "Frames/FrameExit.h"

#include "Frames/RenderFailure.h"
#include "Nilo/VideoFrame.h"

namespace Korv
{

Result MakeReadyToLeave(const VideoFrameRef& inFrame) noexcept
{
    return CatchRenderFailure([&] {
        if (inFrame)
            Nilo::MakePixels(inFrame);
        return kResultOK;
    });
}

} // namespace Korv
