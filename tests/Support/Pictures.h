#pragma once

#include "Nilo/VideoFrame.h"

#include <functional>
#include <gtest/gtest.h>

/// Making pictures and looking at them. Coordinates run from the top left, whatever the format.
namespace Testing
{

/// 8-bit levels, with straight alpha.
struct Color
{
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;

    constexpr Color WithAlpha(int inAlpha) const { return {mRed, mGreen, mBlue, inAlpha}; }
    constexpr bool operator==(const Color&) const = default;
};

void PrintTo(const Color& inColor, std::ostream* outText);

constexpr Color Grey(int inLevel)
{
    return {inLevel, inLevel, inLevel};
}

inline constexpr Color kBlack = Grey(0);
inline constexpr Color kWhite = Grey(255);
inline constexpr Color kRed{255, 0, 0};
inline constexpr Color kGreen{0, 255, 0};
inline constexpr Color kBlue{0, 0, 255};
inline constexpr Color kClear{0, 0, 0, 0};

using Painter = std::function<Color(int inX, int inY)>;

/// A progressive frame of square pixels, without the shared mark.
Tavi::VideoFrameRef MakeFrame(int inWidth, int inHeight, const Painter& inPainter,
                              qelmediatypes::PixelFormat inFormat = qelmediatypes::kPixelFormat_BGRA_4444_8u);
Tavi::VideoFrameRef MakeFrame(int inWidth, int inHeight, Color inColor,
                              qelmediatypes::PixelFormat inFormat = qelmediatypes::kPixelFormat_BGRA_4444_8u);

/// A frame of the same picture, with its field type, whose pixels are copied from the painted one when they are first
/// needed, or a few rows at a time as a drawing reads them. inBeforeMaking runs each time that rows are made, and may
/// throw as a reader does that finds its samples gone.
Tavi::VideoFrameRef MadeWhenNeeded(
    const Tavi::VideoFrameRef& inPainted, std::function<void()> inBeforeMaking = [] {});

/// One colour in each field.
Painter Fields(Color inUpper, Color inLower);

/// Throws for a null frame or a place outside it.
Color ColorAt(const Tavi::VideoFrameRef& inFrame, int inX, int inY);

/// In levels of any channel. Two wholly transparent pixels are alike whatever their colours.
int Difference(Color inA, Color inB);

/// Throws unless both are of one size.
int LargestDifference(const Tavi::VideoFrameRef& inA, const Tavi::VideoFrameRef& inB);

/// For EXPECT_TRUE. Shows names the first pixel that is off, and is false for a null frame.
testing::AssertionResult IsNear(Color inActual, Color inExpected, int inTolerance = 1);
testing::AssertionResult Shows(const Tavi::VideoFrameRef& inFrame, const Painter& inExpected, int inTolerance = 1);
testing::AssertionResult Shows(const Tavi::VideoFrameRef& inFrame, Color inExpected, int inTolerance = 1);

/// For looking at a picture while working on a test.
void WritePNG(const Tavi::VideoFrameRef& inFrame, const std::string& inPath);

} // namespace Testing
