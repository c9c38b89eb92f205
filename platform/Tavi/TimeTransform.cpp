/*
 * Maps a time along a straight line and holds the result within two bounds. The object's own
 * fields are const, so threads can share it without a lock.
 */
#include "Tavi/TimeTransform.h"

#include "OLT/Component.h"

#include <algorithm>

namespace Tavi
{
namespace
{

class LinearTimeTransform final : public OLT::Component<LinearTimeTransform, ITimeTransform>
{
public:
    // std::clamp is undefined when its upper bound lies below the lower, so such an upper bound is
    // raised: bounds 10 and 5 both become 10.
    LinearTimeTransform(TickTime inStart, double inSpeed, TickTime inLowerBound, TickTime inUpperBound)
        : mStart(inStart), mSpeed(inSpeed), mLowerBound(inLowerBound), mUpperBound(std::max(inLowerBound, inUpperBound))
    {
    }

    TickTime TransformTime(TickTime inTime) const override
    {
        // Start 100, speed 2 and time 30 give 160, which an upper bound of 150 cuts to 150.
        return std::clamp(mStart + inTime * mSpeed, mLowerBound, mUpperBound);
    }

private:
    const TickTime mStart;
    const double mSpeed;
    const TickTime mLowerBound;
    const TickTime mUpperBound;
};

} // namespace

TimeTransformRef CreateTimeTransform(TickTime inStart, double inSpeed, TickTime inLowerBound, TickTime inUpperBound)
{
    return OLT::Create<LinearTimeTransform>(inStart, inSpeed, inLowerBound, inUpperBound);
}

FrameTime TransformFrameTime(const TimeTransformRef& inTransform, const FrameTime& inTime)
{
    if (!inTransform)
        return inTime;
    return {inTransform->TransformTime(inTime.mUpper), inTransform->TransformTime(inTime.mLower)};
}

} // namespace Tavi
