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

/// A view of part of a frame: writing to it writes to the frame. It cannot split a pair of packed pixels.
Result CreateVideoSubFrame(Tavi::VideoFrameRef& outView, const Tavi::VideoFrameRef& inFrame, const Rect& inArea);

/// A copy when the frame carries the shared mark, else the frame itself. Throws std::bad_alloc when the copy cannot be
/// made.
Tavi::VideoFrameRef MakeWriteableVideoFrame(const Tavi::VideoFrameRef& inFrame, RenderQuality inQuality);

/// Gives a new version of a picture what describes the original beside its pixels: field type, origin offset, attached
/// value, render time, and the alpha kind as far as the new format has one.
void CopyFrameDescription(const Tavi::VideoFrameRef& inOriginal, const Tavi::VideoFrameRef& ioVersion);

/// For a writer that has made every pixel of a frame from these sources: it is known to be opaque if they all are.
void InheritOpacity(const Tavi::VideoFrameRef& ioFrame, std::initializer_list<Tavi::VideoFrameRef> inSources);

/// The field that is first (index 0) or second (index 1) in time. Of a frame marked progressive the first is the lower
/// field up to 576 lines, the upper one above.
Field GetFieldAtIndex(FieldType inType, std::int32_t inHeight, std::uint32_t inFieldIndex);

/// Frames that own pixels, whoever holds them, and the bytes of those pixels.
std::size_t GetLiveFrameCount();
std::size_t GetFrameMemoryInUse();

inline constexpr std::size_t kNoFrameMemoryLimit = ~std::size_t{0};

/// A new frame that would pass the limit first pushes frames out of the cache, and fails when that is not enough.
void SetFrameMemoryLimit(std::size_t inBytes);

Zeph_PixelFormat QuorPixelFormatToZephPixelFormat(PixelFormat inFormat);

/// A frame's pixels, for the image renderer, premultiplied when its alpha kind says so. They throw
/// NullInterfaceException for a frame that is not addressable.
Zeph_ConstImage ReadPixels(const Tavi::VideoFrameRef& inFrame);
Zeph_Image WritePixels(const Tavi::VideoFrameRef& inFrame);

} // namespace Nilo
