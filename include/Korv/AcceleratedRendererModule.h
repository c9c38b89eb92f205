#pragma once

#include "Korv/AcceleratedSequenceRenderer.h"
#include "Tavi/RenderableCutlist.h"

/// Choosing among the accelerated-renderer plug-ins. The host calls Vistrel::EnableAcceleratedRendering and loads them
/// with LoadPluginModule before it renders; after that everything here may be called on any thread.
namespace Korv
{

class IAcceleratedRendererModule;
using AcceleratedRendererModuleRef = OLT::InterfaceRef<IAcceleratedRendererModule>;

/// One loaded plug-in.
class IAcceleratedRendererModule : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IAcceleratedRendererModule> kInterfaceID{
        Guid("58A7F8F7-53F7-4954-8EAA-0C448FCCB1D3")};

    /// The highest priority first.
    KORV_API static const std::vector<AcceleratedRendererModuleRef>& GetModules();

    virtual bool IsLoaded() const = 0;
    virtual std::int32_t GetPriority() const = 0;
    virtual Guid GetID() const = 0;
    virtual std::u16string GetName() const = 0;

    /// Null when the plug-in claims nothing of the sequence, which must answer Quor::ISequenceVideoFormat. In mode 1
    /// the sequence is played with its previews.
    virtual AcceleratedRendererRef CreateSequenceRenderer(const Tavi::CutlistProviderRef& inProvider,
                                                          const ImmutableString& inRenderName) = 0;
    virtual AcceleratedRendererRef CreateSequenceRendererMode1(const Tavi::CutlistProviderRef& inProvider,
                                                               const ImmutableString& inRenderName) = 0;
};

/// A renderer for the sequence as it is now, from the first module with that ID: ask again after an edit. The last
/// one made is kept, and handed out again for the same ID, content and format. Null when there is no such module, when
/// it claims nothing, or when the provider has no video format.
KORV_API AcceleratedRendererRef CreateAcceleratedRenderer(Guid inRendererID, const Tavi::CutlistProviderRef& inProvider,
                                                          bool inMode1, const ImmutableString& inRenderName);

/// The renderer through which plug-ins' own renders go. At first it is the null Guid, which stands for none.
KORV_API void SetCurrentAcceleratedSequenceRendererID(Guid inRendererID);
KORV_API Guid GetCurrentAcceleratedSequenceRendererID();

} // namespace Korv
