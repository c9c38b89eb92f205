#pragma once

#include "ClientMedia/PushPullSignal.h"
#include "Korv/ClientMedia.h"
#include "OLT/CriticalSection.h"

namespace Korv
{

/// A bounded first-in, first-out buffer of sample frames, for any number of pushers and pullers. A block is taken as
/// a run of floats with the buffer's channel count, whatever the block was made for.
class PushedSampleBuffer
{
public:
    /// An unknown channel type has no channels: its frames are counted, and hold nothing.
    PushedSampleBuffer(Tavi::AudioChannelType inChannelType, std::uint32_t inCapacity);

    /// Stores the whole block or nothing, and never waits. A closed buffer takes nothing and answers kResultFail.
    Result Push(const Bexa::AudioBuffer& inBlock);

    /// Waits until there is a sample frame, and then takes no more than there are. Once the buffer is closed and
    /// empty it takes nothing and answers kResultFail.
    Result Pull(Bexa::AudioBuffer& ioBlock);

    void Close() { mHasSamples.Close(); }

private:
    bool TryPull(std::uint32_t inMostFrames, Bexa::AudioBuffer& ioBlock);

    const std::size_t mChannels;
    OLT::CriticalSection mLock;
    Bexa::AudioBuffer mBuffer; ///< Its frame count is how far it is filled.
    PushPullSignal mHasSamples;
};

} // namespace Korv
