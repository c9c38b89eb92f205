#pragma once

#include <cstddef>
#include <cstdint>

namespace OLT
{

/// A hash under construction: 96 bits of state, and in w3 the caller's count of the bytes mixed in.
struct HashValue
{
    std::uint32_t w0 = 0;
    std::uint32_t w1 = 0;
    std::uint32_t w2 = 0;
    std::uint32_t w3 = 0;
};

class MixHash
{
public:
    /// Replaces the state by XXH3-128 over the value and the bytes; the same in every process. Mix a record field by
    /// field, never as memory: its padding would make equal records hash differently.
    static void MixInData(HashValue& ioValue, const void* inBytes, std::size_t inSize);
};

} // namespace OLT
