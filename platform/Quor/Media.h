#pragma once

#include "OLT/ParamColor.h"
#include "Quor/VideoSource.h"

#include <array>

namespace Quor
{

using Tavi::kMediaType_Video;

inline constexpr Guid kPreviewItemInterfaceID{"7F8451CE-D092-458E-B29B-E4E3E88B0916"};
inline constexpr Guid kPreviewItemDurationInterfaceID{"228373CE-7619-4BB3-9BF3-15832B224C68"};
inline constexpr Guid kPreviewFileInterfaceID{"95A86AEC-2884-4DDA-8B60-777C1551CECB"};
inline constexpr Guid kHostRollCrawlInterfaceID{"D8D32C65-DAE4-4E11-8E7F-5113641A2C18"};

enum OnlineState : std::uint32_t
{
    kOnlineState_Offline = 0,
    kOnlineState_Pending = 1,
    kOnlineState_Online = 2
};

namespace Deprecated
{

class IMediaInfo;

/// A medium's video as the editor interprets it, which may differ from what its source says. The object also answers
/// IStream and ISequenceVideoFormat. A rendered preview is such a stream too.
class IVideoStream : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IVideoStream> kInterfaceID{kPreviewItemInterfaceID};

    /// With pulldown removed, the film's rate.
    virtual FrameRate GetFrameRate() const = 0;
    virtual Rect GetBounds() const = 0;
    virtual AlphaChannel GetAlphaChannel() const = 0;
    virtual bool GetIgnoreAlpha() const = 0;
    virtual bool GetInvertAlpha() const = 0;
    virtual OLT::MatteColor GetMatteColor() const = 0;
    virtual bool GetRemovePulldown() const = 0;
    virtual bool HasPulldown() const = 0;
    virtual PixelAspectRatio GetPixelAspectRatio() const = 0;
    virtual FieldType GetFieldType() const = 0;
    virtual Tavi::BinaryData GetOpaqueData() const = 0;
    virtual ColorProfile GetColorProfile() const = 0;
    virtual bool IsStill() const = 0;

    /// Whether a change of speed takes an interlaced stream field by field. It does unless the stream only suppresses
    /// it.
    virtual bool PrefersFieldInterpolation() const { return false; }
    virtual bool SuppressesFieldInterpolation() const { return false; }
};

/// An imported file, or whatever stands in for one.
class IMedia : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IMedia> kInterfaceID{kPreviewFileInterfaceID};

    virtual std::u16string GetInstanceString() const = 0;
    virtual bool IsDraft() const = 0;
    virtual OnlineState GetOnlineState() const = 0;

    /// Null when the medium has no stream of that type.
    virtual OLT::UnknownRef GetStream(const Guid& inMediaType) const = 0;

    /// True while a medium that is online is still being imported.
    virtual bool IsImportPending() const = 0;
    virtual Tavi::BinaryData GetPrivateData() const = 0;
    virtual std::uint64_t GetStreamGroup() const = 0;
    virtual TickTime GetStartTimecodeOffset() const = 0;

    /// Tells a pending medium that its frames are being asked for, so that the host can import it first.
    virtual void SetUrgent(bool inUrgent) = 0;
};

} // namespace Deprecated

using VideoStreamRef = OLT::InterfaceRef<Deprecated::IVideoStream>;
using MediaRef = OLT::InterfaceRef<Deprecated::IMedia>;

/// What ties a stream of any type to its medium and its reader.
class IStream : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IStream> kInterfaceID{kPreviewItemDurationInterfaceID};

    /// The rate of the frames as they are stored, with pulldown removed if the stream removes it.
    virtual FrameRate GetNativeFrameRate() const = 0;

    /// True when the editor plays the frames at another rate than that.
    virtual bool IsRateScaled() const { return false; }

    /// Of a video stream it answers Deprecated::IVideoSource. Null while the medium is not online.
    virtual Tavi::SourceRef GetStreamSource() const = 0;
    virtual MediaRef GetSourceObject() const = 0;
    virtual TickTime GetDuration() const = 0;
};

/// The medium's video stream; null without either.
VideoStreamRef GetVideoStream(const MediaRef& inMedia);

/// The stream's reader; null without either.
VideoSourceRef GetVideoSource(const VideoStreamRef& inStream);

/// Base64, as node properties hold bytes.
std::string EncodeBinaryDataToUTF8String(std::span<const std::uint8_t> inBytes);

struct RollCrawlInfo
{
    std::array<bool, 4> mFlags{};
    std::array<std::uint32_t, 5> mValues{};
};

/// Answered by the source of a title that rolls or crawls.
class IHostRollCrawl : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IHostRollCrawl> kInterfaceID{kHostRollCrawlInterfaceID};

    virtual bool IsRollCrawl() const = 0;
    virtual Result QueryRollCrawlInfo(const Tavi::BinaryData& inPrivateData, RollCrawlInfo& outInfo) const = 0;
    virtual Result DrawRollCrawlFrame(const Tavi::BinaryData& inPrivateData, const Tavi::VideoFrameRef& inFrame,
                                      std::uint32_t inValue) const = 0;
};

/// Answered by a node that renders a preview.
class IPreviewNode : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IPreviewNode> kInterfaceID{Guid("EF42CA5E-2B9D-4041-B113-DD912B18B1FB")};

    virtual Result GetPreviewMedia(MediaRef& outMedia) const = 0;
};

} // namespace Quor
