#pragma once

#include "Korv/RenderFrameRequest.h"

namespace Korv
{

/// Bounds the renders in flight by an estimate of the memory that they need.
inline constexpr int kRenderMemoryBudgetUnits = 50;

/// In units of about one standard-definition frame of 8-bit pixels. Never more than half the budget, so that any
/// request fits sooner or later.
int GetRequestCost(const RenderFrameRequest& inRequest);

} // namespace Korv
