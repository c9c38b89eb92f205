/*
 * Joins a video source and the editor's settings into one object that answers as medium, stream
 * and cutlist provider. CreateMedia checks the settings against the source and takes from it each
 * format value that is not set; CreateMissingMedia builds the same object without a source, which
 * is why several methods have a fallback. The length is the content range if there is one, else
 * the source's frames counted at the native rate and laid out at the format's rate. When pulldown
 * is removed, the native rate is the film rate, and only whole film frames count.
 */
#include "host/Media.h"

#include "OLT/WeakReference.h"
#include "Tavi/CutlistFactory.h"
#include "qelcore/Text.h"
#include "qelmediatypes/Pulldown.h"

#include <stdexcept>

namespace Host
{
namespace
{

/// Where a file ends depends on the phase: it may end on a film frame whose other field is missing.
std::int64_t CountWholeFilmFrames(std::int64_t inVideoFrames, FrameRate inVideoRate, PulldownCadence inCadence)
{
    const FrameRate filmRate = qelmediatypes::GetPulldownFilmRate(inVideoRate);
    const TickTime end(inVideoFrames, inVideoRate);
    const auto isWhole = [&](std::int64_t inFilmFrame) {
        bool isSplit = false;
        // The comparison is strict: a film frame that maps to the very end of the stored video is
        // not in it. The call needs isSplit, but the answer does not depend on it.
        return qelmediatypes::MapPulldownFrameTo2997Frame(TickTime(inFilmFrame, filmRate), inVideoRate, inCadence,
                                                          isSplit) < end;
    };
    // A first estimate from the time alone: 10 video frames at 29.97 last as long as 8 film frames
    // at 23.976. The loops then correct it for the phase.
    std::int64_t count = end.ToFrame64(filmRate);
    // Drops film frames from the end until the last one is whole, and stops at 0 for a file too
    // short to hold any.
    while (count > 0 && !isWhole(count - 1))
        --count;
    // Adds frames that the estimate missed. If the loop above dropped any, frame number count has
    // just failed the test, so this one ends at once.
    while (isWhole(count))
        ++count;
    return count;
}

/// A medium with its one stream: all the roles that the library asks for, in one object.
class FileMedia final : public OLT::WeakComponent<FileMedia, Formatted, Quor::IMediaSource, Quor::IFileMediaSource,
                                                  Quor::Deprecated::IMedia, Quor::Deprecated::IVideoStream,
                                                  Quor::IStream, Tavi::IRenderableCutlistProvider>
{
public:
    FileMedia(const VideoFormat& inFormat, Quor::OnlineState inState, const Quor::VideoSourceRef& inSource,
              const MediaSettings& inSettings)
        : WeakComponent(inFormat), mState(inState), mSource(inSource), mSettings(inSettings)
    {
    }

    // Static, because CreateMedia needs the rate for the format before the object exists. The
    // source must not be null.
    static FrameRate GetNativeRate(const Quor::VideoSourceRef& inSource, const MediaSettings& inSettings)
    {
        const bool isFilm = inSettings.mRemovePulldown && inSource->HasPulldown();
        return isFilm ? qelmediatypes::GetPulldownFilmRate(inSource->GetFrameRate()) : inSource->GetFrameRate();
    }

    // These four give the format as interpreted, with the settings applied, which may differ from
    // what mSource says.
    Rect GetBounds() const override { return Formatted::GetBounds(); }
    PixelAspectRatio GetPixelAspectRatio() const override { return Formatted::GetPixelAspectRatio(); }
    FieldType GetFieldType() const override { return Formatted::GetFieldType(); }
    FrameRate GetFrameRate() const override { return Formatted::GetFrameRate(); }
    FrameRate GetNativeFrameRate() const override
    {
        // Without a source, the rate of the given format is the only one known.
        return mSource ? GetNativeRate(mSource, mSettings) : GetFrameRate();
    }

    TickTime GetDuration() const override
    {
        // The content range comes first even for a still or a missing medium, and is not compared
        // with the source's length.
        if (mSettings.mContentRange)
            return mSettings.mContentRange->Duration();
        // A still or a missing medium has no end. kTime_Max stands for that and must skip the
        // frame count below.
        const TickTime stored = mSource && !IsStill() ? GetStreamSource()->GetDuration() : kTime_Max;
        // The number of frames is kept and their rate changes: 240 frames stored at 24 per second
        // but interpreted at 25 last 9.6 seconds, not 10.
        return stored < kTime_Max ? GetFormat().Frames(CountFrames(stored)) : kTime_Max;
    }

    std::optional<TimeRange> GetContentRange() const override { return mSettings.mContentRange; }
    Quor::MediaRef GetMedia() const override { return const_cast<FileMedia*>(this)->GetSelf(); }
    Quor::MediaRef GetSourceObject() const override { return GetMedia(); }
    Tavi::SourceRef GetStreamSource() const override { return Tavi::SourceRef(mSource); }

    OLT::UnknownRef GetStream(const Guid& inMediaType) const override
    {
        // The medium is its own video stream; other media types get null.
        return inMediaType == Quor::kMediaType_Video ? GetMedia() : nullptr;
    }

    std::u16string GetInstanceString() const override { return qelcore::utility::UTF8to16(mSettings.mName); }
    bool IsDraft() const override { return mSettings.mIsDraft; }
    Quor::OnlineState GetOnlineState() const override { return mState; }
    bool IsImportPending() const override { return mSettings.mIsImportPending; }
    Tavi::BinaryData GetPrivateData() const override { return mSettings.mPrivateData; }
    std::uint64_t GetStreamGroup() const override { return 0; }
    TickTime GetStartTimecodeOffset() const override { return mSettings.mStartTimecode; }

    /// Nothing here is imported in the background, so there is nothing to hurry.
    void SetUrgent(bool) override {}

    AlphaChannel GetAlphaChannel() const override { return mSource ? mSource->GetAlphaChannel() : kAlphaChannel_None; }
    bool GetIgnoreAlpha() const override { return mSettings.mIgnoreAlpha; }
    bool GetInvertAlpha() const override { return mSettings.mInvertAlpha; }
    OLT::MatteColor GetMatteColor() const override { return mSettings.mMatteColor; }
    bool GetRemovePulldown() const override { return mSettings.mRemovePulldown; }
    // True only when the pulldown is also to be removed. A source with pulldown that is left in
    // place answers false here, and CountFrames relies on that.
    bool HasPulldown() const override { return mSource && mSettings.mRemovePulldown && mSource->HasPulldown(); }
    Tavi::BinaryData GetOpaqueData() const override { return mSettings.mStreamData; }
    ColorProfile GetColorProfile() const override { return mSettings.mColorProfile; }
    bool IsStill() const override { return mSource && mSource->IsStillImage(); }

    /// The stream by itself, for older plug-ins. It is built anew each time: a kept one would hold this object for
    /// ever.
    Tavi::CutlistRef GetCutlist(const OLT::ImmutableString& inName, bool) override
    {
        Tavi::CutlistRef cutlist;
        // Without a factory the caller gets an empty reference.
        if (const Tavi::CutlistFactoryRef factory = Tavi::GetCutlistFactory())
            factory->CreatePreviewItemCutlist(GetSelf(), inName, cutlist);
        return cutlist;
    }

    Tavi::CutlistRef GetCutlistWithPreviews(const OLT::ImmutableString& inName, bool inWait) override
    {
        // There are no previews to choose from, so this and the next method give the plain
        // cutlist.
        return GetCutlist(inName, inWait);
    }

    Tavi::CutlistRef GetCutlistWithFinalPreviews(const OLT::ImmutableString& inName, bool inWait) override
    {
        return GetCutlist(inName, inWait);
    }

private:
    /// Without pulldown, the frames that begin in it. With it, the film frames that have both their fields in it.
    std::int64_t CountFrames(TickTime inStored) const
    {
        if (!HasPulldown())
            return inStored.ToFrame64(GetNativeFrameRate());
        // The cadence applies to video frames, so the stored length is counted at the source's own
        // rate, not at the native one, which is the film rate here.
        return CountWholeFilmFrames(inStored.ToFrame64(mSource->GetFrameRate()), mSource->GetFrameRate(),
                                    mSource->GetPulldownCadence());
    }

    const Quor::OnlineState mState;
    // Null for a missing medium.
    const Quor::VideoSourceRef mSource;
    const MediaSettings mSettings;
};

} // namespace

MediaRef CreateMedia(const Quor::VideoSourceRef& inSource, const MediaSettings& inSettings)
{
    const PulldownCadence cadence = inSource->GetPulldownCadence();
    // The phase in the settings is compared, not applied. A source that reports no cadence while
    // the settings name one is refused as well.
    if (inSettings.mPulldownCadence && *inSettings.mPulldownCadence != cadence)
        throw std::invalid_argument("the reader says another phase of pulldown than the settings");
    // Without this check GetNativeRate would quietly keep the video rate, and the medium would
    // play with its pulldown.
    if (inSettings.mRemovePulldown && !inSource->HasPulldown())
        throw std::invalid_argument("pulldown cannot be removed without its cadence: the reader does not say it");
    const Rect bounds = inSource->GetBounds();
    // The size has no setting and comes from the source. If no rate is set, a 29.97 source whose
    // pulldown is removed gets 23.976.
    const VideoFormat format{static_cast<std::uint32_t>(bounds.Width()), static_cast<std::uint32_t>(bounds.Height()),
                             inSettings.mFrameRate.value_or(FileMedia::GetNativeRate(inSource, inSettings)),
                             inSettings.mFieldType.value_or(inSource->GetFieldType()),
                             inSettings.mPixelAspectRatio.value_or(inSource->GetPixelAspectRatio())};
    return OLT::Create<FileMedia>(format, Quor::kOnlineState_Online, inSource, inSettings);
}

MediaRef CreateMissingMedia(const VideoFormat& inFormat, Quor::OnlineState inState, const MediaSettings& inSettings)
{
    // The given format stands as it is: the rate, field type and pixel aspect ratio in the
    // settings are not read here.
    return OLT::Create<FileMedia>(inFormat, inState, nullptr, inSettings);
}

} // namespace Host
