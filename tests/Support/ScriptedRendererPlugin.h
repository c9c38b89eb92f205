#pragma once

#include "Korv/AcceleratedRendererModule.h"
#include "OLT/Component.h"
#include "Ulvane/PluginModules.h"

#include <functional>
#include <mutex>

namespace Testing
{

/// What a ScriptedRendererPlugin answers. Times are in frames of its sequence.
struct RendererScript
{
    struct Segment
    {
        std::int64_t mEnd = 0;
        Korv::AcceleratedRendererSegmentStatus mStatus = 1;
        std::vector<Korv::WqPixelFormat> mFormats{Korv::kWqPixelFormat_BGRA_4444_8u};
    };

    Korv::Guid mID = Korv::Guid::CreateUnique();
    std::int32_t mPriority = 0;
    std::int32_t mStartupAnswer = 0;
    std::int32_t mBeginAnswer = 0;
    std::vector<Segment> mSegments{{10}};

    /// After its segments it answers for ever that there are more, each one tick long and not accelerated: up to so
    /// many, so that a scan without a bound fails instead of hanging.
    std::uint32_t mCreepingSegments = 0;

    /// Without it every render is accepted, and waits for Complete.
    std::function<std::int32_t(const Korv::AcceleratedRenderParams&)> mOnRender{};
};

/// An accelerated renderer inside the test, and the library that it is loaded from.
class ScriptedRendererPlugin final : public OLT::Component<ScriptedRendererPlugin, Korv::IPluginLibrary>
{
public:
    explicit ScriptedRendererPlugin(RendererScript inScript) : mScript(std::move(inScript)) {}

    std::shared_ptr<void> GetHandle() override { return nullptr; }
    void* GetFunction(const std::u16string& inName) override;

    /// The calls since it was last asked, without the queries: "begin, render 7, cancel 7, end".
    std::string TakeCalls();

    Korv::AcceleratedSequenceInfo GetLastSequence();
    Korv::AcceleratedRenderParams GetLastRender();

    /// Completes the last render, with a frame that shows its number when the status is ready.
    void Complete(std::int32_t inStatus) { Complete(GetLastRender(), inStatus); }
    static void Complete(const Korv::AcceleratedRenderParams& inRender, std::int32_t inStatus);
    static std::int32_t CompleteAtOnce(const Korv::AcceleratedRenderParams& inRender);

    const RendererScript mScript;
    std::atomic<std::uint32_t> mSegmentQueries = 0;

private:
    static std::int32_t Entry(std::int32_t inSelector, Korv::AcceleratedRendererRecord* ioRecord, void* ioParam1,
                              void* ioParam2);

    std::int32_t StartUp(Korv::AcceleratedRendererStartupInfo& outInfo);
    std::int32_t Answer(std::int32_t inSelector, Korv::AcceleratedSequenceInfo& ioSequence, void* ioParam);
    std::int32_t Render(const Korv::AcceleratedRenderParams& inParams);
    const RendererScript::Segment& FindSegment(Korv::WqTime inStart) const;
    void Note(const std::string& inCall);

    std::mutex mMutex;
    std::string mCalls;
    Korv::AcceleratedSequenceInfo mLastSequence{};
    Korv::AcceleratedRenderParams mLastRender{};
};

using ScriptedPluginRef = OLT::InterfaceRef<ScriptedRendererPlugin>;

/// Enables accelerated rendering and offers it the plug-in, for sequences of 25 frames a second.
ScriptedPluginRef LoadScriptedRenderer(RendererScript inScript = {});

} // namespace Testing
