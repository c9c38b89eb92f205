#pragma once

#include "Korv/Types.h"

/// The library's start-up and shutdown. They may be called on any thread, and they nest: only the first Initialize and
/// the Shutdown that balances it do the work.
namespace Korv::Vistrel
{

/// Registers the classes, the suites and the cutlist factory, and starts the render queue. Returns 0. When a suite
/// cannot be registered it throws the output-contract error, and does not count.
KORV_API int Initialize();

/// Closes every push/pull media (see IPushPullMedia::Close), so that no render waits for a client, then waits for the
/// renders that are under way, and drops the requests that are still queued without answering them.
/// Rendering then stays shut for the rest of the process, even after another Initialize: a frame that the cache holds
/// is still answered, as IRenderFrame finds it there before it asks the queue, but every other request fails at once
/// with kRenderResultRenderFailed, and CreateAcceleratedRenderer makes no renderer. Without an Initialize to balance it
/// does nothing. Returns 0.
KORV_API int Shutdown();

/// Lets LoadPluginModule take accelerated-renderer plug-ins. It is not counted, and Shutdown leaves them loaded.
KORV_API void EnableAcceleratedRendering();

} // namespace Korv::Vistrel
