#include "System/CrashGuard.h"

#include <csetjmp>
#include <csignal>
#include <memory>
#include <mutex>
#include <utility>

namespace System
{
namespace
{

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

struct sigaction sPreviousActions[NSIG];

// With any other model a thread's first access could allocate, which a signal handler must not.
[[gnu::tls_model("initial-exec")]] thread_local sigjmp_buf* sInnermostGuard = nullptr;

/// Somewhere for the handler to run when the thread's own stack has overflowed. One that is there already is kept.
class SignalStack
{
public:
    SignalStack()
    {
        stack_t current{};
        sigaltstack(nullptr, &current);
        if (!(current.ss_flags & SS_DISABLE))
            return;
        mMemory = std::make_unique_for_overwrite<char[]>(kSize);
        const stack_t own{.ss_sp = mMemory.get(), .ss_flags = 0, .ss_size = kSize};
        sigaltstack(&own, nullptr);
    }

    ~SignalStack()
    {
        const stack_t none{.ss_sp = nullptr, .ss_flags = SS_DISABLE, .ss_size = kSize};
        if (mMemory)
            sigaltstack(&none, nullptr);
    }

private:
    static constexpr std::size_t kSize = 256 * 1024;

    std::unique_ptr<char[]> mMemory;
};

void PassToPreviousHandler(int inSignal, siginfo_t* inInfo, void* inContext)
{
    const struct sigaction& previous = sPreviousActions[inSignal];
    const bool wasSent = inInfo->si_code <= 0;
    if (previous.sa_handler == SIG_IGN && wasSent)
        return;

    if (previous.sa_handler == SIG_DFL || previous.sa_handler == SIG_IGN)
    {
        // A real fault comes again by itself when this handler returns.
        std::signal(inSignal, SIG_DFL);
        if (wasSent)
            std::raise(inSignal);
        return;
    }

    if (previous.sa_flags & SA_RESETHAND)
        std::signal(inSignal, SIG_DFL);
    pthread_sigmask(SIG_BLOCK, &previous.sa_mask, nullptr);
    if (previous.sa_flags & SA_SIGINFO)
        previous.sa_sigaction(inSignal, inInfo, inContext);
    else
        previous.sa_handler(inSignal);
}

void OnFault(int inSignal, siginfo_t* inInfo, void* inContext)
{
    const bool wasSentToProcess = inInfo->si_code == SI_USER;
    if (sInnermostGuard && !wasSentToProcess)
        siglongjmp(*sInnermostGuard, inSignal);
    PassToPreviousHandler(inSignal, inInfo, inContext);
}

void InstallHandlers()
{
    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (const int fault : kFaults)
        sigaction(fault, &action, &sPreviousActions[fault]);
}

class GuardScope
{
public:
    explicit GuardScope(sigjmp_buf& inGuard) : mOuter(std::exchange(sInnermostGuard, &inGuard)) {}
    ~GuardScope() { sInnermostGuard = mOuter; }

private:
    sigjmp_buf* const mOuter;
};

} // namespace

int RunInCrashGuard(const std::function<void()>& inCall)
{
    static std::once_flag sInstalled;
    std::call_once(sInstalled, InstallHandlers);
    thread_local const SignalStack sSignalStack;

    sigjmp_buf guard;
    const GuardScope scope(guard);
    if (const int fault = sigsetjmp(guard, 1))
        return fault;
    inCall();
    return 0;
}

CrashGuardGap::CrashGuardGap() : mGuard(std::exchange(sInnermostGuard, nullptr)) {}

CrashGuardGap::~CrashGuardGap()
{
    sInnermostGuard = static_cast<sigjmp_buf*>(mGuard);
}

bool IsInCrashGuard()
{
    return sInnermostGuard != nullptr;
}

} // namespace System
