/*
 * Reports a broken contract to debug, then throws it as an Error, so neither failure function
 * returns to its caller.
 */
#include "qelcore/Contract.h"

#include "qelcore/Debug.h"

namespace qelcore::config
{

void ThrowError(const char* inText, int inCategory, int inNumber)
{
    throw Error(inText, inCategory, inNumber);
}

void FailInputContract(const char* inCondition, std::source_location inLocation)
{
    // Goes first because the Error is given neither the condition nor the location.
    debug::SendReport(debug::ReportKind::Contract, inCondition, "precondition failed", inLocation);
    ThrowError("$$$/qelcore/utility/Error/Contract/InputContractViolation=An input contract violation has occurred!",
               kErrorCategory_Contract, kError_InputContract);
}

void FailOutputContract(const char* inCondition, std::source_location inLocation)
{
    debug::SendReport(debug::ReportKind::Contract, inCondition, "postcondition failed", inLocation);
    // Same category as an input failure; only the number and text tell them apart.
    ThrowError("$$$/qelcore/utility/Error/Contract/OutputContractViolation=An output contract violation has occurred!",
               kErrorCategory_Contract, kError_OutputContract);
}

} // namespace qelcore::config
