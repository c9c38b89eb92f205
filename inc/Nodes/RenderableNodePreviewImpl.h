#pragma once

#include "Graph/NodeInterfaces.h"
#include "Quor/Clip.h"

namespace Korv
{

/// A node that plays one video stream as it is: a media node without a clip.
NodeRef CreateRenderableNodePreview(const Quor::VideoStreamRef& inStream, FieldType inSequenceFieldType,
                                    Quor::ScaleToFramePolicy inPolicy);

} // namespace Korv
