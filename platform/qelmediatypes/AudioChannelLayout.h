#pragma once

#include <cstdint>
#include <vector>

namespace qelmediatypes
{

/// Where a channel is meant to be heard.
enum AudioChannelDescription : std::uint32_t
{
    kAudioChannel_Mono = 0
};

using AudioChannelLayout = std::vector<AudioChannelDescription>;

inline AudioChannelLayout CreateMonoChannelLayout()
{
    return {kAudioChannel_Mono};
}

} // namespace qelmediatypes
