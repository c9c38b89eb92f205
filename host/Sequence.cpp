/*
 * Keeps clips on tracks and passes each change on to whatever was built from it. Adding or editing
 * a clip checks it first, then changes its track and the two maps that find a clip by ID and by
 * source, and ends in NoteEdit. That invalidates cutlists here and in the tracks, then goes
 * through the set of live sequences to those that play this one. Methods call each other with the
 * edit lock held, so a thread must be able to take it again.
 */
#include "host/Sequence.h"

#include "qelcore/ProcessWide.h"

#include <charconv>

namespace Host
{
namespace
{

using Lock = OLT::CriticalSectionLock;

/// Guarded by the edit lock.
struct LiveSequences : std::set<Sequence*>
{
};

/// The shortest text that reads back as the number, whatever locale the host has set.
std::string NumberText(double inNumber)
{
    std::array<char, 32> text{};
    // The shortest form of a double has at most 24 characters, so the buffer suffices and the
    // error goes unchecked.
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), inNumber);
    return {text.data(), end};
}

std::string SecondsText(TickTime inTime)
{
    return NumberText(inTime.GetSeconds()) + " s";
}

/// No frame can have a side of no pixels, so a sequence of that size would fail only once it is rendered.
const VideoFormat& CheckSize(const VideoFormat& inFormat)
{
    if (inFormat.mWidth == 0 || inFormat.mHeight == 0)
        throw std::invalid_argument("a sequence needs a picture of at least one pixel each way, not " +
                                    std::to_string(inFormat.mWidth) + " x " + std::to_string(inFormat.mHeight));
    return inFormat;
}

/// Names the first term of the clip that is wrong, with its value.
void CheckClip(const Clip& inClip)
{
    if (!inClip.mMedia)
        throw std::invalid_argument("a clip needs a medium");
    if (inClip.mDuration <= kTime_Zero)
        throw std::invalid_argument("a clip needs a duration above zero, not " + SecondsText(inClip.mDuration));
    // NaN > 0 is false, so the negated test refuses NaN too, where mSpeed <= 0 would let it
    // through.
    if (!(inClip.mSpeed > 0))
        throw std::invalid_argument("a clip needs a speed above zero, not " + NumberText(inClip.mSpeed));
    if (inClip.mInPoint < kTime_Zero)
        throw std::invalid_argument("a clip needs an in point from zero on, not " + SecondsText(inClip.mInPoint));
}

class NestedSequence final : public OLT::Component<NestedSequence, Formatted, Quor::IMediaSource, Quor::IMulticamSource>
{
public:
    NestedSequence(const SequenceRef& inSequence, std::optional<std::uint64_t> inCamera)
        : Component(inSequence->GetFormat()), mSequence(inSequence), mCamera(inCamera)
    {
    }

    TickTime GetDuration() const override { return mSequence->GetDuration(); }
    std::optional<TimeRange> GetContentRange() const override { return std::nullopt; }
    Quor::SequenceRef GetSequence() const override { return mSequence; }
    bool IsMulticam() const override { return mCamera.has_value(); }
    std::uint64_t GetSelectedTrack() const override { return mCamera.value_or(0); }

private:
    const SequenceRef mSequence;
    // Empty for a plain nest. GetSelectedTrack then gives 0, which is a camera index as well, so
    // only IsMulticam tells the two apart.
    const std::optional<std::uint64_t> mCamera;
};

// Two media that nest one sequence are different objects, so the sequence's own identity stands
// for both, and a change to it finds the clips of either. The pointer holds no reference and is
// only compared.
const OLT::OLTUnknown* Identify(const MediaRef& inMedia)
{
    const auto nested = OLT::Query<Quor::IMulticamSource>(inMedia);
    return (nested ? OLT::UnknownRef(nested->GetSequence()) : OLT::UnknownRef(inMedia)).Get();
}

} // namespace

Sequence::Sequence(const VideoFormat& inFormat) : WeakComponent(CheckSize(inFormat))
{
    const Lock lock(GetEditLock(), "Sequence::Sequence");
    qelcore::ProcessWide<LiveSequences>().insert(this);
}

Sequence::~Sequence()
{
    const Lock lock(GetEditLock(), "Sequence::~Sequence");
    // Done under the lock and before the members go, as NoteSourceChanged follows these raw
    // pointers.
    qelcore::ProcessWide<LiveSequences>().erase(this);
}

TrackID Sequence::AddTrack()
{
    const Lock lock(GetEditLock(), "Sequence::AddTrack");
    const auto id = static_cast<TrackID>(mTracks.size() + 1);
    mTracks.push_back(OLT::Create<Track>(GetFormat(), id));
    // An effect that asked for this ID before got null, so even an empty new track counts as a
    // change at every time.
    NoteEdit(*mTracks.back(), {kTime_Min, kTime_Max});
    return id;
}

TrackRef Sequence::GetTrack(TrackID inTrack) const
{
    const Lock lock(GetEditLock(), "Sequence::GetTrack");
    // IDs count from 1. An ID of 0 wraps to the largest index, for which at() throws.
    return mTracks.at(inTrack - std::size_t{1});
}

std::vector<Quor::TrackRef> Sequence::GetTracks() const
{
    const Lock lock(GetEditLock(), "Sequence::GetTracks");
    return {mTracks.begin(), mTracks.end()};
}

Quor::TrackGroupRef Sequence::GetTrackGroup(const Guid& inMediaType)
{
    return inMediaType == Quor::kMediaType_Video ? GetSelf() : nullptr;
}

void Sequence::SetTrackHidden(TrackID inTrack, bool inHidden)
{
    const Lock lock(GetEditLock(), "Sequence::SetTrackHidden");
    GetTrack(inTrack)->SetHidden(inHidden);
    NoteEdit(*GetTrack(inTrack), {kTime_Min, kTime_Max});
}

TickTime Sequence::GetDuration() const
{
    const Lock lock(GetEditLock(), "Sequence::GetDuration");
    TickTime end;
    // The last clip of a track ends latest, as clips are in order without overlap. Hidden tracks
    // count too.
    for (const TrackRef& track : mTracks)
        if (!track->GetClips().empty())
            end = std::max(end, track->GetClips().back()->GetEnd());
    return end;
}

ClipID Sequence::AddClip(TrackID inTrack, const Clip& inClip)
{
    const Lock lock(GetEditLock(), "Sequence::AddClip");
    // The counter rises only after the clip is placed, so a clip that MakeClip refuses uses up no
    // ID.
    Place(MakeClip(GetTrack(inTrack), mLastClipID + 1, inClip));
    return ++mLastClipID;
}

void Sequence::EditClip(ClipID inClip, const std::function<void(Clip&)>& inEdit)
{
    const Lock lock(GetEditLock(), "Sequence::EditClip");
    Clip clip = GetClipItem(inClip)->GetSettings();
    inEdit(clip);
    // Made before the old clip goes, so that settings that are refused leave it in place. Passing
    // its own ID lets the new range overlap the old one.
    const PlacedClip edited = MakeClip(mClips.at(inClip).mTrack, inClip, clip);
    RemoveClip(inClip);
    Place(edited);
}

void Sequence::RemoveClip(ClipID inClip)
{
    const Lock lock(GetEditLock(), "Sequence::RemoveClip");
    const PlacedClip removed = mClips.at(inClip);
    mClips.erase(inClip);
    // A clip may name one source twice, as its medium and as a stream. The second pass then
    // creates an empty set again, which the same test erases.
    for (const SourceID source : GetSourceIDs(removed.mItem->GetSettings()))
        if (mClipsBySource[source].erase(inClip); mClipsBySource[source].empty())
            mClipsBySource.erase(source);
    NoteEdit(*removed.mTrack, removed.mTrack->Remove(removed.mItem));
}

ClipItemRef Sequence::GetClipItem(ClipID inClip) const
{
    const Lock lock(GetEditLock(), "Sequence::GetClipItem");
    return mClips.at(inClip).mItem;
}

Sequence::PlacedClip Sequence::MakeClip(const TrackRef& inTrack, ClipID inID, const Clip& inClip)
{
    CheckClip(inClip);
    inTrack->CheckRoom({inClip.mStart, inClip.GetEnd()}, inID);

    // The reference is weak because the sequence holds the track, the track the clip, and the clip
    // is given this function: a strong one could close a ring that is never freed. The result is
    // null once the sequence is gone, for an ID without a track, and for the clip's own track,
    // whose cutlist would otherwise need itself.
    const auto getTrackCutlist = [weak = GetWeakReference(), ownTrack = inTrack->GetTrackID()](TrackID inOther) {
        const auto list = weak.Lock<Quor::ITrackList>();
        const auto tracks = list ? list->GetTracks() : std::vector<Quor::TrackRef>();
        const bool exists = inOther != ownTrack && inOther >= 1 && inOther <= tracks.size();
        return exists ? Tavi::CutlistProviderRef(tracks[inOther - 1])->GetCutlist({}, true) : nullptr;
    };
    return {inTrack, OLT::Create<ClipItem>(inID, inClip,
                                           EffectContext{.mFormat = GetFormat(), .mGetTrackCutlist = getTrackCutlist})};
}

void Sequence::Place(const PlacedClip& inClip)
{
    // Both maps are filled before NoteEdit: if the clip nests this very sequence, the walk over
    // its users finds the clip in one and looks it up in the other.
    mClips[inClip.mItem->GetID()] = inClip;
    for (const SourceID source : GetSourceIDs(inClip.mItem->GetSettings()))
        mClipsBySource[source].insert(inClip.mItem->GetID());
    NoteEdit(*inClip.mTrack, inClip.mTrack->Insert(inClip.mItem));
}

std::vector<Sequence::SourceID> Sequence::GetSourceIDs(const Clip& inClip)
{
    std::vector<SourceID> sources{Identify(inClip.mMedia)};
    for (const auto& [label, media] : inClip.mStreams)
        sources.push_back(Identify(media));
    return sources;
}

void Sequence::NoteEdit(const Track& inTrack, const TimeRange& inRange)
{
    // Comes before the test below, so that a sequence reached a second time is still invalidated.
    // If A and B nest each other, an edit to A invalidates A, then A's clip in B, then B's clip in
    // A, and ends there.
    mCutlists.Invalidate(inRange);
    for (const TrackRef& track : mTracks)
        track->NoteEdit(inTrack.GetTrackID(), inRange);
    if (std::exchange(mIsTellingUsers, true))
        return;
    NoteSourceChanged(GetRoot());
    mIsTellingUsers = false;
}

// The caller must hold the edit lock. However short the change, each clip that plays the source
// has its whole effective range invalidated. NoteEdit may come back here while the loops run, so
// it must leave the set and the maps as they are.
void Sequence::NoteSourceChanged(SourceID inSource)
{
    for (Sequence* sequence : qelcore::ProcessWide<LiveSequences>())
    {
        const auto users = sequence->mClipsBySource.find(inSource);
        if (users == sequence->mClipsBySource.end())
            continue;
        for (const ClipID id : users->second)
        {
            const PlacedClip& clip = sequence->mClips.at(id);
            sequence->NoteEdit(*clip.mTrack, clip.mItem->GetEffectiveRange());
        }
    }
}

void Sequence::NoteMediaChanged(const MediaRef& inMedia)
{
    const Lock lock(GetEditLock(), "Sequence::NoteMediaChanged");
    NoteSourceChanged(Identify(inMedia));
}

void Sequence::AddPreview(const Guid& inHash, const TimeRange& inRange, const MediaRef& inMedia, PreviewGrade inGrade)
{
    const Lock lock(GetEditLock(), "Sequence::AddPreview");
    for (Previews* previews : {&mAllPreviews, &mFinalPreviews})
    {
        if (previews == &mFinalPreviews && inGrade != PreviewGrade::Final)
            continue;
        previews->mEntries[inHash].push_back({.mStart = inRange.mStart, .mEnd = inRange.mEnd, .mPreview = inMedia});
        // A new preview leaves the base cutlist as it was, so the comparison in Overlay would go
        // on returning a result built without it.
        previews->mOverlays.clear();
    }
    NoteSourceChanged(GetRoot());
}

Tavi::CutlistRef Sequence::GetCutlist(const OLT::ImmutableString& inName, bool)
{
    return mCutlists.Get(GetSelf(), inName);
}

Tavi::CutlistRef Sequence::GetCutlistWithPreviews(const OLT::ImmutableString& inName, bool)
{
    return Overlay(mAllPreviews, inName);
}

Tavi::CutlistRef Sequence::GetCutlistWithFinalPreviews(const OLT::ImmutableString& inName, bool)
{
    return Overlay(mFinalPreviews, inName);
}

Tavi::CutlistRef Sequence::Overlay(Previews& ioPreviews, const OLT::ImmutableString& inName)
{
    const Lock lock(GetEditLock(), "Sequence::Overlay");
    const Tavi::CutlistRef base = GetCutlist(inName, true);
    if (!base || ioPreviews.mEntries.empty())
        return base;

    Previews::Overlay& overlay = ioPreviews.mOverlays[inName];
    // Holding mBase keeps its address from being reused, so a different pointer means a different
    // cutlist. It starts out null, so the first request for a name builds.
    if (overlay.mBase.Get() != base.Get())
    {
        const Tavi::CutlistFactoryRef factory = Tavi::GetCutlistFactory();
        // On failure mBase is not updated, so this request gets the cutlist without previews and
        // the next one tries again.
        if (!factory || Failed(factory->CreateCutlistWithPreviews(base, ioPreviews.mEntries, overlay.mWithPreviews)))
            return base;
        overlay.mBase = base;
    }
    return overlay.mWithPreviews;
}

Quor::VideoFormatRef Sequence::CreateMulticamMonitor(TrackID inTrack, const Tavi::CameraSelectionMap& inSelection,
                                                     bool inShowProgram, bool inRecording)
{
    // Held until the cutlist is made, so that no edit comes between finding the track and reading
    // the group.
    const Lock lock(GetEditLock(), "Sequence::CreateMulticamMonitor");
    Tavi::CutlistRef base;
    Tavi::CutlistRef monitor;
    Tavi::GetCutlistFactory()->CreateMulticamCutlist(base, {}, GetSelf(), GetTrack(inTrack), inSelection, inShowProgram,
                                                     inRecording, monitor);
    return PlayCutlist(GetFormat(), monitor);
}

MediaRef Nest(const SequenceRef& inSequence)
{
    return OLT::Create<NestedSequence>(inSequence, std::nullopt);
}

MediaRef NestAsMulticam(const SequenceRef& inSequence, std::uint64_t inSelectedCamera)
{
    return OLT::Create<NestedSequence>(inSequence, inSelectedCamera);
}

} // namespace Host
