/*
 * Numbers channel layouts and sample formats in 32 bits. The channel values are identifiers, not
 * counts: 16 channels is 3, 4 channels is 4.
 */
#pragma once

#include <cstdint>

namespace Tavi
{

enum AudioChannelType : std::uint32_t
{
    kAudioChannelType_Mono = 0,
    kAudioChannelType_Stereo = 1,
    kAudioChannelType_51 = 2,
    kAudioChannelType_16Channel = 3,
    kAudioChannelType_4Channel = 4,
    kAudioChannelType_8Channel = 5
};

enum AudioSampleType : std::uint32_t
{
    kAudioSampleType_8BitInteger = 0,
    kAudioSampleType_16BitInteger = 1,
    kAudioSampleType_24BitInteger = 2,
    kAudioSampleType_32BitFloat = 3
};

} // namespace Tavi
