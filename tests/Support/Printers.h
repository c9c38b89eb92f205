/*
 * Gives GoogleTest readable text for the media types, through PrintTo overloads that it finds by
 * the namespace of the value's type, which is why they are spread over three namespaces.
 */
#pragma once

#include "Tavi/FrameTime.h"

#include <ostream>

/// How values show in the message of a failed test.

namespace qelcore::utility
{
inline void PrintTo(const Guid& inGuid, std::ostream* outText)
{
    *outText << inGuid.AsUTF8();
}
} // namespace qelcore::utility

namespace qelmediatypes
{
inline void PrintTo(TickTime inTime, std::ostream* outText)
{
    *outText << inTime.GetSeconds() << " s (" << inTime.GetTicks() << " ticks)";
}

inline void PrintTo(const TimeRange& inRange, std::ostream* outText)
{
    *outText << '[' << inRange.mStart.GetSeconds() << " s, " << inRange.mEnd.GetSeconds() << " s)";
}

inline void PrintTo(const Rect& inRect, std::ostream* outText)
{
    *outText << '(' << inRect.mLeft << ", " << inRect.mTop << ", " << inRect.mRight << ", " << inRect.mBottom << ')';
}

inline void PrintTo(PixelFormat inFormat, std::ostream* outText)
{
    // The lowest byte comes first: 0x4241 prints 0x41 and then 0x42, which is "AB". The loop ends
    // when only zero bits are left, so a code of zero prints nothing.
    for (std::uint32_t code = inFormat.mCode; code != 0; code >>= 8)
        *outText << static_cast<char>(code);
}
} // namespace qelmediatypes

namespace Tavi
{
inline void PrintTo(const FrameTime& inTime, std::ostream* outText)
{
    *outText << "(upper " << inTime.mUpper.GetSeconds() << " s, lower " << inTime.mLower.GetSeconds() << " s)";
}
} // namespace Tavi
