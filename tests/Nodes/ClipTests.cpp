/*
 * Renders small sequences of clips and compares the pixels with what timing, fields, scaling,
 * alpha, motion, effects and missing media should yield. Most tests describe a clip by the
 * settings that differ from the defaults, put it into a sequence with Stack, and look at the
 * result through RenderAt or PlayNumbers. Numbered media make timing readable: the picture tells
 * which frame or field was shown, and a fraction stands for a blend of two. Where a table of cases
 * is used, the loop below it fills in the media and duration that the cases share.
 */
#include "Nilo/SharedVideoFrameCache.h"
#include "Support/Editing.h"

namespace Testing
{
namespace
{

using ClipPixels = LibraryTest;
using Tavi::KeyframePoint;

// The two formats differ in field order alone, so a changed result between them comes from the
// order of the fields.
constexpr Host::VideoFormat kUpperFirst{.mWidth = 16, .mHeight = 12, .mFieldType = kFieldType_UpperFirst};
constexpr Host::VideoFormat kLowerFirst{.mWidth = 16, .mHeight = 12, .mFieldType = kFieldType_LowerFirst};

// Ten frames leave room for reading backwards and at double speed. With fields they hold 20
// numbers, 0 to 19.
Host::MediaRef TenFrames(FieldType inFieldType = kFieldType_Progressive, const Host::MediaSettings& inSettings = {})
{
    return NumberedMedia({.mFieldType = inFieldType, .mDuration = Frames(10)}, inSettings);
}

/// The smallest rectangle that holds every pixel that is more than half opaque.
Rect GetCoveredArea(const Tavi::VideoFrameRef& inFrame)
{
    const Rect bounds = inFrame->GetBounds();
    // Starts inside out, so the first covered pixel sets all four edges. If no pixel is covered,
    // the result stays inverted, for example {16, 12, 0, 0}, and equals no real area. Right and
    // bottom are exclusive, hence the + 1 below.
    Rect area{bounds.mRight, bounds.mBottom, 0, 0};
    for (int y = 0; y < bounds.mBottom; ++y)
        for (int x = 0; x < bounds.mRight; ++x)
            if (ColorAt(inFrame, x, y).mAlpha > 128)
                area = {std::min(area.mLeft, x), std::min(area.mTop, y), std::max(area.mRight, x + 1),
                        std::max(area.mBottom, y + 1)};
    return area;
}

TEST_F(ClipPixels, TimingDecidesWhichFramesShow)
{
    // The values are media times in seconds. They fall by two frames per frame of the clip, from 6
    // to -2 over four frames, so the clip shows 6, 4, 2 and 0.
    const auto remap = Host::Ramp(Frames(0), Frames(6).GetSeconds(), Frames(4), Frames(-2).GetSeconds());
    // The in point counts in the clip's own time, before speed applies: in point 1 at speed 2
    // gives (1 + 0) * 2 = 2, then 4, 6 and 8. Backwards it counts from the end, so in point 2 of
    // ten frames starts at 9 - 2 = 7. The out point hold shows the last frame played: 2 + 3 = 5,
    // or (1 + 3) * 2 = 8 at double speed. A marker hold looks for the name "0" and falls back to
    // the in point.
    const struct
    {
        const char* mName;
        Host::Clip mClip;
        const char* mShown;
    } cases[] = {
        {"from the in point", {.mInPoint = Frames(3)}, "3 4 5 6"},
        {"double speed", {.mInPoint = Frames(1), .mSpeed = 2}, "2 4 6 8"},
        {"half speed", {.mSpeed = 0.5}, "0 0 1 1"},
        {"half speed, blended", {.mSpeed = 0.5, .mFrameBlend = true}, "0 0.5 1 1.5"},
        {"double speed, blended", {.mSpeed = 2, .mFrameBlend = true}, "0.5 2.5 4.5 6.5"},
        {"backwards", {.mInPoint = Frames(2), .mBackwards = true}, "7 6 5 4"},
        {"backwards at double speed", {.mSpeed = 2, .mBackwards = true}, "9 7 5 3"},
        {"remapped", {.mTimeRemap = remap}, "6 4 2 0"},
        {"held at the in point", {.mInPoint = Frames(2), .mHold = Quor::kHold_InPoint}, "2 2 2 2"},
        {"held at the out point", {.mInPoint = Frames(2), .mHold = Quor::kHold_OutPoint}, "5 5 5 5"},
        {"fast and held at the out point",
         {.mInPoint = Frames(1), .mSpeed = 2, .mHold = Quor::kHold_OutPoint},
         "8 8 8 8"},
        {"held at the marker",
         {.mInPoint = Frames(2), .mHold = Quor::kHold_Marker, .mMarkers = {{u"0", Frames(4)}}},
         "4 4 4 4"},
        {"held at a missing marker",
         {.mInPoint = Frames(2), .mHold = Quor::kHold_Marker, .mMarkers = {{u"1", Frames(4)}}},
         "2 2 2 2"},
        {"an unknown hold setting", {.mHold = static_cast<Quor::HoldSetting>(5)}, "0 1 2 3"},
        {"another rate", {.mMedia = NumberedMedia({.mFrameRate = FrameRate::PerSecond(50)})}, "0 2 4 6"},
        {"interpreted at another rate",
         {.mMedia = TenFrames({}, {.mFrameRate = FrameRate::PerSecond(25, 2)})},
         "0 0 1 1"},
        {"a content range", {.mMedia = TenFrames({}, {.mContentRange = TimeRange{Frames(5), Frames(9)}})}, "5 6 7 8"},
        {"the copying read",
         {.mMedia = NumberedMedia({.mAcceptsStreamData = false}), .mInPoint = Frames(3)},
         "3 4 5 6"},
    };
    // Copies each case, because the media and duration are filled in below while the table stays
    // constant.
    for (auto [name, clip, shown] : cases)
    {
        // Cases about the media bring their own; the others get ten progressive frames at the
        // usual rate.
        clip.mMedia = clip.mMedia ? clip.mMedia : TenFrames();
        // All cases need this length, since the out point and the numbers expected backwards
        // depend on it.
        clip.mDuration = Frames(4);
        EXPECT_EQ(PlayNumbers(Stack({clip}), 4), shown) << name;
    }
}

TEST_F(ClipPixels, EveryRowOfAnOddHeightShowsTheFieldThatOwnsItOnEveryPath)
{
    // Each field shows one number on all its rows, the last row of an odd height too, and the numbers are those of the
    // even height one row shorter: wherever the fields change places, are kept alone or are blended.
    constexpr FieldType kOrders[] = {kFieldType_Progressive, kFieldType_UpperFirst, kFieldType_LowerFirst};
    // The paths stand for different ways of handling fields: handing on, swapping, reversing and
    // blending.
    const std::pair<const char*, Host::Clip> paths[] = {{"as it is", {}},
                                                        {"reverse field dominance", {.mReverseFieldDominance = true}},
                                                        {"reversed", {.mBackwards = true}},
                                                        {"blended", {.mSpeed = 0.5, .mFrameBlend = true}}};
    for (const FieldType sequence : kOrders)
        for (const FieldType media : kOrders)
            for (const Quor::FieldProcessing processing :
                 {Quor::kFieldProcessing_None, Quor::kFieldProcessing_InterlaceConsecutive,
                  Quor::kFieldProcessing_AlwaysDeinterlace})
                for (const auto& [name, path] : paths)
                {
                    // Media and sequence get the same height, so no scaling or centring can mix
                    // the rows of the two fields.
                    const auto play = [&](std::uint32_t inHeight) {
                        Host::Clip clip = path;
                        clip.mMedia =
                            NumberedMedia({.mFieldType = media, .mHeight = inHeight, .mDuration = Frames(10)});
                        clip.mDuration = Frames(2);
                        clip.mFieldProcessing = processing;
                        return PlayNumbers(Stack({clip}, {.mWidth = 16, .mHeight = inHeight, .mFieldType = sequence}),
                                           2);
                    };
                    // The last row of an odd height has an even index, such as row 12 of 13, and
                    // so belongs to the upper field without a lower partner. Comparing with 12,
                    // 718 and 1080 rows shows whether that extra row disturbs the numbers.
                    for (const std::uint32_t height : {13u, 719u, 1081u})
                        EXPECT_EQ(play(height), play(height - 1))
                            << name << ", " << media << " into " << sequence << ", processing " << processing << ", "
                            << height << " rows";
                }
}

TEST_F(ClipPixels, FieldsPlayInTheOrderOfTheSequence)
{
    // Each frame reads upper/lower. The fields of the media are numbered in the order of time.
    const struct
    {
        const char* mName;
        Host::VideoFormat mSequence;
        FieldType mMedia;
        Host::Clip mClip;
        const char* mShown;
    } cases[] = {
        {"the same order", kUpperFirst, kFieldType_UpperFirst, {}, "0/1 2/3"},
        {"the other order", kLowerFirst, kFieldType_UpperFirst, {}, "1/0 3/2"},
        {"reversed dominance", kUpperFirst, kFieldType_UpperFirst, {.mReverseFieldDominance = true}, "1/0 3/2"},
        {"backwards", kUpperFirst, kFieldType_UpperFirst, {.mBackwards = true}, "19/18 17/16"},
        {"backwards in the other order", kUpperFirst, kFieldType_LowerFirst, {.mBackwards = true}, "19/18 17/16"},
        {"half speed", kLowerFirst, kFieldType_LowerFirst, {.mSpeed = 0.5}, "0 1"},
        {"double speed", kUpperFirst, kFieldType_UpperFirst, {.mSpeed = 2}, "0/2 4/6"},
        {"deinterlaced",
         kUpperFirst,
         kFieldType_UpperFirst,
         {.mFieldProcessing = Quor::kFieldProcessing_AlwaysDeinterlace},
         "0 2"},
        {"consecutive frames",
         kUpperFirst,
         kFieldType_Progressive,
         {.mFieldProcessing = Quor::kFieldProcessing_InterlaceConsecutive},
         "0/1 2/3"},
        {"held and deinterlaced",
         kUpperFirst,
         kFieldType_UpperFirst,
         {.mInPoint = Frames(1), .mHold = Quor::kHold_InPoint, .mHoldDeinterlace = true},
         "2 2"},
        {"in a progressive sequence", kSmallFormat, kFieldType_LowerFirst, {}, "0 2"},
    };
    for (auto [name, format, fieldType, clip, shown] : cases)
    {
        clip.mMedia = TenFrames(fieldType);
        clip.mDuration = Frames(2);
        EXPECT_EQ(PlayNumbers(Stack({clip}, format), 2), shown) << name;
    }
}

TEST_F(ClipPixels, CentringByAnOddNumberOfRowsKeepsTheFieldOrder)
{
    // In 12 rows, 10 rows are centred one row down and 14 rows one row up. Moved by exactly one
    // row, row 4 would show media row 3 or 5, both blue, and the fields would be exchanged.
    for (const std::uint32_t height : {10u, 14u})
    {
        for (const bool hasEffect : {false, true})
        {
            const auto media = Host::CreateDrawnMedia(
                {.mFormat = {16, height, kFrameRate_Video25, kFieldType_UpperFirst}, .mFrameCount = 5},
                [](int, int inY, std::int64_t) {
                    // Colours the fields apart: even rows are red and odd rows blue, in every
                    // frame.
                    return inY % 2 == 0 ? Host::Color{255, 0, 0} : Host::Color{0, 0, 255};
                });
            Host::Clip clip{.mMedia = media, .mDuration = Frames(1)};
            // The bool serves as the count, giving no effect or one with default settings, so the
            // same placement is checked with and without effects.
            clip.mEffects.resize(hasEffect, Host::ColorEffect({}));
            const auto frame = RenderAt(Stack({clip}, kUpperFirst), 0);
            EXPECT_TRUE(IsNear(ColorAt(frame, 8, 4), kRed)) << height << " rows, effect " << hasEffect;
            EXPECT_TRUE(IsNear(ColorAt(frame, 8, 5), kBlue)) << height << " rows, effect " << hasEffect;
        }
    }
}

TEST_F(ClipPixels, TheScalePolicyDecidesTheSize)
{
    constexpr Host::VideoFormat kSquare{8, 8};
    constexpr Host::VideoFormat kAnamorphic{.mWidth = 4, .mHeight = 4, .mPixelAspectRatio = {2, 1}};
    // In the 16x12 frame, 8x8 is centred at its own size, grows by 1.5 to 12x12 when fitted and by
    // 2 to 16x16 when filling. The anamorphic 4x4 counts as 8x4 in square pixels, so it fits at
    // twice that, 16x8, with two empty rows above and below.
    const struct
    {
        Host::VideoFormat mMedia;
        Quor::ScaleToFramePolicy mPolicy;
        Rect mCovered;
    } cases[] = {
        {kSquare, Quor::kScaleToFrame_KeepSize, {4, 2, 12, 10}},
        {kSquare, Quor::kScaleToFrame_Fit, {2, 0, 14, 12}},
        {kSquare, Quor::kScaleToFrame_Fill, {0, 0, 16, 12}},
        {kSquare, Quor::kScaleToFrame_Stretch, {0, 0, 16, 12}},
        {kAnamorphic, Quor::kScaleToFrame_KeepSize, {4, 4, 12, 8}},
        {kAnamorphic, Quor::kScaleToFrame_Fit, {0, 2, 16, 10}},
    };
    for (const auto& [format, policy, covered] : cases)
    {
        const auto sequence =
            Stack({{.mMedia = ColorMedia(kRed, format), .mDuration = Frames(1), .mScalePolicy = policy}});
        EXPECT_EQ(GetCoveredArea(RenderAt(sequence, 0)), covered) << "policy " << policy;
    }

    // Filling crops the top and the bottom; stretching keeps them.
    const auto barred = PaintedMedia([](int, int inY) { return inY == 0 ? kBlue : kRed; }, kSquare);
    const auto topColor = [&](Quor::ScaleToFramePolicy inPolicy) {
        return ColorAt(RenderAt(Stack({{.mMedia = barred, .mDuration = Frames(1), .mScalePolicy = inPolicy}}), 0), 8,
                       0);
    };
    EXPECT_LT(topColor(Quor::kScaleToFrame_Fill).mBlue, 128);
    EXPECT_GT(topColor(Quor::kScaleToFrame_Stretch).mBlue, 128);
}

TEST_F(ClipPixels, AlphaIsInterpretedAsTheStreamSays)
{
    // Alpha 51 is a fifth of 255, and inverted it is 255 - 51 = 204. Premultiplied red of 40
    // divided by a fifth gives 200 again. With a blue matte, the stored blue of 204 is the matte's
    // share, 255 * 4/5, and has to be taken off before the division. Ignoring alpha makes the
    // picture opaque but leaves the stored 40 as it is.
    const struct
    {
        AlphaChannel mAlpha;
        Host::MediaSettings mSettings;
        Host::Color mStored;
        Color mShown;
    } cases[] = {
        {kAlphaChannel_Straight, {}, {200, 0, 0, 51}, {200, 0, 0, 51}},
        {kAlphaChannel_Straight, {.mIgnoreAlpha = true}, {200, 0, 0, 51}, {200, 0, 0}},
        {kAlphaChannel_Straight, {.mInvertAlpha = true}, {200, 0, 0, 51}, {200, 0, 0, 204}},
        {kAlphaChannel_Premultiplied, {}, {40, 0, 0, 51}, {200, 0, 0, 51}},
        {kAlphaChannel_Premultiplied, {.mMatteColor = {0, 0, 255}}, {40, 0, 204, 51}, {200, 0, 0, 51}},
        {kAlphaChannel_Premultiplied, {.mIgnoreAlpha = true}, {40, 0, 0, 51}, {40, 0, 0}},
    };
    for (const auto& [alpha, settings, stored, shown] : cases)
    {
        const auto media = Host::CreateDrawnMedia(
            {.mFormat = kSmallFormat, .mAlpha = alpha}, [color = stored](int, int, std::int64_t) { return color; },
            settings);
        const auto sequence = Stack({{.mMedia = media, .mDuration = Frames(2)}});
        EXPECT_TRUE(Shows(RenderAt(sequence, 0), shown));
        // Both media frames hold the same colour. If the first render converted the alpha inside a
        // frame that the reader keeps, the second could convert it once more.
        EXPECT_TRUE(Shows(RenderAt(sequence, 1), shown)) << "the reader's own frame was changed";
    }
}

TEST_F(ClipPixels, PremultipliedMediaOverBlackShowsAlikeInEveryFormat)
{
    // Half of white, stored as it is once multiplied by its alpha.
    constexpr Host::Color kStored{128, 128, 128, 128};
    for (const PixelFormat format :
         {kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRA_4444_16u, kPixelFormat_BGRA_4444_32f, kPixelFormat_ARGB_4444_8u,
          kPixelFormat_ARGB_4444_16u, kPixelFormat_VUYA_4444_8u, kPixelFormat_VUYA_4444_8u_709,
          kPixelFormat_VUYA_4444_16u, kPixelFormat_VUYA_4444_32f, kPixelFormat_VUYA_4444_32f_709})
    {
        const auto media = Host::CreateDrawnMedia(
            {.mFormat = kSmallFormat, .mAlpha = kAlphaChannel_Premultiplied, .mPixelFormat = format},
            [](int, int, std::int64_t) { return kStored; });
        const auto alone = Stack({{.mMedia = media, .mDuration = Frames(1)}});
        // The first clip in the list lies underneath.
        const auto overBlack =
            Stack({{.mMedia = ColorMedia(kBlack), .mDuration = Frames(1)}, {.mMedia = media, .mDuration = Frames(1)}});
        SCOPED_TRACE(testing::PrintToString(format));
        EXPECT_TRUE(Shows(RenderAt(alone, 0), kWhite.WithAlpha(128)));
        EXPECT_TRUE(Shows(RenderAt(overBlack, 0), Grey(128)));
    }
}

TEST_F(ClipPixels, MotionAndOpacityFollowTheirKeyframes)
{
    // Keyframes follow the time of the media, not of the sequence. The clip starts at 10 with in
    // point 2, so sequence frames 10, 12 and 14 read the keyframes at 2, 4 and 6.
    const auto sequence = Stack({{.mMedia = ColorMedia(kRed),
                                  .mStart = Frames(10),
                                  .mDuration = Frames(5),
                                  .mInPoint = Frames(2),
                                  .mMotion = Host::Motion{.mPosition = Host::Ramp<KeyframePoint>(
                                                              Frames(2), {0.25, 0.25}, Frames(6), {0.75, 0.75}),
                                                          .mScale = 50},
                                  .mOpacity = Host::Opacity{Host::Ramp(Frames(2), 100.0f, Frames(6), 60.0f)}}});
    // At half scale the picture is 8x6. Its centre moves from (4, 3) through (8, 6) to (12, 9), a
    // quarter, a half and three quarters of 16x12.
    EXPECT_EQ(GetCoveredArea(RenderAt(sequence, 10)), (Rect{0, 0, 8, 6}));
    EXPECT_EQ(GetCoveredArea(RenderAt(sequence, 12)), (Rect{4, 3, 12, 9}));
    // Opacity is down to 60 percent here, an alpha of 153, which still passes the threshold of 128
    // in GetCoveredArea.
    EXPECT_EQ(GetCoveredArea(RenderAt(sequence, 14)), (Rect{8, 6, 16, 12}));
    // Halfway between 100 and 60 the opacity is 80 percent, and 255 * 0.8 = 204.
    EXPECT_TRUE(IsNear(ColorAt(RenderAt(sequence, 12), 8, 6), kRed.WithAlpha(204)));
}

TEST_F(ClipPixels, MotionPlacesThePictureAlikeWithAndWithoutEffects)
{
    const Painter corner = [](int inX, int inY) { return inX < 4 && inY < 2 ? kBlue : kRed; };
    const Host::Motion motions[] = {
        {.mRotation = 90}, {.mScale = 50}, {.mScaleWidth = 50}, {.mAnchor = KeyframePoint{0, 0}}};
    // The media are smaller than the 16x12 frame, larger than it, and larger in width alone, so
    // cropping to the frame before the motion would show up as a different area.
    for (const Host::VideoFormat format :
         {Host::VideoFormat{8, 4}, Host::VideoFormat{32, 24}, Host::VideoFormat{32, 4}})
    {
        for (const Host::Motion& motion : motions)
        {
            Host::Clip clip{.mMedia = PaintedMedia(corner, format), .mDuration = Frames(1), .mMotion = motion};
            const auto plain = RenderAt(Stack({clip}), 0);
            // The effect has default settings and is there to take the clip through the effects,
            // not to change its look.
            clip.mEffects = {Host::ColorEffect({})};
            EXPECT_EQ(GetCoveredArea(RenderAt(Stack({clip}), 0)), GetCoveredArea(plain)) << format.mWidth << " wide";
        }
    }
    // Turned about the centre (8, 6), the 8x4 picture covers columns 6 to 9 and rows 2 to 9. Its
    // blue 4x2 corner becomes 2x4 at the top right, columns 8 and 9, rows 2 to 5, which contains
    // (9, 3).
    const auto turned =
        RenderAt(Stack({{.mMedia = PaintedMedia(corner, {8, 4}), .mDuration = Frames(1), .mMotion = motions[0]}}), 0);
    EXPECT_TRUE(IsNear(ColorAt(turned, 9, 3), kBlue)) << "clockwise, the top left corner goes to the top right";
}

TEST_F(ClipPixels, EffectsApplyInTheirOrder)
{
    // Brightness 20 adds about 51 of 255, and contrast 0 turns every level into the middle grey
    // 128. Flattening last thus gives 128, and brightening last 128 + 51 = 179.
    const Host::Effect brighten = Host::ColorEffect({.mBrightness = 20});
    const Host::Effect flatten = Host::ColorEffect({.mContrast = 0});
    Host::Effect off = brighten;
    off.mIsOff = true;
    // Starts from black and returns red alone, which is enough because the results are grey.
    const auto level = [](const std::vector<Host::Effect>& inSourceEffects,
                          const std::vector<Host::Effect>& inEffects) {
        const Host::Clip clip{.mMedia = ColorMedia(kBlack),
                              .mDuration = Frames(1),
                              .mSourceEffects = inSourceEffects,
                              .mEffects = inEffects};
        return ColorAt(RenderAt(Stack({clip}), 0), 0, 0).mRed;
    };
    EXPECT_NEAR(level({}, {brighten, flatten}), 128, 1);
    EXPECT_NEAR(level({}, {flatten, brighten}), 179, 1);
    // Source effects run before the clip's own. The other way round this would give 128.
    EXPECT_NEAR(level({flatten}, {brighten}), 179, 1);
    // An effect that is off is skipped; if it still ran, the level would be 179.
    EXPECT_NEAR(level({}, {flatten, off}), 128, 1);
}

TEST_F(ClipPixels, AHoldFreezesTheEffectsOnlyWhenAskedTo)
{
    for (const bool holdsFilters : {false, true})
    {
        // The media are black in every frame, so the hold itself cannot be seen and the brightness
        // alone decides. At frame 4 the ramp has reached 100 and gives white, while filters held
        // at the in point stay at 0 and leave black.
        const auto sequence =
            Stack({{.mMedia = Host::CreateDrawnMedia({kSmallFormat, 10},
                                                     [](int, int, std::int64_t) { return Host::Color(); }),
                    .mDuration = Frames(5),
                    .mHold = Quor::kHold_InPoint,
                    .mHoldFilters = holdsFilters,
                    .mEffects = {Host::ColorEffect({Host::Ramp(Frames(0), 0.0f, Frames(4), 100.0f)})}}});
        EXPECT_TRUE(Shows(RenderAt(sequence, 4), holdsFilters ? kBlack : kWhite));
    }
}

TEST_F(ClipPixels, MissingMediaShowTheirImages)
{
    // The sequence has the size of the media, so the image fills the frame and no transparent
    // border can affect the check for alpha.
    const auto picture = [](const Host::MediaRef& inMedia) {
        return RenderAt(Stack({{.mMedia = inMedia, .mDuration = Frames(1)}}, {64, 48}), 0);
    };
    const auto offline = picture(Host::CreateMissingMedia({64, 48}));
    const auto pending = picture(Host::CreateMissingMedia({64, 48}, Quor::kOnlineState_Pending));
    EXPECT_FALSE(offline->IsAlphaInUse());
    EXPECT_GT(LargestDifference(offline, pending), 100);
    // Media that exist but whose import is pending must look exactly like media whose online state
    // is pending.
    EXPECT_EQ(
        LargestDifference(pending, picture(NumberedMedia({.mWidth = 64, .mHeight = 48}, {.mIsImportPending = true}))),
        0);
}

TEST_F(ClipPixels, APlaceholderThatCannotBeMadeFailsTheRender)
{
    const auto sequence = Stack({{.mMedia = Host::CreateMissingMedia({100000, 12}), .mDuration = Frames(1)}});
    const Korv::CutlistRenderParams params = ParamsFor(sequence, 0);
    Tavi::VideoFrameRef frame;
    // Calls the producer directly to see the result code of the render rather than a finished
    // frame.
    EXPECT_EQ(Korv::ProducerProviderRef(NodeAt(sequence, 0))->GetProducer({}, params)->RenderFrame({}, params, frame),
              kResultFail);
}

TEST_F(ClipPixels, APlainClipHandsOnTheReadersFrame)
{
    const auto source = CreateScriptedSource();
    const auto frame = RenderAt(Stack({{.mMedia = Host::CreateMedia(source), .mDuration = Frames(5)}}), 3);
    // Compares with the frame the cache holds for source frame 3, so a copy with equal pixels
    // would not be enough.
    EXPECT_TRUE(frame == Nilo::SharedVideoFrameCache::RetrieveFromCache(source->GetFrameID(source->RequestFor(3))));
}

TEST_F(ClipPixels, ARenderNameSelectsAnotherStream)
{
    const auto right = OLT::ImmutableString::CreateStatic("right");
    const auto sequence =
        Stack({{.mMedia = ColorMedia(kRed), .mDuration = Frames(1), .mStreams = {{right, ColorMedia(kBlue)}}}});
    // Asks the sequence for its cutlist under the given name and renders the first frame of that.
    const auto under = [&](std::string_view inName) {
        return RenderAt(
            Host::PlayCutlist(kSmallFormat, sequence->GetCutlist(OLT::ImmutableString::CreateDynamic(inName), true)),
            0);
    };
    EXPECT_TRUE(Shows(under("right"), kBlue));
    // A name that the clip has no stream for falls back to the clip's own media.
    EXPECT_TRUE(Shows(under("unknown"), kRed));
}

} // namespace
} // namespace Testing
