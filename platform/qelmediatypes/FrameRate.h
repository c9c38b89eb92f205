#pragma once

#include <compare>
#include <cstdint>
#include <limits>

namespace qelmediatypes
{

inline constexpr std::int64_t kTicksPerSecond = 254'016'000'000;

/// A frame rate, held as its ticks per frame and compared as a rate. The default value is invalid and compares below
/// every other. Scaling leaves the zero rate and the invalid one as they are.
class FrameRate
{
public:
    constexpr FrameRate() = default;

    /// Invalid for a count below 1.
    static constexpr FrameRate Create(std::int64_t inTicksPerFrame)
    {
        FrameRate rate;
        rate.mTicksPerFrame = inTicksPerFrame > 0 ? inTicksPerFrame : 0;
        return rate;
    }

    /// So many frames in so many seconds: (30000, 1001) is 29.97. Invalid for a term of 0.
    static constexpr FrameRate PerSecond(std::uint32_t inFrames, std::uint32_t inSeconds = 1)
    {
        if (inFrames == 0)
            return {};
        const auto ticks = (static_cast<__int128_t>(kTicksPerSecond) * inSeconds + inFrames / 2) / inFrames;
        return Create(ticks < kEndlessFrame ? static_cast<std::int64_t>(ticks) : kEndlessFrame);
    }

    constexpr std::int64_t GetTicksPerFrame() const { return mTicksPerFrame; }
    constexpr bool IsValid() const { return mTicksPerFrame > 0; }

    /// False for the zero rate and the invalid one.
    constexpr bool HasFrames() const { return IsValid() && mTicksPerFrame != kEndlessFrame; }

    double GetFramesPerSecond() const;

    FrameRate operator*(double inFactor) const;
    FrameRate operator/(double inDivisor) const;

    constexpr bool operator==(const FrameRate&) const = default;
    constexpr std::strong_ordering operator<=>(const FrameRate& inOther) const
    {
        return IsValid() && inOther.IsValid() ? inOther.mTicksPerFrame <=> mTicksPerFrame
                                              : IsValid() <=> inOther.IsValid();
    }

    static constexpr std::int64_t kEndlessFrame = std::numeric_limits<std::int64_t>::max();

private:
    std::int64_t mTicksPerFrame = 0;
};

/// Of a source that does not change over time: it has the longest frame, and every time lies in its frame 0.
inline constexpr FrameRate kFrameRate_Zero = FrameRate::Create(FrameRate::kEndlessFrame);
inline constexpr FrameRate kFrameRate_Video23976 = FrameRate::PerSecond(24000, 1001);
inline constexpr FrameRate kFrameRate_Video25 = FrameRate::PerSecond(25);
inline constexpr FrameRate kFrameRate_Video2997 = FrameRate::PerSecond(30000, 1001);

/// Of a source without a frame grid: any time can be asked.
inline constexpr FrameRate kFrameRate_Video1000 = FrameRate::PerSecond(1000);

} // namespace qelmediatypes
