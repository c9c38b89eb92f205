/*
 * Scales and converts frames and rearranges their fields by handing the pixels to the Zeph
 * routines. What makes a destination from a source goes through Transfer, which passes on known
 * opacity; the alpha operations change one frame directly. Field indexes, which count in time,
 * become upper or lower rows before the pixels are touched.
 */
#include "Nilo/VideoFrameManipulators.h"

namespace Nilo::VideoFrameManipulators
{

using Tavi::VideoFrameRef;

namespace
{

Field FieldAtIndex(const VideoFrameRef& inFrame, std::uint32_t inIndex)
{
    return GetFieldAtIndex(inFrame->GetFieldType(), inFrame->GetBounds().Height(), inIndex);
}

// Tells Transfer whether old pixels of the destination survive, in which case their opacity counts
// too.
enum class Writes
{
    AllPixels,
    SomePixels
};

/// Runs a routine that makes pixels of the destination from the source, and keeps what is known of their opacity.
template <class Routine>
Result Transfer(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, Writes inWrites, Routine inRoutine)
{
    // Asked before the destination is written, so the answer is about the pixels it had. An opaque
    // field copied into a frame not known to be opaque proves nothing of the other field's rows,
    // so no opacity is announced then.
    const bool isOpaque =
        inSource->IsKnownOpaque() && (inWrites == Writes::AllPixels || inDestination->IsKnownOpaque());
    const Result result = inRoutine(ReadPixels(inSource), WritePixels(inDestination));
    if (Succeeded(result) && isOpaque)
        inDestination->NotifyOpaque();
    return result;
}

Result TransferField(const VideoFrameRef& inSource, Field inSourceField, const VideoFrameRef& inDestination,
                     Field inDestinationField, RenderQuality inQuality)
{
    const Writes writes = inDestinationField == kField_Both ? Writes::AllPixels : Writes::SomePixels;
    return Transfer(inSource, inDestination, writes, [&](const Zeph_ConstImage& inFrom, const Zeph_Image& inTo) {
        return Zeph_ScaleField(inFrom, inSourceField, inTo, inDestinationField, inQuality);
    });
}

/// Takes the fields apart as every image routine does, so that the extra row of an odd height stays in the upper field.
/// A single row has no other field, and stays.
Result SwapRows(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination)
{
    if (inSource.mWidth != inDestination.mWidth || inSource.mHeight != inDestination.mHeight)
        return kResultFail;
    Result result = kResultOK;
    for (const Field field : {kField_Upper, kField_Lower})
    {
        // The other field of a single row is empty, and partner below would be -1.
        const Zeph_ConstImage from = inSource.mHeight > 1 ? inSource.FieldRows(Zeph_OtherField(field)) : inSource;
        const Zeph_Image to = inDestination.FieldRows(field);
        for (std::int32_t y = 0; y < to.mHeight && Succeeded(result); ++y)
        {
            // With 5 rows the upper field has three and the lower two: for y = 2 the partner is
            // min(2, 1) = 1, which is picture row 3. Destination rows 0 to 4 thus take source rows
            // 1, 0, 3, 2, 3.
            const std::int32_t partner = std::min(y, from.mHeight - 1);
            result = Zeph_Convert(from.Area({0, partner, from.mWidth, partner + 1}), to.Area({0, y, to.mWidth, y + 1}),
                                  kRenderQuality_High);
        }
    }
    return result;
}

} // namespace

Result CopyFrame(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, RenderQuality inQuality)
{
    return TransferField(inSource, kField_Both, inDestination, kField_Both, inQuality);
}

Result CopyFrameWithFields(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, RenderQuality inQuality,
                           FieldType inReadAs)
{
    const FieldType order = inReadAs == kFieldType_Invalid ? inSource->GetFieldType() : inReadAs;
    if (!IsInterlaced(order))
        return CopyFrame(inSource, inDestination, inQuality);

    const Field first = GetFieldAtIndex(order, inSource->GetBounds().Height(), 0);
    if (!IsInterlaced(inDestination->GetFieldType()))
        return TransferField(inSource, first, inDestination, kField_Both, inQuality);

    // Fields are paired by time, not by place: from a lower-first source into an upper-first
    // destination, the source's lower rows go to the upper rows, and then its upper rows to the
    // lower.
    const Field target = FieldAtIndex(inDestination, 0);
    // Neither call fills the frame alone, but the two together do, hence AllPixels.
    return Transfer(
        inSource, inDestination, Writes::AllPixels, [&](const Zeph_ConstImage& inFrom, const Zeph_Image& inTo) {
            const Result result = Zeph_ScaleField(inFrom, first, inTo, target, inQuality);
            return Failed(result)
                       ? result
                       : Zeph_ScaleField(inFrom, Zeph_OtherField(first), inTo, Zeph_OtherField(target), inQuality);
        });
}

Result CopyRect(const VideoFrameRef& inSource, const Rect& inSourceArea, const VideoFrameRef& inDestination,
                const Rect& inDestinationArea, RenderQuality inQuality)
{
    VideoFrameRef from;
    VideoFrameRef to;
    if (Failed(CreateVideoSubFrame(from, inSource, inSourceArea)) ||
        Failed(CreateVideoSubFrame(to, inDestination, inDestinationArea)))
        return kResultFail;
    // The views do the copying, and the outer Transfer settles the opacity of the whole
    // destination. A smaller area leaves pixels around it, which must then be known opaque
    // beforehand.
    const Writes writes = inDestination->HasBounds(inDestinationArea) ? Writes::AllPixels : Writes::SomePixels;
    return Transfer(inSource, inDestination, writes, [&](auto&&...) { return CopyFrame(from, to, inQuality); });
}

Result CopyField(const VideoFrameRef& inSource, const VideoFrameRef& inDestination, std::uint32_t inFieldIndex,
                 RenderQuality inQuality)
{
    // Both fields of a progressive source show one moment, so the rows that need not move serve best.
    const Field target = FieldAtIndex(inDestination, inFieldIndex);
    const Field field = IsInterlaced(inSource->GetFieldType()) ? FieldAtIndex(inSource, inFieldIndex) : target;
    return TransferField(inSource, field, inDestination, target, inQuality);
}

Result MakeAddressableVideoFrame(const VideoFrameRef& inFrame, VideoFrameRef& outFrame, PixelFormat, RenderQuality)
{
    if (!OLT::Query<Tavi::IVideoFrameAddressable>(inFrame) || !OLT::Query<Tavi::IVideoFrameRowBytes>(inFrame))
        return kResultNoInterface;
    outFrame = inFrame;
    return kResultOK;
}

Result DeinterlaceVideoFrame(const VideoFrameRef& ioFrame, std::uint32_t inKeptFieldIndex)
{
    const Field kept = FieldAtIndex(ioFrame, inKeptFieldIndex);
    // Works in place, since one field is read and the other written: with the upper field kept,
    // rows 0, 2, 4 stay and rows 1, 3, 5 are made from them.
    return TransferField(ioFrame, kept, ioFrame, Zeph_OtherField(kept), kRenderQuality_High);
}

Result MergePulldownFrames(const VideoFrameRef& ioFrame, const VideoFrameRef& inPrevious)
{
    // The field type of ioFrame picks the rows in both frames; that of inPrevious is not looked
    // at.
    const Field second = FieldAtIndex(ioFrame, 1);
    return TransferField(inPrevious, second, ioFrame, second, kRenderQuality_High);
}

Result SwapFields(const VideoFrameRef& inSource, const VideoFrameRef& inDestination)
{
    // The frames must be distinct: destination row 0 is written from row 1 before row 1 is made
    // from row 0.
    return Transfer(inSource, inDestination, Writes::AllPixels, SwapRows);
}

Result VerticalConvolve(const VideoFrameRef& inSource, const VideoFrameRef& inDestination)
{
    return Transfer(inSource, inDestination, Writes::AllPixels, Zeph_VerticalConvolve);
}

Result OpaqueAlpha(const VideoFrameRef& ioFrame)
{
    // A frame known to be opaque is not opened for writing.
    const Result result = ioFrame->IsKnownOpaque() ? kResultOK : Zeph_MakeAlphaOpaque(WritePixels(ioFrame));
    if (Succeeded(result))
        ioFrame->NotifyOpaque();
    return result;
}

Result InvertAlpha(const VideoFrameRef& ioFrame)
{
    return Zeph_InvertAlpha(WritePixels(ioFrame));
}

} // namespace Nilo::VideoFrameManipulators
