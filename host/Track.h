#pragma once

#include "host/ClipItem.h"
#include "host/CutlistProviders.h"

namespace Host
{

/// Clips in time order that do not overlap. It is edited through its sequence, under the edit lock.
class Track final : public OLT::Component<Track, Formatted, Quor::ITrack, Quor::ITrackState, Quor::ITrackItemList,
                                          Tavi::IRenderableCutlistProvider>
{
public:
    Track(const VideoFormat& inFormat, TrackID inID) : Component(inFormat), mID(inID) {}

    /// Throws std::invalid_argument when the range overlaps a clip other than the given one.
    void CheckRoom(const TimeRange& inRange, ClipID inIgnored) const;

    /// Both return the range whose nodes change: a clip's transitions reach into its neighbours.
    TimeRange Insert(const ClipItemRef& inItem);
    TimeRange Remove(const ClipItemRef& inItem);

    void SetHidden(bool inHidden) { mHidden = inHidden; }
    const std::vector<ClipItemRef>& GetClips() const { return mClips; }

    /// Tells the track of an edit anywhere in its sequence.
    void NoteEdit(TrackID inEditedTrack, const TimeRange& inRange);

    std::uint32_t GetTrackID() const override { return mID; }
    bool IsHidden() const override { return mHidden; }
    std::vector<Quor::TrackItemRef> GetItems() const override { return {mClips.begin(), mClips.end()}; }

    Tavi::CutlistRef GetCutlist(const OLT::ImmutableString& inName, bool) override
    {
        return mCutlists.Get(GetSelf(), inName);
    }
    Tavi::CutlistRef GetCutlistWithPreviews(const OLT::ImmutableString& inName, bool inWait) override
    {
        return GetCutlist(inName, inWait);
    }
    Tavi::CutlistRef GetCutlistWithFinalPreviews(const OLT::ImmutableString& inName, bool inWait) override
    {
        return GetCutlist(inName, inWait);
    }

private:
    /// The index of the first clip that ends after the time.
    std::ptrdiff_t FindClip(TickTime inTime) const;

    /// Null outside the track.
    ClipItem* GetClipAt(std::ptrdiff_t inIndex) const;
    TimeRange GetRangeWithNeighbours(std::ptrdiff_t inIndex) const;

    const TrackID mID;
    bool mHidden = false;
    std::vector<ClipItemRef> mClips;
    std::size_t mClipsReadingOtherTracks = 0;
    CutlistKeeper mCutlists{&Tavi::IRenderableCutlistFactory::CreateTrackCutlistForRanges};
};

using TrackRef = OLT::InterfaceRef<Track>;

} // namespace Host
