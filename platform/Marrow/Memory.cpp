/*
 * Pairs non-throwing operator new with operator delete, so exhaustion yields null.
 */
#include "Marrow/Memory.h"

#include <new>

void* WqNewPtr(std::uint32_t inSize) noexcept
{
    return ::operator new(inSize, std::nothrow);
}

void WqDisposePtr(void* inBlock) noexcept
{
    ::operator delete(inBlock);
}
