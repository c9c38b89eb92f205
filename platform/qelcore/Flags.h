#pragma once

#include <cstdint>

namespace qelcore
{

/// A 32-bit word of flags. The tag keeps the flags of different words apart.
template <class Tag>
class Flags
{
public:
    constexpr Flags() = default;
    constexpr explicit Flags(std::uint32_t inBits) : mBits(inBits) {}

    constexpr std::uint32_t Bits() const { return mBits; }

    /// True when every one of the given flags is set.
    constexpr bool Has(Flags inFlags) const { return (mBits & inFlags.mBits) == inFlags.mBits; }
    constexpr Flags Without(Flags inFlags) const { return Flags(mBits & ~inFlags.mBits); }
    constexpr Flags With(Flags inFlags, bool inSet) const { return inSet ? *this | inFlags : Without(inFlags); }

    friend constexpr Flags operator|(Flags inA, Flags inB) { return Flags(inA.mBits | inB.mBits); }
    friend constexpr Flags operator&(Flags inA, Flags inB) { return Flags(inA.mBits & inB.mBits); }
    friend constexpr bool operator==(Flags, Flags) = default;

private:
    std::uint32_t mBits = 0;
};

} // namespace qelcore
