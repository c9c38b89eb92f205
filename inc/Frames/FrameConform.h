#pragma once

#include "Korv/CutlistRenderParams.h"
#include "Nilo/VideoFrame.h"

/// Bringing a frame into line with the render parameters. A function that makes a frame gives null when the frame
/// cannot be made or filled; a null frame where one must be read throws OLT::NullInterfaceException.
namespace Korv
{

using Nilo::FrameFill;

bool FrameAlreadyConformsToOutput(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams);

/// True for a frame that is still at the source size although it stands for the render size.
bool FrameNeedsResizeToRenderSize(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams);

bool IsPacked422PixelFormat(PixelFormat inFormat);

/// BGRA or VUYA: 4:4:4:4 with a straight alpha last.
bool IsStraight4444PixelFormat(PixelFormat inFormat);

/// 0 for a format that it does not know.
std::int32_t GetBytesPerPixel(PixelFormat inFormat);

/// True for a packed format, whose fields are converted before they are worked on.
bool FormatNeedsFieldCopy(PixelFormat inFormat);
bool CanScaleConvertFrame(const VideoFrameRef& inFrame);
PixelFormat MakePixelFormatFromProperties(PixelFormatProperties inProperties);

/// The frame itself when it has that field type already. A shared frame is copied first, at the given quality.
VideoFrameRef WithFieldType(const VideoFrameRef& inFrame, FieldType inFieldType,
                            RenderQuality inCopyQuality = kRenderQuality_High);

/// The parameters with the frame's own size and aspect ratio.
CutlistRenderParams ParamsForFrameSize(const CutlistRenderParams& inParams, const VideoFrameRef& inFrame);

VideoFrameRef CreateVideoFrameForRenderParams(const CutlistRenderParams& inParams, FrameFill inFill = FrameFill::None);
VideoFrameRef CreateFieldVideoFrameForRenderParams(const CutlistRenderParams& inParams,
                                                   FrameFill inFill = FrameFill::None);

/// A frame of the render size in the 4:4:4:4 format nearest to the model's, or without one to the render format.
VideoFrameRef CreateWorkingVideoFrame(const CutlistRenderParams& inParams, const VideoFrameRef& inModel,
                                      FrameFill inFill = FrameFill::None);

VideoFrameRef MakeAddressableFrameForRenderParams(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams);

/// The frame itself when its format is the nearest, or when no converted frame can be made.
VideoFrameRef ConvertFrameToNearestFormat(const CutlistRenderParams& inParams, const VideoFrameRef& inFrame,
                                          PixelFormat inPreferred, const PixelFormatList& inRequested);
VideoFrameRef ConvertFrameToRenderFormat(const CutlistRenderParams& inParams, const VideoFrameRef& inFrame,
                                         PixelFormat inPreferred);
PixelFormat SelectNearestFormatForFrame(PixelFormat inPreferred, PixelFormat inFrameFormat,
                                        const PixelFormatList& inRequested, RenderQuality inQuality,
                                        bool inPreferSmall);

/// The frame itself when it has no alpha in use.
VideoFrameRef CompositeFrameOverBlack(const VideoFrameRef& inFrame, RenderQuality inQuality);

} // namespace Korv
