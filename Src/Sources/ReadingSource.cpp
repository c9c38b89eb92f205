/*
 * Applies a stream's alpha settings to a frame that has just been read. Frames that are not 4444
 * or have no alpha in use pass through; for the others the alpha is made opaque or inverted first,
 * and the kind of alpha is dealt with after that. Ignored alpha skips the second step, since
 * opaque pixels need no division.
 */
#include "Sources/ReadingSource.h"

#include "Korv/RenderResult.h"
#include "Nilo/VideoFrameManipulators.h"

namespace Korv
{
namespace
{

Result UnPremultiplyPixels(const Zeph_Image& inPixels, std::uint32_t inMatte, RenderQuality inQuality)
{
    if (inMatte != 0)
        return Zeph_UnPremultiplyAgainstMatteColor(inPixels, inPixels, inMatte, inQuality);
    Zeph_ConstImage premultiplied = inPixels;
    // Only the flags in this local description change. It still points at the same pixels, so the
    // conversion runs in place.
    premultiplied.mFormat = (inPixels.mFormat & ~kZeph_StraightAlpha) | kZeph_PremultipliedAlpha;
    return Zeph_Convert(premultiplied, inPixels, inQuality);
}

VideoFrameRef UnPremultiplyFrame(VideoFrameRef inFrame, const AlphaInterpretation& inAlpha, RenderQuality inQuality)
{
    // The 4444 test is left to InterpretAlpha, which makes it before calling here.
    const bool canUnPremultiply = inAlpha.mAlphaChannel == kAlphaChannel_Premultiplied && inFrame->IsAlphaInUse() &&
                                  !inFrame->GetPixelFormat().IsYUV() && OLT::Query<Tavi::IVideoFrameRowBytes>(inFrame);
    if (!canUnPremultiply && inFrame->GetAlphaChannel() == inAlpha.mAlphaChannel)
        return inFrame;

    inFrame = Nilo::MakeWriteableVideoFrame(inFrame, inQuality);
    if (canUnPremultiply)
        ThrowIfFailed(UnPremultiplyPixels(Nilo::WritePixels(inFrame), inAlpha.mMatteColor.GetRGB(), inQuality));
    // Without a conversion the frame gets the stream's own kind, so a premultiplied YUV frame
    // stays marked as premultiplied.
    inFrame->SetAlphaChannel(canUnPremultiply ? kAlphaChannel_Straight : inAlpha.mAlphaChannel);
    return inFrame;
}

} // namespace

VideoFrameRef InterpretAlpha(VideoFrameRef inFrame, const AlphaInterpretation& inAlpha, RenderQuality inQuality)
{
    if (!inFrame->GetPixelFormat().Is4444() || !inFrame->IsAlphaInUse())
        return inFrame;
    if (inAlpha.mIgnoreAlpha || inAlpha.mInvertAlpha)
    {
        using namespace Nilo::VideoFrameManipulators;
        inFrame = Nilo::MakeWriteableVideoFrame(inFrame, inQuality);
        ThrowIfFailed(inAlpha.mIgnoreAlpha ? OpaqueAlpha(inFrame) : InvertAlpha(inFrame));
        inFrame->NotifyAlphaChanged();
    }
    return inAlpha.mIgnoreAlpha ? inFrame : UnPremultiplyFrame(inFrame, inAlpha, inQuality);
}

} // namespace Korv
