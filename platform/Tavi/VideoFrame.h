#pragma once

#include "Tavi/MediaTypes.h"

#include <array>

namespace Tavi
{

class IVideoFrame;
using VideoFrameRef = OLT::InterfaceRef<IVideoFrame>;

/// The origin offset of a frame that has none.
inline constexpr Point kNoOriginOffset{-1, -1};

/// A picture. Once it carries the shared mark others may be reading it, and only the mark, the render time and the
/// remembered alpha answer may still be written.
class IVideoFrame : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IVideoFrame> kInterfaceID{Guid("2E5A9C17-84D3-4F60-B7A2-6C1D09E3F845")};

    using AttachedValue = std::array<std::uint8_t, 16>;

    virtual Rect GetBounds() const = 0;

    /// Whether the frame can be presented at that size. A frame in memory can at its bounds only.
    virtual bool HasBounds(const Rect& inBounds) const = 0;

    virtual PixelAspectRatio GetPixelAspectRatio() const = 0;
    virtual void SetPixelAspectRatio(PixelAspectRatio inRatio) = 0;
    virtual PixelFormat GetPixelFormat() const = 0;
    virtual FieldType GetFieldType() const = 0;
    virtual void SetFieldType(FieldType inType) = 0;
    virtual AlphaChannel GetAlphaChannel() const = 0;
    virtual void SetAlphaChannel(AlphaChannel inAlpha) = 0;

    /// A new frame of this one's format, size, aspect ratio, field type and alpha kind, with its pixels not set.
    virtual Result CreateSimilarFrame(VideoFrameRef& outFrame) const = 0;

    /// False when the frame carries none.
    virtual bool GetAttachedValue(AttachedValue& outValue) const = 0;
    virtual void SetAttachedValue(const AttachedValue& inValue) = 0;

    /// True when some pixel is not opaque. The answer is remembered until the pixels are next handed out for writing.
    virtual bool IsAlphaInUse() const = 0;

    /// Called after the pixels were changed in place: forgets the remembered answer.
    virtual void NotifyAlphaChanged() = 0;

    /// Called by a writer that knows that it left every pixel opaque: spares the next reader a scan.
    virtual void NotifyOpaque() = 0;

    /// True when the remembered answer is that every pixel is opaque. It never scans.
    virtual bool IsKnownOpaque() const { return false; }

    /// The part outside which nothing shows, the bounds when nothing smaller is known, all zero when nothing shows.
    virtual Rect GetVisibleArea() const = 0;

    /// Where the render area starts in a frame that is larger than it, from the bottom left.
    virtual Point GetOriginOffset() const = 0;
    virtual void SetOriginOffset(Point inOffset) = 0;

    virtual bool IsShared() const = 0;
    virtual void MarkShared() = 0;

    virtual std::int32_t GetRenderMilliseconds() const = 0;
    virtual void SetRenderMilliseconds(std::int32_t inMilliseconds) = 0;
};

/// The first row in memory. Whether that is the top or the bottom of the picture is the pixel format's.
class IVideoFrameAddressable : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IVideoFrameAddressable> kInterfaceID{
        Guid("91D4F2B8-3C7E-4A15-8D60-E2B75A0C9F31")};

    virtual const std::uint8_t* GetBaseAddress() const = 0;

    /// Forgets the remembered alpha answer.
    virtual std::uint8_t* GetWritableBaseAddress() = 0;
};

class IVideoFrameRowBytes : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IVideoFrameRowBytes> kInterfaceID{Guid("5F83B6D0-E941-47AC-92F5-0A4C8D1E7B62")};

    virtual std::int32_t GetRowBytes() const = 0;

    /// The row in memory, 0 or 1, on which the field that is first (index 0) or second (index 1) in time starts.
    virtual std::int32_t GetFieldFirstRow(std::uint32_t inFieldIndex) const = 0;
};

} // namespace Tavi
