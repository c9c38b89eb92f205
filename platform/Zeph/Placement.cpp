/*
 * Works out which destination pixels a layer reaches and where in its source they come from.
 * PlaceLayer drops a layer that cannot show, expresses the source position as two planes over the
 * destination, and tries a shift by whole pixels before it falls back to warps. Between two
 * interlaced pictures it makes a warp for each destination field drawn. Warp::GetRow later turns
 * the planes into runs of pixels for one row, and the Within functions limit the work to a band of
 * picture rows.
 */
#include "Zeph/Placement.h"

#include "Zeph/Filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zeph
{
namespace
{

/// Points arrive as floats in units of the picture, which miss a pixel's edge by about this much in the largest.
constexpr double kWholePixelTolerance = 1.0 / 128;

/// A layer thinner than this many pixels changes none.
constexpr double kThinnestLayer = 1e-5;

/// Further from an edge than any row is long.
constexpr double kFarAway = 1e6;

/// The rows of a warp that lie this many rows further on in memory are drawn next, by which time what was asked for
/// them ahead has arrived.
constexpr double kRowsAhead = 2;

/// The place in the source, from its top left corner, of each destination pixel's centre.
struct Mapping
{
    Zeph_ConstImage mSource;
    Plane mU;
    Plane mV;
};

bool CanShow(const Zeph_Layer& inLayer)
{
    // A NaN or infinity in any of these numbers makes the sum NaN or infinite, so one test covers
    // them all. MapToSource divides by the scales, so this check has to come before it.
    const double sum = double{inLayer.mDestinationX} + inLayer.mDestinationY + inLayer.mSourceX + inLayer.mSourceY +
                       inLayer.mScaleX + inLayer.mScaleY + inLayer.mRotation + inLayer.mOpacity + inLayer.mAntiFlicker;
    return std::isfinite(sum) && inLayer.mOpacity > 0 &&
           std::abs(double{inLayer.mScaleX}) * inLayer.mSource.mWidth > kThinnestLayer &&
           std::abs(double{inLayer.mScaleY}) * inLayer.mSource.mHeight > kThinnestLayer;
}

/// Starts on even coordinates, which keeps pairs of pixels and the order of the fields intact.
Rect VisibleArea(const Zeph_Layer& inLayer)
{
    const Rect bounds{0, 0, inLayer.mSource.mWidth, inLayer.mSource.mHeight};
    const Rect area = inLayer.mVisibleArea.value_or(bounds);
    // Clamping comes first, then clearing the lowest bit moves a left edge of 5 to 4. The right
    // and bottom edges are not rounded, and the area may come out empty.
    return {std::clamp(area.mLeft, 0, bounds.mRight) & ~1, std::clamp(area.mTop, 0, bounds.mBottom) & ~1,
            std::clamp(area.mRight, 0, bounds.mRight), std::clamp(area.mBottom, 0, bounds.mBottom)};
}

Mapping MapToSource(const Zeph_Layer& inLayer, const Rect& inVisibleArea)
{
    // Reducing the angle makes a full turn exactly 0, with a cosine of exactly 1, which the strict
    // comparisons in AsShift need.
    const double radians = std::remainder(inLayer.mRotation, 360.0) * std::numbers::pi / 180;
    const double cosine = std::cos(radians);
    const double sine = std::sin(radians);
    const double aspect = inLayer.mPixelAspectRatio.AsDouble();
    const double x = 0.5 - double{inLayer.mDestinationX} * inLayer.mDestination.mWidth;
    const double y = 0.5 - double{inLayer.mDestinationY} * inLayer.mDestination.mHeight;
    // Undoes the rotation and the scale, then adds the anchor. With a destination 100 wide, a
    // source 40 wide, both anchors at 0.5 and a scale of 2, the origin is -49.5 / 2 + 20 = -4.75,
    // so pixel 10, at 0.25, is the first inside.
    const auto axis = [&](double inPerX, double inPerY, double inScale, double inAnchor) {
        return Plane{inPerX * x + inPerY * y, inPerX, inPerY}.Mapped(1 / inScale, inAnchor);
    };
    const double anchorX = double{inLayer.mSourceX} * inLayer.mSource.mWidth - inVisibleArea.mLeft;
    const double anchorY = double{inLayer.mSourceY} * inLayer.mSource.mHeight - inVisibleArea.mTop;
    return {inLayer.mSource.Area(inVisibleArea), axis(cosine, sine / aspect, inLayer.mScaleX, anchorX),
            axis(-sine * aspect, cosine, inLayer.mScaleY, anchorY)};
}

bool IsBetweenFields(const Zeph_Layer& inLayer)
{
    return IsInterlaced(inLayer.mSourceFieldType) && IsInterlaced(inLayer.mDestinationFieldType);
}

std::optional<std::int32_t> WholePixels(double inDistance)
{
    // A distance of 3.005 counts as 3, while 3.01 is refused. The second limit keeps the cast in
    // range.
    const double rounded = std::round(inDistance);
    if (std::abs(inDistance - rounded) > kWholePixelTolerance || std::abs(rounded) > kFarAway)
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

std::optional<Shift> AsShift(const Zeph_Layer& inLayer, const Mapping& inMapping)
{
    const auto& [source, u, v] = inMapping;
    // The source's first pixel has its centre at 0.5, so an origin of -9.5 means an offset of 10
    // pixels.
    const auto x = WholePixels(0.5 - u.mOrigin);
    const auto y = WholePixels(0.5 - v.mOrigin);
    if (u.mPerX != 1 || u.mPerY != 0 || v.mPerX != 0 || v.mPerY != 1 || !x || !y || inLayer.mAntiFlicker > 0)
        return std::nullopt;
    // An odd offset puts source rows on rows of the other field. Between fields that is right only
    // if the two field orders differ; the remaining cases need a warp for each field.
    const bool swapsFields = *y % 2 != 0;
    if (IsBetweenFields(inLayer) && swapsFields == (inLayer.mSourceFieldType == inLayer.mDestinationFieldType))
        return std::nullopt;

    const Zeph_Image& destination = inLayer.mDestination;
    Rect area{std::max(*x, 0), std::max(*y, 0), std::min(*x + source.mWidth, destination.mWidth),
              std::min(*y + source.mHeight, destination.mHeight)};
    if (inLayer.mField == kField_Both)
        return Shift{source, destination, {*x, *y}, area, 1};
    // The upper field has the even rows, so an area from row 3 starts at row 4 for it.
    if ((area.mTop % 2 == 0) != (inLayer.mField == kField_Upper))
        ++area.mTop;
    return Shift{source, destination, {*x, *y}, area, 2};
}

std::int32_t ReductionFor(const Plane& inAxis, std::int32_t inSize)
{
    // A step of 6 source pixels is tried as 6, 3, 1.5 and so on until it fits the limit or the
    // block spans the whole side.
    std::int32_t reduction = 1;
    while (reduction < inSize && inAxis.GetSteepness() / reduction > kZeph_WidestSampledStep)
        reduction *= 2;
    return reduction;
}

Warp MakeWarp(const Zeph_Layer& inLayer, const Mapping& inMapping, Field inSourceField, Field inDestinationField)
{
    const auto& [source, u, v] = inMapping;
    // Dividing by the steepness turns a depth into a distance in destination pixels. With 0.5
    // added, a pixel centred on the edge gets a share of one half, and one centred half a pixel
    // further in gets 1.
    const auto inside = [](const Plane& inDepth) { return inDepth.Mapped(1 / inDepth.GetSteepness(), 0.5); };
    if (source.mHeight == 1)
        inSourceField = kField_Both;

    Warp warp;
    warp.mSource = source.FieldRows(inSourceField);
    warp.mDestination = inLayer.mDestination.FieldRows(inDestinationField);
    warp.mAntiFlicker = static_cast<float>(std::clamp(inLayer.mAntiFlicker, 0.0, 1.0));
    warp.mInside = {inside(u), inside(u.Mapped(-1, source.mWidth)), inside(v), inside(v.Mapped(-1, source.mHeight))};
    if (!SamplesQuickly(inLayer.mQuality))
    {
        warp.mReductionX = ReductionFor(u, warp.mSource.mWidth);
        warp.mReductionY = ReductionFor(v, warp.mSource.mHeight);
    }

    // Row k of the upper field has its centre at 2k + 0.5 in the picture, and half of that plus
    // 0.25 is k + 0.5. For the lower field, 2k + 1.5 comes to k + 0.5 as well.
    const Plane row = inSourceField == kField_Both ? v : v.Mapped(0.5, inSourceField == kField_Upper ? 0.25 : -0.25);
    warp.mU = u.Mapped(1.0 / warp.mReductionX, -0.5);
    warp.mV = row.Mapped(1.0 / warp.mReductionY, -0.5);

    if (inDestinationField != kField_Both)
    {
        warp.mLineHeight = 0.5;
        warp.mFirstRow = inDestinationField == kField_Lower ? 1 : 0;
        warp.mRowStep = 2;
        auto& [left, right, top, bottom] = warp.mInside;
        for (Plane* plane : {&warp.mU, &warp.mV, &left, &right, &top, &bottom})
        {
            // Row k of the lower field is picture row 2k + 1, so the origin moves by one picture
            // row before the step is doubled.
            plane->mOrigin += inDestinationField == kField_Lower ? plane->mPerY : 0;
            plane->mPerY *= 2;
        }
    }
    return warp;
}

} // namespace

double Plane::GetSteepness() const
{
    return std::hypot(mPerX, mPerY);
}

Plane Plane::Mapped(double inScale, double inOffset) const
{
    return {mOrigin * inScale + inOffset, mPerX * inScale, mPerY * inScale};
}

WarpRun Warp::GetRun(double inY) const
{
    double left = 0;
    double right = mDestination.mWidth;
    // Keeps the pixels whose share is above zero for all four edges. Starting at -2.5 and rising
    // by 0.5, the share is zero at pixel 5, so the run begins at 6. Starting at 3 and falling by
    // 0.5, it is zero at 6, where the run ends.
    for (const Plane& edge : mInside)
    {
        const double atStart = edge.mOrigin + edge.mPerY * inY;
        if (edge.mPerX > 0)
            left = std::max(left, std::floor(-atStart / edge.mPerX) + 1);
        else if (edge.mPerX < 0)
            right = std::min(right, std::ceil(-atStart / edge.mPerX));
        else if (atStart <= 0)
            return {};
    }
    if (left >= right)
        return {};

    const auto along = [&](const Plane& inPlane) {
        const double start = inPlane.mOrigin + inPlane.mPerX * left + inPlane.mPerY * inY;
        return Ramp{static_cast<float>(std::clamp(start, -kFarAway, kFarAway)), static_cast<float>(inPlane.mPerX)};
    };
    // Rows are drawn in the order of memory.
    const double ahead = Zeph_IsOriginBottomLeft(mDestination.mFormat) ? -kRowsAhead : kRowsAhead;
    const auto aheadOf = [&](const Plane& inPlane) {
        return static_cast<float>(std::clamp(inPlane.mPerY * ahead, -kFarAway, kFarAway));
    };
    return {static_cast<std::int32_t>(left),
            static_cast<std::int32_t>(right - left),
            along(mU),
            along(mV),
            {along(mInside[0]), along(mInside[1]), along(mInside[2]), along(mInside[3])},
            aheadOf(mU),
            aheadOf(mV)};
}

WarpRow Warp::GetRow(std::int32_t inY) const
{
    // At full strength the three shares are 1/4, 1/2 and 1/4; they add up to 1 at lower strengths
    // too.
    const float neighbourShare = mAntiFlicker / 4;
    WarpRow row{{{{GetRun(inY), 1 - 2 * neighbourShare}}}, mDestination.mWidth};
    if (neighbourShare > 0)
    {
        row.mLines[1] = {GetRun(inY - mLineHeight), neighbourShare};
        row.mLines[2] = {GetRun(inY + mLineHeight), neighbourShare};
    }
    // The row's left edge starts at the destination's width, so without any run the difference is
    // negative and the count becomes 0.
    std::int32_t right = 0;
    for (const auto& [run, share] : row.mLines)
        if (run.mCount > 0)
        {
            row.mLeft = std::min(row.mLeft, run.mLeft);
            right = std::max(right, run.mLeft + run.mCount);
        }
    row.mCount = std::max(right - row.mLeft, 0);
    return row;
}

Shift Shift::Within(const RowBand& inBand) const
{
    Shift rows = *this;
    // Skips whole steps to stay in the same field: from row 3 with a step of 2, a band that starts
    // at 6 gives row 7.
    if (inBand.mTop > mArea.mTop)
        rows.mArea.mTop += (inBand.mTop - mArea.mTop + mRowStep - 1) / mRowStep * mRowStep;
    rows.mArea.mBottom = std::max(std::min(mArea.mBottom, inBand.mBottom), rows.mArea.mTop);
    return rows;
}

RowBand Warp::Within(const RowBand& inBand) const
{
    // Rounds up to the first row of this field at or below a picture row. In the lower field, a
    // band from 4 to 10 gives rows 2 to 4, which are picture rows 5, 7 and 9. Both ends round
    // alike, so bands that meet neither share a row nor miss one.
    const auto firstAtOrBelow = [&](std::int32_t inPictureRow) {
        return std::clamp((inPictureRow - mFirstRow + mRowStep - 1) / mRowStep, 0, mDestination.mHeight);
    };
    return {firstAtOrBelow(inBand.mTop), firstAtOrBelow(inBand.mBottom)};
}

Placement PlaceLayer(const Zeph_Layer& inLayer)
{
    const Rect visibleArea = VisibleArea(inLayer);
    if (!CanShow(inLayer) || visibleArea.IsEmpty())
        return {};

    const Mapping mapping = MapToSource(inLayer, visibleArea);
    // A shift that falls outside the destination means nothing to draw, and must not go on to
    // become a warp.
    if (const auto shift = AsShift(inLayer, mapping))
        return shift->mArea.IsEmpty() ? Placement{} : Placement{shift, {}};
    if (!IsBetweenFields(inLayer))
        return {{}, {MakeWarp(inLayer, mapping, kField_Both, inLayer.mField)}};

    Placement placement;
    // With different field orders each destination field reads the opposite source field, so that
    // the field shown first still comes first.
    const bool keepsOrder = inLayer.mSourceFieldType == inLayer.mDestinationFieldType;
    for (const Field field : {kField_Upper, kField_Lower})
        if (inLayer.mField == kField_Both || inLayer.mField == field)
            placement.mWarps.push_back(MakeWarp(inLayer, mapping, keepsOrder ? field : Zeph_OtherField(field), field));
    return placement;
}

} // namespace Zeph
