/*
 * Keeps blocks that rows were made in for the next request on the same thread. WorkingMemory's
 * first Get takes one through IdleBlocks, and its destructor gives it back to the list of the
 * thread it runs on. The list belongs to one thread, so it needs no lock.
 */
#include "Zeph/WorkingMemory.h"

#include "Zeph/PixelMemory.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>

namespace Zeph
{
namespace
{

struct Block
{
    std::uint8_t* mBytes = nullptr;
    std::size_t mSize = 0;
};

/// Enough for the rows of a stack of several layers.
constexpr std::size_t kMostIdleBlocks = 16;
constexpr std::size_t kMostIdleBytes = std::size_t{2} << 20;
constexpr std::align_val_t kAlignment{kRowAlignment};

/// Held in place, so that giving back never fails.
class IdleBlocks
{
public:
    static IdleBlocks& OfThisThread()
    {
        thread_local IdleBlocks sIdle;
        return sIdle;
    }

    IdleBlocks() = default;
    IdleBlocks(const IdleBlocks&) = delete;
    IdleBlocks& operator=(const IdleBlocks&) = delete;

    ~IdleBlocks()
    {
        for (const Block& block : std::span(mBlocks).first(mCount))
            Free(block);
    }

    std::uint8_t* Take(std::size_t inSize)
    {
        const auto idle = std::span(mBlocks).first(mCount);
        // Only a block of exactly the size asked for will do; a larger one stays idle.
        const auto found = std::ranges::find(idle, inSize, &Block::mSize);
        if (found == idle.end())
            return static_cast<std::uint8_t*>(::operator new(inSize, kAlignment));
        // The last idle block fills the gap, so the idle ones stay the first mCount of the array.
        std::uint8_t* const bytes = found->mBytes;
        *found = mBlocks[--mCount];
        mBytes -= inSize;
        return bytes;
    }

    void GiveBack(const Block& inBlock) noexcept
    {
        // With 1.5 MiB idle, a block of 0.6 MiB would pass the 2 MiB limit and is freed at once.
        if (mCount == mBlocks.size() || mBytes + inBlock.mSize > kMostIdleBytes)
            return Free(inBlock);
        mBlocks[mCount++] = inBlock;
        mBytes += inBlock.mSize;
    }

private:
    static void Free(const Block& inBlock) { ::operator delete(inBlock.mBytes, kAlignment); }

    std::array<Block, kMostIdleBlocks> mBlocks;
    std::size_t mCount = 0;
    std::size_t mBytes = 0;
};

} // namespace

WorkingMemory::~WorkingMemory()
{
    if (mBytes)
        IdleBlocks::OfThisThread().GiveBack({mBytes, mSize});
}

std::uint8_t* WorkingMemory::Take(std::size_t inSize)
{
    return IdleBlocks::OfThisThread().Take(inSize);
}

} // namespace Zeph
