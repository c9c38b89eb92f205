#include "Export.h"

#include "Korv/RenderFrame.h"

#include <deque>
#include <future>
#include <sstream>

namespace Demo
{
namespace
{

using namespace Tavi::Vocabulary;

constexpr std::size_t kFramesInFlight = 12;

/// Takes the frames as they arrive, on the library's threads and in any order. The client data is a frame's number.
class Inbox final : public OLT::WeakComponent<Inbox, Korv::IRenderFrameClient>
{
public:
    std::future<Tavi::VideoFrameRef> Expect(std::uint64_t inNumber)
    {
        const std::lock_guard lock(mMutex);
        return mExpected[inNumber].get_future();
    }

    void OnRenderComplete(std::uint64_t inNumber, std::uint32_t, TickTime, Tavi::VideoFrameRef inFrame,
                          std::int32_t) override
    {
        Take(inNumber).set_value(std::move(inFrame));
    }

    void OnRenderCancelled(std::uint64_t inNumber, std::uint32_t inID, TickTime inTime) override
    {
        OnRenderError(inNumber, inID, inTime, Korv::kRenderResultCancelled);
    }

    void OnRenderError(std::uint64_t inNumber, std::uint32_t, TickTime, Result inResult) override
    {
        std::ostringstream message;
        message << "frame " << inNumber << " failed with " << std::hex << std::showbase << inResult;
        Take(inNumber).set_exception(std::make_exception_ptr(std::runtime_error(message.str())));
    }

private:
    std::promise<Tavi::VideoFrameRef> Take(std::uint64_t inNumber)
    {
        const std::lock_guard lock(mMutex);
        return std::move(mExpected.extract(inNumber).mapped());
    }

    std::mutex mMutex;
    std::map<std::uint64_t, std::promise<Tavi::VideoFrameRef>> mExpected;
};

} // namespace

void Export(const Host::SequenceRef& inSequence, const ExportSettings& inSettings, const FrameUser& inUse)
{
    const auto inbox = OLT::Create<Inbox>();
    const Korv::RenderFrameRef renderer(new Korv::RenderFrame);
    renderer->SetOutputRect(inSettings.mSize, inSequence->GetPixelAspectRatio());
    renderer->SetRenderQuality(inSettings.mQuality);
    renderer->SetCacheFlags(Korv::kCacheFlag_StillClipInputs); // No finished frame is asked for twice.
    renderer->SetClient(inbox);

    const auto ask = [&](std::int64_t inNumber) {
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

    std::deque<std::future<Tavi::VideoFrameRef>> inFlight;
    for (std::int64_t number = 0, asked = 0; number < inSettings.mFrameCount; ++number, inFlight.pop_front())
    {
        while (inFlight.size() < kFramesInFlight && asked < inSettings.mFrameCount)
            inFlight.push_back(ask(asked++));
        inUse(number, inFlight.front().get());
    }
}

} // namespace Demo
