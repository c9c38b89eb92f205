#pragma once

#include "Tavi/VideoFrame.h"
#include "WqTypes.h"

/// Frames as plug-ins hold them. A handle holds one reference to its frame, and copies no pixels.
namespace Nilo
{

/// Null for a null frame, and when memory has run out.
Korv::ZpixHandle NewZpixFromVideoFrame(const Tavi::VideoFrameRef& inFrame) noexcept;
void DisposeZpixFromVideoFrame(Korv::ZpixHandle inHandle) noexcept;

/// The handle's frame, for use while the plug-in waits. Null for a null handle.
Tavi::VideoFrameRef GetZpixHandFrameMapping(Korv::ZpixHandle inHandle);

/// The same, for keeping: the frame is marked shared, so that neither side writes on what the other reads.
Tavi::VideoFrameRef GetVideoFrameFromZpix(Korv::ZpixHandle inHandle);

/// Gives the handle a copy of its frame if that is shared.
Tavi::VideoFrameRef MakeZpixWriteable(Korv::ZpixHandle ioHandle);

} // namespace Nilo
