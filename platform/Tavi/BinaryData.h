#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace Tavi
{

/// Bytes that never change, so that copies can share them.
class BinaryData
{
public:
    BinaryData() = default;

    BinaryData(const void* inBytes, std::size_t inSize)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(inBytes);
        if (inSize > 0)
            mBlock = new Block{{bytes, bytes + inSize}};
    }

    BinaryData(const BinaryData& inOther);
    BinaryData& operator=(BinaryData inOther);
    ~BinaryData();

    std::span<const std::uint8_t> Bytes() const { return mBlock ? mBlock->mBytes : std::span<const std::uint8_t>(); }
    const std::uint8_t* data() const { return Bytes().data(); }
    std::size_t size() const { return Bytes().size(); }
    bool empty() const { return !mBlock; }

    bool operator==(const BinaryData& inOther) const { return std::ranges::equal(Bytes(), inOther.Bytes()); }

private:
    /// Counted by hand because records that cross to the host have room for one pointer only.
    struct Block
    {
        std::vector<std::uint8_t> mBytes;
        std::atomic<std::uint32_t> mShares = 1;
    };

    Block* mBlock = nullptr;
};

} // namespace Tavi
