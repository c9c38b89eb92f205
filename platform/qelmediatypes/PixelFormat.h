#pragma once

#include "qelmediatypes/VideoTypes.h"

#include <span>
#include <string_view>

namespace qelmediatypes
{

using PixelFormatProperties = std::uint32_t;

inline constexpr PixelFormatProperties kPixelProperty_YUV = 0x1;
inline constexpr PixelFormatProperties kPixelProperty_DepthMask = 0xE;
inline constexpr PixelFormatProperties kPixelProperty_8Bit = 0 << 1;
inline constexpr PixelFormatProperties kPixelProperty_10Bit = 1 << 1;
inline constexpr PixelFormatProperties kPixelProperty_16Bit = 2 << 1;
inline constexpr PixelFormatProperties kPixelProperty_16BitSigned = 3 << 1;
inline constexpr PixelFormatProperties kPixelProperty_32Bit = 5 << 1;
inline constexpr PixelFormatProperties kPixelProperty_Float = 0x10;
inline constexpr PixelFormatProperties kPixelProperty_BT709 = 0x20;
inline constexpr PixelFormatProperties kPixelProperty_AlphaFirst = 0x40;
inline constexpr PixelFormatProperties kPixelProperty_AlphaMask = 0x380;
inline constexpr PixelFormatProperties kPixelProperty_StraightAlpha = 0x80;
inline constexpr PixelFormatProperties kPixelProperty_PremultipliedAlpha = 0x100;
inline constexpr PixelFormatProperties kPixelProperty_422 = 0xC00;
inline constexpr PixelFormatProperties kPixelProperty_Linear = 0x1000;
/// 0 for every 4:4:4:4 format and 9 to 12 for the packed 4:2:2 ones: callers tell the two apart by it.
inline constexpr PixelFormatProperties kPixelProperty_PackingMask = 0x3C000;
inline constexpr PixelFormatProperties kPixelProperty_PackingUYVY = 9 << 14;
inline constexpr PixelFormatProperties kPixelProperty_PackingYUYV = 10 << 14;
inline constexpr PixelFormatProperties kPixelProperty_PackingV210 = 12 << 14;
inline constexpr PixelFormatProperties kPixelProperty_FamilyMask = 0xC0000;
inline constexpr PixelFormatProperties kPixelProperty_Uncompressed = 0x40000; ///< Every real format.

inline constexpr PixelFormatProperties kPixelFormatProperties_Any = 0;
inline constexpr PixelFormatProperties kPixelFormatProperties_Invalid = 0x80000000;

/// The first character is the lowest byte.
constexpr std::uint32_t FourCharacterCode(std::string_view inText)
{
    std::uint32_t code = 0;
    for (std::size_t i = 0; i < 4; ++i)
        code |= std::uint32_t{static_cast<unsigned char>(inText[i])} << (8 * i);
    return code;
}

/// The 4:4:4:4 formats store the bottom row first, the packed ones the top row first. 16-bit full scale is 65535,
/// integer luma and chroma are video range, and linear light is the BT.1886 power of 2.4.
struct PixelFormat
{
    std::uint32_t mCode = FourCharacterCode("badf");
    PixelFormatProperties mProperties = kPixelFormatProperties_Invalid;

    constexpr bool IsUncompressed() const { return Bits(kPixelProperty_FamilyMask) == kPixelProperty_Uncompressed; }
    constexpr bool IsSubsampled() const { return Bits(kPixelProperty_422) != 0; }
    constexpr bool Is4444() const { return IsUncompressed() && !IsSubsampled(); }
    constexpr bool IsYUV() const { return Bits(kPixelProperty_YUV) != 0; }
    constexpr bool IsBT709() const { return Bits(kPixelProperty_BT709) != 0; }
    constexpr bool IsFloat() const { return Bits(kPixelProperty_Float) != 0; }
    constexpr bool IsLinear() const { return Bits(kPixelProperty_Linear) != 0; }
    constexpr bool IsAlphaFirst() const { return Bits(kPixelProperty_AlphaFirst) != 0; }
    constexpr PixelFormatProperties GetDepth() const { return Bits(kPixelProperty_DepthMask); }
    constexpr PixelFormatProperties GetPacking() const { return Bits(kPixelProperty_PackingMask); }

    constexpr AlphaChannel GetAlphaChannel() const
    {
        return static_cast<AlphaChannel>(Bits(kPixelProperty_AlphaMask) / kPixelProperty_StraightAlpha);
    }

    constexpr bool HasAlpha() const { return GetAlphaChannel() != kAlphaChannel_None; }
    constexpr PixelFormatProperties Bits(PixelFormatProperties inMask) const { return mProperties & inMask; }

    constexpr bool operator==(const PixelFormat&) const = default;
};

using PixelFormatList = std::vector<PixelFormat>;

constexpr PixelFormat Make4444Format(std::string_view inCode, PixelFormatProperties inProperties)
{
    return {FourCharacterCode(inCode), kPixelProperty_Uncompressed | kPixelProperty_StraightAlpha | inProperties};
}

constexpr PixelFormat Make422Format(std::string_view inCode, PixelFormatProperties inProperties)
{
    return {FourCharacterCode(inCode),
            kPixelProperty_Uncompressed | kPixelProperty_YUV | kPixelProperty_422 | inProperties};
}

inline constexpr PixelFormatProperties kPixelProperty_32BitFloat = kPixelProperty_32Bit | kPixelProperty_Float;
inline constexpr PixelFormatProperties kPixelProperty_YUV709 = kPixelProperty_YUV | kPixelProperty_BT709;

inline constexpr PixelFormat kPixelFormat_Invalid;
inline constexpr PixelFormat kPixelFormat_Any{0, kPixelFormatProperties_Any};

// clang-format off
inline constexpr auto kPixelFormat_BGRA_4444_8u      = Make4444Format("bgra", kPixelProperty_8Bit);
inline constexpr auto kPixelFormat_BGRA_4444_16u     = Make4444Format("Bgra", kPixelProperty_16Bit);
inline constexpr auto kPixelFormat_BGRA_4444_32f     = Make4444Format("BGRA", kPixelProperty_32BitFloat);
inline constexpr auto kPixelFormat_ARGB_4444_8u      = Make4444Format("argb", kPixelProperty_AlphaFirst);
inline constexpr auto kPixelFormat_ARGB_4444_16u     = Make4444Format("Argb", kPixelProperty_AlphaFirst | kPixelProperty_16Bit);
inline constexpr auto kPixelFormat_VUYA_4444_8u      = Make4444Format("vuya", kPixelProperty_YUV);
inline constexpr auto kPixelFormat_VUYA_4444_8u_709  = Make4444Format("vuy7", kPixelProperty_YUV709);
inline constexpr auto kPixelFormat_VUYA_4444_16u     = Make4444Format("Vuya", kPixelProperty_YUV | kPixelProperty_16Bit);
inline constexpr auto kPixelFormat_VUYA_4444_32f     = Make4444Format("VUYA", kPixelProperty_YUV | kPixelProperty_32BitFloat);
inline constexpr auto kPixelFormat_VUYA_4444_32f_709 = Make4444Format("VUY7", kPixelProperty_YUV709 | kPixelProperty_32BitFloat);
inline constexpr auto kPixelFormat_UYVY_422_8u_601   = Make422Format("uyvy", kPixelProperty_PackingUYVY);
inline constexpr auto kPixelFormat_UYVY_422_8u_709   = Make422Format("uyv7", kPixelProperty_PackingUYVY | kPixelProperty_BT709);
inline constexpr auto kPixelFormat_YUYV_422_8u_601   = Make422Format("yuyv", kPixelProperty_PackingYUYV);
inline constexpr auto kPixelFormat_YUYV_422_8u_709   = Make422Format("yuy7", kPixelProperty_PackingYUYV | kPixelProperty_BT709);

/// Names only: no pixel routine takes them.
inline constexpr auto kPixelFormat_V210_422_10u_601  = Make422Format("v210", kPixelProperty_PackingV210 | kPixelProperty_10Bit);
inline constexpr auto kPixelFormat_V210_422_10u_709  = Make422Format("v217", kPixelProperty_PackingV210 | kPixelProperty_10Bit | kPixelProperty_BT709);
// clang-format on

inline constexpr PixelFormat kPixelFormat_BGRP_4444_32f_Linear{
    FourCharacterCode("BGPL"), kPixelProperty_Uncompressed | kPixelProperty_PremultipliedAlpha |
                                   kPixelProperty_32BitFloat | kPixelProperty_Linear};

/// Every real format.
std::span<const PixelFormat> GetKnownPixelFormats();

/// The code of the format with these properties, whatever their family bits: 0 for Any, "badf" when there is none.
std::uint32_t GuessNameForProperties(PixelFormatProperties inProperties);

/// Answers from the allowed formats, or from the wanted ones when none are given: the current format if it is there
/// (or if Any is), else the first wanted format that is there, else the one that loses least of the current picture.
/// Below the best quality, or with inPreferSmall, less depth than the current picture has is no loss as long as it is
/// as much as was wanted.
PixelFormat SelectNearestPixelFormat(const PixelFormatList& inWanted, PixelFormat inCurrent,
                                     const PixelFormatList& inAllowed, RenderQuality inQuality, bool inPreferSmall);

/// True when a picture loses nothing but rounding on its way into the format: no alpha, chroma or depth.
bool CanHoldPicture(PixelFormat inFormat, PixelFormat inPictureFormat);

/// Keeps a 4:4:4:4 format, gives VUYA of the same matrix for a packed one, and BGRA 8-bit for anything else.
PixelFormat Select4444PixelFormat(PixelFormat inFormat, RenderQuality inQuality);

} // namespace qelmediatypes
