/*
 * Hands out aligned memory for pixels and keeps large blocks for reuse, since mapping pages anew
 * costs time. Requests below kSmallestPooledSize go to the heap; larger ones are rounded up to a
 * capacity and served by a pool shared by the process, which looks for an idle block of exactly
 * that capacity before it maps pages. Freeing works out the route and the capacity from the size
 * again, so the size must be the one allocated: PixelMemory remembers it, and the transient
 * functions write it before the block. Usage counts the requested sizes apart from the pool, so
 * idle blocks do not count as in use.
 */
#include "Zeph/PixelMemory.h"

#include "System/Pages.h"
#include "qelcore/ProcessWide.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <sanitizer/asan_interface.h>
#include <vector>

namespace Zeph
{
namespace
{

/// The heap recycles anything smaller well enough.
constexpr std::size_t kSmallestPooledSize = std::size_t{64} << 10;
constexpr std::size_t kMaxIdleBlocks = 256;
constexpr std::size_t kSizesPerDoubling = 8;
constexpr std::align_val_t kAlignment{kRowAlignment};

/// Poisoned bytes on both sides of a pooled block, so that the address sanitizer sees what runs over it.
#ifdef __SANITIZE_ADDRESS__
constexpr std::size_t kGuardSize = 4096;
#else
constexpr std::size_t kGuardSize = 0;
#endif

/// Near sizes share blocks.
std::size_t CapacityFor(std::size_t inSize)
{
    // A step is an eighth of the power of two at or below the size: 100 KiB has steps of 8 KiB and
    // becomes 104 KiB. Rounding thus adds less than an eighth.
    const std::size_t step = std::bit_floor(inSize) / kSizesPerDoubling;
    return (inSize + step - 1) / step * step + 2 * kGuardSize;
}

struct Block
{
    std::uint8_t* mPages;
    std::size_t mCapacity;
};

/// The lock covers a search of a short list and no more: pages are mapped and unmapped outside it.
class Pool
{
public:
    std::uint8_t* Take(std::size_t inCapacity)
    {
        if (std::uint8_t* const idle = TakeIdle(inCapacity))
            return idle;
        void* pages = System::MapPages(inCapacity);
        if (!pages)
        {
            // Idle blocks of other capacities may hold the memory that is lacking, so all of them
            // are unmapped before the second try.
            TrimTo(0);
            pages = System::MapPages(inCapacity);
        }
        if (!pages)
            throw std::bad_alloc();
        // The caller unpoisons just the bytes asked for, which leaves the guards and the rounding
        // poisoned.
        ASAN_POISON_MEMORY_REGION(pages, inCapacity);
        return static_cast<std::uint8_t*>(pages);
    }

    void GiveBack(Block inBlock) noexcept
    {
        if (!Keep(inBlock))
            Unmap(inBlock);
        TrimTo(kMaxIdleBytes);
    }

    std::size_t GetIdleBytes()
    {
        const std::lock_guard lock(mMutex);
        return mIdleBytes;
    }

    // Trimming follows keeping under a separate lock, so several threads can push the list past
    // kMaxIdleBlocks for a moment. The spare room takes them in, and Keep refuses a block once it
    // is full.
    Pool() { mIdle.reserve(2 * kMaxIdleBlocks); }

private:
    static void Unmap(Block inBlock)
    {
        // The addresses may be mapped again for something else, which must not inherit the poison.
        ASAN_UNPOISON_MEMORY_REGION(inBlock.mPages, inBlock.mCapacity);
        System::UnmapPages(inBlock.mPages, inBlock.mCapacity);
    }

    /// The newest, which is the likeliest to be in the processor's cache still.
    std::uint8_t* TakeIdle(std::size_t inCapacity)
    {
        const std::lock_guard lock(mMutex);
        const auto found = std::ranges::find(mIdle.rbegin(), mIdle.rend(), inCapacity, &Block::mCapacity);
        if (found == mIdle.rend())
            return nullptr;
        std::uint8_t* const pages = found->mPages;
        // A reverse iterator's base lies one element after it, so the next one's base is the found
        // block itself.
        mIdle.erase(std::next(found).base());
        mIdleBytes -= inCapacity;
        return pages;
    }

    bool Keep(Block inBlock)
    {
        const std::lock_guard lock(mMutex);
        // A block above the whole limit would push out every other one and then be trimmed itself.
        if (inBlock.mCapacity > kMaxIdleBytes || mIdle.size() == mIdle.capacity())
            return false;
        mIdle.push_back(inBlock);
        mIdleBytes += inBlock.mCapacity;
        return true;
    }

    void TrimTo(std::size_t inBytes)
    {
        std::unique_lock lock(mMutex);
        while (mIdleBytes > inBytes || mIdle.size() > kMaxIdleBlocks)
        {
            // The block leaves the list and the count before the lock is released, so no other
            // thread can take it while it is unmapped. The condition is checked afresh under the
            // lock, as the list may have changed meanwhile.
            const Block oldest = mIdle.front();
            mIdle.erase(mIdle.begin());
            mIdleBytes -= oldest.mCapacity;
            lock.unlock();
            Unmap(oldest);
            lock.lock();
        }
    }

    std::mutex mMutex;
    std::vector<Block> mIdle; ///< Oldest first. It never grows, so giving back cannot fail.
    std::size_t mIdleBytes = 0;
};

/// Counted for every block, pooled or not.
class Usage
{
public:
    void Add(std::size_t inBytes)
    {
        const std::size_t now = mInUse += inBytes;
        // A failed exchange reloads peak, so the loop ends once this thread has stored its value
        // or another has stored one at least as high.
        for (std::size_t peak = mPeak; now > peak && !mPeak.compare_exchange_weak(peak, now);)
        {
        }
    }

    void Remove(std::size_t inBytes) { mInUse -= inBytes; }
    std::size_t GetInUse() const { return mInUse; }
    std::size_t GetPeak() const { return mPeak; }
    void ResetPeak() { mPeak = mInUse.load(); }

private:
    std::atomic<std::size_t> mInUse = 0;
    std::atomic<std::size_t> mPeak = 0;
};

constinit Usage sUsage;

std::uint8_t* AllocateUncounted(std::size_t inSize)
{
    if (inSize < kSmallestPooledSize)
        return static_cast<std::uint8_t*>(::operator new(inSize, kAlignment));
    std::uint8_t* const bytes = qelcore::ProcessWide<Pool>().Take(CapacityFor(inSize)) + kGuardSize;
    ASAN_UNPOISON_MEMORY_REGION(bytes, inSize);
    return bytes;
}

std::uint8_t* Allocate(std::size_t inSize)
{
    std::uint8_t* const bytes = AllocateUncounted(inSize);
    // Counted only after success, so an allocation that throws leaves the usage as it was.
    sUsage.Add(inSize);
    return bytes;
}

void Free(std::uint8_t* inBytes, std::size_t inSize)
{
    sUsage.Remove(inSize);
    if (inSize < kSmallestPooledSize)
        return ::operator delete(inBytes, kAlignment);
    // This must come before the block is given back, after which another thread may already own
    // it.
    ASAN_POISON_MEMORY_REGION(inBytes, inSize);
    qelcore::ProcessWide<Pool>().GiveBack({inBytes - kGuardSize, CapacityFor(inSize)});
}

} // namespace

PixelMemory::PixelMemory(std::size_t inSize) : mSize(inSize), mBytes(Allocate(inSize)) {}

PixelMemory::~PixelMemory()
{
    Free(mBytes, mSize);
}

std::size_t PixelMemory::GetIdleBytes()
{
    return qelcore::ProcessWide<Pool>().GetIdleBytes();
}

std::size_t PixelMemory::GetBytesInUse()
{
    return sUsage.GetInUse();
}

std::size_t PixelMemory::GetPeakBytesInUse()
{
    return sUsage.GetPeak();
}

void PixelMemory::ResetPeakBytesInUse()
{
    sUsage.ResetPeak();
}

} // namespace Zeph

// A transient block's size lies before it, in a header that keeps the alignment.
void* Zeph_AllocateTransientMemoryBlock(std::size_t inSize)
{
    // The bound also keeps the sum with the header from wrapping round to a small size.
    if (inSize > std::numeric_limits<std::ptrdiff_t>::max())
        return nullptr;
    try
    {
        const std::size_t size = Zeph::kRowAlignment + inSize;
        std::uint8_t* const header = Zeph::Allocate(size);
        std::memcpy(header, &size, sizeof size);
        return header + Zeph::kRowAlignment;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void Zeph_FreeTransientMemoryBlock(void* inBlock)
{
    if (!inBlock)
        return;
    std::uint8_t* const header = static_cast<std::uint8_t*>(inBlock) - Zeph::kRowAlignment;
    std::size_t size = 0;
    std::memcpy(&size, header, sizeof size);
    Zeph::Free(header, size);
}
