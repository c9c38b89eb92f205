#pragma once

#include "Korv/AcceleratedRendererModule.h"
#include "Plugins/Exporter.h"
#include "Ulvane/PluginModules.h"

/// The plug-ins that are built beside the tests. The library must have been initialised.
namespace Testing
{

Korv::PluginLibraryRef OpenPlugin(const std::string& inName);

/// Enables accelerated rendering, loads "PassThroughRenderer" or "CrashingRenderer", and gives its ID.
Korv::Guid LoadRendererPlugin(const std::string& inName);

/// The frame of a handle that the caller owns, which is disposed of. Null for null.
Korv::VideoFrameRef TakeFrame(Korv::ZpixHandle inHandle);

/// For any thread.
class ExporterPlugin
{
public:
    ExporterPlugin();

    /// A line each. Throws when a suite fails.
    std::vector<std::string> Describe(Korv::WqTimelineID inTimelineID) const;

    /// Null when that route gives no frame.
    Korv::VideoFrameRef Render(Korv::WqTimelineID inTimelineID, Korv::ExportRoute inRoute, std::int64_t inFrame) const;

private:
    const Korv::PluginLibraryRef mLibrary;
    const Korv::Exporter* const mExporter;
};

} // namespace Testing
