#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace qelcore::debug
{

enum class ReportKind
{
    Contract,
    Assertion,
    Crash,
    Exception,
    Trace
};

struct Report
{
    ReportKind mKind;
    std::string mSubject; ///< The failed condition, the trace key, or what crashed.
    std::string mMessage;
    std::source_location mLocation;
};

/// Receives every report, on the reporting thread. It must not wait for a person.
using ReportHandler = std::function<void(const Report&)>;

/// Returns the handler that was in place. An empty handler stands for the default, which writes to standard error.
ReportHandler SetReportHandler(ReportHandler inHandler);

void SendReport(ReportKind inKind, std::string_view inSubject, std::string_view inMessage,
                std::source_location inLocation = std::source_location::current());

/// Reports the exception being handled. Only for use inside a catch block.
void ReportCurrentException(std::string_view inSubject,
                            std::source_location inLocation = std::source_location::current());

/// Reports a failed assertion unless its site is silenced, then silences the site.
void BreakAfterAssertDialog(std::atomic<bool>& ioSilenced, std::string_view inCondition, std::string_view inMessage,
                            std::source_location inLocation = std::source_location::current());

/// The debug database: named switches that a developer sets at run time.
void SetDebugValue(std::string_view inKey, std::string_view inValue);
std::optional<std::string> GetDebugValue(std::string_view inKey);

/// True when the entry reads "true" or "1".
bool GetDebugFlag(std::string_view inKey);

/// A trace key is enabled by setting it in the debug database.
bool TraceEnabled(std::string_view inKey);
void Trace(std::string_view inKey, std::string_view inMessage,
           std::source_location inLocation = std::source_location::current());

} // namespace qelcore::debug
