/*
 * Paints captions and test patterns in code and hands them out as video frames. LoadImageW makes a
 * BGRA 8-bit frame and wraps its pixels in a Canvas, whose coordinates run from 0 to 1, so that
 * one description of a picture fits any frame size. Draw picks the picture, and its helpers build
 * it from filled boxes. When another pixel format is wanted, the finished painting is copied into
 * a second frame.
 */
#include "KorvFoundation/StaticImageFactory.h"

#include "Nilo/VideoFrameManipulators.h"

#include <algorithm>
#include <cmath>

namespace Korv
{

using namespace Tavi::Vocabulary;

namespace
{

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kAmber = 0xE8B020;
constexpr std::uint32_t kRed = 0xB81820;

// Copies the level into the three colour bytes: 51, or 0x33, gives 0x333333. A level above 255
// would carry into the next byte.
constexpr std::uint32_t Grey(std::uint32_t inLevel)
{
    return inLevel * 0x010101;
}

/// Paints opaque boxes on a BGRA 8-bit image, in units of its size.
class Canvas
{
public:
    // The pixel aspect ratio counts, so 1440 by 1080 with pixels of 4:3 has the same shape, about
    // 1.78, as 1920 by 1080 with square ones.
    Canvas(const Zeph_Image& inImage, PixelAspectRatio inRatio)
        : mImage(inImage), mShape(inImage.mWidth * inRatio.AsDouble() / inImage.mHeight)
    {
    }

    /// The picture's width over its height.
    double GetShape() const { return mShape; }

    void Fill(std::uint32_t inColor) const { Fill(0, 0, 1, 1, inColor); }

    void Fill(double inLeft, double inTop, double inWidth, double inHeight, std::uint32_t inColor) const
    {
        const auto [left, right] = ToPixels(inLeft, inWidth, mImage.mWidth);
        const auto [top, bottom] = ToPixels(inTop, inHeight, mImage.mHeight);
        // The alpha of 0xFF sits in the top byte, which comes last in little-endian memory, as
        // BGRA needs.
        for (std::int32_t y = top; y < bottom; ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(mImage.Row(y)) + left, right - left, 0xFF000000 | inColor);
    }

private:
    // Rounds both edges rather than the length, so that boxes sharing an edge neither overlap nor
    // leave a gap. Seven bars on 100 pixels have edges at 0, 14, 29 and 43, and so on, which makes
    // the first three 14, 15 and 14 pixels wide.
    static std::pair<std::int32_t, std::int32_t> ToPixels(double inStart, double inLength, std::int32_t inSize)
    {
        // The nudge keeps two boxes that meet on a pixel's centre from both leaving it out.
        const auto round = [=](double inPlace) {
            // Clamping comes before the truncating cast, so a box that runs off the image is cut
            // at its border and Fill stays inside the rows.
            return static_cast<std::int32_t>(std::clamp<double>(inPlace * inSize + 0.5001, 0, inSize));
        };
        return {round(inStart), round(inStart + inLength)};
    }

    Zeph_Image mImage;
    double mShape;
};

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = kGlyphWidth + 1;

/// The letters that the captions use, a row of dots to each byte.
constexpr std::string_view kLetters = "ADEFGILMNOP";
// In the order of kLetters, since a letter's index there selects its entry here. A caption with a
// new letter needs an addition to both.
constexpr std::uint8_t kGlyphs[][kGlyphHeight] = {
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10},
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11},
    {0x11, 0x19, 0x19, 0x15, 0x13, 0x13, 0x11}, {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}};

/// "MEDIA" above the word, centred on a plain ground.
void DrawCaption(const Canvas& inCanvas, std::string_view inWord, std::uint32_t inInk, std::uint32_t inGround)
{
    // A dot is 1/36 of the height on wide pictures. Below a shape of 5:3 it shrinks with the width
    // to 1/60 of it, so that "PENDING", 41 dots wide, still fits.
    const double dotHeight = std::min(1.0, inCanvas.GetShape() * 0.6) / 36;
    const double dotWidth = dotHeight / inCanvas.GetShape();
    const auto drawLine = [&](std::string_view inText, double inTop) {
        // The gap after the last letter is not counted: seven letters take 7 * 6 - 1 = 41 dots and
        // start 20.5 dots left of the centre.
        double left = 0.5 - dotWidth * (inText.size() * kGlyphAdvance - 1) / 2;
        for (const char letter : inText)
        {
            // The highest of a row's five bits is its left column.
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int column = 0; column < kGlyphWidth; ++column)
                    if (kGlyphs[kLetters.find(letter)][row] >> (kGlyphWidth - 1 - column) & 1)
                        inCanvas.Fill(left + column * dotWidth, inTop + row * dotHeight, dotWidth, dotHeight, inInk);
            left += kGlyphAdvance * dotWidth;
        }
    };
    inCanvas.Fill(inGround);
    // This line ends 1.5 dots above the middle and the next starts 1.5 dots below it, which leaves
    // three dots between them.
    drawLine("MEDIA", 0.5 - (kGlyphHeight + 1.5) * dotHeight);
    drawLine(inWord, 0.5 + 1.5 * dotHeight);
}

void DrawBars(const Canvas& inCanvas, std::initializer_list<std::uint32_t> inColors)
{
    const double width = 1.0 / inColors.size();
    for (std::size_t bar = 0; bar < inColors.size(); ++bar)
        inCanvas.Fill(bar * width, 0, width, 1, inColors.begin()[bar]);
}

/// Sixteen by nine boxes on a ground: every other cell, or each cell short of a thin border.
void DrawCells(const Canvas& inCanvas, std::uint32_t inInk, std::uint32_t inGround, int inStep, double inBorder)
{
    constexpr int kColumns = 16;
    constexpr int kRows = 9;
    inCanvas.Fill(inGround);
    // A step of 2 starts odd rows at column 1, which staggers the boxes; a step of 1 fills each
    // cell. A border of 0.04 leaves a box 0.92 of its cell, with 0.08 of a cell between
    // neighbours.
    for (int row = 0; row < kRows; ++row)
        for (int column = row % inStep; column < kColumns; column += inStep)
            inCanvas.Fill((column + inBorder) / kColumns, (row + inBorder) / kRows, (1 - 2 * inBorder) / kColumns,
                          (1 - 2 * inBorder) / kRows, inInk);
}

// False for a value outside the enumeration, which LoadImageW turns into null.
bool Draw(const Canvas& inCanvas, StaticImage inImage)
{
    switch (inImage)
    {
    case kStaticImage_MediaPending:
        DrawCaption(inCanvas, "PENDING", kBlack, kAmber);
        return true;
    case kStaticImage_MediaOffline:
        DrawCaption(inCanvas, "OFFLINE", kWhite, kRed);
        return true;
    case kStaticImage_ColorBars:
        DrawBars(inCanvas, {0xBFBFBF, 0xBFBF00, 0x00BFBF, 0x00BF00, 0xBF00BF, 0xBF0000, 0x0000BF});
        return true;
    case kStaticImage_GreySteps:
        DrawBars(inCanvas, {kBlack, Grey(51), Grey(102), Grey(153), Grey(204), kWhite});
        return true;
    case kStaticImage_Checkerboard:
        DrawCells(inCanvas, Grey(204), Grey(128), 2, 0);
        return true;
    case kStaticImage_Crosshatch:
        DrawCells(inCanvas, kBlack, kWhite, 1, 0.04);
        return true;
    }
    return false;
}

} // namespace

Tavi::VideoFrameRef StaticImageFactory::LoadImageW(StaticImage inImage, std::uint32_t inWidth, std::uint32_t inHeight,
                                                   PixelFormat inFormat, PixelAspectRatio inRatio,
                                                   RenderQuality inQuality)
{
    Tavi::VideoFrameRef drawn;
    // The order matters: the canvas is built only once the frame exists.
    if (Failed(Nilo::CreateVideoFrame(drawn, kPixelFormat_BGRA_4444_8u, inWidth, inHeight, inRatio)) ||
        !Draw(Canvas(Nilo::WritePixels(drawn), inRatio), inImage))
        return nullptr;
    // True of each picture, since its ground or its bars cover the whole frame with an alpha of
    // 0xFF.
    drawn->NotifyOpaque();
    if (inFormat == kPixelFormat_BGRA_4444_8u || inFormat == kPixelFormat_Any)
        return drawn;

    Tavi::VideoFrameRef converted;
    // The quality matters only for this conversion; the painting itself does not depend on it.
    if (Failed(Nilo::CreateVideoFrame(converted, inFormat, inWidth, inHeight, inRatio)) ||
        Failed(Nilo::VideoFrameManipulators::CopyFrame(drawn, converted, inQuality)))
        return nullptr;
    return converted;
}

} // namespace Korv
