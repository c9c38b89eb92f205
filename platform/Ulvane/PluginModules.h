#pragma once

#include "OLT/InterfaceRef.h"

#include <memory>
#include <string>

/// Loading plug-ins. The host does it on one thread, before anything is rendered.
namespace Korv
{

class IPluginLibrary : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IPluginLibrary> kInterfaceID{OLT::Guid("64AC1DCE-3D69-4870-987A-E7D66C5874D1")};

    /// Keeps the library open for as long as it is held.
    virtual std::shared_ptr<void> GetHandle() = 0;

    /// Null when the library exports nothing of that name.
    virtual void* GetFunction(const std::u16string& inName) = 0;
};

using PluginLibraryRef = OLT::InterfaceRef<IPluginLibrary>;

/// A plug-in of any kind that has started up.
class IPluginModule : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IPluginModule> kInterfaceID{OLT::Guid("93A4108C-A51F-4E6B-AECE-45FA4751BADD")};

    /// What a loader could remember of the module from one run to the next. By default, nothing.
    virtual std::u16string GetRegistryKey() const { return {}; }
    virtual OLT::Result CanBeRemembered(bool& outCanBeRemembered) const
    {
        outCanBeRemembered = false;
        return OLT::kResultOK;
    }
    virtual OLT::Result Remember() { return OLT::kResultOK; }
};

using PluginModuleRef = OLT::InterfaceRef<IPluginModule>;

enum PluginModuleStatus : std::uint32_t
{
    kPluginModuleStatus_NotTaken = 0,
    kPluginModuleStatus_AnsweredOne = 1,
    kPluginModuleStatus_AnsweredZero = 2
};

/// Knows one kind of plug-in.
class IPluginModuleFactory : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IPluginModuleFactory> kInterfaceID{
        OLT::Guid("04ACE1E9-EDAA-454D-A2CA-E0D3552F784F")};

    /// Both give null for a plug-in that is of another kind or does not start up.
    virtual PluginModuleRef CreateModuleFromModule(const PluginModuleRef& inModule) = 0;
    virtual PluginModuleRef CreateModule(const PluginLibraryRef& inLibrary, std::uint32_t inHostData,
                                         PluginModuleStatus& outStatus) = 0;

    virtual void RegisterModule(const PluginModuleRef& inModule) = 0;
};

using PluginModuleFactoryRef = OLT::InterfaceRef<IPluginModuleFactory>;

/// Every factory is kept, but of those with one ID only the first is asked.
void RegisterPluginModuleFactory(const OLT::Guid& inID, const PluginModuleFactoryRef& inFactory);

/// Lets go of the factories, and with them of their modules.
void UnregisterPluginModuleFactories();

/// Throws std::runtime_error, with the reason, when the file cannot be loaded.
PluginLibraryRef OpenPluginLibrary(const std::string& inPath);

/// Starts the plug-in and registers it with the first factory that takes it. Null when none does.
PluginModuleRef LoadPluginModule(const PluginLibraryRef& inLibrary, std::uint32_t inHostData = 0);

/// Goes to the report handler, and waits for nobody.
void ShowPluginCrashReportDialog(std::string_view inPluginKind, std::u16string_view inPluginName);

} // namespace Korv
