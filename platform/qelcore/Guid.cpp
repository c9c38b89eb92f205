/*
 * Makes random Guids and converts them to and from bytes and text. Both text forms are built on
 * GuidToBytes, so its byte order also fixes the order of the digits.
 */
#include "qelcore/Guid.h"

#include "qelcore/Text.h"

#include <random>

namespace qelcore::utility
{

Guid Guid::CreateUnique()
{
    // Each thread seeds a generator of its own on first use, so no lock is needed. All 128 bits
    // come from it, with no version or variant bits set.
    thread_local std::mt19937_64 tGenerator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    Guid guid;
    guid.mHigh = tGenerator();
    guid.mLow = tGenerator();
    return guid;
}

Guid Guid::FromBytes(const Bytes& inBytes)
{
    Guid guid;
    for (std::size_t i = 0; i < 8; ++i)
    {
        guid.mHigh = guid.mHigh << 8 | inBytes[i];
        guid.mLow = guid.mLow << 8 | inBytes[8 + i];
    }
    return guid;
}

Guid::Bytes Guid::GuidToBytes() const
{
    Bytes bytes;
    for (std::size_t i = 0; i < 8; ++i)
    {
        // For i = 0 the lowest byte of each half goes to its last place, 7 or 15. The bytes are
        // thus big-endian on every host, as FromBytes expects.
        bytes[7 - i] = static_cast<std::uint8_t>(mHigh >> (8 * i));
        bytes[15 - i] = static_cast<std::uint8_t>(mLow >> (8 * i));
    }
    return bytes;
}

std::string Guid::AsUTF8() const
{
    std::string text;
    for (const std::uint8_t byte : GuidToBytes())
    {
        // The pattern has its dashes at 8, 13, 18 and 23, which the text reaches only between two
        // whole bytes.
        if (kPattern[text.size()] == '-')
            text += '-';
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::u16string Guid::AsString() const
{
    return UTF8to16(AsUTF8());
}

} // namespace qelcore::utility
