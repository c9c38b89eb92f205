#pragma once

#include "Korv/RenderableSource.h"

#include <functional>

namespace Testing
{

using RenderObserver = std::function<void(const Korv::CutlistRenderParams&)>;

/// A cutlist that shows a chain's frames from time zero to inEnd, as a media node does. The observer sees each render.
Tavi::CutlistRef MakeChainCutlist(const Korv::RenderableSourceRef& inChain, Tavi::TickTime inEnd,
                                  RenderObserver inObserver = {});

} // namespace Testing
