#pragma once

#include <cstddef>
#include <cstdint>

namespace Zeph
{

/// Memory for rows that are made and drawn at once, whose contents nobody keeps. It is not set, a copy has none until
/// it is asked for, and what is given back serves the next on the same thread, whose core is likely to hold it still.
class WorkingMemory
{
public:
    explicit WorkingMemory(std::size_t inSize) : mSize(inSize) {}
    WorkingMemory(const WorkingMemory& inOther) : mSize(inOther.mSize) {}
    WorkingMemory& operator=(const WorkingMemory&) = delete;
    ~WorkingMemory();

    /// Aligned as rows of pixels are. Throws std::bad_alloc.
    std::uint8_t* Get()
    {
        if (!mBytes)
            mBytes = Take(mSize);
        return mBytes;
    }

private:
    static std::uint8_t* Take(std::size_t inSize);

    std::size_t mSize;
    std::uint8_t* mBytes = nullptr;
};

} // namespace Zeph
