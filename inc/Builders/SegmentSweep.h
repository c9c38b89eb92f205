#pragma once

#include "Builders/TrackRecords.h"

#include <functional>
#include <span>

namespace Korv
{

/// For each track its record at one time, or null.
using ActiveRecords = std::vector<const TrackRecord*>;

/// Walks the tracks together, forward only, from one edit boundary to the next.
class RecordCursors
{
public:
    explicit RecordCursors(const std::vector<TrackRecordList>& inTracks);

    void AdvanceTo(TickTime inTime);
    ActiveRecords GetActiveRecords() const;

    /// kTime_Max when nothing changes any more.
    TickTime GetNextEditBoundary() const;

private:
    std::vector<std::span<const TrackRecord>> mRemaining;
    TickTime mTime = kTime_Min;
};

/// The graph of one stretch. The root is null when nothing takes part.
struct NodeTree
{
    NodeRef mRoot{};
    TickTime mBase{}; ///< The sequence time of the root's time 0.
};

/// Stacks what shows of the records, leaving out what is hidden or covered but for the layers that effects read.
NodeTree BuildNodeTree(FrameRate inRate, const ActiveRecords& inRecords);

/// The earliest start among the records that have one, else 0: a tree's time then does not depend on where in the
/// sequence it lies.
TickTime FindBaseTime(const ActiveRecords& inRecords);

/// A segment for every stretch of the reading's ranges. Each root passes through inWrapRoot, if given.
CutlistRef SweepTrackRecords(const TrackReading& inReading, const std::vector<TrackRecordList>& inTracks,
                             const std::function<NodeRef(const NodeRef&)>& inWrapRoot = {});

} // namespace Korv
