#pragma once

#include <cstddef>

namespace System
{

/// Memory straight from the operating system, in huge pages where it is large enough for them. Null when there is none.
void* MapPages(std::size_t inSize) noexcept;
void UnmapPages(void* inPages, std::size_t inSize) noexcept;

/// The most bytes that the process has had in memory at once.
std::size_t GetPeakMemory() noexcept;

} // namespace System
