#pragma once

#include "Graph/NodeInterfaces.h"
#include "Tavi/CutlistFactory.h"

namespace Korv
{

/// Plays the previews wherever they apply. A preview of a node wins over one of the whole cutlist.
CutlistRef BuildCutlistWithPreviews(const CutlistRef& inCutlist, const Tavi::PreviewMap& inPreviews);

} // namespace Korv
