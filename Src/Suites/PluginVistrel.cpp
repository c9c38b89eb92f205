/*
 * Renders sequence frames for a plug-in, either directly or queued with the outcome reported
 * through a callback. Initialize has to come first, as it creates the renderer that the other
 * calls use. A queued frame stays in mPendingFrames until its outcome arrives or queueing fails;
 * at shutdown the frames left over are answered as cancelled, and outcomes that come later stay
 * silent. mLock guards that list, the shutdown flag and the callback, and is released before the
 * plug-in is called.
 */
#include "Suites/PluginVistrel.h"

#include "Frames/FrameExit.h"
#include "Korv/AcceleratedRendererModule.h"
#include "Nilo/VideoFrame.h"
#include "Nilo/Zpix.h"
#include "OLT/ClassFactory.h"
#include "Suites/SuiteSupport.h"
#include "Vorn/Application.h"
#include "qelcore/Debug.h"
#include "qelcore/ProcessWide.h"
#include "qelcore/StringStream.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace Korv
{
namespace
{

/// The failure that the editing application has its own message for.
constexpr Result kEditorRenderError = OLT::MakeResult(0xA007021A);

/// A plug-in visits each frame once, so only stills are worth keeping.
constexpr CacheFlags kPluginCacheFlags = kCacheFlag_StillClipInputs | kCacheFlag_RenderedStills;

void TraceRenderError(std::string_view inKey, TickTime inTime)
{
    if (!qelcore::debug::TraceEnabled(inKey))
        return;
    qelcore::oUTF8StringStream line;
    line << '<' << std::this_thread::get_id() << "> <" << inKey << "> <0> Error rendering frame at time "
         << inTime.GetTicks() << "\r\n";
    qelcore::debug::Trace(inKey, line.str());
}

// Leaves the frame null. Only a successful completion fills it in afterwards.
PluginVistrelFrameRecord MakeRecord(std::uint64_t inClientData, std::int32_t inStatus, std::uint32_t inStillFrameCount)
{
    return {inClientData, inStatus, inStillFrameCount, 0, nullptr};
}

/// Every renderer that has been initialised, held weakly.
struct LiveRenderers
{
    // Guards the list, which all renderers in the process share.
    std::mutex mMutex;
    std::vector<OLT::WeakReference> mRenderers;
};

} // namespace

void PluginVistrel::Initialize(Quor::VideoFormatRef inSource, FrameRate inFrameRate,
                               const CompletionFunction& inCompletion, const ImmutableString& inRenderName)
{
    mSource = std::move(inSource);
    mFrameRate = inFrameRate;
    mCompletionFunction = inCompletion;
    mRenderName = inRenderName;
    // Belongs to the old source, so it is dropped; the next PrepareRender makes one for the new
    // source.
    mAcceleratedRenderer.Reset();

    {
        auto& live = qelcore::ProcessWide<LiveRenderers>();
        const std::lock_guard lock(live.mMutex);
        // Renderers that have died are removed whenever a new one registers, which keeps the list
        // from growing without end.
        std::erase_if(live.mRenderers, [](const OLT::WeakReference& inRenderer) { return !inRenderer.Lock(); });
        live.mRenderers.push_back(GetWeakReference());
    }

    mRenderFrame = OLT::CreateClassInstanceRef<IRenderFrame>(kRenderFrameClassID);
    mRenderFrame->SetCacheFlags(kPluginCacheFlags);
    // Makes this object the one that hears of finished, cancelled and failed renders.
    mRenderFrame->SetClient(GetSelf());
    mRenderFrame->SetClearSegmentMode(true);
    mRenderFrame->SetRenderName(mRenderName);
}

// Procedure and context change together under the lock, so a render thread cannot pair a new
// procedure with an old context.
Result PluginVistrel::SetFrameCompletionProc(PluginVistrelFrameCompletionProc inProc, void* inContext)
{
    const OLT::CriticalSectionLock lock(mLock, "PluginVistrel::SetFrameCompletionProc");
    mFrameCallback = {inProc, inContext};
    return kResultOK;
}

// The values are only stored here and reach the renderer with the next ApplySettings.
void PluginVistrel::SetRenderOverrides(bool inUseOverrides, bool inRenderField, RenderQuality inAlternateQuality)
{
    mUseRenderOverrides = inUseOverrides;
    mRenderFieldOverride = inRenderField;
    mAlternateQualityOverride = inAlternateQuality;
}

void PluginVistrel::SetRenderMode(bool inUsePreviews)
{
    // The accelerated renderer is created for one preview mode, so a real change drops it and a
    // repeated value keeps it.
    if (mUsePreviews.exchange(inUsePreviews) != inUsePreviews)
        mAcceleratedRenderer.Reset();
}

Result PluginVistrel::RenderVideoFrame(TickTime inTime, const PluginRenderSettings& inSettings, bool inSegmentForm,
                                       VideoFrameRef& outFrame, std::uint32_t& outStillFrameCount)
{
    // The segment form is not served: the call fails, with a still count of 1.
    if (inSegmentForm)
    {
        outStillFrameCount = 1;
        return OLT::kResultUnknownError;
    }

    const Compositing compositing = ChooseCompositing(inSettings);
    PrepareRender(inSettings, compositing);
    // The frame is wanted on return, so no entry is made in mPendingFrames and every result but
    // success is an error.
    const Result result = mRenderFrame->RenderVideoSegments(inTime, mFrameRate, mSource, inSettings.mFormats, true,
                                                            kRenderPriorityInteractive, 0, outFrame, nullptr);
    FinishFrame(outFrame, compositing);
    if (Failed(result))
    {
        TraceRenderError("Korv.PluginVistrel.RenderVideoFrame", inTime);
        return OLT::kResultUnknownError;
    }

    outStillFrameCount = CountStillFrames(inTime);
    if (mCompletionFunction)
        mCompletionFunction(outFrame, inTime);
    return kResultOK;
}

Result PluginVistrel::QueueVideoFrame(TickTime inTime, std::uint64_t inClientData, std::uint32_t* outRequestID,
                                      const PluginRenderSettings& inSettings)
{
    const Compositing compositing = ChooseCompositing(inSettings);
    PrepareRender(inSettings, compositing);
    {
        // The entry is made before the render starts, because the outcome may arrive on another
        // thread before RenderVideoSegments returns. Testing the flag under the same lock ensures
        // that no frame joins the list after AnswerDroppedFrames has emptied it.
        const OLT::CriticalSectionLock lock(mLock, "PluginVistrel::QueueVideoFrame");
        if (mIsShut)
            return OLT::kResultUnknownError;
        mPendingFrames.push_back({inTime, inClientData, compositing});
    }

    VideoFrameRef frame;
    std::uint32_t requestID = kRequestID_None;
    Result result = kRenderResultRenderFailed;
    try
    {
        result = mRenderFrame->RenderVideoSegments(inTime, mFrameRate, mSource, inSettings.mFormats, false,
                                                   kRenderPriorityInteractive, inClientData, frame, &requestID);
    }
    catch (...)
    {
        // A frame that was never queued must not stay listed, or shutdown would answer it although
        // the plug-in has already seen the call fail.
        TakePendingFrame(inTime, inClientData);
        throw;
    }

    if (outRequestID)
        *outRequestID = requestID;
    // A frame that is ready at once takes the same path as a late one, so the plug-in gets its
    // callback before this call returns. A refusal is reported by the return value alone.
    if (result == kRenderResultSuccess)
        OnRenderComplete(inClientData, requestID, inTime, std::move(frame), 0);
    else if (result != kRenderResultPending)
    {
        TakePendingFrame(inTime, inClientData);
        return OLT::kResultUnknownError;
    }
    return kResultOK;
}

Result PluginVistrel::GetStillFrameCount(TickTime inTime, std::uint32_t& outCount)
{
    outCount = CountStillFrames(inTime);
    return kResultOK;
}

// Takes the size and other settings from the last ApplySettings, and the formats from the last
// settings that named any.
Result PluginVistrel::PrefetchFrame(TickTime inTime)
{
    mRenderFrame->PrefetchVideoSegments(inTime, mFrameRate, mSource, mRequestedFormats);
    return kResultOK;
}

// Changes the settings of the shared renderer but adds no pending frame, so the plug-in gets no
// callback for a prefetch.
Result PluginVistrel::PrefetchFrameWithParameters(TickTime inTime, const PluginRenderSettings& inSettings)
{
    ApplySettings(inSettings, inSettings.mCompositeOverBlack);
    mRenderFrame->PrefetchVideoSegments(inTime, mFrameRate, mSource, inSettings.mFormats);
    return kResultOK;
}

// Leaves mPendingFrames alone: the entries go when their outcomes are reported, or at shutdown.
Result PluginVistrel::CancelAllRequests()
{
    mRenderFrame->CancelAllRequests();
    return kResultOK;
}

Result PluginVistrel::IsPrefetchComplete(TickTime inTime, bool& outIsComplete)
{
    outIsComplete = mRenderFrame->IsPrefetchComplete(inTime, mSource);
    return kResultOK;
}

void PluginVistrel::OnRenderComplete(std::uint64_t inClientData, std::uint32_t, TickTime inTime, VideoFrameRef inFrame,
                                     std::int32_t)
{
    // Taken out before the callback is looked at, so the entry goes even when no procedure is set.
    const std::optional<Compositing> pending = TakePendingFrame(inTime, inClientData);
    const FrameCallback callback = GetFrameCallback();
    if (!callback.mProc || WasAnsweredAtShutdown(pending))
        return;
    // An outcome without an entry, before shutdown, is still delivered, but without compositing.
    const Compositing compositing = pending.value_or(Compositing::None);

    // Whatever fails on the way to the plug-in's callback, the plug-in hears of it.
    const PluginVistrelFrameRecord failed = MakeRecord(inClientData, kWqFrameStatus_RenderError, 0);
    if (Failed(MakeReadyToLeave(inFrame)))
        return callback.Call(inTime, failed);
    // Filled inside the try block but sent after it, so that an exception out of the plug-in's own
    // callback is not answered with a second callback.
    PluginVistrelFrameRecord record;
    try
    {
        // May replace the frame by a writeable one, so the handle for the plug-in is made only
        // afterwards.
        FinishFrame(inFrame, compositing);
        record = MakeRecord(inClientData, kWqFrameStatus_Ready, CountStillFrames(inTime));
        record.mFrame = ToZpix(inFrame);
    }
    catch (...)
    {
        qelcore::debug::ReportCurrentException("PluginVistrel::OnRenderComplete");
        return callback.Call(inTime, failed);
    }
    callback.Call(inTime, record);
    if (mCompletionFunction)
        mCompletionFunction(inFrame, inTime);
}

void PluginVistrel::OnRenderCancelled(std::uint64_t inClientData, std::uint32_t, TickTime inTime)
{
    if (WasAnsweredAtShutdown(TakePendingFrame(inTime, inClientData)))
        return;
    // The plug-in has to hear of the cancellation even if counting throws, and 1 is then the count
    // that it gets.
    std::uint32_t stillFrames = 1;
    try
    {
        stillFrames = CountStillFrames(inTime);
    }
    catch (...)
    {
        qelcore::debug::ReportCurrentException("PluginVistrel::OnRenderCancelled");
    }
    GetFrameCallback().Call(inTime, MakeRecord(inClientData, kWqFrameStatus_Cancelled, stillFrames));
}

void PluginVistrel::OnRenderError(std::uint64_t inClientData, std::uint32_t, TickTime inTime, Result inResult)
{
    TraceRenderError("Korv.PluginVistrel.OnRenderError ", inTime);
    if (WasAnsweredAtShutdown(TakePendingFrame(inTime, inClientData)))
        return;
    // The special status needs both the editor's own error code and the editor as the running
    // application; elsewhere the same code is an ordinary render error.
    const bool isEditorsOwn =
        inResult == kEditorRenderError && Vorn::GetApplicationType() == Vorn::kApplicationType_Editor;
    GetFrameCallback().Call(
        inTime,
        MakeRecord(inClientData, isEditorsOwn ? kWqFrameStatus_EditorRenderError : kWqFrameStatus_RenderError, 0));
}

// The record is a local copy whose address goes to the plug-in, so the pointer is good only during
// the call.
void PluginVistrel::FrameCallback::Call(TickTime inTime, PluginVistrelFrameRecord inRecord) const
{
    if (mProc)
        mProc(0, mContext, inTime.GetTicks(), inRecord.mFrame, &inRecord);
}

// While the source's alpha is being tested and none has been found, frames are composited on
// delivery, where the test can see the alpha. Once FinishFrame has found some, later frames are
// composited by the render itself.
PluginVistrel::Compositing PluginVistrel::ChooseCompositing(const PluginRenderSettings& inSettings) const
{
    if (!inSettings.mCompositeOverBlack)
        return Compositing::None;
    return mTestSourceAlpha && !mSourceHasAlpha ? Compositing::OnDelivery : Compositing::ByRender;
}

void PluginVistrel::ApplySettings(const PluginRenderSettings& inSettings, bool inCompositeOverBlack)
{
    mRenderFrame->SetOutputRect(Rect::OfSize(inSettings.mWidth, inSettings.mHeight), inSettings.mPixelAspectRatio);
    mRenderFrame->SetRenderField(mUseRenderOverrides ? mRenderFieldOverride : inSettings.mRenderField);
    mRenderFrame->SetAlternateRenderQuality(mUseRenderOverrides ? mAlternateQualityOverride
                                                                : inSettings.mAlternateRenderQuality);
    mRenderFrame->SetCompositeOverBlack(inCompositeOverBlack);
    mRenderFrame->SetFieldType(inSettings.mFieldType);
    mRenderFrame->SetRenderQuality(inSettings.mRenderQuality);
    mRenderFrame->SetClearSegmentMode(!mUsePreviews);
    mRenderFrame->SetLimitSegmentMode(!mUsePreviews);
    // An empty list does not replace the remembered formats, which PrefetchFrame uses.
    if (!inSettings.mFormats.empty())
        mRequestedFormats = inSettings.mFormats;
}

// Made on first use and kept until Initialize or SetRenderMode resets it.
void PluginVistrel::EnsureAcceleratedRenderer()
{
    if (mAcceleratedRenderer)
        return;
    mAcceleratedRenderer = CreateAcceleratedRenderer(GetCurrentAcceleratedSequenceRendererID(),
                                                     Tavi::CutlistProviderRef(mSource), mUsePreviews, mRenderName);
    mRenderFrame->SetAcceleratedRenderer(mAcceleratedRenderer);
}

void PluginVistrel::PrepareRender(const PluginRenderSettings& inSettings, Compositing inCompositing)
{
    // With OnDelivery the render is told not to composite, or the alpha would be gone before
    // FinishFrame could test it.
    ApplySettings(inSettings, inCompositing == Compositing::ByRender);
    EnsureAcceleratedRenderer();
}

void PluginVistrel::FinishFrame(VideoFrameRef& ioFrame, Compositing inCompositing)
{
    // Compositing here needs a frame with directly reachable pixels and known row bytes, and is
    // skipped if no alpha is in use.
    if (inCompositing == Compositing::OnDelivery && OLT::Query<Tavi::IVideoFrameAddressable>(ioFrame) &&
        OLT::Query<Tavi::IVideoFrameRowBytes>(ioFrame) && ioFrame->IsAlphaInUse())
    {
        // The pixels are both source and target of the compositing, so the frame has to be
        // writeable first.
        ioFrame = Nilo::MakeWriteableVideoFrame(ioFrame, kRenderQuality_High);
        const Zeph_Image pixels = Nilo::WritePixels(ioFrame);
        bool hadAlpha = false;
        Zeph_CompositeToBlackAndTestSourceAlpha(pixels, pixels, hadAlpha, kRenderQuality_High);
        // Set but not cleared here: one frame with alpha is enough to change how later ones are
        // composited.
        if (hadAlpha)
            mSourceHasAlpha = true;
    }

    // The plug-in may write on a frame that is its alone.
    if (ioFrame && mCompletionFunction)
        ioFrame->MarkShared();
    mHasRenderedFrame = true;
}

// Tells how many frames from this time on show the same still. Without a cutlist, still
// information or a still at this time, the answer is 1.
std::uint32_t PluginVistrel::CountStillFrames(TickTime inTime) const
{
    const Tavi::CutlistProviderRef provider(mSource);
    if (!provider)
        return 1;
    const auto stills = OLT::Query<Tavi::IRenderableExtendedStillInfo>(
        mUsePreviews ? provider->GetCutlistWithPreviews(mRenderName, true) : provider->GetCutlist(mRenderName, true));
    TimeRange range;
    if (!stills || Failed(stills->GetStillRangeAtTime(inTime, range)) || range.IsEmpty())
        return 1;
    // Counts from the given time and not from the start of the still: at frame 90 of a still that
    // ends at frame 100 the result is 10.
    return std::max((range.mEnd - inTime).ToFrame32(mFrameRate), 1);
}

std::optional<PluginVistrel::Compositing> PluginVistrel::TakePendingFrame(TickTime inTime, std::uint64_t inClientData)
{
    const OLT::CriticalSectionLock lock(mLock, "PluginVistrel::TakePendingFrame");
    // New entries go to the back, so the first match is the oldest. If the same time and client
    // data were queued twice, each outcome removes one entry.
    const auto oldest = std::ranges::find_if(mPendingFrames, [&](const PendingFrame& inFrame) {
        return inFrame.mTime == inTime && inFrame.mClientData == inClientData;
    });
    if (oldest == mPendingFrames.end())
        return std::nullopt;
    const Compositing compositing = oldest->mCompositing;
    mPendingFrames.erase(oldest);
    return compositing;
}

// Both conditions are needed: a frame whose entry was taken just before shutdown has not been
// answered yet, and an unknown frame before shutdown is no sign of an earlier answer.
bool PluginVistrel::WasAnsweredAtShutdown(const std::optional<Compositing>& inPending)
{
    const OLT::CriticalSectionLock lock(mLock, "PluginVistrel::WasAnsweredAtShutdown");
    return !inPending && mIsShut;
}

void PluginVistrel::AnswerDroppedFrames()
{
    std::vector<PendingFrame> dropped;
    FrameCallback callback;
    {
        // Setting the flag and taking the list in one locked step gives each frame a single
        // answer: from here, or from the outcome that took its entry first.
        const OLT::CriticalSectionLock lock(mLock, "PluginVistrel::AnswerDroppedFrames");
        mIsShut = true;
        dropped.swap(mPendingFrames);
        callback = mFrameCallback;
    }
    for (const PendingFrame& frame : dropped)
        callback.Call(frame.mTime, MakeRecord(frame.mClientData, kWqFrameStatus_Cancelled, 1));
}

void AnswerPluginFramesThatShutdownDropped()
{
    std::vector<OLT::WeakReference> renderers;
    {
        auto& live = qelcore::ProcessWide<LiveRenderers>();
        const std::lock_guard lock(live.mMutex);
        // Copied so that the mutex is free during the callbacks. A plug-in that initialised a
        // renderer from one would otherwise lock it twice on the same thread.
        renderers = live.mRenderers;
    }
    for (const OLT::WeakReference& renderer : renderers)
        if (const auto alive = renderer.Lock<IPluginVistrel>())
            static_cast<PluginVistrel*>(alive.Get())->AnswerDroppedFrames();
}

// Returns a copy, so that callers can use the callback without holding the lock.
PluginVistrel::FrameCallback PluginVistrel::GetFrameCallback()
{
    const OLT::CriticalSectionLock lock(mLock, "PluginVistrel::GetFrameCallback");
    return mFrameCallback;
}

} // namespace Korv
