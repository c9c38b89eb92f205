/*
 * Keeps a track's clips sorted and joined to their neighbours, and reports the range that each
 * insertion or removal changes. Insert relies on CheckRoom having passed for the same range, since
 * it does not look for overlaps itself.
 */
#include "host/Track.h"

namespace Host
{

std::ptrdiff_t Track::FindClip(TickTime inTime) const
{
    // The ends are sorted because clips do not overlap. With clips at 0-4 and 4-8, time 4 gives
    // index 1 and time 8 gives 2, one past the last.
    return std::ranges::upper_bound(mClips, inTime, {}, [](const ClipItemRef& inItem) { return inItem->GetEnd(); }) -
           mClips.begin();
}

ClipItem* Track::GetClipAt(std::ptrdiff_t inIndex) const
{
    return inIndex >= 0 && inIndex < std::ssize(mClips) ? mClips[inIndex].Get() : nullptr;
}

TimeRange Track::GetRangeWithNeighbours(std::ptrdiff_t inIndex) const
{
    const ClipItem& item = *mClips[inIndex];
    TimeRange range = item.GetEffectiveRange();
    // A neighbour counts only if it touches: for a clip at 4-8, one at 0-4 does and one at 9-12
    // does not.
    for (const ClipItem* neighbour : {GetClipAt(inIndex - 1), GetClipAt(inIndex + 1)})
        if (neighbour && (neighbour->GetEnd() == item.GetStart() || neighbour->GetStart() == item.GetEnd()))
            range = Span(range, neighbour->GetEffectiveRange());
    return range;
}

void Track::CheckRoom(const TimeRange& inRange, ClipID inIgnored) const
{
    for (auto i = FindClip(inRange.mStart); GetClipAt(i) && mClips[i]->GetStart() < inRange.mEnd; ++i)
        if (mClips[i]->GetID() != inIgnored)
            throw std::invalid_argument("the clip overlaps another on its track");
}

TimeRange Track::Insert(const ClipItemRef& inItem)
{
    const auto index = FindClip(inItem->GetStart());
    mClips.insert(mClips.begin() + index, inItem);
    mClipsReadingOtherTracks += inItem->ReadsOtherTrack();
    ClipItem::Join(GetClipAt(index - 1), inItem.Get());
    ClipItem::Join(inItem.Get(), GetClipAt(index + 1));
    return GetRangeWithNeighbours(index);
}

TimeRange Track::Remove(const ClipItemRef& inItem)
{
    const auto index = FindClip(inItem->GetStart());
    // Taken while the clip is still in the list, as its neighbours are found by index.
    const TimeRange changed = GetRangeWithNeighbours(index);
    mClipsReadingOtherTracks -= inItem->ReadsOtherTrack();
    mClips.erase(mClips.begin() + index);
    // After the erasure, index is the clip that followed, so this joins the two that the removed
    // clip kept apart.
    ClipItem::Join(GetClipAt(index - 1), GetClipAt(index));
    return changed;
}

/// The library rebuilds what reads another track only in the cutlist of a whole sequence.
void Track::NoteEdit(TrackID inEditedTrack, const TimeRange& inRange)
{
    if (mClipsReadingOtherTracks > 0)
        mCutlists.Invalidate({kTime_Min, kTime_Max});
    else if (inEditedTrack == mID)
        mCutlists.Invalidate(inRange);
}

} // namespace Host
