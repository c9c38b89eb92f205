/*
 * Runs code that faults inside RunInCrashGuard and expects the number of the signal back, or 0
 * when nothing went wrong. The faults are real ones on mapped pages, an endless recursion, or
 * raised signals. The death tests check the opposite case, where a fault that no guard covers must
 * reach the handler installed before.
 */
#include "System/CrashGuard.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <thread>

namespace
{

using System::RunInCrashGuard;

// Without a file the page is private and anonymous; with one it is shared. Nothing unmaps it,
// since the callers are about to fault.
void* MapPage(int inProtection, int inFile = -1)
{
    return mmap(nullptr, 4096, inProtection, inFile < 0 ? MAP_PRIVATE | MAP_ANONYMOUS : MAP_SHARED, inFile, 0);
}

void WriteToForbiddenPage()
{
    *static_cast<volatile char*>(MapPage(PROT_NONE)) = 1;
}

// The file has no bytes, so the mapped page lies wholly past its end and touching it raises
// SIGBUS, not SIGSEGV.
void WriteBeyondEndOfFile()
{
    *static_cast<volatile char*>(MapPage(PROT_WRITE, memfd_create("empty", 0))) = 1;
}

[[gnu::no_sanitize("address", "thread")]] int Recurse(const volatile int* inDepth)
{
    const volatile int depth[256] = {*inDepth + 1};
    // The addition after the call keeps this from becoming a loop, so each level really takes
    // another 256 volatile ints of stack.
    return depth[0] > 0 ? Recurse(depth) + depth[1] : 0;
}

TEST(CrashGuard, CatchesEveryKindOfFaultAgainAndAgain)
{
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(RunInCrashGuard(WriteToForbiddenPage), SIGSEGV);
        EXPECT_EQ(RunInCrashGuard(WriteBeyondEndOfFile), SIGBUS);
        EXPECT_EQ(RunInCrashGuard([] { std::raise(SIGFPE); }), SIGFPE);
        EXPECT_EQ(RunInCrashGuard([] { std::raise(SIGILL); }), SIGILL);
        EXPECT_EQ(RunInCrashGuard([] {}), 0);
    }
}

TEST(CrashGuard, CatchesAnOverflowOfTheStack)
{
    const int start = 0;
    // A thread of its own overflows its own stack and leaves that of the test runner alone.
    std::thread([&] { EXPECT_EQ(RunInCrashGuard([&] { Recurse(&start); }), SIGSEGV); }).join();
}

TEST(CrashGuard, TheInnermostGuardThatIsStillOpenCatches)
{
    int inner = 0;
    const int outer = RunInCrashGuard([&] {
        inner = RunInCrashGuard([] { std::raise(SIGILL); });
        // The inner guard has returned by now, so this fault belongs to the outer one.
        WriteToForbiddenPage();
    });
    EXPECT_EQ(inner, SIGILL);
    EXPECT_EQ(outer, SIGSEGV);
}

TEST(CrashGuardDeathTest, AFaultOutsideAGuardGoesToTheEarlierHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int kHandled = 42;
    const auto crashAfterGuard = [](sighandler_t inEarlier, const std::function<void()>& inCrash) {
        std::signal(SIGSEGV, inEarlier);
        RunInCrashGuard(WriteToForbiddenPage);
        inCrash();
    };
    const auto exitAsHandled = [](int) { _exit(kHandled); };
    // The fault happens on another thread than the one that opened the guard.
    const auto crashBesideGuard = [] { RunInCrashGuard([] { std::thread(WriteToForbiddenPage).join(); }); };
    const auto crashInGap = [] {
        RunInCrashGuard([] {
            const System::CrashGuardGap gap;
            WriteToForbiddenPage();
        });
    };

    EXPECT_EXIT(crashAfterGuard(exitAsHandled, WriteToForbiddenPage), testing::ExitedWithCode(kHandled), "");
    EXPECT_EXIT(crashAfterGuard(exitAsHandled, crashBesideGuard), testing::ExitedWithCode(kHandled), "");
    EXPECT_EXIT(crashAfterGuard(exitAsHandled, crashInGap), testing::ExitedWithCode(kHandled), "");
    EXPECT_EXIT(crashAfterGuard(SIG_DFL, WriteToForbiddenPage), testing::KilledBySignal(SIGSEGV), "");
}

} // namespace
