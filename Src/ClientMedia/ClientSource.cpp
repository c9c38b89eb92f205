#include "ClientMedia/ClientSource.h"

#include "Nilo/VideoFrameManipulators.h"

namespace Korv
{

Result ClientSource::GetFormatDescription(TickTime, Quor::SourceFrameFormat& ioFormat, const Tavi::BinaryData&) const
{
    ioFormat = {GetPixelFormat(), GetBounds(), GetPixelAspectRatio(), GetFieldType(), kRenderQuality_High};
    return kResultOK;
}

Result ClientSource::FillVideoFrame(const Quor::SourceFillRequest& inRequest, const VideoFrameRef& inDestination)
{
    // Checked first: a frame that has been pulled cannot be put back.
    if (!inDestination)
        OLT::ThrowNullInterface();
    VideoFrameRef frame;
    const Result taken = TakeFrame(inRequest.mTime, frame);
    if (Failed(taken))
        return taken;
    inDestination->SetFieldType(inRequest.mFieldType);
    inDestination->SetAlphaChannel(frame->GetAlphaChannel());
    const Result copied = Nilo::VideoFrameManipulators::CopyFrame(frame, inDestination, inRequest.mRenderQuality);
    return Failed(copied) ? copied : taken;
}

Result ClientSource::GetVideoFrame(const Quor::SourceFrameRequest& inRequest, Quor::ReadMode inMode,
                                   VideoFrameRef& outFrame)
{
    // A poll must neither wait for the client nor use up one of its frames.
    if (inMode == Quor::ReadMode::OnlyIfAtHand)
        return Quor::kSourceResult_FrameNotAvailable;
    const Result result = TakeFrame(inRequest.mTime, outFrame);

    // The client may still hold the frame.
    if (Succeeded(result) && outFrame)
        outFrame->MarkShared();
    return result;
}

} // namespace Korv
