#pragma once

#include "OLT/Exception.h"
#include "System/CrashGuard.h"
#include "WqTypes.h"

/// The border to plug-ins. Every function that a plug-in can call is wrapped in kSuiteEntry, and inside it any helper
/// can end the call with a code.
namespace Korv
{

class SuiteError : public OLT::Exception
{
public:
    explicit SuiteError(WqResult inResult) : mResult(inResult) {}

    WqResult GetResult() const { return mResult; }

private:
    WqResult mResult;
};

/// The value, unless it is null, 0 or false.
template <class Value>
Value Expect(Value inValue, WqResult inOtherwise = kSuiteResult_UnknownID)
{
    if (!inValue)
        throw SuiteError(inOtherwise);
    return inValue;
}

/// Each argument is an ID, a pointer or a condition.
template <class... Arguments>
void CheckArguments(const Arguments&... inArguments)
{
    Expect((static_cast<bool>(inArguments) && ...), kSuiteResult_InvalidParameter);
}

/// Passes on the failure of a conversion or of another entry.
inline void CheckResult(WqResult inResult)
{
    Expect(inResult >= 0, inResult);
}

template <auto kFunction>
struct SuiteEntry;

template <class... Arguments, WqResult (*kFunction)(Arguments...)>
struct SuiteEntry<kFunction>
{
    static WqResult Call(Arguments... inArguments)
    {
        // A plug-in that is called in a crash guard calls back into code that is not its own.
        const System::CrashGuardGap gap;
        try
        {
            return kFunction(inArguments...);
        }
        catch (const SuiteError& error)
        {
            return error.GetResult();
        }
        catch (...)
        {
            return kSuiteResult_Exception;
        }
    }
};

/// The function as it stands in a table: no exception leaves it.
template <auto kFunction>
inline constexpr auto kSuiteEntry = &SuiteEntry<kFunction>::Call;

} // namespace Korv
