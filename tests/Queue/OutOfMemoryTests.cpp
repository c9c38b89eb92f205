/*
 * Renders a small but varied sequence under a rising limit on frame memory, to make allocations
 * fail at many points of the render. Each request must end in a negative error code or in exactly
 * the picture made without a limit. After each attempt the limit is lifted and the same frame
 * rendered again, which shows that a failure left nothing broken behind. Requests are
 * asynchronous, and the fixture turns each into a blocking call by waiting for the client's
 * answer.
 */
#include "QueueFixture.h"

#include "Korv/Vistrel.h"
#include "OLT/WaitableObject.h"
#include "Support/Pictures.h"
#include "host/DrawnMedia.h"
#include "host/Sequence.h"

namespace Testing
{
namespace
{

constexpr Host::VideoFormat kFormat{32, 16};
constexpr int kFrames = 4;

/// A dissolve, with a blended slow inset over it that is nested, keyed by a matte, and then adjusted in colour.
Host::SequenceRef BuildBusySequence()
{
    const auto media = [](int inBlue) {
        return Host::CreateDrawnMedia({.mFormat = kFormat, .mFrameCount = 100},
                                      [=](int inX, int inY, std::int64_t inFrame) {
                                          // Colour changes with position and frame, so a shifted
                                          // picture or a wrong frame shows up. Pixel (2, 1) of
                                          // frame 3, for instance, gets 3 * 2 + 5 * 3 = 21 and 5
                                          // in its first two channels.
                                          return Host::Color{3 * inX + 5 * static_cast<int>(inFrame), 5 * inY, inBlue};
                                      });
    };
    const TickTime length = kFormat.Frames(kFrames);
    const auto inner = Host::Sequence::Create(kFormat);
    // At speed 0.4, output frame 1 falls at media frame 0.4, between two frames, which gives the
    // frame blending something to do.
    inner->AddClip(inner->AddTrack(), {.mMedia = media(255),
                                       .mDuration = length,
                                       .mSpeed = 0.4,
                                       .mFrameBlend = true,
                                       .mMotion = Host::Motion{.mScale = 60}});

    const auto sequence = Host::Sequence::Create(kFormat);
    // The matte track has to exist before the inset clip is added, because its effect refers to
    // the track by ID.
    const Host::TrackID base = sequence->AddTrack(), inset = sequence->AddTrack(), matte = sequence->AddTrack();
    sequence->AddClip(base, {.mMedia = media(0), .mDuration = length * 0.5});
    // Starts at frame 2 of 4 with a transition two frames long. The in-point at media frame 4
    // leaves earlier frames for the transition to draw on.
    sequence->AddClip(base, {.mMedia = media(120),
                             .mStart = length * 0.5,
                             .mDuration = length * 0.5,
                             .mInPoint = length,
                             .mTransitionIn = Host::Transition{length * 0.5}});
    sequence->AddClip(inset, {.mMedia = Host::Nest(inner),
                              .mDuration = length,
                              .mEffects = {Host::TrackMatteEffect(matte, Host::MatteChannel::Luma)}});
    sequence->AddClip(matte, {.mMedia = media(200), .mDuration = length});
    sequence->AddClip(sequence->AddTrack(), {.mMedia = Host::CreateColorMedia(kFormat, {}),
                                             .mDuration = length,
                                             .mIsAdjustmentLayer = true,
                                             .mEffects = {Host::ColorEffect({.mSaturation = 50})}});
    return sequence;
}

class RunningOutOfMemory : public QueueFixture
{
protected:
    RunningOutOfMemory()
    {
        Vistrel::Initialize();
        mRenderer->SetOutputRect(kFormat.GetBounds(), kPixelAspectRatio_Square);
        // Keeps the renderer from answering a repeated frame from the cache instead of rendering
        // it.
        mRenderer->SetCacheFlags(kCacheFlags_None);
        mRenderer->SetClient(mAnswers);
        mAnswers->mOnAnswer = [this](std::uint32_t, const VideoFrameRef& inFrame) {
            // The frame is stored before the signal, since Render reads it as soon as its wait
            // ends.
            mFrame = inFrame;
            mAnswered.Signal();
        };
    }

    void TearDown() override { Vistrel::Shutdown(); }

    /// Null when the request fails, which it may only do with a negative code.
    VideoFrameRef Render(int inFrame)
    {
        VideoFrameRef none;
        mRenderer->RenderVideoSegments(kFormat.Frames(inFrame), kFormat.mFrameRate, mBusy, kBGRA, false,
                                       kRenderPriorityNormal, 0, none, nullptr);
        mAnswered.Wait();
        EXPECT_THAT(mAnswers->Take(),
                    ElementsAre(testing::ContainsRegex(mFrame ? " frame " : " error [89A-F]{1}[0-9A-F]{7}")));
        // Clears the member, so that a later request that fails cannot return this picture.
        return std::exchange(mFrame, nullptr);
    }

    const RenderFrameRef mRenderer{new RenderFrame};
    const Host::SequenceRef mBusy = BuildBusySequence();
    OLT::WaitableObject mAnswered;
    VideoFrameRef mFrame;
};

TEST_F(RunningOutOfMemory, GivesAFailureOrTheRightPictureAndSpoilsNothing)
{
    std::vector<VideoFrameRef> expected;
    for (int frame = 0; frame < kFrames; ++frame)
        ASSERT_TRUE(expected.emplace_back(Render(frame)));
    Nilo::SharedVideoFrameCache::Clear();
    // Measured with the expected pictures alive and the cache empty, so that the limits below
    // count only what a render adds.
    const std::size_t held = Nilo::GetFrameMemoryInUse();

    constexpr std::size_t kAmpleRoom = 32;

    // Half a frame more each time, so that every allocation in turn is the first to fail.
    for (std::size_t room = 0; room <= kAmpleRoom; ++room)
        for (int frame = 0; frame < kFrames; ++frame)
        {
            SCOPED_TRACE(testing::Message() << "frame " << frame << " with room for " << room << " half frames");
            Nilo::SharedVideoFrameCache::Clear();
            // One step is 32 * 16 * 2 = 1024 bytes, half of a frame at four bytes a pixel; a room
            // of 3 thus allows 3072 bytes beyond what is held.
            Nilo::SetFrameMemoryLimit(held + room * kFormat.mWidth * kFormat.mHeight * 2);
            const VideoFrameRef picture = Render(frame);
            // With no room the render must fail and with room for 32 halves it must succeed; in
            // between either outcome will do.
            ASSERT_TRUE(picture ? room > 0 : room < kAmpleRoom);
            ASSERT_TRUE(!picture || LargestDifference(picture, expected[frame]) == 0);

            Nilo::SetFrameMemoryLimit(Nilo::kNoFrameMemoryLimit);
            // The cache is not cleared between the two renders, so a bad entry left by the failed
            // one would have a chance to show.
            ASSERT_EQ(LargestDifference(Render(frame), expected[frame]), 0);
        }
}

} // namespace
} // namespace Testing
