/*
 * Defines result codes as signed 32-bit numbers whose sign alone tells failure from success.
 */
#pragma once

#include <cstdint>

namespace OLT
{

/// A result code. Negative means failure.
using Result = std::int32_t;

// Codes with the top bit set come out negative: 0xA00A0001 becomes -1609957375, so Failed is true
// for it.
constexpr Result MakeResult(std::uint32_t inBits)
{
    return static_cast<Result>(inBits);
}

constexpr bool Failed(Result inResult)
{
    return inResult < 0;
}

constexpr bool Succeeded(Result inResult)
{
    return inResult >= 0;
}

inline constexpr Result kResultOK = 0;
inline constexpr Result kResultUnknownError = -1;
inline constexpr Result kResultNoInterface = MakeResult(0xA00A0001);
inline constexpr Result kResultFail = MakeResult(0xA00F0001);
inline constexpr Result kResultOutOfMemory = MakeResult(0xA00F0006);

} // namespace OLT
