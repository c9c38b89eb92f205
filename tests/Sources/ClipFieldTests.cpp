/*
 * Plays numbered media through sequences and reads back which sample lands on the upper and the
 * lower lines. The media cover progressive and both interlaced orders, as files and as nested
 * sequences, so the chains come from the library and are not put together by hand. The expected
 * number is worked out from the time that the sequence itself gives for each field.
 */
#include "Support/Editing.h"

namespace Korv
{
namespace
{

using namespace Testing;

constexpr FieldType kFieldTypes[] = {kFieldType_Progressive, kFieldType_UpperFirst, kFieldType_LowerFirst};
constexpr std::int64_t kMediaFrames = 12;

/// The chains that real media nodes build, at the times that real clips ask for.
class ClipFields : public LibraryTest
{
protected:
    /// At the sequence's size, and larger by a factor that is not whole; each as a file and as a nested sequence.
    static std::vector<Host::MediaRef> MakeMedia(FieldType inStored)
    {
        std::vector<Host::MediaRef> media;
        for (const Host::VideoFormat& format : {Host::VideoFormat{16, 12}, Host::VideoFormat{24, 18}})
        {
            const Host::MediaRef file = NumberedMedia({.mFieldType = inStored,
                                                       .mWidth = format.mWidth,
                                                       .mHeight = format.mHeight,
                                                       .mDuration = Frames(kMediaFrames)});
            // The order gives the kind number in the trace of the first test: 0 and 1 are the file
            // and the nested sequence at 16 by 12, 2 and 3 the same at 24 by 18.
            media.push_back(file);
            media.push_back(Host::Nest(Stack({{.mMedia = file, .mDuration = Frames(kMediaFrames)}},
                                             {format.mWidth, format.mHeight, format.mFrameRate, inStored})));
        }
        return media;
    }

    static Host::SequenceRef Play(Host::Clip inClip, FieldType inOutput)
    {
        // Four frames at the highest speed used here, 2, take up 8 of the medium's 12, so playback
        // stays inside it in both directions.
        inClip.mDuration = Frames(4);
        inClip.mScalePolicy = Quor::kScaleToFrame_Fit;
        return Stack({inClip}, {16, 12, kFrameRate_Video25, inOutput});
    }
};

TEST_F(ClipFields, EachShowsTheSampleAtItsTimeAtAnySpeedInEitherDirection)
{
    for (const FieldType stored : kFieldTypes)
        for (int kind = 0; const Host::MediaRef& media : MakeMedia(stored))
        {
            // An interlaced medium holds two samples a frame, hence 50 a second, and a progressive
            // one 25.
            const FrameRate samples = kFrameRate_Video25 * (IsInterlaced(stored) ? 2 : 1);
            for (const FieldType output : kFieldTypes)
                for (const double speed : {1.0, 0.5, 1.5, -1.0, -0.5, -2.0})
                {
                    SCOPED_TRACE(testing::Message()
                                 << stored << " of kind " << kind << " into " << output << " at " << speed);
                    const auto sequence =
                        Play({.mMedia = media, .mSpeed = std::abs(speed), .mBackwards = speed < 0}, output);
                    // Backwards is the mirror of forwards: the samples counted from the medium's other end.
                    const auto expected = [&](TickTime inTime) {
                        // Two frames in at speed 1.5 is frame 3 of the medium, which is sample 6
                        // when interlaced. Backwards, 12 frames hold 24 samples, so the same time
                        // gives 24 - 1 - 6 = 17.
                        const std::int32_t forward = (inTime * std::abs(speed)).ToFrame32(samples);
                        return speed < 0 ? Frames(kMediaFrames).ToFrame32(samples) - 1 - forward : forward;
                    };
                    for (std::int64_t number = 0; number < 4; ++number)
                    {
                        const FrameTime time = ParamsFor(sequence, number).mFrameTime;
                        const VideoFrameRef frame = RenderAt(sequence, number);
                        ASSERT_EQ(ReadNumber(frame, kField_Upper), expected(time.mUpper));
                        ASSERT_EQ(ReadNumber(frame, kField_Lower), expected(time.mLower));
                    }
                }
            ++kind;
        }
}

TEST_F(ClipFields, AHeldFrameShowsItsFirstFieldOnAllLines)
{
    for (const FieldType order : {kFieldType_UpperFirst, kFieldType_LowerFirst})
        for (const Host::MediaRef& media : MakeMedia(order))
            for (const bool deinterlaces : {false, true})
            {
                const Host::Clip clip{.mMedia = media,
                                      .mInPoint = Frames(3),
                                      .mHold = Quor::kHold_InPoint,
                                      .mHoldDeinterlace = deinterlaces};
                // Frame 3 holds samples 6 and 7. The earlier is 6 in either field order, and a
                // frame that reads as one number has it on both fields, here in both frames
                // played.
                EXPECT_EQ(PlayNumbers(Play(clip, kFieldType_UpperFirst), 2), "6 6");
            }
}

} // namespace
} // namespace Korv
