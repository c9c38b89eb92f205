/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Each TakeCode overload removes at
 * least one unit from the front of a view that must not be empty, and returns a valid code or the
 * replacement, so the loops end and the encoders need no checks of their own.
 * CountContinuationBytes sizes the UTF-8 output and also exposes overlong input.
 */
#include "qelcore/Text.h"

#include <bit>

namespace qelcore::utility
{
namespace
{

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kHighSurrogates = 0xD800;
constexpr char32_t kLowSurrogates = 0xDC00;
constexpr char32_t kEndOfSurrogates = 0xE000;
constexpr char32_t kFirstPairedCode = 0x10000;
constexpr char32_t kLastCode = 0x10FFFF;

bool IsSurrogate(char32_t inCode)
{
    return inCode >= kHighSurrogates && inCode < kEndOfSurrogates;
}

int CountContinuationBytes(char32_t inCode)
{
    // Each comparison that holds adds 1: 0x41 gives 0, 0xE9 gives 1, 0x20AC gives 2 and 0x1F600
    // gives 3.
    return (inCode >= 0x80) + (inCode >= 0x800) + (inCode >= kFirstPairedCode);
}

char32_t TakeCode(std::u16string_view& ioText)
{
    const char32_t first = ioText.front();
    ioText.remove_prefix(1);
    if (!IsSurrogate(first))
        return first;
    // A low surrogate in first place, or a high one with no low one after it, is replaced alone.
    // The unit after it stays in the view and is decoded for itself.
    if (first >= kLowSurrogates || ioText.empty() || !IsSurrogate(ioText.front()) || ioText.front() < kLowSurrogates)
        return kReplacement;
    const char32_t second = ioText.front();
    ioText.remove_prefix(1);
    // Each surrogate carries ten bits: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10 | 0x200) =
    // 0x1F600.
    return kFirstPairedCode + ((first - kHighSurrogates) << 10 | (second - kLowSurrogates));
}

char32_t TakeCode(std::string_view& ioText)
{
    const auto lead = static_cast<unsigned char>(ioText.front());
    ioText.remove_prefix(1);
    // The leading one bits of the first byte give the length of the sequence. A count of 1 is a
    // continuation byte without a lead.
    const int length = std::countl_one(lead);
    if (length == 0)
        return lead;
    if (length == 1 || length > 4)
        return kReplacement;

    char32_t code = lead & (0x7Fu >> length);
    for (int i = 1; i < length; ++i)
    {
        // The byte that breaks a sequence is not removed, because it may start the next character.
        if (ioText.empty() || (ioText.front() & 0xC0) != 0x80)
            return kReplacement;
        code = code << 6 | (ioText.front() & 0x3F);
        ioText.remove_prefix(1);
    }
    // Rejects overlong forms: C0 AF decodes to 0x2F, which needs no continuation byte but came
    // with one.
    const bool isShortestForm = CountContinuationBytes(code) == length - 1;
    return isShortestForm && code <= kLastCode && !IsSurrogate(code) ? code : kReplacement;
}

} // namespace

std::string UTF16to8(std::u16string_view inText)
{
    constexpr char32_t kLeadBits[] = {0x00, 0xC0, 0xE0, 0xF0};
    std::string text;
    while (!inText.empty())
    {
        const char32_t code = TakeCode(inText);
        int following = CountContinuationBytes(code);
        // For 0x20AC two bytes follow: the lead is 0xE0 | 0x2 = 0xE2, then come 0x82 and 0xAC.
        text += static_cast<char>(kLeadBits[following] | code >> (6 * following));
        while (following-- > 0)
            text += static_cast<char>(0x80 | (code >> (6 * following) & 0x3F));
    }
    return text;
}

std::u16string UTF8to16(std::string_view inText)
{
    std::u16string text;
    while (!inText.empty())
    {
        const char32_t code = TakeCode(inText);
        if (code < kFirstPairedCode)
        {
            text += static_cast<char16_t>(code);
            continue;
        }
        text += static_cast<char16_t>(kHighSurrogates + ((code - kFirstPairedCode) >> 10));
        // The low ten bits of 0x10000 are zero, so the mask gives the same result without the
        // subtraction.
        text += static_cast<char16_t>(kLowSurrogates + (code & 0x3FF));
    }
    return text;
}

} // namespace qelcore::utility
