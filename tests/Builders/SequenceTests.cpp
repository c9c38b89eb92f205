/*
 * Builds small sequences of clips, renders single frames of them and checks the pixels, the
 * numbers painted into the pictures, or the nodes and hashes behind them. The helpers at the top
 * make clips of solid or half-clear colour, adjustment layers, track mattes and transitions, which
 * Stack and Join lay on tracks. The expected values are worked out by hand from the colours,
 * opacities and times that go in, so a change to a helper's length, colour or effect shifts
 * expectations throughout. Track IDs count from one and follow the order in which tracks are
 * added, while render tags count the same tracks from zero.
 */
#include "Graph/RenderableNodeCommonImpl.h"
#include "Korv/RenderFrame.h"
#include "Korv/RenderableSource.h"
#include "Support/Editing.h"

namespace Testing
{
namespace
{

using Sequences = LibraryTest;
using Transitions = LibraryTest;
using Mattes = LibraryTest;
using AdjustmentLayers = LibraryTest;

// Join puts its cut at the end of the first clip, so two clips of this length meet at frame 8.
// With the default transition of four frames, frames 6 to 9 are mixed and frame 8 is the exact
// middle, which is why many transition tests render that frame.
constexpr TickTime kLength = Frames(8);

Host::Clip Solid(Color inColor)
{
    return {.mMedia = ColorMedia(inColor), .mDuration = kLength};
}

// The split at column 8 is fixed, halfway across a picture 16 pixels wide. In a format of another
// width the two colours would no longer be halves.
Painter Halves(Color inLeft, Color inRight)
{
    return [=](int inX, int) { return inX < 8 ? inLeft : inRight; };
}

// The right half is clear rather than black, so the layer does not cover what lies below it, and
// the same clip can serve as an alpha matte that lets only the left half through.
Host::Clip LeftHalf(Color inColor)
{
    return {.mMedia = PaintedMedia(Halves(inColor, kClear)), .mDuration = kLength};
}

// Takes the clip by value and returns the edited copy, so a clip that is used again elsewhere in a
// test stays as it was.
template <class Edit>
Host::Clip With(Host::Clip inClip, Edit inEdit)
{
    inEdit(inClip);
    return inClip;
}

// The track is named by its ID, counted from one, and need not exist yet when the clip is made. It
// has to match the place that the matte gets in the stack later.
Host::Clip KeyedBy(Host::TrackID inTrack, Host::Clip inClip, Host::MatteChannel inChannel = Host::MatteChannel::Alpha)
{
    inClip.mEffects.push_back(Host::TrackMatteEffect(inTrack, inChannel));
    return inClip;
}

/// Adds 102 levels to what is below.
Host::Clip Brightening(const std::function<void(Host::Clip&)>& inEdit = [](Host::Clip&) {})
{
    // The effect's 40 is a percentage of full scale: 40 percent of 255 is 102. Grey 50 thus
    // becomes 152 and grey 100 becomes 202, the values that the tests below expect. The caller's
    // edit runs last, so it can replace or clear the effect as well as add to the clip.
    return With({.mMedia = ColorMedia(kWhite),
                 .mDuration = kLength,
                 .mIsAdjustmentLayer = true,
                 .mEffects = {Host::ColorEffect({40})}},
                inEdit);
}

/// The second follows the first on one track, joined by a transition of four frames.
Host::SequenceRef Join(Host::Clip inFirst, Host::Clip inSecond,
                       Host::SequenceRef ioSequence = Host::Sequence::Create(kSmallFormat))
{
    // The pair goes on a new track on top of those the sequence already has, so its ID is one more
    // than their number. Mattes that refer to the joined track rely on this.
    const Host::TrackID track = ioSequence->AddTrack();
    inSecond.mStart = inFirst.GetEnd();
    // A transition that the second clip brings along is kept, and only a clip without one gets the
    // default of four frames.
    inSecond.mTransitionIn = inSecond.mTransitionIn.value_or(Host::Transition{Frames(4)});
    ioSequence->AddClip(track, inFirst);
    ioSequence->AddClip(track, inSecond);
    return ioSequence;
}

TEST_F(Sequences, TracksStackWithTheirBlendModes)
{
    // The lower colour is {200, 100, 50}. Multiply gives 200 * 100 / 255 = 78 for red, and screen
    // gives 255 - 55 * 155 / 255 = 222. Difference at 50 percent mixes the difference of 100 with
    // the 200 below to 150, so the mode is applied first and the opacity afterwards.
    const struct
    {
        Host::Opacity mOpacity;
        Color mShown;
    } cases[] = {
        {{50}, {150, 100, 125}},
        {{100, kBlendMode_Multiply}, {78, 39, 39}},
        {{100, kBlendMode_Screen}, {222, 161, 211}},
        {{50, kBlendMode_Difference}, {150, 50, 100}},
    };
    for (const auto& [opacity, shown] : cases)
    {
        Host::Clip upper = Solid({100, 100, 200});
        upper.mOpacity = opacity;
        EXPECT_TRUE(Shows(RenderAt(Stack({Solid({200, 100, 50}), upper}), 0), shown)) << "mode " << opacity.mBlendMode;
    }
}

TEST_F(Sequences, WhatIsCoveredHiddenOrDisabledIsLeftOut)
{
    const auto sequence =
        Stack({{.mMedia = NumberedMedia(), .mDuration = kLength},
               {.mMedia = NumberedMedia(), .mStart = Frames(2), .mDuration = Frames(2), .mInPoint = Frames(20)},
               With(Solid(kRed), [](Host::Clip& ioClip) { ioClip.mIsDisabled = true; })});
    // The second track covers frames 2 and 3 with numbers 20 and 21. The disabled red clip on top
    // would hide every number if it were drawn.
    EXPECT_EQ(PlayNumbers(sequence, 5), "0 1 20 21 4");
    // The picture alone could not tell whether the covered track had been drawn underneath. A
    // single input shows that it was left out of the graph.
    EXPECT_EQ(NodeAt(sequence, 2)->GetInputCount(), 1u);
    EXPECT_TRUE(Shows(RenderAt(sequence, 8), kClear));
    sequence->SetTrackHidden(2, true);
    EXPECT_EQ(PlayNumbers(sequence, 5), "0 1 2 3 4");
}

/// A render of the tracks up to the given index alone.
Tavi::VideoFrameRef RenderTracksAt(const Quor::VideoFormatRef& inSequence, std::int64_t inFrame,
                                   std::uint64_t inHighestTrack)
{
    // The tag is an index from zero: 0 renders only the track with ID 1, and 1 renders the tracks
    // with IDs 1 and 2.
    Korv::CutlistRenderParams params = ParamsFor(inSequence, inFrame);
    params.mRenderTag = inHighestTrack;
    return RenderWith(params);
}

TEST_F(Sequences, ARenderTagLeavesOutTheTracksAboveIt)
{
    const auto sequence = Stack({Solid(kRed), LeftHalf(kGreen), LeftHalf(kBlue)});
    EXPECT_TRUE(Shows(RenderTracksAt(sequence, 0, 1), Halves(kGreen, kRed)));
    EXPECT_TRUE(Shows(RenderAt(sequence, 0), Halves(kBlue, kRed)));

    // The opaque blue on top covers both other tracks, so a plain render has no need of them. They
    // must still be within reach of a tag, or the renders with tags 1 and 0 would come out empty.
    const auto covered = Stack({Solid(kRed), LeftHalf(kGreen), Solid(kBlue)});
    EXPECT_TRUE(Shows(RenderTracksAt(covered, 0, 1), Halves(kGreen, kRed)));
    EXPECT_TRUE(Shows(RenderTracksAt(covered, 0, 0), kRed));
    EXPECT_TRUE(Shows(RenderAt(covered, 0), kBlue));
}

/// Through the client's render object, which asks for the cutlist with every preview, or with the final ones.
Tavi::VideoFrameRef RenderThroughClient(const Host::SequenceRef& inSequence, std::int64_t inFrame,
                                        std::uint64_t inRenderTag, bool inFinalPreviewsOnly)
{
    const Korv::RenderFrameRef renderer(new Korv::RenderFrame);
    renderer->SetOutputRect(inSequence->GetBounds(), inSequence->GetPixelAspectRatio());
    // With caching off, a picture kept from an earlier case cannot stand in for this render.
    renderer->SetCacheFlags(Korv::kCacheFlags_None);
    renderer->SetLimitSegmentMode(inFinalPreviewsOnly);
    renderer->SetRenderTag(inRenderTag);
    Tavi::VideoFrameRef frame;
    const FrameRate rate = inSequence->GetFrameRate();
    EXPECT_EQ(renderer->RenderVideoSegments(TickTime(inFrame, rate), rate, inSequence, {kPixelFormat_BGRA_4444_8u},
                                            true, Korv::kRenderPriorityNormal, 0, frame, nullptr),
              Korv::kRenderResultSuccess);
    return frame;
}

TEST_F(Sequences, APreviewStandsOnlyForTheRenderThatItPreviews)
{
    constexpr std::int64_t kFrame = 3;
    constexpr std::uint64_t kFirstTrackOnly = 0;
    const struct
    {
        const char* mName;
        std::function<Tavi::VideoFrameRef(const Host::SequenceRef&, std::uint64_t)> mRender;
    } paths[] = {
        {"a cutlist render in segment mode",
         [](const Host::SequenceRef& inSequence, std::uint64_t inTag) {
             Korv::CutlistRenderParams params = ParamsFor(inSequence, kFrame);
             params.mSegmentMode = true;
             params.mRenderTag = inTag;
             return RenderWith(params);
         }},
        {"the client's render object",
         [](const Host::SequenceRef& inSequence, std::uint64_t inTag) {
             return RenderThroughClient(inSequence, kFrame, inTag, false);
         }},
        {"the client's render object, final previews only",
         [](const Host::SequenceRef& inSequence, std::uint64_t inTag) {
             return RenderThroughClient(inSequence, kFrame, inTag, true);
         }},
    };
    // The sequence is built afresh for every case, since adding a preview changes it. The preview
    // is filed under a hash, either that of the root node at the frame or that of the whole
    // cutlist, and both have to be found.
    for (const bool ofTheRootNode : {false, true})
        for (const auto& [name, render] : paths)
        {
            SCOPED_TRACE(testing::Message() << name << (ofTheRootNode ? ", a preview of the root node" : ""));
            const auto sequence = Stack({Solid(kRed), LeftHalf(kGreen)});
            const Guid previewed =
                ofTheRootNode ? NodeAt(sequence, kFrame)->GetHash() : sequence->GetCutlist({}, true)->GetHash();
            // Blue occurs nowhere in the stack, so a blue picture can only come from the preview.
            sequence->AddPreview(previewed, {kTime_Zero, kLength}, ColorMedia(kBlue), Host::PreviewGrade::Final);
            EXPECT_TRUE(Shows(render(sequence, Korv::kRenderTag_None), kBlue)) << "the preview stands for the whole";
            EXPECT_TRUE(Shows(render(sequence, kFirstTrackOnly), kRed));
            // Tag 1 takes in both tracks and so the whole stack, yet the preview is still passed
            // over: having a tag at all rules it out, not what the tag leaves out.
            EXPECT_TRUE(Shows(render(sequence, 1), Halves(kGreen, kRed)));
        }
}

TEST_F(Sequences, ARenderTagTellsApartStretchesThatDifferOnlyInTheirTrack)
{
    // Both clips play the same medium with nothing over them, one on the first track and one on
    // the third, so the stretches before and after frame 4 look alike but for track and in point.
    // If they were treated as one, tag 0 would show a picture at frame 5, where the first track is
    // empty.
    const auto medium = NumberedMedia();
    const auto sequence = Host::Sequence::Create(kSmallFormat);
    const Host::TrackID first = sequence->AddTrack();
    sequence->AddTrack();
    const Host::TrackID third = sequence->AddTrack();
    sequence->AddClip(first, {.mMedia = medium, .mDuration = Frames(4), .mInPoint = Frames(10)});
    sequence->AddClip(third, {.mMedia = medium, .mStart = Frames(4), .mDuration = Frames(4)});

    EXPECT_EQ(PlayNumbers(sequence, 8), "10 11 12 13 0 1 2 3");
    EXPECT_EQ(ReadNumbers(RenderTracksAt(sequence, 1, 0)), "11");
    EXPECT_TRUE(Shows(RenderTracksAt(sequence, 5, 0), kClear));
    EXPECT_EQ(ReadNumbers(RenderTracksAt(sequence, 5, 2)), "1");
}

TEST_F(Sequences, AHostThatFillsTheParametersFieldByFieldRendersEveryTrack)
{
    // The frame is rendered straight through the source rather than by RenderWith, and no tag is
    // set here. Both tracks have to show, so the parameters as they stand must not be read as a
    // limit to the first track.
    const auto sequence = Stack({Solid(kRed), LeftHalf(kGreen)});
    const Korv::CutlistRenderParams params = ParamsFor(sequence, 0);
    Tavi::VideoFrameRef frame;
    Korv::CreateRenderableCutlistSource(Tavi::CutlistProviderRef(sequence), kSmallFormat.mFrameRate, {})
        ->RenderFrame(params.mFrameTime, params, frame);
    EXPECT_TRUE(Shows(frame, Halves(kGreen, kRed)));
}

TEST_F(Sequences, ASingleFieldFillsTheFrame)
{
    // The medium numbers its fields, two to a frame, so frame 2 holds fields 4 and 5. The first
    // field is the earlier in time whichever line order the format has, hence the same numbers for
    // both orders.
    for (const FieldType order : {kFieldType_UpperFirst, kFieldType_LowerFirst})
    {
        const auto sequence = Stack({{.mMedia = NumberedMedia({.mFieldType = order}), .mDuration = kLength}},
                                    {16, 12, kFrameRate_Video25, order});
        for (const RenderQuality quality : {kRenderQuality_Low, kRenderQuality_High})
        {
            Korv::CutlistRenderParams params = ParamsFor(sequence, 2);
            params.mRenderQuality = quality;
            params.mFieldNumber = Korv::kFieldNumber_First;
            EXPECT_EQ(ReadNumbers(RenderWith(params)), "4");
            params.mFieldNumber = Korv::kFieldNumber_Second;
            EXPECT_EQ(ReadNumbers(RenderWith(params)), "5");
        }
    }
}

TEST_F(Sequences, ANestedSequencePlaysLikeMediaAndFollowsItsEdits)
{
    // The speed applies to the in point too: frame f of the middle sequence shows (1 + f) * 2 of
    // the inner one. The outer clip plays the eight middle frames from the last, so it begins with
    // (1 + 7) * 2 = 16 and goes on with 14 and 12. Moving the innermost in point by 5 adds 5 to
    // each, without touching the sequences around it.
    const auto inner = Host::Sequence::Create(kSmallFormat);
    const Host::ClipID clip = inner->AddClip(inner->AddTrack(), {.mMedia = NumberedMedia(), .mDuration = Frames(20)});
    const auto middle =
        Stack({{.mMedia = Host::Nest(inner), .mDuration = kLength, .mInPoint = Frames(1), .mSpeed = 2}});
    const auto outer = Stack({{.mMedia = Host::Nest(middle), .mDuration = Frames(3), .mBackwards = true}});
    EXPECT_EQ(PlayNumbers(outer, 3), "16 14 12");
    inner->EditClip(clip, [](Host::Clip& ioClip) { ioClip.mInPoint = Frames(5); });
    EXPECT_EQ(PlayNumbers(outer, 3), "21 19 17");
}

TEST_F(Sequences, ASequenceNestedInItselfShowsNothingThere)
{
    const auto sequence = Stack({Solid(kRed)});
    const Host::ClipID loop =
        sequence->AddClip(sequence->AddTrack(), {.mMedia = Host::Nest(sequence), .mDuration = kLength});
    // The loop has to end without a picture rather than recurse for ever, and the layer that holds
    // it must not hide the red below.
    EXPECT_TRUE(Shows(RenderAt(sequence, 0), kRed));
    sequence->RemoveClip(loop);
    EXPECT_EQ(NodeAt(sequence, 0)->GetInputCount(), 1u);
}

TEST_F(Transitions, BothSidesPlayOnThroughTheCut)
{
    const Host::Clip first{.mMedia = NumberedMedia(), .mDuration = Frames(4)};
    // The transition runs from frame 2 to 6 around the cut at 4, and each result is a mix of two
    // numbers. In the first case frame 3 mixes 3 with 11, which lies before the in point of 12, at
    // 25 percent: 2.25 + 2.75 = 5. Without earlier media, frame 3 mixes 3 with a held 0, giving
    // 2.25. Starting at 50 percent, frame 2 is already (2 + 10) / 2 = 6.
    const struct
    {
        const char* mName;
        Host::Clip mSecond;
        const char* mShown;
    } cases[] = {
        {"with media before its in point", {.mInPoint = Frames(12)}, "0 1 2 5 8 11 14 15"},
        {"without, so its first frame holds", {}, "0 1 2 2.25 2 2 2 3"},
        {"backwards", {.mInPoint = Frames(3), .mBackwards = true}, "0 1 2 6.5 10 12.5 14 13"},
        {"from 50 to 100 percent",
         {.mInPoint = Frames(12),
          .mTransitionIn = Host::Transition{.mDuration = Frames(4), .mParameters = {.mStartPercent = 50}}},
         "0 1 6 8 10 12 14 15"},
        {"in reverse",
         {.mInPoint = Frames(12),
          .mTransitionIn = Host::Transition{.mDuration = Frames(4), .mParameters = {.mReverse = true}}},
         "0 1 10 9 8 7 14 15"},
    };
    for (auto [name, second, shown] : cases)
    {
        // The length matters for the backwards case, whose in point counts from the end of the
        // medium: the last of 20 frames is 19, less 3 makes 16 at the cut, so frame 4 shows (4 +
        // 16) / 2 = 10.
        second.mMedia = NumberedMedia({.mDuration = Frames(20)});
        second.mDuration = Frames(4);
        EXPECT_EQ(PlayNumbers(Join(first, second), 8), shown) << name;
    }
}

TEST_F(Transitions, WithOneSideTheyFadeFromAndToWhatIsBelow)
{
    // With no neighbour on its track, the clip keeps each transition within its own range: frames
    // 0 to 3 fade in and 4 to 7 fade out. Frame 1 is at 25 percent, which is 64 of 255. Blue stays
    // at 255 because both layers have it in full.
    Host::Clip upper = Solid(kWhite);
    upper.mTransitionIn = upper.mTransitionOut = Host::Transition{Frames(4)};
    const auto sequence = Stack({Solid(kBlue), upper});
    for (int frame = 0; const int level : {0, 64, 128, 191, 255, 191, 128, 64})
        EXPECT_TRUE(Shows(RenderAt(sequence, frame++), Color{level, level, 255})) << frame;
}

TEST_F(Transitions, EachSideKeepsItsMotionAndOpacity)
{
    Host::Clip first = Solid(kRed);
    first.mMotion = Host::Motion{.mPosition = Tavi::KeyframePoint{0, 0.5}};
    Host::Clip second = Solid(kBlue);
    second.mOpacity = Host::Opacity{50};
    // The red clip is centred on the left edge and so fills only the left half. At the middle of
    // the transition red weighs 0.5 and the half opaque blue 0.25, an alpha of 0.75 or 191. Red's
    // share is two thirds, 170, and blue's one third, 85. On the right only blue's quarter
    // remains, an alpha of 64.
    EXPECT_TRUE(Shows(RenderAt(Join(first, second), 8), Halves({170, 0, 85, 191}, kBlue.WithAlpha(64)), 2));
}

TEST_F(Mattes, ShowAClipOnlyWhereTheyAreAndAreNotSeenThemselves)
{
    const auto sequence = Stack({Solid(kBlue), KeyedBy(3, Solid(kRed)), LeftHalf(kGreen)});
    EXPECT_TRUE(Shows(RenderAt(sequence, 0), Halves(kRed, kBlue)));
    // Hiding the matte track takes away only its own picture. The clip that it keys still reads
    // it.
    sequence->SetTrackHidden(3, true);
    EXPECT_TRUE(Shows(RenderAt(sequence, 0), Halves(kRed, kBlue)));

    // This matte is opaque and topmost, so it would cover everything if it were taken for an
    // ordinary layer. Its luma of 51 is a fifth of 255, which mixes a fifth of red with four
    // fifths of blue.
    const auto opaqueMatte = Stack({Solid(kBlue), KeyedBy(3, Solid(kRed), Host::MatteChannel::Luma), Solid(Grey(51))});
    EXPECT_TRUE(Shows(RenderAt(opaqueMatte, 0), Color{51, 0, 204}));
}

TEST_F(Mattes, StayUnseenDuringTheirOwnTransitions)
{
    // The keyed clip goes on track 1 and names track 2, which Join adds afterwards. At frame 8
    // both matte clips are opaque on the left, while on the right a clear one turns into an opaque
    // one, which leaves alpha at half.
    const auto sequence = Join(LeftHalf(kGreen), Solid(kGreen),
                               Stack({KeyedBy(2, {.mMedia = ColorMedia(kRed), .mDuration = Frames(16)})}));
    EXPECT_TRUE(Shows(RenderAt(sequence, 8), Halves(kRed, kRed.WithAlpha(128))));
}

TEST_F(Mattes, AreReadAtTheTimeOfTheSequence)
{
    const Host::Clip keyed = KeyedBy(2, Solid(kRed));
    const auto sequence =
        Stack({keyed,
               {.mMedia = Host::CreateDrawnMedia({kSmallFormat, 16, kAlphaChannel_Straight},
                                                 [](int, int, std::int64_t inFrame) {
                                                     return Host::Color{0, 0, 0, static_cast<int>(inFrame) * 10};
                                                 }),
                .mDuration = Frames(16)}});
    sequence->AddClip(1, With(keyed, [](Host::Clip& ioClip) { ioClip.mStart = kLength; }));
    // The matte's alpha is ten times its frame number. At frame 10 the second clip is only at its
    // own frame 2, so a matte read at the clip's time would give 20 instead of 100.
    EXPECT_TRUE(Shows(RenderAt(sequence, 10), kRed.WithAlpha(100)));

    const auto clipHash = [&](std::int64_t inFrame) {
        const auto params = ParamsFor(sequence, inFrame);
        return Korv::GetNodeProducer(Korv::GetNodeInput(NodeAt(sequence, inFrame), 0).mNode, {}, params)
            ->GetFrameHash({}, params);
    };
    // Frames 0 and 8 are the first frames of two clips that are alike, so only the matte tells
    // them apart. Were the hashes equal, a cache keyed by them could show one picture for the
    // other.
    EXPECT_NE(clipHash(0), clipHash(8));
}

TEST_F(Mattes, ShowTheirTrackWithoutThePreviewsOfWhatItNests)
{
    // The clip's frame hash holds the matte track's cutlist, which leaves previews out, so the matte must too: else a
    // preview added later changes the picture under an unchanged hash, in a render with previews or without.
    const auto inner = Stack({LeftHalf(kGreen)});
    const auto sequence =
        Stack({Solid(kBlue), KeyedBy(3, Solid(kRed)), {.mMedia = Host::Nest(inner), .mDuration = kLength}});
    // The preview is opaque white, so a matte that took it up would show red on the right half as
    // well.
    inner->AddPreview(inner->GetCutlist({}, true)->GetHash(), {kTime_Zero, kLength}, ColorMedia(kWhite),
                      Host::PreviewGrade::Final);
    for (const bool inSegmentMode : {false, true})
    {
        Korv::CutlistRenderParams params = ParamsFor(sequence, 0);
        params.mSegmentMode = inSegmentMode;
        EXPECT_TRUE(Shows(RenderWith(params), Halves(kRed, kBlue))) << (inSegmentMode ? "with previews" : "without");
    }
}

TEST_F(Mattes, TwoTracksThatMatteEachOtherEndWithoutAPicture)
{
    // Each matte needs the other's picture first, so the search has to stop by itself, and then
    // neither clip shows.
    EXPECT_TRUE(Shows(RenderAt(Stack({KeyedBy(2, Solid(kRed)), KeyedBy(1, Solid(kBlue))}), 0), kClear));
}

TEST_F(AdjustmentLayers, ActOnEverythingBelowWhereTheyLie)
{
    // What lies below is grey 100 on the left and grey 50 on the right. Half opacity adds half of
    // 102, giving 151 and 101. Multiply sets the brightened picture against the one below: 202 *
    // 100 / 255 = 79. Applied twice, the left side would reach 304 and stops at white. The moved
    // layer is centred on the right edge and so acts only on the right half.
    const struct
    {
        const char* mName;
        std::vector<Host::Clip> mAbove;
        Painter mShown;
    } cases[] = {
        {"everywhere", {Brightening()}, Halves(Grey(202), Grey(152))},
        {"twice", {Brightening(), Brightening()}, Halves(kWhite, Grey(254))},
        {"not on what is above", {Brightening(), LeftHalf(kBlue)}, Halves(kBlue, Grey(152))},
        {"without effects",
         {Brightening([](Host::Clip& ioClip) { ioClip.mEffects.clear(); })},
         Halves(Grey(100), Grey(50))},
        {"half opaque",
         {Brightening([](Host::Clip& ioClip) { ioClip.mOpacity = Host::Opacity{50}; })},
         Halves(Grey(151), Grey(101))},
        {"multiplied",
         {Brightening([](Host::Clip& ioClip) {
             ioClip.mOpacity = Host::Opacity{100, kBlendMode_Multiply};
         })},
         Halves(Grey(79), Grey(30))},
        {"moved",
         {Brightening([](Host::Clip& ioClip) {
             ioClip.mMotion = Host::Motion{.mPosition = Tavi::KeyframePoint{1, 0.5}};
         })},
         Halves(Grey(100), Grey(152))},
        {"through its own alpha",
         {Brightening([](Host::Clip& ioClip) { ioClip.mMedia = LeftHalf(kRed).mMedia; })},
         Halves(Grey(202), Grey(50))},
        {"through a track matte", {KeyedBy(4, Brightening()), LeftHalf(kRed)}, Halves(Grey(202), Grey(50))},
    };
    for (auto [name, clips, shown] : cases)
    {
        // The two clips below go in front, so the first clip of a case lands on track 3 and the
        // second on track 4, the track that the matte case names.
        clips.insert(clips.begin(), {Solid(Grey(50)), LeftHalf(Grey(100))});
        EXPECT_TRUE(Shows(RenderAt(Stack(clips), 0), shown)) << name;
    }
    EXPECT_FALSE(NodeAt(Stack({Brightening()}), 0)) << "with nothing below";
}

TEST_F(AdjustmentLayers, HaveThreeInputsOfWhichOpaqueMediaIsTheLast)
{
    // The adjustment is the only input of the root node. Its type names and the property are
    // compared as exact text, so renaming any of them breaks the test.
    const Tavi::NodeRef node = Korv::GetNodeInput(NodeAt(Stack({Solid(kRed), Brightening()}), 0), 0).mNode;
    std::string isOpaque;
    node->GetProperty(OLT::ImmutableString::CreateStatic("AdjustmentNode::AdjustmentMediaIsOpaque"), isOpaque);
    EXPECT_EQ(isOpaque, "1");
    EXPECT_EQ(node->GetNodeType().View(), "RenderableNode_AdjustmentImpl");
    EXPECT_EQ(node->GetInputCount(), 3u);
    EXPECT_EQ(Korv::GetNodeInput(node, 2).mNode->GetNodeType().View(), "RenderableNodeMediaImpl");
}

TEST_F(AdjustmentLayers, KeepTheirOwnTimeWhateverLiesBelow)
{
    const auto black =
        Host::CreateDrawnMedia({kSmallFormat, 100}, [](int, int, std::int64_t) { return Host::Color(); });
    const auto ramp = [](float inEnd) { return Host::Ramp(Frames(0), 0.0f, Frames(4), inEnd); };
    const Host::Clip fadingLayer = Brightening([&](Host::Clip& ioClip) { ioClip.mOpacity = Host::Opacity{ramp(100)}; });
    const Host::Clip fadingEffect =
        Brightening([&](Host::Clip& ioClip) { ioClip.mEffects = {Host::ColorEffect({ramp(40)})}; });
    for (Host::Clip layer : {fadingLayer, fadingEffect})
    {
        // Three clocks are kept apart here: at frame 12 the sequence is at 12, the medium below at
        // 42 and the layer at 2. Only the last is halfway up the ramp of four frames, where half
        // opacity or an effect of 20 percent adds 51 to black.
        layer.mStart = Frames(10);
        const auto sequence = Stack({{.mMedia = black, .mDuration = Frames(20), .mInPoint = Frames(30)}, layer});
        EXPECT_TRUE(Shows(RenderAt(sequence, 12), Grey(51)));
    }
}

TEST_F(AdjustmentLayers, KeepThePictureBelowThroughTheirTransitions)
{
    const Host::Clip below{.mMedia = ColorMedia(Grey(50)), .mDuration = Frames(16)};
    const auto fadeIn =
        Stack({below, Brightening([](Host::Clip& ioClip) { ioClip.mTransitionIn = Host::Transition{Frames(4)}; })});
    EXPECT_TRUE(Shows(RenderAt(fadeIn, 0), Grey(50)));
    EXPECT_TRUE(Shows(RenderAt(fadeIn, 2), Grey(101)));
    // Each side is first laid over the grey 50 and the two results are then mixed. On the left,
    // black and 152 give 76. On the right, where the first clip is clear, 50 and 152 give 101.
    EXPECT_TRUE(Shows(RenderAt(Join(LeftHalf(kBlack), Brightening(), Stack({below})), 8), Halves(Grey(76), Grey(101))));
    EXPECT_TRUE(Shows(RenderAt(Join(Brightening(), Solid(kBlack), Stack({below})), 8), Grey(76)));
}

TEST_F(AdjustmentLayers, LeaveTheTracksBelowThemToARenderTagThatLeavesThemOut)
{
    const auto sequence = Stack({Solid(Grey(50)), Brightening(), LeftHalf(kGreen)});
    EXPECT_TRUE(Shows(RenderTracksAt(sequence, 0, 0), Grey(50)));
    EXPECT_TRUE(Shows(RenderTracksAt(sequence, 0, 1), Grey(152)));
    EXPECT_TRUE(Shows(RenderTracksAt(sequence, 0, 2), Halves(kGreen, Grey(152))));

    const Host::Clip below{.mMedia = ColorMedia(Grey(50)), .mDuration = Frames(16)};
    const auto fadeIn =
        Stack({below, Brightening([](Host::Clip& ioClip) { ioClip.mTransitionIn = Host::Transition{Frames(4)}; })});
    EXPECT_TRUE(Shows(RenderTracksAt(fadeIn, 2, 0), Grey(50)));
    // Here the picture below is drawn into both sides of the transition. A tag that leaves the
    // transition's track out must still bring that picture back untouched, at the very middle of
    // the mix.
    EXPECT_TRUE(Shows(RenderTracksAt(Join(LeftHalf(kBlack), Brightening(), Stack({below})), 8, 0), Grey(50)));
    EXPECT_TRUE(Shows(RenderTracksAt(Join(Brightening(), Solid(kBlack), Stack({below})), 8, 0), Grey(50)));
}

TEST_F(AdjustmentLayers, AreLeftOutOfThePrefetchAsOfTheRender)
{
    for (const bool hasTransition : {false, true})
    {
        const auto source = CreateScriptedSource();
        const Host::Clip layer = Brightening([&](Host::Clip& ioClip) {
            if (hasTransition)
                ioClip.mTransitionIn = Host::Transition{Frames(4)};
        });
        const auto sequence =
            Stack({{.mMedia = Host::CreateMedia(source), .mDuration = Frames(16), .mInPoint = Frames(5)}, layer});
        Korv::CutlistRenderParams params = ParamsFor(sequence, 2);
        params.mRenderTag = 0;
        // The list is collected before the render and compared with the source's reads after it,
        // so the order matters. Frame 2 with an in point of 5 reads number 7.
        const Korv::PrefetchList prefetches = PrefetchWith(params);
        EXPECT_EQ(ReadNumbers(RenderWith(params)), "7") << hasTransition;
        EXPECT_TRUE(PrefetchesWhatItRead(prefetches, source)) << hasTransition;
    }
}

TEST_F(AdjustmentLayers, KeepTheTimeOfTheirEffectsThroughTheirTransitionsWhateverLiesAbove)
{
    const Host::Clip layer = Brightening([](Host::Clip& ioClip) {
        ioClip.mEffects = {Host::ColorEffect({Host::Ramp(Frames(0), 0.0f, Frames(20), 40.0f)})};
        ioClip.mInPoint = Frames(10);
    });
    const auto sequence =
        Join(LeftHalf(kBlack), layer, Stack({{.mMedia = ColorMedia(Grey(50)), .mDuration = Frames(16)}}));
    // The effect climbs steadily over twenty frames, so even a small shift in its time would
    // change the brightness. This picture is the reference for the render with another clip above.
    const Tavi::VideoFrameRef alone = RenderAt(sequence, 8);

    // A clip that shows nothing, but whose media begins long before the transition.
    sequence->AddClip(
        sequence->AddTrack(),
        {.mMedia = NumberedMedia(), .mDuration = Frames(16), .mInPoint = Frames(30), .mOpacity = Host::Opacity{0}});
    // No tolerance is allowed, since the added clip has zero opacity and must not change a single
    // level.
    EXPECT_TRUE(Shows(
        RenderAt(sequence, 8), [&](int inX, int inY) { return ColorAt(alone, inX, inY); }, 0));
}

} // namespace
} // namespace Testing
