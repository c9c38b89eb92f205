#pragma once

#include "Nodes/RenderableNodeClipImpl.h"

namespace Korv
{

/// One effect of a clip, to be added to the clip's node as an operator.
NodeRef CreateRenderableNodeEffect(const Quor::HostEffectRef& inEffect, const Quor::ParameterList& inParameters,
                                   FrameRate inFrameRate, TickTime inDuration, const ClipPlacement& inPlacement);

/// Empty for a node that is no effect.
std::string GetEffectMatchName(const NodeRef& inNode);
bool IsTrackMatteEffect(const NodeRef& inNode);

/// The IDs of the tracks that the parameters name as layers.
std::set<std::uint32_t> CollectTrackReferences(const Quor::ParameterList& inParameters);

} // namespace Korv
