#pragma once

#include "Frames/FrameConform.h"
#include "Graph/LayerMotion.h"

namespace Korv
{

/// Draws a frame over another, with one motion for the upper field and one for the lower. The lower frame may be
/// null; otherwise it must conform to the parameters, and is drawn into unless it carries the shared mark. Null when
/// the drawing fails.
VideoFrameRef CompositeLayer(const VideoFrameRef& inFrame, const LayerMotion& inMotion1, const LayerMotion& inMotion2,
                             const VideoFrameRef& inLowerFrame, const CutlistRenderParams& inRenderParams);

/// A frame with the motions of its upper and lower field.
struct LayerToDraw
{
    VideoFrameRef mFrame;
    LayerMotion mMotion1;
    LayerMotion mMotion2;
};

/// Draws the frames over the lower one, bottom first, as CompositeLayer would one after the other, but through all of
/// them a band of rows at a time. Every frame is drawn from as it is: none may be the result of a layer below it.
VideoFrameRef CompositeLayers(std::span<const LayerToDraw> inLayers, const VideoFrameRef& inLowerFrame,
                              const CutlistRenderParams& inRenderParams);

/// Draws a frame over nothing. A frame that conforms and does not move is returned as it is.
VideoFrameRef RenderLayerWithMotion(const VideoFrameRef& inFrame, const MotionParams& inMotion1,
                                    const MotionParams& inMotion2, const CutlistRenderParams& inParams);

} // namespace Korv
