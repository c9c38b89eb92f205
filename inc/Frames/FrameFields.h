#pragma once

#include "Frames/FrameConform.h"

/// Moving single fields between frames. A field is kField_Upper or kField_Lower.
namespace Korv
{

/// One field of the source onto the whole destination.
[[nodiscard]] Result ScaleConvertFrame(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, Field inField,
                                       const CutlistRenderParams& inParams);

/// Both put one field of the source into the same field of the destination, and leave its other field alone.
[[nodiscard]] Result ScaleConvertFrameIntoField(const VideoFrameRef& inSource, const VideoFrameRef& inDestination,
                                                Field inField, const CutlistRenderParams& inParams);
[[nodiscard]] Result ScaleConvertField(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, Field inField,
                                       const CutlistRenderParams& inParams);

[[nodiscard]] Result CopyFieldIntoFrame(const VideoFrameRef& inSource, Field inSourceField,
                                        const VideoFrameRef& inDestination, Field inDestinationField,
                                        const CutlistRenderParams& inParams);

/// Whether a frame without the shared mark may be worked on in place.
enum class FrameReuse
{
    InPlace,
    Copy
};

/// A writable frame in which at least the given field is filled.
VideoFrameRef PrepareFrameForDeinterlace(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams,
                                         Field inField, FrameReuse inReuse);

/// A progressive frame made of one field.
VideoFrameRef DeinterlaceFrame(const VideoFrameRef& inFrame, RenderQuality inQuality, Field inKeptField,
                               const CutlistRenderParams& inParams, FrameReuse inReuse);

/// The frame for inTime: its lower field from the first frame and its upper field from the second, each taken from
/// the field of that frame that has the wanted time.
VideoFrameRef MergeFieldsIntoFrame(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                   const VideoFrameRef& inForLower, const FrameTime& inTimeForLower,
                                   const VideoFrameRef& inForUpper, const FrameTime& inTimeForUpper);

/// The film frame that starts in the second field of the earlier video frame and ends in the first field of the later
/// one, in a working frame like the later one. Which field is first comes from the later frame, as a merge of pulldown
/// frames in place takes it. Null on failure.
VideoFrameRef MergeSplitFilmFrame(const VideoFrameRef& inEarlier, const VideoFrameRef& inLater,
                                  const CutlistRenderParams& inParams);

} // namespace Korv
