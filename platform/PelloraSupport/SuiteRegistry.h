#pragma once

#include <cstdint>
#include <string_view>

namespace Korv
{

enum VxError : std::int32_t
{
    kVxNoError = 0,
    kVxNotInitialized = 1,
    kVxSuiteAlreadyRegistered = 2
};

/// The function tables that plug-ins fetch by name and version. For any thread.
namespace PelloraSupport
{

/// They nest. Suites can be registered only in between, but stay registered for good: plug-ins keep their tables.
void Initialize();
void Shutdown();

/// Registering a table again is allowed; putting another in its place is not.
VxError RegisterSuite(std::string_view inName, std::int32_t inVersion, const void* inTable);

/// Null when there is none.
const void* GetSuite(const char* inName, std::int32_t inVersion) noexcept;

} // namespace PelloraSupport
} // namespace Korv
