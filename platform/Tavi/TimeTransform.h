#pragma once

#include "Tavi/FrameTime.h"

namespace Tavi
{

inline constexpr Guid kITimeTransformInterfaceID{"496085F8-F604-4546-98FE-0F1BFC698A92"};

/// Maps one time line onto another. It never changes, and may be asked on any thread.
class ITimeTransform : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITimeTransform> kInterfaceID{kITimeTransformInterfaceID};

    virtual TickTime TransformTime(TickTime inTime) const = 0;
};

using TimeTransformRef = OLT::InterfaceRef<ITimeTransform>;

/// Maps t to start + t × speed, held within the bounds.
TimeTransformRef CreateTimeTransform(TickTime inStart, double inSpeed, TickTime inLowerBound, TickTime inUpperBound);

/// Maps both field times. Without a transform they stay as they are.
FrameTime TransformFrameTime(const TimeTransformRef& inTransform, const FrameTime& inTime);

} // namespace Tavi
