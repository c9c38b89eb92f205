#include "NodeFixture.h"
#include "Support/Editing.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Testing
{
namespace
{

using ClipTime = LibraryTest;

constexpr FrameRate kNTSCRate = FrameRate::PerSecond(30000, 1001);

/// The numbers of each field in the order of time, frame after frame.
std::vector<double> PlayFields(const Host::SequenceRef& inSequence, std::int64_t inFrameCount)
{
    const bool isInterlaced = IsInterlaced(inSequence->GetFieldType());
    const Field first = inSequence->GetFieldType() == kFieldType_LowerFirst ? kField_Lower : kField_Upper;
    std::vector<double> numbers;
    for (std::int64_t frame = 0; frame < inFrameCount; ++frame)
    {
        const Tavi::VideoFrameRef picture = RenderAt(inSequence, frame);
        numbers.push_back(ReadNumber(picture, isInterlaced ? first : kField_Both));
        if (isInterlaced)
            numbers.push_back(ReadNumber(picture, first == kField_Upper ? kField_Lower : kField_Upper));
    }
    return numbers;
}

std::string Join(const std::vector<double>& inNumbers)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < inNumbers.size(); ++i)
        text << (i > 0 ? " " : "") << inNumbers[i];
    return text.str();
}

/// What a clip that plays the whole of its medium at that speed shows, in either direction.
struct Plays
{
    std::vector<double> mForward;
    std::vector<double> mBackward;
};

/// The clip lasts the whole frames of the sequence that its medium's length at that speed begins. Interlaced media
/// number their fields.
Plays PlayBothWays(Host::Clip inClip, std::int64_t inMediaFrames, FrameRate inMediaRate,
                   const Host::VideoFormat& inSequence = kSmallFormat, FieldType inMediaFields = kFieldType_Progressive)
{
    const TickTime played = TickTime(inMediaFrames, inMediaRate) * (1 / inClip.mSpeed);
    const std::int64_t outputFrames = (played - kTime_OneTick).ToFrame64(inSequence.mFrameRate) + 1;
    inClip.mMedia = NumberedMedia({.mFrameRate = inMediaRate,
                                   .mFieldType = inMediaFields,
                                   .mHeight = inSequence.mHeight,
                                   .mDuration = TickTime(inMediaFrames, inMediaRate),
                                   .mHoldsLastFrame = true});
    inClip.mDuration = inSequence.Frames(outputFrames);
    Plays plays;
    plays.mForward = PlayFields(Stack({inClip}, inSequence), outputFrames);
    inClip.mBackwards = true;
    plays.mBackward = PlayFields(Stack({inClip}, inSequence), outputFrames);
    return plays;
}

/// The medium's samples counted from its other end.
std::vector<double> Mirror(std::vector<double> inNumbers, std::int64_t inSampleCount)
{
    for (double& number : inNumbers)
        number = static_cast<double>(inSampleCount - 1) - number;
    return inNumbers;
}

TEST_F(ClipTime, ReversePlayIsForwardPlayMirrored)
{
    EXPECT_EQ(Join(PlayBothWays({.mSpeed = 0.5}, 10, kFrameRate_Video25).mBackward),
              "9 9 8 8 7 7 6 6 5 5 4 4 3 3 2 2 1 1 0 0");
    EXPECT_EQ(Join(PlayBothWays({.mSpeed = 1.37}, 10, kFrameRate_Video25).mForward), "0 1 2 4 5 6 8 9");
    EXPECT_EQ(Join(PlayBothWays({.mSpeed = 1.37}, 10, kFrameRate_Video25).mBackward), "9 8 7 5 4 3 1 0");

    // A blend mixes the frames that pass during the output frame, which backwards lie before its time.
    EXPECT_EQ(Join(PlayBothWays({.mSpeed = 2, .mFrameBlend = true}, 10, kFrameRate_Video25).mBackward),
              "8.5 6.5 4.5 2.5 0.5");

    // At many of them the clip duration, rounded to a tick, times the speed misses the medium's end.
    for (int percent = 10; percent <= 400; ++percent)
        for (const FrameRate media : {kFrameRate_Video25, kNTSCRate})
        {
            const double speed = percent / 100.0;
            SCOPED_TRACE(testing::Message() << percent << " % at " << media.GetFramesPerSecond());
            const Plays plays = PlayBothWays({.mSpeed = speed}, 10, media);
            ASSERT_EQ(plays.mBackward.front(), 9);
            ASSERT_EQ(Join(plays.mBackward), Join(Mirror(plays.mForward, 10)));
        }
}

TEST_F(ClipTime, NothingPastTheMediumIsShown)
{
    // The reader draws whatever number it is asked for, also past its ten frames.
    constexpr std::int64_t kMediaFrames = 10;
    const Host::MediaRef media = NumberedMedia({.mDuration = Frames(kMediaFrames)});
    const double oneSecond = 1.0, twoSeconds = 2.0, beforeTheStart = -0.4;
    const struct
    {
        const char* mName;
        Host::Clip mClip;
        const char* mShown;
    } cases[] = {
        {"held at a marker past the medium", {.mHold = Quor::kHold_Marker, .mMarkers = {{u"0", Frames(12)}}}, "9 9"},
        {"held at a marker at the medium's end",
         {.mHold = Quor::kHold_Marker, .mMarkers = {{u"0", Frames(10)}}},
         "9 9"},
        {"held at a marker in the medium", {.mHold = Quor::kHold_Marker, .mMarkers = {{u"0", Frames(7)}}}, "7 7"},
        {"slow, held at a marker past the medium",
         {.mSpeed = 0.5, .mHold = Quor::kHold_Marker, .mMarkers = {{u"0", Frames(30)}}},
         "9 9"},
        {"fast, held at the out point", {.mSpeed = 4, .mHold = Quor::kHold_OutPoint}, "4 4"},
        {"backwards, held at the out point",
         {.mInPoint = Frames(7), .mBackwards = true, .mHold = Quor::kHold_OutPoint},
         "1 1"},
        {"remapped by a ramp that runs past the end",
         {.mTimeRemap = Host::Ramp(Frames(0), 0.0, Frames(kMediaFrames), oneSecond)},
         "0 2 5 7 9 9 9 9 9 9"},
        {"remapped to a time past the end", {.mTimeRemap = twoSeconds}, "9 9"},
        {"remapped to a time before the start", {.mTimeRemap = beforeTheStart}, "0 0"},
        {"remapped past the end and blended",
         {.mTimeRemap = Host::Ramp(Frames(0), Frames(8).GetSeconds(), Frames(4), Frames(12).GetSeconds()),
          .mFrameBlend = true},
         "8 9 9 9"},
        {"blended at half speed at the last frames",
         {.mInPoint = Frames(16), .mSpeed = 0.5, .mFrameBlend = true},
         "8 8.5 9 9"},
        {"blended at double speed at the last frames",
         {.mInPoint = Frames(3), .mSpeed = 2, .mFrameBlend = true},
         "6.5 8.5"},
        {"blended at half speed backwards at the first frames",
         {.mInPoint = Frames(16), .mSpeed = 0.5, .mBackwards = true, .mFrameBlend = true},
         "1 0.5 0 0"},
    };
    for (auto [name, clip, shown] : cases)
    {
        const auto frames = static_cast<std::int64_t>(std::ranges::count(std::string_view(shown), ' ') + 1);
        clip.mMedia = media;
        clip.mDuration = Frames(frames);
        EXPECT_EQ(PlayNumbers(Stack({clip}), frames), shown) << name;
    }
}

TEST_F(ClipTime, EveryFieldShowsTheMediaThatPassesDuringItAtRandomSpeeds)
{
    std::mt19937 random(20261229);
    std::uniform_int_distribution<int> percent(10, 400);
    std::uniform_int_distribution<std::int64_t> length(6, 16);
    constexpr FieldType kOrders[] = {kFieldType_Progressive, kFieldType_UpperFirst, kFieldType_LowerFirst};
    std::uniform_int_distribution<std::size_t> order(0, std::size(kOrders) - 1);
    for (int run = 0; run < 48; ++run)
    {
        const double speed = percent(random) / 100.0;
        const std::int64_t frames = length(random);
        const FrameRate media = run % 3 == 0 ? kNTSCRate : kFrameRate_Video25;
        // The last row of an odd height belongs to the upper field.
        const Host::VideoFormat sequence{
            .mWidth = 16, .mHeight = run % 2 == 0 ? 12u : 13u, .mFieldType = kOrders[order(random)]};
        const bool blends = run % 4 >= 2;
        // Blended, interlaced media are left out: at the medium's ends a blend asks for samples past them, which the
        // reader answers with the last frame, whose other field is not the last sample.
        const FieldType stored = blends ? kFieldType_Progressive : kOrders[order(random)];
        const std::int64_t samples = frames * (IsInterlaced(stored) ? 2 : 1);
        SCOPED_TRACE(testing::Message() << frames << " frames of " << stored << " at " << media.GetFramesPerSecond()
                                        << ", " << speed << (blends ? ", blended" : "") << " into "
                                        << sequence.mFieldType << ", " << sequence.mHeight << " rows");

        const Plays plays = PlayBothWays({.mSpeed = speed, .mFrameBlend = blends}, frames, media, sequence, stored);
        const std::vector<double>& forward = plays.mForward;

        // A field spans its share of the sequence's frame, which at this speed passes over this many media samples.
        const double fieldsPerFrame = IsInterlaced(sequence.mFieldType) ? 2 : 1;
        const double span = speed * media.GetFramesPerSecond() * static_cast<double>(samples / frames) /
                            (kFrameRate_Video25.GetFramesPerSecond() * fieldsPerFrame);
        for (std::size_t field = 0; field < forward.size(); ++field)
        {
            // Past its end a medium shows its last sample. A blend mixes what passes, or in slow motion the two
            // samples around the time.
            const double last = static_cast<double>(samples - 1);
            const double passed = static_cast<double>(field) * span;
            const double lowest = std::min(std::floor(passed), last);
            const double highest = blends ? std::min(std::max(std::ceil(passed + span) - 1, lowest + 1), last) : lowest;
            EXPECT_GE(forward[field], lowest) << "field " << field;
            EXPECT_LE(forward[field], highest) << "field " << field;
            if (field > 0)
            {
                EXPECT_GE(forward[field], forward[field - 1]) << "field " << field;
            }
        }
        if (!blends)
        {
            EXPECT_EQ(forward.front(), 0);
        }

        const std::vector<double> mirrored = Mirror(forward, samples);
        ASSERT_EQ(plays.mBackward.size(), mirrored.size());
        for (std::size_t field = 0; field < mirrored.size(); ++field)
            EXPECT_NEAR(plays.mBackward[field], mirrored[field], blends ? 0.25 : 0) << "field " << field;
    }
}

/// A clip is held to its item's range when it plays backwards or under an effect that varies with time. Its media then
/// counts from the item's start rather than from the in point's place before it, which must not move what it shows.
TEST_F(ClipTime, ASubFrameInPointShowsTheSameFramesWhenTheClipIsHeldToItsItem)
{
    constexpr std::int64_t kMediaFrames = 20;
    constexpr std::int64_t kFrames = 5;
    const Host::Effect passedOn = TestEffect(
        [](const Host::EffectInput& inInput, Tavi::VideoFrameRef& outFrame) {
            outFrame = inInput.mCall.mFrame;
            return kResultOK;
        },
        true);
    const auto play = [&](Host::Clip inClip) {
        inClip.mMedia = NumberedMedia({.mDuration = Frames(kMediaFrames)});
        inClip.mDuration = Frames(kFrames);
        return PlayFields(Stack({inClip}), kFrames);
    };
    for (const double inPointFrames : {2.25, 2.5, 2.75, 3.0 - 1e-6, 3.0 + 1e-6})
    {
        SCOPED_TRACE(testing::Message() << "in point at frame " << inPointFrames);
        const TickTime in = Frames(1) * inPointFrames;
        const std::vector<double> forward = play({.mInPoint = in});
        const struct
        {
            const char* mName;
            Host::Clip mClip;
            std::vector<double> mShown;
        } cases[] = {
            {"under the effect", {.mInPoint = in, .mEffects = {passedOn}}, forward},
            {"backwards", {.mInPoint = in, .mBackwards = true}, Mirror(forward, kMediaFrames)},
            {"backwards under the effect",
             {.mInPoint = in, .mBackwards = true, .mEffects = {passedOn}},
             Mirror(forward, kMediaFrames)},
        };
        for (const auto& [name, clip, shown] : cases)
            EXPECT_EQ(Join(play(clip)), Join(shown)) << name;
    }
}

} // namespace
} // namespace Testing
