/*
 * Converts between pixel shapes: one function stretches a rectangle's width by the pixel aspect
 * ratio, the other corrects the ratio after a change of size.
 */
#include "Tavi/MediaTypes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace Tavi
{

Rect AdjustPixelAspectRectToSquarePixelRect(const Rect& inRect, PixelAspectRatio inRatio)
{
    using Limits = std::numeric_limits<std::int32_t>;
    // Computed as a double, so that an edge beyond 32 bits is clamped before the cast. Left 10,
    // width 720 and ratio 2 give 1450.
    const double right = inRect.mLeft + std::round(inRect.Width() * inRatio.AsDouble());
    Rect square = inRect;
    square.mRight = static_cast<std::int32_t>(std::clamp<double>(right, Limits::min(), Limits::max()));
    return square;
}

PixelAspectRatio AdjustPixelAspectRatioForNonUniformDownsample(PixelAspectRatio inRatio, const Rect& inAsked,
                                                               const Rect& inDelivered)
{
    if (inAsked.IsEmpty() || inDelivered.IsEmpty() || !inRatio.IsValid())
        return inRatio;

    // Asked for 1920x1080 and delivered at 960x1080, the two products reduce to 2:1, so each pixel
    // counts as twice as wide.
    const auto widening = static_cast<__uint128_t>(inAsked.Width()) * inDelivered.Height();
    const auto narrowing = static_cast<__uint128_t>(inDelivered.Width()) * inAsked.Height();
    const auto divisor = std::gcd(static_cast<std::uint64_t>(widening), static_cast<std::uint64_t>(narrowing));
    auto numerator = widening / divisor * inRatio.GetNumerator();
    auto denominator = narrowing / divisor * inRatio.GetDenominator();
    while (std::max(numerator, denominator) > std::numeric_limits<std::uint32_t>::max())
    {
        // Halving both nearly keeps the ratio; rounding up keeps either from reaching 0.
        numerator = (numerator + 1) / 2;
        denominator = (denominator + 1) / 2;
    }
    return {static_cast<std::uint32_t>(numerator), static_cast<std::uint32_t>(denominator)};
}

} // namespace Tavi
