#include "Builders/CutlistSplicing.h"
#include "Nodes/RenderableNodeCompositorImpl.h"
#include "Support/Editing.h"
#include "host/ClipSource.h"

#include <gmock/gmock.h>

namespace Testing
{
namespace
{

using namespace Korv;
using testing::ElementsAre;

class CutlistFactory : public LibraryTest
{
protected:
    const Tavi::CutlistFactoryRef mFactory = Tavi::GetCutlistFactory();
    const ImmutableString mLabel = ImmutableString::CreateStatic("label");
    CutlistRef mCutlist;

    std::string Play(std::int64_t inFrameCount) const
    {
        return PlayNumbers(Host::PlayCutlist(kSmallFormat, mCutlist), inFrameCount);
    }
};

using Previews = LibraryTest;
using Multicam = LibraryTest;

TimeRange Range(std::int64_t inStart, std::int64_t inEnd)
{
    return {Frames(inStart), Frames(inEnd)};
}

Tavi::TimeRangeList GetRanges(const CutlistRef& inCutlist)
{
    Tavi::TimeRangeList ranges;
    for (const CutlistSegment& segment : GetSegments(inCutlist))
        ranges.push_back({segment.mStart, segment.mEnd});
    return ranges;
}

/// Frames that are numbered from the given one.
Host::Clip Numbers(std::int64_t inFirst, std::int64_t inStart, std::int64_t inEnd)
{
    return {.mMedia = NumberedMedia(),
            .mStart = Frames(inStart),
            .mDuration = Frames(inEnd - inStart),
            .mInPoint = Frames(inFirst)};
}

Host::SequenceRef OneTrack(const std::vector<Host::Clip>& inClips)
{
    const auto sequence = Host::Sequence::Create(kSmallFormat);
    const Host::TrackID track = sequence->AddTrack();
    for (const Host::Clip& clip : inClips)
        sequence->AddClip(track, clip);
    return sequence;
}

TEST_F(CutlistFactory, AClipCutlistShowsTheInPointAtTimeZero)
{
    for (const bool backwards : {false, true})
    {
        const auto sequence = OneTrack({{.mMedia = NumberedMedia({.mDuration = Frames(10)}),
                                         .mStart = Frames(50),
                                         .mDuration = Frames(2),
                                         .mInPoint = Frames(3),
                                         .mBackwards = backwards}});
        mFactory->CreateClipCutlist(sequence->GetClipItem(1), mLabel, mCutlist);
        EXPECT_THAT(GetRanges(mCutlist), ElementsAre(Range(-3, 7)));
        EXPECT_EQ(Play(4), backwards ? "6 5 4 3" : "3 4 5 6");
        EXPECT_EQ(mCutlist->GetName(), mLabel);
    }
}

TEST_F(CutlistFactory, MediaAndPreviewCutlistsSpanTheirMedia)
{
    const auto media = NumberedMedia({.mDuration = Frames(10)});
    const auto asItem = [](const Host::MediaRef& inMedia) {
        return Host::CreateClipSource(std::make_shared<Host::Clip>(), inMedia, kFrameRate_Video25);
    };
    const std::function<Result()> builders[] = {
        [&] { return mFactory->CreateMediaCutlist(asItem(media), mCutlist); },
        [&] { return mFactory->CreatePreviewCutlist(media, mLabel, mCutlist); },
        [&] { return mFactory->CreatePreviewItemCutlist(media, mLabel, mCutlist); }};
    for (const auto& build : builders)
    {
        mCutlist = nullptr;
        EXPECT_EQ(build(), kResultOK);
        EXPECT_THAT(GetRanges(mCutlist), ElementsAre(Range(0, 10)));
        EXPECT_EQ(Play(2), "0 1");
    }
    mFactory->CreateMediaCutlist(asItem(ColorMedia(kRed)), mCutlist);
    EXPECT_THAT(GetRanges(mCutlist), ElementsAre(TimeRange{kTime_Zero, kTime_Max}));
}

TEST_F(CutlistFactory, AnObjectOfTheWrongKindThrowsOrGivesNothing)
{
    const OLT::UnknownRef wrong = Host::CreateCrossDissolve();
    EXPECT_THROW(mFactory->CreateTrackGroupCutlist(wrong, mLabel, mCutlist), OLT::NullInterfaceException);
    EXPECT_THROW(mFactory->CreateClipCutlist(wrong, mLabel, mCutlist), OLT::NullInterfaceException);
    EXPECT_THROW(mFactory->CreateMediaCutlist(wrong, mCutlist), OLT::NullInterfaceException);
    EXPECT_THROW(mFactory->CreatePreviewCutlist(wrong, mLabel, mCutlist), OLT::NullInterfaceException);
    EXPECT_FALSE(mCutlist);
    EXPECT_EQ(mFactory->CreateTrackCutlist(wrong, mLabel, mCutlist), kResultOK);
    EXPECT_EQ(mCutlist->GetSegmentCount(), 0u);
}

TEST_F(CutlistFactory, ARebuildMakesOnlyTheEditedSegmentsAndThoseThatReadOtherTracks)
{
    Host::Clip keyed = Numbers(0, 12, 14);
    keyed.mEffects = {Host::TrackMatteEffect(2)};
    const auto sequence = OneTrack({Numbers(0, 0, 4), Numbers(10, 4, 8), Numbers(20, 8, 12), keyed});
    const CutlistRef previous = sequence->GetCutlist({}, true);
    EXPECT_THAT(ComputeRebuildRanges(previous, Range(5, 6)), ElementsAre(Range(4, 8), Range(12, 14)));

    const auto rebuilt = [&](const TimeRange& inRange) {
        mFactory->CreateTrackGroupCutlistForRanges(sequence, {}, inRange.mStart, inRange.mEnd, previous, mCutlist);
        std::string marks;
        for (const std::int64_t frame : {0, 4, 8, 12})
            marks += NodeAt(Host::PlayCutlist(kSmallFormat, mCutlist), frame) == NodeAt(sequence, frame) ? '-' : 'x';
        return marks;
    };
    EXPECT_EQ(rebuilt(Range(5, 6)), "-x-x");
    EXPECT_EQ(rebuilt(Range(5, 5)), "----");
    EXPECT_EQ(rebuilt({Frames(5), kTime_Max}), "xxxx");
}

/// A render tag shows the covered tracks in place of the layer that covers them, so the stack reads what they read.
TEST_F(CutlistFactory, ARebuildMakesAStackWhoseCoveredTracksReadAnotherTrack)
{
    Host::Clip keyed = Numbers(0, 0, 4);
    keyed.mEffects = {Host::TrackMatteEffect(1)};
    const auto sequence = OneTrack({Numbers(0, 0, 4), Numbers(10, 4, 8)});
    sequence->AddClip(sequence->AddTrack(), keyed);
    sequence->AddClip(sequence->AddTrack(), Numbers(20, 0, 4));
    ASSERT_EQ(PlayNumbers(sequence, 8), "20 21 22 23 10 11 12 13");
    EXPECT_THAT(ComputeRebuildRanges(sequence->GetCutlist({}, true), Range(5, 6)), ElementsAre(Range(0, 8)));
}

TEST_F(CutlistFactory, AnOverlaySplitsTheBaseWithoutMovingItsFrames)
{
    const CutlistRef base = OneTrack({Numbers(0, 0, 6)})->GetCutlist({}, true);
    const CutlistRef overlay = OneTrack({Numbers(20, 2, 4), Numbers(30, 5, 7)})->GetCutlist({}, true);
    mCutlist = OverlayCutlists(overlay, base);
    EXPECT_EQ(Play(7), "0 1 20 21 4 30 31");
    EXPECT_TRUE(OverlayCutlists(OneTrack({})->GetCutlist({}, true), base) == base);

    mCutlist = SpliceCutlist(base, {Range(1, 3)}, overlay);
    EXPECT_THAT(GetRanges(mCutlist), ElementsAre(Range(0, 1), Range(2, 3), Range(3, 6)));
}

TEST_F(CutlistFactory, StillRangesPassThroughNestingAndEndWhereAnythingMoves)
{
    const auto inner = OneTrack({{.mMedia = ColorMedia(kRed), .mDuration = Frames(6)}, Numbers(0, 6, 12)});
    const auto outer =
        OneTrack({{.mMedia = Host::Nest(inner), .mStart = Frames(10), .mDuration = Frames(8), .mInPoint = Frames(2)}});
    Tavi::TimeRangeList ranges;
    OLT::Require<Tavi::IRenderableExtendedStillInfo>(outer->GetCutlist({}, true))
        ->GetStillRanges(Frames(5), Frames(20), ranges);
    EXPECT_THAT(ranges, ElementsAre(Range(5, 10), Range(10, 14), Range(18, 20)));
    EXPECT_THAT(IntersectTimeRanges({Range(0, 10)}, {Range(5, 7), Range(8, 12)}), ElementsAre(Range(5, 7)));
}

TEST_F(CutlistFactory, OnlyUntouchedMediaPassesThrough)
{
    const auto media = Host::CreateDrawnMedia({kSmallFormat, 50}, [](int, int, std::int64_t) { return Host::Color(); },
                                              {.mContentRange = TimeRange{Frames(5), Frames(50)}});
    const auto stretches = [](const Host::SequenceRef& inSequence, PixelFormat inFormat = kPixelFormat_BGRA_4444_8u) {
        Tavi::SmartRenderSegmentMap segments;
        OLT::Require<Tavi::ISmartRenderSegmentInfo>(inSequence->GetCutlist({}, true))
            ->GetSmartRenderSegments(kTime_Zero, kTime_Max, inFormat, false, segments);
        std::string text;
        for (const auto& [start, segment] : segments)
            for (const TickTime time : {segment.mStart, segment.mEnd, segment.mMediaStart})
                text += std::to_string(time.ToFrame64(kFrameRate_Video25)) + ' ';
        return text;
    };
    const auto sequence =
        OneTrack({{.mMedia = media, .mStart = Frames(10), .mDuration = Frames(10), .mInPoint = Frames(3)},
                  {.mMedia = media, .mStart = Frames(20), .mDuration = Frames(5), .mSpeed = 1.0000001},
                  {.mMedia = media, .mStart = Frames(25), .mDuration = Frames(5), .mOpacity = Host::Opacity{50}}});
    EXPECT_EQ(stretches(sequence), "10 20 8 ");
    EXPECT_EQ(stretches(sequence, kPixelFormat_VUYA_4444_8u), "");

    // Nested, a stretch ends with the clip, and where an upper track draws over it.
    sequence->AddClip(sequence->AddTrack(),
                      {.mMedia = ColorMedia(kRed.WithAlpha(9)), .mStart = Frames(16), .mDuration = Frames(9)});
    EXPECT_EQ(stretches(OneTrack({{.mMedia = Host::Nest(sequence), .mDuration = Frames(8), .mInPoint = Frames(12)}})),
              "0 4 10 ");
}

TEST_F(Previews, PlayWhereTheyApplyAndNodePreviewsWin)
{
    const Host::Clip first = Numbers(2, 0, 4);
    Host::Clip again = first;
    again.mStart = Frames(4);
    again.mInPoint = Frames(4);
    const auto sequence = OneTrack({first, again});
    const auto preview = [](std::int64_t inFirst) {
        return NumberedMedia({.mPaint = [=](const VideoFrameRef& ioFrame, std::int64_t inFrame) {
            PaintNumber(ioFrame, kField_Both, static_cast<int>(inFirst + inFrame));
        }});
    };
    sequence->AddPreview(NodeAt(sequence, 0)->GetHash(), Range(3, 5), preview(100), Host::PreviewGrade::Final);
    sequence->AddPreview(sequence->GetCutlist({}, true)->GetHash(), Range(2, 7), preview(200),
                         Host::PreviewGrade::Draft);

    const auto play = [](const CutlistRef& inCutlist) {
        return PlayNumbers(Host::PlayCutlist(kSmallFormat, inCutlist), 8);
    };
    EXPECT_EQ(play(sequence->GetCutlist({}, true)), "2 3 4 5 4 5 6 7");
    EXPECT_EQ(play(sequence->GetCutlistWithFinalPreviews({}, true)), "2 100 101 5 101 5 6 7");
    EXPECT_EQ(play(sequence->GetCutlistWithPreviews({}, true)), "2 100 101 201 101 203 204 7");

    CutlistRenderParams nested = ParamsFor(OneTrack({{.mMedia = Host::Nest(sequence), .mDuration = Frames(8)}}), 1);
    EXPECT_EQ(ReadNumbers(RenderWith(nested)), "3");
    nested.mSegmentMode = true;
    EXPECT_EQ(ReadNumbers(RenderWith(nested)), "100");
}

TEST_F(Previews, OfAStillAreTiledUnlessShortOrEndless)
{
    const struct
    {
        TickTime mSegment;
        TickTime mPreview;
        std::uint32_t mSegmentCount;
    } cases[] = {{Frames(250), Frames(50), 5}, {Frames(250), Frames(12), 2}, {kTime_Max, Frames(50), 2}};
    for (const auto& [length, previewLength, count] : cases)
    {
        const auto sequence = OneTrack({{.mMedia = ColorMedia(kRed), .mDuration = length}});
        sequence->AddPreview(NodeAt(sequence, 0)->GetHash(), {kTime_Zero, previewLength}, NumberedMedia(),
                             Host::PreviewGrade::Final);
        EXPECT_EQ(sequence->GetCutlistWithPreviews({}, true)->GetSegmentCount(), count);
    }
}

TEST_F(Multicam, AClipShowsItsSelectedCamera)
{
    const auto cameras = Stack({Numbers(0, 0, 8), Numbers(20, 0, 8)});
    const auto sequence =
        OneTrack({{.mMedia = Host::NestAsMulticam(cameras, 0), .mDuration = Frames(2)},
                  {.mMedia = Host::NestAsMulticam(cameras, 1),
                   .mStart = Frames(2),
                   .mDuration = Frames(2),
                   .mInPoint = Frames(2)},
                  {.mMedia = Host::NestAsMulticam(cameras, 2), .mStart = Frames(4), .mDuration = Frames(2)}});
    EXPECT_EQ(PlayNumbers(sequence, 4), "0 1 22 23");
    EXPECT_TRUE(Shows(RenderAt(sequence, 4), kClear));

    const Guid before = NodeAt(sequence, 0)->GetHash();
    cameras->EditClip(1, [](Host::Clip& ioClip) { ioClip.mInPoint = Frames(5); });
    EXPECT_NE(NodeAt(sequence, 0)->GetHash(), before) << "an edit of a camera that the top one covers";
    EXPECT_EQ(PlayNumbers(sequence, 2), "5 6");
}

TEST_F(Multicam, TheMonitorShowsEveryCameraAndCutsAtEachSelection)
{
    constexpr Host::VideoFormat kFormat{128, 96};
    const auto camera = [&](Color inColor, std::int64_t inLength) {
        return Host::Clip{.mMedia = ColorMedia(inColor, kFormat), .mDuration = Frames(inLength)};
    };
    const auto cameras = Stack({camera(kRed, 20), camera(kGreen, 20), camera(kBlue, 7), camera(kWhite, 20)}, kFormat);
    cameras->SetTrackHidden(4, true);
    const auto sequence = Stack({{.mMedia = Host::NestAsMulticam(cameras, 0), .mDuration = Frames(5)}}, kFormat);
    sequence->AddClip(1, {.mMedia = Host::NestAsMulticam(cameras, 1),
                          .mStart = Frames(5),
                          .mDuration = Frames(5),
                          .mInPoint = Frames(5)});
    sequence->AddClip(1, {.mMedia = ColorMedia(Grey(99), kFormat), .mStart = Frames(10), .mDuration = Frames(2)});

    const auto grid = sequence->CreateMulticamMonitor(1, {{Frames(3), 1}}, false);
    EXPECT_THAT(GetRanges(Tavi::CutlistProviderRef(grid)->GetCutlist({}, true)),
                ElementsAre(Range(0, 3), Range(3, 7), Range(7, 10), Range(10, 12)));
    const auto views = [&](std::int64_t inFrame) {
        const VideoFrameRef frame = RenderAt(grid, inFrame);
        return std::vector{ColorAt(frame, 32, 24), ColorAt(frame, 96, 24), ColorAt(frame, 32, 72),
                           ColorAt(frame, 96, 72)};
    };
    EXPECT_THAT(views(0), ElementsAre(kRed, kGreen, kBlue, kBlack));
    EXPECT_THAT(views(8), ElementsAre(kRed, kGreen, kBlack, kBlack));
    EXPECT_TRUE(Shows(RenderAt(grid, 10), Grey(99)));

    const auto withProgram = sequence->CreateMulticamMonitor(1, {{Frames(3), 1}}, true);
    EXPECT_EQ(ColorAt(RenderAt(withProgram, 2), 96, 48), kRed);
    EXPECT_EQ(ColorAt(RenderAt(withProgram, 3), 96, 48), kGreen);

    CutlistRenderParams params = ParamsFor(grid, 0);
    const Guid hash = HashWith(params);
    params.mWidth += 1;
    EXPECT_NE(HashWith(params), hash);
}

} // namespace
} // namespace Testing
