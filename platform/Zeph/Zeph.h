#pragma once

#include "OLT/Result.h"
#include "qelmediatypes/VideoTypes.h"

#include <cstddef>
#include <span>

/// The image renderer: pixel routines on plain buffers. Every routine takes every supported format, touches nothing
/// outside its buffers, and answers 0 or a negative code. Scaling, dissolving and accumulating weigh colour by alpha.
/// Converting to a format without alpha flattens over black. A quality out of range counts as high.

using Zeph_PixelFormat = std::uint32_t;

inline constexpr Zeph_PixelFormat kZeph_Unsupported = 0;
inline constexpr Zeph_PixelFormat kZeph_StraightAlpha = 4;
inline constexpr Zeph_PixelFormat kZeph_PremultipliedAlpha = 8;
inline constexpr Zeph_PixelFormat kZeph_BGRA_32f = 260;

bool Zeph_IsOriginBottomLeft(Zeph_PixelFormat inFormat);
bool Zeph_IsOriginTopLeft(Zeph_PixelFormat inFormat);

/// Pixels that somebody else owns, from the first row in memory.
template <class Byte>
struct Zeph_ImageOf
{
    Byte* mBase = nullptr;
    std::ptrdiff_t mRowBytes = 0;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    Zeph_PixelFormat mFormat = kZeph_Unsupported;

    /// The row that is inY rows below the top of the picture.
    Byte* Row(std::int32_t inY) const
    {
        return mBase + (Zeph_IsOriginBottomLeft(mFormat) ? mHeight - 1 - inY : inY) * mRowBytes;
    }

    /// One field as an image of its own. Of an odd height the upper field has the extra row.
    Zeph_ImageOf FieldRows(qelmediatypes::Field inField) const
    {
        if (inField == qelmediatypes::kField_Both)
            return *this;
        const std::int32_t top = inField == qelmediatypes::kField_Lower ? 1 : 0;
        const std::int32_t firstInMemory = Zeph_IsOriginBottomLeft(mFormat) ? (mHeight - 1 - top) & 1 : top;
        return {mBase + firstInMemory * mRowBytes, 2 * mRowBytes, mWidth, (mHeight + 1 - top) / 2, mFormat};
    }

    operator Zeph_ImageOf<const Byte>() const requires(!std::is_const_v<Byte>)
    {
        return {mBase, mRowBytes, mWidth, mHeight, mFormat};
    }
};

using Zeph_Image = Zeph_ImageOf<std::uint8_t>;
using Zeph_ConstImage = Zeph_ImageOf<const std::uint8_t>;

/// Both images have one size. They may be the same buffer when their pixels have one size too.
OLT::Result Zeph_Convert(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination,
                         qelmediatypes::RenderQuality inQuality);

/// Scales the source, or one field of it alone, onto the whole destination.
OLT::Result Zeph_ScaleConvert(const Zeph_ConstImage& inSource, qelmediatypes::Field inSourceField,
                              const Zeph_Image& inDestination, qelmediatypes::RenderQuality inQuality);

/// The colour is 0xAARRGGBB with straight alpha.
OLT::Result Zeph_FillWithColor(const Zeph_Image& inDestination, std::uint32_t inColor);

/// Rebuilds the other field from the kept one, which is all that it reads.
OLT::Result Zeph_Deinterlace(const Zeph_Image& inImage, qelmediatypes::Field inKeptField,
                             qelmediatypes::RenderQuality inQuality);

/// Reads only the named field of the source and writes only the other field of the destination.
OLT::Result Zeph_DeinterlaceCopy(const Zeph_ConstImage& inSource, qelmediatypes::Field inSourceField,
                                 const Zeph_Image& inDestination, qelmediatypes::RenderQuality inQuality);

/// inShareOfB runs from 0 to 1. A source smaller than the destination fails.
OLT::Result Zeph_CrossDissolve(const Zeph_ConstImage& inA, const Zeph_ConstImage& inB, float inShareOfB,
                               const Zeph_Image& inDestination, qelmediatypes::RenderQuality inQuality);

struct Zeph_WeightedImage
{
    Zeph_ConstImage mImage;
    double mWeight = 0;
};

/// The weighted sum. No source, or one smaller than the destination, fails.
OLT::Result Zeph_Accumulate(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination,
                            qelmediatypes::RenderQuality inQuality);

/// In these three the two images may be the same buffer.
OLT::Result Zeph_CompositeToBlack(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, float inOpacity,
                                  qelmediatypes::RenderQuality inQuality);
OLT::Result Zeph_CompositeToBlackAndTestSourceAlpha(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination,
                                                    bool& outSourceHadAlpha, qelmediatypes::RenderQuality inQuality);

/// The matte is 0xRRGGBB.
OLT::Result Zeph_UnPremultiplyAgainstMatteColor(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination,
                                                std::uint32_t inMatte, qelmediatypes::RenderQuality inQuality);

/// Scratch memory for the length of one operation. Null when there is none.
void* Zeph_AllocateTransientMemoryBlock(std::size_t inSize);
void Zeph_FreeTransientMemoryBlock(void* inBlock);
