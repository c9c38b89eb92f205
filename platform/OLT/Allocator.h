#pragma once

#include <cstddef>

namespace OLT
{

/// Where every component's memory comes from, whichever shared library makes or destroys it.
class Allocator
{
public:
    static void* Allocate(std::size_t inSize);
    static void Dispose(void* inBlock, std::size_t inSize) noexcept;
};

template <class Class>
class Allocated
{
public:
    static void* operator new(std::size_t inSize) { return Allocator::Allocate(inSize); }
    static void operator delete(void* inBlock, std::size_t inSize) noexcept { Allocator::Dispose(inBlock, inSize); }
};

} // namespace OLT
