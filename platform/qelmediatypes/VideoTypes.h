#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qelmediatypes
{

enum FieldType : std::uint32_t
{
    kFieldType_Progressive = 0,
    kFieldType_UpperFirst = 1,
    kFieldType_LowerFirst = 2,
    kFieldType_Unknown = 3,
    kFieldType_Any = 4, ///< Follows whatever is asked for.
    kFieldType_Invalid = 0xFFFFFFFF
};

constexpr bool IsInterlaced(FieldType inType)
{
    return inType == kFieldType_UpperFirst || inType == kFieldType_LowerFirst;
}

/// The opposite field order. A type that is not interlaced stays as it is.
constexpr FieldType ReverseFieldOrder(FieldType inType)
{
    if (!IsInterlaced(inType))
        return inType;
    return inType == kFieldType_UpperFirst ? kFieldType_LowerFirst : kFieldType_UpperFirst;
}

/// A field by its place in the picture, whatever the order of the rows in memory and of the fields in time.
enum Field : std::uint32_t
{
    kField_Both = 0,
    kField_Upper = 1,
    kField_Lower = 2
};

enum AlphaChannel : std::uint32_t
{
    kAlphaChannel_None = 0,
    kAlphaChannel_Straight = 1,
    kAlphaChannel_Premultiplied = 2
};

enum RenderQuality : std::int32_t
{
    kRenderQuality_None = -1,
    kRenderQuality_Draft = 1,
    kRenderQuality_Low = 2,
    kRenderQuality_Medium = 3,
    kRenderQuality_High = 4,
    kRenderQuality_Max = 5
};

/// The five phases of 3:2 pulldown, by which of five video frames are whole (W) and which are split (S).
enum PulldownCadence : std::uint32_t
{
    kPulldownCadence_None = 0,
    kPulldownCadence_WWSSW = 1,
    kPulldownCadence_WSSWW = 2,
    kPulldownCadence_SSWWW = 3,
    kPulldownCadence_SWWWS = 4,
    kPulldownCadence_WWWSS = 5
};

/// The width of a pixel over its height, kept in lowest terms. The default value has terms of 0 and is invalid.
class PixelAspectRatio
{
public:
    constexpr PixelAspectRatio() = default;
    constexpr PixelAspectRatio(std::uint32_t inNumerator, std::uint32_t inDenominator)
    {
        SetValue(inNumerator, inDenominator);
    }

    constexpr void SetValue(std::uint32_t inNumerator, std::uint32_t inDenominator)
    {
        const std::uint32_t divisor = inNumerator && inDenominator ? CommonDivisor(inNumerator, inDenominator) : 1;
        mNumerator = inNumerator / divisor;
        mDenominator = inDenominator / divisor;
    }

    constexpr std::uint32_t GetNumerator() const { return mNumerator; }
    constexpr std::uint32_t GetDenominator() const { return mDenominator; }
    constexpr bool IsValid() const { return mNumerator != 0 && mDenominator != 0; }

    /// 1.0 for a ratio that is not valid.
    constexpr double AsDouble() const { return IsValid() ? static_cast<double>(mNumerator) / mDenominator : 1.0; }

    constexpr bool operator==(const PixelAspectRatio&) const = default;

private:
    static constexpr std::uint32_t CommonDivisor(std::uint32_t inA, std::uint32_t inB)
    {
        return inB == 0 ? inA : CommonDivisor(inB, inA % inB);
    }

    std::uint32_t mNumerator = 0;
    std::uint32_t mDenominator = 0;
};

inline constexpr PixelAspectRatio kPixelAspectRatio_Square{1, 1};
inline constexpr PixelAspectRatio kPixelAspectRatio_Any{0, 1};

/// An area of a picture, y growing downward.
struct Rect
{
    std::int32_t mLeft = 0;
    std::int32_t mTop = 0;
    std::int32_t mRight = 0;
    std::int32_t mBottom = 0;

    static constexpr Rect OfSize(std::uint32_t inWidth, std::uint32_t inHeight)
    {
        return {0, 0, static_cast<std::int32_t>(inWidth), static_cast<std::int32_t>(inHeight)};
    }

    constexpr std::int32_t Width() const { return static_cast<std::int32_t>(std::int64_t{mRight} - mLeft); }
    constexpr std::int32_t Height() const { return static_cast<std::int32_t>(std::int64_t{mBottom} - mTop); }
    constexpr bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }

    constexpr bool operator==(const Rect&) const = default;
};

struct Point
{
    std::int32_t mX = 0;
    std::int32_t mY = 0;

    constexpr bool operator==(const Point&) const = default;
};

/// Passed from a stream to its reader; nothing between them looks inside.
struct ColorProfile
{
    std::string mName;
    std::shared_ptr<const std::vector<std::uint8_t>> mData;
};

} // namespace qelmediatypes
