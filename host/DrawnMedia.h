#pragma once

#include "host/FrameSource.h"
#include "host/Media.h"

namespace Host
{

/// Levels from 0 to 255.
struct Color
{
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;
};

/// A pixel's colour, with x and y from the top left. It gives the same answer every time, on any thread.
using Painter = std::function<Color(int inX, int inY, std::int64_t inFrame)>;

/// The painter's alpha counts only when the frames are said to have one.
MediaRef CreateDrawnMedia(const FrameSet& inFrames, Painter inPainter, const MediaSettings& inSettings = {});

/// A still of one colour. An opaque one serves as the medium of an adjustment layer.
MediaRef CreateColorMedia(const VideoFormat& inFormat, Color inColor);

} // namespace Host
