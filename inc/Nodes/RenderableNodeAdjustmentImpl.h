#pragma once

#include "Graph/NodeInterfaces.h"

namespace Korv
{

/// Runs the picture below through the effects of an adjustment layer's clip node, which lies at the given offset.
/// Its three inputs are the picture below, the adjusted picture, and the matte that says where the one replaces the
/// other.
NodeRef CreateRenderableNodeAdjustment(TickTime inOffset, const NodeRef& inLayer, const NodeRef& inBelow);

} // namespace Korv
