/*
 * Turns the items of a track into records that say what node is shown, when it is visible, and
 * which stretch of the sequence its own time covers. TrackReader goes through the clips in time
 * order and gives each transition a record of its own, holding the clips on both sides. Clips give
 * up the time of their transitions, so visible ranges follow one another and a sweep can take the
 * records front to back. Times are aligned to frames throughout.
 */
#include "Builders/TrackRecords.h"

#include "Nodes/RenderableNodeClipImpl.h"
#include "Nodes/RenderableNodeTransitionImpl.h"

#include <algorithm>

namespace Korv
{
namespace
{

// The rate used where a group or track offers none.
constexpr FrameRate kTickPerFrame = FrameRate::Create(1);

TimeRange GetSpan(const Quor::TransitionRef& inTransition)
{
    return OLT::Require<Quor::ITimeSpan>(inTransition)->GetRange();
}

/// An item is read when it reaches into a range or touches its end.
bool IsItemInRange(const Quor::TrackItemRef& inItem, const TrackReading& inReading)
{
    if (!inItem || !inItem->IsValid() || Quor::ClipItemRef(inItem)->IsDisabled())
        return false;
    const TimeRange span = AlignToFrames(GetEffectiveItemRange(inItem), inReading.mRate);
    // For a range 10-20, an item that starts at 20 is read, but one that ends at 10 is not. The
    // search needs ranges in ascending order.
    const auto range = std::ranges::lower_bound(inReading.mRanges, span.mStart, {}, &TimeRange::mEnd);
    return range != inReading.mRanges.end() && range->mStart < span.mEnd;
}

/// Reads the items of one track in order, pairing each transition with the clips on either side of it.
class TrackReader
{
public:
    /// inTrack holds what all the track's records have in common.
    TrackReader(const TrackReading& inReading, const TrackRecord& inTrack)
        : mReading(inReading), mClipRate(GetWorkingFrameRate(inReading.mTrackGroup)), mTrack(inTrack)
    {
    }

    // Items must come in time order. The head transition's record is added before the clip's and
    // the tail is left open, since its incoming side is known only when the next clip arrives.
    void Read(const Quor::TrackItemRef& inItem)
    {
        const Quor::ClipItemRef clip(inItem);
        const Transitions transitions{GetTransitionIfPresent(clip->GetHeadTransition()),
                                      GetTransitionIfPresent(clip->GetTailTransition())};
        const TrackRecord record = MakeClipRecord(inItem, transitions, false);

        // The previous clip's tail is not this clip's head, so nothing comes in on its other side.
        // When both are the same transition, it stays open and keeps its outgoing side.
        if (transitions.mHead != mOpenTransition)
            CloseTransition({});
        // A head that no earlier clip left open is opened here, with an empty outgoing side.
        mOpenTransition = transitions.mHead;
        if (transitions.mHead)
            CloseTransition(MakeIncomingSide(inItem, transitions, record));

        mRecords.push_back(record);
        mOpenTransition = transitions.mTail;
        if (transitions.mTail)
            mOutgoing = AsSide(record);
    }

    // Closes the last clip's tail, which has no incoming side. The records are moved out, so this
    // ends the use of the reader.
    TrackRecordList Finish()
    {
        CloseTransition({});
        return std::move(mRecords);
    }

private:
    struct Transitions
    {
        Quor::TransitionRef mHead;
        Quor::TransitionRef mTail;
    };

    static TransitionSide AsSide(const TrackRecord& inRecord)
    {
        return {inRecord.mNode, inRecord.GetOffset(kTime_Zero)};
    }

    /// A clip that spans its media gets a second node, since the transition may start before the media does.
    TransitionSide MakeIncomingSide(const Quor::TrackItemRef& inItem, const Transitions& inTransitions,
                                    const TrackRecord& inRecord) const
    {
        if (!inRecord.mNode->GetNodeFlags().Has(kNodeFlag_SourceExtent))
            return AsSide(inRecord);
        TransitionSide side = AsSide(MakeClipRecord(inItem, inTransitions, true));
        // When the second node turns out equal, the first is used, so that clip and transition
        // share one object.
        if (side.mNode->GetHash() == inRecord.mNode->GetHash())
            side.mNode = inRecord.mNode;
        return side;
    }

    // Does nothing but reset when no transition is open. The outgoing side must be cleared, or a
    // later transition could pick up a clip that is not next to it.
    void CloseTransition(const TransitionSide& inIncoming)
    {
        if (mOpenTransition)
        {
            TrackRecord& record = mRecords.emplace_back(mTrack);
            record.mVisible = record.mExtent = AlignToFrames(GetSpan(mOpenTransition), mReading.mRate);
            record.mNode = CreateRenderableNodeTransition(mOpenTransition, mOutgoing, inIncoming, mReading.mRate);
        }
        mOpenTransition = nullptr;
        mOutgoing = {};
    }

    // Visible is where the clip shows by itself, extent is where its node's time runs. For a clip
    // 100-200 that does not span its media, with transitions at 90-110 and 190-210, visible
    // becomes 110-190 and extent 90-210.
    TrackRecord MakeClipRecord(const Quor::TrackItemRef& inItem, const Transitions& inTransitions,
                               bool inForTransition) const
    {
        TrackRecord record = mTrack;
        record.mNode =
            CreateRenderableNodeClip(inItem, {mReading.mTrackGroup, mReading.mLabel, mTrack.mTrackID, inForTransition});

        TimeRange visible = AlignToFrames({inItem->GetStart(), inItem->GetEnd()}, mClipRate);
        const NodeFlags flags = record.mNode->GetNodeFlags();
        const bool spansMedia = flags.Has(kNodeFlag_SourceExtent);
        TimeRange extent = visible;
        // Still content has no beginning or end of its own, so its extent is unlimited.
        if (spansMedia)
            extent = flags.Has(kNodeFlags_StillContent) ? kAllTime : GetMediaExtent(inItem, visible.mStart);
        // A clip that is longer than its medium stops showing where the medium ends.
        visible.mEnd = std::min(visible.mEnd, extent.mEnd);

        if (inTransitions.mHead)
        {
            const TimeRange head = GetSpan(inTransitions.mHead);
            visible.mStart = std::max(visible.mStart, head.mEnd);
            // The plain record of a clip that spans its media keeps the medium's start, whatever
            // the transition. Only the node made for the transition reaches back: with the medium
            // from 95 and the head from 90, its extent starts at 90.
            if (inForTransition || !spansMedia)
                extent.mStart = std::min(extent.mStart, head.mStart);
        }
        if (inTransitions.mTail)
        {
            const TimeRange tail = GetSpan(inTransitions.mTail);
            visible.mEnd = std::min(visible.mEnd, tail.mStart);
            extent.mEnd = std::max(extent.mEnd, tail.mEnd);
        }
        record.mVisible = AlignToFrames(visible, mClipRate);
        record.mExtent = AlignToFrames(extent, mClipRate);
        return record;
    }

    /// The whole medium, placed so that the in point falls on the item's start.
    TimeRange GetMediaExtent(const Quor::TrackItemRef& inItem, TickTime inStart) const
    {
        const Quor::ClipSourceRef source = Quor::ClipItemRef(inItem)->GetClip()->GetSource();
        // An item at 100 with in point 30 and a source of length 500 gives 70-570.
        const TickTime origin = (inStart - source->GetInPoint()).AlignToFrame(mClipRate);
        return {origin, origin + source->GetDuration()};
    }

    // Kept by reference, so the reading must outlive the reader.
    const TrackReading& mReading;
    // The track group's own rate aligns clips, while transitions use the rate of the reading. The
    // two may differ.
    const FrameRate mClipRate;
    const TrackRecord mTrack;
    TrackRecordList mRecords;
    Quor::TransitionRef mOpenTransition; ///< Left open at the end of the last clip, which is its outgoing side.
    TransitionSide mOutgoing;
};

} // namespace

FrameRate GetWorkingFrameRate(const Quor::TrackGroupRef& inGroup)
{
    const auto tracks = OLT::Query<Quor::ITrackList>(inGroup);
    return tracks ? tracks->GetFrameRate() : kTickPerFrame;
}

FrameRate GetWorkingFrameRate(const Quor::TrackRef& inTrack)
{
    const Quor::VideoFormatRef format(inTrack);
    return format ? format->GetFrameRate() : kTickPerFrame;
}

TimeRange AlignToFrames(const TimeRange& inRange, FrameRate inRate)
{
    // The end is rounded up, so a range that stops within a frame keeps that frame.
    return {inRange.mStart.AlignToFrame(inRate), inRange.mEnd.AlignToFrameCeil(inRate)};
}

std::vector<TrackRecordList> CollectTrackGroupRecords(const TrackReading& inReading)
{
    std::vector<TrackRecordList> lists;
    // Hidden tracks are collected too, with their flag set. The list's size before the push is the
    // track's index, so the first track gets 0.
    for (const Quor::TrackRef& track : OLT::Require<Quor::ITrackList>(inReading.mTrackGroup)->GetTracks())
        lists.push_back(
            CollectTrackRecords(inReading, track, OLT::Require<Quor::ITrackState>(track)->IsHidden(), lists.size()));
    return lists;
}

TrackRecordList CollectTrackRecords(const TrackReading& inReading, const Quor::TrackRef& inTrack, bool inHidden,
                                    std::uint64_t inTrackIndex)
{
    const auto items = OLT::Query<Quor::ITrackItemList>(inTrack);
    // A track without an item list still gives an empty list, which keeps the lists in step with
    // the tracks.
    if (!items)
        return {};
    TrackReader reader(inReading, {.mTrackIndex = inTrackIndex,
                                   .mTrackID = OLT::Require<Quor::ITrackState>(inTrack)->GetTrackID(),
                                   .mHidden = inHidden});
    for (const Quor::TrackItemRef& item : items->GetItems())
        if (IsItemInRange(item, inReading))
            reader.Read(item);
    return reader.Finish();
}

} // namespace Korv
