#pragma once

#include "OLT/WeakReference.h"
#include "host/Track.h"

#include <set>

namespace Host
{

class Sequence;
using SequenceRef = OLT::InterfaceRef<Sequence>;

enum class PreviewGrade
{
    Draft,
    Final ///< Good enough to stand in for a render.
};

/// A stack of video tracks, and the thing to hand to Korv::IRenderFrame. Any thread may edit it while others render:
/// a request shows the sequence as it was when the request was made. An unknown ID throws std::out_of_range; a clip
/// without a medium, a length or a speed, or one that overlaps another, throws std::invalid_argument.
class Sequence final : public OLT::WeakComponent<Sequence, Formatted, Tavi::IRenderableCutlistProvider,
                                                 Quor::ITrackGroup, Quor::ITrackList, Quor::ISourceSequence>
{
public:
    static SequenceRef Create(const VideoFormat& inFormat) { return OLT::Create<Sequence>(inFormat); }

    explicit Sequence(const VideoFormat& inFormat);
    ~Sequence() override;

    /// On top of the others.
    TrackID AddTrack();
    TrackRef GetTrack(TrackID inTrack) const;
    void SetTrackHidden(TrackID inTrack, bool inHidden);

    ClipID AddClip(TrackID inTrack, const Clip& inClip);
    void EditClip(ClipID inClip, const std::function<void(Clip&)>& inEdit);
    void RemoveClip(ClipID inClip);
    ClipItemRef GetClipItem(ClipID inClip) const;

    /// To the end of the last clip.
    TickTime GetDuration() const;

    /// The medium shows that range of the cutlist or the node with the given hash, for as long as there is one.
    void AddPreview(const Guid& inHash, const TimeRange& inRange, const MediaRef& inMedia, PreviewGrade inGrade);

    /// Something to render: the cameras of the track's multicam clips as they are now, side by side.
    Quor::VideoFormatRef CreateMulticamMonitor(TrackID inTrack, const Tavi::CameraSelectionMap& inSelection,
                                               bool inShowProgram, bool inRecording = false);

    /// Tells every sequence that plays the medium that its modification ID has changed.
    static void NoteMediaChanged(const MediaRef& inMedia);

    FrameRate GetFrameRate() const override { return Formatted::GetFrameRate(); }
    std::vector<Quor::TrackRef> GetTracks() const override;
    Quor::TrackGroupRef GetTrackGroup(const Guid& inMediaType) override;

    /// These always wait for a build on another thread.
    Tavi::CutlistRef GetCutlist(const OLT::ImmutableString& inName, bool inWait) override;
    Tavi::CutlistRef GetCutlistWithPreviews(const OLT::ImmutableString& inName, bool inWait) override;
    Tavi::CutlistRef GetCutlistWithFinalPreviews(const OLT::ImmutableString& inName, bool inWait) override;

private:
    struct PlacedClip
    {
        TrackRef mTrack;
        ClipItemRef mItem;
    };

    struct Previews
    {
        struct Overlay
        {
            Tavi::CutlistRef mBase;
            Tavi::CutlistRef mWithPreviews;
        };

        Tavi::PreviewMap mEntries;
        std::map<OLT::ImmutableString, Overlay> mOverlays;
    };

    /// The identity of a medium, or of the sequence that it nests.
    using SourceID = const OLT::OLTUnknown*;
    static std::vector<SourceID> GetSourceIDs(const Clip& inClip);

    PlacedClip MakeClip(const TrackRef& inTrack, ClipID inID, const Clip& inClip);
    void Place(const PlacedClip& inClip);
    void NoteEdit(const Track& inTrack, const TimeRange& inRange);
    static void NoteSourceChanged(SourceID inSource);
    Tavi::CutlistRef Overlay(Previews& ioPreviews, const OLT::ImmutableString& inName);

    std::vector<TrackRef> mTracks;
    std::map<ClipID, PlacedClip> mClips;
    std::map<SourceID, std::set<ClipID>> mClipsBySource;
    ClipID mLastClipID = 0;
    bool mIsTellingUsers = false; ///< Ends the telling when sequences nest each other.
    CutlistKeeper mCutlists{&Tavi::IRenderableCutlistFactory::CreateTrackGroupCutlistForRanges};
    Previews mAllPreviews;
    Previews mFinalPreviews;
};

/// A sequence as the medium of a clip. It holds the sequence, so a sequence that is nested in itself lives until that
/// clip is removed.
MediaRef Nest(const SequenceRef& inSequence);

/// The same with the sequence's tracks as cameras, of which the one with that index shows.
MediaRef NestAsMulticam(const SequenceRef& inSequence, std::uint64_t inSelectedCamera);

} // namespace Host
