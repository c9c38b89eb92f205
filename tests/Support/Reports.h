#pragma once

#include "qelcore/Debug.h"

#include <mutex>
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

/// The condition of the contract that the call violates; empty when it throws no contract error.
std::string ViolatedContract(const std::function<void()>& inCall);

} // namespace Testing
