#pragma once

#include "Quor/VideoFormat.h"
#include "Tavi/BinaryData.h"
#include "Tavi/Source.h"
#include "Tavi/VideoFrame.h"

namespace Quor
{

/// What a read can fail with, besides the general codes.
inline constexpr Result kSourceResult_FrameNotAvailable = OLT::MakeResult(0xA0070075);
inline constexpr Result kSourceResult_UseCopyingRead = OLT::MakeResult(0xA0070077);
inline constexpr Result kSourceResult_MediaPending = OLT::MakeResult(0xA0070078);

/// The form in which a frame is asked for.
struct SourceFrameFormat
{
    PixelFormat mPixelFormat = kPixelFormat_Any;
    Rect mBounds{};
    PixelAspectRatio mPixelAspectRatio = kPixelAspectRatio_Any;
    FieldType mFieldType = kFieldType_Any;
    RenderQuality mRenderQuality = kRenderQuality_High;
};

/// Everything that names one frame of a source.
struct SourceFrameRequest
{
    TickTime mTime{};
    SourceFrameFormat mFormat{};
    Tavi::BinaryData mStreamData{};
    ColorProfile mColorProfile{};
};

/// The settings of a copying read.
struct SourceFillRequest
{
    TickTime mTime{};
    Tavi::BinaryData mStreamData{};
    TickTime mClipIn{};
    TickTime mClipOut{};
    RenderQuality mRenderQuality = kRenderQuality_High;
    FieldType mFieldType = kFieldType_Progressive;
    bool mDeinterlace = false;
    bool mIgnoreAlpha = false;
    bool mInvertAlpha = false;
    bool mRemovePulldown = false;
    double mSpeed = 0;
};

enum class ReadMode
{
    Read,
    OnlyIfAtHand ///< Never reads or decodes: the render queue polls with it on its one serial thread.
};

namespace Deprecated
{

/// Reads the frames of one video stream, on several threads at once. The object also answers Tavi::ISource. The
/// operations with a body are those that an ordinary source has no reason to answer otherwise.
class IVideoSource : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IVideoSource> kInterfaceID{Guid("43AE9645-7D91-46A0-89D5-D740809F53C3")};

    virtual FrameRate GetFrameRate() const = 0;
    virtual Rect GetBounds() const = 0;

    /// The sizes that it can deliver in a format without scaling.
    virtual std::uint32_t GetFrameSizeCount(PixelFormat) const { return 1; }
    virtual Rect GetFrameSize(PixelFormat, std::uint32_t) const { return GetBounds(); }

    virtual PixelAspectRatio GetPixelAspectRatio() const = 0;
    virtual FieldType GetFieldType() const = 0;
    virtual FieldType GetStreamFieldType() const { return GetFieldType(); }
    virtual AlphaChannel GetAlphaChannel() const = 0;
    virtual bool IsStillImage() const { return false; }

    /// Both append: the formats that it renders, and those in which its stored frames can be passed on untouched.
    virtual void GetPixelFormats(PixelFormatList& ioFormats) const = 0;
    virtual void GetPassThroughPixelFormats(PixelFormatList&) const {}

    virtual std::uint32_t GetVideoSubtype() const { return 0; }

    /// True when frames exist at any time, not only on a grid.
    virtual bool IsContinuousTime() const { return false; }

    /// The copying read: draws the frame into the caller's, at that frame's size and format.
    virtual Result FillVideoFrame(const SourceFillRequest& inRequest, const Tavi::VideoFrameRef& inDestination) = 0;

    /// The handing-over read. A source that keeps what it hands out sets the shared mark on it.
    virtual Result GetVideoFrame(const SourceFrameRequest& inRequest, ReadMode inMode,
                                 Tavi::VideoFrameRef& outFrame) = 0;

    /// True when the reader must deinterlace the native frame itself.
    virtual bool RequiresDeinterlace() const { return false; }
    virtual bool HasPulldown() const { return GetPulldownCadence() != kPulldownCadence_None; }
    virtual PulldownCadence GetPulldownCadence() const { return kPulldownCadence_None; }

    /// True when the handing-over read, and with it prefetching, works for a stream with this data.
    virtual bool AcceptsStreamData(const Tavi::BinaryData&) const { return true; }

    /// Changes the format into the one that a read would deliver.
    virtual Result GetFormatDescription(TickTime inTime, SourceFrameFormat& ioFormat,
                                        const Tavi::BinaryData& inStreamData) const = 0;

    /// The frame's key in the frame cache, or null when it has none. A source reads through the cache under this key:
    /// that is how a prefetched frame reaches the render, which only asks the source again.
    virtual Guid GetFrameID(const SourceFrameRequest& inRequest) const = 0;

    /// Differs between any two media, and between two states of one: it is all that tells them apart in a node hash.
    virtual Guid GetModificationID() const = 0;

    /// True when a frame's ID can change while the modification ID does not, so that frame hashes must include it.
    virtual bool HasVolatileFrames() const { return false; }

    /// Held while a prefetch is open, for a source that keeps resources ready meanwhile.
    virtual std::shared_ptr<void> GetPrefetchToken() { return nullptr; }
};

} // namespace Deprecated

using VideoSourceRef = OLT::InterfaceRef<Deprecated::IVideoSource>;

/// A source that reads ahead by itself. A finished read leaves its frame in the frame cache.
class IAsyncVideoReader : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IAsyncVideoReader> kInterfaceID{Guid("41B7A3D3-1B0F-4317-AC0A-93CE19CF2AD5")};

    virtual bool IsAsyncReadAvailable() const = 0;
    virtual Result StartAsyncRead(const SourceFrameRequest& inRequest) = 0;
    virtual Result CancelAsyncRead(const SourceFrameRequest& inRequest) = 0;

    /// False when the read has timed out.
    virtual bool ContinueWaitingForAsyncRead(const SourceFrameRequest& inRequest, double inSecondsWaited) = 0;
};

} // namespace Quor
