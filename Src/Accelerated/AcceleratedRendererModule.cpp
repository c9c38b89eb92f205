/*
 * Turns one plug-in's entry function into a module whose calls go by selector, and turns a crash
 * or exception in the plug-in into a failed result. Initialize has to come first: it finds the
 * entry, sends the startup call and keeps the library only if the plug-in accepts. Later calls go
 * through CallAcceleratedRendererModule, which builds a fresh record around the private data that
 * startup left. The destructor sends the shutdown call, and the sequence renderers made here get a
 * reference to the module.
 */
#include "Accelerated/AcceleratedRendererModule.h"

#include "System/CrashGuard.h"
#include "Ulvane/PluginSuites.h"
#include "qelcore/Text.h"

#include <cstring>

namespace Korv
{
namespace
{

bool AcceptsStartup(std::int32_t inResult)
{
    return inResult == kAcceleratedRendererResult_OK || inResult == kAcceleratedRendererResult_StartedUp;
}

// True only when the call returned normally; a nonzero code from the guard and an escaped
// exception both give false.
bool RunsToItsEnd(const std::function<void()>& inCall)
{
    try
    {
        return System::RunInCrashGuard(inCall) == 0;
    }
    catch (...)
    {
        return false;
    }
}

} // namespace

AcceleratedRendererEntryFunc FindAcceleratedRendererEntry(const PluginLibraryRef& inLibrary)
{
    return reinterpret_cast<AcceleratedRendererEntryFunc>(
        inLibrary->GetFunction(qelcore::utility::UTF8to16(kAcceleratedRendererEntryName)));
}

AcceleratedRendererModule::~AcceleratedRendererModule()
{
    if (IsLoaded())
        CallAcceleratedRendererModule(kAcceleratedRendererSelector_Shutdown, nullptr);
}

std::int32_t AcceleratedRendererModule::Initialize(const PluginLibraryRef& inLibrary, std::uint32_t inHostData)
{
    // The library is set again only after an accepted startup, so a failed second Initialize does
    // not leave the older one in place.
    mLibrary.Reset();
    mHostData = inHostData;
    if (!inLibrary)
        return kAcceleratedRendererResult_Failed;

    const auto handle = inLibrary->GetHandle();
    mEntry = FindAcceleratedRendererEntry(inLibrary);
    AcceleratedRendererStartupInfo info{};
    const std::int32_t result = CallAcceleratedRendererModule(kAcceleratedRendererSelector_Startup, &info);
    if (!AcceptsStartup(result))
    {
        mEntry = nullptr;
        return result;
    }

    mLibrary = inLibrary;
    TakeIdentity(info);
    mInstanceID = CallbackInstanceID(GetSelf());
    return result;
}

void AcceleratedRendererModule::TakeIdentity(const AcceleratedRendererStartupInfo& inInfo)
{
    mPriority = inInfo.mPriority;
    // The length is bounded by the array, as the ID need not end in a zero.
    mID = Guid(std::string_view(inInfo.mID, strnlen(inInfo.mID, sizeof inInfo.mID)));

    // The name lies at an odd address, and need not end in a zero.
    mName.resize(sizeof inInfo.mName / sizeof(char16_t));
    std::memcpy(mName.data(), inInfo.mName, sizeof inInfo.mName);
    // With a zero at index 5 the name keeps 5 characters; with none, find gives npos and the
    // minimum keeps the full length.
    mName.resize(std::min(mName.size(), mName.find(u'\0')));
}

std::int32_t AcceleratedRendererModule::CallAcceleratedRendererModule(AcceleratedRendererSelector inSelector,
                                                                      void* ioParam1, void* ioParam2)
{
    if (!mEntry)
        return kAcceleratedRendererResult_Failed;

    AcceleratedRendererRecord record{.mVersion = kAcceleratedRendererRecordVersion,
                                     .mModuleID = mInstanceID.Get(),
                                     .mHostData = static_cast<std::int32_t>(mHostData),
                                     .mPrivateData = mPrivateData,
                                     .GetPluginSuitePtr = GetPluginSuitePtr};
    std::int32_t result = kAcceleratedRendererResult_Failed;
    if (!RunsToItsEnd([&] { result = mEntry(inSelector, &record, ioParam1, ioParam2); }))
    {
        ShowPluginCrashReportDialog("AcceleratedRenderer", mName);
        return kAcceleratedRendererResult_Failed;
    }

    // Private data is taken over only from an accepted startup; what the plug-in writes into the
    // record during other calls is dropped.
    if (inSelector == kAcceleratedRendererSelector_Startup && AcceptsStartup(result))
        mPrivateData = record.mPrivateData;
    else if (inSelector == kAcceleratedRendererSelector_Shutdown)
        mPrivateData = nullptr;
    return result;
}

AcceleratedRendererRef AcceleratedRendererModule::CreateSequenceRenderer(const Tavi::CutlistProviderRef& inProvider,
                                                                         const ImmutableString& inRenderName)
{
    return CreateAcceleratedSequenceRenderer(GetSelf(), inProvider, false, inRenderName);
}

AcceleratedRendererRef AcceleratedRendererModule::CreateSequenceRendererMode1(
    const Tavi::CutlistProviderRef& inProvider, const ImmutableString& inRenderName)
{
    return CreateAcceleratedSequenceRenderer(GetSelf(), inProvider, true, inRenderName);
}

} // namespace Korv
