/*
 * Sets up a media node from a clip: reads the clip's settings, opens file media or a nested
 * sequence, builds the chain of sources and writes the properties that give the node its identity.
 * The steps share mSetup and mTiming, so their order is fixed: settings are read first, the media
 * step corrects them, and the clip's properties and still ranges are taken last from the corrected
 * values. File media is described even when it cannot be read, but only readable media gets
 * stages. The nested branch plays either a whole sequence or one selected camera.
 */
#include "Nodes/RenderableNodeMediaImpl.h"

#include "Graph/PropertyText.h"
#include "Graph/TimeRanges.h"
#include "Nodes/MediaNodeKeys.h"
#include "Ulvane/TimelineSuiteObject.h"
#include "qelcore/Contract.h"
#include "qelcore/Text.h"

#include <algorithm>

namespace Korv
{

using namespace MediaNodeKey;

namespace
{

/// The parameters of a render at the sequence's own size.
CutlistRenderParams AtFullSize(const MediaOutputFormat& inOutput)
{
    // Source and output have the same size and the scale is 1, so a rectangle conformed with these
    // parameters is in the sequence's own pixels.
    CutlistRenderParams params;
    params.mWidth = params.mSourceWidth = inOutput.mBounds.Width();
    params.mHeight = params.mSourceHeight = inOutput.mBounds.Height();
    params.mPixelAspectRatio = params.mSourcePixelAspectRatio = inOutput.mPixelAspectRatio;
    params.mScaleX = params.mScaleY = 1.0;
    params.mFieldType = inOutput.mFieldType;
    return params;
}

// kPixelFormat_Any counts as alpha because it does not rule alpha out. A needless yes only costs
// the opaque flag, while a wrong no would declare a transparent picture opaque.
bool MayDeliverAlpha(const Quor::VideoSourceRef& inSource)
{
    if (inSource->GetAlphaChannel() == kAlphaChannel_None)
        return false;
    PixelFormatList formats;
    inSource->GetPixelFormats(formats);
    return std::ranges::any_of(
        formats, [](PixelFormat inFormat) { return inFormat.HasAlpha() || inFormat == kPixelFormat_Any; });
}

} // namespace

void RenderableNodeMediaImpl::Initialize(const Quor::MediaItemRef& inItem, const ImmutableString& inLabel,
                                         bool inIsMuted, const MediaOutputFormat& inOutput)
{
    QEL_REQUIRE(mMutable);
    const Rect& output = inOutput.mBounds;
    // A picture with the output's bounds and pixel shape keeps its size whatever the clip's policy
    // says, so clips that differ only in that policy get the same property value.
    const bool hasOutputShape =
        inItem->GetBounds() == output && inItem->GetPixelAspectRatio() == inOutput.mPixelAspectRatio;
    mSetup->mScaleToFramePolicy = hasOutputShape ? Quor::kScaleToFrame_KeepSize : inItem->GetScaleToFramePolicy();

    const MediaConform conform{inItem->GetBounds(), inItem->GetPixelAspectRatio(), inItem->GetFieldType(),
                               mSetup->mScaleToFramePolicy};
    const Rect conformed = conform.GetConformedRect(AtFullSize(inOutput));
    // Has to be known before InitializeFileMedia(), which derives mIsOpaque from it. A conformed
    // picture of 1440 by 1080 in an output of 1920 by 1080 is too narrow and gives false.
    mCoversOutput = conformed.Width() >= output.Width() && conformed.Height() >= output.Height();

    const auto clip = OLT::Require<Quor::IClipSource>(inItem);
    const auto media = OLT::Require<Quor::IMediaSource>(clip->GetMediaSource());
    // Comes before the media branches, since they shift mTiming, clear mFrameBlend for stills and
    // choose stages by these settings.
    ReadClipSettings(inItem, clip);
    // A medium of neither kind gets no stages here, though the clip's own properties are still
    // written.
    if (OLT::Query<Quor::IFileMediaSource>(media))
        InitializeFileMedia(media, inLabel, inOutput);
    else if (OLT::Query<Quor::IMulticamSource>(media))
        InitializeNestedSequence(media, inLabel);

    // With kFieldType_Any the item leaves the field type open, so a readable source decides it.
    // IsReadable() guards each use of mVideoSource here.
    const bool followsSource = conform.mFieldType == kFieldType_Any && IsReadable();
    const FieldType fieldType = followsSource ? mSetup->mVideoSource->GetFieldType() : conform.mFieldType;
    const bool keepsFieldOrder = fieldType == inOutput.mFieldType || fieldType == kFieldType_Any ||
                                 (IsReadable() && mSetup->mVideoSource->IsContinuousTime());
    if (conform.IsInterlacedRequest(inOutput.mFieldType) && keepsFieldOrder)
        CentreVertically(conformed.Height() - output.Height());

    // Follows the media step, which may have moved the in and out points and turned frame blending
    // off.
    DescribeClipSettings(inIsMuted);
    FindStillRanges();
}

void RenderableNodeMediaImpl::ReadClipSettings(const Quor::MediaItemRef& inItem, const Quor::ClipSourceRef& inClip)
{
    mTiming = {inClip->GetMediaInPoint(), inClip->GetMediaOutPoint(), inClip->GetSpeed()};
    mClipBackwards = inClip->IsBackwards();
    // mTimeTransform is not touched when the remapping is absent or switched off.
    if (const auto remapping = inClip->GetTimeRemapping(); remapping && !remapping->IsTimeRemappingOff())
        mTimeTransform = remapping->GetTimeRemapTransform();

    mHoldSetting = inItem->GetHoldSetting();
    mSetup->mDeinterlacesHeldFrame = mHoldSetting != Quor::kHold_None && inItem->GetHoldDeinterlace();
    mReverseFieldDominance = inItem->GetReverseFieldDominance();
    mFieldProcessing = inItem->GetFieldProcessing();
    // A hold repeats one frame, which leaves nothing to blend, so it overrides the clip's blend
    // setting.
    mFrameBlend = inItem->GetFrameBlend() && mHoldSetting == Quor::kHold_None;
}

void RenderableNodeMediaImpl::InitializeFileMedia(const Quor::MediaSourceRef& inMedia, const ImmutableString& inLabel,
                                                  const MediaOutputFormat& inOutput)
{
    const Quor::MediaRef media = OLT::Require<Quor::IFileMediaSource>(inMedia)->GetMedia();
    const Quor::VideoStreamRef stream = Quor::GetVideoStream(media);
    mSetup->mVideoFormat = Quor::VideoFormatRef(inMedia);
    mSetup->mVideoSource = Quor::GetVideoSource(stream);
    // The stream can be null, and the medium then does not count as still.
    mSetup->mIsStill = stream && stream->IsStill();
    mFrameBlend = mFrameBlend && !mSetup->mIsStill;

    DescribeMedia(media, static_cast<bool>(stream));
    SetProperty(kMediaStreamLabel, std::string(inLabel.View()));
    // Moves the in and out points from content time to the medium's own time: with content from
    // 1000, points 20 and 60 become 1020 and 1060. mContentStart is kept so that other methods can
    // convert between the two.
    if (const auto content = inMedia->GetContentRange())
    {
        mSetup->mContentStart = content->mStart;
        mTiming.mIn += content->mStart;
        mTiming.mOut += content->mStart;
        SetTimeProperty(kContentStart, content->mStart);
        SetTimeProperty(kContentEnd, content->mEnd);
    }

    if (mSetup->mIsOffline)
        DescribeRate(kFrameRate_Zero);
    else
        DescribeOnlineMedia(stream, inOutput.mFieldType);
    if (stream)
    {
        DescribeStream(stream);
        // GetSmartRenderSegments() needs this to offer the source's frames when there is no
        // segment information. A difference in any one of the three values prevents it.
        mMatchesOutput = stream->GetPixelAspectRatio() == inOutput.mPixelAspectRatio &&
                         stream->GetFieldType() == inOutput.mFieldType && stream->GetFrameRate() == inOutput.mFrameRate;
    }
    if (IsReadable())
    {
        DescribeReader();
        AddFileStages(stream, inOutput);
    }

    // IsReadable() is tested first because the stream may be null. Unreadable media is taken to
    // show no alpha, so covering the output is enough to make it opaque.
    const bool showsAlpha = IsReadable() && !stream->GetIgnoreAlpha() && MayDeliverAlpha(mSetup->mVideoSource);
    mIsOpaque = mCoversOutput && !showsAlpha;
}

void RenderableNodeMediaImpl::DescribeOnlineMedia(const Quor::VideoStreamRef& inStream, FieldType inSequenceFieldType)
{
    RegisterStream(inStream, inSequenceFieldType);
    DescribeInterpretation(inStream);
    SetProperty(kMediaInstanceString, qelcore::utility::UTF16to8(mSetup->mMedia->GetInstanceString()), Hashed::No);
    SetTimeProperty(kStartTimecodeOffset, mSetup->mMedia->GetStartTimecodeOffset());
}

void RenderableNodeMediaImpl::DescribeStream(const Quor::VideoStreamRef& inStream)
{
    // A stream whose pulldown is removed is described as progressive, whatever field type it
    // reports. While the media is offline or pending, the reported type stands.
    const bool isFilm =
        !mSetup->mIsOffline && !mSetup->mIsPending && inStream->GetRemovePulldown() && inStream->HasPulldown();
    DescribeShape(inStream->GetBounds(), inStream->GetPixelAspectRatio());
    DescribeFieldType(isFilm ? kFieldType_Progressive : inStream->GetFieldType());
    SetProperty(kStreamOpaqueData, Quor::EncodeBinaryDataToUTF8String(inStream->GetOpaqueData().Bytes()));

    const ColorProfile profile = inStream->GetColorProfile();
    SetProperty(kSelectedColorProfileName, profile.mName);
    if (profile.mData)
        SetProperty(kSelectedColorProfileData, Quor::EncodeBinaryDataToUTF8String(*profile.mData));
}

// Call this for readable media only, as the video source is used without a test.
void RenderableNodeMediaImpl::DescribeReader()
{
    const Quor::VideoSourceRef& source = mSetup->mVideoSource;
    DescribeVideoSource();
    if (source->HasPulldown())
        DescribeCadence();
    SetProperty(kStreamIsContinuousTime, source->IsContinuousTime() ? "true" : "false", Hashed::No);
    if (const auto rollCrawl = OLT::Query<Quor::IHostRollCrawl>(source))
    {
        SetFlagProperty(kStreamIsRollCrawl, rollCrawl->IsRollCrawl());
        // Both points carry the same content offset, so it cancels out: 1060 minus 1020 is 40,
        // just as 60 minus 20 is.
        if (rollCrawl->IsRollCrawl())
            SetTimeProperty(kRollCrawlDuration, mTiming.mOut - mTiming.mIn);
    }
}

void RenderableNodeMediaImpl::InitializeNestedSequence(const Quor::MediaSourceRef& inMedia,
                                                       const ImmutableString& inLabel)
{
    const auto nested = OLT::Require<Quor::IMulticamSource>(inMedia);
    const Quor::SequenceRef sequence = nested->GetSequence();
    // Without a sequence the node gets no stages, format or shape from this method.
    if (!sequence)
        return;
    const auto provider =
        OLT::Require<Tavi::IRenderableCutlistProvider>(sequence->GetTrackGroup(Quor::kMediaType_Video));
    const auto format = OLT::Require<Quor::ISequenceVideoFormat>(provider);
    const FrameRate rate = format->GetFrameRate();
    if (const CutlistRef cutlist = provider->GetCutlist(inLabel, true))
        SetProperty(kNestedSequenceHash, cutlist->GetHash().AsUTF8());

    const auto timeline = CreateTimelineSuiteObject();
    if (nested->IsMulticam())
    {
        const std::uint64_t selected = nested->GetSelectedTrack();
        const auto tracks = OLT::Require<Quor::ITrackList>(provider)->GetTracks();
        // An index past the last track, such as 4 with four tracks, gives an empty provider, which
        // PlayNestedCutlists() turns into black.
        const Tavi::CutlistProviderRef camera(selected < tracks.size() ? tracks[selected] : nullptr);
        SetProperty(kSelectedMulticamTrack, UInt64ToUTF8String(selected));
        mSetup->mVideoFormat = Quor::VideoFormatRef(inMedia);
        timeline->SetCutlistProvider(camera, rate);
        PlayNestedCutlists(camera, rate, inLabel);
    }
    else
    {
        mSetup->mVideoFormat = format;
        timeline->SetSequence(sequence);
        PlayNestedCutlists(provider, rate, inLabel);
    }

    // A black picture has no source, so the timeline is kept only when there is one. The ID stays
    // out of the hash, since it names this object and not its content.
    if (mSetup->mSource)
    {
        mTimeline = timeline;
        mTimelineID = CallbackInstanceID(mTimeline);
        SetProperty(kSelectedMulticamTrackTimelineID, Int32ToUTF8String(mTimelineID.Get()), Hashed::No);
    }
    DescribeShape(format->GetBounds(), format->GetPixelAspectRatio());
    DescribeRate(rate);
    DescribeFieldType(format->GetFieldType());
    SetFlagProperty(kStreamRemovePulldown, false);
}

/// A camera that does not exist shows black, and so does a sequence nested in itself, which has no cutlist yet.
void RenderableNodeMediaImpl::PlayNestedCutlists(const Tavi::CutlistProviderRef& inProvider, FrameRate inRate,
                                                 const ImmutableString& inLabel)
{
    mSetup->mCutlist = inProvider ? inProvider->GetCutlist(inLabel, true) : nullptr;
    if (!mSetup->mCutlist)
    {
        mSetup->mRenderBlack = mSetup->mIsStill = true;
        return;
    }
    // Serves smart rendering with previews; the stage below is made from the provider itself. The
    // provider cannot be null here, as it has just delivered a cutlist.
    mSetup->mSecondCutlist = inProvider->GetCutlistWithFinalPreviews(inLabel, true);
    AddStage(CreateRenderableCutlistSource(inProvider, inRate, inLabel), "Nested");
    AddScaleAndTimeStages();
}

/// Centring a picture moves it by half its extra rows. By an odd number, that would swap its fields.
void RenderableNodeMediaImpl::CentreVertically(std::int32_t inExtraRows)
{
    mMediaTaller = inExtraRows > 0;
    // Half the difference decides: 486 rows in 480 leave 6, whose half 3 is odd, so the offset is
    // 1, while 1088 in 1080 leave 8, whose half 4 is even, and nothing changes. With 480 in 486
    // the remainder is -1, which is why the test is against 0 and not 1.
    if (inExtraRows / 2 % 2 == 0)
        return;
    mScanlineOffset = mMediaTaller ? 1 : -1;
    SetProperty(kScanlineOffsetToImproveVerticalCentering, Int32ToUTF8String(mScanlineOffset));
}

void RenderableNodeMediaImpl::DescribeClipSettings(bool inIsMuted)
{
    SetFlagProperty(kTrackItemIsMuted, inIsMuted);
    // Speed, direction and the in and out points stay out of the hash, so these properties do not
    // set apart two clips of the same medium.
    SetProperty(kClipSpeed, DoubleToUTF8String(mTiming.mSpeed), Hashed::No);
    SetFlagProperty(kClipBackwards, mClipBackwards, Hashed::No);
    SetFlagProperty(kStreamFrameBlend, mFrameBlend);
    SetProperty(kClipScaleToFramePolicy, UInt32ToUTF8String(mSetup->mScaleToFramePolicy));
    SetFlagProperty(kStreamReverseFieldDominance, mReverseFieldDominance);
    // This flag and the next two spell out a single setting, so at most one of them is true.
    SetFlagProperty(kDeinterlaceAlways, mFieldProcessing == Quor::kFieldProcessing_AlwaysDeinterlace);
    SetFlagProperty(kRemoveFlicker, mFieldProcessing == Quor::kFieldProcessing_RemoveFlicker);
    SetFlagProperty(kInterlaceConsecutiveFrames, mFieldProcessing == Quor::kFieldProcessing_InterlaceConsecutive);
    SetTimeProperty(kInPointMediaTimeAsTicks, mTiming.mIn, Hashed::No);
    SetTimeProperty(kOutPointMediaTimeAsTicks, mTiming.mOut, Hashed::No);
}

void RenderableNodeMediaImpl::FindStillRanges()
{
    using StillInfo = Tavi::IRenderableExtendedStillInfo;
    // A nested sequence is asked through its cutlist, other media through the video source. If
    // neither offers the interface, no ranges are added.
    const auto info =
        mSetup->mCutlist ? OLT::Query<StillInfo>(mSetup->mCutlist) : OLT::Query<StillInfo>(mSetup->mVideoSource);
    if (info)
        info->GetStillRanges(kTime_Zero, kTime_Max, mStillRanges);
    // Turns the medium's time into content time: with content from 1000, a still range from 1200
    // to 1300 becomes 200 to 300. FindHoldTime() adds the start again.
    OffsetRanges(mStillRanges, -mSetup->mContentStart);
}

} // namespace Korv
