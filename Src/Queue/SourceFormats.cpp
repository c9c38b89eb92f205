/*
 * Chooses the pixel format to read from a source for a requested one. SelectSourcePixelFormat
 * walks the source's list, using IsCompatibleSourceFormat as a filter and IsPreferredSourceFormat
 * to rank, and the functions after it add fallbacks and formats that count as available without
 * being listed.
 */
#include "Queue/SourceFormats.h"

#include <algorithm>
#include <array>

namespace Korv
{
namespace
{

enum class Depth
{
    Other,
    Integer8,
    Integer16,
    Float32
};

Depth GetDepth(PixelFormat inFormat)
{
    switch (inFormat.Bits(kPixelProperty_DepthMask | kPixelProperty_Float))
    {
    case kPixelProperty_8Bit:
        return Depth::Integer8;
    case kPixelProperty_16Bit:
        return Depth::Integer16;
    case kPixelProperty_32BitFloat:
        return Depth::Float32;
    default:
        // Depths such as 10 bits end up here.
        return Depth::Other;
    }
}

PixelFormatList GetFormats(const Quor::VideoSourceRef& inSource)
{
    PixelFormatList formats;
    inSource->GetPixelFormats(formats);
    return formats;
}

bool Contains(const PixelFormatList& inFormats, PixelFormat inFormat)
{
    return std::ranges::find(inFormats, inFormat) != inFormats.end();
}

} // namespace

bool IsCompatibleSourceFormat(PixelFormat inCandidate, PixelFormat inRequested)
{
    const Depth wanted = GetDepth(inRequested);
    // A subsampled request of a known depth has no compatible substitute, so only a check for the
    // exact format can satisfy it.
    if (inRequested.IsSubsampled() && wanted != Depth::Other)
        return false;
    if (wanted == Depth::Float32)
        return true;

    // An 8-bit source serves a 16-bit request, or an 8-bit one if it is subsampled; a 16-bit
    // source must be subsampled and the request 16-bit. So BGRA 8-bit fits BGRA 16-bit but not
    // itself, and YUV never stands in for RGB here.
    const Depth offered = GetDepth(inCandidate);
    const bool widens = offered == Depth::Integer8
                            ? inCandidate.IsSubsampled() || wanted == Depth::Integer16
                            : offered == Depth::Integer16 && inCandidate.IsSubsampled() && wanted == Depth::Integer16;
    return widens && inCandidate.IsYUV() == inRequested.IsYUV();
}

bool IsPreferredSourceFormat(PixelFormat inCandidate, PixelFormat inBest)
{
    constexpr std::array kDeeperForms{std::pair{kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRA_4444_16u},
                                      std::pair{kPixelFormat_ARGB_4444_8u, kPixelFormat_ARGB_4444_16u},
                                      std::pair{kPixelFormat_VUYA_4444_8u, kPixelFormat_VUYA_4444_16u}};
    // The first compatible format stays unless the 16-bit form of the same layout follows. From
    // BGRA 8-bit, VUYA 16-bit, BGRA 16-bit, a float request ends with BGRA 16-bit.
    return inBest == kPixelFormat_Invalid || std::ranges::count(kDeeperForms, std::pair{inBest, inCandidate}) > 0;
}

PixelFormat SelectSourcePixelFormat(const PixelFormatList& inFormats, PixelFormat inRequested)
{
    PixelFormat best = kPixelFormat_Invalid;
    for (const PixelFormat format : inFormats)
        if (IsCompatibleSourceFormat(format, inRequested) && IsPreferredSourceFormat(format, best))
            best = format;
    return best;
}

PixelFormat ChooseSourcePixelFormat(const Quor::VideoSourceRef& inSource, PixelFormat inRequested)
{
    const PixelFormatList formats = GetFormats(inSource);
    if (formats.empty())
        return kPixelFormat_BGRA_4444_8u;
    const PixelFormat selected = SelectSourcePixelFormat(formats, inRequested);
    // With nothing compatible, the source's first listed format is used.
    return selected != kPixelFormat_Invalid ? selected : formats.front();
}

bool CanSourceDeliverFormat(const Quor::VideoSourceRef& inSource, PixelFormat inWanted)
{
    // The BGRA formats are accepted without asking the source.
    if (Contains({kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRA_4444_16u, kPixelFormat_BGRA_4444_32f}, inWanted))
        return true;
    const PixelFormatList formats = GetFormats(inSource);
    const bool hasV210 =
        Contains(formats, kPixelFormat_V210_422_10u_601) || Contains(formats, kPixelFormat_V210_422_10u_709);
    // V210 has 10 bits, so the selection does not offer it for 8-bit VUYA and that pair is allowed
    // separately.
    return SelectSourcePixelFormat(formats, inWanted) != kPixelFormat_Invalid ||
           (hasV210 && inWanted == kPixelFormat_VUYA_4444_8u);
}

bool SourceFillsFormat(const Quor::VideoSourceRef& inSource, PixelFormat inFormat)
{
    return Contains(GetFormats(inSource), inFormat) || inFormat == kPixelFormat_BGRA_4444_8u;
}

} // namespace Korv
