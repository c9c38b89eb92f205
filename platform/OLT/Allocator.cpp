/*
 * Forwards to the global heap; Allocate throws std::bad_alloc on failure and never returns null.
 */
#include "OLT/Allocator.h"

#include <new>

namespace OLT
{

void* Allocator::Allocate(std::size_t inSize)
{
    return ::operator new(inSize);
}

void Allocator::Dispose(void* inBlock, std::size_t inSize) noexcept
{
    ::operator delete(inBlock, inSize);
}

} // namespace OLT
