/*
 * Sends reports to one replaceable handler and keeps a table of string switches, both in a single
 * process-wide state behind one mutex. The helpers for exceptions, assertions and traces end in
 * SendReport, which copies the handler out under the lock and calls it after the lock is released.
 * A handler may therefore send reports, change switches or replace itself without a deadlock, but
 * several threads can be inside it at once.
 */
#include "qelcore/Debug.h"

#include "qelcore/ProcessWide.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

namespace qelcore::debug
{
namespace
{

struct DebugState
{
    std::mutex mMutex;
    ReportHandler mHandler;
    // The transparent comparator lets GetDebugValue search by string_view without building a
    // std::string.
    std::map<std::string, std::string, std::less<>> mValues;
    std::atomic<bool> mHasValues = false; ///< Spares the lock on the paths that ask about tracing for every frame.
};

void WriteToStandardError(const Report& inReport)
{
    // Indexed by the value of ReportKind, so the names must keep the order of that enum, and a new
    // kind needs a name here.
    constexpr const char* kKindNames[] = {"contract", "assertion", "crash", "exception", "trace"};
    std::fprintf(stderr, "%s:%u: %s: %s: %s\n", inReport.mLocation.file_name(), inReport.mLocation.line(),
                 kKindNames[static_cast<int>(inReport.mKind)], inReport.mSubject.c_str(), inReport.mMessage.c_str());
}

ReportHandler GetReportHandler()
{
    auto& state = ProcessWide<DebugState>();
    const std::lock_guard lock(state.mMutex);
    // The caller gets a copy, so a handler that is replaced while it runs stays alive until its
    // call returns.
    return state.mHandler ? state.mHandler : WriteToStandardError;
}

} // namespace

ReportHandler SetReportHandler(ReportHandler inHandler)
{
    auto& state = ProcessWide<DebugState>();
    const std::lock_guard lock(state.mMutex);
    return std::exchange(state.mHandler, std::move(inHandler));
}

void SendReport(ReportKind inKind, std::string_view inSubject, std::string_view inMessage,
                std::source_location inLocation)
{
    GetReportHandler()({inKind, std::string(inSubject), std::string(inMessage), inLocation});
}

void ReportCurrentException(std::string_view inSubject, std::source_location inLocation)
{
    try
    {
        // Throws the current exception again so that the clauses below can sort it by type. With
        // no exception being handled, a bare throw ends in std::terminate.
        throw;
    }
    catch (const std::exception& exception)
    {
        SendReport(ReportKind::Exception, inSubject, exception.what(), inLocation);
    }
    catch (...)
    {
        SendReport(ReportKind::Exception, inSubject, "unknown exception", inLocation);
    }
}

void BreakAfterAssertDialog(std::atomic<bool>& ioSilenced, std::string_view inCondition, std::string_view inMessage,
                            std::source_location inLocation)
{
    // The exchange sets the flag and reads its old value in one step, so when several threads fail
    // at one site together, just one of them reports.
    if (!ioSilenced.exchange(true))
        SendReport(ReportKind::Assertion, inCondition, inMessage, inLocation);
}

void SetDebugValue(std::string_view inKey, std::string_view inValue)
{
    auto& state = ProcessWide<DebugState>();
    const std::lock_guard lock(state.mMutex);
    state.mValues.insert_or_assign(std::string(inKey), std::string(inValue));
    // Set once the entry is in place and never cleared, so a reader that sees false can answer
    // without the lock.
    state.mHasValues = true;
}

std::optional<std::string> GetDebugValue(std::string_view inKey)
{
    auto& state = ProcessWide<DebugState>();
    if (!state.mHasValues)
        return std::nullopt;
    const std::lock_guard lock(state.mMutex);
    const auto found = state.mValues.find(inKey);
    return found == state.mValues.end() ? std::nullopt : std::optional(found->second);
}

bool GetDebugFlag(std::string_view inKey)
{
    const auto value = GetDebugValue(inKey);
    // A missing entry is an empty optional, which equals neither text and so reads as false. The
    // comparison is exact: "TRUE" is false too.
    return value == "true" || value == "1";
}

bool TraceEnabled(std::string_view inKey)
{
    return GetDebugFlag(inKey);
}

void Trace(std::string_view inKey, std::string_view inMessage, std::source_location inLocation)
{
    if (TraceEnabled(inKey))
        SendReport(ReportKind::Trace, inKey, inMessage, inLocation);
}

} // namespace qelcore::debug
