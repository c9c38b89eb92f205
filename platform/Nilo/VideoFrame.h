#pragma once

#include "Tavi/VideoFrame.h"
#include "Zeph/Zeph.h"

#include <functional>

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

/// Makes the rows of a picture from inTop down, as many as inRows has; inRows has the picture's width and format.
using RowMaker = std::function<void(std::int32_t inTop, const Zeph_Image& inRows)>;

/// A frame as CreateVideoFrame makes it, whose pixels inMaker makes when they are first read or written, on whichever
/// thread that is. Until then a drawing that reads it a band of rows at a time may have it make just those rows, in
/// memory of its own (ReadPixelsToDraw), so that the picture is never written whole. Once the pixels are made, inMaker
/// is let go of. It must make every row alike whether it makes them all at once or a few.
Result CreateVideoFrameFromRows(Tavi::VideoFrameRef& outFrame, PixelFormat inFormat, std::uint32_t inWidth,
                                std::uint32_t inHeight, PixelAspectRatio inRatio, RowMaker inMaker);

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

/// A frame's pixels for a drawing. Where they are not made yet, mRows makes them, and mImage is only their place.
struct PixelsToDraw
{
    Zeph_ConstImage mImage;
    const Zeph_RowSource* mRows = nullptr; ///< Lives as long as the frame.
};

/// Makes nothing, unlike ReadPixels.
PixelsToDraw ReadPixelsToDraw(const Tavi::VideoFrameRef& inFrame);

/// Makes the pixels of a frame whose pixels are made when first needed, now; any other frame, or one whose pixels are
/// made, is left as it is.
void MakePixels(const Tavi::VideoFrameRef& inFrame);

/// Gives the helpers of the calling thread, or none.
using HelpersOfThread = Zeph_Helpers (*)();

/// Whoever first needs a frame's pixels made shares the making, in bands of rows, with the helpers that this gives
/// on its thread, so that a frame made when it is drawn is made as quickly as it was made ahead. Null, the default,
/// gives none. Set while no frame is being made.
void SetHelpersForMaking(HelpersOfThread inHelpers);

} // namespace Nilo
