/*
 * Chooses a pixel format for a picture. SelectNearestPixelFormat tries to keep the current format,
 * then takes the first wanted one that is a candidate, and ranks the candidates by
 * LossOfConversion only when both fail. The other functions look up a format by its properties,
 * test whether one format can hold the picture of another, and find a format without chroma
 * subsampling. They share nothing but constant tables.
 */
#include "qelmediatypes/PixelFormat.h"

#include <algorithm>
#include <tuple>

namespace qelmediatypes
{
namespace
{

// GuessNameForProperties returns the first match, so if two entries had equal properties, the
// earlier one would win.
constexpr PixelFormat kKnownFormats[] = {
    kPixelFormat_BGRA_4444_8u,      kPixelFormat_BGRA_4444_16u,        kPixelFormat_BGRA_4444_32f,
    kPixelFormat_ARGB_4444_8u,      kPixelFormat_ARGB_4444_16u,        kPixelFormat_VUYA_4444_8u,
    kPixelFormat_VUYA_4444_8u_709,  kPixelFormat_VUYA_4444_16u,        kPixelFormat_VUYA_4444_32f,
    kPixelFormat_VUYA_4444_32f_709, kPixelFormat_BGRP_4444_32f_Linear, kPixelFormat_UYVY_422_8u_601,
    kPixelFormat_UYVY_422_8u_709,   kPixelFormat_YUYV_422_8u_601,      kPixelFormat_YUYV_422_8u_709,
    kPixelFormat_V210_422_10u_601,  kPixelFormat_V210_422_10u_709};

bool Contains(const PixelFormatList& inFormats, PixelFormat inFormat)
{
    return std::ranges::find(inFormats, inFormat) != inFormats.end();
}

/// Orders the candidates: the worst loss first, and among equals the cheapest conversion.
auto LossOfConversion(PixelFormat inFrom, PixelFormat inTo, PixelFormatProperties inNeededDepth)
{
    // The tuple is compared from left to right and false sorts before true, so one earlier loss
    // outweighs all the later ones together. An unusable format can win only when every candidate
    // is unusable.
    const bool isUnusable = !inTo.IsUncompressed() || inTo.GetPacking() == kPixelProperty_PackingV210;
    const bool losesAlpha = inFrom.HasAlpha() && !inTo.HasAlpha();
    const bool losesChroma = !inFrom.IsSubsampled() && inTo.IsSubsampled();
    // A target deeper than needed loses nothing here. Its extra depth counts only in the last
    // element, where the smaller depth wins.
    const auto lostDepth = inNeededDepth - std::min(inNeededDepth, inTo.GetDepth());
    const bool changesColorSpace = inFrom.Bits(kPixelProperty_YUV709 | kPixelProperty_Linear) !=
                                   inTo.Bits(kPixelProperty_YUV709 | kPixelProperty_Linear);
    return std::tuple(isUnusable, losesAlpha, losesChroma, lostDepth, changesColorSpace, inTo.GetDepth());
}

} // namespace

std::span<const PixelFormat> GetKnownPixelFormats()
{
    return kKnownFormats;
}

std::uint32_t GuessNameForProperties(PixelFormatProperties inProperties)
{
    if (inProperties == kPixelFormatProperties_Any)
        return kPixelFormat_Any.mCode;
    // The family bits are ignored and the uncompressed bit is implied; all other bits must match a
    // known format exactly.
    const PixelFormatProperties properties = (inProperties & ~kPixelProperty_FamilyMask) | kPixelProperty_Uncompressed;
    const auto* found = std::ranges::find(kKnownFormats, properties, &PixelFormat::mProperties);
    return found == std::end(kKnownFormats) ? kPixelFormat_Invalid.mCode : found->mCode;
}

PixelFormat SelectNearestPixelFormat(const PixelFormatList& inWanted, PixelFormat inCurrent,
                                     const PixelFormatList& inAllowed, RenderQuality inQuality, bool inPreferSmall)
{
    // An empty allowed list sets no limit, so the wanted formats become the candidates. If that
    // list is empty too, or the candidates include kPixelFormat_Any, every uncompressed format
    // will do.
    const PixelFormatList& candidates = inAllowed.empty() ? inWanted : inAllowed;
    const bool takesAny = candidates.empty() || Contains(candidates, kPixelFormat_Any);
    const auto isCandidate = [&](PixelFormat inFormat) {
        return inFormat.IsUncompressed() && (takesAny || Contains(candidates, inFormat));
    };

    // Comes first because keeping the current format needs no conversion.
    if (isCandidate(inCurrent))
        return inCurrent;
    if (const auto wanted = std::ranges::find_if(inWanted, isCandidate); wanted != inWanted.end())
        return *wanted;
    // Must come before the ranking: the candidates may be empty when takesAny is set, and
    // std::ranges::min needs at least one element.
    if (takesAny)
        return kPixelFormat_BGRA_4444_8u;

    const PixelFormat wanted = inWanted.empty() ? inCurrent : inWanted.front();
    // A current format that is not uncompressed does not describe the pixels to convert, so the
    // first wanted format stands in for it.
    const PixelFormat picture = inCurrent.IsUncompressed() ? inCurrent : wanted;
    const bool keepsAllDepth = inQuality >= kRenderQuality_Max && !inPreferSmall;
    // Unless all depth is kept, a picture deeper than the first wanted format needs only the depth
    // of that format, so a smaller candidate can win without counting as a loss.
    const auto neededDepth = keepsAllDepth ? picture.GetDepth() : std::min(picture.GetDepth(), wanted.GetDepth());
    // Of candidates that rank equal, the first in the list is taken.
    return std::ranges::min(candidates, {},
                            [&](PixelFormat inTo) { return LossOfConversion(picture, inTo, neededDepth); });
}

bool CanHoldPicture(PixelFormat inFormat, PixelFormat inPictureFormat)
{
    // The target may have more than the picture needs, but not less. Color space is not compared,
    // so a conversion may still be necessary when this is true.
    return (inFormat.HasAlpha() || !inPictureFormat.HasAlpha()) &&
           (!inFormat.IsSubsampled() || inPictureFormat.IsSubsampled()) &&
           inFormat.GetDepth() >= inPictureFormat.GetDepth();
}

PixelFormat Select4444PixelFormat(PixelFormat inFormat, RenderQuality)
{
    if (!inFormat.IsUncompressed())
        return kPixelFormat_BGRA_4444_8u;
    if (!inFormat.IsSubsampled())
        return inFormat;
    // The BT.709 formats keep their own variant, so the color matrix stays the same while the
    // chroma goes to full resolution.
    return inFormat.IsBT709() ? kPixelFormat_VUYA_4444_8u_709 : kPixelFormat_VUYA_4444_8u;
}

} // namespace qelmediatypes
