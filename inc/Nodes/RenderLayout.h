#pragma once

#include "Graph/IdentityHash.h"
#include "Korv/CutlistRenderParams.h"

namespace Korv
{

/// The end of a frame hash's recipe: the render parameters that change a picture besides its size, format and quality.
struct RenderLayout
{
    const CutlistRenderParams& mParams;

    void MixInto(IdentityHash& ioHash) const
    {
        ioHash.Mix(mParams.mFieldType, mParams.mFieldNumber, mParams.mFrameRate);
    }
};

} // namespace Korv
