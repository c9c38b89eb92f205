#pragma once

#include "Nilo/VideoFrame.h"

/// Operations on whole frames. A field index is 0 for the field that is first in time by the frame's field type, and
/// 1 for the second. Of a frame marked progressive the first is the lower field up to 576 lines, the upper one above.
namespace Nilo::VideoFrameManipulators
{

/// Scales and converts the whole source onto the whole destination.
Result CopyFrame(const Tavi::VideoFrameRef& inSource, const Tavi::VideoFrameRef& inDestination,
                 RenderQuality inQuality);

/// inReadAs is how to read the source: whole (progressive), in a field order, or by its own field type (invalid).
/// Interlaced into interlaced scales each field by itself and keeps their order in time. Interlaced into progressive
/// takes one field alone: the upper for upper-first, the lower for lower-first.
Result CopyFrameWithFields(const Tavi::VideoFrameRef& inSource, const Tavi::VideoFrameRef& inDestination,
                           RenderQuality inQuality, FieldType inReadAs);

Result CopyRect(const Tavi::VideoFrameRef& inSource, const Rect& inSourceArea, const Tavi::VideoFrameRef& inDestination,
                const Rect& inDestinationArea, RenderQuality inQuality);
Result CopyField(const Tavi::VideoFrameRef& inSource, const Tavi::VideoFrameRef& inDestination,
                 std::uint32_t inFieldIndex, RenderQuality inQuality);

/// The frame itself, as every frame made here is in memory. One that does not give its pixels fails.
Result MakeAddressableVideoFrame(const Tavi::VideoFrameRef& inFrame, Tavi::VideoFrameRef& outFrame,
                                 PixelFormat inFormat, RenderQuality inQuality);

Result DeinterlaceVideoFrame(const Tavi::VideoFrameRef& ioFrame, std::uint32_t inKeptFieldIndex);

/// Keeps the frame's first-in-time field and takes the other from the previous frame.
Result MergePulldownFrames(const Tavi::VideoFrameRef& ioFrame, const Tavi::VideoFrameRef& inPrevious);

/// Exchanges the fields: each takes the rows of the other, in their order. Of an odd height the upper field has a row
/// more, whose last row takes the lower field's last. The frames have one size.
Result SwapFields(const Tavi::VideoFrameRef& inSource, const Tavi::VideoFrameRef& inDestination);

/// Filters vertically by 1/4, 1/2, 1/4.
Result VerticalConvolve(const Tavi::VideoFrameRef& inSource, const Tavi::VideoFrameRef& inDestination);

Result OpaqueAlpha(const Tavi::VideoFrameRef& ioFrame);
Result InvertAlpha(const Tavi::VideoFrameRef& ioFrame);

} // namespace Nilo::VideoFrameManipulators
