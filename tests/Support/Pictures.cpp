/*
 * Paints frames from a function of x and y, and reads frames back to compare them with colours,
 * painters or other frames. Both directions go through Bitmap, a packed BGRA buffer with the top
 * row first, and Zeph_Convert translates between it and the frame's own format. Comparisons
 * therefore work across pixel formats, with a tolerance for what conversion rounds away. Helpers
 * that cannot do their work throw, while the assertion helpers return a result that says what
 * differs.
 */
#include "Support/Pictures.h"

#include "qelcore/Contract.h"

#include <png.h>

namespace Testing
{

using namespace Tavi::Vocabulary;
using Tavi::VideoFrameRef;

namespace
{

void Check(bool inCondition, const char* inComplaint)
{
    if (!inCondition)
        throw std::runtime_error(inComplaint);
}

/// BGRA 8-bit, top row first.
struct Bitmap
{
    Bitmap(int inWidth, int inHeight) : mWidth(inWidth), mHeight(inHeight), mBytes(std::size_t{4} * inWidth * inHeight)
    {
    }

    // Converts from whatever format the image has, so the rest of the code only deals with BGRA
    // bytes.
    explicit Bitmap(const Zeph_ConstImage& inImage) : Bitmap(inImage.mWidth, inImage.mHeight)
    {
        Check(Succeeded(Zeph_Convert(inImage, AsImage(), kRenderQuality_High)), "The frame cannot be read.");
    }

    // Widening to size_t first keeps the product out of int. In a bitmap 16 wide, pixel (3, 2)
    // starts at byte 4 * (2 * 16 + 3) = 140.
    std::uint8_t* Bytes(int inX, int inY) { return mBytes.data() + 4 * (std::size_t{1} * inY * mWidth + inX); }
    // Describes the same bytes from the bottom row up, by starting at the last row with a negative
    // row step. At 16 by 12 it starts at byte 704 and steps by -64, which reaches byte 0 at the
    // top row.
    Zeph_Image AsImage() { return {Bytes(0, mHeight - 1), -4 * mWidth, mWidth, mHeight, kZeph_BGRA_8u}; }

    Color At(int inX, int inY)
    {
        const std::uint8_t* const bytes = Bytes(inX, inY);
        return {bytes[2], bytes[1], bytes[0], bytes[3]};
    }

    int mWidth;
    int mHeight;
    std::vector<std::uint8_t> mBytes;
};

} // namespace

void PrintTo(const Color& inColor, std::ostream* outText)
{
    *outText << "rgba(" << inColor.mRed << ", " << inColor.mGreen << ", " << inColor.mBlue << ", " << inColor.mAlpha
             << ')';
}

// The painter is called once for each pixel, row by row from the top, and the bytes are written in
// that same order. Levels must lie within 0 to 255, since the cast keeps only the low eight bits:
// 256 would be stored as 0.
VideoFrameRef MakeFrame(int inWidth, int inHeight, const Painter& inPainter, PixelFormat inFormat)
{
    VideoFrameRef frame;
    Check(Succeeded(Nilo::CreateVideoFrame(frame, inFormat, inWidth, inHeight, kPixelAspectRatio_Square)),
          "The frame cannot be made.");
    Bitmap bitmap(inWidth, inHeight);
    std::uint8_t* byte = bitmap.Bytes(0, 0);
    for (int y = 0; y < inHeight; ++y)
        for (int x = 0; x < inWidth; ++x)
        {
            const Color color = inPainter(x, y);
            for (const int level : {color.mBlue, color.mGreen, color.mRed, color.mAlpha})
                *byte++ = static_cast<std::uint8_t>(level);
        }
    Check(Succeeded(Zeph_Convert(bitmap.AsImage(), Nilo::WritePixels(frame), kRenderQuality_High)),
          "The frame cannot be filled.");
    return frame;
}

VideoFrameRef MakeFrame(int inWidth, int inHeight, Color inColor, PixelFormat inFormat)
{
    return MakeFrame(inWidth, inHeight, Fields(inColor, inColor), inFormat);
}

VideoFrameRef MadeWhenNeeded(const VideoFrameRef& inPainted, std::function<void()> inBeforeMaking)
{
    VideoFrameRef frame;
    const Rect bounds = inPainted->GetBounds();
    // The lambda holds a reference to the painted frame, which keeps it alive for as long as rows
    // may still be asked for. As before() comes first, a throw from it leaves the requested rows
    // unwritten.
    const Nilo::RowMaker copy = [inPainted, before = std::move(inBeforeMaking)](std::int32_t inTop,
                                                                                const Zeph_Image& inRows) {
        before();
        // The rows asked for are cut from the same height in the painted frame: three rows from
        // top 4 are read from rows 4, 5 and 6.
        const Zeph_ConstImage rows =
            Nilo::ReadPixels(inPainted).Area({0, inTop, inRows.mWidth, inTop + inRows.mHeight});
        QEL_ENSURE(Succeeded(Zeph_Convert(rows, inRows, kRenderQuality_High)));
    };
    QEL_ENSURE(Succeeded(Nilo::CreateVideoFrameFromRows(frame, inPainted->GetPixelFormat(), bounds.Width(),
                                                        bounds.Height(), inPainted->GetPixelAspectRatio(), copy)));
    frame->SetFieldType(inPainted->GetFieldType());
    // As a reader that knows its samples have no alpha says so.
    if (!inPainted->IsAlphaInUse())
        frame->NotifyOpaque();
    return frame;
}

// Row 0 is the top one, so the even rows make up the upper field. Two equal colours give a plain
// picture, which is how the overloads that take a single colour use it.
Painter Fields(Color inUpper, Color inLower)
{
    return [=](int, int inY) { return inY % 2 == 0 ? inUpper : inLower; };
}

Color ColorAt(const VideoFrameRef& inFrame, int inX, int inY)
{
    const Zeph_ConstImage image = Nilo::ReadPixels(inFrame);
    Check(inX >= 0 && inX < image.mWidth && inY >= 0 && inY < image.mHeight, "The pixel is outside the frame.");
    // The area starts at an even x because some formats share colour samples between two
    // neighbours, and a cut through such a pair would lose them. For x = 5 it covers columns 4 and
    // 5 and reads the second; for x = 4 it covers column 4 alone.
    return Bitmap(image.Area({inX & ~1, inY, inX + 1, inY + 1})).At(inX & 1, 0);
}

int Difference(Color inA, Color inB)
{
    if (inA.mAlpha == 0 && inB.mAlpha == 0)
        return 0;
    // The largest gap in a single channel counts, not the sum: (255, 0, 0) against (250, 3, 0)
    // gives 5. If just one of the two is transparent, the gap in alpha counts as well.
    return std::max({std::abs(inA.mRed - inB.mRed), std::abs(inA.mGreen - inB.mGreen), std::abs(inA.mBlue - inB.mBlue),
                     std::abs(inA.mAlpha - inB.mAlpha)});
}

int LargestDifference(const VideoFrameRef& inA, const VideoFrameRef& inB)
{
    Bitmap a(Nilo::ReadPixels(inA));
    Bitmap b(Nilo::ReadPixels(inB));
    Check(a.mWidth == b.mWidth && a.mHeight == b.mHeight, "The frames differ in size.");
    int largest = 0;
    // Equal bytes mean no difference, which spares the walk over the pixels.
    if (a.mBytes != b.mBytes)
        for (int y = 0; y < a.mHeight; ++y)
            for (int x = 0; x < a.mWidth; ++x)
                largest = std::max(largest, Difference(a.At(x, y), b.At(x, y)));
    return largest;
}

testing::AssertionResult IsNear(Color inActual, Color inExpected, int inTolerance)
{
    if (Difference(inActual, inExpected) <= inTolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(inActual) << " is not within " << inTolerance << " of "
                                       << testing::PrintToString(inExpected);
}

// The scan goes row by row from the top left and stops at the first pixel beyond the tolerance.
// IsNear then repeats that comparison to word the failure, and the place is added to its message.
testing::AssertionResult Shows(const VideoFrameRef& inFrame, const Painter& inExpected, int inTolerance)
{
    if (!inFrame)
        return testing::AssertionFailure() << "there is no frame";
    Bitmap bitmap(Nilo::ReadPixels(inFrame));
    for (int y = 0; y < bitmap.mHeight; ++y)
        for (int x = 0; x < bitmap.mWidth; ++x)
            if (const Color expected = inExpected(x, y); Difference(bitmap.At(x, y), expected) > inTolerance)
                return IsNear(bitmap.At(x, y), expected, inTolerance) << " at (" << x << ", " << y << ')';
    return testing::AssertionSuccess();
}

testing::AssertionResult Shows(const VideoFrameRef& inFrame, Color inExpected, int inTolerance)
{
    return Shows(inFrame, Fields(inExpected, inExpected), inTolerance);
}

void WritePNG(const VideoFrameRef& inFrame, const std::string& inPath)
{
    const Bitmap bitmap(Nilo::ReadPixels(inFrame));
    png_image image{};
    // libpng refuses an image whose version is not set.
    image.version = PNG_IMAGE_VERSION;
    image.width = bitmap.mWidth;
    image.height = bitmap.mHeight;
    image.format = PNG_FORMAT_BGRA;
    // The zero after the pixels is the row stride, by which libpng takes the rows as packed and
    // top first, just as Bitmap stores them.
    Check(png_image_write_to_file(&image, inPath.c_str(), 0, bitmap.mBytes.data(), 0, nullptr),
          "The file cannot be written.");
}

} // namespace Testing
