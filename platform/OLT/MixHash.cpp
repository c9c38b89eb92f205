/*
 * Folds bytes of any length into a HashValue by hashing the current value together with each piece
 * of input, so both the order of calls and their boundaries affect the result.
 */
#include "OLT/MixHash.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace OLT
{

void MixHash::MixInData(HashValue& ioValue, const void* inBytes, std::size_t inSize)
{
    // Piece by piece, each behind the value so far, so that nothing is allocated.
    constexpr std::size_t kPieceSize = 224;
    std::array<unsigned char, sizeof(HashValue) + kPieceSize> buffer;
    const auto* bytes = static_cast<const unsigned char*>(inBytes);
    // The body runs at least once, so empty input still changes the state. 300 bytes take two
    // rounds, of 224 and 76.
    do
    {
        const std::size_t size = std::min(inSize, kPieceSize);
        // All four words go in, so w3 affects the hash although it is not written here.
        std::memcpy(buffer.data(), &ioValue, sizeof(HashValue));
        std::copy_n(bytes, size, buffer.data() + sizeof(HashValue));
        const XXH128_hash_t hash = XXH3_128bits(buffer.data(), sizeof(HashValue) + size);
        ioValue.w0 = static_cast<std::uint32_t>(hash.high64 >> 32);
        ioValue.w1 = static_cast<std::uint32_t>(hash.high64);
        ioValue.w2 = static_cast<std::uint32_t>(hash.low64 ^ hash.low64 >> 32);
        bytes += size;
        inSize -= size;
    } while (inSize > 0);
}

} // namespace OLT
