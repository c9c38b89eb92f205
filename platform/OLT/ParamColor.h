#pragma once

#include <cstdint>

namespace OLT
{

/// A colour of four bytes: red in the lowest, then green, blue and alpha.
template <class Word>
class ParamColor
{
public:
    constexpr ParamColor() = default;
    constexpr ParamColor(std::uint8_t inRed, std::uint8_t inGreen, std::uint8_t inBlue, std::uint8_t inAlpha = 0)
        : mValue(std::uint32_t{inAlpha} << 24 | inBlue << 16 | inGreen << 8 | inRed)
    {
    }

    constexpr std::uint32_t GetValue() const { return mValue; }

    /// Red in the highest of three bytes, as the image renderer takes a matte colour.
    constexpr std::uint32_t GetRGB() const { return (mValue & 0xFF) << 16 | (mValue & 0xFF00) | (mValue >> 16 & 0xFF); }

    friend constexpr bool operator==(ParamColor, ParamColor) = default;

private:
    std::uint32_t mValue = 0;
};

using MatteColor = ParamColor<unsigned long>;

} // namespace OLT
