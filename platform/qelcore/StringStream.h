#pragma once

#include <locale>
#include <sstream>

namespace qelcore
{

/// A text stream that reads and writes numbers in the classic locale, whatever locale the host has set.
template <class Stream>
class ClassicStream : public Stream
{
public:
    explicit ClassicStream(const std::string& inText = {}) : Stream(inText) { this->imbue(std::locale::classic()); }
};

using oUTF8StringStream = ClassicStream<std::ostringstream>;
using iUTF8StringStream = ClassicStream<std::istringstream>;

} // namespace qelcore
