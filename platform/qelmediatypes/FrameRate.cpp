/*
 * Scales a rate through its frame length: a factor divides the ticks per frame and a divisor
 * multiplies them, and FromFrameLength brings the result back into range.
 */
#include "qelmediatypes/FrameRate.h"

#include <algorithm>
#include <cmath>

namespace qelmediatypes
{
namespace
{

FrameRate FromFrameLength(long double inTicks)
{
    // Written as a negation so that NaN, which fails every comparison, becomes invalid along with
    // negative lengths.
    if (!(inTicks >= 0))
        return {};
    // Also takes the infinity that a factor of 0 produces. It must come before llround, which has
    // no usable result for values beyond its range.
    if (inTicks >= static_cast<long double>(FrameRate::kEndlessFrame))
        return kFrameRate_Zero;
    // A length that rounds to 0 is raised to one tick, since 0 would make the rate invalid.
    return FrameRate::Create(std::max<std::int64_t>(std::llround(inTicks), 1));
}

} // namespace

double FrameRate::GetFramesPerSecond() const
{
    return HasFrames() ? static_cast<double>(kTicksPerSecond) / static_cast<double>(mTicksPerFrame) : 0.0;
}

FrameRate FrameRate::operator*(double inFactor) const
{
    return HasFrames() ? FromFrameLength(static_cast<long double>(mTicksPerFrame) / inFactor) : *this;
}

FrameRate FrameRate::operator/(double inDivisor) const
{
    return HasFrames() ? FromFrameLength(static_cast<long double>(mTicksPerFrame) * inDivisor) : *this;
}

} // namespace qelmediatypes
