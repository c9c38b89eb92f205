/*
 * Keeps the process-wide list of accelerated renderer plug-ins and hands out the sequence
 * renderers that they make. The factory creates a module from a library, and a separate
 * registration then puts it into the list in order of priority. CreateAcceleratedRenderer hashes
 * the renderer ID, the cutlist and the video format into a key, and asks a module for a renderer
 * only when the one-entry cache does not hold that key. The cache and the current renderer ID each
 * have a lock of their own. At exit the cache is emptied before the modules are let go.
 */
#include "Accelerated/AcceleratedRendererModuleFactory.h"

#include "Accelerated/AcceleratedRendererModule.h"
#include "Graph/IdentityHash.h"
#include "OLT/CriticalSection.h"
#include "Quor/VideoFormat.h"
#include "qelcore/ProcessWide.h"

#include <algorithm>
#include <cstdlib>

namespace Korv
{
namespace
{

/// Written only while the host loads and unloads plug-ins, and so read without a lock.
struct ModuleList
{
    std::vector<AcceleratedRendererModuleRef> mModules;
};

struct CurrentRenderer
{
    OLT::CriticalSection mLock;
    Guid mID;
};

/// Once the library has begun to shut down it keeps nothing, and nothing more is made: a renderer that it kept would
/// hold its sequence open.
class RendererCache
{
public:
    AcceleratedRendererRef Find(const Guid& inKey)
    {
        const OLT::CriticalSectionLock lock(mLock, "RendererCache::Find");
        // The reference is copied under the lock, so the renderer stays alive for the caller even
        // if another thread replaces it at once.
        return inKey == mKey ? mRenderer : nullptr;
    }

    /// The previous renderer leaves in the argument, so that its plug-in is not called under the lock. False, and
    /// nothing kept, once the cache is closed.
    bool Replace(const Guid& inKey, AcceleratedRendererRef inRenderer)
    {
        const OLT::CriticalSectionLock lock(mLock, "RendererCache::Replace");
        // Clearing with a null renderer is allowed even when closed, so
        // ReleaseAcceleratedRendererCache can still run at exit after a close.
        if (mClosed && inRenderer)
            return false;
        mKey = inKey;
        std::swap(mRenderer, inRenderer);
        return true;
    }

    void Close()
    {
        // Declared before the lock and so destroyed after it: the renderer's end-of-sequence call
        // to its plug-in runs with the lock free.
        AcceleratedRendererRef released;
        const OLT::CriticalSectionLock lock(mLock, "RendererCache::Close");
        mClosed = true;
        mKey = {};
        std::swap(mRenderer, released);
    }

    bool IsClosed()
    {
        const OLT::CriticalSectionLock lock(mLock, "RendererCache::IsClosed");
        return mClosed;
    }

private:
    OLT::CriticalSection mLock;
    Guid mKey;
    AcceleratedRendererRef mRenderer;
    bool mClosed = false;
};

void ReleaseModules()
{
    // The list is emptied before the modules are destroyed, so a shutdown call that leads back to
    // the list finds it empty, not half cleared.
    std::exchange(qelcore::ProcessWide<ModuleList>().mModules, {}).clear();
}

void ReleasePluginsAtExit()
{
    // The cached renderer holds its module, so it goes first; otherwise the module would outlive
    // the list. This function is registered once for each module and may run again with nothing
    // left to release.
    ReleaseAcceleratedRendererCache();
    ReleaseModules();
}

class AcceleratedRendererModuleFactory final
    : public OLT::Component<AcceleratedRendererModuleFactory, IPluginModuleFactory>
{
public:
    static constexpr Guid kClassID = kAcceleratedRendererModuleFactoryID;

    ~AcceleratedRendererModuleFactory() override { ReleaseModules(); }

    PluginModuleRef CreateModuleFromModule(const PluginModuleRef&) override { return nullptr; }

    PluginModuleRef CreateModule(const PluginLibraryRef& inLibrary, std::uint32_t inHostData,
                                 PluginModuleStatus& outStatus) override
    {
        outStatus = kPluginModuleStatus_NotTaken;
        if (!FindAcceleratedRendererEntry(inLibrary))
            return nullptr;

        const auto module = OLT::Create<AcceleratedRendererModule>();
        const std::int32_t answer = module->Initialize(inLibrary, inHostData);
        // The status stays kPluginModuleStatus_NotTaken, so a plug-in that refuses startup is
        // reported like a library without the entry.
        if (!module->IsLoaded())
            return nullptr;
        outStatus = answer == kAcceleratedRendererResult_StartedUp ? kPluginModuleStatus_AnsweredOne
                                                                   : kPluginModuleStatus_AnsweredZero;
        return module;
    }

    void RegisterModule(const PluginModuleRef& inModule) override
    {
        const AcceleratedRendererModuleRef module(inModule);
        if (!module)
            return;
        auto& modules = qelcore::ProcessWide<ModuleList>().mModules;
        modules.push_back(module);
        // Highest priority first, and equal priorities keep their order of registration: 1, 3, 3
        // becomes 3, 3, 1 with the earlier 3 in front.
        std::ranges::stable_sort(modules, std::greater(), [](const auto& inOne) { return inOne->GetPriority(); });

        // Registered after each load, so that a plug-in is shut down before its own static objects are destroyed.
        std::atexit(ReleasePluginsAtExit);
    }
};

// The cached renderer is reused only when the key over these values is equal; a missing cutlist
// adds nothing to the hash.
Guid ComputeRendererKey(const Guid& inRendererID, const Tavi::CutlistRef& inCutlist,
                        const Quor::ISequenceVideoFormat& inFormat)
{
    IdentityHash hash("Korv::CreateAcceleratedRenderer");
    if (inCutlist)
        hash.Mix(inCutlist->GetHash());
    const Rect bounds = inFormat.GetBounds();
    hash.Mix(inRendererID, bounds.mLeft, bounds.mTop, bounds.mRight, bounds.mBottom);
    return hash.Mix(inFormat.GetPixelAspectRatio(), inFormat.GetFieldType(), inFormat.GetFrameRate()).ToGuid();
}

AcceleratedRendererModuleRef FindModule(const Guid& inRendererID)
{
    const auto& modules = IAcceleratedRendererModule::GetModules();
    // The list is sorted by priority, so of two modules with the same ID the one with the higher
    // priority is found.
    const auto found = std::ranges::find(modules, inRendererID, [](const auto& inOne) { return inOne->GetID(); });
    return found == modules.end() ? nullptr : *found;
}

} // namespace

PluginModuleFactoryRef CreateAcceleratedRendererModuleFactory()
{
    return OLT::Create<AcceleratedRendererModuleFactory>();
}

const std::vector<AcceleratedRendererModuleRef>& IAcceleratedRendererModule::GetModules()
{
    return qelcore::ProcessWide<ModuleList>().mModules;
}

void SetCurrentAcceleratedSequenceRendererID(Guid inRendererID)
{
    auto& current = qelcore::ProcessWide<CurrentRenderer>();
    const OLT::CriticalSectionLock lock(current.mLock, "SetCurrentAcceleratedSequenceRendererID");
    current.mID = inRendererID;
}

Guid GetCurrentAcceleratedSequenceRendererID()
{
    auto& current = qelcore::ProcessWide<CurrentRenderer>();
    const OLT::CriticalSectionLock lock(current.mLock, "GetCurrentAcceleratedSequenceRendererID");
    return current.mID;
}

AcceleratedRendererRef CreateAcceleratedRenderer(Guid inRendererID, const Tavi::CutlistProviderRef& inProvider,
                                                 bool inMode1, const ImmutableString& inRenderName)
{
    const Quor::VideoFormatRef format(inProvider);
    if (!format || inRendererID.IsNull())
        return nullptr;

    const Tavi::CutlistRef cutlist =
        inMode1 ? inProvider->GetCutlistWithPreviews(inRenderName, true) : inProvider->GetCutlist(inRenderName, true);
    const Guid key = ComputeRendererKey(inRendererID, cutlist, *format);
    auto& cache = qelcore::ProcessWide<RendererCache>();
    if (const AcceleratedRendererRef cached = cache.Find(key))
        return cached;

    const AcceleratedRendererModuleRef module = FindModule(inRendererID);
    // The check for a closed cache only saves starting a sequence in vain. Replace asks again
    // under the lock, since the cache can close while the plug-in is at work.
    if (!module || cache.IsClosed())
        return nullptr;
    // The plug-in is called without the cache's lock. A null renderer is not cached, so the next
    // request asks the plug-in again.
    AcceleratedRendererRef renderer = inMode1 ? module->CreateSequenceRendererMode1(inProvider, inRenderName)
                                              : module->CreateSequenceRenderer(inProvider, inRenderName);
    // Closed meanwhile: the renderer ends its sequence as it goes.
    if (renderer && !cache.Replace(key, renderer))
        renderer.Reset();
    return renderer;
}

void ReleaseAcceleratedRendererCache()
{
    qelcore::ProcessWide<RendererCache>().Replace({}, nullptr);
}

void CloseAcceleratedRendererCache()
{
    qelcore::ProcessWide<RendererCache>().Close();
}

} // namespace Korv
