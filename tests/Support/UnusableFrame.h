/*
 * Gives a frame that describes itself like an ordinary one but has no pixels behind it: the
 * addresses are null and the row bytes are 0. The setters and notifications do nothing, so its
 * answers depend only on the bounds given at construction and on the two public flags, which a
 * test sets directly.
 */
#pragma once

#include "OLT/Component.h"
#include "Tavi/VideoFrame.h"

namespace Testing
{

using namespace Tavi::Vocabulary;

/// A frame in a format that no image routine takes, so that whatever reads or writes it fails.
class UnusableFrame final
    : public OLT::Component<UnusableFrame, Tavi::IVideoFrame, Tavi::IVideoFrameAddressable, Tavi::IVideoFrameRowBytes>
{
public:
    explicit UnusableFrame(Rect inBounds = Rect::OfSize(16, 12)) : mBounds(inBounds) {}

    Rect GetBounds() const override { return mBounds; }
    bool HasBounds(const Rect& inBounds) const override { return inBounds == mBounds; }
    PixelAspectRatio GetPixelAspectRatio() const override { return kPixelAspectRatio_Square; }
    void SetPixelAspectRatio(PixelAspectRatio) override {}
    PixelFormat GetPixelFormat() const override { return Make4444Format("none", kPixelProperty_10Bit); }
    FieldType GetFieldType() const override { return kFieldType_Progressive; }
    void SetFieldType(FieldType) override {}
    AlphaChannel GetAlphaChannel() const override { return kAlphaChannel_None; }
    void SetAlphaChannel(AlphaChannel) override {}
    // Fails without touching the output, so code that wants a matching frame to copy into must
    // handle that as well.
    Result CreateSimilarFrame(Tavi::VideoFrameRef&) const override { return kResultFail; }
    bool GetAttachedValue(AttachedValue&) const override { return false; }
    void SetAttachedValue(const AttachedValue&) override {}
    bool IsAlphaInUse() const override { return mIsAlphaInUse; }
    // Stays false even while mIsAlphaInUse is false, so a caller cannot conclude from this answer
    // that alpha may be ignored.
    bool IsKnownOpaque() const override { return false; }
    void NotifyAlphaChanged() override {}
    void NotifyOpaque() override {}
    Rect GetVisibleArea() const override { return GetBounds(); }
    Point GetOriginOffset() const override { return Tavi::kNoOriginOffset; }
    void SetOriginOffset(Point) override {}
    bool IsShared() const override { return mIsShared; }
    // Sharing the frame does not change what IsShared answers; only writing mIsShared does.
    void MarkShared() override {}
    std::int32_t GetRenderMilliseconds() const override { return 0; }
    void SetRenderMilliseconds(std::int32_t) override {}

    // Null although the bounds are not empty, so a caller cannot infer from the size that there
    // are pixels to address.
    const std::uint8_t* GetBaseAddress() const override { return nullptr; }
    std::uint8_t* GetWritableBaseAddress() override { return nullptr; }
    std::int32_t GetRowBytes() const override { return 0; }
    std::int32_t GetFieldFirstRow(std::uint32_t) const override { return 0; }

    /// So that it must be copied before it is drawn on.
    bool mIsShared = false;
    bool mIsAlphaInUse = false;

private:
    const Rect mBounds;
};

} // namespace Testing
