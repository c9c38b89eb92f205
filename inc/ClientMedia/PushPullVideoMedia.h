#pragma once

#include "Korv/ClientMedia.h"

namespace Korv
{

struct PushedVideoFormat
{
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    PixelFormat mPixelFormat{};
    FieldType mFieldType = kFieldType_Progressive;
    PixelAspectRatio mPixelAspectRatio{};
    AlphaChannel mAlphaChannel = kAlphaChannel_None;
    FrameRate mFrameRate{};
    std::uint32_t mQueueCapacity = 0;
};

class IPushPullVideoMedia : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IPushPullVideoMedia> kInterfaceID{kClientMediaInterfaceID};

    /// Waits while the queue is full. The frame must have the media's size, aspect ratio and pixel format. Once the
    /// media is closed the frame is dropped.
    virtual void PushVideoFrame(VideoFrameRef inVideoFrame) = 0;

    /// As IPushPullMedia::Close.
    virtual void Close() = 0;
};

/// Push/pull media without audio, whose pushes wait too. It answers IPushPullVideoMedia.
Quor::MediaInfoRef CreatePushPullVideoMedia(const PushedVideoFormat& inFormat, const std::u16string& inName);

} // namespace Korv
