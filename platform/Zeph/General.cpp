/*
 * Carries out whole-picture operations a row at a time: ReadRow brings a row into a float working
 * space, the arithmetic happens there, and WriteRow stores the result. Changes to single pixels go
 * through ChangePixels, while resampling and weighted sums build on AddRow. Mixing needs colours
 * weighed by alpha, but changes to alpha need them straight, so the space is chosen by operation.
 * Sums carries its state from AddToSums to WriteSums.
 */
#include "Zeph/General.h"

#include "Zeph/FloatRows.h"
#include "Zeph/Planar.h"

#include <algorithm>

namespace Zeph::General
{
namespace
{

// The destination gives the size, so the source must be at least as large. A row is read whole
// before it is written, which lets ChangeAlpha pass one image as both.
template <class Change>
void ChangePixels(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, WorkingSpace inSpace,
                  Change inChange)
{
    std::vector<Pixel> row(inDestination.mWidth);
    for (std::int32_t y = 0; y < inDestination.mHeight; ++y)
    {
        ReadRow(inSource, 0, y, inSpace, row);
        std::ranges::transform(row, row.begin(), inChange);
        WriteRow(inDestination, 0, y, inSpace, row);
    }
}

WorkingSpace StraightSpaceOf(Zeph_PixelFormat inFormat)
{
    return {WorkingSpace::Of(inFormat).mIsLinear, false};
}

/// The colour of a pixel that was mixed over the matte in its alpha's share.
Pixel RemoveMatteFrom(const Pixel& inPixel, const Pixel& inMatte)
{
    const float alpha = inPixel.mAlpha;
    // Solves c = f × a + m × (1 - a) for f. With c 0.75, a matte of 1 and alpha 0.5, it gives
    // (0.75 - 0.5) / 0.5 = 0.5. At alpha 0 nothing of f is left in c.
    return alpha > 0 ? ((inPixel + inMatte * (alpha - 1)) * (1 / alpha)).WithAlpha(alpha) : Pixel{};
}

/// Adds a row of the image, read through the buffer, to the sums of as many pixels.
void AddRow(const Zeph_ConstImage& inImage, std::int32_t inY, WorkingSpace inSpace, float inWeight,
            std::span<Pixel> ioBuffer, std::span<Pixel> ioSum)
{
    // A filter pads its shorter runs with taps of weight 0, whose rows need not be read.
    if (inWeight == 0)
        return;
    ReadRow(inImage, 0, inY, inSpace, ioBuffer);
    for (std::size_t x = 0; x < ioSum.size(); ++x)
        ioSum[x] = ioSum[x] + ioBuffer[x] * inWeight;
}

/// The sums of a row, which are pixels in the destination's space for mixing.
std::span<Pixel> PixelsOf(const Sums& inSums, std::int32_t inY)
{
    return {inSums.Row<Pixel>(inY), static_cast<std::size_t>(inSums.GetWidth())};
}

/// A weighted sum of rows.
class RowSum
{
public:
    RowSum(std::int32_t inWidth, WorkingSpace inSpace) : mSpace(inSpace), mRow(inWidth), mSum(inWidth) {}

    void Clear() { std::ranges::fill(mSum, Pixel{}); }

    void Add(const Zeph_ConstImage& inImage, std::int32_t inY, float inWeight)
    {
        AddRow(inImage, inY, mSpace, inWeight, mRow, mSum);
    }

    // Hands out the sums themselves. WriteRow spoils them, so Clear must come before the next row
    // is added.
    std::span<Pixel> Get() { return mSum; }

private:
    WorkingSpace mSpace;
    std::vector<Pixel> mRow;
    std::vector<Pixel> mSum;
};

// Halves round up: inputs 1, 1, 2 and 2 make (6 + 2) / 4 = 2. The divisor follows from the rows
// passed in, of which there must be at least one.
void TakeBoxMeans(std::span<const std::uint8_t* const> inRows, std::int32_t inFactor, std::uint8_t* outRow,
                  std::ptrdiff_t inCount)
{
    const auto count = static_cast<std::int32_t>(inRows.size()) * inFactor;
    for (std::ptrdiff_t x = 0; x < inCount; ++x)
    {
        std::int32_t sum = 0;
        for (const std::uint8_t* row : inRows)
            for (std::int32_t i = 0; i < inFactor; ++i)
                sum += row[x * inFactor + i];
        outRow[x] = static_cast<std::uint8_t>((sum + count / 2) / count);
    }
}

} // namespace

void Convert(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination)
{
    // Flattening happens in the source's light, as it does in Flatten.
    const bool flattens = inDestination.mFormat & kZeph_Packed;
    // Colours weighed by alpha and then declared opaque are the picture over black. Otherwise the
    // pixels stay in the source's own space, and WriteRow makes whatever change the destination
    // needs.
    const auto space = flattens ? WorkingSpace::ForMixing(inSource.mFormat) : WorkingSpace::Of(inSource.mFormat);
    ChangePixels(inSource, inDestination, space,
                 [=](const Pixel& inPixel) { return flattens ? inPixel.WithAlpha(1) : inPixel; });
}

void ConvertPlanar(const Zeph_PlanarImage& inSource, std::int32_t inReduction, std::int32_t inTop,
                   const Zeph_Image& inRows)
{
    const std::int32_t width = inRows.mWidth;
    std::vector<std::array<std::uint8_t, 4>> pixels(width);
    const Zeph_ConstImage interleaved{reinterpret_cast<const std::uint8_t*>(pixels.data()), 0, width, 1,
                                      InterleavedFormatOf(inSource)};
    PlanarRows rows(inSource, inReduction, TakeBoxMeans);
    // Subsampled chroma is looked up by the shift: with 1, pixels 4 and 5 both take sample 2.
    const int shift = rows.IsSubsampled() ? inSource.mChromaShiftX : 0;
    for (std::int32_t y = 0; y < inRows.mHeight; ++y)
    {
        const PlanarRow row = rows.Read(inTop + y);
        for (std::int32_t x = 0; x < width; ++x)
            pixels[x] = {row.mCr[x >> shift], row.mCb[x >> shift], row.mY[x], 255};
        Convert(interleaved, inRows.Area({0, y, width, y + 1}));
    }
}

void ConvertPlanar(const Zeph_PlanarImage& inSource, const Zeph_Image& inDestination)
{
    ConvertPlanar(inSource, ReductionOf(inSource, inDestination.mWidth, inDestination.mHeight), 0, inDestination);
}

// Works down first, then across: the source rows under the window are summed into one row of the
// source's width, which is then filtered to the destination's. The filters must have been made for
// the sizes of these two images, as their indices are used unchecked.
void Resample(const Zeph_ConstImage& inSource, const Filter& inAcross, const Filter& inDown,
              const Zeph_Image& inDestination)
{
    const auto space = WorkingSpace::ForMixing(inSource.mFormat);
    RowSum sum(inSource.mWidth, space);
    std::vector<Pixel> row(inDestination.mWidth);
    for (std::int32_t y = 0; y < inDestination.mHeight; ++y)
    {
        sum.Clear();
        for (std::int32_t tap = 0; tap < inDown.GetTapCount(); ++tap)
            sum.Add(inSource, inDown.GetFirstInputs()[y] + tap, inDown.GetWeights(tap)[y]);

        std::ranges::fill(row, Pixel{});
        for (std::int32_t tap = 0; tap < inAcross.GetTapCount(); ++tap)
            for (std::int32_t x = 0; x < inDestination.mWidth; ++x)
                row[x] = row[x] + sum.Get()[inAcross.GetFirstInputs()[x] + tap] * inAcross.GetWeights(tap)[x];
        WriteRow(inDestination, 0, y, space, row);
    }
}

void Accumulate(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination)
{
    const auto space = WorkingSpace::ForMixing(inDestination.mFormat);
    RowSum sum(inDestination.mWidth, space);
    for (std::int32_t y = 0; y < inDestination.mHeight; ++y)
    {
        sum.Clear();
        for (const Zeph_WeightedImage& source : inSources)
            sum.Add(source.mImage, y, static_cast<float>(source.mWeight));
        WriteRow(inDestination, 0, y, space, sum.Get());
    }
}

void AddToSums(std::span<const Zeph_WeightedImage> inSources, Sums& ioSums)
{
    // Allocated before a sum changes, so that a std::bad_alloc here leaves the sums as they were.
    // They are added to and not cleared, so sources may come over several calls.
    std::vector<Pixel> row(ioSums.GetWidth());
    for (std::int32_t y = 0; y < ioSums.GetHeight(); ++y)
        for (const auto& [image, weight] : inSources)
            AddRow(image, y, WorkingSpace::ForMixing(ioSums.mFormat), static_cast<float>(weight), row,
                   PixelsOf(ioSums, y));
    ioSums.mIsStarted = true;
}

void WriteSums(const Sums& inSums, const Zeph_Image& inDestination)
{
    std::vector<Pixel> row(inSums.GetWidth());
    for (std::int32_t y = 0; y < inSums.GetHeight(); ++y)
    {
        // WriteRow spoils its pixels, so it gets a copy and the sums can still be added to.
        std::ranges::copy(PixelsOf(inSums, y), row.begin());
        WriteRow(inDestination, 0, y, WorkingSpace::ForMixing(inSums.mFormat), row);
    }
}

void Flatten(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, float inOpacity)
{
    ChangePixels(inSource, inDestination, WorkingSpace::ForMixing(inSource.mFormat),
                 [=](const Pixel& inPixel) { return (inPixel * inOpacity).WithAlpha(1); });
}

void RemoveMatte(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, Pixel inMatte)
{
    // Relabelled as straight so that ReadRow gives the colours as stored. Those of a premultiplied
    // format would otherwise be divided by alpha before the matte is taken away.
    ChangePixels(inSource.WithAlpha(kZeph_StraightAlpha), inDestination, StraightSpaceOf(inSource.mFormat),
                 [=](const Pixel& inPixel) { return RemoveMatteFrom(inPixel, inMatte); });
}

bool IsAlphaInUse(const Zeph_ConstImage& inImage)
{
    std::array<Pixel, 256> pixels;
    for (std::int32_t y = 0; y < inImage.mHeight; ++y)
        for (std::int32_t x = 0; x < inImage.mWidth; x += pixels.size())
        {
            const auto run = std::span(pixels).first(std::min<std::size_t>(pixels.size(), inImage.mWidth - x));
            ReadRow(inImage, x, y, WorkingSpace::Of(inImage.mFormat), run);
            if (!std::ranges::all_of(run, [](const Pixel& inPixel) { return inPixel.mAlpha >= 1; }))
                return true;
        }
    return false;
}

// Straight colours stay put while alpha changes, and a premultiplied format weighs them anew on
// writing: colour 0.2 at alpha 0.25 is 0.8 when straight, and after inverting is stored as 0.6 at
// alpha 0.75.
void ChangeAlpha(const Zeph_Image& inImage, AlphaChange inChange)
{
    ChangePixels(inImage, inImage, StraightSpaceOf(inImage.mFormat), [=](const Pixel& inPixel) {
        return inPixel.WithAlpha(inChange == AlphaChange::Invert ? 1 - inPixel.mAlpha : 1);
    });
}

} // namespace Zeph::General
