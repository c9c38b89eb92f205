#pragma once

#include <functional>

namespace System
{

/// Runs foreign code. Gives 0 when it returns, or the number of the signal that ended it: a bad address, a bus error,
/// an arithmetic fault or an illegal instruction on this thread, an overflow of the stack included. No destructor runs
/// for the frames that a signal ends, so the call itself should own nothing. Guards may nest.
///
/// The first call installs the handlers. Every other signal of these kinds goes to the handler that was there before.
int RunInCrashGuard(const std::function<void()>& inCall);

/// For as long as it lives, the thread is outside every guard: the foreign code has called back into code that is not
/// its own (the library's or the host's), whose faults are not its crash and whose destructors must run. A fault there
/// goes to the handler that was there before.
class CrashGuardGap
{
public:
    CrashGuardGap();
    ~CrashGuardGap();
    CrashGuardGap(const CrashGuardGap&) = delete;
    CrashGuardGap& operator=(const CrashGuardGap&) = delete;

private:
    void* const mGuard;
};

/// Whether a fault on this thread would end the innermost guard's call.
bool IsInCrashGuard();

} // namespace System
