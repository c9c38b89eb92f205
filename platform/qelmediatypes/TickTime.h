#pragma once

#include "qelmediatypes/FrameRate.h"

#include <concepts>

namespace qelmediatypes
{

/// A time or a duration in ticks. Arithmetic saturates, since plug-ins pass ticks unchecked.
class TickTime
{
public:
    constexpr TickTime() = default;

    /// The start of the frame with that number.
    constexpr TickTime(std::int64_t inFrames, FrameRate inRate)
        : mTicks(Saturate(static_cast<__int128_t>(inFrames) * inRate.GetTicksPerFrame()))
    {
    }

    explicit TickTime(double inSeconds) : TickTime(TicksToTime(kTicksPerSecond) * inSeconds) {}

    static constexpr TickTime TicksToTime(std::int64_t inTicks)
    {
        TickTime time;
        time.mTicks = inTicks;
        return time;
    }

    constexpr std::int64_t GetTicks() const { return mTicks; }
    constexpr double GetSeconds() const { return static_cast<double>(mTicks) / kTicksPerSecond; }

    /// The number of the frame that holds this time, rounding toward minus infinity. At a rate without frames, 0.
    constexpr std::int64_t ToFrame64(FrameRate inRate) const
    {
        const std::int64_t length = inRate.GetTicksPerFrame();
        return inRate.HasFrames() ? mTicks / length - (mTicks % length < 0) : 0;
    }

    constexpr std::int32_t ToFrame32(FrameRate inRate) const
    {
        constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
        const std::int64_t frame = ToFrame64(inRate);
        return static_cast<std::int32_t>(frame > kLimit ? kLimit : frame < -kLimit ? -kLimit : frame);
    }

    /// The start of the frame that holds this time, rounding toward minus infinity as ToFrame64 does. The invalid rate
    /// leaves the time as it is.
    [[nodiscard]] constexpr TickTime AlignToFrame(FrameRate inRate) const
    {
        return inRate.IsValid() ? TickTime(ToFrame64(inRate), inRate) : *this;
    }

    [[nodiscard]] constexpr TickTime AlignToFrameCeil(FrameRate inRate) const { return -(-*this).AlignToFrame(inRate); }

    [[nodiscard]] constexpr TickTime AddFrames(std::int64_t inFrames, FrameRate inRate) const
    {
        return *this + TickTime(inFrames, inRate);
    }

    constexpr TickTime operator-() const { return TickTime() - *this; }
    constexpr TickTime operator+(TickTime inOther) const { return TicksToTime(Saturate(Wide() + inOther.mTicks)); }
    constexpr TickTime operator-(TickTime inOther) const { return TicksToTime(Saturate(Wide() - inOther.mTicks)); }
    constexpr TickTime& operator+=(TickTime inOther) { return *this = *this + inOther; }
    constexpr TickTime& operator-=(TickTime inOther) { return *this = *this - inOther; }

    constexpr TickTime operator*(std::integral auto inFactor) const { return TicksToTime(Saturate(Wide() * inFactor)); }

    /// Rounds to the nearest tick and is exact for 1.0. A factor that is not a number gives zero.
    TickTime operator*(double inFactor) const;

    constexpr auto operator<=>(const TickTime&) const = default;

private:
    static constexpr std::int64_t kMostTicks = std::numeric_limits<std::int64_t>::max();

    constexpr __int128_t Wide() const { return mTicks; }

    static constexpr std::int64_t Saturate(__int128_t inTicks)
    {
        return inTicks > kMostTicks    ? kMostTicks
               : inTicks < -kMostTicks ? -kMostTicks
                                       : static_cast<std::int64_t>(inTicks);
    }

    std::int64_t mTicks = 0;
};

inline constexpr TickTime kTime_Zero;
inline constexpr TickTime kTime_OneTick = TickTime::TicksToTime(1);
inline constexpr TickTime kTime_OneSecond = TickTime::TicksToTime(kTicksPerSecond);

/// The ends of time lie well inside the number range, so that their sums and differences are ordinary numbers.
inline constexpr TickTime kTime_Max = TickTime::TicksToTime(std::int64_t{1} << 60);
inline constexpr TickTime kTime_Min = -kTime_Max;

/// No arithmetic gives this value.
inline constexpr TickTime kTime_Invalid = TickTime::TicksToTime(std::numeric_limits<std::int64_t>::min());

/// The times from mStart up to, but without, mEnd.
struct TimeRange
{
    TickTime mStart;
    TickTime mEnd;

    constexpr bool IsEmpty() const { return mEnd <= mStart; }
    constexpr bool Contains(TickTime inTime) const { return mStart <= inTime && inTime < mEnd; }
    constexpr TickTime Duration() const { return mEnd - mStart; }

    constexpr TimeRange Intersect(const TimeRange& inOther) const
    {
        return {mStart > inOther.mStart ? mStart : inOther.mStart, mEnd < inOther.mEnd ? mEnd : inOther.mEnd};
    }

    constexpr TimeRange operator+(TickTime inOffset) const { return {mStart + inOffset, mEnd + inOffset}; }
    constexpr TimeRange operator-(TickTime inOffset) const { return {mStart - inOffset, mEnd - inOffset}; }
    constexpr bool operator==(const TimeRange&) const = default;
};

} // namespace qelmediatypes
