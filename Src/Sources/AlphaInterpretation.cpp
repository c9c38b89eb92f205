/*
 * Applies a stream's alpha settings to a decoded frame and keeps the frame's alpha mark in line
 * with its pixels. InterpretAlpha leaves frames without alpha in use alone, then makes the alpha
 * opaque or inverts it, and last removes premultiplication. That last step converts the pixels
 * where the format allows it and otherwise only marks the frame. Pixel changes go to the frame
 * that MakeWriteableVideoFrame returns, and a failed pixel operation throws.
 */
#include "Sources/AlphaInterpretation.h"

#include "Korv/RenderResult.h"
#include "Nilo/VideoFrameManipulators.h"

namespace Korv
{
namespace
{

bool CanUnPremultiply(const VideoFrameRef& inFrame, AlphaChannel inAlphaChannel)
{
    const PixelFormat format = inFrame->GetPixelFormat();
    return inAlphaChannel == kAlphaChannel_Premultiplied && format.Is4444() && !format.IsYUV() &&
           OLT::Query<Tavi::IVideoFrameRowBytes>(inFrame);
}

/// The frame may be marked premultiplied already, or not yet.
Result UnPremultiplyPixels(const Zeph_Image& inPixels, std::uint32_t inMatte, RenderQuality inQuality)
{
    const Zeph_Image straight = inPixels.WithAlpha(kZeph_StraightAlpha);
    // A matte of zero adds nothing to the colours, so a plain conversion from premultiplied to
    // straight is enough: 64 at alpha 128 of 255 becomes about 128.
    if (inMatte != 0)
        return Zeph_UnPremultiplyAgainstMatteColor(straight, straight, inMatte, inQuality);
    return Zeph_Convert(inPixels.WithAlpha(kZeph_PremultipliedAlpha), straight, inQuality);
}

/// The same pixels, read as having the given kind of alpha.
VideoFrameRef WithAlphaChannel(VideoFrameRef inFrame, AlphaChannel inAlphaChannel, RenderQuality inQuality)
{
    if (inFrame->GetAlphaChannel() != inAlphaChannel)
    {
        inFrame = Nilo::MakeWriteableVideoFrame(inFrame, inQuality);
        inFrame->SetAlphaChannel(inAlphaChannel);
    }
    return inFrame;
}

/// Alpha that cannot be made straight keeps the kind that the stream gives it.
VideoFrameRef UnPremultiplyFrame(const VideoFrameRef& inFrame, const AlphaInterpretation& inAlpha,
                                 RenderQuality inQuality)
{
    // Alpha use is asked about again because an inversion in InterpretAlpha may have changed the
    // alpha since the first check.
    if (CanUnPremultiply(inFrame, inAlpha.mAlphaChannel) && inFrame->IsAlphaInUse())
        return UnpremultiplySourceFrame(inFrame, inAlpha.mAlphaChannel, inAlpha.mMatteColor, inQuality);
    return WithAlphaChannel(inFrame, inAlpha.mAlphaChannel, inQuality);
}

} // namespace

VideoFrameRef UnpremultiplySourceFrame(const VideoFrameRef& inFrame, AlphaChannel inAlphaChannel,
                                       OLT::MatteColor inMatteColor, RenderQuality inQuality)
{
    // Premultiplied luma and chroma are read as such wherever they are mixed.
    const bool isPremultiplied = inAlphaChannel == kAlphaChannel_Premultiplied && inFrame->GetPixelFormat().HasAlpha();
    // Pixels that cannot be converted are at most marked as premultiplied; for any other kind of
    // alpha the frame goes back with the mark it came with.
    if (!CanUnPremultiply(inFrame, inAlphaChannel))
        return isPremultiplied ? WithAlphaChannel(inFrame, inAlphaChannel, inQuality) : inFrame;
    const VideoFrameRef frame = Nilo::MakeWriteableVideoFrame(inFrame, inQuality);
    ThrowIfFailed(UnPremultiplyPixels(Nilo::WritePixels(frame), inMatteColor.GetRGB(), inQuality));
    // The mark changes only once the conversion has succeeded, so that no later stage divides by
    // alpha a second time.
    frame->SetAlphaChannel(kAlphaChannel_Straight);
    return frame;
}

VideoFrameRef IgnoreOrInvertAlpha(const VideoFrameRef& inFrame, bool inIgnore, RenderQuality inQuality)
{
    using namespace Nilo::VideoFrameManipulators;
    const VideoFrameRef frame = Nilo::MakeWriteableVideoFrame(inFrame, inQuality);
    ThrowIfFailed(inIgnore ? OpaqueAlpha(frame) : InvertAlpha(frame));
    frame->NotifyAlphaChanged();
    return frame;
}

VideoFrameRef InterpretAlpha(VideoFrameRef inFrame, const AlphaInterpretation& inAlpha, RenderQuality inQuality)
{
    if (!inFrame->GetPixelFormat().Is4444() || !inFrame->IsAlphaInUse())
        return inFrame;
    // Inversion has to come before the division by alpha, which needs the final alpha values. When
    // both flags are set, ignoring wins.
    if (inAlpha.mIgnoreAlpha || inAlpha.mInvertAlpha)
        inFrame = IgnoreOrInvertAlpha(inFrame, inAlpha.mIgnoreAlpha, inQuality);
    return inAlpha.mIgnoreAlpha ? inFrame : UnPremultiplyFrame(inFrame, inAlpha, inQuality);
}

} // namespace Korv
