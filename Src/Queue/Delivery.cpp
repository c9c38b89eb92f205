/*
 * Delivers the answer to a render request: a frame, an error or a cancellation. FinishRequest
 * first makes the frame ready to leave, then either signals a waiting caller or sends a message
 * and calls the completion function. The message goes to the client object if that can still be
 * locked, else to the UI thread of the station, if one is named.
 */
#include "Queue/Delivery.h"

#include "Frames/FrameExit.h"
#include "OLT/WaitableObject.h"
#include "qelcore/Debug.h"

namespace Korv
{
namespace
{

// The entry points are noexcept, so an exception escaping a client or a completion function would
// end the process. Catching it here also lets the steps that follow still run.
template <class Call>
void ReportIfThrows(const Call& inCall) noexcept
{
    try
    {
        inCall();
    }
    catch (...)
    {
        qelcore::debug::ReportCurrentException("An exception left the answer to a render request");
    }
}

void Tell(IRenderFrameClient& ioClient, const RenderFrameCompletionMessage& inNews)
{
    ioClient.OnRenderComplete(inNews.mClientData, inNews.mRequestID, inNews.mTime, inNews.mFrame,
                              inNews.mRenderMilliseconds);
}

void Tell(IRenderFrameClient& ioClient, const RenderFrameCancelledMessage& inNews)
{
    ioClient.OnRenderCancelled(inNews.mClientData, inNews.mRequestID, inNews.mTime);
}

void Tell(IRenderFrameClient& ioClient, const RenderFrameErrorMessage& inNews)
{
    ioClient.OnRenderError(inNews.mClientData, inNews.mRequestID, inNews.mTime, inNews.mResult);
}

// Takes the message by value and fills in the fields that identify the request, so a caller sets
// just what is particular to its answer.
template <class Message>
void TellClientOrStation(const RenderRequestSettings& inSettings, Message inNews)
{
    inNews.mClientData = inSettings.mClientData;
    inNews.mRequestID = inSettings.mRequestID;
    inNews.mTime = inSettings.mTime;
    ReportIfThrows([&] {
        if (const auto client = inSettings.mClient.Lock<IRenderFrameClient>())
            Tell(*client, inNews);
        else if (!inSettings.mStationID.empty())
            OLT::StationUtils::PostMessageToUIThread(inSettings.mStationID, inNews);
    });
}

// Runs in addition to the client's message, and is guarded apart from it, so a client that throws
// does not cost the completion its call.
void CallCompletion(const RenderFrameRequest& inRequest, const VideoFrameRef& inFrame, bool inCancelled,
                    Result inResult)
{
    if (const auto& completion = inRequest.GetCompletionFunction())
        ReportIfThrows([&] { completion(inFrame, inCancelled, inResult); });
}

void NotifyCompletion(const RenderFrameRequest& inRequest, const RenderOutcome& inOutcome)
{
    RenderFrameCompletionMessage news;
    news.mFrame = inOutcome.mFrame;
    news.mRenderMilliseconds = inOutcome.mRenderMilliseconds;
    TellClientOrStation(inRequest.GetSettings(), std::move(news));
    CallCompletion(inRequest, inOutcome.mFrame, false, kResultOK);
}

void NotifyError(const RenderFrameRequest& inRequest, Result inResult)
{
    RenderFrameErrorMessage news;
    news.mResult = inResult;
    TellClientOrStation(inRequest.GetSettings(), news);
    CallCompletion(inRequest, nullptr, false, inResult);
}

/// Every answer of the queue passes here, and so every frame that it hands out is made first.
RenderOutcome ReadyToLeave(const RenderOutcome& inOutcome) noexcept
{
    if (Failed(inOutcome.mResult) || !inOutcome.mFrame)
        return inOutcome;
    const Result made = MakeReadyToLeave(inOutcome.mFrame);
    // If the preparation fails, the frame is dropped and the request ends with that failure.
    return Succeeded(made) ? inOutcome : RenderOutcome{made};
}

} // namespace

void FinishRequest(RenderFrameRequest& ioRequest, const RenderOutcome& inOutcome) noexcept
{
    // The frame is stored before anyone is signalled, because a waiting caller may look for it as
    // soon as it wakes.
    const RenderOutcome outcome = ReadyToLeave(inOutcome);
    if (Succeeded(outcome.mResult))
        ioRequest.SetResultFrame(outcome.mFrame);

    // A waiting caller gets the signal alone: no message is sent and the completion function is
    // not called.
    if (OLT::WaitableObject* const waitable = ioRequest.TakeWaitable())
        waitable->Signal();
    else if (Succeeded(outcome.mResult) && outcome.mFrame)
        NotifyCompletion(ioRequest, outcome);
    else
        NotifyError(ioRequest, outcome.mResult);
}

void NotifyCancelled(RenderFrameRequest& ioRequest) noexcept
{
    // Each step has its own guard, so a throw while cancelling one kind of work does not skip the
    // other or the notifications.
    ReportIfThrows([&] { ioRequest.CancelPrefetches(); });
    ReportIfThrows([&] { ioRequest.CancelAcceleratedRender(); });
    TellClientOrStation(ioRequest.GetSettings(), RenderFrameCancelledMessage());
    // The flag marks the cancellation; the result stays OK and there is no frame.
    CallCompletion(ioRequest, nullptr, true, kResultOK);
    WakeWaitingCaller(ioRequest);
}

void WakeWaitingCaller(RenderFrameRequest& ioRequest) noexcept
{
    if (OLT::WaitableObject* const waitable = ioRequest.TakeWaitable())
        waitable->Signal();
}

} // namespace Korv
