#pragma once

#include "Tavi/VideoFrame.h"

namespace Korv
{

enum StaticImage : std::uint32_t
{
    kStaticImage_MediaPending = 1,
    kStaticImage_MediaOffline = 2,
    kStaticImage_ColorBars = 3,
    kStaticImage_GreySteps = 4,
    kStaticImage_Checkerboard = 5,
    kStaticImage_Crosshatch = 6
};

class StaticImageFactory
{
public:
    /// Null for an unknown image, or when the frame cannot be made.
    static Tavi::VideoFrameRef LoadImageW(StaticImage inImage, std::uint32_t inWidth, std::uint32_t inHeight,
                                          qelmediatypes::PixelFormat inFormat, qelmediatypes::PixelAspectRatio inRatio,
                                          qelmediatypes::RenderQuality inQuality);
};

} // namespace Korv
