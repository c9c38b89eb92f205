/*
 * Queues requests that prefetch a frame of video segments without a client waiting for it. The
 * longer PrefetchVideoSegments remembers its formats and frame rate under mPrefetchLock, and the
 * shorter one and IsPrefetchComplete reuse them. Cancelling and checking build a new request from
 * the same arguments rather than looking up the queued one.
 */
#include "Korv/RenderFrame.h"

#include "Frames/CutlistRenderer.h"
#include "Korv/InitiateRender.h"
#include "Queue/Prefetches.h"
#include "Queue/SharedRenderFrameQueue.h"
#include "qelcore/Contract.h"

namespace Korv
{

/// Its end is reported to nobody.
RenderFrameRequest RenderFrame::MakePrefetchRequest(TickTime inTime, const Quor::VideoFormatRef& inVideoSegments,
                                                    const PrefetchForm& inForm) const
{
    QEL_REQUIRE(inTime >= qelmediatypes::kTime_Zero);
    RenderRequestSettings settings = GetSettingsFor(inTime, inForm.mFrameRate, inVideoSegments, inForm.mFormats);
    // The source shape comes from the segments themselves, while the station and client are
    // cleared so that nothing is notified.
    settings.mSourceRect = inVideoSegments->GetBounds();
    settings.mSourcePixelAspectRatio = inVideoSegments->GetPixelAspectRatio();
    settings.mStationID = {};
    settings.mClient = {};
    settings.mPriority = kRenderPriorityNormal;
    settings.mRequestID = GetNextRequestID();

    RenderFrameRequest request(std::move(settings));
    request.SetPrefetchOnly(true);
    return request;
}

RenderFrame::PrefetchForm RenderFrame::GetLastPrefetchForm()
{
    // Returns a copy, so callers can use the form after the lock is released.
    const OLT::CriticalSectionLock lock(mPrefetchLock, "RenderFrame::GetLastPrefetchForm");
    return mLastPrefetch;
}

void RenderFrame::PrefetchVideoSegments(TickTime inTime, Quor::VideoFormatRef inVideoSegments)
{
    const PrefetchForm form = GetLastPrefetchForm();
    // Until a call has supplied formats there is no form to prefetch in, and the request is
    // dropped silently.
    if (!form.mFormats.empty())
        GetSharedRenderFrameQueue()->AddRenderRequest(MakePrefetchRequest(inTime, inVideoSegments, form));
}

void RenderFrame::PrefetchVideoSegments(TickTime inTime, FrameRate inFrameRate, Quor::VideoFormatRef inVideoSegments,
                                        const PixelFormatList& inRequestedFormats)
{
    QEL_REQUIRE(inTime >= qelmediatypes::kTime_Zero);
    {
        const OLT::CriticalSectionLock lock(mPrefetchLock, "RenderFrame::PrefetchVideoSegments");
        // An empty list or an invalid rate leaves the remembered value alone, so the two can come
        // from different calls.
        if (!inRequestedFormats.empty())
            mLastPrefetch.mFormats = inRequestedFormats;
        if (inFrameRate.IsValid())
            mLastPrefetch.mFrameRate = inFrameRate;
    }
    // Queued after the lock is released, with the caller's own arguments even where those were not
    // remembered.
    GetSharedRenderFrameQueue()->AddRenderRequest(
        MakePrefetchRequest(inTime, inVideoSegments, {inFrameRate, inRequestedFormats}));
}

void RenderFrame::CancelPrefetchVideoSegments(TickTime inTime, FrameRate inFrameRate,
                                              Quor::VideoFormatRef inVideoSegments,
                                              const PixelFormatList& inRequestedFormats)
{
    // The new request has started no prefetches, but being prefetch-only it collects them again in
    // CancelPrefetches and cancels those.
    MakePrefetchRequest(inTime, inVideoSegments, {inFrameRate, inRequestedFormats}).CancelPrefetches();
}

void RenderFrame::UnregisterPrefetch(OLT::UnknownRef) {}

bool RenderFrame::IsPrefetchComplete(TickTime inTime, Quor::VideoFormatRef inVideoSegments)
{
    const PrefetchForm form = GetLastPrefetchForm();
    if (form.mFormats.empty())
        return false;

    RenderFrameRequest request = MakePrefetchRequest(inTime, inVideoSegments, form);
    PrefetchList prefetches;
    // The prefetches are collected only to ask whether they have arrived; none is started here.
    // The cutlist is requested without waiting.
    PrefetchCutlistFrame(request.GetCutlist(false), request.GetCutlistRenderParams(), prefetches);
    return HaveAllArrived(prefetches);
}

} // namespace Korv
