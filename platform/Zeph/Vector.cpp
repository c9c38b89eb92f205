/*
 * Converts, resamples, mixes and draws images row by row through the table of kernels that
 * GetRowKernels gives. Most work passes through one path: RowReader brings source rows into a
 * mixing format, a kernel combines them, and WriteRows converts the result if the destination has
 * another format. Entry points that can refuse test the formats first and answer false, nullptr or
 * an empty optional, which tells the caller that nothing was done here. The Prepare functions
 * return drawings that work on a band at a time and hold their own row buffers, so each thread
 * needs a copy. Running sums must be started by AddToSums before WriteSums reads them.
 */
#include "Zeph/Vector.h"

#include "Zeph/General.h"
#include "Zeph/Kernels/RowKernels.h"
#include "Zeph/PixelMemory.h"
#include "Zeph/WorkingMemory.h"

#include <hwy/cache_control.h>

#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <ranges>
#include <span>

namespace Zeph::Vector
{
namespace
{

constexpr Zeph_PixelFormat kLinearFormat = kZeph_32f | kZeph_Linear | kZeph_PremultipliedAlpha;
constexpr Zeph_PixelFormat kColorBits = kZeph_YUV | kZeph_BT709;

/// BGRA or VUYA, whichever holds the format's colours. The kernels mix pixels in these alone.
constexpr Zeph_PixelFormat MixingFormatOf(Zeph_PixelFormat inFormat)
{
    return kZeph_BGRA_8u | (inFormat & kColorBits);
}

bool CanMix(Zeph_PixelFormat inFormat)
{
    // True only for exactly BGRA or VUYA, with no other format bits set. There may be no kernels
    // at all, so this test, or CanRead, has to pass before the table is used without a check.
    return inFormat == MixingFormatOf(inFormat) && GetRowKernels();
}

bool CanRead(Zeph_PixelFormat inFormat)
{
    // Colour and byte order are masked out because the row conversion deals with both; only the
    // layout decides.
    const Zeph_PixelFormat layout = inFormat & ~(kColorBits | kZeph_Reversed);
    return (layout == kZeph_BGRA_8u || layout == kZeph_UYVY || layout == kZeph_YUYV) && GetRowKernels();
}

bool CanWrite(const Zeph_Image& inImage)
{
    // Packed formats store pixels in pairs, so a row of odd width would end in half a pair.
    return CanRead(inImage.mFormat) && !(inImage.mFormat & kZeph_Packed && inImage.mWidth % 2 != 0);
}

/// In the order of memory, which the processor reads ahead in.
auto RowsOf(const Zeph_ConstImage& inImage)
{
    // For a bottom-left origin and three rows this yields 2, 1, 0; otherwise 0, 1, 2. Code that
    // loops over it must not count on rising row numbers.
    const std::int32_t last = Zeph_IsOriginBottomLeft(inImage.mFormat) ? inImage.mHeight - 1 : 0;
    return std::views::iota(0, inImage.mHeight) |
           std::views::transform([=](std::int32_t inRow) { return std::abs(last - inRow); });
}

// Puts a colour transform into 16-bit whole numbers, or returns nothing if a channel could grow
// too large for them. Factors are stored as shares of kMostFactor, with 1 << 15 standing for the
// whole.
std::optional<FixedTransform> ToFixed(const ColorTransform& inTransform)
{
    constexpr float kWholeShare = 1 << 15;
    constexpr int kUnit = 1 << FixedTransform::kFractionBits;
    FixedTransform fixed{};
    for (std::size_t channel = 0; channel < inTransform.size(); ++channel)
    {
        const auto& factors = inTransform[channel];
        float most = std::abs(factors[3]);
        for (std::size_t i = 0; i < 3; ++i)
        {
            most += std::abs(factors[i]) * 255;
            fixed.mFactors[channel][i] =
                static_cast<std::int16_t>(std::lround(factors[i] / FixedTransform::kMostFactor * kWholeShare));
        }
        // The sum of the absolute terms at level 255 bounds the result and also each partial sum,
        // in whatever order the terms are added.
        if (most > FixedTransform::kMostSum)
            return std::nullopt;
        // The extra half unit turns a later dropping of the fraction bits into rounding: 10.6
        // becomes 11.1, whose whole part is 11.
        fixed.mConstants[channel] = static_cast<std::int16_t>(std::lround(factors[3] * kUnit) + kUnit / 2);
    }
    return fixed;
}

/// Both steps are affine, so black and one step along each channel tell all about them.
RowConversion MakeConversion(Zeph_PixelFormat inFrom, Zeph_PixelFormat inTo)
{
    // Goes from levels to RGB and back to levels, with a matrix only on a side that is YUV. When
    // both formats have the same colours the levels pass unchanged, and the conversion then
    // changes no more than the layout.
    const auto convert = [=](const Pixel& inLevels) {
        if ((inFrom & kColorBits) == (inTo & kColorBits))
            return inLevels;
        Pixel pixel = LevelsOf<std::uint8_t>(inFrom & kZeph_YUV).Decode(inLevels);
        pixel = inFrom & kZeph_YUV ? MatrixOf(inFrom).ToRGB(pixel) : pixel;
        pixel = inTo & kZeph_YUV ? MatrixOf(inTo).ToYUV(pixel) : pixel;
        return LevelsOf<std::uint8_t>(inTo & kZeph_YUV).Encode(pixel);
    };
    const Pixel origin = convert({});
    // A step of 256 levels loses fewer digits than a step of 1 when the origin is subtracted, and
    // dividing by a power of two adds no rounding.
    const auto slope = [&](const Pixel& inStep) { return (convert(inStep * 256) + origin * -1) * (1.0f / 256); };
    const Pixel first = slope({1, 0, 0});
    const Pixel second = slope({0, 1, 0});
    const Pixel third = slope({0, 0, 1});
    const auto factors = [&](float Pixel::*inChannel) {
        return std::array{first.*inChannel, second.*inChannel, third.*inChannel, origin.*inChannel};
    };
    // Each output channel gets its three factors followed by its constant, the order in which
    // ToFixed reads them.
    const ColorTransform transform{factors(&Pixel::mBlue), factors(&Pixel::mGreen), factors(&Pixel::mRed)};
    return {inFrom, inTo, transform, ToFixed(transform)};
}

using Row = std::vector<std::uint8_t>;

/// Gives the rows of an image in a mixing format: where they lie, or else converted.
class RowReader
{
public:
    RowReader(const Zeph_ConstImage& inImage, Zeph_PixelFormat inFormat)
        : mImage(inImage), mConversion(MakeConversion(inImage.mFormat, inFormat)),
          mConverted(inImage.mFormat == inFormat ? 0 : inImage.mWidth * kPixelBytes)
    {
    }

    // A converted row stays valid only until the next call, since the reader has one buffer. Code
    // that needs several rows at once therefore keeps a reader for each.
    const std::uint8_t* Read(std::int32_t inY)
    {
        if (mConverted.empty())
            return mImage.Row(inY);
        GetRowKernels()->mConvert(mImage.Row(inY), mConversion, mConverted.data(), mImage.mWidth);
        return mConverted.data();
    }

private:
    Zeph_ConstImage mImage;
    RowConversion mConversion;
    Row mConverted;
};

/// Has inMakeRow(y, row) make each row in a mixing format: in place, or else to be converted.
template <class MakeRow>
void WriteRows(const Zeph_Image& inImage, Zeph_PixelFormat inFormat, MakeRow inMakeRow)
{
    const RowConversion conversion = MakeConversion(inFormat, inImage.mFormat);
    // An empty buffer marks that the rows can be made directly in the destination, which saves
    // both the memory and the second pass.
    Row made(inImage.mFormat == inFormat ? 0 : inImage.mWidth * kPixelBytes);
    for (const std::int32_t y : RowsOf(inImage))
    {
        inMakeRow(y, made.empty() ? inImage.Row(y) : made.data());
        if (!made.empty())
            GetRowKernels()->mConvert(made.data(), conversion, inImage.Row(y), inImage.mWidth);
    }
}

/// Lays runs of a layer's pixels on the destination.
class Painter
{
public:
    static bool CanPaint(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, BlendMode inMode)
    {
        // The destination is read and written in place, so it must be in a mixing format already,
        // while the source may still be converted. Modes other than normal work on RGB, so they
        // rule out a YUV destination.
        const bool needsRGB = inMode != kBlendMode_Normal;
        return CanRead(inSource.mFormat) && CanMix(inDestination.mFormat) &&
               !(needsRGB && inDestination.mFormat & kZeph_YUV);
    }

    Painter(const Zeph_Image& inDestination, float inOpacity, BlendMode inMode)
        : mDestination(inDestination), mOpacity(inOpacity), mMode(inMode), mBlended(inDestination.mWidth * kPixelBytes)
    {
    }

    // The layer's pixels must be in the destination's format, and the run must lie within the row,
    // as mBlended holds just one destination row.
    void Paint(std::int32_t inX, std::int32_t inY, const std::uint8_t* inLayer, std::int32_t inCount)
    {
        std::uint8_t* const below = mDestination.Row(inY) + inX * kPixelBytes;
        if (mMode != kBlendMode_Normal)
        {
            // Blending needs the pixels below as they were, so its result goes to a separate
            // buffer before the layer is laid over them.
            GetRowKernels()->mBlend(inLayer, below, mMode, mBlended.data(), inCount);
            inLayer = mBlended.data();
        }
        GetRowKernels()->mOver(inLayer, mOpacity, below, inCount);
    }

private:
    Zeph_Image mDestination;
    float mOpacity;
    BlendMode mMode;
    Row mBlended;
};

/// The pixels that a warp gives a row, made in the first of the buffers.
const std::uint8_t* SampleLines(const Zeph_ConstImage& inSource, const WarpRow& inRow, std::array<Row, 3>& ioBuffers)
{
    // Without the filter the first run is the whole row and its share is 1, so the sampled pixels
    // are returned unmixed.
    const bool isFiltered = inRow.mLines[1].mShare > 0;
    std::array<WeightedRow, 3> lines{};
    for (std::size_t i = 0; i < (isFiltered ? lines.size() : 1); ++i)
    {
        const auto& [run, share] = inRow.mLines[i];
        // All buffers start at the left edge of the joint row. If that is 10 and a run starts at
        // 12, its pixels go in two pixels further on, and what the run does not reach must be
        // cleared to transparent, because the buffer still holds an earlier row.
        std::uint8_t* const pixels = ioBuffers[i].data();
        if (run.mCount < inRow.mCount)
            std::fill_n(pixels, inRow.mCount * kPixelBytes, 0);
        if (run.mCount > 0)
            GetRowKernels()->mSample(inSource, run, pixels + (run.mLeft - inRow.mLeft) * kPixelBytes, run.mCount);
        lines[i] = {pixels, share};
    }
    // The first buffer is both an input and the output here, so the mixing kernel has to cope with
    // working in place.
    if (isFiltered)
        GetRowKernels()->mMix(lines, ioBuffers[0].data(), inRow.mCount);
    return ioBuffers[0].data();
}

// Handles just one pair of formats, in either direction: 8-bit BGRA and premultiplied linear
// floats. Both images must have the same size, as rows are matched by number.
bool ChangeLight(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination)
{
    const bool toLinear = inSource.mFormat == kZeph_BGRA_8u && inDestination.mFormat == kLinearFormat;
    const bool fromLinear = inSource.mFormat == kLinearFormat && inDestination.mFormat == kZeph_BGRA_8u;
    if (!(toLinear || fromLinear) || !GetRowKernels())
        return false;
    const auto convert = toLinear ? GetRowKernels()->mToLinear : GetRowKernels()->mFromLinear;
    for (const std::int32_t y : RowsOf(inSource))
        convert(inSource.Row(y), inDestination.Row(y), inDestination.mWidth);
    return true;
}

/// From the bottom up, which is forward through a 4:4:4:4 image.
template <class Work>
void ForEachRow(const Shift& inShift, Work inWork)
{
    const Rect& area = inShift.mArea;
    // This return is needed: with a height of 0 and a step of 2, the remainder below is -1 and the
    // loop would still visit one row.
    if (area.Height() <= 0)
        return;
    // Starts on the last row that whole steps from the top can reach. For rows 4 to 9 with a step
    // of 2 that is 9 - 5 % 2 = 8, followed by 6 and 4, so a single field is never left.
    for (std::int32_t y = area.mBottom - 1 - (area.Height() - 1) % inShift.mRowStep; y >= area.mTop;
         y -= inShift.mRowStep)
        inWork(y, y - inShift.mOffset.mY);
}

// Draws one shifted layer in any blend mode that Painter accepts, converting source rows on the
// way if their format differs. The reader and the painter own their buffers, so a copy gets
// separate ones.
class ShiftDrawing final : public CopyableDrawing<ShiftDrawing>
{
public:
    ShiftDrawing(const Shift& inShift, float inOpacity, BlendMode inMode)
        : mShift(inShift), mPainter(inShift.mDestination, inOpacity, inMode),
          mReader(inShift.mSource, inShift.mDestination.mFormat)
    {
    }

    void Draw(const RowBand& inBand) override
    {
        const Shift rows = mShift.Within(inBand);
        const Rect& area = rows.mArea;
        ForEachRow(rows, [&](std::int32_t inY, std::int32_t inSourceY) {
            // The reader gives a whole source row, so the part left of the area is skipped. With
            // an offset of -4 and an area from 0, drawing starts at the fifth source pixel.
            mPainter.Paint(area.mLeft, inY, mReader.Read(inSourceY) + (area.mLeft - rows.mOffset.mX) * kPixelBytes,
                           area.Width());
        });
    }

private:
    Shift mShift;
    Painter mPainter;
    RowReader mReader;
};

/// The rows of a picture, or where they are made as they are drawn, those made last, in memory small enough to stay in
/// the processor's cache until they are drawn.
class PictureRows
{
public:
    /// Rows made at once: for several layers together, and the destination's, they fit in a core's own cache.
    static constexpr std::int32_t kRowsMadeAtOnce = 16;

    // Without a row source nothing is allocated and rows come straight from the picture.
    PictureRows(const Zeph_ConstImage& inPicture, const Zeph_RowSource* inSource)
        : mPicture(inPicture), mSource(inSource), mRowBytes(Zeph_BytesOfPixels(inPicture.mFormat, inPicture.mWidth)),
          mMade(inSource ? kRowsMadeAtOnce * mRowBytes : 0)
    {
    }

    /// The picture's rows from inTop, fewer than kRowsMadeAtOnce, are those that Row gives next.
    void Make(std::int32_t inTop, std::int32_t inCount)
    {
        if (!mSource)
            return;
        mTop = inTop;
        // The view is set again on each call. In a copied object it may still point into the
        // memory of the one it was copied from, so Make has to run before Row.
        mRows = {mMade.Get(), mRowBytes, mPicture.mWidth, inCount, mPicture.mFormat};
        mSource->MakeRows(inTop, mRows);
    }

    // Takes a row number of the picture in both cases; made rows are found by their distance from
    // the top of the last batch.
    const std::uint8_t* Row(std::int32_t inY) const { return mSource ? mRows.Row(inY - mTop) : mPicture.Row(inY); }

private:
    Zeph_ConstImage mPicture;
    const Zeph_RowSource* mSource;
    std::ptrdiff_t mRowBytes;
    WorkingMemory mMade;
    Zeph_Image mRows{};
    std::int32_t mTop = 0;
};

/// Shifts that read their sources in place, or make their rows as they go, and all draw one area, row by row.
class ShiftStackDrawing final : public CopyableDrawing<ShiftStackDrawing>
{
public:
    static bool CanDraw(const ShiftLayer& inLayer, const Rect& inArea)
    {
        // One kernel call lays all the layers on a destination row, so they must cover the same
        // area without skipping rows, and must already be in the destination's mixing format, as
        // nothing is converted here.
        const Shift& shift = inLayer.mShift;
        return shift.mArea == inArea && shift.mRowStep == 1 && shift.mSource.mFormat == shift.mDestination.mFormat &&
               CanMix(shift.mDestination.mFormat);
    }

    // There must be at least one layer, because drawing takes the area and the destination from
    // the first. Prepare makes sure of that.
    ShiftStackDrawing(std::span<const ShiftLayer> inLayers, const std::optional<Zeph_ConstImage>& inBelow,
                      const Zeph_RowSource* inBelowRows, bool inIsLast)
        : mLayers(inLayers.begin(), inLayers.end()), mIsLast(inIsLast), mRows(inLayers.size())
    {
        for (const auto& [shift, opacity, rows] : mLayers)
            mSources.emplace_back(shift.mSource, rows);
        if (inBelow)
            mBelow.emplace(*inBelow, inBelowRows);
    }

    void Draw(const RowBand& inBand) override
    {
        // The first layer can stand for all of them, since CanDraw demanded equal areas.
        const Rect& area = mLayers.front().mShift.Within(inBand).mArea;
        // From the bottom up, as the rows are drawn.
        for (std::int32_t bottom = area.mBottom; bottom > area.mTop; bottom -= PictureRows::kRowsMadeAtOnce)
        {
            // An area from row 0 to 40 is done as 24 to 40, 8 to 24 and 0 to 8, so a batch never
            // exceeds the rows that the buffers hold.
            const RowBand rows{std::max(bottom - PictureRows::kRowsMadeAtOnce, area.mTop), bottom};
            // Sources count rows from their own top: for a layer shifted down by 10, destination
            // rows 24 to 40 are its rows 14 to 30. All layers are made before the batch is drawn,
            // as each drawn row needs every one of them.
            for (std::size_t i = 0; i < mLayers.size(); ++i)
                mSources[i].Make(rows.mTop - mLayers[i].mShift.mOffset.mY, rows.mBottom - rows.mTop);
            // Made apart from the destination, whose rows are then only written, past the caches.
            if (mBelow)
                mBelow->Make(rows.mTop, rows.mBottom - rows.mTop);
            DrawRows(rows);
        }
        // Whoever takes the picture next must see the rows that were stored past the caches.
        if (mIsLast)
            hwy::FlushStream();
    }

private:
    void DrawRows(const RowBand& inRows)
    {
        const Shift& first = mLayers.front().mShift;
        const std::int32_t left = first.mArea.mLeft;
        ForEachRow(first.Within(inRows), [&](std::int32_t inY, std::int32_t) {
            for (std::size_t i = 0; i < mLayers.size(); ++i)
            {
                const Shift& shift = mLayers[i].mShift;
                mRows[i] = {mSources[i].Row(inY - shift.mOffset.mY) + (left - shift.mOffset.mX) * kPixelBytes,
                            mLayers[i].mOpacity};
            }
            std::uint8_t* const row = first.mDestination.Row(inY) + left * kPixelBytes;
            // A picture below is addressed by the destination's own rows and columns, so it has to
            // match the destination in size and format. Without one, the destination's row is both
            // read and written.
            const std::uint8_t* const below = mBelow ? mBelow->Row(inY) + left * kPixelBytes : row;
            GetRowKernels()->mOverEach(mRows, below, mIsLast, row, first.mArea.Width());
        });
    }

    std::vector<ShiftLayer> mLayers;
    std::vector<PictureRows> mSources;
    std::optional<PictureRows> mBelow;
    bool mIsLast; ///< Nothing is drawn over its rows after it, so they may leave the caches at once.
    std::vector<LayerRow> mRows;
};

/// A plain layer in linear light, over linear light or over 8-bit levels.
class LinearShiftDrawing final : public CopyableDrawing<LinearShiftDrawing>
{
public:
    static bool CanDraw(const Shift& inShift)
    {
        const Zeph_PixelFormat format = inShift.mDestination.mFormat;
        return inShift.mSource.mFormat == kLinearFormat && (format == kLinearFormat || format == kZeph_BGRA_8u) &&
               GetRowKernels();
    }

    // The buffer holds one row of the area in linear light, for destinations that have 8-bit
    // levels.
    LinearShiftDrawing(const Shift& inShift, float inOpacity)
        : mShift(inShift), mOpacity(inOpacity), mLight(Zeph_BytesOfPixels(kLinearFormat, inShift.mArea.Width()))
    {
    }

    void Draw(const RowBand& inBand) override
    {
        const RowKernels& kernels = *GetRowKernels();
        const Zeph_PixelFormat format = mShift.mDestination.mFormat;
        const std::int32_t left = mShift.mArea.mLeft;
        const std::int32_t count = mShift.mArea.Width();
        ForEachRow(mShift.Within(inBand), [&](std::int32_t inY, std::int32_t inSourceY) {
            // Linear pixels are wider than 8-bit ones, so the offsets are computed from each
            // image's format and not from kPixelBytes.
            const std::uint8_t* const above =
                mShift.mSource.Row(inSourceY) + Zeph_BytesOfPixels(kLinearFormat, left - mShift.mOffset.mX);
            std::uint8_t* const below = mShift.mDestination.Row(inY) + Zeph_BytesOfPixels(format, left);
            // Leaves only this row's function; the remaining rows are still drawn.
            if (format == kLinearFormat)
                return kernels.mOverLinear(above, mOpacity, below, count);
            // The row below is taken to linear light, covered there and taken back, so the levels
            // are rounded once, after the layer has been applied.
            kernels.mToLinear(below, mLight.data(), count);
            kernels.mOverLinear(above, mOpacity, mLight.data(), count);
            kernels.mFromLinear(mLight.data(), below, count);
        });
    }

private:
    Shift mShift;
    float mOpacity;
    Row mLight;
};

// Draws a layer that is scaled, rotated or placed between pixels. Whatever must be reduced or
// converted is prepared once in the constructor, and each row is then sampled from that and
// painted.
class WarpDrawing final : public CopyableDrawing<WarpDrawing>
{
public:
    static bool CanDraw(const Warp& inWarp, BlendMode inMode)
    {
        const Zeph_ConstImage& source = inWarp.mSource;
        // The drawing may sample the source itself or a converted copy, so the longer row of the
        // two counts. The product is held to what a signed 32-bit number can express: rows of
        // 65,536 bytes may number 32,767 at most.
        const std::ptrdiff_t mostRowBytes =
            std::max<std::ptrdiff_t>(std::abs(source.mRowBytes), AlignedRowBytes(kZeph_BGRA_8u, source.mWidth));
        return Painter::CanPaint(source, inWarp.mDestination, inMode) &&
               std::min(inWarp.GetReducedWidth(), inWarp.GetReducedHeight()) >= 2 &&
               std::max(source.mWidth, source.mHeight) <= kMaxSampledSide &&
               mostRowBytes * source.mHeight <= std::numeric_limits<std::int32_t>::max();
    }

    WarpDrawing(const Warp& inWarp, float inOpacity, BlendMode inMode)
        : mWarp(inWarp), mSource(inWarp.mSource), mPainter(inWarp.mDestination, inOpacity, inMode)
    {
        const Zeph_PixelFormat format = mWarp.mDestination.mFormat;
        if (mWarp.mReductionX > 1 || mWarp.mReductionY > 1 || mSource.mFormat != format)
        {
            // Reduction and conversion happen in one pass. CanDraw already required a readable
            // source and a mixable destination format, so Resample does not refuse here. The
            // result is constant and held by a shared pointer, which lets copies for other threads
            // use it together.
            mPrepared = std::make_shared<const OwnedImage>(mWarp.GetReducedWidth(), mWarp.GetReducedHeight(), format);
            Resample(mSource, Filter::Reduction(mSource.mWidth, mWarp.mReductionX),
                     Filter::Reduction(mSource.mHeight, mWarp.mReductionY), mPrepared->Get());
            // From here on the source is the reduced image, which is what the warp's planes mU and
            // mV are scaled for.
            mSource = mPrepared->Get();
        }
        mLines.fill(Row(mWarp.mDestination.mWidth * kPixelBytes));
    }

    void Draw(const RowBand& inBand) override
    {
        const RowBand rows = mWarp.Within(inBand);
        const bool isBottomUp = Zeph_IsOriginBottomLeft(mWarp.mDestination.mFormat);
        for (std::int32_t i = rows.mTop; i < rows.mBottom; ++i)
        {
            // For a bottom-up image, rows 2 to 4 are visited as 4, 3, 2, which is forward in
            // memory and agrees with the look-ahead in Warp::GetRun.
            const std::int32_t y = isBottomUp ? rows.mBottom - 1 - (i - rows.mTop) : i;
            if (const WarpRow row = mWarp.GetRow(y); row.mCount > 0)
                mPainter.Paint(row.mLeft, y, SampleLines(mSource, row, mLines), row.mCount);
        }
    }

private:
    Warp mWarp;
    std::shared_ptr<const OwnedImage> mPrepared;
    Zeph_ConstImage mSource;
    Painter mPainter;
    std::array<Row, 3> mLines;
};

// Reversed formats have their alpha in the lowest byte of a pixel's 32-bit word.
std::uint32_t AlphaBitsOf(Zeph_PixelFormat inFormat)
{
    return inFormat & kZeph_Reversed ? 0xFF : kOpaqueAlpha;
}

} // namespace

bool Convert(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination)
{
    // Formats outside the 8-bit kernels get a second chance as a change to or from linear light;
    // false means that neither way applies.
    if (!CanRead(inSource.mFormat) || !CanWrite(inDestination))
        return ChangeLight(inSource, inDestination);
    const RowConversion conversion = MakeConversion(inSource.mFormat, inDestination.mFormat);
    for (const std::int32_t y : RowsOf(inSource))
        GetRowKernels()->mConvert(inSource.Row(y), conversion, inDestination.Row(y), inDestination.mWidth);
    return true;
}

// Converts the rows of a planar picture that start at inTop, at the reduced size, into inRows,
// whose own rows count from 0. The reduction must be 1, 2 or 4, as PlanarRows divides by it. That
// lets a caller make a picture in batches.
bool ConvertPlanar(const Zeph_PlanarImage& inSource, std::int32_t inReduction, std::int32_t inTop,
                   const Zeph_Image& inRows, bool inPassesCaches)
{
    // Also makes sure that there are kernels, which are used without a test from here on.
    if (!CanWrite(inRows))
        return false;
    const RowConversion conversion = MakeConversion(InterleavedFormatOf(inSource), inRows.mFormat);
    PlanarRows rows(inSource, inReduction, GetRowKernels()->mTakeBoxMeans);
    for (std::int32_t y = 0; y < inRows.mHeight; ++y)
        GetRowKernels()->mConvertPlanar(rows.Read(inTop + y), rows.IsSubsampled(), conversion, inPassesCaches,
                                        inRows.Row(y), inRows.mWidth);
    // The rows were stored past the caches, and whoever takes the frame next must see them.
    if (inPassesCaches)
        hwy::FlushStream();
    return true;
}

// Converts the whole picture at once. The destination must have the picture's size or a half or
// quarter of it, rounded up: a width of 1921 halves to 961.
bool ConvertPlanar(const Zeph_PlanarImage& inSource, const Zeph_Image& inDestination)
{
    return ConvertPlanar(inSource, ReductionOf(inSource, inDestination.mWidth, inDestination.mHeight), 0, inDestination,
                         true);
}

bool Resample(const Zeph_ConstImage& inSource, const Filter& inAcross, const Filter& inDown,
              const Zeph_Image& inDestination)
{
    if (!CanRead(inSource.mFormat) || !CanWrite(inDestination))
        return false;
    const RowKernels& kernels = *GetRowKernels();
    // A source that must be converted anyway goes straight to the final colours, where rounding is not magnified.
    const Zeph_PixelFormat format = CanMix(inSource.mFormat) ? inSource.mFormat : MixingFormatOf(inDestination.mFormat);
    // Halving both ways is a plain mean of two by two pixels, so row 3 comes from source rows 6
    // and 7. Two readers are needed to hold both rows when they are converted.
    if (inAcross.Divides(2) && inDown.Divides(2))
    {
        RowReader upper(inSource, format);
        RowReader lower(inSource, format);
        WriteRows(inDestination, format, [&](std::int32_t inY, std::uint8_t* outRow) {
            kernels.mHalve(upper.Read(2 * inY), lower.Read(2 * inY + 1), outRow, inDestination.mWidth);
        });
        return true;
    }

    // One reader for each tap keeps all converted rows of a mix alive together.
    std::vector readers(inDown.GetTapCount(), RowReader(inSource, format));
    std::vector<WeightedRow> rows;
    // The filter kernel may read some pixels past the end of the row, hence the extra room.
    Row mixed((inSource.mWidth + kFilterOverread) * kPixelBytes);
    WriteRows(inDestination, format, [&](std::int32_t inY, std::uint8_t* outRow) {
        rows.clear();
        // A tap without weight is passed over before its row is read, which saves converting a row
        // that adds nothing.
        for (std::int32_t tap = 0; tap < inDown.GetTapCount(); ++tap)
            if (const float weight = inDown.GetWeights(tap)[inY]; weight > 0)
                rows.push_back({readers[tap].Read(inDown.GetFirstInputs()[inY] + tap), weight});
        // Rows are mixed first, so the filter across runs just once for each output row. If the
        // width does not change, the mix goes directly to the output.
        kernels.mMix(rows, inAcross.Divides(1) ? outRow : mixed.data(), inSource.mWidth);
        if (!inAcross.Divides(1))
            kernels.mFilter(mixed.data(), inAcross, outRow, inDestination.mWidth);
    });
    return true;
}

bool Accumulate(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination)
{
    // The small excess over 1 allows for rounding in the weights: ten weights of 0.1 need not add
    // up to exactly 1.
    constexpr double kMostTotalWeight = 1.0001;
    const Zeph_PixelFormat format = MixingFormatOf(inDestination.mFormat);
    std::vector<RowReader> readers;
    std::vector<WeightedRow> rows;
    double totalWeight = 0;
    for (const auto& [image, weight] : inSources)
    {
        totalWeight += weight;
        // Negative weights are refused, so the running total can only grow and may be tested as it
        // goes. All sources are checked before the first row is written, so a refusal leaves the
        // destination untouched.
        if (!CanRead(image.mFormat) || !CanWrite(inDestination) || weight < 0 || totalWeight > kMostTotalWeight)
            return false;
        readers.emplace_back(image, format);
        rows.push_back({nullptr, static_cast<float>(weight)});
    }
    WriteRows(inDestination, format, [&](std::int32_t inY, std::uint8_t* outRow) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].mPixels = readers[i].Read(inY);
        GetRowKernels()->mMix(rows, outRow, inDestination.mWidth);
    });
    return true;
}

bool CanSum(std::int32_t inWidth, Zeph_PixelFormat inFormat)
{
    // CanWrite looks only at the width and the format, so an image without memory will do.
    return CanWrite({nullptr, 0, inWidth, 0, inFormat});
}

void AddToSums(std::span<const Zeph_WeightedImage> inSources, Sums& ioSums)
{
    const Zeph_PixelFormat format = MixingFormatOf(ioSums.mFormat);
    // Readers hold views into these images, which must stay where they are while more are added. A
    // deque never moves its elements when it grows at the end, and OwnedImage cannot be copied or
    // moved.
    std::deque<OwnedImage> converted;
    std::vector<RowReader> readers;
    std::vector<WeightedRow> rows;
    for (const auto& [image, weight] : inSources)
    {
        Zeph_ConstImage source = image;
        if (!CanRead(source.mFormat))
        {
            // Sources that the kernels cannot read go through the general routines into a mixing
            // format instead of being refused.
            source = converted.emplace_back(source.mWidth, source.mHeight, format).Get();
            General::Convert(image, converted.back().Get());
        }
        readers.emplace_back(source, format);
        rows.push_back({nullptr, static_cast<float>(weight)});
    }
    for (std::int32_t y = 0; y < ioSums.GetHeight(); ++y)
    {
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].mPixels = readers[i].Read(y);
        // The first call starts the sums and does not add to them, because rows of vector sums are
        // not cleared when they are created. The flag changes only after the loop, so that all
        // rows are treated alike.
        GetRowKernels()->mAddToSums(rows, !ioSums.mIsStarted, ioSums.Row<std::uint16_t>(y), ioSums.GetWidth());
    }
    ioSums.mIsStarted = true;
}

void WriteSums(const Sums& inSums, const Zeph_Image& inDestination)
{
    // The sums are in the mixing format of the destination they were created for; WriteRows
    // converts them if the image is laid out otherwise.
    WriteRows(inDestination, MixingFormatOf(inSums.mFormat), [&](std::int32_t inY, std::uint8_t* outRow) {
        GetRowKernels()->mFromSums(inSums.Row<std::uint16_t>(inY), outRow, inDestination.mWidth);
    });
}

bool Flatten(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, float inOpacity)
{
    if (!CanRead(inSource.mFormat) || !CanWrite(inDestination))
        return false;
    const Zeph_PixelFormat format = MixingFormatOf(inSource.mFormat);
    // Black with an alpha of 0. In VUYA the luma is the third byte and the two chroma samples are
    // the first two, and chroma has to sit at its zero level; in BGRA black is all zeros.
    const std::uint32_t black = format & kZeph_YUV ? kLumaBlack << 16 | kChromaZero << 8 | kChromaZero : 0;
    RowReader reader(inSource, format);
    WriteRows(inDestination, format, [&](std::int32_t inY, std::uint8_t* outRow) {
        GetRowKernels()->mFlatten(reader.Read(inY), inOpacity, black, outRow, inDestination.mWidth);
    });
    return true;
}

std::optional<bool> IsAlphaInUse(const Zeph_ConstImage& inImage)
{
    // An empty answer means that the format is not handled, which differs from false, the answer
    // for an image that is opaque throughout.
    if (!CanMix(inImage.mFormat & ~kZeph_Reversed))
        return std::nullopt;
    return std::ranges::any_of(RowsOf(inImage), [&](std::int32_t inY) {
        // A row is opaque if all its pixels have all alpha bits set. Alphas of 0xFF and 0xF0 share
        // 0xF0, which leaves 0x0F after inverting, so alpha is in use and the search ends at that
        // row.
        return (~GetRowKernels()->mCommonBits(inImage.Row(inY), inImage.mWidth) & AlphaBitsOf(inImage.mFormat)) != 0;
    });
}

bool ChangeAlpha(const Zeph_Image& inImage, AlphaChange inChange)
{
    if (!CanMix(inImage.mFormat & ~kZeph_Reversed))
        return false;
    const std::uint32_t alpha = AlphaBitsOf(inImage.mFormat);
    // Inverting passes 0 and the alpha mask to the kernel; any other change passes the alpha mask
    // and 0. The colour bits are in neither mask.
    const std::uint32_t flipped = inChange == AlphaChange::Invert ? alpha : 0;
    for (const std::int32_t y : RowsOf(inImage))
        GetRowKernels()->mChangeBits(alpha ^ flipped, flipped, inImage.Row(y), inImage.mWidth);
    return true;
}

PartDrawingPtr Prepare(const Shift& inShift, float inOpacity, BlendMode inMode)
{
    // The 8-bit painter is tried first as it knows the blend modes; the linear drawing handles
    // only the normal one. A null result means that no drawing here fits the shift.
    if (Painter::CanPaint(inShift.mSource, inShift.mDestination, inMode))
        return std::make_unique<ShiftDrawing>(inShift, inOpacity, inMode);
    if (inMode == kBlendMode_Normal && LinearShiftDrawing::CanDraw(inShift))
        return std::make_unique<LinearShiftDrawing>(inShift, inOpacity);
    return nullptr;
}

PartDrawingPtr Prepare(std::span<const ShiftLayer> inLayers, const std::optional<Zeph_ConstImage>& inBelow,
                       const Zeph_RowSource* inBelowRows, bool inIsLast)
{
    // All layers are measured against the first one's area. If a single layer does not fit, the
    // whole stack is refused.
    const bool canDraw = !inLayers.empty() && std::ranges::all_of(inLayers, [&](const ShiftLayer& inLayer) {
        return ShiftStackDrawing::CanDraw(inLayer, inLayers.front().mShift.mArea);
    });
    return canDraw ? std::make_unique<ShiftStackDrawing>(inLayers, inBelow, inBelowRows, inIsLast) : nullptr;
}

PartDrawingPtr Prepare(const Warp& inWarp, float inOpacity, BlendMode inMode)
{
    if (!WarpDrawing::CanDraw(inWarp, inMode))
        return nullptr;
    return std::make_unique<WarpDrawing>(inWarp, inOpacity, inMode);
}

} // namespace Zeph::Vector
