#include "Frames/RenderFailure.h"

#include "qelcore/Contract.h"
#include "qelcore/Debug.h"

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
        return Failed(exception.GetResult()) ? exception.GetResult() : kRenderResultRenderFailed;
    }
    catch (const std::bad_alloc&)
    {
        return kRenderResultOutOfMemory;
    }
    catch (const OLT::Exception&)
    {
        return kRenderResultRenderFailed; // The library's own, which says nothing more than its code.
    }
    catch (const qelcore::config::Error&)
    {
        return kRenderResultRenderFailed; // A broken contract, which its check has reported.
    }
    catch (...)
    {
        qelcore::debug::ReportCurrentException("A render failed");
        return kRenderResultRenderFailed;
    }
}

void RethrowAsRenderFailure()
{
    try
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (...)
    {
        throw RenderRequestException(CurrentExceptionToResult());
    }
}

} // namespace Korv
