/*
 * Reads one frame from a source and brings it to the rectangle, pixel format and pixel aspect
 * ratio that the render wants. Fetch first lets the source hand over a frame of its own, which
 * then passes through pulldown removal, alpha handling, deinterlacing and conforming, in that
 * order. Sources with continuous time, and those that ask for it, fill a frame created here
 * instead, and that path does its own alpha and format work. Steps report failure by throwing, and
 * FetchSourceFrame turns RenderRequestException back into a result code.
 */
#include "Frames/FrameConform.h"
#include "Korv/RenderResult.h"
#include "Nilo/VideoFrameManipulators.h"
#include "Queue/FrameInterpolation.h"
#include "Queue/SourceFormats.h"
#include "Sources/AlphaInterpretation.h"
#include "qelmediatypes/Pulldown.h"

namespace Korv
{
namespace
{

using namespace Nilo::VideoFrameManipulators;

// Merging and deinterlacing change their frame in place, so both get it from here first.
VideoFrameRef MakeWriteable(const VideoFrameRef& inFrame)
{
    return Nilo::MakeWriteableVideoFrame(inFrame, kRenderQuality_High);
}

void CopyAttachedValue(const VideoFrameRef& inFrom, const VideoFrameRef& inTo)
{
    if (Tavi::IVideoFrame::AttachedValue value; inFrom->GetAttachedValue(value))
        inTo->SetAttachedValue(value);
}

/// The steps of one fetch. Each throws RenderRequestException when it fails.
class SourceFrameFetcher
{
public:
    SourceFrameFetcher(const SourceFetch& inFetch, const RenderRequestSettings& inSettings)
        : mFetch(inFetch), mSettings(inSettings), mSource(*inFetch.mSource), mRead(inFetch.mRead)
    {
        // mRead is a copy, so the caller's fetch keeps its Any. The type must be settled here,
        // because both ways of reading and the frames created for them use it.
        if (mRead.mFieldType == kFieldType_Any)
            mRead.mFieldType = mSettings.mFieldType;
    }

    VideoFrameRef Fetch() const
    {
        // Decided before the read, because a frame that will be deinterlaced has to be read at the
        // source's own size.
        const bool deinterlaces = mRead.mDeinterlace && mSource.RequiresDeinterlace();
        VideoFrameRef frame = mSource.IsContinuousTime() ? nullptr : ReadHandingOver(deinterlaces);
        // The copying read makes a frame of the final size and handles alpha itself, so it skips
        // the steps below.
        if (!frame)
            return ReadCopying();
        frame = InterpretAlpha(frame);
        // Deinterlacing comes before conforming, since scaling would blend lines of the two
        // fields.
        return Conform(deinterlaces ? Deinterlace(frame) : frame);
    }

private:
    /// Null when the source wants the copying read instead.
    VideoFrameRef ReadHandingOver(bool inDeinterlaces) const
    {
        Quor::SourceFrameRequest request{mRead.mTime,
                                         {mFetch.mPixelFormat, mFetch.mRect, mSettings.mOutputPixelAspectRatio,
                                          mRead.mFieldType, mRead.mRenderQuality},
                                         mRead.mStreamData};
        bool isSplit = false;
        // The fields of one film frame can lie in two neighbouring video frames. isSplit reports
        // that case, and the frame before the mapped time is then read and merged in.
        if (mRead.mRemovePulldown)
            request.mTime =
                MapPulldownFrameTo2997Frame(mRead.mTime, mSource.GetFrameRate(), mSource.GetPulldownCadence(), isSplit);

        // Fields can be taken apart only before they are scaled, and a reader that makes a smaller frame itself would
        // mix them.
        if (inDeinterlaces || isSplit || IsInterlaced(mRead.mFieldType))
        {
            // The frame then arrives unscaled, and Conform brings it to the wanted rectangle
            // later.
            request.mFormat.mBounds = mSource.GetBounds();
            request.mFormat.mPixelAspectRatio = mSource.GetPixelAspectRatio();
        }
        mSource.GetFormatDescription(request.mTime, request.mFormat, request.mStreamData);

        VideoFrameRef frame;
        const Result result = mSource.GetVideoFrame(request, Quor::ReadMode::Read, frame);
        // Looked at before ThrowIfFailed, so that this answer leads to the copying read and not to
        // a failed fetch.
        if (result == Quor::kSourceResult_UseCopyingRead)
            return nullptr;
        ThrowIfFailed(result);
        frame = WithFieldType(frame, mRead.mFieldType);
        if (isSplit)
            frame = MergeWithPreviousFrame(frame, request);
        // With the pulldown removed, both fields show the same moment. Marked as progressive, the
        // frame is not put into another field order by Conform.
        return mRead.mRemovePulldown ? WithFieldType(frame, kFieldType_Progressive) : frame;
    }

    // Takes the request by value, so that it can step back one frame, from 7 to 6 for example, and
    // otherwise read with the same format. Both frames then have matching lines.
    VideoFrameRef MergeWithPreviousFrame(const VideoFrameRef& inFrame, Quor::SourceFrameRequest inRequest) const
    {
        inRequest.mTime = inRequest.mTime.AddFrames(-1, mSource.GetFrameRate());
        VideoFrameRef previous;
        ThrowIfFailed(mSource.GetVideoFrame(inRequest, Quor::ReadMode::Read, previous));
        const VideoFrameRef film = MakeWriteable(inFrame);
        ThrowIfFailed(MergePulldownFrames(film, previous));
        return film;
    }

    VideoFrameRef InterpretAlpha(VideoFrameRef inFrame) const
    {
        // When both flags are set, ignoring wins, as only that flag is passed on.
        if ((mRead.mIgnoreAlpha || mRead.mInvertAlpha) && inFrame->GetPixelFormat().HasAlpha())
            inFrame = IgnoreOrInvertAlpha(inFrame, mRead.mIgnoreAlpha, kRenderQuality_High);
        return Unpremultiply(inFrame);
    }

    VideoFrameRef Unpremultiply(const VideoFrameRef& inFrame) const
    {
        // An alpha that is to be ignored must not change the colours either. The check is here
        // because ReadCopying calls this without going through InterpretAlpha.
        if (mRead.mIgnoreAlpha)
            return inFrame;
        return UnpremultiplySourceFrame(inFrame, mFetch.mAlphaChannel, mFetch.mMatteColor, mSettings.mRenderQuality);
    }

    VideoFrameRef Deinterlace(const VideoFrameRef& inFrame) const
    {
        VideoFrameRef frame;
        // The conversion to the wanted format comes first, so Conform has no format left to change
        // afterwards.
        ThrowIfFailed(MakeAddressableVideoFrame(inFrame, frame, mFetch.mPixelFormat, kRenderQuality_High));
        frame = MakeWriteable(frame);
        ThrowIfFailed(DeinterlaceVideoFrame(frame, 0));
        return frame;
    }

    VideoFrameRef Conform(const VideoFrameRef& inFrame) const
    {
        // A frame that already fits is returned without a copy. mAcceptSourceFormat waives only
        // the pixel format; bounds and aspect ratio must still match.
        const bool hasBounds = inFrame->HasBounds(mFetch.mRect);
        if (hasBounds && inFrame->GetPixelAspectRatio() == mSettings.mOutputPixelAspectRatio &&
            (mFetch.mAcceptSourceFormat || inFrame->GetPixelFormat() == mFetch.mPixelFormat))
            return inFrame;

        // Fields that are scaled anyway can go into the output's order at no cost.
        const FieldType type = inFrame->GetFieldType();
        // A lower-first source that is scaled for an upper-first output becomes upper-first. At
        // the right size it keeps its own order, and nothing is reordered if either side is
        // progressive.
        const bool reorders =
            !hasBounds && type != kFieldType_Progressive && mSettings.mFieldType != kFieldType_Progressive;
        const VideoFrameRef conformed = CreateFrame(mFetch.mPixelFormat, reorders ? mSettings.mFieldType : type);
        conformed->SetAlphaChannel(inFrame->GetAlphaChannel());
        ThrowIfFailed(CopyFrameWithFields(inFrame, conformed, mSettings.mRenderQuality, kFieldType_Invalid));
        // Only a frame whose bounds stay the same keeps its attached value; after scaling it is
        // left off.
        if (inFrame->GetBounds() == conformed->GetBounds())
            CopyAttachedValue(inFrame, conformed);
        return conformed;
    }

    VideoFrameRef ReadCopying() const
    {
        const PixelFormat wanted = mFetch.mPixelFormat;
        // If the source cannot fill the wanted format, it fills one that it can, and the frame is
        // converted after the alpha step.
        const bool fillsWanted = SourceFillsFormat(mFetch.mSource, wanted);
        VideoFrameRef filled =
            CreateFrame(fillsWanted ? wanted : ChooseSourcePixelFormat(mFetch.mSource, wanted), mRead.mFieldType);
        ThrowIfFailed(mSource.FillVideoFrame(mRead, filled));
        filled = Unpremultiply(filled);
        if (fillsWanted)
            return filled;

        const VideoFrameRef converted = CreateFrame(wanted, filled->GetFieldType());
        converted->SetAlphaChannel(filled->GetAlphaChannel());
        ThrowIfFailed(CopyFrame(filled, converted, mSettings.mRenderQuality));
        CopyAttachedValue(filled, converted);
        return converted;
    }

    VideoFrameRef CreateFrame(PixelFormat inFormat, FieldType inFieldType) const
    {
        VideoFrameRef frame;
        ThrowIfFailed(Nilo::CreateVideoFrame(frame, inFormat, mFetch.mRect.Width(), mFetch.mRect.Height(),
                                             mSettings.mOutputPixelAspectRatio));
        frame->SetFieldType(inFieldType);
        return frame;
    }

    // These three are references, so a fetcher must not outlive the fetch and the settings it was
    // made from. FetchSourceFrame uses it as a temporary.
    const SourceFetch& mFetch;
    const RenderRequestSettings& mSettings;
    Quor::Deprecated::IVideoSource& mSource;
    Quor::SourceFillRequest mRead;
};

} // namespace

Result RenderFrameRequest::FetchSourceFrame(const SourceFetch& inFetch, VideoFrameRef& outFrame) const
{
    try
    {
        // outFrame is assigned only once every step has succeeded; on failure it keeps what it
        // held. Exceptions of other types pass through to the caller.
        outFrame = SourceFrameFetcher(inFetch, mSettings).Fetch();
        return kResultOK;
    }
    catch (const RenderRequestException& exception)
    {
        return exception.GetResult();
    }
}

} // namespace Korv
