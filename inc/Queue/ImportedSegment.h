#pragma once

#include "Korv/RenderFrameRequest.h"
#include "Quor/VideoSegmentNode.h"

#include "WqTypes.h"

/// The records that a request's render of an imported segment passes around, and the rules that its steps share.
namespace Korv
{

using Quor::ImportedVideoSegmentNode;

/// The times are the segment's.
struct ImportedSegmentRenderState
{
    TickTime time{};
    TickTime rangeStart{}; ///< With rangeEnd: whose source frames may be used.
    TickTime rangeEnd{};
    double speed = 1;            ///< Negative when playing backwards.
    VideoFrameRef destination{}; ///< A frame to render into, if that is possible.
};

/// A render sets these and never clears them.
struct ImportedSegmentFlags
{
    bool mRenderedIntoDestination = false;
    bool mIsStill = false;
};

/// What is done with the source frames when they are not interpolated. Field 0 is the first in time.
enum InterpolationMode : std::int32_t
{
    kInterpolationMode_AsItIs = -1,
    kInterpolationMode_KeepField0 = 0,
    kInterpolationMode_KeepField1 = 1,
    kInterpolationMode_Convert = 2,
    kInterpolationMode_InterlaceEarlierFirst = 3,
    kInterpolationMode_InterlaceEarlierSecond = 4,
    kInterpolationMode_RemoveFlicker = 6,
    kInterpolationMode_RemoveFlickerReversed = 7
};

/// One frame of an imported segment. The times are the medium's.
struct ImportedFrameJob
{
    const ImportedVideoSegmentNode& mNode;
    Rect mRect{};
    PixelFormat mPixelFormat{};
    TickTime mTime{};
    TimeRange mUsableRange{};
    double mSpeed = 1;
    RenderQuality mQuality{};
};

/// One frame of a source, and the shape that it is wanted in.
struct SourceFetch
{
    Quor::VideoSourceRef mSource{};
    Rect mRect{};
    PixelFormat mPixelFormat{};
    Quor::SourceFillRequest mRead{}; ///< For both kinds of read. Its field type may be kFieldType_Any: the request's.
    AlphaChannel mAlphaChannel = kAlphaChannel_Straight;
    OLT::MatteColor mMatteColor{};
    bool mAcceptSourceFormat = false; ///< A frame of the right size and aspect ratio is then not converted.
};

/// A frame of another sequence that a request needs for its own.
struct SubRequest
{
    Quor::VideoFormatRef mSequence{}; ///< Also answers Tavi::IRenderableCutlistProvider.
    TickTime mTime{};
    Rect mOutputRect{};
    PixelFormat mPixelFormat{};
    FrameRate mFrameRate{};
    bool mIsSubRequest = false;
    bool mForceField = false;
};

/// The field type to ask the source for.
FieldType ResolveSourceFieldType(const ImportedVideoSegmentNode& inNode, FieldType inStreamType,
                                 FieldType inRequestType);

/// A value out of range counts as draft.
RenderQuality SDKToRenderQuality(WqRenderQuality inQuality);

} // namespace Korv
