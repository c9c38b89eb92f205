#pragma once

#include <cstdint>

namespace qelmediatypes
{

/// By the W3C compositing formulas. Any other number fails the draw.
enum BlendMode : std::uint32_t
{
    kBlendMode_Multiply = 0,
    kBlendMode_Screen = 1,
    kBlendMode_Overlay = 2,
    kBlendMode_Darken = 3,
    kBlendMode_Lighten = 4,
    kBlendMode_Difference = 5,
    kBlendMode_Add = 6,
    kBlendMode_Normal = 18
};

} // namespace qelmediatypes
