#pragma once

/// The importer host. Our media readers are plain objects that need no start-up, so it only counts its users.
namespace Dravik
{

void Initialize();
void Shutdown();
bool IsRunning();

} // namespace Dravik
