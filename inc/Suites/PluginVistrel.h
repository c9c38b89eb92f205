#pragma once

#include "Korv/PluginVistrel.h"
#include "Korv/RenderFrame.h"

#include <atomic>
#include <optional>

namespace Korv
{

class PluginVistrel final : public OLT::WeakComponent<PluginVistrel, IPluginVistrel, IRenderFrameClient>
{
public:
    static constexpr Guid kClassID{"6DE16D8C-0F0C-4CC0-AFE5-8D9AB18DF536"};

    void Initialize(Quor::VideoFormatRef inSource, FrameRate inFrameRate, const CompletionFunction& inCompletion,
                    const ImmutableString& inRenderName) override;
    Result SetFrameCompletionProc(PluginVistrelFrameCompletionProc inProc, void* inContext) override;
    void SetRenderOverrides(bool inUseOverrides, bool inRenderField, RenderQuality inAlternateQuality) override;
    void SetRenderMode(bool inUsePreviews) override;
    Result RenderVideoFrame(TickTime inTime, const PluginRenderSettings& inSettings, bool inSegmentForm,
                            VideoFrameRef& outFrame, std::uint32_t& outStillFrameCount) override;
    Result QueueVideoFrame(TickTime inTime, std::uint64_t inClientData, std::uint32_t* outRequestID,
                           const PluginRenderSettings& inSettings) override;
    Result GetStillFrameCount(TickTime inTime, std::uint32_t& outCount) override;
    Result PrefetchFrame(TickTime inTime) override;
    Result PrefetchFrameWithParameters(TickTime inTime, const PluginRenderSettings& inSettings) override;
    Result CancelAllRequests() override;
    Result IsPrefetchComplete(TickTime inTime, bool& outIsComplete) override;
    void SetTestSourceAlpha() override { mTestSourceAlpha = true; }
    bool HasRenderedFrame() const override { return mHasRenderedFrame; }
    bool GetSourceHasAlpha() const override { return mTestSourceAlpha && mSourceHasAlpha; }
    FrameRate GetFrameRate() const override { return mFrameRate; }

    void OnRenderComplete(std::uint64_t inClientData, std::uint32_t inRequestID, TickTime inTime, VideoFrameRef inFrame,
                          std::int32_t inRenderMilliseconds) override;
    void OnRenderCancelled(std::uint64_t inClientData, std::uint32_t inRequestID, TickTime inTime) override;
    void OnRenderError(std::uint64_t inClientData, std::uint32_t inRequestID, TickTime inTime,
                       Result inResult) override;

private:
    /// While the alpha test has not yet seen any alpha, compositing must happen here, where the alpha is still known.
    enum class Compositing
    {
        None,
        ByRender,
        OnDelivery
    };

    struct PendingFrame
    {
        TickTime mTime;
        std::uint64_t mClientData;
        Compositing mCompositing;
    };

    struct FrameCallback
    {
        PluginVistrelFrameCompletionProc mProc = nullptr;
        void* mContext = nullptr;

        void Call(TickTime inTime, PluginVistrelFrameRecord inRecord) const;
    };

    Compositing ChooseCompositing(const PluginRenderSettings& inSettings) const;
    void ApplySettings(const PluginRenderSettings& inSettings, bool inCompositeOverBlack);
    void EnsureAcceleratedRenderer();
    void PrepareRender(const PluginRenderSettings& inSettings, Compositing inCompositing);
    void FinishFrame(VideoFrameRef& ioFrame, Compositing inCompositing);
    std::uint32_t CountStillFrames(TickTime inTime) const;

    /// Null when the frame is not pending.
    std::optional<Compositing> TakePendingFrame(TickTime inTime, std::uint64_t inClientData);
    FrameCallback GetFrameCallback();

    /// True for an answer that the shutdown has given already.
    bool WasAnsweredAtShutdown(const std::optional<Compositing>& inPending);

    friend void AnswerPluginFramesThatShutdownDropped();
    void AnswerDroppedFrames();

    AcceleratedRendererRef mAcceleratedRenderer;
    RenderFrameRef mRenderFrame;
    CompletionFunction mCompletionFunction;

    OLT::CriticalSection mLock; ///< Guards the next three.
    std::vector<PendingFrame> mPendingFrames;
    FrameCallback mFrameCallback;
    bool mIsShut = false;

    Quor::VideoFormatRef mSource;
    FrameRate mFrameRate;
    std::atomic<bool> mUsePreviews = false;
    ImmutableString mRenderName;
    bool mUseRenderOverrides = false;
    bool mRenderFieldOverride = false;
    RenderQuality mAlternateQualityOverride = kRenderQuality_High;
    std::atomic<bool> mTestSourceAlpha = false;
    std::atomic<bool> mHasRenderedFrame = false;
    std::atomic<bool> mSourceHasAlpha = false;
    PixelFormatList mRequestedFormats;
};

/// The queue drops what waits when it shuts down, and a plug-in is owed one answer for each frame that it queued: this
/// gives it, as cancelled, for every renderer that lives. From then on the renderers queue nothing. Called by the
/// library's shutdown, after the queue's.
void AnswerPluginFramesThatShutdownDropped();

} // namespace Korv
