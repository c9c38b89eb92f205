#pragma once

#include "Korv/RenderResult.h"

#include <new>

namespace Korv
{

/// The call's own result, or the code for whatever it throws.
template <class Call>
Result CatchRenderFailure(Call&& inCall)
{
    try
    {
        return inCall();
    }
    catch (const RenderRequestException& exception)
    {
        return exception.GetResult();
    }
    catch (const std::bad_alloc&)
    {
        return kRenderResultOutOfMemory;
    }
    catch (...)
    {
        return kRenderResultRenderFailed;
    }
}

} // namespace Korv
