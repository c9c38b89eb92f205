/*
 * Turns plug-in names and raw plug-in handles into things that a test can hold and compare.
 * OpenPlugin maps a name to a library in the plug-in folder, from which a renderer module is
 * loaded or the exporter's entry point is called. ExporterPlugin keeps that library as a member
 * beside the exporter that came out of it.
 */
#include "Support/Plugins.h"

#include "Korv/Vistrel.h"
#include "Nilo/Zpix.h"
#include "Ulvane/PluginSuites.h"
#include "qelcore/Text.h"

namespace Testing
{

using namespace Korv;

PluginLibraryRef OpenPlugin(const std::string& inName)
{
    return OpenPluginLibrary(VISTREL_PLUGIN_FOLDER "/" + inName + ".so");
}

Guid LoadRendererPlugin(const std::string& inName)
{
    Vistrel::EnableAcceleratedRendering();
    return OLT::Require<IAcceleratedRendererModule>(LoadPluginModule(OpenPlugin(inName)))->GetID();
}

VideoFrameRef TakeFrame(ZpixHandle inHandle)
{
    const VideoFrameRef frame = Nilo::GetZpixHandFrameMapping(inHandle);
    GetPluginSuitePtr()->mZpix->Dispose(inHandle);
    return frame;
}

ExporterPlugin::ExporterPlugin()
    : mLibrary(OpenPlugin("Exporter")), mExporter(reinterpret_cast<ExporterEntryFunc>(
                                            mLibrary->GetFunction(qelcore::utility::UTF8to16(kExporterEntryName)))())
{
}

std::vector<std::string> ExporterPlugin::Describe(WqTimelineID inTimelineID) const
{
    std::vector<std::string> lines;
    // Captures nothing, so that it can become a plain function pointer; the vector travels through
    // the void pointer instead.
    const auto write = [](void* ioLines, const char* inLine) {
        static_cast<std::vector<std::string>*>(ioLines)->push_back(inLine);
    };
    if (const WqResult result = mExporter->Describe(GetPluginSuitePtr(), inTimelineID, write, &lines))
        throw std::runtime_error("The exporter failed with " + std::to_string(result));
    return lines;
}

VideoFrameRef ExporterPlugin::Render(WqTimelineID inTimelineID, ExportRoute inRoute, std::int64_t inFrame) const
{
    ZpixHandle handle = nullptr;
    const WqResult result = mExporter->Render(GetPluginSuitePtr(), inTimelineID, inRoute, inFrame, &handle);
    // Taken before the result is looked at, so that a handle filled by a failing call is disposed
    // of too.
    const VideoFrameRef frame = TakeFrame(handle);
    return result == kSuiteResult_Success ? frame : nullptr;
}

} // namespace Testing
