/*
 * Builds cutlists for track groups, tracks, clips, media, previews and multicam views, and offers
 * them to Tavi through one registered factory object. Tracks are read into records that a sweep
 * turns into a cutlist, while a clip, media item or preview becomes a cutlist of a single segment.
 * The calls that name an edited range go through Rebuild, which returns the previous cutlist,
 * splices new segments into it or builds the whole anew. The factory keeps no state between calls.
 */
#include "Builders/CutlistFactory.h"

#include "Builders/CutlistSplicing.h"
#include "Builders/MulticamCutlist.h"
#include "Builders/PreviewOverlay.h"
#include "Builders/SegmentSweep.h"
#include "Nodes/RenderableNodeClipImpl.h"
#include "Nodes/RenderableNodeCompositorImpl.h"
#include "Nodes/RenderableNodeMediaImpl.h"
#include "Nodes/RenderableNodePreviewImpl.h"

namespace Korv
{
namespace
{

using OLT::UnknownRef;

CutlistRef BuildTrackGroupCutlist(const UnknownRef& inHost, const ImmutableString& inLabel,
                                  Tavi::TimeRangeList inRanges = {kAllTime})
{
    const Quor::TrackGroupRef group(inHost);
    const TrackReading reading{GetWorkingFrameRate(group), group, inLabel, std::move(inRanges)};
    return SweepTrackRecords(reading, CollectTrackGroupRecords(reading));
}

CutlistRef BuildTrackCutlist(const UnknownRef& inHost, const ImmutableString& inLabel,
                             Tavi::TimeRangeList inRanges = {kAllTime})
{
    const Quor::TrackRef track(inHost);
    const TrackReading reading{GetWorkingFrameRate(track), nullptr, inLabel, std::move(inRanges)};
    // A single track goes to the sweep as a list of one, with no group in the reading.
    return SweepTrackRecords(reading, {CollectTrackRecords(reading, track)});
}

/// Splicing pays while the stale segments are at most this share of the old ones; past it the whole is built anew.
constexpr double kMostSegmentsWorthSplicing = 0.5;

/// The tracks are read once for all the stale ranges, and when those hold most of the sequence it is built whole: a
/// rebuild never costs more than building anew.
CutlistRef Rebuild(decltype(&BuildTrackCutlist) inBuild, const UnknownRef& inHost, const ImmutableString& inLabel,
                   const TimeRange& inEdited, const CutlistRef& inPrevious)
{
    // With no earlier cutlist, or with an edit that is open at either end, the whole is built. The
    // range is spelled out because a call through a function pointer does not use the default
    // argument.
    if (!inPrevious || inEdited.mStart == kTime_Min || inEdited.mEnd == kTime_Max)
        return inBuild(inHost, inLabel, {kAllTime});
    const Tavi::TimeRangeList ranges = ComputeRebuildRanges(inPrevious, inEdited);
    // Nothing is stale, so the caller gets the same object back and not a copy.
    if (ranges.empty())
        return inPrevious;
    const auto staleSegments = static_cast<double>(CountSegmentsInRanges(inPrevious, ranges));
    // Of 40 old segments, 20 stale ones are still spliced, as 20 is not greater than 0.5 * 40;
    // with 21 the whole is built.
    if (staleSegments > kMostSegmentsWorthSplicing * inPrevious->GetSegmentCount())
        return inBuild(inHost, inLabel, {kAllTime});
    // The build and the splice get the same ranges, so that what is cut out matches what is put
    // in.
    return SpliceCutlist(inPrevious, ranges, inBuild(inHost, inLabel, ranges));
}

CutlistRef BuildSingleNodeCutlist(const ImmutableString& inName, const NodeRef& inNode, const TimeRange& inRange,
                                  TickTime inOffset = kTime_Zero)
{
    const MutableCutlistRef cutlist = CreateMutableCutlist(inName);
    cutlist->AddSegment(inRange.mStart, inRange.mEnd, inOffset, WrapInCompositor(inNode));
    // The segment has to be added before this, as the cutlist is closed to changes when it is
    // handed out.
    cutlist->MakeImmutable();
    return cutlist;
}

CutlistRef BuildClipCutlist(const Quor::TrackItemRef& inItem, const ImmutableString& inLabel)
{
    const NodeRef clip = CreateRenderableNodeClip(inItem, {.mLabel = inLabel});
    const Quor::ClipSourceRef source = Quor::ClipItemRef(inItem)->GetClip()->GetSource();
    // The range is moved so that time 0 falls on the in point: a duration of 100 with an in point
    // of 30 gives -30 to 70.
    const TimeRange range = TimeRange{kTime_Zero, source->GetDuration()} - source->GetInPoint();

    // A clip that is limited to its item has its time 0 there, not at the start of its media.
    return BuildSingleNodeCutlist(inLabel, clip, range, GetNodeInput(clip, 0).mOffset);
}

CutlistRef BuildMediaCutlist(const Quor::MediaItemRef& inItem)
{
    const NodeRef media = CreateRenderableNodeMedia(inItem, {}, false, {});
    // A still is the same at all times, so its segment runs to kTime_Max and its duration is not
    // asked for; other media end at their duration.
    const bool isStill = media->GetNodeFlags().Has(kNodeFlag_TimeInvariant);
    return BuildSingleNodeCutlist({}, media,
                                  {kTime_Zero, isStill ? kTime_Max : Quor::ClipSourceRef(inItem)->GetDuration()});
}

CutlistRef BuildPreviewCutlist(const Quor::VideoStreamRef& inStream, const ImmutableString& inLabel,
                               TickTime inDuration)
{
    const NodeRef preview = CreateRenderableNodePreview(inStream, kFieldType_Invalid, Quor::kScaleToFrame_Fit);
    return BuildSingleNodeCutlist(inLabel, preview, {kTime_Zero, inDuration});
}

// The new cutlist is complete before outCutlist is written, so a caller may pass the same variable
// as the previous cutlist and as the output. The result is kResultOK whatever the cutlist holds,
// null included, so it tells the caller nothing about the build.
Result HandOut(CutlistRef inCutlist, CutlistRef& outCutlist)
{
    outCutlist = std::move(inCutlist);
    return kResultOK;
}

class CutlistFactory final : public OLT::Component<CutlistFactory, Tavi::IRenderableCutlistFactory>
{
public:
    Result CreateTrackGroupCutlist(const UnknownRef& inTrackGroup, const Label& inLabel,
                                   CutlistRef& outCutlist) override
    {
        return HandOut(BuildTrackGroupCutlist(inTrackGroup, inLabel), outCutlist);
    }

    Result CreateTrackGroupCutlistForRanges(const UnknownRef& inTrackGroup, const Label& inLabel, TickTime inFrom,
                                            TickTime inTo, const CutlistRef& inPrevious,
                                            CutlistRef& outCutlist) override
    {
        // kTime_Min as inFrom or kTime_Max as inTo makes this a full build, whatever inPrevious
        // holds.
        return HandOut(Rebuild(BuildTrackGroupCutlist, inTrackGroup, inLabel, {inFrom, inTo}, inPrevious), outCutlist);
    }

    Result CreateTrackCutlist(const UnknownRef& inTrack, const Label& inLabel, CutlistRef& outCutlist) override
    {
        return HandOut(BuildTrackCutlist(inTrack, inLabel), outCutlist);
    }

    Result CreateTrackCutlistForRanges(const UnknownRef& inTrack, const Label& inLabel, TickTime inFrom, TickTime inTo,
                                       const CutlistRef& inPrevious, CutlistRef& outCutlist) override
    {
        return HandOut(Rebuild(BuildTrackCutlist, inTrack, inLabel, {inFrom, inTo}, inPrevious), outCutlist);
    }

    Result CreateClipCutlist(const UnknownRef& inTrackItem, const Label& inLabel, CutlistRef& outCutlist) override
    {
        return HandOut(BuildClipCutlist(Quor::TrackItemRef(inTrackItem), inLabel), outCutlist);
    }

    Result CreateMediaCutlist(const UnknownRef& inMediaItem, CutlistRef& outCutlist) override
    {
        return HandOut(BuildMediaCutlist(Quor::MediaItemRef(inMediaItem)), outCutlist);
    }

    Result CreatePreviewCutlist(const UnknownRef& inMediaSource, const Label& inLabel, CutlistRef& outCutlist) override
    {
        // The picture comes from the source's media, but the length from the source itself.
        // CreatePreviewItemCutlist is given just a stream and takes the length from that.
        const auto stream = Quor::GetVideoStream(OLT::Require<Quor::IFileMediaSource>(inMediaSource)->GetMedia());
        return HandOut(BuildPreviewCutlist(stream, inLabel, Quor::MediaSourceRef(inMediaSource)->GetDuration()),
                       outCutlist);
    }

    Result CreatePreviewItemCutlist(const UnknownRef& inVideoStream, const Label& inLabel,
                                    CutlistRef& outCutlist) override
    {
        const TickTime duration = OLT::Require<Quor::IStream>(inVideoStream)->GetDuration();
        return HandOut(BuildPreviewCutlist(Quor::VideoStreamRef(inVideoStream), inLabel, duration), outCutlist);
    }

    Result CreateCutlistWithPreviews(CutlistRef inCutlist, const Tavi::PreviewMap& inPreviews,
                                     CutlistRef& outCutlist) override
    {
        return HandOut(BuildCutlistWithPreviews(inCutlist, inPreviews), outCutlist);
    }

    Result CreateMulticamCutlist(CutlistRef& ioBase, const Label& inLabel, const UnknownRef& inTrackGroup,
                                 const UnknownRef& inTrack, const Tavi::CameraSelectionMap& inSelection,
                                 bool inShowProgram, bool inRecording, CutlistRef& outCutlist) override
    {
        // ioBase is passed on by reference, so a base that the builder puts there reaches the
        // caller.
        return HandOut(BuildMulticamCutlist(ioBase, inLabel, Quor::TrackGroupRef(inTrackGroup),
                                            OLT::Query<Quor::ITrackItemList>(inTrack),
                                            {inSelection, inShowProgram, inRecording}),
                       outCutlist);
    }
};

} // namespace

void RegisterCutlistFactory()
{
    Tavi::SetCutlistFactory(OLT::Create<CutlistFactory>());
}

void UnregisterCutlistFactory()
{
    // Tavi is left without a factory until RegisterCutlistFactory runs again.
    Tavi::SetCutlistFactory(nullptr);
}

} // namespace Korv
