#pragma once

#include "Graph/NodeInterfaces.h"
#include "Quor/Sequence.h"

namespace Korv
{

inline constexpr TimeRange kAllTime{kTime_Min, kTime_Max};

/// One clip or one transition of a track, in sequence time.
struct TrackRecord
{
    TimeRange mExtent{}; ///< Over which the node can give frames. Its start is the node's time 0.
    TimeRange mVisible{};
    NodeRef mNode{};
    std::uint64_t mTrackIndex = 0;
    std::uint32_t mTrackID = 0;
    bool mHidden = false;

    /// False for a still, whose node has no place on the time line.
    bool HasPosition() const { return mExtent.mStart > kTime_Min; }

    /// The node's offset as an input of a node whose time 0 lies at the base.
    TickTime GetOffset(TickTime inBase) const { return HasPosition() ? mExtent.mStart - inBase : kTime_Zero; }
};

/// In time order. The visible ranges follow one another: a clip shows only between its transitions.
using TrackRecordList = std::vector<TrackRecord>;

/// Which part of what is read, and how.
struct TrackReading
{
    FrameRate mRate;
    Quor::TrackGroupRef mTrackGroup; ///< Null for a track on its own.
    ImmutableString mLabel;
    Tavi::TimeRangeList mRanges{kAllTime}; ///< Ascending and apart: what is built, and which items are read for it.
};

/// The rate of a track group or a track. Without one, a tick per frame: aligning then leaves times as they are.
FrameRate GetWorkingFrameRate(const Quor::TrackGroupRef& inGroup);
FrameRate GetWorkingFrameRate(const Quor::TrackRef& inTrack);

/// The range widened to whole frames.
TimeRange AlignToFrames(const TimeRange& inRange, FrameRate inRate);

/// One list for each track, the bottom track first.
std::vector<TrackRecordList> CollectTrackGroupRecords(const TrackReading& inReading);

/// Empty for a track without items.
TrackRecordList CollectTrackRecords(const TrackReading& inReading, const Quor::TrackRef& inTrack, bool inHidden = false,
                                    std::uint64_t inTrackIndex = 0);

} // namespace Korv
