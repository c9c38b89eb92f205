#pragma once

#include <source_location>
#include <stdexcept>

namespace qelcore::config
{

inline constexpr int kErrorCategory_Contract = 105;
inline constexpr int kError_InputContract = 25;
inline constexpr int kError_OutputContract = 26;

/// What the framework's error reporting throws.
class Error : public std::runtime_error
{
public:
    Error(const char* inText, int inCategory, int inNumber)
        : std::runtime_error(inText), mCategory(inCategory), mNumber(inNumber)
    {
    }

    int GetCategory() const { return mCategory; }
    int GetNumber() const { return mNumber; }

private:
    int mCategory;
    int mNumber;
};

[[noreturn]] void ThrowError(const char* inText, int inCategory, int inNumber);

/// Report the condition with the caller's file and line, then throw the contract error.
[[noreturn]] void FailInputContract(const char* inCondition,
                                    std::source_location inLocation = std::source_location::current());
[[noreturn]] void FailOutputContract(const char* inCondition,
                                     std::source_location inLocation = std::source_location::current());

} // namespace qelcore::config

/// A precondition, reported under the given text.
#define QEL_REQUIRE_AS(condition, text) ((condition) ? void() : ::qelcore::config::FailInputContract(text))

/// A precondition and a postcondition, reported as they are written.
#define QEL_REQUIRE(condition) QEL_REQUIRE_AS(condition, #condition)
#define QEL_ENSURE(condition) ((condition) ? void() : ::qelcore::config::FailOutputContract(#condition))
