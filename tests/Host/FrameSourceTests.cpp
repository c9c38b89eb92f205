/*
 * Checks that polling a frame source never calls its reader, that a read fills a cache which later
 * polls are served from, and that two sources built from the same settings and reader share no
 * frames.
 */
#include "Support/Editing.h"
#include "Support/QueueDoubles.h"
#include "host/FrameSource.h"

namespace Testing
{
namespace
{

using FrameSources = LibraryTest;

TEST_F(FrameSources, APollReadsNothingAndEachMediumKeepsItsOwnFrames)
{
    // Declared before the sources, whose reader refers to it, and atomic so that the count holds
    // on whichever thread the reader runs.
    std::atomic<int> reads = 0;
    const Host::FrameSet frames{.mFormat = kSmallFormat, .mFrameCount = 10};
    const Host::FrameReader reader = [&](std::int64_t inFrame, PixelFormat, const Rect&, VideoFrameRef& outFrame) {
        ++reads;
        outFrame = MakeNumberedFrame(static_cast<int>(inFrame));
        return kResultOK;
    };
    const Quor::VideoSourceRef first = Host::CreateFrameSource(frames, reader);
    const Quor::VideoSourceRef twin = Host::CreateFrameSource(frames, reader);
    const Quor::SourceFrameRequest request{.mTime = FrameStart(3)};

    VideoFrameRef polled, read;
    EXPECT_EQ(first->GetVideoFrame(request, Quor::ReadMode::OnlyIfAtHand, polled),
              Quor::kSourceResult_FrameNotAvailable);
    EXPECT_EQ(reads, 0);
    ASSERT_EQ(first->GetVideoFrame(request, Quor::ReadMode::Read, read), kResultOK);
    ASSERT_EQ(first->GetVideoFrame(request, Quor::ReadMode::OnlyIfAtHand, polled), kResultOK);
    // The same object and not just an equal picture, with the count of reads still at one.
    EXPECT_EQ(polled.Get(), read.Get()) << "a poll serves what the read left in the cache";
    EXPECT_EQ(reads, 1);

    // Media alike in every setting are still two media: a frame of one is never served for the other.
    EXPECT_NE(first->GetModificationID(), twin->GetModificationID());
    EXPECT_NE(first->GetFrameID(request), twin->GetFrameID(request));
    EXPECT_EQ(twin->GetVideoFrame(request, Quor::ReadMode::OnlyIfAtHand, polled),
              Quor::kSourceResult_FrameNotAvailable);
}

} // namespace
} // namespace Testing
