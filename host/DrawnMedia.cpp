/*
 * Makes media whose pictures come from a painter function, called for each pixel. A frame is first
 * painted as 8-bit BGRA and then converted if another format was asked for. A colour medium is the
 * case in which the painter ignores place and time.
 */
#include "host/DrawnMedia.h"

#include "Nilo/VideoFrameManipulators.h"

#include <algorithm>

namespace Host
{
namespace
{

constexpr int kFullLevel = 255;

void Paint(const Zeph_Image& outImage, const Painter& inPainter, std::int64_t inFrame, bool inHasAlpha)
{
    for (int y = 0; y < outImage.mHeight; ++y)
    {
        std::uint8_t* sample = outImage.Row(y);
        for (int x = 0; x < outImage.mWidth; ++x)
        {
            const Color color = inPainter(x, y, inFrame);
            // The order is that of the bytes in memory. Levels out of range are clamped, so 300 is
            // stored as 255 and -5 as 0.
            for (const int level : {color.mBlue, color.mGreen, color.mRed, inHasAlpha ? color.mAlpha : kFullLevel})
                *sample++ = static_cast<std::uint8_t>(std::clamp(level, 0, kFullLevel));
        }
    }
}

Result CreateFrame(const VideoFormat& inFormat, PixelFormat inPixelFormat, Tavi::VideoFrameRef& outFrame)
{
    return Nilo::CreateVideoFrame(outFrame, inPixelFormat, inFormat.mWidth, inFormat.mHeight,
                                  inFormat.mPixelAspectRatio);
}

} // namespace

MediaRef CreateDrawnMedia(const FrameSet& inFrames, Painter inPainter, const MediaSettings& inSettings)
{
    // Holds copies of the frame set and the painter, since it is called after this function has
    // returned. The rectangle is ignored: the whole frame is always painted.
    const auto draw = [inFrames, painter = std::move(inPainter)](std::int64_t inFrame, PixelFormat inFormat,
                                                                 const Rect&, Tavi::VideoFrameRef& outFrame) {
        if (const Result result = CreateFrame(inFrames.mFormat, kPixelFormat_BGRA_4444_8u, outFrame); Failed(result))
            return result;
        Paint(Nilo::WritePixels(outFrame), painter, inFrame, inFrames.mAlpha != kAlphaChannel_None);
        if (inFormat == kPixelFormat_BGRA_4444_8u)
            return kResultOK;

        // Keeps hold of the painted frame, because outFrame is about to receive the converted one.
        const Tavi::VideoFrameRef painted = outFrame;
        const Result result = CreateFrame(inFrames.mFormat, inFormat, outFrame);
        return Failed(result) ? result
                              : Nilo::VideoFrameManipulators::CopyFrame(painted, outFrame, kRenderQuality_High);
    };
    return CreateMedia(CreateFrameSource(inFrames, draw), inSettings);
}

MediaRef CreateColorMedia(const VideoFormat& inFormat, Color inColor)
{
    // An alpha of 255 needs no channel; 254 already does.
    const AlphaChannel alpha = inColor.mAlpha < kFullLevel ? kAlphaChannel_Straight : kAlphaChannel_None;
    return CreateDrawnMedia({.mFormat = inFormat, .mAlpha = alpha},
                            [inColor](int, int, std::int64_t) { return inColor; });
}

} // namespace Host
