#pragma once

#include "OLT/ImmutableString.h"
#include "Quor/VideoFormat.h"

/// The back end's sequences, as the cutlist builders walk them. They must hold still for the length of a build.
namespace Quor
{

inline constexpr Guid kTrackGroupInterfaceID{"E602A75B-E7E2-47D8-BCA9-A9BF7E72D2FC"};
inline constexpr Guid kTrackListInterfaceID{"CA40C1B8-DB43-4842-94DF-E6B80FAFAF87"};
inline constexpr Guid kTrackInterfaceID{"F68DCD82-8805-11D5-AF2D-9BFA89D4DDD4"};
inline constexpr Guid kTrackStateInterfaceID{"097F6201-99AE-11D5-84F2-8CF14BDE7040"};
inline constexpr Guid kTrackItemListInterfaceID{"2917B008-6311-47BE-B3DD-21DF65B53E78"};
inline constexpr Guid kTrackItemInterfaceID{"064EC681-9BA6-11D5-AF2D-9CA32C7D6164"};
inline constexpr Guid kTimeSpanInterfaceID{"6A15D902-8739-11D5-AF2D-9B7855AD8974"};

/// Where a clip or a transition lies in its sequence.
class ITimeSpan : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITimeSpan> kInterfaceID{kTimeSpanInterfaceID};

    virtual TickTime GetStart() const = 0;
    virtual TickTime GetEnd() const = 0;

    TimeRange GetRange() const { return {GetStart(), GetEnd()}; }
};

/// A clip on a track also answers ITimeSpan and IClipItem, and may answer ISequenceVideoFormat with its sequence's.
class ITrackItem : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITrackItem> kInterfaceID{kTrackItemInterfaceID};

    virtual bool IsValid() const = 0;
    virtual TickTime GetStart() const = 0;
    virtual TickTime GetEnd() const = 0;
};

using TrackItemRef = OLT::InterfaceRef<ITrackItem>;

class ITrackItemList : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITrackItemList> kInterfaceID{kTrackItemListInterfaceID};

    /// The track's clips, in time order.
    virtual std::vector<TrackItemRef> GetItems() const = 0;
};

class ITrackState : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITrackState> kInterfaceID{kTrackStateInterfaceID};

    /// From 1.
    virtual std::uint32_t GetTrackID() const = 0;
    virtual bool IsHidden() const = 0;
};

/// Also answers ITrackState, and may answer ITrackItemList, ISequenceVideoFormat and the cutlist provider.
class ITrack : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITrack> kInterfaceID{kTrackInterfaceID};
};

using TrackRef = OLT::InterfaceRef<ITrack>;

class ITrackList : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITrackList> kInterfaceID{kTrackListInterfaceID};

    /// The bottom track first.
    virtual std::vector<TrackRef> GetTracks() const = 0;
    virtual FrameRate GetFrameRate() const = 0;
};

/// A sequence's tracks of one media type. Also answers ITrackList, ISequenceVideoFormat and the cutlist provider.
class ITrackGroup : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITrackGroup> kInterfaceID{kTrackGroupInterfaceID};
};

using TrackGroupRef = OLT::InterfaceRef<ITrackGroup>;

class ISourceSequence : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ISourceSequence> kInterfaceID{Guid("B3F07D25-1C94-4E6A-8F31-72D5A6E0C489")};

    /// Null when the sequence has no tracks of that type.
    virtual TrackGroupRef GetTrackGroup(const Guid& inMediaType) = 0;
};

using SequenceRef = OLT::InterfaceRef<ISourceSequence>;

} // namespace Quor
