#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace Bexa
{

/// A block of sample frames, each one float per channel, held as one run.
class AudioBuffer
{
public:
    AudioBuffer() = default;
    AudioBuffer(std::uint32_t inChannels, std::uint32_t inFrames) { Init(inChannels, inFrames); }

    /// Makes room for the frames, and fills it with silence.
    void Init(std::uint32_t inChannels, std::uint32_t inFrames)
    {
        mSamples.assign(std::size_t{inChannels} * inFrames, 0.0f);
        mCapacity = mFrameCount = inFrames;
    }

    std::uint32_t GetCapacity() const { return mCapacity; }
    std::uint32_t GetFrameCount() const { return mFrameCount; }

    /// At most the capacity.
    void SetFrameCount(std::uint32_t inFrames) { mFrameCount = std::min(inFrames, mCapacity); }

    /// All the room that there is, whatever the frame count.
    std::span<float> GetSamples() { return mSamples; }
    std::span<const float> GetSamples() const { return mSamples; }

private:
    std::vector<float> mSamples;
    std::uint32_t mCapacity = 0;
    std::uint32_t mFrameCount = 0;
};

} // namespace Bexa
