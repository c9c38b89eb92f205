/*
 * Mixes bytes into a running hash value and lays such a value out as a Guid.
 */
#include "Graph/IdentityHash.h"

namespace Korv
{

Guid HashValueToGuid(const OLT::HashValue& inValue)
{
    std::array<std::uint8_t, 8> tail;
    for (std::size_t i = 0; i < 4; ++i)
    {
        // Highest byte first: a w2 of 0x11223344 fills tail[0] to tail[3] with 11, 22, 33, 44.
        tail[3 - i] = static_cast<std::uint8_t>(inValue.w2 >> (8 * i));
        tail[7 - i] = static_cast<std::uint8_t>(inValue.w3 >> (8 * i));
    }
    return {inValue.w0, static_cast<std::uint16_t>(inValue.w1 >> 16), static_cast<std::uint16_t>(inValue.w1), tail};
}

void IdentityHash::MixBytes(const void* inBytes, std::size_t inSize)
{
    mValue.w3 += static_cast<std::uint32_t>(inSize);
    OLT::MixHash::MixInData(mValue, inBytes, inSize);
}

void IdentityHash::MixOne(const Guid& inGuid)
{
    const Guid::Bytes bytes = inGuid.GuidToBytes();
    MixBytes(bytes.data(), bytes.size());
}

} // namespace Korv
