#pragma once

#include "qelcore/Debug.h"

#include <mutex>
#include <string>
#include <vector>

namespace Testing
{

/// Collects the framework's reports for as long as it lives, in place of writing them out.
class ReportLog
{
public:
    ReportLog();
    ~ReportLog();

    std::vector<qelcore::debug::Report> GetReports() const;

private:
    mutable std::mutex mMutex;
    std::vector<qelcore::debug::Report> mReports;
    qelcore::debug::ReportHandler mPreviousHandler;
};

/// Sets a switch of the debug database for as long as it lives, then puts back what it read before: an empty value
/// where there was none, which every switch reads as off.
class ScopedDebugValue
{
public:
    ScopedDebugValue(std::string inKey, std::string_view inValue)
        : mKey(std::move(inKey)), mPrevious(qelcore::debug::GetDebugValue(mKey).value_or(""))
    {
        qelcore::debug::SetDebugValue(mKey, inValue);
    }
    ~ScopedDebugValue() { qelcore::debug::SetDebugValue(mKey, mPrevious); }

    ScopedDebugValue(const ScopedDebugValue&) = delete;
    ScopedDebugValue& operator=(const ScopedDebugValue&) = delete;

private:
    const std::string mKey;
    const std::string mPrevious;
};

/// The condition of the contract that the call violates; empty when it throws no contract error.
std::string ViolatedContract(const std::function<void()>& inCall);

} // namespace Testing
