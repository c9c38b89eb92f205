#pragma once

#include "OLT/Component.h"
#include "Quor/VideoFormat.h"

/// A small editing back end: the least that a host must offer the rendering library.
namespace Host
{

using namespace Tavi::Vocabulary;

struct VideoFormat
{
    std::uint32_t mWidth = 1920;
    std::uint32_t mHeight = 1080;
    FrameRate mFrameRate = kFrameRate_Video25;
    FieldType mFieldType = kFieldType_Progressive;
    PixelAspectRatio mPixelAspectRatio = kPixelAspectRatio_Square;

    constexpr bool operator==(const VideoFormat&) const = default;
    constexpr Rect GetBounds() const { return Rect::OfSize(mWidth, mHeight); }
    constexpr TickTime Frames(std::int64_t inCount) const { return {inCount, mFrameRate}; }
};

/// The base of an object that has a video format for good.
class Formatted : public Quor::ISequenceVideoFormat
{
public:
    using Interfaces = OLT::InterfaceList<Quor::ISequenceVideoFormat>;

    explicit Formatted(const VideoFormat& inFormat) : mFormat(inFormat) {}

    const VideoFormat& GetFormat() const { return mFormat; }

    Rect GetBounds() const override { return mFormat.GetBounds(); }
    PixelAspectRatio GetPixelAspectRatio() const override { return mFormat.mPixelAspectRatio; }
    FieldType GetFieldType() const override { return mFormat.mFieldType; }
    FrameRate GetFrameRate() const override { return mFormat.mFrameRate; }

private:
    const VideoFormat mFormat;
};

} // namespace Host
