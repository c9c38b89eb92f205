#pragma once

#include "Bexa/AudioBuffer.h"
#include "Korv/Types.h"
#include "Quor/MediaInfo.h"
#include "Tavi/AudioTypes.h"

/// Media whose content a client hands over at run time. Every operation may be called on any thread. The library never
/// draws into a frame that it is given, and the client must not either once it has handed it over.
namespace Korv
{

/// Every kind of client media answers this one ID with its own interface. Ask only for the interface that goes with
/// the function that made the media.
inline constexpr Guid kClientMediaInterfaceID{"E1EFBD08-D254-4B26-A702-3DFEDC4627EF"};

/// Nothing was stored. Neither code is negative, so compare a push's result with kResultOK.
inline constexpr Result kPushPullQueueFull = 0x66756C6C;
inline constexpr Result kPushPullBlockTooLarge = 0x646F6E74;

/// A push never waits. A read of the media's source takes the oldest frame or samples, and waits while there are none,
/// until the media is closed: by its client with Close, or by the library's Vistrel::Shutdown for every push/pull media
/// that exists then. A source keeps its media alive, so releasing the media ends no wait.
class IPushPullMedia : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IPushPullMedia> kInterfaceID{kClientMediaInterfaceID};

    /// The frame must have the media's size, aspect ratio and pixel format. A closed media answers kResultFail.
    virtual Result PushVideoFrame(VideoFrameRef inVideoFrame) = 0;

    /// The block must hold, for each of its sample frames, a float for each channel of the media's channel type. A
    /// closed media answers kResultFail.
    virtual Result PushAudio(const Bexa::AudioBuffer& inBlock) = 0;

    /// For good, and on any thread: reads still take what was pushed before, and then fail at once, a waiting read
    /// too, where they would wait. Pushes store nothing more. A client closes the media when it will push no more.
    virtual void Close() = 0;
};

/// The media answers IPushPullMedia. Its source reports one audio channel, whatever the channel type.
KORV_API Quor::MediaInfoRef CreatePushPullMedia(bool inHasVideo, int inWidth, int inHeight, PixelFormat inPixelFormat,
                                                FieldType inFieldType, PixelAspectRatio inPixelAspectRatio,
                                                AlphaChannel inAlphaChannel, FrameRate inVideoFrameRate,
                                                unsigned inVideoQueueCapacity, bool inHasAudio,
                                                FrameRate inAudioFrameRate, Tavi::AudioChannelType inAudioChannelType,
                                                Tavi::AudioSampleType inAudioSampleType, unsigned inAudioBufferFrames,
                                                const std::u16string& inName);

/// Gives the picture for a time. It is called on the reading thread, and never twice at once for one media.
using BitmapFrameProc = Result (*)(std::int64_t inContext, const TickTime& inTime, VideoFrameRef& outPicture);

/// Each change but the clearing of the function posts Quor::Deprecated::MediaInfoChangedMessage to the media's station.
class IBitmapMedia : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IBitmapMedia> kInterfaceID{kClientMediaInterfaceID};

    virtual void SetVideoFrame(VideoFrameRef inVideoFrame) = 0;

    /// While a function is set, the stored picture only gives the media its size and format.
    virtual void SetFrameProc(BitmapFrameProc inFrameProc, std::int64_t inContext) = 0;
};

/// The media answers IBitmapMedia. The picture must not be null; the function may be.
KORV_API Quor::MediaInfoRef CreateBitmapMedia(VideoFrameRef inVideoFrame, BitmapFrameProc inFrameProc,
                                              std::int64_t inContext, const std::u16string& inName);

} // namespace Korv
