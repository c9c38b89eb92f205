#pragma once

#include "Korv/RenderResult.h"

/// How a failure inside a render becomes the render's failure. A render request exception carries its own code; a lack
/// of memory is kResultOutOfMemory's; anything else, such as a reader's error found only when a frame's pixels are
/// made, is the render's failure, and since that code says nothing of what failed, its words go to the report handler.
namespace Korv
{

/// The failure code of the exception being handled. Only for use inside a catch block.
Result CurrentExceptionToResult() noexcept;

/// Only for use inside a catch block: a lack of memory goes on as it is, and anything else as a render request
/// exception with the code that CurrentExceptionToResult gives.
[[noreturn]] void RethrowAsRenderFailure();

/// The call's own result, or the code for whatever it throws.
template <class Call>
Result CatchRenderFailure(Call&& inCall) noexcept
{
    try
    {
        return inCall();
    }
    catch (...)
    {
        return CurrentExceptionToResult();
    }
}

} // namespace Korv
