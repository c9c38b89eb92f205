/*
 * Swaps the framework's report handler for one that collects under a lock, and restores the
 * previous one afterwards, so nested logs must end in reverse order.
 */
#include "Support/Reports.h"

#include "qelcore/Contract.h"

namespace Testing
{

ReportLog::ReportLog()
{
    mPreviousHandler = qelcore::debug::SetReportHandler([this](const qelcore::debug::Report& inReport) {
        const std::lock_guard lock(mMutex);
        mReports.push_back(inReport);
    });
}

ReportLog::~ReportLog()
{
    qelcore::debug::SetReportHandler(mPreviousHandler);
}

std::vector<qelcore::debug::Report> ReportLog::GetReports() const
{
    const std::lock_guard lock(mMutex);
    return mReports;
}

std::string ViolatedContract(const std::function<void()>& inCall)
{
    const ReportLog log;
    try
    {
        inCall();
    }
    catch (const qelcore::config::Error&)
    {
        // The first report names the condition; at() throws if there was none.
        return log.GetReports().at(0).mSubject;
    }
    return {};
}

} // namespace Testing
