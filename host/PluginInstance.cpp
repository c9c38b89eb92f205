/*
 * Ties a sequence, its callback IDs and the renderers made for it to one object's lifetime.
 */
#include "host/PluginInstance.h"

#include "OLT/ClassFactory.h"

namespace Host
{

PluginInstanceRef PluginInstance::Create(const Quor::SequenceRef& inSequence)
{
    const auto instance = OLT::Create<PluginInstance>();
    instance->mTimeline->SetSequence(inSequence);
    // The ID refers to the instance, so it can only be made once that exists.
    instance->mID = Korv::CallbackInstanceID(instance);
    return instance;
}

Korv::PluginVistrelRef PluginInstance::CreateRenderer(Tavi::FrameRate inFrameRate)
{
    const auto renderer = OLT::CreateClassInstanceRef<Korv::IPluginVistrel>(Korv::kPluginVistrelClassID);
    renderer->Initialize(Quor::VideoFormatRef(mTimeline->GetCutlistProvider()), inFrameRate, {}, {});
    // Taken only now, so that a slow Initialize holds up no other thread.
    const std::lock_guard lock(mMutex);
    return mRenderers.emplace_back(renderer);
}

void PluginInstance::ReleaseRenderer(const Korv::PluginVistrelRef& inRenderer)
{
    const std::lock_guard lock(mMutex);
    std::erase(mRenderers, inRenderer);
}

} // namespace Host
