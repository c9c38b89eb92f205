#pragma once

#include <mutex>

namespace OLT
{

/// A lock that its holder may take again: an object destroyed under a registry's lock may take it again to leave the
/// registry.
class CriticalSection
{
private:
    friend class CriticalSectionLock;

    std::recursive_mutex mMutex;
    const char* mHolderLabel = nullptr; ///< Shows in a debugger who holds the lock.
};

/// Holds a critical section for a scope. The label names the class and operation.
class CriticalSectionLock
{
public:
    explicit CriticalSectionLock(CriticalSection& ioSection, const char* inLabel = nullptr)
        : mLock(ioSection.mMutex), mSection(ioSection), mOuterLabel(ioSection.mHolderLabel)
    {
        mSection.mHolderLabel = inLabel;
    }

    ~CriticalSectionLock() { mSection.mHolderLabel = mOuterLabel; }

private:
    const std::lock_guard<std::recursive_mutex> mLock;
    CriticalSection& mSection;
    const char* const mOuterLabel;
};

} // namespace OLT
