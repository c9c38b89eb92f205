#pragma once

#include "Zeph/Filter.h"
#include "Zeph/Placement.h"
#include "Zeph/Sums.h"

/// The routines of General.h with vector instructions, for the 8-bit formats and for plain layers in linear light.
/// Each answers false, having written nothing, when the work is not of a kind that it knows.
namespace Zeph::Vector
{

bool Convert(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination);
/// Rows of the picture reduced as Zeph_ConvertPlanar reduces it, from inTop; a whole picture's are stored past the
/// caches, since it is seldom read again before it leaves them.
bool ConvertPlanar(const Zeph_PlanarImage& inSource, const Zeph_Image& inDestination);
bool ConvertPlanar(const Zeph_PlanarImage& inSource, std::int32_t inReduction, std::int32_t inTop,
                   const Zeph_Image& inRows, bool inPassesCaches);
bool Resample(const Zeph_ConstImage& inSource, const Filter& inAcross, const Filter& inDown,
              const Zeph_Image& inDestination);
bool Accumulate(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination);
/// Whether these routines keep the sums for a destination of the width and format. A source that they cannot read is
/// converted first.
bool CanSum(std::int32_t inWidth, Zeph_PixelFormat inFormat);
void AddToSums(std::span<const Zeph_WeightedImage> inSources, Sums& ioSums);
void WriteSums(const Sums& inSums, const Zeph_Image& inDestination);
bool Flatten(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, float inOpacity);
std::optional<bool> IsAlphaInUse(const Zeph_ConstImage& inImage);
bool ChangeAlpha(const Zeph_Image& inImage, AlphaChange inChange);
/// Null, having prepared nothing, for a part that these routines cannot draw.
PartDrawingPtr Prepare(const Shift& inShift, float inOpacity, BlendMode inMode);
PartDrawingPtr Prepare(const Warp& inWarp, float inOpacity, BlendMode inMode);

struct ShiftLayer
{
    Shift mShift;
    float mOpacity;
    const Zeph_RowSource* mRows = nullptr; ///< When given, it makes the rows of mShift's source, the whole picture.
};

/// Shifts in normal mode over one area, drawn as one so that each row of the destination is read and written once for
/// all of them. Below the first lies inBelow's row where it is given, else the destination's own. Rows that a source
/// makes are made a few at a time just before they are drawn. The last drawing of a stack stores its rows past the
/// caches. Null, having prepared nothing, unless the routines can draw every one of the shifts so.
PartDrawingPtr Prepare(std::span<const ShiftLayer> inLayers, const std::optional<Zeph_ConstImage>& inBelow,
                       const Zeph_RowSource* inBelowRows, bool inIsLast);

} // namespace Zeph::Vector
