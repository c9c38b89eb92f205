#pragma once

#include <cstdint>

namespace Korv
{

/// Higher priorities are rendered first, equal ones in the order of their arrival.
using RenderPriority = std::uint32_t;

inline constexpr RenderPriority kRenderPriorityLowest = 0;

/// From here on a rendered frame is among the last that the cache lets go of.
inline constexpr RenderPriority kRenderPriorityCacheThreshold = 811;

/// From here on a request's source frames are read ahead. Below it, a request waits until no such request does.
inline constexpr RenderPriority kRenderPriorityNormal = 900;

inline constexpr RenderPriority kRenderPriorityInteractive = 1000;

} // namespace Korv
