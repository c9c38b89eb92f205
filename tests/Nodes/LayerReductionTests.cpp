/*
 * Checks that a layer drawn at half its size or smaller asks its medium for a reduced frame, and
 * that the picture still matches one composited from the whole frame. PatternSource paints the
 * same pattern at whatever size it is asked for, and the source records those sizes. InsetClip
 * turns an Inset into a clip and DrawnAs turns the same Inset into the motion for a direct
 * CompositeLayer call, so the two must change together. The tests compare both pictures and then
 * the recorded sizes, also through the cache, across a transition and in prefetches.
 */
#include "Frames/LayerCompositing.h"
#include "Nilo/VideoFrameManipulators.h"
#include "Support/Editing.h"

namespace Testing
{
namespace
{

using LayerReduction = LibraryTest;
using Tavi::KeyframePoint;

constexpr Host::VideoFormat kSequence{.mWidth = 96, .mHeight = 64};

/// The drawing filters a reduction in one way and the media's scaler in another: an 8-bit level each way.
constexpr int kTolerance = 2;

/// Gradients, and a chequer of four pixels that a reduction by two or four keeps in step.
Color Pattern(int inX, int inY)
{
    // Red reaches 255 at x = 95 and green at y = 63, the last pixels of a 96 by 64 frame, so a
    // larger frame would leave the range. Blue alternates between 30 and 230 in cells of four
    // pixels, which a reduction by four turns into one pixel each.
    return {inX * 255 / 95, inY * 255 / 63, ((inX / 4 + inY / 4) % 2) * 200 + 30};
}

ScriptedSourceRef PatternSource(int inWidth, int inHeight)
{
    return CreateScriptedSource({.mWidth = static_cast<std::uint32_t>(inWidth),
                                 .mHeight = static_cast<std::uint32_t>(inHeight),
                                 .mPaint = [=](const Tavi::VideoFrameRef& ioFrame, std::int64_t) {
                                     // The pattern is made at the medium's full size and scaled
                                     // into the frame that was asked for, so a request for 48 by
                                     // 32 gets the whole pattern made smaller, not a corner of it.
                                     Nilo::VideoFrameManipulators::CopyFrame(MakeFrame(inWidth, inHeight, Pattern),
                                                                             ioFrame, kRenderQuality_High);
                                 }});
}

struct Inset
{
    float mScale = 40;     ///< In percent.
    float mScaleWidth = 0; ///< In percent; 0 for the scale.
    float mRotation = 10;  ///< Clockwise degrees.
    KeyframePoint mPosition{0.3, 0.6};
    KeyframePoint mAnchor{0.5, 0.5}; ///< In units of the medium's size.
    BlendMode mBlendMode = kBlendMode_Normal;
};

Host::Clip InsetClip(const Host::MediaRef& inMedia, const Inset& inInset)
{
    // A width scale of 0 becomes an unset optional, so that the one scale serves both axes. The
    // opacity of 80 percent has its counterpart in the 0.8 of DrawnAs.
    return {.mMedia = inMedia,
            .mDuration = Frames(4),
            .mMotion = Host::Motion{.mPosition = inInset.mPosition,
                                    .mScale = inInset.mScale,
                                    .mScaleWidth = inInset.mScaleWidth > 0
                                                       ? std::optional<Host::Animated<float>>(inInset.mScaleWidth)
                                                       : std::nullopt,
                                    .mRotation = inInset.mRotation,
                                    .mAnchor = inInset.mAnchor},
            .mOpacity = Host::Opacity{80, inInset.mBlendMode}};
}

/// How the medium's own frame is drawn when it is not reduced: from the clip's values.
Korv::LayerMotion DrawnAs(const Inset& inInset, int inWidth, int inHeight)
{
    const float scale = inInset.mScale / 100;
    // A layer in the normal mode carries its opacity in the motion. In another mode the motion
    // stays opaque and the 0.8 goes beside the mode instead, so that the opacity is applied once
    // either way.
    const bool blends = inInset.mBlendMode != kBlendMode_Normal;
    return {{.mDestinationX = static_cast<float>(inInset.mPosition.mX),
             .mDestinationY = static_cast<float>(inInset.mPosition.mY),
             .mSourceX = static_cast<float>(inInset.mAnchor.mX),
             .mSourceY = static_cast<float>(inInset.mAnchor.mY),
             .mScaleX = inInset.mScaleWidth > 0 ? inInset.mScaleWidth / 100 : scale,
             .mScaleY = scale,
             .mMotionValue1 = inInset.mRotation,
             .mOpacity = blends ? 1 : 0.8f,
             .mNominalWidth = static_cast<std::uint32_t>(inWidth),
             .mNominalHeight = static_cast<std::uint32_t>(inHeight)},
            inInset.mBlendMode,
            blends ? 0.8f : 1};
}

Korv::CutlistRenderParams ParamsAt(const Host::SequenceRef& inSequence, RenderQuality inQuality)
{
    Korv::CutlistRenderParams params = ParamsFor(inSequence, 1);
    params.mRenderQuality = params.mAlternateRenderQuality = inQuality;
    return params;
}

TEST_F(LayerReduction, ALayerDrawnSmallIsReadSmallAndLooksAsIfDrawnFromTheWholeFrame)
{
    // The larger of the two scales decides the size: 40 and 49.9 percent read half of 96 by 64,
    // 50.1 percent the whole, 20 percent a quarter, and 80 by 40 percent again the whole. Half of
    // 90 by 62 would be 45 by 31, odd in both directions, and that medium is read whole.
    const struct
    {
        const char* mName;
        Inset mInset{};
        int mMediaWidth = 96;
        int mMediaHeight = 64;
        FieldType mFieldType = kFieldType_Progressive;
        RenderQuality mQuality = kRenderQuality_High;
        Rect mAsked{};
    } cases[] = {
        {.mName = "40 %, turned", .mAsked = Rect::OfSize(48, 32)},
        {.mName = "just under one half", .mInset = {.mScale = 49.9f}, .mAsked = Rect::OfSize(48, 32)},
        {.mName = "one half", .mInset = {.mScale = 50, .mRotation = 0}, .mAsked = Rect::OfSize(48, 32)},
        {.mName = "just over one half", .mInset = {.mScale = 50.1f}, .mAsked = Rect::OfSize(96, 64)},
        {.mName = "a fifth, by four", .mInset = {.mScale = 20, .mRotation = 0}, .mAsked = Rect::OfSize(24, 16)},
        {.mName = "a quarter turn", .mInset = {.mRotation = 90}, .mAsked = Rect::OfSize(48, 32)},
        {.mName = "wide enough in one axis only", .mInset = {.mScaleWidth = 80}, .mAsked = Rect::OfSize(96, 64)},
        {.mName = "a smaller medium, kept at its size",
         .mMediaWidth = 64,
         .mMediaHeight = 48,
         .mAsked = Rect::OfSize(32, 24)},
        {.mName = "a smaller medium anchored away from its centre",
         .mInset = {.mAnchor = {0.2, 0.7}},
         .mMediaWidth = 64,
         .mMediaHeight = 48,
         .mAsked = Rect::OfSize(32, 24)},
        {.mName = "a medium of odd size", .mMediaWidth = 90, .mMediaHeight = 62, .mAsked = Rect::OfSize(90, 62)},
        {.mName = "in linear light", .mQuality = kRenderQuality_Max, .mAsked = Rect::OfSize(48, 32)},
        {.mName = "at a quality that samples without filtering",
         .mQuality = kRenderQuality_Low,
         .mAsked = Rect::OfSize(96, 64)},
        {.mName = "interlaced", .mFieldType = kFieldType_UpperFirst, .mAsked = Rect::OfSize(96, 64)},
    };
    for (const auto& [name, inset, width, height, fieldType, quality, asked] : cases)
    {
        SCOPED_TRACE(name);
        const ScriptedSourceRef source = PatternSource(width, height);
        Host::VideoFormat format = kSequence;
        format.mFieldType = fieldType;
        const Korv::CutlistRenderParams params =
            ParamsAt(Stack({InsetClip(Host::CreateMedia(source), inset)}, format), quality);

        const Tavi::VideoFrameRef frame = RenderWith(params);
        // The motion names the medium's whole size even where the render reads a smaller frame,
        // because the expected picture is drawn from the unreduced pattern.
        const Korv::LayerMotion motion = DrawnAs(inset, width, height);
        const Tavi::VideoFrameRef expected =
            Korv::CompositeLayer(MakeFrame(width, height, Pattern), motion, motion, nullptr, params);
        ASSERT_TRUE(frame && expected);
        EXPECT_LE(LargestDifference(frame, expected), kTolerance);
        EXPECT_THAT(source->GetAskedSizes(), testing::Each(asked));
    }
}

/// The medium is both the frame below and the inset, in one render and from the cache: a frame that it renders at
/// one size must never stand for the other.
TEST_F(LayerReduction, AReducedFrameAndTheWholeOneAreCachedApart)
{
    for (const BlendMode mode : {kBlendMode_Normal, kBlendMode_Multiply})
    {
        SCOPED_TRACE(mode);
        // One media object serves both layers, so they ask for the same frame of the same source
        // and differ in size alone.
        const Host::MediaRef media = Host::CreateMedia(PatternSource(96, 64));
        const Inset inset{.mBlendMode = mode};
        Korv::CutlistRenderParams params =
            ParamsAt(Stack({{.mMedia = media, .mDuration = Frames(4)}, InsetClip(media, inset)}, kSequence),
                     kRenderQuality_High);
        params.mCacheFlags = Korv::kCacheFlags_All;

        const Tavi::VideoFrameRef whole = MakeFrame(96, 64, Pattern);
        const Korv::LayerMotion motion = DrawnAs(inset, 96, 64);
        const Tavi::VideoFrameRef expected = Korv::CompositeLayer(whole, motion, motion, whole, params);
        // The first render fills the cache and the second may draw from it, so a mix-up of sizes
        // can show between the two layers of one render as well as across the renders.
        for (const char* render : {"first", "again"})
        {
            SCOPED_TRACE(render);
            const Tavi::VideoFrameRef frame = RenderWith(params);
            ASSERT_TRUE(frame);
            EXPECT_LE(LargestDifference(frame, expected), kTolerance);
        }
    }
}

/// Two sides that show the same inset dissolve into that inset.
TEST_F(LayerReduction, TheSidesOfATransitionAreReducedAsLayersAre)
{
    // Separate sources with the same picture let the requests of each side be counted by
    // themselves.
    const ScriptedSourceRef outgoing = PatternSource(96, 64), incoming = PatternSource(96, 64);
    const Inset inset;
    const Host::SequenceRef sequence = Host::Sequence::Create(kSequence);
    const Host::TrackID track = sequence->AddTrack();
    sequence->AddClip(track, InsetClip(Host::CreateMedia(outgoing), inset));
    Host::Clip second = InsetClip(Host::CreateMedia(incoming), inset);
    // The in point of four frames gives the incoming clip media to show before its start. The
    // render below is at frame 3, ahead of the cut at frame 4, where the incoming side needs it.
    second.mStart = second.mInPoint = Frames(4);
    second.mTransitionIn = Host::Transition{Frames(4)};
    sequence->AddClip(track, second);
    Korv::CutlistRenderParams params = ParamsAt(sequence, kRenderQuality_High);
    params.mFrameTime = Tavi::FrameTime::Progressive(Frames(3));

    const Korv::PrefetchList prefetches = PrefetchWith(params);
    const Tavi::VideoFrameRef frame = RenderWith(params);
    const Korv::LayerMotion motion = DrawnAs(inset, 96, 64);
    const Tavi::VideoFrameRef expected =
        Korv::CompositeLayer(MakeFrame(96, 64, Pattern), motion, motion, nullptr, params);
    ASSERT_TRUE(frame && expected);
    EXPECT_LE(LargestDifference(frame, expected), kTolerance);
    std::vector<Guid> prefetched, read;
    for (const Korv::PrefetchRef& prefetch : prefetches)
        prefetched.push_back(prefetch->GetFrameID());
    for (const ScriptedSourceRef& side : {outgoing, incoming})
    {
        // Each side is asked for a size twice, once while the prefetches are collected and once by
        // the render. The reads are two in total, one frame for each prefetch.
        EXPECT_THAT(side->GetAskedSizes(), testing::ElementsAre(Rect::OfSize(48, 32), Rect::OfSize(48, 32)));
        for (const std::int64_t number : side->GetReads())
            read.push_back(side->GetFrameID(side->RequestFor(number)));
    }
    EXPECT_EQ(read.size(), 2u);
    EXPECT_THAT(prefetched, testing::UnorderedElementsAreArray(read));
}

TEST_F(LayerReduction, APrefetchAsksForTheReducedFramesThatTheRenderReads)
{
    const ScriptedSourceRef source = PatternSource(96, 64);
    const Korv::CutlistRenderParams params =
        ParamsAt(Stack({InsetClip(Host::CreateMedia(source), {})}, kSequence), kRenderQuality_High);

    const Korv::PrefetchList prefetches = PrefetchWith(params);
    ASSERT_FALSE(prefetches.empty());
    // Looked at before the render, these sizes are those of the prefetch alone. The same check
    // after the render covers both.
    EXPECT_THAT(source->GetAskedSizes(), testing::Each(Rect::OfSize(48, 32)));
    ASSERT_TRUE(RenderWith(params));
    EXPECT_THAT(source->GetAskedSizes(), testing::Each(Rect::OfSize(48, 32)));
    EXPECT_TRUE(PrefetchesWhatItRead(prefetches, source));
}

} // namespace
} // namespace Testing
