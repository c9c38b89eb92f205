/*
 * Tests whether a frame already fits what a render asks for, and makes frames or copies that do.
 * CopyInFormat and MakeAddressableFrameForRenderParams both ask FrameNeedsResizeToRenderSize, so
 * they agree on when a picture is brought to the render size. Frames sized by render params come
 * from CreateInFormat, which gives null on failure. ConvertFrameToNearestFormat instead falls back
 * to the frame it was given, so its callers have to check the format they get.
 */
#include "Frames/FrameConform.h"

#include "Nilo/VideoFrameManipulators.h"

namespace Korv
{
namespace
{

// The bits that SelectWorkingFormat takes from the render; all others, such as channel order, stay
// as the working format has them.
constexpr PixelFormatProperties kSampleTypeMask =
    kPixelProperty_DepthMask | kPixelProperty_Float | kPixelProperty_Linear;

// Below medium quality a field type mismatch is accepted. So is one where a single field is
// rendered as progressive, because the frame then still carries the fields that one is picked
// from.
bool FieldTypeConforms(FieldType inFrameType, const CutlistRenderParams& inParams)
{
    const bool standsForOneField =
        inParams.mFieldNumber != kFieldNumber_WholeFrame && inParams.mFieldType == kFieldType_Progressive;
    return inParams.mRenderQuality < kRenderQuality_Medium || inFrameType == inParams.mFieldType || standsForOneField;
}

VideoFrameRef CreateInFormat(const CutlistRenderParams& inParams, PixelFormat inFormat, FrameFill inFill)
{
    VideoFrameRef frame;
    const Result result =
        Nilo::CreateVideoFrame(frame, inFormat, inParams.mWidth, inParams.mHeight, inParams.mPixelAspectRatio, inFill);
    return Succeeded(result) ? frame : nullptr;
}

/// Below the best quality, work is never done in deeper samples than the render has.
PixelFormat SelectWorkingFormat(PixelFormat inBase, const CutlistRenderParams& inParams)
{
    const PixelFormat render = inParams.mPixelFormat;
    const PixelFormat working = Select4444PixelFormat(inBase, inParams.mRenderQuality);
    // The depth is lowered only for a 4444 render below the best quality. With an 8-bit 4444
    // render (4 bytes) and a 32-bit 4444 working format (16 bytes), 16 > 4, so the code goes on to
    // build an 8-bit variant of the working format.
    if (!render.Is4444() || inParams.mRenderQuality >= kRenderQuality_Max ||
        GetBytesPerPixel(working) <= GetBytesPerPixel(render))
        return working;
    const PixelFormat shallow =
        MakePixelFormatFromProperties((working.mProperties & ~kSampleTypeMask) | render.Bits(kSampleTypeMask));
    // The mixed properties may name a format that Zeph cannot handle; the deeper one is kept then.
    return Nilo::QuorPixelFormatToZephPixelFormat(shallow) != kZeph_Unsupported ? shallow : working;
}

/// The picture in another format, and at the render size if that is what it stands for. Null on failure.
VideoFrameRef CopyInFormat(const VideoFrameRef& inFrame, PixelFormat inFormat, const CutlistRenderParams& inParams)
{
    const bool resizes = FrameNeedsResizeToRenderSize(inFrame, inParams);
    // Without a resize the copy keeps the frame's own size and pixel aspect ratio, not those of
    // the render. No fill is needed, as the copy writes the picture over it.
    const VideoFrameRef copy =
        CreateInFormat(resizes ? inParams : ParamsForFrameSize(inParams, inFrame), inFormat, FrameFill::None);
    if (!copy)
        return nullptr;
    Nilo::CopyFrameDescription(inFrame, copy);
    // Comes after the description is copied, so that no offset from the source can replace it. A
    // picture at the render size has none.
    if (resizes)
        copy->SetOriginOffset(Tavi::kNoOriginOffset);
    return Succeeded(Nilo::VideoFrameManipulators::CopyFrame(inFrame, copy, inParams.mRenderQuality)) ? copy : nullptr;
}

} // namespace

// The frame must not be null. Pixel format is not looked at, so a conforming frame may still need
// converting.
bool FrameAlreadyConformsToOutput(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams)
{
    if (!FieldTypeConforms(inFrame->GetFieldType(), inParams) || inFrame->GetOriginOffset() != Tavi::kNoOriginOffset ||
        inFrame->GetPixelAspectRatio() != inParams.mPixelAspectRatio)
        return false;
    const Rect bounds = inFrame->GetBounds();
    // A frame may stand for the output size while its real bounds are those of the source. With an
    // output of 1920x1080 and a source of 960x540, such a 960x540 frame conforms here, and
    // FrameNeedsResizeToRenderSize is true for it as well.
    return bounds == inParams.GetOutputRect() ||
           (inFrame->HasBounds(inParams.GetOutputRect()) && bounds == inParams.GetSourceRect());
}

bool FrameNeedsResizeToRenderSize(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams)
{
    const Rect output = inParams.GetOutputRect();
    const Rect bounds = inFrame->GetBounds();
    // Only width and height are compared with the output, so a frame of the right size is not
    // resized because its bounds start elsewhere.
    if (!inFrame->HasBounds(output) || Rect::OfSize(bounds.Width(), bounds.Height()) == output)
        return false;
    // A packed 4:2:2 frame may also have bounds of half the source width: for a 1920x1080 source,
    // 960x1080 counts as the source size too.
    return bounds == inParams.GetSourceRect() ||
           (IsPacked422PixelFormat(inFrame->GetPixelFormat()) &&
            bounds == Rect::OfSize(inParams.mSourceWidth / 2, inParams.mSourceHeight));
}

bool IsPacked422PixelFormat(PixelFormat inFormat)
{
    // The packing test is a range, so it relies on the order of the packing constants: whatever
    // value lies from UYVY to V210 is accepted.
    return inFormat.IsYUV() && inFormat.Bits(kPixelProperty_422) == kPixelProperty_422 &&
           inFormat.GetPacking() >= kPixelProperty_PackingUYVY && inFormat.GetPacking() <= kPixelProperty_PackingV210;
}

bool IsStraight4444PixelFormat(PixelFormat inFormat)
{
    return inFormat.Is4444() && !inFormat.IsAlphaFirst() && inFormat.GetAlphaChannel() == kAlphaChannel_Straight;
}

// Zero means that no size is known, for compressed formats and for depths not listed.
// SelectWorkingFormat then sees a working format that is no deeper than the render and leaves it
// alone.
std::int32_t GetBytesPerPixel(PixelFormat inFormat)
{
    if (!inFormat.IsUncompressed())
        return 0;
    switch (inFormat.GetDepth())
    {
    case kPixelProperty_8Bit:
        // Subsampled pixels share their chroma, so 8-bit 4:2:2 averages 2 bytes where 4444 takes
        // 4.
        return inFormat.IsSubsampled() ? 2 : 4;
    case kPixelProperty_16Bit:
    case kPixelProperty_16BitSigned:
        return 8;
    case kPixelProperty_32Bit:
        return inFormat.IsSubsampled() ? 8 : 16;
    default:
        return 0;
    }
}

bool FormatNeedsFieldCopy(PixelFormat inFormat)
{
    return inFormat.IsUncompressed() && inFormat.GetPacking() != 0;
}

bool CanScaleConvertFrame(const VideoFrameRef& inFrame)
{
    return FormatNeedsFieldCopy(inFrame->GetPixelFormat());
}

PixelFormat MakePixelFormatFromProperties(PixelFormatProperties inProperties)
{
    const std::uint32_t code = GuessNameForProperties(inProperties);
    // Invalid and Any are returned as the constants themselves, so that they carry the constants'
    // properties and not the ones passed in.
    if (code == kPixelFormat_Invalid.mCode)
        return kPixelFormat_Invalid;
    if (code == kPixelFormat_Any.mCode)
        return kPixelFormat_Any;
    // The family bits are cleared before the uncompressed one is set, so the result is
    // uncompressed whatever family came in.
    return {code, (inProperties & ~kPixelProperty_FamilyMask) | kPixelProperty_Uncompressed};
}

// May return inFrame itself, so a caller must not take the result for a private copy. Otherwise
// the mark is set on a frame made writeable first.
VideoFrameRef WithFieldType(const VideoFrameRef& inFrame, FieldType inFieldType, RenderQuality inCopyQuality)
{
    if (inFrame->GetFieldType() == inFieldType)
        return inFrame;
    const VideoFrameRef frame = Nilo::MakeWriteableVideoFrame(inFrame, inCopyQuality);
    frame->SetFieldType(inFieldType);
    return frame;
}

// Only size and pixel aspect ratio change; the source size, quality and field settings remain
// those of the render.
CutlistRenderParams ParamsForFrameSize(const CutlistRenderParams& inParams, const VideoFrameRef& inFrame)
{
    CutlistRenderParams params = inParams;
    params.mWidth = inFrame->GetBounds().Width();
    params.mHeight = inFrame->GetBounds().Height();
    params.mPixelAspectRatio = inFrame->GetPixelAspectRatio();
    return params;
}

VideoFrameRef CreateVideoFrameForRenderParams(const CutlistRenderParams& inParams, FrameFill inFill)
{
    return CreateInFormat(inParams, inParams.mPixelFormat, inFill);
}

// Holds the rows of one field: a 1080-row render gives a 540-row frame of the same width.
VideoFrameRef CreateFieldVideoFrameForRenderParams(const CutlistRenderParams& inParams, FrameFill inFill)
{
    CutlistRenderParams field = inParams;
    field.mHeight /= 2;
    return CreateVideoFrameForRenderParams(field, inFill);
}

VideoFrameRef CreateWorkingVideoFrame(const CutlistRenderParams& inParams, const VideoFrameRef& inModel,
                                      FrameFill inFill)
{
    // The model gives only the format to start from, never the size, and may be null.
    const PixelFormat base = inModel ? inModel->GetPixelFormat() : inParams.mPixelFormat;
    return CreateInFormat(inParams, SelectWorkingFormat(base, inParams), inFill);
}

VideoFrameRef MakeAddressableFrameForRenderParams(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams)
{
    if (FrameNeedsResizeToRenderSize(inFrame, inParams))
        return CopyInFormat(inFrame, inParams.mPixelFormat, inParams);
    VideoFrameRef addressable;
    const Result result = Nilo::VideoFrameManipulators::MakeAddressableVideoFrame(
        inFrame, addressable, inParams.mPixelFormat, inParams.mRenderQuality);
    return Succeeded(result) ? addressable : nullptr;
}

VideoFrameRef ConvertFrameToNearestFormat(const CutlistRenderParams& inParams, const VideoFrameRef& inFrame,
                                          PixelFormat inPreferred, const PixelFormatList& inRequested)
{
    if (!inFrame)
        return nullptr;
    const PixelFormat own = inFrame->GetPixelFormat();
    const PixelFormat chosen =
        SelectNearestFormatForFrame(inPreferred, own, inRequested, inParams.mRenderQuality, true);
    // Null stands here both for nothing to convert and for a failed copy; either way the caller
    // gets inFrame. A frame already in the chosen format is not resized.
    const VideoFrameRef converted = chosen == own ? nullptr : CopyInFormat(inFrame, chosen, inParams);
    return converted ? converted : inFrame;
}

VideoFrameRef ConvertFrameToRenderFormat(const CutlistRenderParams& inParams, const VideoFrameRef& inFrame,
                                         PixelFormat inPreferred)
{
    return ConvertFrameToNearestFormat(inParams, inFrame, inPreferred, {});
}

PixelFormat SelectNearestFormatForFrame(PixelFormat inPreferred, PixelFormat inFrameFormat,
                                        const PixelFormatList& inRequested, RenderQuality inQuality, bool inPreferSmall)
{
    return SelectNearestPixelFormat({inPreferred}, inFrameFormat, inRequested, inQuality, inPreferSmall);
}

// An unshared frame is flattened in place, so the caller's own picture changes. Null on failure.
VideoFrameRef CompositeFrameOverBlack(const VideoFrameRef& inFrame, RenderQuality inQuality)
{
    if (inFrame->GetAlphaChannel() == kAlphaChannel_None || !inFrame->IsAlphaInUse())
        return inFrame;

    // A shared frame is flattened on its way into the copy, which saves a pass.
    VideoFrameRef flat = inFrame;
    if (inFrame->IsShared())
    {
        if (Failed(inFrame->CreateSimilarFrame(flat)))
            return nullptr;
        Nilo::CopyFrameDescription(inFrame, flat);
    }
    if (Failed(Zeph_CompositeToBlack(Nilo::ReadPixels(inFrame), Nilo::WritePixels(flat), 1.0f, inQuality)))
        return nullptr;
    flat->SetAlphaChannel(kAlphaChannel_Straight);
    // Over black at full strength nothing stays transparent, so later steps may skip the alpha.
    flat->NotifyOpaque();
    return flat;
}

} // namespace Korv
