#pragma once

#include "WqHost.h"

namespace Korv
{

/// The one table through which plug-ins reach the host.
piSuites* GetPluginSuitePtr();

} // namespace Korv
