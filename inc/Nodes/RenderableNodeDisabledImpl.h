#pragma once

#include "Graph/NodeInterfaces.h"

namespace Korv
{

/// Keeps a node in the tree, for its hash and its prefetches, without showing it: a matte, say.
NodeRef CreateRenderableNodeDisabled(const NodeRef& inNode);

} // namespace Korv
