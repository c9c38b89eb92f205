#pragma once

#include "Korv/Types.h"
#include "OLT/ParamColor.h"

/// Making a reader's alpha what the stream says it is. A shared frame is copied first; a change that fails throws
/// RenderRequestException.
namespace Korv
{

struct AlphaInterpretation
{
    AlphaChannel mAlphaChannel = kAlphaChannel_Straight;
    OLT::MatteColor mMatteColor{};
    bool mIgnoreAlpha = false;
    bool mInvertAlpha = false;
};

/// The frame itself when it has no alpha in use, or none to change.
VideoFrameRef InterpretAlpha(VideoFrameRef inFrame, const AlphaInterpretation& inAlpha, RenderQuality inQuality);

/// Its two steps, which do not look whether alpha is in use. Only premultiplied RGB can be made straight; other
/// premultiplied pixels are marked as such.
VideoFrameRef IgnoreOrInvertAlpha(const VideoFrameRef& inFrame, bool inIgnore, RenderQuality inQuality);
VideoFrameRef UnpremultiplySourceFrame(const VideoFrameRef& inFrame, AlphaChannel inAlphaChannel,
                                       OLT::MatteColor inMatteColor, RenderQuality inQuality);

} // namespace Korv
