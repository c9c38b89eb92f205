#pragma once

#include "Korv/RenderResult.h"

namespace Korv
{

/// The failure code of the exception being handled. Only for use inside a catch block.
Result CurrentExceptionToResult() noexcept;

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
