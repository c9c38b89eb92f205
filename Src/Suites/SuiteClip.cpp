/*
 * Resolves a plug-in's clip ID to its video stream and answers what the suites need from it: the
 * source, a reader, a frame request, or the source times behind a clip time. The constructor
 * refuses an ID without a stream, so the methods use mVideoStream unchecked.
 */
#include "Suites/SuiteClip.h"

#include "Nodes/VideoStreamSuiteObject.h"
#include "Suites/SuiteSupport.h"
#include "qelmediatypes/Pulldown.h"

namespace Korv
{

SuiteClip::SuiteClip(WqClipID inClipID)
{
    const auto clip = Expect(FindInstance<VideoStreamWithSequenceFieldTypeSuiteObject>(inClipID));
    mVideoStream = Expect(clip->mVideoStream);
    mSequenceFieldType = clip->mSequenceFieldType;
}

OLT::InterfaceRef<Quor::IStream> SuiteClip::GetStream() const
{
    return Expect(OLT::Query<Quor::IStream>(mVideoStream));
}

Quor::VideoSourceRef SuiteClip::GetVideoSource() const
{
    return Expect(Quor::VideoSourceRef(GetStream()->GetStreamSource()));
}

OLT::InterfaceRef<Quor::IAsyncVideoReader> SuiteClip::GetAvailableAsyncReader() const
{
    const auto reader = OLT::Query<Quor::IAsyncVideoReader>(GetStream()->GetStreamSource());
    // Null covers both a source with no such reader and a reader that is unavailable now.
    return reader && reader->IsAsyncReadAvailable() ? reader : nullptr;
}

bool SuiteClip::IsMediaPending() const
{
    const Quor::MediaRef media = GetStream()->GetSourceObject();
    // A stream without a source object counts as not pending.
    return media && (media->GetOnlineState() == Quor::kOnlineState_Pending || media->IsImportPending());
}

Quor::SourceFrameRequest SuiteClip::MakeRequest(TickTime inSourceTime, const Quor::SourceFrameFormat& inFormat) const
{
    return {inSourceTime, inFormat, mVideoStream->GetOpaqueData(), mVideoStream->GetColorProfile()};
}

PulldownSourceTimes SuiteClip::MapPulldownSourceTimes(TickTime inTime) const
{
    const FrameRate interpretedRate = mVideoStream->GetFrameRate();
    const FrameRate nativeRate = GetStream()->GetNativeFrameRate();
    // Keeps the frame number and changes the rate: frame 48 of a clip interpreted at 24 fps, at 2
    // s, becomes frame 48 at a native 25 fps, at 1.92 s.
    const TickTime time =
        interpretedRate == nativeRate ? inTime : TickTime(inTime.ToFrame32(interpretedRate), nativeRate);
    if (!mVideoStream->HasPulldown())
        return {time};

    const Quor::VideoSourceRef source = GetVideoSource();
    bool isSplit = false;
    PulldownSourceTimes times{
        MapPulldownFrameTo2997Frame(time, source->GetFrameRate(), source->GetPulldownCadence(), isSplit)};
    // The mapped time is that of the later frame, so the earlier half is one source frame back.
    // Otherwise mPreviousTime stays empty.
    if (isSplit)
        times.mPreviousTime = times.mTime.AddFrames(-1, source->GetFrameRate());
    return times;
}

} // namespace Korv
