/*
 * Answers the library's questions about a clip's timing and settings while it plays one medium.
 * ToMediaTime is the path from clip to media: it adds the in point, applies the speed, mirrors the
 * result for a backwards clip and lastly applies the time remapping. The media in and out points
 * and the marker transform all use it, so they agree with each other. Durations go the other way,
 * from the played length in media time back to clip time.
 */
#include "host/ClipSource.h"

namespace Host
{
namespace
{

class TimeRemapping final : public OLT::Component<TimeRemapping, Quor::ITimeRemapping, Tavi::ITimeTransform>
{
public:
    explicit TimeRemapping(const std::optional<Animated<double>>& inCurve) : mCurve(inCurve) {}

    bool IsTimeRemappingOff() const override { return !mCurve; }
    Quor::ParameterRef GetTimeRemapParameter() const override { return mCurve ? CreateParameter(*mCurve) : nullptr; }
    Tavi::TimeTransformRef GetTimeRemapTransform() const override
    {
        return const_cast<TimeRemapping*>(this)->GetSelf();
    }
    // The curve's value is in seconds and becomes ticks here. Without a curve the time passes
    // through unchanged.
    TickTime TransformTime(TickTime inTime) const override { return mCurve ? TickTime(mCurve->At(inTime)) : inTime; }

private:
    const std::optional<Animated<double>> mCurve;
};

/// From the time since a clip's in point to media time.
class InPointToMediaTime final : public OLT::Component<InPointToMediaTime, Tavi::ITimeTransform>
{
public:
    explicit InPointToMediaTime(std::function<TickTime(TickTime)> inMap) : mMap(std::move(inMap)) {}

    TickTime TransformTime(TickTime inTime) const override { return mMap(inTime); }

private:
    const std::function<TickTime(TickTime)> mMap;
};

class ClipSource final : public OLT::Component<ClipSource, Quor::IClipSource, Quor::IMediaItem, Quor::IMarkerOwner>
{
public:
    ClipSource(std::shared_ptr<const Clip> inClip, const MediaRef& inMedia, FrameRate inRate)
        : mClip(std::move(inClip)), mMedia(inMedia), mFormat(OLT::Require<Quor::ISequenceVideoFormat>(inMedia)),
          mRate(inRate), mRemapping(OLT::Create<TimeRemapping>(mClip->mTimeRemap))
    {
    }

    FrameRate GetFrameRate() const override { return mRate; }
    double GetSpeed() const override { return mClip->mSpeed; }
    bool IsBackwards() const override { return mClip->mBackwards; }
    OLT::InterfaceRef<Quor::ITimeRemapping> GetTimeRemapping() const override { return mRemapping; }
    TickTime GetInPoint() const override { return mClip->mInPoint; }
    TickTime GetMediaInPoint() const override { return ToMediaTime(kTime_Zero); }

    /// One frame past the last that is shown, also when the clip plays backwards.
    TickTime GetMediaOutPoint() const override
    {
        // Maps the start of the last frame and then adds one frame, rather than mapping the clip's
        // end. At speed 2 from in point 0, a clip of 10 frames ends on media frame 18, so this
        // gives 19 and not 20. Backwards, the result lies before the media in point.
        return ToMediaTime(mClip->mDuration.AddFrames(-1, mRate)).AddFrames(1, mRate);
    }

    TickTime GetExtensionLimit() const override
    {
        // What is left after the clip's end, in clip time: a duration of 100 frames, an in point
        // of 20 and a clip of 50 leave 30. A clip that runs past its medium gets zero, not a
        // negative time.
        return std::max(GetDuration() - GetInPoint() - mClip->mDuration, kTime_Zero);
    }
    TickTime GetDuration() const override { return GetClipDuration(); }

    // 100 frames at speed 2 last 50. A slow speed lengthens the result, hence the cap.
    TickTime GetClipDuration() const override { return std::min(GetPlayedLength() * (1 / GetSpeed()), kTime_Max); }

    MediaRef GetMediaSource() const override { return mMedia; }

    Tavi::TimeTransformRef GetMarkerTimeTransform() const override
    {
        // The input counts from the in point, so zero gives the media in point.
        return OLT::Create<InPointToMediaTime>(
            [self = const_cast<ClipSource*>(this)->GetSelf()](TickTime inTime) { return self->ToMediaTime(inTime); });
    }

    Rect GetBounds() const override { return mFormat->GetBounds(); }
    PixelAspectRatio GetPixelAspectRatio() const override { return mFormat->GetPixelAspectRatio(); }
    FieldType GetFieldType() const override { return mFormat->GetFieldType(); }
    Quor::ScaleToFramePolicy GetScaleToFramePolicy() const override { return mClip->mScalePolicy; }
    Quor::HoldSetting GetHoldSetting() const override { return mClip->mHold; }
    bool GetHoldFilters() const override { return mClip->mHoldFilters; }
    bool GetHoldDeinterlace() const override { return mClip->mHoldDeinterlace; }
    bool GetReverseFieldDominance() const override { return mClip->mReverseFieldDominance; }
    Quor::FieldProcessing GetFieldProcessing() const override { return mClip->mFieldProcessing; }
    bool GetFrameBlend() const override { return mClip->mFrameBlend; }
    bool IsAdjustmentLayer() const override { return mClip->mIsAdjustmentLayer; }

    std::optional<TickTime> FindMarker(std::u16string_view inName) const override
    {
        // The map's transparent comparison lets the view be looked up without building a string.
        const auto found = mClip->mMarkers.find(inName);
        return found == mClip->mMarkers.end() ? std::nullopt : std::optional(found->second);
    }

private:
    /// The length of what the speed plays, before time remapping, in media time: exact, unlike the clip duration.
    TickTime GetPlayedLength() const
    {
        // A remapping can make a medium last longer: if its last key is at 20 s and the medium has
        // 10 s, 20 s are played. Keys that end early do not shorten it. The curve must have at
        // least one key.
        const TickTime length = mClip->mTimeRemap ? mClip->mTimeRemap->GetKeys().back().mTime : kTime_Zero;
        return std::max(length, mMedia->GetDuration());
    }

    /// Backwards is the mirror of forwards: from the last tick, as forwards runs from the first.
    TickTime ToMediaTime(TickTime inSinceInPoint) const
    {
        // With in point 10 and speed 2, 5 frames on gives media frame 30. Backwards in a medium of
        // 100 frames, it gives the last tick of frame 69, the mirror of 30 when 0 mirrors 99.
        // Without the tick taken off, it would land on frame 70, and the first picture would lie
        // past the end.
        const TickTime played = (GetInPoint() + inSinceInPoint) * GetSpeed();
        return mRemapping->TransformTime(IsBackwards() ? GetPlayedLength() - kTime_OneTick - played : played);
    }

    // Must stay declared before mRemapping, which is built from it.
    const std::shared_ptr<const Clip> mClip;
    const MediaRef mMedia;
    const Quor::VideoFormatRef mFormat;
    const FrameRate mRate;
    const OLT::InterfaceRef<TimeRemapping> mRemapping;
};

} // namespace

Quor::ClipSourceRef CreateClipSource(std::shared_ptr<const Clip> inClip, const MediaRef& inMedia, FrameRate inRate)
{
    return OLT::Create<ClipSource>(std::move(inClip), inMedia, inRate);
}

} // namespace Host
