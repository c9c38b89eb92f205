#pragma once

#include "Zeph/Color.h"

#include <array>
#include <memory>

/// The geometry of drawing a layer, which the general and the vector routines share.
namespace Zeph
{

/// Rows of the destination picture, from mTop down to before mBottom.
struct RowBand
{
    std::int32_t mTop = 0;
    std::int32_t mBottom = 0;
};

/// A layer that moves by whole pixels.
struct Shift
{
    Zeph_ConstImage mSource;
    Zeph_Image mDestination;
    Point mOffset; ///< Of the source's top left, in the destination.
    Rect mArea;    ///< What is drawn of the destination.
    std::int32_t mRowStep = 1;

    /// The same shift, drawing only the rows of its area that lie in the band.
    Shift Within(const RowBand& inBand) const;
};

/// A value that changes evenly along a run of pixels.
struct Ramp
{
    float mStart = 0;
    float mStep = 0;

    float At(std::int32_t inIndex) const { return mStart + mStep * static_cast<float>(inIndex); }
};

/// The pixels of one destination row that a warped layer reaches.
struct WarpRun
{
    std::int32_t mLeft = 0;
    std::int32_t mCount = 0;
    Ramp mU; ///< With mV, the place in the source. Whole numbers are the centres of its pixels.
    Ramp mV;

    /// For the source's left, right, top and bottom edge: the share of a pixel that lies inside it, before clamping.
    std::array<Ramp, 4> mInside;

    /// How far the place in the source moves by the time the rows drawn a little later are reached, so that a sampler
    /// can ask for those pixels while it works on these.
    float mAheadU = 0;
    float mAheadV = 0;
};

/// One destination row of a warped layer: a run, or three neighbouring ones under the anti-flicker filter.
struct WarpRow
{
    struct Line
    {
        WarpRun mRun;
        float mShare = 0;
    };

    std::array<Line, 3> mLines;
    std::int32_t mLeft = 0; ///< With mCount, what the runs reach together.
    std::int32_t mCount = 0;
};

/// A value that changes evenly over the destination.
struct Plane
{
    double mOrigin = 0;
    double mPerX = 0;
    double mPerY = 0;

    double GetSteepness() const;
    Plane Mapped(double inScale, double inOffset) const;
};

/// Any other layer.
struct Warp
{
    Zeph_ConstImage mSource;
    Zeph_Image mDestination;

    /// The source is sampled after averaging blocks of this size, so that no pixel of it is stepped over.
    std::int32_t mReductionX = 1;
    std::int32_t mReductionY = 1;
    Plane mU;
    Plane mV;
    std::array<Plane, 4> mInside;

    float mAntiFlicker = 0;
    double mLineHeight = 1; ///< One line of the picture, in rows of mDestination.

    /// Row y of mDestination is row mFirstRow + mRowStep × y of the picture: one field's rows, or all of them.
    std::int32_t mFirstRow = 0;
    std::int32_t mRowStep = 1;

    std::int32_t GetReducedWidth() const { return (mSource.mWidth + mReductionX - 1) / mReductionX; }
    std::int32_t GetReducedHeight() const { return (mSource.mHeight + mReductionY - 1) / mReductionY; }
    WarpRun GetRun(double inY) const;
    WarpRow GetRow(std::int32_t inY) const;

    /// The rows of mDestination that lie in the band.
    RowBand Within(const RowBand& inBand) const;
};

/// What there is to draw of a layer: nothing, a shift, or a warp for the whole picture or for each field.
struct Placement
{
    std::optional<Shift> mShift;
    std::vector<Warp> mWarps;
};

Placement PlaceLayer(const Zeph_Layer& inLayer);

class PartDrawing;
using PartDrawingPtr = std::unique_ptr<PartDrawing>;

/// A part of a layer made ready to draw, a band of rows at a time: what it needs of its source is prepared once.
/// Drawing works in rows of its own, so threads that draw bands at once each draw with a copy.
class PartDrawing
{
public:
    virtual ~PartDrawing() = default;
    virtual void Draw(const RowBand& inBand) = 0;

    /// Shares what was prepared, and has rows of its own.
    virtual PartDrawingPtr Copy() const = 0;
};

template <class Drawing>
class CopyableDrawing : public PartDrawing
{
public:
    PartDrawingPtr Copy() const final { return std::make_unique<Drawing>(static_cast<const Drawing&>(*this)); }
};

/// The band of a destination's picture that holds all of it.
inline RowBand WholeBand(const Zeph_ConstImage& inImage)
{
    return {0, inImage.mHeight};
}

} // namespace Zeph
