/*
 * Keeps pushed audio in one buffer of fixed capacity until it is pulled. The buffer's frame count
 * says how much is filled, always from the start. Push and TryPull change samples and signal under
 * the same lock, and Pull sleeps on the signal outside it.
 */
#include "ClientMedia/PushedSampleBuffer.h"

#include "qelcore/Contract.h"

#include <array>

namespace Korv
{
namespace
{

std::uint32_t CountChannels(Tavi::AudioChannelType inType)
{
    constexpr std::array<std::uint32_t, 6> kChannelsByType{1, 2, 6, 16, 4, 8};
    // The type's value is the index: 2 gives 6 channels, while 6 or more gives 0.
    return inType < kChannelsByType.size() ? kChannelsByType[inType] : 0;
}

} // namespace

PushedSampleBuffer::PushedSampleBuffer(Tavi::AudioChannelType inChannelType, std::uint32_t inCapacity)
    : mChannels(CountChannels(inChannelType)), mBuffer(CountChannels(inChannelType), inCapacity)
{
    mBuffer.SetFrameCount(0);
}

Result PushedSampleBuffer::Push(const Bexa::AudioBuffer& inBlock)
{
    const std::uint32_t frames = inBlock.GetFrameCount();
    const OLT::CriticalSectionLock lock(mLock, "PushPullMedia::PushAudio");
    const std::uint32_t filled = mBuffer.GetFrameCount();
    if (mHasSamples.IsClosed())
        return kResultFail;
    if (frames > mBuffer.GetCapacity())
        return kPushPullBlockTooLarge;
    // A block goes in whole or not at all: with a capacity of 4800 and 4000 filled, 1000 frames
    // are refused. Unlike a block that is too large, it may fit after a pull.
    if (frames > mBuffer.GetCapacity() - filled)
        return kPushPullQueueFull;
    if (frames == 0)
        return kResultOK;

    QEL_REQUIRE(inBlock.GetSamples().size() >= frames * mChannels);
    std::ranges::copy(inBlock.GetSamples().first(frames * mChannels),
                      mBuffer.GetSamples().begin() + filled * mChannels);
    mBuffer.SetFrameCount(filled + frames);
    mHasSamples.Set();
    return kResultOK;
}

Result PushedSampleBuffer::Pull(Bexa::AudioBuffer& ioBlock)
{
    std::size_t wanted = ioBlock.GetFrameCount();
    if (wanted == 0)
        return kResultOK;
    QEL_REQUIRE(ioBlock.GetSamples().size() >= mChannels);
    // Cuts the request to what the caller's memory holds: 700 floats at two channels make 350
    // frames, even if 480 were asked for.
    if (mChannels > 0)
        wanted = std::min(wanted, ioBlock.GetSamples().size() / mChannels);
    const auto frames = static_cast<std::uint32_t>(wanted);
    for (;;)
    {
        if (TryPull(frames, ioBlock))
            return kResultOK;
        if (Failed(mHasSamples.Wait()))
            break;
    }
    // Samples pushed between the last try and the close are still delivered.
    if (TryPull(frames, ioBlock))
        return kResultOK;
    ioBlock.SetFrameCount(0);
    return kResultFail;
}

bool PushedSampleBuffer::TryPull(std::uint32_t inMostFrames, Bexa::AudioBuffer& ioBlock)
{
    const OLT::CriticalSectionLock lock(mLock, "PushPullMedia::PullAudio");
    const std::uint32_t filled = mBuffer.GetFrameCount();
    if (filled == 0)
    {
        // Done under the lock that Push holds for Set; otherwise it could wipe out a fresh Set and
        // leave the puller asleep beside waiting samples.
        mHasSamples.Reset();
        return false;
    }
    const std::uint32_t frames = std::min(filled, inMostFrames);
    const std::span<float> samples = mBuffer.GetSamples().first(filled * mChannels);
    std::ranges::copy(samples.first(frames * mChannels), ioBlock.GetSamples().begin());
    // Moves the rest to the front: after 2 of 5 frames are taken, 3 remain, starting at sample 0.
    std::shift_left(samples.begin(), samples.end(), frames * mChannels);
    ioBlock.SetFrameCount(frames);
    mBuffer.SetFrameCount(filled - frames);
    return true;
}

} // namespace Korv
