#pragma once

#include "ClientMedia/ClientMediaBase.h"
#include "ClientMedia/ClientSource.h"
#include "ClientMedia/PushPullSignal.h"
#include "ClientMedia/PushPullVideoMedia.h"

#include <deque>

/// What push/pull media and push/pull video media share: their video.
namespace Korv
{

/// A bounded first-in, first-out queue of frames of one format, for any number of pushers and pullers.
class PushedFrameQueue
{
public:
    explicit PushedFrameQueue(const PushedVideoFormat& inFormat) : mFormat(inFormat) {}

    const PushedVideoFormat& GetFormat() const { return mFormat; }

    /// kPushPullQueueFull when the queue is full, kResultFail once it is closed.
    Result TryPush(const VideoFrameRef& inVideoFrame);

    /// These two wait, for room and for a frame, until the queue is closed. A closed queue takes nothing, and hands
    /// out what it holds and then null.
    void Push(const VideoFrameRef& inVideoFrame);
    VideoFrameRef Pull();

    void Close();

private:
    void RequireFormat(const VideoFrameRef& inVideoFrame) const;
    VideoFrameRef TryPull();

    const PushedVideoFormat mFormat;
    OLT::CriticalSection mLock; ///< Held while a signal is set or reset, and never during a wait.
    std::deque<VideoFrameRef> mFrames;
    PushPullSignal mHasFrames;
    PushPullSignal mHasRoom;
};

class IPushPullVideoMediaPrivate : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IPushPullVideoMediaPrivate> kInterfaceID{kClientMediaPrivateInterfaceID};

    /// Waits while there is no frame. Null once the media is closed and empty.
    virtual VideoFrameRef PullVideoFrame() = 0;
    virtual const PushedVideoFormat& GetVideoFormat() const = 0;
};

/// The video side of both kinds' sources.
class PushedVideoSource : public ClientSource
{
public:
    explicit PushedVideoSource(OLT::InterfaceRef<IPushPullVideoMediaPrivate> inMedia)
        : mMedia(std::move(inMedia)), mFormat(mMedia->GetVideoFormat())
    {
    }

    FrameRate GetFrameRate() const final { return mFormat.mFrameRate; }
    Rect GetBounds() const final { return {0, 0, mFormat.mWidth, mFormat.mHeight}; }
    PixelAspectRatio GetPixelAspectRatio() const final { return mFormat.mPixelAspectRatio; }
    FieldType GetFieldType() const final { return mFormat.mFieldType; }
    AlphaChannel GetAlphaChannel() const final { return mFormat.mAlphaChannel; }

    /// No two reads give the same content.
    Guid GetModificationID() const final { return Guid::CreateUnique(); }

private:
    PixelFormat GetPixelFormat() const final { return mFormat.mPixelFormat; }

    Result TakeFrame(TickTime, VideoFrameRef& outFrame) final
    {
        outFrame = mMedia->PullVideoFrame();
        return outFrame ? kResultOK : kResultFail;
    }

    const OLT::InterfaceRef<IPushPullVideoMediaPrivate> mMedia;
    const PushedVideoFormat mFormat;
};

} // namespace Korv
