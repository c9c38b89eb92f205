#pragma once

#include "Quor/Effect.h"
#include "Quor/Media.h"
#include "Quor/Sequence.h"
#include "Tavi/TimeTransform.h"

#include <optional>

/// A clip and the way from it to its medium. Clip time is what is left of media time after speed and reverse.
namespace Quor
{

inline constexpr Guid kClipItemInterfaceID{"E8035A1F-A95C-40F6-AD36-065DDF89F4D2"};
inline constexpr Guid kMediaItemInterfaceID{"C8C4F0D8-B583-4F64-83AE-208E8D5BC09C"};
inline constexpr Guid kMediaDurationInterfaceID{"FC43A200-2BA6-4E99-A642-3A9B538CD72D"};
inline constexpr Guid kMarkerOwnerInterfaceID{"9C2DBDB3-70DE-425E-A289-6A80A0D4CBD3"};
inline constexpr Guid kMulticamSourceInterfaceID{"974F6731-3306-4C5E-B331-322F3CC53E3F"};
inline constexpr Guid kPreviewSourceInterfaceID{"26C283B3-478F-40F8-8526-72D8154B77E9"};
inline constexpr Guid kPreviewSourceDurationInterfaceID{"227895D9-055B-421D-9CE9-F3DEBB191F42"};

enum ScaleToFramePolicy : std::uint32_t
{
    kScaleToFrame_KeepSize = 0,
    kScaleToFrame_Fit = 1,
    kScaleToFrame_Fill = 2,
    kScaleToFrame_Stretch = 3
};

enum HoldSetting : std::uint32_t
{
    kHold_None = 0,
    kHold_InPoint = 1,
    kHold_OutPoint = 2,
    kHold_Marker = 3 ///< At the marker named "0".
};

/// How a clip treats the fields of its medium. Whatever is chosen, an interlaced medium in a progressive sequence is
/// always deinterlaced: each frame shows one field, rebuilt to the full height.
enum FieldProcessing : std::uint32_t
{
    kFieldProcessing_None = 0, ///< The fields are kept, in the sequence's order.
    /// Two frames in a row become the two fields of one: the clip plays at twice its speed.
    kFieldProcessing_InterlaceConsecutive = 1,
    /// An interlaced medium is deinterlaced in an interlaced sequence too.
    kFieldProcessing_AlwaysDeinterlace = 2,
    /// Every frame is filtered vertically, so that thin lines do not flicker on an interlaced display.
    kFieldProcessing_RemoveFlicker = 3
};

/// What a clip plays. Also answers ISequenceVideoFormat, and either IFileMediaSource or IMulticamSource.
class IMediaSource : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IMediaSource> kInterfaceID{kPreviewSourceDurationInterfaceID};

    virtual TickTime GetDuration() const = 0;

    /// The part of the file that counts, when it is not all of it. Media time 0 is its start.
    virtual std::optional<TimeRange> GetContentRange() const = 0;
};

using MediaSourceRef = OLT::InterfaceRef<IMediaSource>;

/// An imported medium, or a rendered preview.
class IFileMediaSource : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IFileMediaSource> kInterfaceID{kPreviewSourceInterfaceID};

    virtual MediaRef GetMedia() const = 0;
};

/// A nested sequence. When it is a multicam source its tracks are cameras, of which one shows.
class IMulticamSource : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IMulticamSource> kInterfaceID{kMulticamSourceInterfaceID};

    virtual SequenceRef GetSequence() const = 0;
    virtual bool IsMulticam() const = 0;
    virtual std::uint64_t GetSelectedTrack() const = 0;
};

class ITimeRemapping : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<ITimeRemapping> kInterfaceID{Guid("47E9B1C6-8A30-4D52-B9E7-2F6C05D3A81B")};

    virtual bool IsTimeRemappingOff() const = 0;
    virtual ParameterRef GetTimeRemapParameter() const = 0;

    /// Applied after speed and reverse.
    virtual Tavi::TimeTransformRef GetTimeRemapTransform() const = 0;
};

/// The timing of a clip. Also answers IMediaItem, and may answer IMarkerOwner.
class IClipSource : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IClipSource> kInterfaceID{kMediaDurationInterfaceID};

    /// The grid of clip time.
    virtual FrameRate GetFrameRate() const = 0;

    /// Positive, also when the clip plays backwards.
    virtual double GetSpeed() const = 0;
    virtual bool IsBackwards() const = 0;
    virtual OLT::InterfaceRef<ITimeRemapping> GetTimeRemapping() const = 0;

    /// In clip time.
    virtual TickTime GetInPoint() const = 0;
    virtual TickTime GetMediaInPoint() const = 0;

    /// How far the clip can be drawn out beyond its end.
    virtual TickTime GetExtensionLimit() const = 0;
    virtual TickTime GetMediaOutPoint() const = 0;

    /// The length of the whole medium in clip time: as far as it plays, and as far as it can be placed on a track.
    virtual TickTime GetClipDuration() const = 0;
    virtual TickTime GetDuration() const = 0;
    virtual MediaSourceRef GetMediaSource() const = 0;

    /// From the time since the in point to media time. May be null.
    virtual Tavi::TimeTransformRef GetMarkerTimeTransform() const = 0;
};

using ClipSourceRef = OLT::InterfaceRef<IClipSource>;

/// How a clip shows its medium. Also answers IClipSource.
class IMediaItem : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IMediaItem> kInterfaceID{kMediaItemInterfaceID};

    virtual Rect GetBounds() const = 0;
    virtual PixelAspectRatio GetPixelAspectRatio() const = 0;
    virtual FieldType GetFieldType() const = 0;
    virtual ScaleToFramePolicy GetScaleToFramePolicy() const = 0;
    virtual HoldSetting GetHoldSetting() const = 0;
    virtual bool GetHoldFilters() const = 0;
    virtual bool GetHoldDeinterlace() const = 0;
    virtual bool GetReverseFieldDominance() const = 0;
    virtual FieldProcessing GetFieldProcessing() const = 0;
    virtual bool GetFrameBlend() const = 0;
    virtual bool IsAdjustmentLayer() const = 0;
};

using MediaItemRef = OLT::InterfaceRef<IMediaItem>;

class IMarkerOwner : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IMarkerOwner> kInterfaceID{kMarkerOwnerInterfaceID};

    /// The marker's clip time.
    virtual std::optional<TickTime> FindMarker(std::u16string_view inName) const = 0;
};

class IClip : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IClip> kInterfaceID{Guid("E16A8F42-D7B3-4905-8C2E-A45F31B09D76")};

    virtual ClipSourceRef GetSource() const = 0;

    /// The effects of the item that the clip was cut from. They are applied before the clip's own.
    virtual EffectList GetSourceItemEffectList() const = 0;

    /// The clip as it plays the video stream with that label; null when there is no such stream.
    virtual MediaItemRef GetMediaItemOfStream(const OLT::ImmutableString& inLabel) const = 0;
};

using ClipRef = OLT::InterfaceRef<IClip>;

class IClipItem : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IClipItem> kInterfaceID{kClipItemInterfaceID};

    virtual ClipRef GetClip() const = 0;
    virtual bool IsDisabled() const = 0;
    virtual bool IsMuted() const = 0;

    /// Null or an ITransition. The transition between two clips is one object, given by both.
    virtual OLT::UnknownRef GetHeadTransition() const = 0;
    virtual OLT::UnknownRef GetTailTransition() const = 0;
};

using ClipItemRef = OLT::InterfaceRef<IClipItem>;

} // namespace Quor
