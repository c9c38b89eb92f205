/*
 * Checks how the nodes of a cutlist are hashed, prefetched and rendered, from clips and media to
 * transitions, multicam monitors, adjustments and solid colours. The hash tests hold that frames
 * with the same picture may share a hash and that whatever changes the picture changes the hash,
 * since a cached frame would otherwise stand for another. The producer tests render a single node
 * through the fixture, or a whole sequence where layers, prefetches or the cache matter. Scripted
 * sources record their reads, and frame IDs tie those reads to the prefetches made before the
 * render.
 */
#include "KorvFoundation/Executors.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/VideoFrame.h"
#include "NodeFixture.h"
#include "Nodes/AdjustmentProducer.h"
#include "Nodes/RenderableNodeClipImpl.h"
#include "Nodes/RenderableNodeDisabledImpl.h"
#include "Nodes/RenderableNodeMediaImpl.h"
#include "Nodes/RenderableNodeMulticamImpl.h"
#include "Nodes/RenderableNodeSolidColorImpl.h"
#include "Nodes/RenderableNodeTransitionImpl.h"
#include "Support/ManualExecutor.h"
#include "Support/Reports.h"

namespace Testing
{
namespace
{

using namespace Korv;
using FrameHashes = LibraryTest;
using Producers = LibraryTest;

NodeRef SolidColor(std::uint32_t inColor)
{
    const auto node = OLT::Create<RenderableNodeSolidColorImpl>();
    // The colour is packed as alpha, red, green, blue from the highest byte down, so 0x80FF0000 is
    // red at alpha 128. It must be set before MakeImmutable, after which SetColor breaks its
    // contract.
    node->SetColor(inColor);
    node->MakeImmutable();
    return node;
}

/// Hands the sub-tree renderer to the test, and the frame on as it is.
Host::Effect Spy(SubTreeRenderRef& outInput)
{
    // The lambda keeps a reference to the caller's variable, so that variable must live as long as
    // the effect may run. It stays null if the effect is never reached, which a test can use to
    // see where a chain stopped.
    return TestEffect([&outInput](const Host::EffectInput& inInput, VideoFrameRef& outFrame) {
        outInput = SubTreeRenderRef(inInput.mCall.mInput);
        outFrame = inInput.mCall.mFrame;
        return kResultOK;
    });
}

TEST_F(FrameHashes, AHeldClipHashesAsTheFrameThatItShows)
{
    const auto media = NumberedMedia();
    const auto playing = ClipNodeOf({.mMedia = media});
    // Held at its in point, the clip shows medium frame 0 at each of its frames. At frame 3 it
    // must therefore hash as the playing clip does at frame 0.
    const auto held = ClipNodeOf({.mMedia = media, .mHold = Quor::kHold_InPoint});
    EXPECT_NE(FrameHashOf(held, 3), FrameHashOf(playing, 3));
    EXPECT_EQ(FrameHashOf(held, 3), FrameHashOf(playing, 0));
    EXPECT_EQ(FrameHashOf(playing, 3), FrameHashOf(GetNodeInput(playing, 0).mNode, 3))
        << "a plain clip shares its media's entry";
}

TEST_F(FrameHashes, CoverWhatChangesAMediaFrame)
{
    const auto media = NumberedMedia({.mFieldType = kFieldType_UpperFirst});
    const auto blended = [&](double inSpeed) {
        return MediaNodeOf({.mMedia = media, .mSpeed = inSpeed, .mFrameBlend = true});
    };
    // At frame 2 the two speeds stand at medium frames 4 and 6, so one hash for both would let
    // either picture stand for the other.
    EXPECT_NE(FrameHashOf(blended(2), 2), FrameHashOf(blended(3), 2));

    CutlistRenderParams params = SmallParams();
    // FrameHashOf keeps counting the time at the small format's rate, so the rate in the
    // parameters is the one difference here. It sets how long an output frame lasts, and with that
    // which part of the medium a blend mixes.
    params.mFrameRate = FrameRate::PerSecond(50);
    EXPECT_NE(FrameHashOf(blended(2), 2, params), FrameHashOf(blended(2), 2));

    params.mRenderQuality = kRenderQuality_Low;
    params.mFieldType = kFieldType_UpperFirst;
    params.mFieldNumber = kFieldNumber_First;
    // The two fields of one frame show different moments of the medium, so the field number has to
    // reach the hash although the frame time is the same.
    const Guid firstField = FrameHashOf(blended(1), 2, params);
    params.mFieldNumber = kFieldNumber_Second;
    EXPECT_NE(FrameHashOf(blended(1), 2, params), firstField);

    const Host::VideoFormat interlaced{16, 12, kFrameRate_Video25, kFieldType_UpperFirst};
    // The parameters still ask for the second field from the step above, so this compares the two
    // directions within an interlaced render.
    EXPECT_NE(FrameHashOf(MediaNodeOf({.mMedia = media, .mBackwards = true}, interlaced), 2, params),
              FrameHashOf(MediaNodeOf({.mMedia = media}, interlaced), 2, params));
}

TEST_F(FrameHashes, StandStillWhileThePictureDoes)
{
    // The effect's values do not change with time and the medium is a still, so a later frame can
    // reuse the entry of an earlier one.
    const auto graded = ClipNodeOf({.mMedia = ColorMedia(kRed), .mEffects = {Host::ColorEffect({20})}});
    EXPECT_EQ(FrameHashOf(graded, 0), FrameHashOf(graded, 3));

    // The nested sequence shows a still for ten frames and then numbered frames. Frames 1 and 6
    // fall in the still and hash alike, while 11 and 16 fall on numbered frames 1 and 6 and must
    // differ.
    const auto inner = Host::Sequence::Create(kSmallFormat);
    inner->AddClip(inner->AddTrack(), {.mMedia = ColorMedia(kRed), .mDuration = Frames(10)});
    inner->AddClip(1, {.mMedia = NumberedMedia(), .mStart = Frames(10), .mDuration = Frames(10)});
    const auto nested = ClipNodeOf({.mMedia = Host::Nest(inner), .mDuration = Frames(20)});
    EXPECT_EQ(FrameHashOf(nested, 1), FrameHashOf(nested, 6));
    EXPECT_NE(FrameHashOf(nested, 11), FrameHashOf(nested, 16));
}

/// Rendered one after another through the cache, as a player asks for them.
TEST_F(FrameHashes, FollowAnEffectAnimatedOverAStill)
{
    // The brightness rises by 10 % of the range, 25.5 levels, in every frame.
    constexpr std::int64_t kFrames = 7;
    const auto brightening = [] {
        return Host::ColorEffect({.mBrightness = Host::Ramp(Frames(0), 0.0f, Frames(6), 60.0f)});
    };
    // The same ramp sits on the clip itself or on an adjustment layer above it. The white medium
    // of the adjustment layer must not show, so both cases expect the same greys.
    const struct
    {
        const char* mName;
        std::vector<Host::Clip> mClips;
    } cases[] = {
        {"on the clip", {{.mMedia = ColorMedia(Grey(50)), .mDuration = Frames(kFrames), .mEffects = {brightening()}}}},
        {"on an adjustment layer",
         {{.mMedia = ColorMedia(Grey(50)), .mDuration = Frames(kFrames)},
          {.mMedia = ColorMedia(kWhite),
           .mDuration = Frames(kFrames),
           .mIsAdjustmentLayer = true,
           .mEffects = {brightening()}}}},
    };
    for (const auto& [name, clips] : cases)
    {
        SCOPED_TRACE(name);
        const Host::SequenceRef sequence = Stack(clips);
        for (std::int64_t frame = 0; frame < kFrames; ++frame)
        {
            CutlistRenderParams params = ParamsFor(sequence, frame);
            // With caching on, a hash that missed the animated value would bring back frame 0,
            // grey 50, for each frame after it.
            params.mCacheFlags = kCacheFlags_All;
            // Frame 3 gives 50 + 76.5 + 0.5 = 127 and the last frame 50 + 153.5, cut to 203, so
            // the ramp stays below white and no step is lost to clipping. One level of tolerance
            // takes up the rounding of the half levels.
            EXPECT_TRUE(Shows(RenderWith(params), Grey(50 + static_cast<int>(frame * 25.5 + 0.5)), 1))
                << "frame " << frame;
        }
    }
}

TEST_F(FrameHashes, OfAMulticamMonitorChangeWithEveryTermOfTheirRecipe)
{
    // Cameras with nothing to show hash alike whatever is asked of them, so that only the monitor's own terms differ.
    const auto monitor = [&](const MulticamSettings& inSettings, TickTime inSecondOffset = kTime_Zero) {
        // Both inputs are added before the node becomes immutable. The second offset is a
        // parameter because it belongs to the node's inputs and not to its settings.
        const auto node = CreateRenderableNodeMulticam(inSettings);
        node->AddInput(kTime_Zero, nullptr);
        node->AddInput(inSecondOffset, nullptr);
        node->MakeImmutable();
        return NodeRef(node);
    };
    const MulticamSettings settings{.mSelectedTrack = 1};
    const Guid plain = FrameHashOf(monitor(settings), 2);

    // Each node departs from the plain monitor in one term, so a failure names the term that the
    // hash leaves out.
    const std::pair<const char*, NodeRef> nodes[] = {
        {"selected camera", monitor({.mSelectedTrack = 0})},
        {"program view", monitor({.mSelectedTrack = 1, .mShowProgram = true})},
        {"recording", monitor({.mSelectedTrack = 1, .mRecording = true})},
        {"offset of a camera", monitor(settings, Frames(1))},
    };
    for (const auto& [term, node] : nodes)
        EXPECT_NE(FrameHashOf(node, 2), plain) << term;

    using Change = void (*)(CutlistRenderParams&);
    // The lambdas capture nothing, which lets them convert to the plain function pointer that the
    // table holds.
    const std::pair<const char*, Change> changes[] = {
        {"width", [](CutlistRenderParams& ioParams) { ioParams.mWidth += 2; }},
        {"height", [](CutlistRenderParams& ioParams) { ioParams.mHeight += 2; }},
        {"aspect",
         [](CutlistRenderParams& ioParams) {
             ioParams.mPixelAspectRatio = {10, 11};
         }},
        {"format", [](CutlistRenderParams& ioParams) { ioParams.mPixelFormat = kPixelFormat_BGRA_4444_32f; }},
        {"quality", [](CutlistRenderParams& ioParams) { ioParams.mRenderQuality = kRenderQuality_Max; }},
        {"field layout", [](CutlistRenderParams& ioParams) { ioParams.mFieldType = kFieldType_UpperFirst; }},
    };
    for (const auto& [term, change] : changes)
    {
        // Fresh parameters for each change keep the changes from adding up, which would let one
        // term hide the absence of another.
        CutlistRenderParams params = SmallParams();
        change(params);
        EXPECT_NE(FrameHashOf(monitor(settings), 2, params), plain) << term;
    }
}

/// A render of a sequence of 16 by 12 square pixels.
CutlistRenderParams RenderOf16By12(std::uint32_t inWidth, std::uint32_t inHeight, double inScaleX, double inScaleY,
                                   FieldType inFieldType = kFieldType_Progressive,
                                   PixelAspectRatio inRatio = kPixelAspectRatio_Square)
{
    // The size of the render and its scales are given apart, because a conformed size can depend
    // on both: 640 pixels at a scale of 0.998 come to 638.72 in a frame that is itself 640 wide.
    return {.mWidth = inWidth,
            .mHeight = inHeight,
            .mPixelAspectRatio = inRatio,
            .mScaleX = inScaleX,
            .mScaleY = inScaleY,
            .mSourceWidth = 16,
            .mSourceHeight = 12,
            .mSourcePixelAspectRatio = kPixelAspectRatio_Square,
            .mFieldType = inFieldType};
}

TEST(MediaConform, KeepsWholePixelsAndTheFieldsOfAnInterlacedRequest)
{
    using enum Quor::ScaleToFramePolicy;
    constexpr PixelAspectRatio kWide{2, 1};
    const auto medium = [](std::uint32_t inWidth, std::uint32_t inHeight, Quor::ScaleToFramePolicy inPolicy,
                           FieldType inFieldType = kFieldType_Progressive,
                           PixelAspectRatio inRatio = kPixelAspectRatio_Square) {
        return MediaConform{Rect::OfSize(inWidth, inHeight), inRatio, inFieldType, inPolicy};
    };
    // A width is rounded and then widened by a pixel if it is odd in an even frame or even in an
    // odd one, so that both margins are whole pixels when centred. 640 * 0.998 = 638.72 rounds to
    // 639, which stays in a frame of 641 and becomes 640 in one of 640. A single pixel becomes 2
    // wide in a frame of 16.
    const struct
    {
        const char* mName;
        // Odd rows are made even when the request is interlaced and the medium is interlaced too
        // or follows the request: 11 rows become 12. A progressive medium, or a request for a
        // whole frame, keeps its 11 rows.
        MediaConform mMedium;
        CutlistRenderParams mParams;
        // Fitting takes the smaller ratio and filling the larger: 8 by 8 in 16 by 12 has the
        // ratios 2 and 1.5, giving 12 by 12 or 16 by 16. Pixel aspect counts first, so 4 by 4
        // pixels of 2:1 are 8 by 4 square ones and fit as 16 by 8.
        Rect mConformed;
    } cases[] = {
        {"a little narrower, into an even width", medium(640, 480, kScaleToFrame_KeepSize),
         RenderOf16By12(640, 480, 0.998, 1), Rect::OfSize(640, 480)},
        {"a little narrower, into an odd width", medium(640, 480, kScaleToFrame_KeepSize),
         RenderOf16By12(641, 480, 0.998, 1), Rect::OfSize(639, 480)},
        {"a single pixel", medium(1, 1, kScaleToFrame_KeepSize), RenderOf16By12(16, 12, 1, 1), Rect::OfSize(2, 1)},
        {"odd rows for fields", medium(16, 11, kScaleToFrame_KeepSize, kFieldType_UpperFirst),
         RenderOf16By12(16, 12, 1, 1, kFieldType_LowerFirst), Rect::OfSize(16, 12)},
        {"odd rows of a medium that follows the request", medium(16, 11, kScaleToFrame_KeepSize, kFieldType_Any),
         RenderOf16By12(16, 12, 1, 1, kFieldType_UpperFirst), Rect::OfSize(16, 12)},
        {"odd rows for a whole frame", medium(16, 11, kScaleToFrame_KeepSize, kFieldType_UpperFirst),
         RenderOf16By12(16, 12, 1, 1), Rect::OfSize(16, 11)},
        {"odd rows of a progressive medium", medium(16, 11, kScaleToFrame_KeepSize),
         RenderOf16By12(16, 12, 1, 1, kFieldType_UpperFirst), Rect::OfSize(16, 11)},
        {"anamorphic, kept", medium(4, 4, kScaleToFrame_KeepSize, kFieldType_Progressive, kWide),
         RenderOf16By12(16, 12, 1, 1), Rect::OfSize(8, 4)},
        {"fitted", medium(8, 8, kScaleToFrame_Fit), RenderOf16By12(16, 12, 1, 1), Rect::OfSize(12, 12)},
        {"filled", medium(8, 8, kScaleToFrame_Fill), RenderOf16By12(16, 12, 1, 1), Rect::OfSize(16, 16)},
        {"stretched", medium(8, 8, kScaleToFrame_Stretch), RenderOf16By12(16, 12, 1, 1), Rect::OfSize(16, 12)},
        {"anamorphic, fitted", medium(4, 4, kScaleToFrame_Fit, kFieldType_Progressive, kWide),
         RenderOf16By12(16, 12, 1, 1), Rect::OfSize(16, 8)},
        {"fitted at half size", medium(8, 8, kScaleToFrame_Fit), RenderOf16By12(8, 6, 0.5, 0.5), Rect::OfSize(6, 6)},
        {"fitted into wide pixels", medium(8, 8, kScaleToFrame_Fit),
         RenderOf16By12(8, 12, 1, 1, kFieldType_Progressive, kWide), Rect::OfSize(6, 12)},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.mMedium.GetConformedRect(test.mParams), test.mConformed) << test.mName;
}

TEST_F(Producers, AStackReadsAheadWithoutMakingThePixelsOfLayersThatFallOnItPixelForPixel)
{
    // The manual executor holds the reads back until RunAll, so the test decides when reading
    // ahead happens and needs no waiting.
    ManualExecutor& reads = MakeManual(sVideoSourcePrefetcherQueue);
    // Builds the same three layers with either kind of source, so that the stack whose pixels are
    // left unmade can be compared with one that has them from the start.
    const auto stackOf = [](bool inLeavesPixelsUnmade) {
        std::vector<ScriptedSourceRef> sources;
        for (int i = 0; i < 3; ++i)
            sources.push_back(CreateScriptedSource({.mLeavesPixelsUnmade = inLeavesPixelsUnmade}));
        const auto clip = [&](int inIndex) {
            return Host::Clip{.mMedia = Host::CreateMedia(sources[inIndex]), .mDuration = Frames(4)};
        };
        Host::Clip seeThrough = clip(1), inset = clip(2);
        seeThrough.mOpacity = Host::Opacity{50};
        // At half scale this layer does not fall on the output pixel for pixel, unlike the other
        // two, so its pixels are expected to be made while reading ahead.
        inset.mMotion = Host::Motion{.mScale = 50};
        return std::pair{Stack({clip(0), seeThrough, inset}), sources};
    };
    const auto [sequence, sources] = stackOf(true);
    const CutlistRenderParams params = ParamsFor(sequence, 1);
    // Starting a prefetch leaves its read in the manual queue. Without the RunAll that follows,
    // the cache lookups below would find no frames.
    for (const PrefetchRef& prefetch : PrefetchWith(params))
        ASSERT_EQ(prefetch->InitiatePrefetch(), kResultOK);
    reads.RunAll();

    const auto isUnmade = [&](const ScriptedSourceRef& inSource) {
        // Frame 1 is the frame that the parameters ask for, as the clips start at 0 and play at
        // normal speed. The lookup goes by the source's own frame ID, and so finds what the
        // prefetch stored.
        const VideoFrameRef frame =
            Nilo::SharedVideoFrameCache::RetrieveFromCache(inSource->GetFrameID(inSource->RequestFor(1)));
        EXPECT_TRUE(frame) << "read ahead";
        return frame && Nilo::ReadPixelsToDraw(frame).mRows;
    };
    EXPECT_TRUE(isUnmade(sources[0])) << "the bottom layer";
    EXPECT_TRUE(isUnmade(sources[1])) << "a see-through layer";
    EXPECT_FALSE(isUnmade(sources[2])) << "an inset, which is drawn from its whole frame";

    const VideoFrameRef drawn = RenderWith(params);
    const VideoFrameRef expected = RenderWith(ParamsFor(stackOf(false).first, 1));
    ASSERT_TRUE(drawn && expected);
    // Drawing in bands has to give exactly the picture of the frames made whole, so no tolerance
    // is allowed.
    EXPECT_EQ(LargestDifference(drawn, expected), 0);
    // Looked at again after the render, the cached frame shows that drawing it did not make its
    // pixels as a side effect.
    EXPECT_TRUE(isUnmade(sources[1])) << "drawn a band at a time";
}

TEST_F(Producers, MediaAndClipNodesAreNotTakenForEachOther)
{
    const auto clip = ClipNodeOf({.mMedia = NumberedMedia()});
    const auto media = GetNodeInput(clip, 0).mNode;
    // The two class IDs are equal, so they cannot tell the nodes apart. The typed references have
    // to do it, and come out null for a node of the other kind.
    EXPECT_EQ(kRenderableNodeClipClassID, kRenderableNodeMediaClassID);
    EXPECT_TRUE(ClipNodeRef(clip) && MediaNodeRef(media));
    EXPECT_FALSE(ClipNodeRef(media) || MediaNodeRef(clip));
}

TEST_F(Producers, AnEffectRendersItsInputAtOtherTimesEvenAfterItsClipHasGone)
{
    SubTreeRenderRef input;
    auto source = CreateScriptedSource();
    // The weak pointer watches the source without keeping it alive, so that the end of the test
    // can tell when the last owner has let go.
    const std::weak_ptr<void> sourceLives = source->GetPrefetchToken();
    // The exchange hands over the test's own reference and leaves it null, and the sequence is a
    // temporary that ends with this statement. From then on the captured input is what must keep
    // the medium usable.
    RenderAt(Stack({{.mMedia = Host::CreateMedia(std::exchange(source, nullptr)),
                     .mDuration = Frames(4),
                     .mInPoint = Frames(2),
                     .mSpeed = 2,
                     .mBackwards = true,
                     .mEffects = {Spy(input), Host::ColorEffect({.mContrast = 0})}}}),
             1);
    VideoFrameRef frame;
    // The time goes straight to the medium: in point, speed and direction are not applied to it,
    // so frame 7 shows the number 7. The contrast effect comes after the spy and must leave the
    // number readable.
    EXPECT_EQ(input->Render(Frames(7), frame), kRenderResultSuccess);
    EXPECT_EQ(ReadNumbers(frame), "7") << "in media time, and without the effects that follow";
    // Letting go of the input must release the source as well. A source that lived on would mean
    // that something else still holds it.
    input.Reset();
    EXPECT_TRUE(sourceLives.expired());
}

TEST_F(Producers, AFailingEffectEndsTheChainWithItsCode)
{
    SubTreeRenderRef later;
    const auto failing = TestEffect([](const Host::EffectInput&, VideoFrameRef&) { return kRenderResultCancelled; });
    const auto [result, frame] =
        RenderNode(ClipNodeOf({.mMedia = ColorMedia(kRed), .mEffects = {failing, Spy(later)}}));
    // The failing effect sets no frame, so the caller is left with the red one that went into it,
    // next to the code. The spy behind it never ran, which leaves its reference null.
    EXPECT_EQ(result, kRenderResultCancelled);
    EXPECT_TRUE(Shows(frame, kRed));
    EXPECT_FALSE(later);
}

TEST_F(Producers, AnEffectGetsAFormatThatItTakes)
{
    Host::Effect effect = TestEffect([](const Host::EffectInput& inInput, VideoFrameRef& outFrame) {
        outFrame = inInput.mCall.mFrame;
        return kResultOK;
    });
    // The effect accepts one format and hands its input on untouched, so the format of the result
    // is the format in which the frame reached the effect.
    effect.mPixelFormats = {kPixelFormat_VUYA_4444_32f};
    const VideoFrameRef frame = RenderNode(ClipNodeOf({.mMedia = ColorMedia(kRed), .mEffects = {effect}})).second;
    EXPECT_EQ(frame->GetPixelFormat(), kPixelFormat_VUYA_4444_32f);
    EXPECT_TRUE(Shows(frame, kRed));
}

TEST_F(Producers, ARunOfOperatorsTakesTheCallersFrame)
{
    const Host::Effect brighten = Host::ColorEffect({.mBrightness = 20});
    const ClipNodeRef clip(ClipNodeOf({.mMedia = ColorMedia(kBlack), .mEffects = {brighten, brighten, brighten}}));
    const auto run = [&](int inFirst, int inCount, const VideoFrameRef& inFrame) {
        return clip->GetProducerForOperatorsWithFixedInput(inFirst, inCount, inFrame, {}, SmallParams());
    };
    const auto hash = [](const ProducerRef& inProducer) { return inProducer->GetFrameHash({}, SmallParams()); };
    const VideoFrameRef grey = MakeFrame(16, 12, Grey(10));

    // Each brightness step of 20 percent adds 51 levels. Two of the three effects on grey 10 give
    // 112; without a frame they start from the clip's own black medium and give 102, not the 153
    // that including the first effect would give.
    EXPECT_TRUE(Shows(RenderProducer(run(1, 2, grey)).second, Grey(112)));
    EXPECT_TRUE(Shows(RenderProducer(run(1, 2, nullptr)).second, Grey(102)));
    // With no operators to run, the very frame that was passed in comes back, not a copy of it.
    EXPECT_TRUE(RenderProducer(run(0, 0, grey)).second == grey);
    // A frame handed in by the caller has no lasting identity to hash, so two producers for it
    // must not share a cache entry. Without such a frame the hash repeats, and it covers the range
    // of operators.
    EXPECT_NE(hash(run(1, 2, grey)), hash(run(1, 2, grey)));
    EXPECT_EQ(hash(run(1, 2, nullptr)), hash(run(1, 2, nullptr)));
    EXPECT_NE(hash(run(0, 3, nullptr)), hash(run(1, 2, nullptr)));
    // Ranges that do not lie within the three effects give no producer. In the last pair the first
    // index plus the count would overflow an int, so the bounds have to be checked without forming
    // that sum.
    for (const auto& [first, count] : {std::pair(2, 2), {-1, 2}, {2, -1}, {1, std::numeric_limits<int>::max()}})
        EXPECT_FALSE(run(first, count, grey)) << first << ", " << count;
}

TEST_F(Producers, AClipPrefetchesTheFramesThatItWillRead)
{
    // The clips cover speed, blending, direction and holding, each of which changes which frames
    // are read. At frame 3 the half-speed clip stands at 1.5 and blends medium frames 1 and 2, so
    // it needs two prefetches.
    for (Host::Clip clip : {Host::Clip{.mInPoint = Frames(2), .mSpeed = 2},
                            {.mSpeed = 0.5, .mFrameBlend = true},
                            {.mBackwards = true},
                            {.mInPoint = Frames(4), .mHold = Quor::kHold_InPoint}})
    {
        const auto source = CreateScriptedSource();
        clip.mMedia = Host::CreateMedia(source);
        clip.mDuration = Frames(5);
        const auto sequence = Stack({clip});
        const CutlistRenderParams params = ParamsFor(sequence, 3);
        NodeRef root;
        FrameTime time;
        sequence->GetCutlist({}, true)->GetNodeAtTime(params.mFrameTime, root, time);
        PrefetchList prefetches;
        // The list is complete before the render starts, so it cannot profit from what the render
        // reads.
        PrefetchNode(root, time, params, prefetches);

        RenderWith(params);
        // Sets compare which frames were touched, not how often or in which order.
        std::set<Guid> prefetched, read;
        for (const PrefetchRef& prefetch : prefetches)
            prefetched.insert(prefetch->GetFrameID());
        for (const std::int64_t frame : source->GetReads())
            read.insert(source->GetFrameID(source->RequestFor(frame)));
        EXPECT_EQ(prefetched, read);
    }
}

TEST_F(Producers, ATransitionTakesFramesInPlaceOfItsInputs)
{
    // A quarter of the way, so that the outgoing red and the incoming blue cannot be taken for each other.
    const Host::Transition quarterway{.mDuration = Frames(2), .mParameters = {.mStartPercent = 25}};
    // The clip has a transition in, so the node found at its start is the transition, as the typed
    // reference requires.
    const TransitionNodeRef node(ClipNodeOf({.mMedia = NumberedMedia(), .mTransitionIn = quarterway}));
    // The two frames come in different pixel formats, so the producer also has to bring them
    // together before it mixes them.
    const ProducerRef producer = CreateTransitionNodeProducer(
        node, MakeFrame(16, 12, kRed), MakeFrame(16, 12, kBlue, kPixelFormat_ARGB_4444_16u), {}, SmallParams());
    // At 25 percent red keeps 255 * 0.75 = 191 and blue has reached 255 * 0.25, rounded to 64.
    // Swapped sides would give 64 and 191.
    EXPECT_TRUE(Shows(RenderProducer(producer).second, Color{191, 0, 64}));
    // Even the same producer gives a new hash at each call, as the frames passed in cannot be
    // recognised later.
    EXPECT_NE(producer->GetFrameHash({}, SmallParams()), producer->GetFrameHash({}, SmallParams()));
}

TEST_F(Producers, ATransitionSideThatCannotBeDrawnFailsTheRender)
{
    const TransitionNodeRef node(ClipNodeOf({.mMedia = NumberedMedia(), .mTransitionIn = Host::Transition{Frames(2)}}));
    // No frame can be made in this format, while the effect's own frames can.
    CutlistRenderParams params = SmallParams();
    // A side of the full width of 16 can be used as it is. One of width 8 must first be drawn into
    // a frame of this format, and that failure has to reach the caller.
    params.mPixelFormat = kPixelFormat_V210_422_10u_709;
    VideoFrameRef frame;
    const auto render = [&](int inWidth) {
        return CreateTransitionNodeProducer(node, MakeFrame(inWidth, 12, kRed), nullptr, {}, params)
            ->RenderFrame({}, params, frame);
    };
    EXPECT_EQ(render(16), kResultOK);
    EXPECT_EQ(render(8), kRenderResultFail);
}

TEST_F(Producers, ALayerThatCannotBeDrawnFailsTheRender)
{
    // The blend mode 99 makes the middle layer fail. The blue layer above it is half transparent,
    // so it does not cover the layer and cannot make its failure irrelevant.
    const auto sequence = Stack({{.mMedia = ColorMedia(kRed), .mDuration = Frames(1)},
                                 {.mMedia = ColorMedia(kGreen),
                                  .mDuration = Frames(1),
                                  .mOpacity = Host::Opacity{50, static_cast<BlendMode>(99)}},
                                 {.mMedia = ColorMedia(kBlue.WithAlpha(128)), .mDuration = Frames(1)}});
    EXPECT_EQ(RenderNode(NodeAt(sequence, 0)).first, kRenderResultFail);
}

TEST_F(Producers, ADisabledNodeKeepsItsInputOutOfThePicture)
{
    const NodeRef clip = ClipNodeOf({.mMedia = ColorMedia(kRed)});
    const NodeRef disabled = CreateRenderableNodeDisabled(clip);
    EXPECT_EQ(disabled->GetNodeFlags(), clip->GetNodeFlags());
    // The flags are passed through, but the hash has to differ, or the cached picture of the clip
    // could be shown for the disabled node.
    EXPECT_NE(disabled->GetHash(), clip->GetHash());
    EXPECT_TRUE(Shows(RenderNode(WrapInCompositor(disabled)).second, kClear));
    EXPECT_THROW(CreateRenderableNodeDisabled(nullptr), OLT::NullInterfaceException);
}

TEST_F(Producers, ASolidColourFillsTheFrame)
{
    EXPECT_TRUE(Shows(RenderNode(SolidColor(0x80FF0000)).second, kRed.WithAlpha(128)));
    EXPECT_NE(FrameHashOf(SolidColor(1), 0), FrameHashOf(SolidColor(2), 0));

    // A node whose colour was never set renders white. Once it is immutable, a later SetColor is
    // caught by the contract and not applied.
    const auto node = OLT::Create<RenderableNodeSolidColorImpl>();
    node->MakeImmutable();
    EXPECT_TRUE(Shows(RenderNode(node).second, kWhite));
    EXPECT_EQ(ViolatedContract([&] { node->SetColor(0); }), "mMutable");
}

TEST_F(Producers, TheRowBlendWeighsByTheMatteAndRefusesFramesOfAnotherSize)
{
    const auto blend = [](Color inAdjusted, Color inBelow, int inMatte) {
        // The same frame is both the adjusted picture and the target, so the blend must work in
        // place. The frame below is in a 16-bit format, which the blend has to take as well.
        const VideoFrameRef frame = MakeFrame(3, 2, inAdjusted);
        EXPECT_EQ(RowBlend(frame, MakeFrame(3, 2, inBelow, kPixelFormat_ARGB_4444_16u), frame,
                           MakeFrame(3, 2, kBlack.WithAlpha(inMatte)), kRenderQuality_High),
                  kResultOK);
        return frame;
    };
    // The matte's alpha is the share of the adjusted frame: 0 leaves the frame below, and 128 of
    // 255 gives red 128 and blue 127. At 51, a fifth, a clear side lowers the alpha to 204 or 51
    // but must not darken the colour, so colours are weighed by alpha.
    EXPECT_TRUE(Shows(blend(kRed, kBlue, 0), kBlue));
    EXPECT_TRUE(Shows(blend(kRed, kBlue, 128), Color{128, 0, 127}));
    EXPECT_TRUE(Shows(blend(kClear, kBlue, 51), kBlue.WithAlpha(204)));
    EXPECT_TRUE(Shows(blend(kRed, kClear, 51), kRed.WithAlpha(51)));

    // Each of the four frames in turn is 2 by 2 among frames of 64 by 64, so a size check that
    // passed over one argument would show.
    for (std::size_t small = 0; small < 4; ++small)
    {
        std::array<VideoFrameRef, 4> frames;
        for (std::size_t i = 0; i < frames.size(); ++i)
            frames[i] = MakeFrame(i == small ? 2 : 64, i == small ? 2 : 64, kRed.WithAlpha(9));
        EXPECT_EQ(RowBlend(frames[0], frames[1], frames[2], frames[3], kRenderQuality_High), kRenderResultFail);
    }
}

TEST_F(Producers, AnAdjustmentNeverTakesOneLayerForAnother)
{
    const auto render = [](const NodeRef& inBelow, const NodeRef& inAdjusted, const NodeRef& inMatte) {
        std::vector<CompositorLayer> layers;
        // An empty node still gets its layer, because the layers are told apart by position: the
        // picture below, the adjusted one and the matte.
        for (const NodeRef& node : {inBelow, inAdjusted, inMatte})
            layers.emplace_back(NodeInput{node, kTime_Zero}, FrameTime(), SmallParams());
        return RenderProducer(OLT::Create<AdjustmentProducer>(Guid(), layers, false));
    };
    const NodeRef red = SolidColor(0xFFFF0000), blue = SolidColor(0xFF0000FF);
    // Without the frame below or the adjusted one the render fails, where moving up the remaining
    // layers would draw the wrong picture. A missing matte is allowed and lets the adjusted frame
    // through in full.
    EXPECT_EQ(render(nullptr, red, blue).first, kRenderResultFail);
    EXPECT_EQ(render(red, nullptr, blue).first, kRenderResultFail);
    EXPECT_TRUE(Shows(render(red, blue, nullptr).second, kBlue));
}

} // namespace
} // namespace Testing
