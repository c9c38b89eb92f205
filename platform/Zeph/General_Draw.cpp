/*
 * Prepares drawings that lay a source on a destination, shifted or warped, and draws them band by
 * band. Draw fills a row of layer pixels, which Painter blends over what the destination holds.
 * The pixels are premultiplied floats, so scaling one by opacity or coverage scales its alpha too.
 * Draw writes to buffers in its object, so one object must not draw two bands at once.
 */
#include "Zeph/FloatRows.h"
#include "Zeph/General.h"
#include "Zeph/PixelMemory.h"

#include <algorithm>
#include <cmath>

namespace Zeph::General
{
namespace
{

float Blend(BlendMode inMode, float inBelow, float inAbove)
{
    switch (inMode)
    {
    case kBlendMode_Multiply:
        return inBelow * inAbove;
    case kBlendMode_Screen:
        return inBelow + inAbove - inBelow * inAbove;
    case kBlendMode_Overlay:
        // The two formulas meet at 0.5. An upper 0.5 changes nothing: over 0.25 it gives 0.25, and
        // over 0.75 it gives 0.75.
        return inBelow <= 0.5f ? 2 * inBelow * inAbove : 1 - 2 * (1 - inBelow) * (1 - inAbove);
    case kBlendMode_Darken:
        return std::min(inBelow, inAbove);
    case kBlendMode_Lighten:
        return std::max(inBelow, inAbove);
    case kBlendMode_Difference:
        return std::abs(inBelow - inAbove);
    case kBlendMode_Add:
        return std::min(inBelow + inAbove, 1.0f);
    case kBlendMode_Normal:
        break;
    }
    return inAbove;
}

/// Both pixels are premultiplied. The blend shows where both are present, and each alone elsewhere.
Pixel Composite(BlendMode inMode, const Pixel& inBelow, const Pixel& inAbove)
{
    const Pixel uncovered = inBelow * (1 - inAbove.mAlpha);
    const float overlap = inBelow.mAlpha * inAbove.mAlpha;
    // An overlap of 0 must end here, since the next lines divide by both alphas.
    if (inMode == kBlendMode_Normal || !(overlap > 0))
        return inAbove + uncovered;

    const Pixel below = inBelow * (1 / inBelow.mAlpha);
    const Pixel above = inAbove * (1 / inAbove.mAlpha);
    const Pixel blended{Blend(inMode, below.mBlue, above.mBlue), Blend(inMode, below.mGreen, above.mGreen),
                        Blend(inMode, below.mRed, above.mRed), 1};
    // The three parts add up to the joint alpha: two pixels at 0.5 give 0.25 + 0.25 + 0.25 = 0.75.
    return blended * overlap + inAbove * (1 - inBelow.mAlpha) + uncovered;
}

/// Lays runs of a layer's pixels on the destination.
class Painter
{
public:
    // Joining the formats makes the blend linear if either image is. The row buffer spans the
    // whole destination, so that Paint can index it by destination x.
    Painter(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, float inOpacity, BlendMode inMode)
        : mDestination(inDestination), mSpace(WorkingSpace::ForMixing(inSource.mFormat | inDestination.mFormat)),
          mOpacity(inOpacity), mMode(inMode), mRow(inDestination.mWidth)
    {
    }

    WorkingSpace GetSpace() const { return mSpace; }

    void Paint(std::int32_t inX, std::int32_t inY, std::span<const Pixel> inLayer)
    {
        // Packed pixels share chroma in pairs, so the run is widened to whole pairs: 3 to 5
        // becomes 2 to 6, or 2 to 5 in a picture 5 wide. The added neighbours are read and written
        // back unblended.
        const std::int32_t pairBit = mDestination.mFormat & kZeph_Packed ? 1 : 0;
        const std::int32_t end = inX + static_cast<std::int32_t>(inLayer.size());
        const std::int32_t left = inX & ~pairBit;
        const std::int32_t right = std::min((end + pairBit) & ~pairBit, mDestination.mWidth);
        const auto run = std::span(mRow).subspan(left, right - left);

        ReadRow(mDestination, left, inY, mSpace, run);
        for (std::int32_t x = inX; x < end; ++x)
            mRow[x] = Composite(mMode, mRow[x], inLayer[x - inX] * mOpacity);
        WriteRow(mDestination, left, inY, mSpace, run);
    }

private:
    Zeph_Image mDestination;
    WorkingSpace mSpace;
    float mOpacity;
    BlendMode mMode;
    std::vector<Pixel> mRow;
};

/// The image is of Pixels. Its edges go on for ever; the coverage cuts them off.
Pixel Sample(const Zeph_ConstImage& inImage, float inU, float inV)
{
    // Whole numbers are pixel centres: u 2.25 takes 0.75 of pixel 2 and 0.25 of pixel 3. With
    // nothing below 0 the casts round down, and the last pixel serves as its own neighbour.
    const float u = std::clamp<float>(inU, 0, inImage.mWidth - 1);
    const float v = std::clamp<float>(inV, 0, inImage.mHeight - 1);
    const auto x = static_cast<std::int32_t>(u);
    const auto y = static_cast<std::int32_t>(v);
    const auto across = [&](std::int32_t inY) {
        const auto* const row = reinterpret_cast<const Pixel*>(inImage.Row(inY));
        return row[x] * (x + 1 - u) + row[std::min(x + 1, inImage.mWidth - 1)] * (u - x);
    };
    return across(y) * (y + 1 - v) + across(std::min(y + 1, inImage.mHeight - 1)) * (v - y);
}

float Coverage(const WarpRun& inRun, std::int32_t inIndex)
{
    const auto inside = [&](int inEdge) { return std::clamp(inRun.mInside[inEdge].At(inIndex), 0.0f, 1.0f); };
    // Edges 0 and 1 bound one direction, 2 and 3 the other. A pixel 0.75 inside one edge and 0.5
    // inside its opposite is covered by 0.25 in that direction.
    return std::max(inside(0) + inside(1) - 1, 0.0f) * std::max(inside(2) + inside(3) - 1, 0.0f);
}

class ShiftDrawing final : public CopyableDrawing<ShiftDrawing>
{
public:
    ShiftDrawing(const Shift& inShift, float inOpacity, BlendMode inMode)
        : mShift(inShift), mPainter(inShift.mSource, inShift.mDestination, inOpacity, inMode),
          mLayer(inShift.mArea.Width())
    {
    }

    void Draw(const RowBand& inBand) override
    {
        const Shift rows = mShift.Within(inBand);
        const Rect& area = rows.mArea;
        for (std::int32_t y = area.mTop; y < area.mBottom; y += rows.mRowStep)
        {
            ReadRow(rows.mSource, area.mLeft - rows.mOffset.mX, y - rows.mOffset.mY, mPainter.GetSpace(), mLayer);
            mPainter.Paint(area.mLeft, y, mLayer);
        }
    }

private:
    Shift mShift;
    Painter mPainter;
    std::vector<Pixel> mLayer;
};

class WarpDrawing final : public CopyableDrawing<WarpDrawing>
{
public:
    WarpDrawing(const Warp& inWarp, float inOpacity, BlendMode inMode)
        : mWarp(inWarp), mPainter(inWarp.mSource, inWarp.mDestination, inOpacity, inMode),
          mReduced(std::make_shared<const OwnedImage>(inWarp.GetReducedWidth(), inWarp.GetReducedHeight(),
                                                      mPainter.GetSpace().GetFormat()))
    {
        // Done once here, so that the bands share the result. Sample can read it as Pixels because
        // it was made in the float format of the painter's space.
        Resample(mWarp.mSource, Filter::Reduction(mWarp.mSource.mWidth, mWarp.mReductionX),
                 Filter::Reduction(mWarp.mSource.mHeight, mWarp.mReductionY), mReduced->Get());
    }

    void Draw(const RowBand& inBand) override
    {
        const RowBand rows = mWarp.Within(inBand);
        for (std::int32_t y = rows.mTop; y < rows.mBottom; ++y)
        {
            const WarpRow row = mWarp.GetRow(y);
            if (row.mCount == 0)
                continue;
            mLayer.assign(row.mCount, {});
            for (const auto& [run, share] : row.mLines)
                for (std::int32_t i = 0; i < run.mCount; ++i)
                {
                    // A run may start to the right of its row: one from 12 in a row from 10 is
                    // added from index 2.
                    Pixel& pixel = mLayer[run.mLeft - row.mLeft + i];
                    pixel = pixel + Sample(mReduced->Get(), run.mU.At(i), run.mV.At(i)) * (share * Coverage(run, i));
                }
            mPainter.Paint(row.mLeft, y, mLayer);
        }
    }

private:
    Warp mWarp;
    // Declared before mReduced, whose construction asks it for the space.
    Painter mPainter;
    // Copies of the drawing share this picture, but have row buffers of their own.
    std::shared_ptr<const OwnedImage> mReduced;
    std::vector<Pixel> mLayer;
};

} // namespace

PartDrawingPtr Prepare(const Shift& inShift, float inOpacity, BlendMode inMode)
{
    return std::make_unique<ShiftDrawing>(inShift, inOpacity, inMode);
}

PartDrawingPtr Prepare(const Warp& inWarp, float inOpacity, BlendMode inMode)
{
    return std::make_unique<WarpDrawing>(inWarp, inOpacity, inMode);
}

} // namespace Zeph::General
