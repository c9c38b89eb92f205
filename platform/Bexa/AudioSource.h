#pragma once

#include "Bexa/AudioBuffer.h"
#include "Tavi/AudioTypes.h"
#include "Tavi/MediaTypes.h"
#include "qelmediatypes/AudioChannelLayout.h"

namespace Bexa
{

using namespace Tavi::Vocabulary;

/// Describes one audio stream. The object also answers Tavi::ISource.
class IAudioSource : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IAudioSource> kInterfaceID{Guid("0D2E0151-F02D-4F33-A9B0-61457EEBDED4")};

    /// Invalid when the source does not say.
    virtual FrameRate GetAudioFrameRate() const = 0;
    virtual Tavi::AudioChannelType GetAudioChannelType() const = 0;
    virtual std::uint32_t GetAudioChannelCount() const = 0;
    virtual AudioChannelLayout GetAudioChannelLayout() const = 0;
    virtual Tavi::AudioSampleType GetAudioSampleType() const = 0;
};

/// Reads an audio stream from front to back.
class ISequentialAudioSource : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ISequentialAudioSource> kInterfaceID{
        Guid("08C6F8A6-3A7D-4332-8FBD-F7DF9E923D71")};

    /// The block's frame count says how many sample frames are wanted, and afterwards how many came.
    virtual Result ReadAudio(AudioBuffer& ioBlock) = 0;
};

} // namespace Bexa
