/*
 * Works out from a picture's size and chroma sampling how many bytes each plane and each frame
 * takes, at one byte a sample.
 */
#pragma once

#include "host/Y4M.h"

namespace Host
{

inline constexpr std::string_view kY4MSignature = "YUV4MPEG2";
inline constexpr std::string_view kY4MFrameMarker = "FRAME";

/// How the samples of one frame lie in the file: the luma plane, then the two chroma planes.
struct Y4MLayout
{
    VideoFormat mFormat{};
    ChromaSampling mSampling = ChromaSampling::k420;

    int GetChromaShiftX() const { return mSampling == ChromaSampling::k444 ? 0 : 1; }
    int GetChromaShiftY() const { return mSampling == ChromaSampling::k420 ? 1 : 0; }
    // Rounds up, so that an odd last column has chroma too: a width of 5 gives (5 + 1) >> 1 = 3
    // when halved, and 5 with k444.
    std::size_t GetChromaWidth() const { return (mFormat.mWidth + GetChromaShiftX()) >> GetChromaShiftX(); }
    std::size_t GetChromaHeight() const { return (mFormat.mHeight + GetChromaShiftY()) >> GetChromaShiftY(); }
    // Widened before the multiplication, which could overflow in 32 bits.
    std::size_t GetLumaSize() const { return std::size_t{mFormat.mWidth} * mFormat.mHeight; }
    std::size_t GetChromaSize() const { return GetChromaWidth() * GetChromaHeight(); }
    std::size_t GetFrameSize() const { return GetLumaSize() + 2 * GetChromaSize(); }

    bool operator==(const Y4MLayout&) const = default;

    bool IsBT709() const
    {
        constexpr std::uint32_t kMostStandardDefinitionLines = 576;
        return mFormat.mHeight > kMostStandardDefinitionLines;
    }
};

} // namespace Host
