/*
 * Supplies the client media tests with one small video format, media and frames that follow it,
 * and short ways to read a source. MakeClientFrame and MakePushPullMedia both draw on kVideo, so
 * the media accept such a frame as long as its shape is left alone.
 */
#pragma once

#include "ClientMedia/PushPullVideoMedia.h"
#include "Quor/VideoSource.h"
#include "Support/Pictures.h"
#include "Support/Reports.h"

namespace Korv
{

using namespace Testing;

// Tests that push two frames before reading count on the capacity of 2; with a smaller one their
// second push would wait for a reader that comes later.
inline constexpr PushedVideoFormat kVideo{.mWidth = 4,
                                          .mHeight = 2,
                                          .mPixelFormat = kPixelFormat_VUYA_4444_8u,
                                          .mFieldType = kFieldType_LowerFirst,
                                          .mPixelAspectRatio = kPixelAspectRatio_Square,
                                          .mAlphaChannel = kAlphaChannel_Straight,
                                          .mFrameRate = kFrameRate_Video25,
                                          .mQueueCapacity = 2};

inline VideoFrameRef MakeClientFrame(Color inColor = kRed)
{
    return MakeFrame(kVideo.mWidth, kVideo.mHeight, inColor, kVideo.mPixelFormat);
}

inline Quor::MediaInfoRef MakePushPullMedia(bool inHasVideo = true, bool inHasAudio = true,
                                            Tavi::AudioChannelType inChannels = Tavi::kAudioChannelType_Stereo,
                                            unsigned inBufferFrames = 1000)
{
    return CreatePushPullMedia(inHasVideo, kVideo.mWidth, kVideo.mHeight, kVideo.mPixelFormat, kVideo.mFieldType,
                               kVideo.mPixelAspectRatio, kVideo.mAlphaChannel, kVideo.mFrameRate, kVideo.mQueueCapacity,
                               inHasAudio, {}, inChannels, Tavi::kAudioSampleType_32BitFloat, inBufferFrames, u"feed");
}

inline Quor::VideoSourceRef MakeVideoSource(const Quor::MediaInfoRef& inMedia)
{
    return OLT::Require<Quor::Deprecated::IVideoSource>(inMedia->CreateSource(Tavi::kMediaType_Video, 0));
}

inline VideoFrameRef ReadFrame(const Quor::VideoSourceRef& inSource, TickTime inTime = kTime_Zero)
{
    VideoFrameRef frame;
    // A failed read is recorded but does not stop the test, so the caller may go on with a null
    // frame.
    EXPECT_EQ(inSource->GetVideoFrame({inTime}, Quor::ReadMode::Read, frame), kResultOK);
    return frame;
}

inline std::string GetIdentity(const Quor::MediaInfoRef& inMedia)
{
    Tavi::BinaryData identity;
    inMedia->GetIdentity(identity);
    // Copied into a string so that assertions can compare and print identities.
    return {identity.Bytes().begin(), identity.Bytes().end()};
}

} // namespace Korv
