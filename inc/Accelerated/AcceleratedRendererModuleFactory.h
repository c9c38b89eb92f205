#pragma once

#include "Korv/Types.h"
#include "Ulvane/PluginModules.h"

namespace Korv
{

inline constexpr Guid kAcceleratedRendererModuleFactoryID{"1B5BC335-92E5-4479-BD38-D18BEDEC69B2"};

/// All factories fill the one list of modules, and the first of them to be destroyed empties it.
PluginModuleFactoryRef CreateAcceleratedRendererModuleFactory();

/// Lets go of the renderer that CreateAcceleratedRenderer has kept.
void ReleaseAcceleratedRendererCache();

/// Lets go of it for good, at shutdown: from then on CreateAcceleratedRenderer makes and keeps nothing.
void CloseAcceleratedRendererCache();

} // namespace Korv
