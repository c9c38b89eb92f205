#pragma once

#include <string>
#include <string_view>

namespace qelcore::utility
{

/// In both directions, what is not well formed becomes U+FFFD.
std::string UTF16to8(std::u16string_view inText);
std::u16string UTF8to16(std::string_view inText);

} // namespace qelcore::utility
