#pragma once

#include "Korv/PluginVistrel.h"
#include "Ulvane/CallbackInstanceIDs.h"
#include "Ulvane/TimelineSuiteObject.h"

namespace Host
{

/// One plug-in at work on one sequence, such as an exporter: the two IDs that it is given, and the renderers that it
/// asks for. All of them go with this object.
class PluginInstance final : public OLT::WeakComponent<PluginInstance, Korv::IPluginRendererHost>
{
public:
    static OLT::InterfaceRef<PluginInstance> Create(const Quor::SequenceRef& inSequence);

    std::int32_t GetID() const { return mID.Get(); }
    Korv::WqTimelineID GetTimelineID() const { return mTimelineID.Get(); }
    Korv::TimelineSuiteObject& GetTimeline() const { return *mTimeline; }

    Korv::PluginVistrelRef CreateRenderer(Tavi::FrameRate inFrameRate) override;
    void ReleaseRenderer(const Korv::PluginVistrelRef& inRenderer) override;

private:
    const Korv::TimelineSuiteObjectRef mTimeline = Korv::CreateTimelineSuiteObject();
    const Korv::CallbackInstanceID mTimelineID{mTimeline};
    Korv::CallbackInstanceID mID;

    std::mutex mMutex;
    std::vector<Korv::PluginVistrelRef> mRenderers;
};

using PluginInstanceRef = OLT::InterfaceRef<PluginInstance>;

} // namespace Host
