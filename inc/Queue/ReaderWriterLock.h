#pragma once

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>

namespace Korv
{

/// Costs a reader one compare-and-swap while no writer is about. A waiting writer keeps new readers out.
class ReaderWriterLock
{
public:
    void LockShared();
    void UnlockShared();
    void LockExclusive();
    bool TryLockExclusive();
    void UnlockExclusive();

    // The names that scoped guards call.
    void lock_shared() { LockShared(); }
    void unlock_shared() { UnlockShared(); }
    void lock() { LockExclusive(); }
    void unlock() { UnlockExclusive(); }

private:
    std::atomic<std::uint64_t> mState = 0; ///< The readers inside, and in the upper half the writers announced.
    boost::condition_variable mReadersGone;
    boost::mutex mReadersGoneMutex;
    boost::mutex mWriterMutex; ///< Held for the whole of an exclusive section.
};

} // namespace Korv
