/*
 * Admits many readers or one writer. One atomic word counts readers in its low 32 bits and
 * writers, waiting or active, above them. Readers enter by compare-exchange until a writer is
 * counted, then queue on mWriterMutex.
 */
#include "Queue/ReaderWriterLock.h"

#include "qelcore/Backoff.h"

#include <mutex>

namespace Korv
{
namespace
{

constexpr std::uint64_t kOneWriter = std::uint64_t{1} << 32;

bool HasWriters(std::uint64_t inState)
{
    return inState >= kOneWriter;
}

bool HasReaders(std::uint64_t inState)
{
    return inState % kOneWriter != 0;
}

} // namespace

void ReaderWriterLock::LockShared()
{
    qelcore::threads::Backoff backoff;
    for (std::uint64_t state = mState; !HasWriters(state); state = mState)
    {
        if (mState.compare_exchange_strong(state, state + 1))
            return;
        backoff.Pause();
    }
    // No writer is active while this is held, and the next one to get it finds this reader
    // counted.
    const std::lock_guard afterTheWriter(mWriterMutex);
    ++mState;
}

void ReaderWriterLock::UnlockShared()
{
    const std::uint64_t state = --mState;
    if (HasWriters(state) && !HasReaders(state))
    {
        // Without the mutex, the notify could fall between the writer's check and its wait and be
        // lost.
        const std::lock_guard lock(mReadersGoneMutex);
        mReadersGone.notify_one();
    }
}

void ReaderWriterLock::LockExclusive()
{
    // Counted before locking, so that new readers stop entering while this writer waits.
    mState += kOneWriter;
    mWriterMutex.lock();
    if (!HasReaders(mState))
        return;
    boost::unique_lock lock(mReadersGoneMutex);
    mReadersGone.wait(lock, [this] { return !HasReaders(mState); });
}

bool ReaderWriterLock::TryLockExclusive()
{
    mState += kOneWriter;
    if (mWriterMutex.try_lock())
    {
        if (!HasReaders(mState))
            return true;
        mWriterMutex.unlock();
    }
    mState -= kOneWriter;
    return false;
}

void ReaderWriterLock::UnlockExclusive()
{
    mWriterMutex.unlock();
    mState -= kOneWriter;
}

} // namespace Korv
