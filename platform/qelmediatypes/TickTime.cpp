/*
 * Scales a tick count by a real factor in long double, saturating at the ends.
 */
#include "qelmediatypes/TickTime.h"

#include <algorithm>
#include <cmath>

namespace qelmediatypes
{

TickTime TickTime::operator*(double inFactor) const
{
    static_assert(std::numeric_limits<long double>::digits >= 63, "every tick count must be exact");
    const long double ticks = static_cast<long double>(mTicks) * inFactor;
    if (std::isnan(ticks))
        return kTime_Zero;
    // Clamped first, since llround has no specified result beyond the 64-bit range.
    return TicksToTime(std::llround(std::clamp<long double>(ticks, -kMostTicks, kMostTicks)));
}

} // namespace qelmediatypes
