#pragma once

#include "Zeph/Zeph.h"

namespace Zeph
{

inline constexpr std::size_t kRowAlignment = 64;

/// The most that the pool keeps of memory that nobody uses.
inline constexpr std::size_t kMaxIdleBytes = std::size_t{256} << 20;

/// Aligned memory from a process-wide pool. Touching fresh memory costs more than any pixel routine does, so what one
/// frame gives back serves the next.
class PixelMemory
{
public:
    /// Throws std::bad_alloc.
    explicit PixelMemory(std::size_t inSize);
    ~PixelMemory();

    PixelMemory(const PixelMemory&) = delete;
    PixelMemory& operator=(const PixelMemory&) = delete;

    std::uint8_t* Get() const { return mBytes; }

    static std::size_t GetIdleBytes();

    /// The pixel memory that is given out now, and the most that was since the peak was last reset to it.
    static std::size_t GetBytesInUse();
    static std::size_t GetPeakBytesInUse();
    static void ResetPeakBytesInUse();

private:
    std::size_t mSize;
    std::uint8_t* mBytes;
};

constexpr std::size_t AlignedRowBytes(Zeph_PixelFormat inFormat, std::int32_t inWidth)
{
    return (Zeph_BytesOfPixels(inFormat, inWidth) + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
}

/// An image with pixels of its own, which start out not set.
class OwnedImage
{
public:
    OwnedImage(std::int32_t inWidth, std::int32_t inHeight, Zeph_PixelFormat inFormat)
        : mMemory(AlignedRowBytes(inFormat, inWidth) * inHeight), mImage{mMemory.Get(),
                                                                         static_cast<std::ptrdiff_t>(
                                                                             AlignedRowBytes(inFormat, inWidth)),
                                                                         inWidth, inHeight, inFormat}
    {
    }

    const Zeph_Image& Get() const { return mImage; }

private:
    PixelMemory mMemory;
    Zeph_Image mImage;
};

} // namespace Zeph
