/*
 * Moves single fields between frames, and builds whole frames from them by deinterlacing one field
 * or weaving two. DeinterlaceFrame gets a frame it may write from PrepareFrameForDeinterlace and
 * then fills in the other field's rows. The merges create a working frame and write the lower
 * field before the upper. Functions that return a frame return null when a step fails.
 */
#include "Frames/FrameFields.h"

namespace Korv
{

using Nilo::ReadPixels;
using Nilo::WritePixels;

Result ScaleConvertFrame(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, Field inField,
                         const CutlistRenderParams& inParams)
{
    const Result result =
        Zeph_ScaleConvert(ReadPixels(inSource), inField, WritePixels(inDestination), inParams.mRenderQuality);
    // Opacity is passed on only once the pixels have been written.
    if (Succeeded(result))
        Nilo::InheritOpacity(inDestination, {inSource});
    return result;
}

Result ScaleConvertFrameIntoField(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, Field inField,
                                  const CutlistRenderParams& inParams)
{
    return Zeph_ScaleField(ReadPixels(inSource), inField, WritePixels(inDestination), inField, inParams.mRenderQuality);
}

Result ScaleConvertField(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, Field inField,
                         const CutlistRenderParams& inParams)
{
    // The image renderer takes the fields of every format alike.
    return ScaleConvertFrameIntoField(inSource, inDestination, inField, inParams);
}

Result CopyFieldIntoFrame(const VideoFrameRef& inSource, Field inSourceField, const VideoFrameRef& inDestination,
                          Field inDestinationField, const CutlistRenderParams& inParams)
{
    // Rows of the same parity line up, so they are simply scaled. Taking an upper field into lower
    // rows needs new rows made from it, at the alternate quality.
    if (inSourceField == inDestinationField)
        return ScaleConvertField(inSource, inDestination, inSourceField, inParams);
    return Zeph_DeinterlaceCopy(ReadPixels(inSource), inSourceField, WritePixels(inDestination),
                                inParams.mAlternateRenderQuality);
}

VideoFrameRef PrepareFrameForDeinterlace(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams,
                                         Field inField, FrameReuse inReuse)
{
    // The frame's own pixels are used only if nobody else shares it, the caller allows it and its
    // format cannot be scale-converted. Otherwise a new working frame is filled.
    if (!CanScaleConvertFrame(inFrame) && !inFrame->IsShared() && inReuse == FrameReuse::InPlace)
    {
        const VideoFrameRef addressable = MakeAddressableFrameForRenderParams(inFrame, inParams);
        return addressable ? Nilo::MakeWriteableVideoFrame(addressable, inParams.mRenderQuality) : nullptr;
    }

    const VideoFrameRef work = CreateWorkingVideoFrame(inParams, inFrame);
    if (!work)
        return nullptr;
    work->SetFieldType(inFrame->GetFieldType());
    // A single row stands for both fields.
    const auto fill = inParams.mHeight == 1 ? ScaleConvertFrame : ScaleConvertField;
    return Succeeded(fill(inFrame, work, inField, inParams)) ? work : nullptr;
}

VideoFrameRef DeinterlaceFrame(const VideoFrameRef& inFrame, RenderQuality inQuality, Field inKeptField,
                               const CutlistRenderParams& inParams, FrameReuse inReuse)
{
    const std::uint32_t height = inFrame->GetBounds().Height();
    // One field already has enough rows here: a 1080-row frame has 540 in each, which fills a
    // 540-row render or is halved for a 270-row one. No deinterlacing is needed.
    if (CanScaleConvertFrame(inFrame) && (height == 2 * inParams.mHeight || height == 4 * inParams.mHeight))
    {
        const VideoFrameRef reduced = CreateVideoFrameForRenderParams(inParams);
        return reduced && Succeeded(ScaleConvertFrame(inFrame, reduced, inKeptField, inParams)) ? reduced : nullptr;
    }

    // Noted before any pixels are written, because the work may be done in this frame.
    // Deinterlacing an opaque picture leaves it opaque, so the mark is put back at the end.
    const bool isOpaque = inFrame->IsKnownOpaque();
    const VideoFrameRef work = PrepareFrameForDeinterlace(inFrame, inParams, inKeptField, inReuse);
    if (!work || Failed(Zeph_Deinterlace(WritePixels(work), inKeptField, inQuality)))
        return nullptr;
    work->SetFieldType(kFieldType_Progressive);
    if (isOpaque)
        work->NotifyOpaque();
    return work;
}

VideoFrameRef MergeFieldsIntoFrame(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                   const VideoFrameRef& inForLower, const FrameTime& inTimeForLower,
                                   const VideoFrameRef& inForUpper, const FrameTime& inTimeForUpper)
{
    // Picks which field of the given frame holds the wanted moment. If the time wanted has mLower
    // 10 and the frame's time has mLower 9, the frame's upper field is taken, without checking
    // that its mUpper is 10.
    const Field fieldForLower = inTimeForLower.mLower == inTime.mLower ? kField_Lower : kField_Upper;
    const Field fieldForUpper = inTimeForUpper.mUpper == inTime.mUpper ? kField_Upper : kField_Lower;
    // The size follows the frame for the lower field alone; the other frame is scaled to it.
    const CutlistRenderParams params =
        FrameNeedsResizeToRenderSize(inForLower, inParams) ? inParams : ParamsForFrameSize(inParams, inForLower);
    // Both fields come from one frame and show one moment, so one field is kept and the other made
    // from it.
    if (inTime.IsProgressive() && inForLower == inForUpper)
        return DeinterlaceFrame(inForLower, params.mAlternateRenderQuality, fieldForLower, params, FrameReuse::InPlace);

    const VideoFrameRef merged = CreateWorkingVideoFrame(params, inForLower);
    if (!merged || Failed(CopyFieldIntoFrame(inForLower, fieldForLower, merged, kField_Lower, params)) ||
        Failed(CopyFieldIntoFrame(inForUpper, fieldForUpper, merged, kField_Upper, params)))
        return nullptr;
    Nilo::InheritOpacity(merged, {inForLower, inForUpper});
    return merged;
}

VideoFrameRef MergeSplitFilmFrame(const VideoFrameRef& inEarlier, const VideoFrameRef& inLater,
                                  const CutlistRenderParams& inParams)
{
    // The later frame gives its field at index 0 and the earlier frame the opposite one. If that
    // field is the upper, the film frame takes its upper rows from inLater and its lower rows from
    // inEarlier.
    const bool isUpperFirst =
        Nilo::GetFieldAtIndex(inLater->GetFieldType(), inLater->GetBounds().Height(), 0) == kField_Upper;
    const VideoFrameRef film = CreateWorkingVideoFrame(inParams, inLater);
    if (!film || Failed(ScaleConvertField(isUpperFirst ? inEarlier : inLater, film, kField_Lower, inParams)) ||
        Failed(ScaleConvertField(isUpperFirst ? inLater : inEarlier, film, kField_Upper, inParams)))
        return nullptr;
    return film;
}

} // namespace Korv
