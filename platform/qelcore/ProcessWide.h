#pragma once

#include <mutex>

namespace qelcore
{

/// The one object of a state class, made on first use and never destroyed: worker threads may still reach it while
/// the process exits. The class must be private to one source file, or each shared library would get its own.
template <class State>
State& ProcessWide()
{
    static State* const sState = new State;
    return *sState;
}

/// A value read and replaced under a lock of its own. A replaced value is destroyed after the lock is let go, so that
/// its destructor may read the value again.
template <class Value>
class LockedValue
{
public:
    Value Get() const
    {
        const std::lock_guard lock(mMutex);
        return mValue;
    }

    void Set(Value inValue)
    {
        const std::lock_guard lock(mMutex);
        std::swap(mValue, inValue);
    }

private:
    mutable std::mutex mMutex;
    Value mValue{};
};

} // namespace qelcore
