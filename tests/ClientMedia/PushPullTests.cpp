/*
 * Checks the queues between a client that pushes video or audio and the sources that pull it:
 * order, capacity, refusal, waiting and closing. Video tests run twice through Feed, once for the
 * video-only medium and once for the medium that can also carry audio; audio tests use a fixture
 * that opens a new feed on demand. Tests of a waiting reader first call WaitForPushPullWaiters, so
 * that the push or close really meets a wait. The threaded tests number what they push and hand
 * the numbers pulled to ExpectAllOnceAndInOrder.
 */
#include "Bexa/AudioSource.h"
#include "ClientMedia/ClientMediaFixture.h"
#include "ClientMedia/PushPullSignal.h"
#include "Support/UnusableFrame.h"

#include <gmock/gmock.h>

#include <numeric>
#include <thread>

namespace Korv
{
namespace
{

using Bexa::AudioBuffer;
using testing::ElementsAre;

/// Both kinds of media behind one push, which for the kind that can refuse tries until it is taken.
struct Feed
{
    explicit Feed(bool inIsVideoOnly)
        : mIsVideoOnly(inIsVideoOnly),
          mMedia(inIsVideoOnly ? CreatePushPullVideoMedia(kVideo, u"feed") : MakePushPullMedia())
    {
    }

    void Push(const VideoFrameRef& inFrame) const
    {
        // This push returns no result: on a full queue it waits by itself until there is room.
        if (mIsVideoOnly)
            return OLT::Require<IPushPullVideoMedia>(mMedia)->PushVideoFrame(inFrame);
        // Just the full queue is tried again. Another result, such as the failure after Close,
        // ends the loop; otherwise a push to a closed feed would spin forever.
        while (OLT::Require<IPushPullMedia>(mMedia)->PushVideoFrame(inFrame) == kPushPullQueueFull)
            std::this_thread::yield();
    }

    void Close() const
    {
        if (mIsVideoOnly)
            return OLT::Require<IPushPullVideoMedia>(mMedia)->Close();
        OLT::Require<IPushPullMedia>(mMedia)->Close();
    }

    const bool mIsVideoOnly;
    const Quor::MediaInfoRef mMedia;
    // Initialised from mMedia, so it must stay declared after it.
    const Quor::VideoSourceRef mSource = MakeVideoSource(mMedia);
};

// Feed is a base rather than a member, so the tests can call Push and Close and use mMedia and
// mSource directly.
class PushedVideo : public testing::TestWithParam<bool>, protected Feed
{
protected:
    PushedVideo() : Feed(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(BothKinds, PushedVideo, testing::Bool());

/// Each puller must have seen each pusher's items in order, and together all of them once.
void ExpectAllOnceAndInOrder(const std::vector<std::vector<int>>& inPulled, int inPerPusher, int inTotal)
{
    std::vector<int> all;
    for (const std::vector<int>& items : inPulled)
    {
        // Items are numbered so that dividing by inPerPusher gives the pusher: with 400 each, 805
        // belongs to pusher 2. The map keeps the last item plus one, so the 0 of a new entry lies
        // below even item 0. After 805 the entry is 806, and a second 805 fails because 806 is not
        // less than 806.
        std::map<int, int> lastOfPusher;
        for (const int item : items)
            EXPECT_LT(std::exchange(lastOfPusher[item / inPerPusher], item + 1), item + 1);
        all.insert(all.end(), items.begin(), items.end());
    }
    // The order between pullers is left to chance, so the lists are merged and sorted. Compared
    // with 0 to inTotal - 1, a lost item leaves a gap and one handed to two pullers appears twice.
    std::ranges::sort(all);
    std::vector<int> expected(inTotal);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(all, expected);
}

TEST_P(PushedVideo, DescribesItselfAndIsNeverTheSameTwice)
{
    const std::string station(mMedia->GetStationID().View());
    // The identity is the station ID followed by a number that rises with each call, so two calls
    // never agree and the exact digits depend on this being the first call.
    EXPECT_EQ(GetIdentity(mMedia), station + "1");
    EXPECT_EQ(GetIdentity(mMedia), station + "2");
    EXPECT_NE(mSource->GetModificationID(), mSource->GetModificationID());
    EXPECT_EQ(mMedia->SupportsMediaType(Tavi::kMediaType_Audio), !mIsVideoOnly);

    Quor::MediaInfoRef clone;
    mMedia->Clone(clone);
    // The clone gets a station of its own but keeps the name and the video format.
    EXPECT_NE(clone->GetStationID(), mMedia->GetStationID());
    EXPECT_EQ(clone->GetStreamGroupName(0), u"feed");
    Quor::SourceFrameFormat format;
    MakeVideoSource(clone)->GetFormatDescription({}, format, {});
    EXPECT_EQ(std::tie(format.mPixelFormat, format.mBounds, format.mFieldType),
              std::tuple(kVideo.mPixelFormat, Rect::OfSize(4, 2), kVideo.mFieldType));
}

TEST_P(PushedVideo, RefusesAFrameOfAnotherShape)
{
    // Right in size and pixel format, so the pixel aspect ratio is the one thing left to refuse.
    const VideoFrameRef wide = MakeClientFrame();
    wide->SetPixelAspectRatio({2, 1});
    // Each frame after the null one is wrong in a single respect, so the reported condition shows
    // which check refused it.
    const std::pair<VideoFrameRef, const char*> cases[] = {
        {nullptr, "inVideoFrame != NULL"},
        {MakeFrame(6, 2, kRed, kVideo.mPixelFormat), "bounds.Width() == mWidth"},
        {MakeFrame(4, 4, kRed, kVideo.mPixelFormat), "bounds.Height() == mHeight"},
        {wide, "inVideoFrame->GetPixelAspectRatio() == mPixelAspectRatio"},
        {MakeFrame(4, 2, kRed), "inVideoFrame->GetPixelType() == mPixelFormat"}};
    for (const auto& test : cases)
        EXPECT_EQ(ViolatedContract([&] { Push(test.first); }), test.second);
    EXPECT_EQ(ViolatedContract([&] { mMedia->CreateSource(Tavi::kMediaType_Video, 1); }), "inIndex == 0");
    // Just the start is compared, because the rest of the condition depends on whether the medium
    // can carry audio.
    EXPECT_THAT(ViolatedContract([&] { mMedia->CreateSource(Guid(), 0); }), testing::StartsWith("inType == "));
}

TEST_P(PushedVideo, NeitherAPollNorAReadWithoutADestinationUsesUpAFrame)
{
    const VideoFrameRef pushed = MakeClientFrame(kBlue);
    // Two frames fill the queue. A third push would wait here for good, as nothing reads on
    // another thread.
    Push(MakeClientFrame(kGreen));
    Push(pushed);
    VideoFrameRef polled;
    // The poll reports no frame even though two are queued, and the read without a destination
    // throws. The reads below still find green and then blue, so neither call took anything.
    EXPECT_EQ(mSource->GetVideoFrame({}, Quor::ReadMode::OnlyIfAtHand, polled), Quor::kSourceResult_FrameNotAvailable);
    EXPECT_THROW(mSource->FillVideoFrame({}, nullptr), OLT::NullInterfaceException);

    // Twice the size of the pushed frame, so filling it must scale the picture; hence the
    // tolerance of 2 below.
    const VideoFrameRef destination = MakeFrame(8, 4, kRed);
    EXPECT_EQ(mSource->FillVideoFrame({.mFieldType = kFieldType_UpperFirst}, destination), kResultOK);
    EXPECT_TRUE(Shows(destination, kGreen, 2));
    // The field type asked for in the request wins over the lower field first of the pushed video.
    EXPECT_EQ(destination->GetFieldType(), kFieldType_UpperFirst);
    // The very frame that was pushed comes out, not a copy, and it is marked as shared because the
    // client may still hold it.
    EXPECT_EQ(ReadFrame(mSource), pushed);
    EXPECT_TRUE(pushed->IsShared());
}

TEST_P(PushedVideo, ACopyThatFailsIsReported)
{
    // Without a queued frame the read below would wait instead of reaching the copy.
    Push(MakeClientFrame());
    EXPECT_EQ(mSource->FillVideoFrame({}, OLT::Create<UnusableFrame>()), kResultFail);
}

TEST_P(PushedVideo, ManyPushersAndPullersLoseRepeatAndReorderNothingWithinTheCapacity)
{
    constexpr int kThreads = 3, kEach = 400;
    // Pushes are counted after they end and pulls before they begin, so an unlucky moment between
    // the two can only loosen the bound checked below. With no pull begun, a third finished push
    // would give 3 against 0 + 2 and fail.
    std::atomic<int> pushesEnded = 0, pullsBegun = 0;
    std::vector<std::vector<int>> pulled(kThreads);
    {
        // The inner scope joins the threads before the pulled numbers are examined.
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread)
        {
            threads.emplace_back([&, thread] {
                for (int i = 0; i < kEach; ++i)
                {
                    const VideoFrameRef frame = MakeClientFrame();
                    // The frame's number travels in its render time: the fifth push of thread 2
                    // carries 2 * 400 + 4 = 804.
                    frame->SetRenderMilliseconds(thread * kEach + i);
                    Push(frame);
                    const int pushes = ++pushesEnded;
                    EXPECT_LE(pushes, pullsBegun + static_cast<int>(kVideo.mQueueCapacity));
                }
            });
            // There are as many pulls as pushes, 1200 each, so no reader is left waiting at the
            // end. Each puller writes to its own list, which needs no lock.
            threads.emplace_back([&, thread] {
                for (int i = 0; i < kEach; ++i)
                {
                    ++pullsBegun;
                    pulled[thread].push_back(ReadFrame(mSource)->GetRenderMilliseconds());
                }
            });
        }
    }
    ExpectAllOnceAndInOrder(pulled, kEach, kThreads * kEach);
}

TEST_P(PushedVideo, ClosingEndsAWaitingReadAndHandsOutWhatIsLeftFirst)
{
    {
        VideoFrameRef read = MakeClientFrame();
        const std::jthread reader(
            [&] { EXPECT_EQ(mSource->GetVideoFrame({}, Quor::ReadMode::Read, read), kResultFail); });
        WaitForPushPullWaiters(1);
        Close();
    }
    const VideoFrameRef destination = MakeFrame(4, 2, kRed);
    EXPECT_EQ(mSource->FillVideoFrame({}, destination), kResultFail);
    // A read that ends with the close must leave the destination as it was.
    EXPECT_TRUE(Shows(destination, kRed, 0));

    // The first feed is closed for good, so the second half needs a new one.
    const Feed again(mIsVideoOnly);
    again.Push(MakeClientFrame(kGreen));
    again.Close();
    // Pushed after the close, blue must not enter the queue: the reads below get green and then
    // the end.
    again.Push(MakeClientFrame(kBlue));
    EXPECT_TRUE(Shows(ReadFrame(again.mSource), kGreen, 2));
    VideoFrameRef none;
    EXPECT_EQ(again.mSource->GetVideoFrame({}, Quor::ReadMode::Read, none), kResultFail);
    // The video-only push returns nothing, so its refusal can be seen only in the reads above.
    if (!mIsVideoOnly)
    {
        EXPECT_EQ(OLT::Require<IPushPullMedia>(again.mMedia)->PushVideoFrame(MakeClientFrame()), kResultFail);
    }
}

TEST_P(PushedVideo, AFramePushedJustBeforeTheCloseReachesTheReaderThatWaitsAndThenTheEnd)
{
    VideoFrameRef read, after;
    {
        const std::jthread reader([&] {
            EXPECT_EQ(mSource->GetVideoFrame({}, Quor::ReadMode::Read, read), kResultOK);
            EXPECT_EQ(mSource->GetVideoFrame({}, Quor::ReadMode::Read, after), kResultFail);
        });
        WaitForPushPullWaiters(1);
        // Nothing separates the push from the close, so the reader may wake when both have
        // happened. It must still take the queued frame before it reports the end.
        Push(MakeClientFrame(kGreen));
        Close();
    }
    // The null test comes first so that a missing frame fails the check instead of being looked
    // into.
    EXPECT_TRUE(read && Shows(read, kGreen, 2)) << "the last frame pushed";
    EXPECT_FALSE(after);
}

TEST(PushPullMedia, AFullQueueRefusesAtOnceAndAMissingStreamIsAViolation)
{
    const Quor::MediaInfoRef media = MakePushPullMedia(true, false);
    const auto feed = OLT::Require<IPushPullMedia>(media);
    const auto push = [&] { return feed->PushVideoFrame(MakeClientFrame()); };
    // A braced list is evaluated from left to right, so the third result belongs to the push that
    // finds both places taken.
    EXPECT_THAT((std::array{push(), push(), push()}), ElementsAre(kResultOK, kResultOK, 0x66756C6C));
    // One read frees one place, which the next push can take.
    ReadFrame(MakeVideoSource(media));
    EXPECT_EQ(push(), kResultOK);

    Tavi::SourceRef source;
    EXPECT_EQ(ViolatedContract([&] { feed->PushAudio({}); }), "mHasAudio");
    EXPECT_THAT(ViolatedContract([&] { media->CreateStreamSource(Tavi::kMediaType_Audio, 0, source); }),
                testing::EndsWith("(inType == Tavi::kMediaType_Audio && mHasAudio)"));
    // The frame is null as well, yet the missing stream is reported, so that check comes first.
    EXPECT_EQ(ViolatedContract([] { OLT::Require<IPushPullMedia>(MakePushPullMedia(false))->PushVideoFrame({}); }),
              "mHasVideo");
}

TEST(PushPullSignal, ATimedWaitEndsEitherWay)
{
    PushPullSignal signal;
    EXPECT_EQ(signal.Wait(0), kPushPullWaitTimedOut);
    EXPECT_EQ(signal.Wait(1), kPushPullWaitTimedOut);
    // The setter may run before or during the wait, so a set signal has to be remembered until
    // someone waits. The long limit merely gives the thread time to start.
    const std::jthread setter([&] { signal.Set(); });
    EXPECT_EQ(signal.Wait(1'000'000), kResultOK);
}

class PushedAudio : public testing::Test
{
protected:
    PushedAudio() { Open(Tavi::kAudioChannelType_Stereo, 1000); }

    // Replaces the feed and its source together, so a test can go on with another channel layout
    // or buffer size, or after a close.
    void Open(Tavi::AudioChannelType inChannels, unsigned inBufferFrames)
    {
        const Quor::MediaInfoRef media = MakePushPullMedia(false, true, inChannels, inBufferFrames);
        mFeed = OLT::Require<IPushPullMedia>(media);
        mSource = OLT::Require<Bexa::ISequentialAudioSource>(media->CreateSource(Tavi::kMediaType_Audio, 0));
    }

    static AudioBuffer Ramp(std::uint32_t inChannels, std::uint32_t inFrames, float inFirst = 0)
    {
        AudioBuffer block(inChannels, inFrames);
        // Samples count up across channels: in stereo, frame n of a ramp from 0 holds 2n and 2n +
        // 1, so a value tells its place.
        std::iota(block.GetSamples().begin(), block.GetSamples().end(), inFirst);
        return block;
    }

    AudioBuffer Pull(std::uint32_t inChannels, std::uint32_t inFrames)
    {
        // The block's size is the most that is wanted; ReadAudio lowers its frame count to what
        // was there. Use this where a successful read is expected, not at the end of a closed
        // feed.
        AudioBuffer block(inChannels, inFrames);
        EXPECT_EQ(mSource->ReadAudio(block), kResultOK);
        return block;
    }

    OLT::InterfaceRef<IPushPullMedia> mFeed;
    OLT::InterfaceRef<Bexa::ISequentialAudioSource> mSource;
};

TEST_F(PushedAudio, ComesOutInOrderAndNoMoreThanThereIs)
{
    // A request for no frames succeeds at once, even with an empty buffer, instead of waiting.
    EXPECT_EQ(Pull(2, 0).GetFrameCount(), 0u);
    // A block of 1001 frames can never fit into 1000 and gets a different answer from the second
    // block of 600, which would fit once something has been read.
    EXPECT_EQ(mFeed->PushAudio(Ramp(2, 1001)), 0x646F6E74);
    EXPECT_EQ(mFeed->PushAudio(Ramp(2, 600)), kResultOK);
    EXPECT_EQ(mFeed->PushAudio(Ramp(2, 600)), 0x66756C6C);
    EXPECT_TRUE(std::ranges::equal(Pull(2, 400).GetSamples(), Ramp(2, 400).GetSamples()));
    // Of the 600 frames taken, 400 are gone, so asking for 400 more yields 200. They begin at
    // sample 400 * 2 = 800.
    const AudioBuffer rest = Pull(2, 400);
    EXPECT_EQ(rest.GetFrameCount(), 200u);
    EXPECT_TRUE(std::ranges::equal(rest.GetSamples().first(400), Ramp(2, 200, 800).GetSamples()));
    EXPECT_EQ(OLT::Require<Bexa::IAudioSource>(mSource)->GetAudioChannelCount(), 1u);
}

TEST_F(PushedAudio, ClosingEndsAWaitingReadAndHandsOutWhatIsLeftFirst)
{
    {
        const std::jthread reader([&] {
            AudioBuffer block(2, 10);
            EXPECT_EQ(mSource->ReadAudio(block), kResultFail);
            // A failed read also sets the frame count to 0, so a caller cannot take the block's
            // old size for audio.
            EXPECT_EQ(block.GetFrameCount(), 0u);
        });
        WaitForPushPullWaiters(1);
        mFeed->Close();
    }
    Open(Tavi::kAudioChannelType_Stereo, 1000);
    ASSERT_EQ(mFeed->PushAudio(Ramp(2, 6)), kResultOK);
    mFeed->Close();
    EXPECT_EQ(mFeed->PushAudio(Ramp(2, 6)), kResultFail);
    // A short read of what is left still succeeds; the failure comes with the next one, when
    // nothing remains.
    EXPECT_EQ(Pull(2, 10).GetFrameCount(), 6u);
    AudioBuffer block(2, 10);
    EXPECT_EQ(mSource->ReadAudio(block), kResultFail);
}

TEST_F(PushedAudio, ABlockIsNeverOverrun)
{
    Open(Tavi::kAudioChannelType_51, 100);
    // Two channels do not match the six of this layout.
    EXPECT_NE(ViolatedContract([&] { mFeed->PushAudio(Ramp(2, 10)); }), "");
    ASSERT_EQ(mFeed->PushAudio(Ramp(6, 10)), kResultOK);
    // Five samples cannot hold even one frame of six channels.
    EXPECT_NE(ViolatedContract([&] { Pull(1, 5); }), "");
    // Thirteen samples have room for two whole frames of six, 12 samples. The frame count is
    // therefore 2, and the thirteenth sample keeps its 0.
    const AudioBuffer mono = Pull(1, 13);
    EXPECT_EQ(mono.GetFrameCount(), 2u);
    EXPECT_THAT(mono.GetSamples(), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0));

    Open(Tavi::AudioChannelType{7}, 100);
    // The ramp starts at 1 so that a copied sample could not pass for silence. For this layout the
    // frames are counted, but the samples stay 0.
    ASSERT_EQ(mFeed->PushAudio(Ramp(1, 10, 1)), kResultOK);
    const AudioBuffer counted = Pull(1, 20);
    EXPECT_EQ(counted.GetFrameCount(), 10u);
    EXPECT_THAT(counted.GetSamples(), testing::Each(0));
}

TEST_F(PushedAudio, ManyPushersAndPullersLoseRepeatAndReorderNothing)
{
    // Blocks of 5 are pushed into room for 16 frames and pulled in up to 7, so reads cross the
    // edges of pushed blocks.
    constexpr int kThreads = 3, kBlock = 5, kEach = 600 * kBlock;
    Open(Tavi::kAudioChannelType_Stereo, 16);
    std::vector<std::vector<int>> pulled(kThreads);
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < kThreads; ++thread)
        {
            threads.emplace_back([&, thread] {
                // Frame n carries 2n and 2n + 1, small enough for a float to hold exactly.
                for (int frame = thread * kEach; frame < (thread + 1) * kEach; frame += kBlock)
                    while (mFeed->PushAudio(Ramp(2, kBlock, 2.0f * frame)) != kResultOK)
                        std::this_thread::yield();
            });
            threads.emplace_back([&, &frames = pulled[thread]] {
                while (frames.size() < kEach)
                {
                    // A puller never asks for more than its own remainder. The three together take
                    // exactly the 9000 frames pushed; if one took more, another would wait
                    // forever.
                    const AudioBuffer block = Pull(2, std::min<std::uint32_t>(7, kEach - frames.size()));
                    for (std::uint32_t i = 0; i < block.GetFrameCount(); ++i)
                    {
                        // Both samples of a frame must stay together, even when several threads
                        // read at once.
                        EXPECT_EQ(block.GetSamples()[2 * i + 1], block.GetSamples()[2 * i] + 1);
                        frames.push_back(static_cast<int>(block.GetSamples()[2 * i]) / 2);
                    }
                }
            });
        }
    }
    ExpectAllOnceAndInOrder(pulled, kEach, kThreads * kEach);
}

} // namespace
} // namespace Korv
