#pragma once

#include <cstddef>

namespace System
{

/// Memory straight from the operating system, in huge pages where it is large enough for them. Null when there is none.
void* MapPages(std::size_t inSize) noexcept;
void UnmapPages(void* inPages, std::size_t inSize) noexcept;

} // namespace System
