/*
 * Maps anonymous memory, aligned to 2 MiB from that size on so that the kernel can back it with
 * huge pages, and reports peak usage.
 */
#include "System/Pages.h"

#include <cstdint>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace System
{
namespace
{

constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

std::byte* Map(std::size_t inSize)
{
    void* const pages = mmap(nullptr, inSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages == MAP_FAILED ? nullptr : static_cast<std::byte*>(pages);
}

} // namespace

void* MapPages(std::size_t inSize) noexcept
{
    if (inSize < kHugePageSize)
        return Map(inSize);

    // Only an aligned range gets huge pages, so a larger one is mapped and trimmed.
    const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = (inSize + pageSize - 1) / pageSize * pageSize;
    std::byte* const range = Map(size + kHugePageSize);
    if (!range)
        return nullptr;
    // Distance up to the next 2 MiB boundary: a range at 5 MiB gives a lead of 1 MiB.
    const std::size_t lead = -reinterpret_cast<std::uintptr_t>(range) % kHugePageSize;
    if (lead != 0)
        munmap(range, lead);
    // The lead is less than 2 MiB, so this tail is never empty.
    munmap(range + lead + size, kHugePageSize - lead);
    madvise(range + lead, size, MADV_HUGEPAGE);
    return range + lead;
}

void UnmapPages(void* inPages, std::size_t inSize) noexcept
{
    // munmap works on whole pages, so the size given to MapPages also covers its rounding.
    munmap(inPages, inSize);
}

std::size_t GetPeakMemory() noexcept
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB.
    return static_cast<std::size_t>(usage.ru_maxrss) << 10;
}

} // namespace System
