#pragma once

namespace Korv
{

/// Hands the library's cutlist factory to the media framework, and takes it back. A reference that is still held
/// afterwards keeps working.
void RegisterCutlistFactory();
void UnregisterCutlistFactory();

} // namespace Korv
