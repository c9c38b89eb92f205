/*
 * Turns numbers into UTF-8 text: integers in full, floating point rounded to six significant
 * digits.
 */
#include "Graph/PropertyText.h"

#include <array>
#include <charconv>

namespace Korv
{

std::string Int32ToUTF8String(std::int32_t inValue)
{
    return std::to_string(inValue);
}

std::string UInt32ToUTF8String(std::uint32_t inValue)
{
    return std::to_string(inValue);
}

std::string Int64ToUTF8String(std::int64_t inValue)
{
    return std::to_string(inValue);
}

std::string UInt64ToUTF8String(std::uint64_t inValue)
{
    return std::to_string(inValue);
}

std::string FloatToUTF8String(float inValue)
{
    return DoubleToUTF8String(inValue);
}

std::string DoubleToUTF8String(double inValue)
{
    constexpr int kSignificantDigits = 6;
    // The longest text this format gives, such as -1.23457e-308, has 13 characters, so to_chars
    // cannot run out of room.
    std::array<char, 16> text;
    const auto written =
        std::to_chars(text.begin(), text.end(), inValue, std::chars_format::general, kSignificantDigits);
    return {text.begin(), written.ptr};
}

} // namespace Korv
