#pragma once

#include "Tavi/VideoFrame.h"
#include "Zeph/Zeph.h"

namespace Nilo
{

using namespace Tavi::Vocabulary;

enum class FrameFill
{
    None,
    OpaqueBlack,
    TransparentBlack
};

/// A progressive frame from the pool, with rows aligned to 64 bytes; in a format with alpha its alpha kind is
/// straight. An unsupported format, a size below 1 or above 32768, or a zero aspect term gives kResultFail; a lack of
/// memory gives kResultOutOfMemory.
Result CreateVideoFrame(Tavi::VideoFrameRef& outFrame, PixelFormat inFormat, std::uint32_t inWidth,
                        std::uint32_t inHeight, PixelAspectRatio inRatio, FrameFill inFill = FrameFill::None);

/// A view of part of a frame: writing to it writes to the frame.
Result CreateVideoSubFrame(Tavi::VideoFrameRef& outView, const Tavi::VideoFrameRef& inFrame, const Rect& inArea);

/// A copy when the frame carries the shared mark, else the frame itself. Throws std::bad_alloc when the copy cannot be
/// made.
Tavi::VideoFrameRef MakeWriteableVideoFrame(const Tavi::VideoFrameRef& inFrame, RenderQuality inQuality);

Zeph_PixelFormat QuorPixelFormatToZephPixelFormat(PixelFormat inFormat);

/// A frame's pixels, for the image renderer. They throw NullInterfaceException for a frame that is not addressable.
Zeph_ConstImage ReadPixels(const Tavi::VideoFrameRef& inFrame);
Zeph_Image WritePixels(const Tavi::VideoFrameRef& inFrame);

} // namespace Nilo
