#pragma once

#include "Korv/AcceleratedRendererModule.h"
#include "OLT/WeakReference.h"
#include "Ulvane/CallbackInstanceIDs.h"
#include "Ulvane/PluginModules.h"

namespace Korv
{

/// Holds one plug-in and makes every call to it. Nothing in it changes between start-up and destruction.
class AcceleratedRendererModule final
    : public OLT::WeakComponent<AcceleratedRendererModule, IAcceleratedRendererModule, IPluginModule>
{
public:
    static constexpr Guid kClassID{"7F9C1588-53E5-4E62-949C-4DAFF525207E"};

    ~AcceleratedRendererModule() override;

    /// The plug-in's answer to the start-up, or -1 when there is no plug-in to ask.
    std::int32_t Initialize(const PluginLibraryRef& inLibrary, std::uint32_t inHostData);

    /// A plug-in that crashes or throws is reported, and counts as having answered -1.
    std::int32_t CallAcceleratedRendererModule(AcceleratedRendererSelector inSelector, void* ioParam1,
                                               void* ioParam2 = nullptr);

    bool IsLoaded() const override { return mLibrary != nullptr; }
    std::int32_t GetPriority() const override { return mPriority; }
    Guid GetID() const override { return mID; }
    std::u16string GetName() const override { return mName; }

    AcceleratedRendererRef CreateSequenceRenderer(const Tavi::CutlistProviderRef& inProvider,
                                                  const ImmutableString& inRenderName) override;
    AcceleratedRendererRef CreateSequenceRendererMode1(const Tavi::CutlistProviderRef& inProvider,
                                                       const ImmutableString& inRenderName) override;

private:
    void TakeIdentity(const AcceleratedRendererStartupInfo& inInfo);

    PluginLibraryRef mLibrary;
    AcceleratedRendererEntryFunc mEntry = nullptr;
    std::uint32_t mHostData = 0;
    CallbackInstanceID mInstanceID;
    Guid mID;
    std::int32_t mPriority = 1;
    std::u16string mName;
    void* mPrivateData = nullptr;
};

/// Null when the library is no accelerated renderer.
AcceleratedRendererEntryFunc FindAcceleratedRendererEntry(const PluginLibraryRef& inLibrary);

/// Null when the plug-in claims nothing of the sequence.
AcceleratedRendererRef CreateAcceleratedSequenceRenderer(const OLT::InterfaceRef<AcceleratedRendererModule>& inModule,
                                                         const Tavi::CutlistProviderRef& inProvider, bool inMode1,
                                                         const ImmutableString& inRenderName);

} // namespace Korv
