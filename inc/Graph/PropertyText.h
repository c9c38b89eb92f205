#pragma once

#include <cstdint>
#include <string>

/// The text of property values, the same in every locale.
namespace Korv
{

std::string Int32ToUTF8String(std::int32_t inValue);
std::string UInt32ToUTF8String(std::uint32_t inValue);
std::string Int64ToUTF8String(std::int64_t inValue);
std::string UInt64ToUTF8String(std::uint64_t inValue);

/// Six significant digits, without trailing zeros.
std::string FloatToUTF8String(float inValue);
std::string DoubleToUTF8String(double inValue);

} // namespace Korv
