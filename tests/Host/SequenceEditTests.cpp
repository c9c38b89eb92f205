/*
 * Checks that a sequence refuses bad clips, tracks and sizes without being changed, that a built
 * cutlist is independent of later edits, and how keyed parameters move between their keys.
 */
#include "Support/Editing.h"

namespace Testing
{
namespace
{

using SequenceEdits = LibraryTest;

TEST_F(SequenceEdits, ARefusedEditChangesNothing)
{
    const auto sequence = Stack({{.mMedia = NumberedMedia(), .mDuration = Frames(2)}});
    const Host::ClipID second =
        sequence->AddClip(1, {.mMedia = NumberedMedia(), .mStart = Frames(2), .mDuration = Frames(2)});
    // The first clip covers frames 0 and 1, so a start at frame 1 would overlap it.
    EXPECT_THROW(sequence->EditClip(second, [](Host::Clip& ioClip) { ioClip.mStart = Frames(1); }),
                 std::invalid_argument);
    EXPECT_THROW(sequence->EditClip(second, [](Host::Clip& ioClip) { ioClip.mSpeed = 0; }), std::invalid_argument);
    EXPECT_THROW(sequence->AddClip(0, {}), std::out_of_range);
    // Both clips still play their medium from its first number, the second one from frame 2 on.
    EXPECT_EQ(PlayNumbers(sequence, 4), "0 1 0 1");
}

TEST_F(SequenceEdits, ARefusedClipIsToldWhichTermIsWrongAndWhatItIs)
{
    // Valid as it stands. Each case spoils a copy in one term, so the message can only come from
    // that term.
    const Host::Clip good{.mMedia = NumberedMedia(), .mDuration = Frames(2)};
    const struct
    {
        std::function<void(Host::Clip&)> mSpoil;
        const char* mMessage;
    } cases[] = {
        {[](Host::Clip& ioClip) { ioClip.mMedia = nullptr; }, "a clip needs a medium"},
        {[](Host::Clip& ioClip) { ioClip.mDuration = -Frames(1); }, "a clip needs a duration above zero, not -0.04 s"},
        {[](Host::Clip& ioClip) { ioClip.mDuration = {}; }, "a clip needs a duration above zero, not 0 s"},
        {[](Host::Clip& ioClip) { ioClip.mSpeed = -2; }, "a clip needs a speed above zero, not -2"},
        {[](Host::Clip& ioClip) { ioClip.mSpeed = std::nan(""); }, "a clip needs a speed above zero, not nan"},
        {[](Host::Clip& ioClip) { ioClip.mInPoint = -Frames(25) * 0.5; },
         "a clip needs an in point from zero on, not -0.5 s"},
    };
    const auto sequence = Host::Sequence::Create(kSmallFormat);
    const Host::TrackID track = sequence->AddTrack();
    for (const auto& [spoil, message] : cases)
    {
        Host::Clip clip = good;
        spoil(clip);
        EXPECT_THAT([&] { sequence->AddClip(track, clip); },
                    testing::ThrowsMessage<std::invalid_argument>(testing::StrEq(message)));
    }
}

TEST(Sequence, OfNoPixelsIsRefusedWhenItIsMade)
{
    for (const auto& [width, height, size] : {std::tuple(0u, 0u, "0 x 0"), {16u, 0u, "16 x 0"}, {0u, 9u, "0 x 9"}})
        EXPECT_THAT([&] { Host::Sequence::Create({.mWidth = width, .mHeight = height}); },
                    testing::ThrowsMessage<std::invalid_argument>(testing::EndsWith(size)));
    EXPECT_NO_THROW(Host::Sequence::Create({.mWidth = 1, .mHeight = 1}));
}

TEST_F(SequenceEdits, ACutlistKeepsShowingWhatItWasBuiltFrom)
{
    const auto sequence =
        Stack({{.mMedia = ColorMedia(kRed), .mDuration = Frames(1), .mEffects = {Host::TrackMatteEffect(2)}},
               {.mMedia = ColorMedia(kWhite.WithAlpha(51)), .mDuration = Frames(1)}});
    const auto before = Host::PlayCutlist(kSmallFormat, sequence->GetCutlist({}, true));
    // Making the matte opaque shows in a new render of the sequence, while the cutlist built
    // before the edit still gives red at alpha 51.
    sequence->EditClip(2, [](Host::Clip& ioClip) { ioClip.mMedia = ColorMedia(kWhite); });
    EXPECT_TRUE(Shows(RenderAt(sequence, 0), kRed));
    EXPECT_TRUE(Shows(RenderAt(before, 0), kRed.WithAlpha(51)));
}

TEST(Parameter, MovesBetweenKeysAndHoldsOutsideThem)
{
    const auto parameter = Host::CreateParameter(Host::Ramp(Frames(2), 10.0f, Frames(6), 30.0f));
    // Frame 3 is a quarter of the way from 2 to 6, so the value is 10 + 20 / 4 = 15. Before the
    // first key and after the last, the nearest key's value holds.
    for (const auto& [frame, value] : {std::pair(0, 10.0f), {3, 15.0f}, {9, 30.0f}})
        EXPECT_EQ(parameter->ValueAt<float>(Frames(frame)), value);
    // Whole numbers do not move between keys: at frame 5 the first key's 10 still holds, where a
    // float would have reached 25.
    EXPECT_EQ(Host::CreateParameter(Host::Ramp(Frames(2), 10, Frames(6), 30))->ValueAt<int>(Frames(5)), 10);
    // The text has to tell neighbouring floats apart. With six significant digits both would read
    // 30.
    EXPECT_NE(parameter->GetText(),
              Host::CreateParameter(Host::Ramp(Frames(2), 10.0f, Frames(6), std::nextafter(30.0f, 31.0f)))->GetText());
}

} // namespace
} // namespace Testing
