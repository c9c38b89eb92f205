#pragma once

#include <cstdint>

/// Blocks that change hands between the library and plug-ins. Null when memory has run out, never for a size of 0.
void* WqNewPtr(std::uint32_t inSize) noexcept;
void WqDisposePtr(void* inBlock) noexcept;
