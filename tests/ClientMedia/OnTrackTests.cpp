/*
 * Puts client media on tracks of a sequence and checks what the renderer makes of them. Pushed
 * video is fed from another thread while frames are rendered, and bitmap media are changed between
 * renders. A change of a bitmap reaches the rendered picture after the station messages have been
 * pumped, so those tests render, change, pump and render again. The shutdown test runs in a
 * process of its own.
 */
#include "ClientMedia/ClientMediaFixture.h"
#include "ClientMedia/PushPullSignal.h"
#include "Korv/RenderFrame.h"
#include "Support/Editing.h"
#include "Support/QueueDoubles.h"
#include "host/ClientMedia.h"

#include <thread>

namespace Korv
{
namespace
{

class OnATrack : public LibraryTest
{
protected:
    OnATrack() { mRenderer->SetOutputRect(kSmallFormat.GetBounds(), kPixelAspectRatio_Square); }

    VideoFrameRef Render(const Host::SequenceRef& inSequence, std::int64_t inFrame)
    {
        VideoFrameRef frame;
        // The true asks for the finished frame; the shutdown test passes false and gets
        // kRenderResultPending instead.
        mRenderer->RenderVideoSegments(Frames(inFrame), kSmallFormat.mFrameRate, inSequence,
                                       {kPixelFormat_BGRA_4444_8u}, true, kRenderPriorityNormal, 0, frame, nullptr);
        return frame;
    }

    // A clip covers frames 0 to 99, so the frame numbers rendered here must stay below 100.
    static Host::Clip ClipOf(const Host::MediaRef& inMedia) { return {.mMedia = inMedia, .mDuration = Frames(100)}; }

    /// The colour in the left half, and nothing in the right.
    static Painter LeftHalf(Color inColor, Color inRight = kClear)
    {
        // Column 8 is the middle of the 16 pixel wide pictures used here: columns 0 to 7 take
        // inColor and the rest inRight.
        return [=](int inX, int) { return inX < 8 ? inColor : inRight; };
    }

    const RenderFrameRef mRenderer{new RenderFrame};
};

// Sixty frames go through a queue of 3, so pushing and rendering must overlap. Each picture
// carries its own number, which makes a lost, repeated or swapped frame readable in the result.
TEST_F(OnATrack, EveryPushedFrameShowsOnceAndInOrder)
{
    constexpr int kCount = 60;
    const Quor::MediaInfoRef info = CreatePushPullMedia(
        true, 16, 12, kPixelFormat_UYVY_422_8u_601, kFieldType_Progressive, kPixelAspectRatio_Square,
        kAlphaChannel_None, kFrameRate_Video25, 3, false, {}, {}, {}, 0, u"camera");
    const Host::SequenceRef sequence = Stack({ClipOf(Host::CreateClientMedia(info))});
    const std::jthread pusher([feed = OLT::Require<IPushPullMedia>(info)] {
        for (int number = 0; number < kCount; ++number)
        {
            // A new frame for each push, since the queue may still hold the earlier ones while
            // this one is painted.
            const VideoFrameRef frame = MakeFrame(16, 12, kBlack, kPixelFormat_UYVY_422_8u_601);
            PaintNumber(frame, kField_Both, number);
            while (feed->PushVideoFrame(frame) == kPushPullQueueFull)
                std::this_thread::yield();
        }
    });
    for (int frame = 0; frame < kCount; ++frame)
        EXPECT_EQ(ReadNumbers(Render(sequence, frame)), std::to_string(frame));

    // The other quality makes this a new render. By now the 60 pushed frames are used up, so a
    // render that pulled again would have nothing to read.
    mRenderer->SetRenderQuality(kRenderQuality_Low);
    EXPECT_EQ(ReadNumbers(Render(sequence, 7)), "7") << "another render of a frame pulls nothing";
}

TEST_F(OnATrack, ShuttingDownEndsARenderThatWaitsForAFrameThatIsNeverPushed)
{
    // Shutting down would also affect the tests that follow, so it happens in a separate process.
    InOwnProcess([&] {
        const Quor::MediaInfoRef info = CreatePushPullMedia(
            true, 16, 12, kPixelFormat_BGRA_4444_8u, kFieldType_Progressive, kPixelAspectRatio_Square,
            kAlphaChannel_None, kFrameRate_Video25, 3, false, {}, {}, {}, 0, u"camera");
        const Host::SequenceRef sequence = Stack({ClipOf(Host::CreateClientMedia(info))});
        const auto answers = OLT::Create<AnswerLog>();
        mRenderer->SetClient(answers);
        VideoFrameRef frame;
        std::uint32_t id = 0;
        ASSERT_EQ(mRenderer->RenderVideoSegments(Frames(0), kSmallFormat.mFrameRate, sequence,
                                                 {kPixelFormat_BGRA_4444_8u}, false, kRenderPriorityNormal, 0, frame,
                                                 &id),
                  kRenderResultPending);
        // Shutting down earlier might come before the read has begun, and the test would then miss
        // the wait it is about.
        WaitForPushPullWaiters(1);
        ShutDownForGood();
        // Waiting for its prefetch, the request is dropped; being rendered, it fails.
        EXPECT_THAT(answers->Take(),
                    testing::AnyOf(testing::IsEmpty(), testing::ElementsAre(std::to_string(id) + " error A00D0000")));
    });
}

TEST_F(OnATrack, ATitleFollowsItsPictureOnceTheMessageIsPumpedAndIsNeverDrawnInto)
{
    const VideoFrameRef first = MakeFrame(16, 12, LeftHalf(kRed)), second = MakeFrame(16, 12, kGreen);
    const Quor::MediaInfoRef info = CreateBitmapMedia(first, nullptr, 0, u"title");
    const Host::Clip title = ClipOf(Host::CreateClientMedia(info));
    // Later clips lie on top. Over blue, the title's clear right half lets blue through; under the
    // painted clip, its red left half shows beside white.
    const Host::SequenceRef over = Stack({ClipOf(ColorMedia(kBlue)), title});
    const Host::SequenceRef under = Stack({title, ClipOf(PaintedMedia(LeftHalf(kClear, kWhite)))});
    EXPECT_TRUE(Shows(Render(over, 0), LeftHalf(kRed, kBlue)));
    EXPECT_TRUE(Shows(Render(under, 0), LeftHalf(kRed, kWhite)));

    OLT::Require<IBitmapMedia>(info)->SetVideoFrame(second);
    // The message has not been pumped yet, so the old picture is still expected.
    EXPECT_TRUE(Shows(Render(over, 0), LeftHalf(kRed, kBlue)));
    OLT::StationUtils::PumpMessages();
    EXPECT_TRUE(Shows(Render(over, 0), kGreen));
    EXPECT_TRUE(Shows(Render(under, 0), LeftHalf(kGreen, kWhite)));

    // With a tolerance of 0, even a slight change to the client's own frames by a render would
    // show.
    EXPECT_TRUE(Shows(first, LeftHalf(kRed), 0));
    EXPECT_TRUE(Shows(second, kGreen, 0));
}

TEST_F(OnATrack, AFrameFunctionMakesAStillMove)
{
    const Quor::MediaInfoRef info = CreateBitmapMedia(MakeFrame(16, 12, kRed), nullptr, 0, u"counter");
    const Host::SequenceRef sequence = Stack({ClipOf(Host::CreateClientMedia(info))});
    // Rendering frame 3 first means that the later render of the same frame must not be answered
    // with this red one.
    EXPECT_TRUE(Shows(Render(sequence, 3), kRed));

    const auto count = [](std::int64_t inFirst, const TickTime& inTime, VideoFrameRef& outPicture) {
        outPicture = MakeFrame(16, 12, kBlack);
        // The function gets a time, not a frame number: frame 3 at 25 frames per second turns back
        // into 3, and with the context 100 the picture reads 103.
        PaintNumber(outPicture, kField_Both, static_cast<int>(inFirst + inTime.ToFrame64(kFrameRate_Video25)));
        return kResultOK;
    };
    OLT::Require<IBitmapMedia>(info)->SetFrameProc(count, 100);
    OLT::StationUtils::PumpMessages();
    EXPECT_EQ(ReadNumbers(Render(sequence, 3)), "103");
    EXPECT_EQ(ReadNumbers(Render(sequence, 4)), "104");
}

TEST_F(OnATrack, AChangeOfAMediumThatIsGoneIsIgnored)
{
    const Quor::MediaInfoRef info = CreateBitmapMedia(MakeFrame(16, 12, kRed), nullptr, 0, u"title");
    // The returned medium is dropped at once, so the message pumped below finds no medium to
    // update.
    Host::CreateClientMedia(info);
    OLT::Require<IBitmapMedia>(info)->SetVideoFrame(MakeFrame(16, 12, kGreen));
    OLT::StationUtils::PumpMessages();

    const Host::MediaRef media = Host::CreateClientMedia(info);
    OLT::Require<IBitmapMedia>(info)->SetVideoFrame(MakeFrame(16, 12, kBlue));
    // One message for the one medium still alive; a listener left behind by the dropped medium
    // would raise the count.
    EXPECT_EQ(OLT::StationUtils::PumpMessages(), 1u) << "the first one's listener has gone too";
}

} // namespace
} // namespace Korv
