/*
 * Replaces the program's operator new and delete with forms built on malloc and free, and lets one
 * chosen allocation fail. The constructor arms a countdown kept in globals; each form of new goes
 * through Allocate, which asks ShouldFail before it takes memory. The throwing forms turn a null
 * block into std::bad_alloc, and the nothrow forms pass it on. As the state is shared by the whole
 * program, only one FailingAllocation may be live at a time.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace Testing
{
namespace
{

// Plain atomics and a constant-initialised thread flag: operator new may run before any constructor, and on any thread.
constinit std::atomic<bool> sArmed = false;
constinit std::atomic<FailingAllocation::Threads> sThreads = FailingAllocation::Threads::Any;
constinit std::atomic<std::int64_t> sLeft = 0;
constinit std::atomic<bool> sFailed = false;
constinit thread_local bool tIsArmingThread = false;

bool IsCounted()
{
    // A relaxed load is enough, because ShouldFail has already read sArmed with acquire, which
    // makes the constructor's earlier stores visible.
    switch (sThreads.load(std::memory_order_relaxed))
    {
    case FailingAllocation::Threads::This:
        return tIsArmingThread;
    case FailingAllocation::Threads::Others:
        return !tIsArmingThread;
    case FailingAllocation::Threads::Any:
        break;
    }
    return true;
}

/// Only the allocation that brings the count from one to none fails, so that the rest of the run has memory.
bool ShouldFail()
{
    // Only armed, counted allocations reach the decrement. With a count of 3 the calls see 3, 2
    // and 1, and the third fails; later ones see 0, -1 and so on and succeed. The atomic decrement
    // lets just one thread see the 1, and a starting count below 1 makes nothing fail.
    if (!sArmed.load(std::memory_order_acquire) || !IsCounted() || sLeft.fetch_sub(1) != 1)
        return false;
    sFailed = true;
    return true;
}

void* Allocate(std::size_t inSize, std::size_t inAlignment = 0)
{
    if (ShouldFail())
        return nullptr;
    // malloc may return null for zero bytes, which the callers would take for a failure.
    const std::size_t size = inSize == 0 ? 1 : inSize;
    // The default alignment of 0 also lands here, since malloc already aligns for
    // std::max_align_t.
    if (inAlignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* block = nullptr;
    return posix_memalign(&block, inAlignment, size) == 0 ? block : nullptr;
}

void* AllocateOrThrow(std::size_t inSize, std::size_t inAlignment = 0)
{
    if (void* const block = Allocate(inSize, inAlignment))
        return block;
    throw std::bad_alloc();
}

} // namespace

FailingAllocation::FailingAllocation(std::int64_t inNth, Threads inThreads)
{
    // Marks the constructing thread, so that This and Others can be told apart.
    tIsArmingThread = true;
    sThreads = inThreads;
    sFailed = false;
    sLeft = inNth;
    // Arming comes last, with release, so that a thread that sees the flag also sees the new count
    // and thread choice.
    sArmed.store(true, std::memory_order_release);
}

FailingAllocation::~FailingAllocation()
{
    sArmed = false;
    // Clears the flag of the calling thread, so the object must be destroyed on the thread that
    // made it.
    tIsArmingThread = false;
}

bool FailingAllocation::HasFailed() const
{
    return sFailed;
}

} // namespace Testing

// The replaceable forms of the program's allocation functions; the others are defined by the library through these.

void* operator new(std::size_t inSize)
{
    return Testing::AllocateOrThrow(inSize);
}

void* operator new[](std::size_t inSize)
{
    return Testing::AllocateOrThrow(inSize);
}

void* operator new(std::size_t inSize, std::align_val_t inAlignment)
{
    return Testing::AllocateOrThrow(inSize, static_cast<std::size_t>(inAlignment));
}

void* operator new[](std::size_t inSize, std::align_val_t inAlignment)
{
    return Testing::AllocateOrThrow(inSize, static_cast<std::size_t>(inAlignment));
}

void* operator new(std::size_t inSize, const std::nothrow_t&) noexcept
{
    // Goes to Allocate directly, because an exception leaving a noexcept function would end the
    // program.
    return Testing::Allocate(inSize);
}

void* operator new[](std::size_t inSize, const std::nothrow_t&) noexcept
{
    return Testing::Allocate(inSize);
}

void* operator new(std::size_t inSize, std::align_val_t inAlignment, const std::nothrow_t&) noexcept
{
    return Testing::Allocate(inSize, static_cast<std::size_t>(inAlignment));
}

void* operator new[](std::size_t inSize, std::align_val_t inAlignment, const std::nothrow_t&) noexcept
{
    return Testing::Allocate(inSize, static_cast<std::size_t>(inAlignment));
}

// Every form of delete can simply call free, as it releases blocks from both malloc and
// posix_memalign and ignores null.
void operator delete(void* inBlock) noexcept
{
    std::free(inBlock);
}

void operator delete[](void* inBlock) noexcept
{
    std::free(inBlock);
}

void operator delete(void* inBlock, std::size_t) noexcept
{
    std::free(inBlock);
}

void operator delete[](void* inBlock, std::size_t) noexcept
{
    std::free(inBlock);
}

void operator delete(void* inBlock, std::align_val_t) noexcept
{
    std::free(inBlock);
}

void operator delete[](void* inBlock, std::align_val_t) noexcept
{
    std::free(inBlock);
}

void operator delete(void* inBlock, std::size_t, std::align_val_t) noexcept
{
    std::free(inBlock);
}

void operator delete[](void* inBlock, std::size_t, std::align_val_t) noexcept
{
    std::free(inBlock);
}

void operator delete(void* inBlock, const std::nothrow_t&) noexcept
{
    std::free(inBlock);
}

void operator delete[](void* inBlock, const std::nothrow_t&) noexcept
{
    std::free(inBlock);
}

void operator delete(void* inBlock, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(inBlock);
}

void operator delete[](void* inBlock, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(inBlock);
}
