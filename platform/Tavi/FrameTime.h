#pragma once

#include "Tavi/MediaTypes.h"

namespace Tavi
{

/// The times of a frame's two fields. Equal times mean a progressive frame; otherwise their order is the field order.
struct FrameTime
{
    TickTime mUpper;
    TickTime mLower;

    static constexpr FrameTime Progressive(TickTime inTime) { return {inTime, inTime}; }

    constexpr bool IsProgressive() const { return mUpper == mLower; }
    constexpr TickTime Earlier() const { return mUpper < mLower ? mUpper : mLower; }
    constexpr TickTime Later() const { return mUpper < mLower ? mLower : mUpper; }
    constexpr FrameTime Swapped() const { return {mLower, mUpper}; }

    constexpr FrameTime operator+(TickTime inOffset) const { return {mUpper + inOffset, mLower + inOffset}; }
    constexpr FrameTime operator-(TickTime inOffset) const { return {mUpper - inOffset, mLower - inOffset}; }
    constexpr bool operator==(const FrameTime&) const = default;
};

} // namespace Tavi
