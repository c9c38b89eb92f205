/*
 * Holds a 128-bit identifier as two 64-bit halves, with the first digit of the text in the top
 * bits of mHigh. Construction from fields or text and all comparisons can run at compile time,
 * while making new values and writing them out is left to run time. Since the first digits weigh
 * most, Guids sort in the same order as their lower-case texts.
 */
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qelcore::utility
{

/// A 128-bit identifier of a class, an interface, a node or a frame. The default value is the null Guid.
class Guid
{
public:
    /// The 16 bytes in the order of the text.
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Guid() = default;

    constexpr Guid(std::uint32_t inData1, std::uint16_t inData2, std::uint16_t inData3,
                   const std::array<std::uint8_t, 8>& inData4)
        : mHigh(std::uint64_t{inData1} << 32 | std::uint64_t{inData2} << 16 | inData3)
    {
        // Each step moves the earlier bytes up, so the first byte of inData4 ends in the top byte
        // of mLow.
        for (const std::uint8_t byte : inData4)
            mLow = mLow << 8 | byte;
    }

    /// Reads 8-4-4-4-12 hexadecimal digits, with or without braces. Malformed text gives the null Guid.
    constexpr explicit Guid(std::string_view inText)
    {
        // Only a matching pair is removed. A single brace stays in the text and makes Parse fail.
        if (inText.starts_with('{') && inText.ends_with('}'))
            inText = inText.substr(1, inText.size() - 2);
        // Parse may already have shifted in some digits before it meets a bad character, so both
        // halves are cleared here.
        if (!Parse(inText))
            mHigh = mLow = 0;
    }

    static Guid CreateUnique();
    static Guid FromBytes(const Bytes& inBytes);

    Bytes GuidToBytes() const;

    /// 36 characters, lower case, without braces.
    std::string AsUTF8() const;
    std::u16string AsString() const;

    constexpr bool IsNull() const { return mHigh == 0 && mLow == 0; }

    // Compares the members in the order of their declaration, so mHigh must stay ahead of mLow.
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;

private:
    friend struct std::hash<Guid>;

    static constexpr std::string_view kPattern = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    static constexpr std::string_view kDigits = "0123456789abcdef";

    constexpr bool Parse(std::string_view inText)
    {
        if (inText.size() != kPattern.size())
            return false;
        for (std::size_t i = 0; i < kPattern.size(); ++i)
        {
            const char character = inText[i];
            const int digit = DigitValue(character);
            // A dash place accepts nothing but a dash, and any other place nothing but a digit. An
            // accepted dash has the digit value -1, so it adds nothing below.
            if (kPattern[i] == '-' ? character != '-' : digit < 0)
                return false;
            if (digit >= 0)
            {
                // Shifts the 128 bits up by one digit. The top four bits of mLow carry into mHigh,
                // so this must happen before mLow changes. The first digit crosses over when the
                // 17th is read and reaches the top of mHigh with the 32nd.
                mHigh = mHigh << 4 | mLow >> 60;
                mLow = mLow << 4 | static_cast<std::uint64_t>(digit);
            }
        }
        return true;
    }

    static constexpr int DigitValue(char inCharacter)
    {
        if (inCharacter >= '0' && inCharacter <= '9')
            return inCharacter - '0';
        if (inCharacter >= 'a' && inCharacter <= 'f')
            return inCharacter - 'a' + 10;
        return inCharacter >= 'A' && inCharacter <= 'F' ? inCharacter - 'A' + 10 : -1;
    }

    std::uint64_t mHigh = 0;
    std::uint64_t mLow = 0;
};

} // namespace qelcore::utility

template <>
struct std::hash<qelcore::utility::Guid>
{
    std::size_t operator()(const qelcore::utility::Guid& inGuid) const noexcept { return inGuid.mHigh ^ inGuid.mLow; }
};
