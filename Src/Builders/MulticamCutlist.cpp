/*
 * Builds the cutlist of a multicam monitor: wherever the track holds multicam clips, all cameras
 * of their source are shown together, and elsewhere the base cutlist shows through. Clips are
 * first merged into runs that share a source and an offset. Each run is then cut wherever a
 * camera's picture or the selected camera changes, and every piece gets a multicam node with one
 * input per camera track. The pieces are finally laid over the base.
 */
#include "Builders/MulticamCutlist.h"

#include "Builders/CutlistSplicing.h"
#include "Builders/SegmentSweep.h"
#include "Nodes/RenderableNodeCompositorImpl.h"
#include "Nodes/RenderableNodeMulticamImpl.h"
#include "Quor/Clip.h"

#include <algorithm>

namespace Korv
{
namespace
{

/// Multicam clips that follow one another from one source, all in sync with it.
struct MulticamRun
{
    TimeRange mRange;
    TickTime mOffset; ///< The sequence time of the source's time 0.
    Quor::SequenceRef mSource;
};

// The camera tracks of one source sequence, with times counted in that sequence and not in the one
// being edited.
struct Cameras
{
    Quor::TrackGroupRef mTrackGroup;
    std::vector<TrackRecordList> mTracks;
};

// The selected camera and the time at which the next selection takes over.
struct Selection
{
    std::uint64_t mCamera;
    TickTime mUntil;
};

// The entry before the first later one is in force, and camera 0 applies before any entry. With
// camera 2 from 10 and camera 1 from 20, time 15 gives camera 2 until 20, and time 5 gives camera
// 0 until 10.
Selection LookUpSelection(TickTime inTime, const Tavi::CameraSelectionMap& inSelection)
{
    const auto next = inSelection.upper_bound(inTime);
    return {next == inSelection.begin() ? 0 : std::prev(next)->second,
            next == inSelection.end() ? kTime_Max : next->first};
}

/// A run goes on over a gap, but not over a clip of another kind.
std::vector<MulticamRun> CollectMulticamRuns(FrameRate inRate, const Quor::ITrackItemList& inTrack)
{
    std::vector<MulticamRun> runs;
    bool isLastRunOpen = false;
    for (const Quor::TrackItemRef& item : inTrack.GetItems())
    {
        const Quor::ClipItemRef clip(item);
        // Skipped before the run state is touched, so a disabled clip does not end a run.
        if (!clip || clip->IsDisabled())
            continue;
        const Quor::ClipSourceRef source = clip->GetClip()->GetSource();
        const auto nested = OLT::Query<Quor::IMulticamSource>(source->GetMediaSource());
        // The exchange stores whether this clip is multicam and yields the same answer for the
        // clip before it.
        const bool followsRun = std::exchange(isLastRunOpen, nested && nested->IsMulticam());
        if (!isLastRunOpen)
            continue;

        // A clip that starts at 100 with in point 30 has offset 70, so sequence time 100 reads
        // source time 30.
        const MulticamRun run{AlignToFrames({item->GetStart(), item->GetEnd()}, inRate),
                              (item->GetStart() - source->GetInPoint()).AlignToFrame(inRate), nested->GetSequence()};
        // Cutting a multicam clip in two leaves source and offset the same, so both halves fall
        // into one run. A slipped clip has another offset and starts a new one.
        if (followsRun && runs.back().mSource == run.mSource && runs.back().mOffset == run.mOffset)
            runs.back().mRange.mEnd = std::max(runs.back().mRange.mEnd, run.mRange.mEnd);
        else
            runs.push_back(run);
    }
    return runs;
}

/// Each camera's clips are wrapped in compositors, which apply their motion and opacity.
Cameras CollectCameras(const Quor::SequenceRef& inSource, const ImmutableString& inLabel)
{
    const Quor::TrackGroupRef group = inSource->GetTrackGroup(Quor::kMediaType_Video);
    Cameras cameras{group, CollectTrackGroupRecords({GetWorkingFrameRate(group), group, inLabel})};
    for (TrackRecordList& track : cameras.mTracks)
        for (TrackRecord& record : track)
            record.mNode = WrapInCompositor(record.mNode);
    return cameras;
}

NodeTree BuildMulticamNode(ActiveRecords inCameras, const MulticamSettings& inSettings)
{
    // Hidden cameras become null before the base time is found, so they cannot shift it. They
    // still get an empty input below, which keeps the other cameras at their positions.
    std::ranges::replace_if(
        inCameras, [](const TrackRecord* inRecord) { return inRecord && inRecord->mHidden; }, nullptr);
    const TickTime base = FindBaseTime(inCameras);
    const auto node = CreateRenderableNodeMulticam(inSettings);
    for (const TrackRecord* record : inCameras)
        node->AddInput(record ? record->GetOffset(base) : kTime_Zero, record ? record->mNode : nullptr);
    node->MakeImmutable();
    return {node, base};
}

void AddMulticamSegments(const MulticamRun& inRun, const Cameras& inCameras, const MulticamMonitorState& inMonitor,
                         const MutableCutlistRef& ioTarget)
{
    if (inCameras.mTracks.empty())
        return;
    // Cursors only move forward, and a later run may read an earlier part of the source, so every
    // run starts with new ones.
    RecordCursors cursors(inCameras.mTracks);
    for (TickTime start = inRun.mRange.mStart, end; start < inRun.mRange.mEnd; start = end)
    {
        const TickTime sourceTime = start - inRun.mOffset;
        cursors.AdvanceTo(sourceTime);
        const Selection selection = LookUpSelection(start, inMonitor.mSelection);
        // Record boundaries are in source time and need the offset added, while the selection and
        // the run are already in sequence time.
        end = std::min({cursors.GetNextEditBoundary() + inRun.mOffset, selection.mUntil, inRun.mRange.mEnd});
        // A piece that does not advance would keep the loop at the same start forever.
        if (end <= start)
            break;
        const NodeTree tree =
            BuildMulticamNode(cursors.GetActiveRecords(),
                              {inCameras.mTrackGroup, selection.mCamera, inMonitor.mShowProgram, inMonitor.mRecording});
        ioTarget->AddSegment(start, end, sourceTime - tree.mBase, tree.mRoot);
    }
}

CutlistRef BuildNonMulticamTrackCutlist(const TrackReading& inReading, const Quor::TrackRef& inTrack,
                                        bool inShowProgram)
{
    // Sweeps the track as usual, but wraps each root in a multicam node marked as not being
    // multicam.
    return SweepTrackRecords(
        inReading, {CollectTrackRecords(inReading, inTrack)}, [&](const NodeRef& inRoot) -> NodeRef {
            const auto node = CreateRenderableNodeMulticam(
                {.mSource = inReading.mTrackGroup, .mShowProgram = inShowProgram, .mIsNonMultiCam = true});
            node->AddInput(kTime_Zero, inRoot);
            node->MakeImmutable();
            return node;
        });
}

} // namespace

// A null ioBase is built here and handed back, so the caller can pass it in again. A base that is
// passed in is used as it is, even if the monitor state has changed since.
CutlistRef BuildMulticamCutlist(CutlistRef& ioBase, const ImmutableString& inLabel, const Quor::TrackGroupRef& inGroup,
                                const OLT::InterfaceRef<Quor::ITrackItemList>& inTrack,
                                const MulticamMonitorState& inMonitor)
{
    const FrameRate rate = GetWorkingFrameRate(inGroup);
    if (!ioBase)
        ioBase =
            BuildNonMulticamTrackCutlist({rate, inGroup, inLabel}, Quor::TrackRef(inTrack), inMonitor.mShowProgram);

    const MutableCutlistRef monitors = CreateMutableCutlist(inLabel);
    std::map<const Quor::ISourceSequence*, Cameras> sources;
    for (const MulticamRun& run : CollectMulticamRuns(rate, *inTrack))
    {
        // Runs from the same source share its cameras, which are collected at the first such run.
        const auto [source, isNew] = sources.try_emplace(run.mSource.Get());
        if (isNew)
            source->second = CollectCameras(run.mSource, inLabel);
        AddMulticamSegments(run, source->second, inMonitor, monitors);
    }
    monitors->MakeImmutable();
    return OverlayCutlists(monitors, ioBase);
}

} // namespace Korv
