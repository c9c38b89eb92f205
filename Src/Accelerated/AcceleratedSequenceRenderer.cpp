/*
 * Runs one sequence through a plug-in: begins it, asks which stretches of time and which pixel
 * formats the plug-in claims, and then passes on frame requests. A request is entered in
 * mPendingRenders and given a ticket before the plug-in is called, since the answer may come
 * inside that call or later. The completion callback redeems the ticket to find the renderer, and
 * whoever takes the pending entry out first, by completion, cancellation or refusal, settles the
 * request. Tickets hold references, so a renderer outlives the renders that its plug-in still
 * owes. The destructor ends the sequence.
 */
#include "Accelerated/AcceleratedRendererModule.h"
#include "Nilo/SDKPixelFormats.h"
#include "Nilo/Zpix.h"
#include "OLT/CriticalSection.h"
#include "System/CrashGuard.h"
#include "Ulvane/SDKConversions.h"
#include "Ulvane/TimelineSuiteObject.h"
#include "qelcore/Debug.h"
#include "qelcore/ProcessWide.h"
#include "qelcore/Text.h"

#include <algorithm>
#include <optional>
#include <string>

namespace Korv
{
namespace
{

/// A plug-in does not say how long it took.
constexpr std::int32_t kNominalRenderMilliseconds = 1;

const AcceleratedSegment* FindSegment(const AcceleratedSegmentMap& inSegments, TickTime inTime)
{
    // upper_bound gives the first segment that starts after the time, so the one before it is the
    // only candidate. With segments [0, 100) and [200, 300), time 200 finds the second, while 150
    // steps back to the first and fails on its end.
    auto next = inSegments.upper_bound(inTime);
    if (next == inSegments.begin())
        return nullptr;
    const AcceleratedSegment& segment = (--next)->second;
    return inTime < segment.mEnd ? &segment : nullptr;
}

/// Nothing converts an accelerated frame, so the nearest format will not do unless it was asked for.
std::optional<PixelFormat> ChoosePixelFormat(const AcceleratedSegment& inSegment,
                                             const AcceleratedFrameRequest& inRequest)
{
    const PixelFormatList& requested = inRequest.mRequestedFormats;
    const PixelFormat nearest = SelectNearestPixelFormat(requested, kPixelFormat_Invalid, inSegment.mPixelFormats,
                                                         inRequest.mRenderQuality, false);
    const auto accepts = [&](PixelFormat inFormat) { return inFormat == nearest || inFormat == kPixelFormat_Any; };
    // An empty request list accepts nothing, and a compressed format is refused even when it was
    // asked for by name.
    if (nearest.IsUncompressed() && std::ranges::any_of(requested, accepts))
        return nearest;
    return std::nullopt;
}

struct AcceleratedPendingRender
{
    // May be null, in which case the render is settled without telling anyone.
    RenderFrameClientRef mClient;
    std::uint64_t mClientData = 0;
    TickTime mTime;
};

class AcceleratedSequenceRenderer final
    : public OLT::Component<AcceleratedSequenceRenderer, IAcceleratedSequenceRenderer>
{
public:
    static constexpr Guid kClassID{"DDCCF93E-745C-4515-861F-848DC1554400"};

    ~AcceleratedSequenceRenderer() override
    {
        // mModule is set only once the plug-in has accepted the begin, so an end is sent only for
        // a sequence that began. No ticket is outstanding at this point, since it would hold a
        // reference.
        if (mModule)
            mModule->CallAcceleratedRendererModule(kAcceleratedRendererSelector_EndSequence, &mSequenceInfo);
    }

    /// False when the plug-in claims nothing.
    bool Initialize(const OLT::InterfaceRef<AcceleratedRendererModule>& inModule,
                    const Tavi::CutlistProviderRef& inProvider, bool inMode1, const ImmutableString& inRenderName);

    // Filled during Initialize and not changed afterwards, so it is read without the lock.
    const AcceleratedSegmentMap& GetSegments() const override { return mSegments; }
    Result InitiateRender(const AcceleratedFrameRequest& inRequest, const RenderFrameClientRef& inClient,
                          std::uint64_t inClientData, std::uint32_t inRequestID) override;
    Result CancelRender(std::uint32_t inRequestID) override;

private:
    static void RenderCompletionProc(void* inContext, std::uint32_t inRequestID, ZpixHandle inFrame,
                                     std::int32_t inStatus);

    void ScanSegments(AcceleratedSequenceInfo& ioSequence);
    PixelFormatList ListPixelFormats(AcceleratedSequenceInfo inSequence, const AcceleratedSegment& inSegment);
    std::optional<AcceleratedPendingRender> TakePendingRender(std::uint32_t inRequestID);
    void Complete(std::uint32_t inRequestID, ZpixHandle inFrame, std::int32_t inStatus);
    void FailMisaddressedCompletion(std::uint32_t inRequestID, std::uint32_t inGivenID);

    OLT::InterfaceRef<AcceleratedRendererModule> mModule; ///< Held from the accepted begin to the end of the sequence.
    ImmutableString mRenderName;
    TimelineSuiteObjectRef mTimeline;
    CallbackInstanceID mTimelineID;
    AcceleratedSegmentMap mSegments;
    // Given to the plug-in with the render, cancel and end calls. Its name pointer refers to the
    // text of mRenderName, which therefore has to stay unchanged for as long.
    AcceleratedSequenceInfo mSequenceInfo{};

    // Guards mPendingRenders alone, and is released before the plug-in or the client is called, as
    // a completion takes it too.
    OLT::CriticalSection mLock;
    // Keyed by request ID. Taking an entry out gives the right to answer its client, so that
    // completion and cancellation do not both answer.
    std::map<std::uint32_t, AcceleratedPendingRender> mPendingRenders;
};

using SequenceRendererRef = OLT::InterfaceRef<AcceleratedSequenceRenderer>;

/// A render that a plug-in has yet to complete: its renderer, and the ID that it was asked with.
struct RenderTicket
{
    SequenceRendererRef mRenderer;
    std::uint32_t mRequestID = 0;
};

/// The references that keep renderers alive on their plug-ins' behalf, one for each render. The plug-in's context is a
/// ticket and no pointer: one that crashed half way through starting a render may or may not complete it.
class RenderTickets
{
public:
    void* Issue(const SequenceRendererRef& inRenderer, std::uint32_t inRequestID)
    {
        const OLT::CriticalSectionLock lock(mLock, "RenderTickets::Issue");
        // Counting up from 1 leaves null unused, and a stale context does not come to name a newer
        // render, as a reused address could.
        mTickets.emplace(++mLastTicket, RenderTicket{inRenderer, inRequestID});
        return reinterpret_cast<void*>(mLastTicket);
    }

    /// Empty the second time.
    std::optional<RenderTicket> Redeem(void* inTicket)
    {
        const OLT::CriticalSectionLock lock(mLock, "RenderTickets::Redeem");
        // extract finds and removes in one step under the lock, so of two completions with the
        // same ticket just one gets it. The caller then holds the renderer reference.
        const auto entry = mTickets.extract(reinterpret_cast<std::uintptr_t>(inTicket));
        return entry ? std::optional(std::move(entry.mapped())) : std::nullopt;
    }

private:
    OLT::CriticalSection mLock;
    std::map<std::uintptr_t, RenderTicket> mTickets;
    std::uintptr_t mLastTicket = 0;
};

bool AcceleratedSequenceRenderer::Initialize(const OLT::InterfaceRef<AcceleratedRendererModule>& inModule,
                                             const Tavi::CutlistProviderRef& inProvider, bool inMode1,
                                             const ImmutableString& inRenderName)
{
    const auto format = OLT::Require<Quor::ISequenceVideoFormat>(inProvider);
    mRenderName = inRenderName;
    mTimeline = CreateTimelineSuiteObject();
    mTimeline->SetCutlistProvider(inProvider, format->GetFrameRate());
    mTimelineID = CallbackInstanceID(mTimeline);
    mSequenceInfo = {.mTimelineID = mTimelineID.Get(),
                     .mMode = inMode1,
                     .mTicksPerFrame = format->GetFrameRate().GetTicksPerFrame(),
                     .mWidth = static_cast<std::uint32_t>(format->GetBounds().Width()),
                     .mHeight = static_cast<std::uint32_t>(format->GetBounds().Height()),
                     .mAspectNumerator = format->GetPixelAspectRatio().GetNumerator(),
                     .mAspectDenominator = format->GetPixelAspectRatio().GetDenominator(),
                     .mFieldType = QuorToSDKFieldType(format->GetFieldType()),
                     .mSequenceData = nullptr,
                     .mRenderName = mRenderName.c_str()};

    // Of all that the plug-in may write into the description, only its own data count.
    AcceleratedSequenceInfo workingCopy = mSequenceInfo;
    // A refusal leaves mModule empty, so the destructor sends no end for a sequence that never
    // began.
    if (inModule->CallAcceleratedRendererModule(kAcceleratedRendererSelector_BeginSequence, &workingCopy) !=
        kAcceleratedRendererResult_OK)
        return false;
    mModule = inModule;
    ScanSegments(workingCopy);
    // Taken after the scan, so that data which the plug-in sets or changes while answering the
    // segment queries counts too.
    mSequenceInfo.mSequenceData = workingCopy.mSequenceData;
    // Without segments the renderer is given up, but the begin was accepted, so its destructor
    // still ends the sequence.
    return !mSegments.empty();
}

// Each query starts where the last stretch ended. If the plug-in answers with end 100 and
// MoreSegments, then with end 250 and some other answer that is not negative, the map gets [0,
// 100) and [100, 250), provided that both are claimed with a usable format, and the loop ends.
void AcceleratedSequenceRenderer::ScanSegments(AcceleratedSequenceInfo& ioSequence)
{
    WqTime start = 0;
    std::int32_t answer = kAcceleratedRendererResult_MoreSegments;
    for (std::uint32_t count = 0;
         count < kAcceleratedRendererMostSegments && answer == kAcceleratedRendererResult_MoreSegments; ++count)
    {
        // The end is preset to the start, so a plug-in that leaves it alone stops the scan below.
        AcceleratedSegmentInfo info{.mStart = start, .mEnd = start, .mStatus = kAcceleratedSegmentStatus_None};
        answer = mModule->CallAcceleratedRendererModule(kAcceleratedRendererSelector_QuerySegment, &ioSequence, &info);
        // An end that does not move forward would lead to the same query again. The segments found
        // so far are kept.
        if (answer < 0 || info.mEnd <= start)
            return;

        AcceleratedSegment segment{TickTime::TicksToTime(start), TickTime::TicksToTime(info.mEnd), info.mStatus};
        if (segment.mStatus != kAcceleratedSegmentStatus_None)
            segment.mPixelFormats = ListPixelFormats(ioSequence, segment);
        // An unclaimed stretch, or one without a usable format, leaves a gap in the map, but the
        // scan still moves past it.
        if (!segment.mPixelFormats.empty())
            mSegments[segment.mStart] = segment;
        start = info.mEnd;
    }
}

// The description is taken by value, so what the plug-in writes into it while listing the formats
// of one segment does not reach the scan.
PixelFormatList AcceleratedSequenceRenderer::ListPixelFormats(AcceleratedSequenceInfo inSequence,
                                                              const AcceleratedSegment& inSegment)
{
    PixelFormatList formats;
    std::int32_t answer = kAcceleratedRendererResult_MoreFormats;
    for (std::uint32_t index = 0; index < kWqMostFormats && answer == kAcceleratedRendererResult_MoreFormats; ++index)
    {
        // Filled in afresh for each index, so that a format which the plug-in leaves unset counts
        // as invalid and is passed over, not as a repeat of the last one.
        AcceleratedSegmentPixelFormatInfo info{.mStart = inSegment.mStart.GetTicks(),
                                               .mEnd = inSegment.mEnd.GetTicks(),
                                               .mStatus = inSegment.mStatus,
                                               .mIndex = index,
                                               .mPixelFormat = kWqPixelFormat_Invalid};
        answer = mModule->CallAcceleratedRendererModule(kAcceleratedRendererSelector_QuerySegmentPixelFormat,
                                                        &inSequence, &info);
        if (answer >= 0 && Nilo::IsValidSDKPixelFormat(info.mPixelFormat))
            formats.push_back(Nilo::SDKToQuorPixelFormat(info.mPixelFormat));
    }
    return formats;
}

Result AcceleratedSequenceRenderer::InitiateRender(const AcceleratedFrameRequest& inRequest,
                                                   const RenderFrameClientRef& inClient, std::uint64_t inClientData,
                                                   std::uint32_t inRequestID)
{
    const AcceleratedSegment* const segment = FindSegment(mSegments, inRequest.mTime);
    const std::optional<PixelFormat> format = segment ? ChoosePixelFormat(*segment, inRequest) : std::nullopt;
    if (!format)
        return kRenderResultFail;

    {
        // The plug-in's answer names the ID alone, so a second render under it could only be answered with the first.
        const OLT::CriticalSectionLock lock(mLock, "AcceleratedSequenceRenderer::InitiateRender");
        if (!mPendingRenders.try_emplace(inRequestID, inClient, inClientData, inRequest.mTime).second)
            return kRenderResultFail;
    }

    auto& tickets = qelcore::ProcessWide<RenderTickets>();
    // The pending entry and the ticket both exist before the call, because the plug-in may
    // complete the render before the call returns.
    void* const ticket = tickets.Issue(GetSelf(), inRequestID);
    AcceleratedRenderParams params{.mTime = inRequest.mTime.GetTicks(),
                                   .mWidth = inRequest.mWidth,
                                   .mHeight = inRequest.mHeight,
                                   .mAspectNumerator = inRequest.mPixelAspectRatio.GetNumerator(),
                                   .mAspectDenominator = inRequest.mPixelAspectRatio.GetDenominator(),
                                   .mPixelFormat = Nilo::QuorToSDKPixelFormat(*format),
                                   .mQuality = QuorToSDKQuality(inRequest.mRenderQuality),
                                   .mPrefetchOnly = inRequest.mPrefetchOnly,
                                   .mCompositeOverBlack = inRequest.mCompositeOverBlack,
                                   .mCompletion = RenderCompletionProc,
                                   .mCompletionContext = ticket,
                                   .mRequestID = inRequestID,
                                   .mFullFrame = inRequest.mFullFrame};
    if (mModule->CallAcceleratedRendererModule(kAcceleratedRendererSelector_RenderFrame, &mSequenceInfo, &params) ==
        kAcceleratedRendererResult_OK)
        return kResultOK;

    // A client that has been answered meanwhile must not be told of a refusal as well.
    tickets.Redeem(ticket);
    // With the ticket redeemed, a late completion from a plug-in that refused or crashed finds
    // nothing. If the pending entry is gone as well, the client has had its answer during the
    // call, and the request counts as accepted.
    return TakePendingRender(inRequestID) ? kRenderResultFail : kResultOK;
}

// Takes the entry before anyone is told, so a completion that arrives at the same moment cannot
// answer the client as well. An unknown or settled ID fails without a call to the plug-in. The
// ticket is left alone: it keeps the renderer until the plug-in completes the render.
Result AcceleratedSequenceRenderer::CancelRender(std::uint32_t inRequestID)
{
    const auto render = TakePendingRender(inRequestID);
    if (!render)
        return kRenderResultFail;

    // The client may let go of the renderer when it hears.
    const SequenceRendererRef self = GetSelf();
    if (render->mClient)
        render->mClient->OnRenderCancelled(render->mClientData, inRequestID, render->mTime);
    // The ID itself travels in the pointer parameter; there is nothing behind it to read.
    mModule->CallAcceleratedRendererModule(kAcceleratedRendererSelector_CancelRender, &mSequenceInfo,
                                           reinterpret_cast<void*>(std::uintptr_t{inRequestID}));
    return kResultOK;
}

std::optional<AcceleratedPendingRender> AcceleratedSequenceRenderer::TakePendingRender(std::uint32_t inRequestID)
{
    const OLT::CriticalSectionLock lock(mLock, "AcceleratedSequenceRenderer::TakePendingRender");
    if (const auto entry = mPendingRenders.extract(inRequestID))
        return std::move(entry.mapped());
    return std::nullopt;
}

void AcceleratedSequenceRenderer::RenderCompletionProc(void* inContext, std::uint32_t inRequestID, ZpixHandle inFrame,
                                                       std::int32_t inStatus)
{
    // Also when the plug-in completes inside its render call: what runs from here is the library's and the host's.
    const System::CrashGuardGap gap;
    // Exceptions end here, as they must not unwind into the plug-in that made the call.
    try
    {
        // This local ticket keeps the renderer alive until the call on it has returned.
        const std::optional<RenderTicket> ticket = qelcore::ProcessWide<RenderTickets>().Redeem(inContext);
        if (!ticket)
            return;
        if (inRequestID == ticket->mRequestID)
            ticket->mRenderer->Complete(inRequestID, inFrame, inStatus);
        else
            ticket->mRenderer->FailMisaddressedCompletion(ticket->mRequestID, inRequestID);
    }
    catch (...)
    {
        qelcore::debug::ReportCurrentException("AcceleratedSequenceRenderer::RenderCompletionProc");
    }
}

/// The answer belongs to the render that the ticket names, whatever ID the plug-in gives; another render under the
/// given ID may still be waiting for its own.
void AcceleratedSequenceRenderer::FailMisaddressedCompletion(std::uint32_t inRequestID, std::uint32_t inGivenID)
{
    qelcore::debug::SendReport(qelcore::debug::ReportKind::Assertion, "AcceleratedSequenceRenderer::Complete",
                               "The plug-in \"" + qelcore::utility::UTF16to8(mModule->GetName()) +
                                   "\" completed render " + std::to_string(inRequestID) + " as render " +
                                   std::to_string(inGivenID) + ".");
    // Takes the usual path with the ticket's own ID and no frame, so the waiting client gets an
    // error and is not left without an answer.
    Complete(inRequestID, nullptr, kAcceleratedRenderStatus_Failed);
}

void AcceleratedSequenceRenderer::Complete(std::uint32_t inRequestID, ZpixHandle inFrame, std::int32_t inStatus)
{
    const auto render = TakePendingRender(inRequestID);
    // A missing entry means that the render was already settled, by a cancellation for one, and
    // this answer is dropped.
    if (!render || !render->mClient)
        return;

    // The frame is looked at only for a ready status. Failed becomes kRenderResultFail, and any
    // other status, known or not, becomes kRenderResultCancelled.
    if (inStatus == kAcceleratedRenderStatus_Ready)
        render->mClient->OnRenderComplete(render->mClientData, inRequestID, render->mTime,
                                          Nilo::GetVideoFrameFromZpix(inFrame), kNominalRenderMilliseconds);
    else
        render->mClient->OnRenderError(render->mClientData, inRequestID, render->mTime,
                                       inStatus == kAcceleratedRenderStatus_Failed ? kRenderResultFail
                                                                                   : kRenderResultCancelled);
}

} // namespace

AcceleratedRendererRef CreateAcceleratedSequenceRenderer(const OLT::InterfaceRef<AcceleratedRendererModule>& inModule,
                                                         const Tavi::CutlistProviderRef& inProvider, bool inMode1,
                                                         const ImmutableString& inRenderName)
{
    const auto renderer = OLT::Create<AcceleratedSequenceRenderer>();
    return renderer->Initialize(inModule, inProvider, inMode1, inRenderName) ? renderer : nullptr;
}

void QueryAcceleratedSequenceRendererSegmentProperties(const AcceleratedRendererRef& inRenderer, TickTime inTime,
                                                       TickTime& outEnd, AcceleratedRendererSegmentStatus& outStatus,
                                                       PixelFormatList& outFormats)
{
    const AcceleratedSegmentMap& segments = inRenderer->GetSegments();
    if (const AcceleratedSegment* const segment = FindSegment(segments, inTime))
    {
        outEnd = segment->mEnd;
        outStatus = segment->mStatus;
        outFormats = segment->mPixelFormats;
        return;
    }
    // In a gap the end is where the next segment starts, or kTime_Max after the last one. With
    // segments [0, 100) and [200, 300), time 150 gives 200 and time 300 gives kTime_Max.
    // outFormats is written only when a segment is found.
    const auto next = segments.upper_bound(inTime);
    outEnd = next == segments.end() ? kTime_Max : next->first;
    outStatus = kAcceleratedSegmentStatus_None;
}

} // namespace Korv
