/*
 * Walks several tracks in step and cuts time wherever the set of visible records changes.
 * SweepTrackRecords moves the cursors to the start of a piece, takes the nearest boundary as its
 * end, and builds one node tree for the stretch between.
 */
#include "Builders/SegmentSweep.h"

#include "Graph/MutableCutlist.h"

#include <algorithm>

namespace Korv
{

RecordCursors::RecordCursors(const std::vector<TrackRecordList>& inTracks)
    : mRemaining(inTracks.begin(), inTracks.end())
{
}

// Finished records are dropped for good, so times must not decrease between calls. Ends are
// exclusive: a record 0-10 is gone at 10.
void RecordCursors::AdvanceTo(TickTime inTime)
{
    mTime = inTime;
    for (std::span<const TrackRecord>& records : mRemaining)
        while (!records.empty() && records.front().mVisible.mEnd <= mTime)
            records = records.subspan(1);
}

// One entry per track, null over a gap. The pointers lead into the lists given to the constructor,
// which must outlive them.
ActiveRecords RecordCursors::GetActiveRecords() const
{
    ActiveRecords active;
    for (const std::span<const TrackRecord> records : mRemaining)
        active.push_back(!records.empty() && records.front().mVisible.mStart <= mTime ? &records.front() : nullptr);
    return active;
}

// With a record 0-10 on one track and 6-20 on another, the boundary at time 2 is 6, and at time 6
// it is 10.
TickTime RecordCursors::GetNextEditBoundary() const
{
    TickTime next = kTime_Max;
    for (const std::span<const TrackRecord> records : mRemaining)
    {
        if (records.empty())
            continue;
        const TimeRange& visible = records.front().mVisible;
        next = std::min(next, visible.mStart <= mTime ? visible.mEnd : visible.mStart);
    }
    return next;
}

TickTime FindBaseTime(const ActiveRecords& inRecords)
{
    TickTime base = kTime_Max;
    for (const TrackRecord* record : inRecords)
        if (record && record->HasPosition())
            base = std::min(base, record->mExtent.mStart);
    return base == kTime_Max ? kTime_Zero : base;
}

CutlistRef SweepTrackRecords(const TrackReading& inReading, const std::vector<TrackRecordList>& inTracks,
                             const std::function<NodeRef(const NodeRef&)>& inWrapRoot)
{
    const MutableCutlistRef cutlist = CreateMutableCutlist(inReading.mLabel);
    RecordCursors cursors(inTracks);
    // The ranges must be in ascending order, because the cursors cannot go back.
    for (const TimeRange& reading : inReading.mRanges)
    {
        const TimeRange range = reading.Intersect(kAllTime);
        for (TickTime start = range.mStart, end; start < range.mEnd; start = end)
        {
            cursors.AdvanceTo(start);
            end = std::min(cursors.GetNextEditBoundary(), range.mEnd);
            // A stretch without a root gets no segment and stays a gap.
            if (const NodeTree tree = BuildNodeTree(inReading.mRate, cursors.GetActiveRecords()); tree.mRoot)
                cutlist->AddSegment(start, end, start - tree.mBase, inWrapRoot ? inWrapRoot(tree.mRoot) : tree.mRoot);
        }
    }
    cutlist->MakeImmutable();
    return cutlist;
}

} // namespace Korv
