/*
 * Renders a sequence as an ordered stream of BGRA frames while several renders run at once. Each
 * request leaves a promise in the inbox under the frame's number and then goes to one of two
 * render paths, which differ only in how they ask. Answers fulfil the promises in whatever order
 * they come, and the loop in Export waits for the oldest future, which restores the order. A
 * promise has to be in the inbox before its frame is asked for, since the answer may come before
 * the asking call returns.
 */
#include "Export.h"

#include "Korv/InitiateRender.h"
#include "Korv/RenderFrame.h"
#include "Nilo/VideoFrame.h"
#include "Nilo/VideoFrameManipulators.h"

#include <deque>
#include <future>
#include <sstream>

namespace Demo
{
namespace
{

using namespace Tavi::Vocabulary;

/// Enough to keep every core busy, since each render spreads over the idle ones. Each frame more holds the sources
/// that it has read for longer, in memory that is touched afresh: past six, that costs more time than it saves.
constexpr std::size_t kFramesInFlight = 6;

/// Takes the frames as they arrive, on the library's threads and in any order. The client data is a frame's number.
class Inbox final : public OLT::WeakComponent<Inbox, Korv::IRenderFrameClient>
{
public:
    // The number must not have been expected before and still be open: a promise gives out its
    // future once, and a second get_future throws.
    std::future<Tavi::VideoFrameRef> Expect(std::uint64_t inNumber)
    {
        const std::lock_guard lock(mMutex);
        return mExpected[inNumber].get_future();
    }

    // Take has released the lock by the time the value is set, so the thread that wakes up does
    // not run into it.
    void OnRenderComplete(std::uint64_t inNumber, std::uint32_t, TickTime, Tavi::VideoFrameRef inFrame,
                          std::int32_t) override
    {
        Take(inNumber).set_value(std::move(inFrame));
    }

    // Passed on as an error, so that whoever waits for the frame gets an exception instead of
    // waiting for ever.
    void OnRenderCancelled(std::uint64_t inNumber, std::uint32_t inID, TickTime inTime) override
    {
        OnRenderError(inNumber, inID, inTime, Korv::kRenderResultCancelled);
    }

    void OnRenderError(std::uint64_t inNumber, std::uint32_t, TickTime, Result inResult) override
    {
        std::ostringstream message;
        // The number is written before std::hex takes effect, so it stays decimal and only the
        // result is hexadecimal.
        message << "frame " << inNumber << " failed with " << std::hex << std::showbase << inResult;
        Take(inNumber).set_exception(std::make_exception_ptr(std::runtime_error(message.str())));
    }

private:
    // Removes the promise, so a number can be answered once. It has to be expected at that time,
    // because extracting an absent key gives an empty node, which has no promise to move out.
    std::promise<Tavi::VideoFrameRef> Take(std::uint64_t inNumber)
    {
        const std::lock_guard lock(mMutex);
        return std::move(mExpected.extract(inNumber).mapped());
    }

    std::mutex mMutex;
    std::map<std::uint64_t, std::promise<Tavi::VideoFrameRef>> mExpected;
};

using Asker = std::function<std::future<Tavi::VideoFrameRef>(std::int64_t inNumber)>;

/// A source renders in the format that its media give, so the frame is brought to BGRA here.
Tavi::VideoFrameRef ToBGRA(const Tavi::VideoFrameRef& inFrame, RenderQuality inQuality)
{
    // A null frame passes through as null, and a frame that is BGRA already is handed back without
    // a copy. A failed conversion gives null as well, which the caller reports as a failed render.
    if (!inFrame || inFrame->GetPixelFormat() == kPixelFormat_BGRA_4444_8u)
        return inFrame;
    Tavi::VideoFrameRef converted;
    const Rect bounds = inFrame->GetBounds();
    if (Failed(Nilo::CreateVideoFrame(converted, kPixelFormat_BGRA_4444_8u, bounds.Width(), bounds.Height(),
                                      inFrame->GetPixelAspectRatio())) ||
        Failed(Nilo::VideoFrameManipulators::CopyFrame(inFrame, converted, inQuality)))
        return nullptr;
    return converted;
}

// The returned function outlives this call, so it captures copies of the source, the settings and
// the inbox reference. The parameters are built once, and each request changes the time in a copy
// of its own.
Asker MakeSourceAsker(const Host::SequenceRef& inSequence, const ExportSettings& inSettings,
                      const OLT::InterfaceRef<Inbox>& inInbox)
{
    const FrameRate rate = inSequence->GetFrameRate();
    const Tavi::CutlistProviderRef provider(inSequence);
    const Korv::RenderableSourceRef source = Korv::CreateRenderableCutlistSource(provider, rate, {});
    const Rect sequenceBounds = inSequence->GetBounds();
    // The scale is output over sequence size: 960 of 1920 pixels give 0.5.
    const Korv::CutlistRenderParams params{
        .mWidth = static_cast<std::uint32_t>(inSettings.mSize.Width()),
        .mHeight = static_cast<std::uint32_t>(inSettings.mSize.Height()),
        .mPixelAspectRatio = inSequence->GetPixelAspectRatio(),
        .mPixelFormat = kPixelFormat_BGRA_4444_8u,
        .mAlternateRenderQuality = inSettings.mQuality,
        .mScaleX = static_cast<double>(inSettings.mSize.Width()) / sequenceBounds.Width(),
        .mScaleY = static_cast<double>(inSettings.mSize.Height()) / sequenceBounds.Height(),
        .mRenderQuality = inSettings.mQuality,
        .mSourceWidth = static_cast<std::uint32_t>(sequenceBounds.Width()),
        .mSourceHeight = static_cast<std::uint32_t>(sequenceBounds.Height()),
        .mSourcePixelAspectRatio = inSequence->GetPixelAspectRatio(),
        .mFrameRate = rate,
        .mCutlistProvider = provider,
        .mCacheFlags = Korv::kCacheFlag_StillClipInputs};

    return [=](std::int64_t inNumber) {
        std::future<Tavi::VideoFrameRef> expected = inInbox->Expect(inNumber);
        Korv::CutlistRenderParams frameParams = params;
        // Wraps the number round the loop, whose length must not be 0: with a loop of 100, frame
        // 250 shows frame 50. The inbox still goes by the unwrapped number, which is unique.
        frameParams.mFrameTime = Tavi::FrameTime::Progressive({inNumber % inSettings.mLoopLength, rate});
        const RenderQuality quality = inSettings.mQuality;
        Korv::InitiateRender(
            source, frameParams.mFrameTime, frameParams, Korv::GetNextRequestID(),
            [inInbox, inNumber, quality](Tavi::VideoFrameRef inFrame, std::uint32_t inID, Korv::RenderableSourceRef,
                                         bool inCancelled, Result inResult) {
                // A frame that can be used counts as success, whatever the other arguments say.
                // When there is none although the result reports no failure, as after a failed
                // conversion, a general render error stands in for it.
                if (const Tavi::VideoFrameRef frame = ToBGRA(inFrame, quality))
                    inInbox->OnRenderComplete(inNumber, inID, {}, frame, 0);
                else if (inCancelled)
                    inInbox->OnRenderCancelled(inNumber, inID, {});
                else
                    inInbox->OnRenderError(inNumber, inID, {},
                                           Failed(inResult) ? inResult : Korv::kRenderResultRenderFailed);
            });
        return expected;
    };
}

} // namespace

void Export(const Host::SequenceRef& inSequence, const ExportSettings& inSettings, const FrameUser& inUse)
{
    const auto inbox = OLT::Create<Inbox>();
    const Korv::RenderFrameRef renderer(new Korv::RenderFrame);
    renderer->SetOutputRect(inSettings.mSize, inSequence->GetPixelAspectRatio());
    renderer->SetRenderQuality(inSettings.mQuality);
    renderer->SetCacheFlags(Korv::kCacheFlag_StillClipInputs); // No finished frame is asked for twice.
    renderer->SetClient(inbox);

    // Brings three outcomes to one future. A frame that is there at once and a request that fails
    // at once are put into the inbox here, and a pending one is answered later by the renderer,
    // which hands back the number as client data. The captures are references, which is enough
    // because the function stays within Export.
    Asker ask = [&](std::int64_t inNumber) {
        std::future<Tavi::VideoFrameRef> expected = inbox->Expect(inNumber);
        const FrameRate rate = inSequence->GetFrameRate();
        Tavi::VideoFrameRef cached;
        const Result result = renderer->RenderVideoSegments({inNumber % inSettings.mLoopLength, rate}, rate, inSequence,
                                                            {kPixelFormat_BGRA_4444_8u}, false,
                                                            Korv::kRenderPriorityNormal, inNumber, cached, nullptr);
        // Only a request that is pending is answered through the client.
        if (result == Korv::kRenderResultSuccess)
            inbox->OnRenderComplete(inNumber, 0, {}, cached, 0);
        else if (Failed(result))
            inbox->OnRenderError(inNumber, 0, {}, result);
        return expected;
    };
    // The renderer set up above then gets no requests, and the frames come from the source alone.
    if (inSettings.mPath == RenderPath::InitiateRender)
        ask = MakeSourceAsker(inSequence, inSettings, inbox);

    std::deque<std::future<Tavi::VideoFrameRef>> inFlight;
    // The front future belongs to the frame of this number, as futures are added in the order of
    // asking and one leaves with each step. Frames 0 to 5 are asked for before the first is used,
    // then one more at each step until the count is reached.
    for (std::int64_t number = 0, asked = 0; number < inSettings.mFrameCount; ++number, inFlight.pop_front())
    {
        while (inFlight.size() < kFramesInFlight && asked < inSettings.mFrameCount)
            inFlight.push_back(ask(asked++));
        // Rethrows the error of a failed frame, which ends the export. The loop does not move on
        // until the user returns, so a slow user also holds back new requests.
        inUse(number, inFlight.front().get());
    }
}

} // namespace Demo
