#pragma once

#include "Nodes/VideoStreamSuiteObject.h"
#include "Support/Editing.h"
#include "Support/Plugins.h"
#include "Support/QueueDoubles.h"
#include "Ulvane/PluginSuites.h"
#include "WqAcceleratedRenderInvocationSuite.h"
#include "WqClipRenderSuite.h"
#include "WqRollCrawlSuite.h"
#include "WqSmartRenderingSuite.h"
#include "WqStockImageSuite.h"
#include "WqVideoSegmentRenderSuite.h"
#include "host/PluginInstance.h"

#include <future>

namespace Testing
{

using testing::ElementsAre;
using testing::IsEmpty;

inline constexpr WqPixelFormat kSDKBGRA = kWqPixelFormat_BGRA_4444_8u;
inline constexpr WqPixelFormat kSDKVUYA = kWqPixelFormat_VUYA_4444_8u;
inline constexpr WqRect kSDKRect{0, 0, 16, 12};
inline constexpr WqSegmentRenderParams kSDKParams{
    &kSDKBGRA, 1, 16, 12, 1, 1, kWqRenderQuality_High, kWqFieldType_Progressive, false, kWqRenderQuality_High, true};
inline constexpr WqClipFrameRequest kClipForm{kSDKBGRA, 16, 12};
inline constexpr WqMediaFrameFormat kMediaForm{kSDKBGRA, 16, 12, 1, 1, kWqFieldType_Progressive, kWqRenderQuality_High};
inline constexpr Color kHalfRed = kRed.WithAlpha(128);

constexpr WqTime Ticks(std::int64_t inFrames)
{
    return Frames(inFrames).GetTicks();
}

/// One track. Frames 0 to 7 show the numbers from 5 on; 8 to 11 dissolve into grey that grows brighter until 19; 20 and
/// 21 are a gap; 22 to 25 are a still of kHalfRed.
Host::SequenceRef MakeStandardEdit();

inline constexpr int kPlainFrame = 2;
inline constexpr int kDissolveFrame = 10;
inline constexpr int kEffectFrame = 15;
inline constexpr int kGapFrame = 20;
inline constexpr int kStillFrame = 22;
inline constexpr int kEditLength = 26;

/// A title that fills its frame with the number that it is passed, and has no handing-over read. Its flags are the bits
/// of the medium's one byte of private data.
Host::MediaRef CreateTitleMedia(std::uint8_t inFlags, PixelFormatList inFormats);

/// What the video segment render suite answers to one request.
class NodeAnswer
{
public:
    static void Receive(ZpixHandle inFrame, void* ioAnswer, WqResult inStatus);

    /// Waits. Null unless the status is success.
    VideoFrameRef GetFrame() const { return mFuture.get().second; }
    WqResult GetStatus() const { return mFuture.get().first; }
    bool IsAnswered() const { return mFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

private:
    using Value = std::pair<WqResult, VideoFrameRef>;

    std::promise<Value> mPromise;
    const std::shared_future<Value> mFuture = mPromise.get_future();
};

/// The library with the standard edit as a plug-in sees it.
class SuiteFixture : public LibraryTest
{
protected:
    template <class Suite>
    static const Suite& Fetch(const char* inName, std::int32_t inVersion)
    {
        const void* const table = GetPluginSuitePtr()->GetSuite(inName, inVersion);
        return table ? *static_cast<const Suite*>(table) : throw std::runtime_error(inName);
    }

    void UseSequence(const Host::SequenceRef& inSequence);
    WqTimelineID GetTimelineID() const { return mInstance->GetTimelineID(); }

    /// These stay acquired until the library shuts down.
    WqSegmentsID AcquireSegments() const;
    WqNodeID AcquireNode(std::int64_t inFrame) const;

    /// The first node of a type such as "Clip", down the first inputs from the root at that frame.
    WqNodeID AcquireNode(std::int64_t inFrame, const std::string& inKind) const;
    WqNodeID AcquireFirstOperator(std::int64_t inFrame) const;

    WqClipID RegisterClip(const Host::MediaRef& inMedia, FieldType inSequenceFieldType = kFieldType_Progressive);

    /// Through Korv::RenderFrame.
    VideoFrameRef RenderDirectly(std::int64_t inFrame, const AcceleratedRendererRef& inAccelerated = nullptr) const;

    const piSuites& mHost = *GetPluginSuitePtr();
    const WqLegacyCallbacks& mLegacy = *mHost.mLegacyCallbacks;
    const StockImageSuite& mStock = Fetch<StockImageSuite>("Tessary Stock Image Suite", 1);
    const ClipRenderSuite& mClips = Fetch<ClipRenderSuite>("Tessary Clip Render Suite", 3);
    const SequenceRenderSuite& mSequences = Fetch<SequenceRenderSuite>("Lumora Sequence Render Suite", 4);
    const RollCrawlSuite& mTitles = Fetch<RollCrawlSuite>("Tessary RollCrawl Suite", 1);
    const VideoSegmentSuite& mSegments = Fetch<VideoSegmentSuite>("Lumora Video Segment Suite", 5);
    const VideoSegmentRenderSuite& mNodes = Fetch<VideoSegmentRenderSuite>("Lumora Video Segment Render Suite", 3);
    const AcceleratedRenderInvocationSuite& mInvocation =
        Fetch<AcceleratedRenderInvocationSuite>("Lumora Accelerated Render Invocation Suite", 2);
    const SmartRenderingSuite& mSmart = Fetch<SmartRenderingSuite>("Lumora Smart Rendering Suite", 1);

    Host::SequenceRef mSequence = MakeStandardEdit();
    Host::PluginInstanceRef mInstance = Host::PluginInstance::Create(mSequence);
    std::vector<std::pair<VideoStreamSuiteObjectRef, CallbackInstanceID>> mRegisteredClips;
};

} // namespace Testing
