/*
 * Builds media with video, audio or both, which a client fills by pushing and a source empties by
 * pulling. Pushed frames go to a PushedFrameQueue and pushed samples to a PushedSampleBuffer, each
 * with its own lock and signal, so neither stream waits for the other. A PushPullSource keeps its
 * media alive and forwards its reads to it. Pushing returns at once with a result, while pulling
 * blocks until something arrives or Close is called.
 */
#include "Bexa/AudioSource.h"
#include "ClientMedia/PushedSampleBuffer.h"
#include "ClientMedia/PushedVideo.h"
#include "qelcore/Contract.h"

namespace Korv
{
namespace
{

struct PushedAudioFormat
{
    FrameRate mFrameRate;
    Tavi::AudioChannelType mChannelType;
    Tavi::AudioSampleType mSampleType;
    // Counts frames, not single samples: 480 frames of a two-channel type take 960 floats.
    std::uint32_t mBufferFrames;
};

class IPushPullMediaPrivate : public IPushPullVideoMediaPrivate
{
public:
    // IBitmapMediaPrivate uses the same ID, so the ID alone does not tell which of the two
    // interfaces an object offers.
    static constexpr OLT::InterfaceID<IPushPullMediaPrivate> kInterfaceID{kClientMediaPrivateInterfaceID};

    virtual Result PullAudio(Bexa::AudioBuffer& ioBlock) = 0;
};

/// Serves the video and the audio, whichever it was made for. What it says of the audio is fixed: the samples pass
/// through as a plain run of floats.
class PushPullSource final
    : public OLT::Component<PushPullSource, PushedVideoSource, Bexa::IAudioSource, Bexa::ISequentialAudioSource>
{
public:
    explicit PushPullSource(const OLT::InterfaceRef<IPushPullMediaPrivate>& inMedia)
        : Component(inMedia), mAudioMedia(inMedia)
    {
    }

    FrameRate GetAudioFrameRate() const override { return {}; }
    Tavi::AudioChannelType GetAudioChannelType() const override { return Tavi::kAudioChannelType_Mono; }
    std::uint32_t GetAudioChannelCount() const override { return 1; }
    AudioChannelLayout GetAudioChannelLayout() const override { return CreateMonoChannelLayout(); }
    Tavi::AudioSampleType GetAudioSampleType() const override { return Tavi::kAudioSampleType_32BitFloat; }

    Result ReadAudio(Bexa::AudioBuffer& ioBlock) override { return mAudioMedia->PullAudio(ioBlock); }

private:
    // A reference of its own, typed for PullAudio, beside the one handed to the base class for the
    // video.
    const OLT::InterfaceRef<IPushPullMediaPrivate> mAudioMedia;
};

class PushPullMedia final : public OLT::Component<PushPullMedia, ClientMediaBase, IPushPullMedia, IPushPullMediaPrivate>
{
public:
    PushPullMedia(bool inHasVideo, const PushedVideoFormat& inVideo, bool inHasAudio, const PushedAudioFormat& inAudio,
                  const std::u16string& inName)
        : Component(inName), mHasVideo(inHasVideo), mHasAudio(inHasAudio), mAudioFormat(inAudio), mFrames(inVideo),
          mSamples(inAudio.mChannelType, inAudio.mBufferFrames)
    {
    }

    bool SupportsMediaType(Guid inType) const override
    {
        return (inType == Tavi::kMediaType_Video && mHasVideo) || (inType == Tavi::kMediaType_Audio && mHasAudio);
    }

    Result CreateStreamSource(Guid inType, std::uint64_t inIndex, Tavi::SourceRef& outSource) override
    {
        // Asks whether this very media was made with the stream. RequireSourceType lets both types
        // through, so media without audio would otherwise hand out an audio source whose reads
        // find nothing pushed.
        QEL_REQUIRE_AS(SupportsMediaType(inType), "(inType == Tavi::kMediaType_Video && mHasVideo) || "
                                                  "(inType == Tavi::kMediaType_Audio && mHasAudio)");
        return ClientMediaBase::CreateStreamSource(inType, inIndex, outSource);
    }

    Result Clone(Quor::MediaInfoRef& outClone) override
    {
        // Only the formats are carried over. The clone begins with an empty queue and buffer, and
        // what is pushed to one media never shows up in the other.
        outClone = OLT::Create<PushPullMedia>(mHasVideo, GetVideoFormat(), mHasAudio, mAudioFormat, GetName());
        return kResultOK;
    }

    Result PushVideoFrame(VideoFrameRef inVideoFrame) override
    {
        QEL_REQUIRE(mHasVideo);
        // Does not wait for room: a full queue comes back as kPushPullQueueFull, and the client
        // has to push the frame again.
        return mFrames.TryPush(inVideoFrame);
    }

    Result PushAudio(const Bexa::AudioBuffer& inBlock) override
    {
        QEL_REQUIRE(mHasAudio);
        return mSamples.Push(inBlock);
    }

    void Close() override
    {
        // Wakes the threads that wait in either pull. What is already queued stays there and can
        // still be pulled.
        mFrames.Close();
        mSamples.Close();
    }

    VideoFrameRef PullVideoFrame() override { return mFrames.Pull(); }
    const PushedVideoFormat& GetVideoFormat() const override { return mFrames.GetFormat(); }
    Result PullAudio(Bexa::AudioBuffer& ioBlock) override { return mSamples.Pull(ioBlock); }

private:
    void RequireSourceType(Guid inType) const override
    {
        // Widens the base rule, which admits video only; CreateSource calls it before MakeSource.
        QEL_REQUIRE(inType == Tavi::kMediaType_Video || inType == Tavi::kMediaType_Audio);
    }

    // One class serves both types, so the requested type need not be passed on.
    Tavi::SourceRef MakeSource() override { return OLT::Create<PushPullSource>(GetSelf()); }

    const bool mHasVideo;
    const bool mHasAudio;
    const PushedAudioFormat mAudioFormat;
    PushedFrameQueue mFrames;
    PushedSampleBuffer mSamples;
};

} // namespace

Quor::MediaInfoRef CreatePushPullMedia(bool inHasVideo, int inWidth, int inHeight, PixelFormat inPixelFormat,
                                       FieldType inFieldType, PixelAspectRatio inPixelAspectRatio,
                                       AlphaChannel inAlphaChannel, FrameRate inVideoFrameRate,
                                       unsigned inVideoQueueCapacity, bool inHasAudio, FrameRate inAudioFrameRate,
                                       Tavi::AudioChannelType inAudioChannelType,
                                       Tavi::AudioSampleType inAudioSampleType, unsigned inAudioBufferFrames,
                                       const std::u16string& inName)
{
    // Filled by position, so the order must follow the fields of the struct. Width and height are
    // both int, and swapping them would still compile.
    const PushedVideoFormat video{
        inWidth,        inHeight,         inPixelFormat,       inFieldType, inPixelAspectRatio,
        inAlphaChannel, inVideoFrameRate, inVideoQueueCapacity};
    const PushedAudioFormat audio{inAudioFrameRate, inAudioChannelType, inAudioSampleType, inAudioBufferFrames};
    return OLT::Create<PushPullMedia>(inHasVideo, video, inHasAudio, audio, inName);
}

} // namespace Korv
