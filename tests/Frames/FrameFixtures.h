/*
 * Gives the frame tests their common render params and three ways to wrap or mark a painted
 * picture. Shared forbids drawing into a frame, OfAnySize makes it claim every size, and
 * Unreadable also takes its pixels away. The last two wrap the picture in a ForeignFrame, which
 * answers most questions from that picture and ignores attempts to change it.
 */
#pragma once

#include "Frames/FrameConform.h"
#include "OLT/Component.h"
#include "Support/Pictures.h"

namespace Testing
{

using namespace Korv;

inline constexpr PixelFormat kBGRA = kPixelFormat_BGRA_4444_8u;
inline constexpr PixelFormat kUYVY = kPixelFormat_UYVY_422_8u_709;

// Source size equals render size, pixels are square and both qualities are high. The fields not
// named here, such as the field type and field number, keep their defaults until a test sets them.
inline CutlistRenderParams ParamsOfSize(std::uint32_t inWidth, std::uint32_t inHeight)
{
    return {.mWidth = inWidth,
            .mHeight = inHeight,
            .mPixelAspectRatio = kPixelAspectRatio_Square,
            .mPixelFormat = kBGRA,
            .mAlternateRenderQuality = kRenderQuality_High,
            .mRenderQuality = kRenderQuality_High,
            .mSourceWidth = inWidth,
            .mSourceHeight = inHeight};
}

// Marks the caller's own frame and returns it, with no copy made, so every other reference to that
// frame sees it as shared from then on.
inline VideoFrameRef Shared(VideoFrameRef inFrame)
{
    inFrame->MarkShared();
    return inFrame;
}

/// A frame such as a host's decoder may give: it claims to serve any size, and its pixels may be beyond reading.
class ForeignFrame final
    : public OLT::Component<ForeignFrame, Tavi::IVideoFrame, Tavi::IVideoFrameAddressable, Tavi::IVideoFrameRowBytes>
{
public:
    // The picture must not be null, as the getters below use it without checking.
    ForeignFrame(VideoFrameRef inPicture, bool inIsReadable) : mPicture(std::move(inPicture)), mIsReadable(inIsReadable)
    {
    }

    Rect GetBounds() const override { return mPicture->GetBounds(); }
    // Disagrees with GetBounds on purpose: the true size stays visible there while every size is
    // accepted here.
    bool HasBounds(const Rect&) const override { return true; }
    PixelAspectRatio GetPixelAspectRatio() const override { return mPicture->GetPixelAspectRatio(); }
    void SetPixelAspectRatio(PixelAspectRatio) override {}
    PixelFormat GetPixelFormat() const override { return mPicture->GetPixelFormat(); }
    FieldType GetFieldType() const override { return mPicture->GetFieldType(); }
    // Ignored, so a field type has to be set on the picture before it is wrapped.
    void SetFieldType(FieldType) override {}
    AlphaChannel GetAlphaChannel() const override { return mPicture->GetAlphaChannel(); }
    void SetAlphaChannel(AlphaChannel) override {}
    Result CreateSimilarFrame(VideoFrameRef& outFrame) const override { return mPicture->CreateSimilarFrame(outFrame); }
    bool GetAttachedValue(AttachedValue&) const override { return false; }
    void SetAttachedValue(const AttachedValue&) override {}
    bool IsAlphaInUse() const override { return true; }
    void NotifyAlphaChanged() override {}
    void NotifyOpaque() override {}
    Rect GetVisibleArea() const override { return GetBounds(); }
    Point GetOriginOffset() const override { return Tavi::kNoOriginOffset; }
    void SetOriginOffset(Point) override {}
    bool IsShared() const override { return true; }
    void MarkShared() override {}
    std::int32_t GetRenderMilliseconds() const override { return 0; }
    void SetRenderMilliseconds(std::int32_t) override {}
    const std::uint8_t* GetBaseAddress() const override
    {
        // A null address is how a failed read shows itself; size, format and row bytes are still
        // answered.
        return mIsReadable ? Nilo::ReadPixels(mPicture).mBase : nullptr;
    }
    std::uint8_t* GetWritableBaseAddress() override { return nullptr; }
    std::int32_t GetRowBytes() const override { return Nilo::ReadPixels(mPicture).mRowBytes; }
    // Rows of the two fields alternate, so field 0 starts at row 0 and field 1 at row 1.
    std::int32_t GetFieldFirstRow(std::uint32_t inFieldIndex) const override { return inFieldIndex; }

private:
    VideoFrameRef mPicture;
    bool mIsReadable;
};

inline VideoFrameRef OfAnySize(VideoFrameRef inPicture)
{
    return OLT::Create<ForeignFrame>(std::move(inPicture), true);
}

inline VideoFrameRef Unreadable(VideoFrameRef inPicture)
{
    return OLT::Create<ForeignFrame>(std::move(inPicture), false);
}

} // namespace Testing
