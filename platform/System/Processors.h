#pragma once

namespace System
{

/// The cores on which the process may run, at least 1: fewer than the machine has when its affinity is limited.
unsigned GetUsableCoreCount() noexcept;

} // namespace System
