/*
 * Turns the exception in flight into a failed Result by rethrowing it, so a call outside a catch
 * handler ends the process.
 */
#include "Prefetch/RenderFailure.h"

#include <new>

namespace Korv
{

Result CurrentExceptionToResult() noexcept
{
    try
    {
        throw;
    }
    catch (const RenderRequestException& exception)
    {
        // A success code carried by an exception still has to come out as a failure.
        return Failed(exception.GetResult()) ? exception.GetResult() : kRenderResultRenderFailed;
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
