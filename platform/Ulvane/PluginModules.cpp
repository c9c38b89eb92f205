/*
 * Wraps shared libraries for plug-ins and offers each to the registered factories until one makes
 * a module of it. The factories sit in a process-wide map that has no lock, so registering,
 * loading and clearing must not overlap.
 */
#include "Ulvane/PluginModules.h"

#include "OLT/Component.h"
#include "System/SharedObject.h"
#include "qelcore/Debug.h"
#include "qelcore/ProcessWide.h"
#include "qelcore/Text.h"

#include <map>
#include <vector>

namespace Korv
{
namespace
{

class PluginLibrary final : public OLT::Component<PluginLibrary, IPluginLibrary>
{
public:
    explicit PluginLibrary(const std::string& inPath) : mObject(System::OpenSharedObject(inPath)) {}

    // Shares ownership, so the library can stay open after this object has gone.
    std::shared_ptr<void> GetHandle() override { return mObject; }

    void* GetFunction(const std::u16string& inName) override
    {
        return System::FindSymbol(mObject, qelcore::utility::UTF16to8(inName));
    }

private:
    const System::SharedObject mObject;
};

struct Factories
{
    std::map<OLT::Guid, std::vector<PluginModuleFactoryRef>> mByID;
};

} // namespace

void RegisterPluginModuleFactory(const OLT::Guid& inID, const PluginModuleFactoryRef& inFactory)
{
    qelcore::ProcessWide<Factories>().mByID[inID].push_back(inFactory);
}

void UnregisterPluginModuleFactories()
{
    // Must not be called from within a factory's CreateModule or RegisterModule, because
    // LoadPluginModule is then still walking this map.
    qelcore::ProcessWide<Factories>().mByID.clear();
}

PluginLibraryRef OpenPluginLibrary(const std::string& inPath)
{
    return OLT::Create<PluginLibrary>(inPath);
}

PluginModuleRef LoadPluginModule(const PluginLibraryRef& inLibrary, std::uint32_t inHostData)
{
    // The order is that of the IDs, not of registration. Registering creates an entry and adds its
    // factory together, so front() has an element to return.
    for (const auto& [id, factories] : qelcore::ProcessWide<Factories>().mByID)
    {
        PluginModuleStatus status = kPluginModuleStatus_NotTaken;
        if (const PluginModuleRef module = factories.front()->CreateModule(inLibrary, inHostData, status))
        {
            // Only the factory that made the module is told of it, and before the caller gets it.
            factories.front()->RegisterModule(module);
            return module;
        }
    }
    return nullptr;
}

void ShowPluginCrashReportDialog(std::string_view inPluginKind, std::u16string_view inPluginName)
{
    qelcore::debug::SendReport(qelcore::debug::ReportKind::Crash, inPluginKind,
                               "The plug-in \"" + qelcore::utility::UTF16to8(inPluginName) + "\" has crashed.");
}

} // namespace Korv
