#pragma once

#include "Zeph/Filter.h"
#include "Zeph/Placement.h"
#include "Zeph/Sums.h"

/// The routines for every format, by way of rows of floats. They are the reference for the vector routines. Their
/// arguments have been checked, and they throw std::bad_alloc.
namespace Zeph::General
{

void Convert(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination);
void ConvertPlanar(const Zeph_PlanarImage& inSource, const Zeph_Image& inDestination);
/// Rows of the picture reduced by inReduction, from inTop.
void ConvertPlanar(const Zeph_PlanarImage& inSource, std::int32_t inReduction, std::int32_t inTop,
                   const Zeph_Image& inRows);
void Resample(const Zeph_ConstImage& inSource, const Filter& inAcross, const Filter& inDown,
              const Zeph_Image& inDestination);
void Accumulate(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination);
void AddToSums(std::span<const Zeph_WeightedImage> inSources, Sums& ioSums);
void WriteSums(const Sums& inSums, const Zeph_Image& inDestination);
void Flatten(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, float inOpacity);
void RemoveMatte(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, Pixel inMatte);
bool IsAlphaInUse(const Zeph_ConstImage& inImage);
void ChangeAlpha(const Zeph_Image& inImage, AlphaChange inChange);
PartDrawingPtr Prepare(const Shift& inShift, float inOpacity, BlendMode inMode);
PartDrawingPtr Prepare(const Warp& inWarp, float inOpacity, BlendMode inMode);

} // namespace Zeph::General
