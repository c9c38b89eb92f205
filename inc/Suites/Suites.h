#pragma once

#include "PelloraSupport/SuiteRegistry.h"

/// What start-up and shutdown call. A registrar returns the status of its suite's highest version.
namespace Korv
{

VxError RegisterStockImageSuite();
VxError RegisterClipRenderSuite();
VxError RegisterSequenceRenderSuite();
VxError RegisterRollCrawlSuite();
VxError RegisterVideoSegmentSuite();
VxError RegisterVideoSegmentRenderSuite();
VxError RegisterAcceleratedRenderInvocationSuite();
VxError RegisterSmartRenderingSuite();

/// The suites stay registered, but every ID that they handed out becomes unknown.
void ShutdownVideoSegmentSuite();
void ShutdownAcceleratedRenderInvocationSuite();

void InstallLegacyPluginCallbacks();

/// The callbacks stay installed, as the suites do: plug-ins may have kept their addresses.
inline void RemoveLegacyPluginCallbacks() {}

} // namespace Korv
