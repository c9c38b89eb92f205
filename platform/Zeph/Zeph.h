#pragma once

#include "OLT/Result.h"
#include "qelmediatypes/BlendMode.h"
#include "qelmediatypes/VideoTypes.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>

/// The image renderer: pixel routines on plain buffers. Every routine takes every supported format, touches nothing
/// outside its buffers, and answers 0 or a negative code. Scaling, dissolving and accumulating weigh colour by alpha.
/// Converting to a format without alpha flattens over black. A quality out of range counts as high.

using Zeph_PixelFormat = std::uint32_t;

/// A 4:4:4:4 format is one depth and one kind of alpha, BGRA unless marked otherwise. A packed format is one packing,
/// and has no alpha whatever its alpha bits say.
inline constexpr Zeph_PixelFormat kZeph_Unsupported = 0;
inline constexpr Zeph_PixelFormat kZeph_YUV = 0x1;
inline constexpr Zeph_PixelFormat kZeph_BT709 = 0x2;
inline constexpr Zeph_PixelFormat kZeph_StraightAlpha = 0x4;
inline constexpr Zeph_PixelFormat kZeph_PremultipliedAlpha = 0x8;
inline constexpr Zeph_PixelFormat kZeph_Reversed = 0x10; ///< ARGB in place of BGRA.
inline constexpr Zeph_PixelFormat kZeph_Linear = 0x20;
inline constexpr Zeph_PixelFormat kZeph_8u = 0x40;
inline constexpr Zeph_PixelFormat kZeph_16u = 0x80;
inline constexpr Zeph_PixelFormat kZeph_32f = 0x100;
inline constexpr Zeph_PixelFormat kZeph_UYVY = 0x200;
inline constexpr Zeph_PixelFormat kZeph_YUYV = 0x400;
inline constexpr Zeph_PixelFormat kZeph_Packed = kZeph_UYVY | kZeph_YUYV;

inline constexpr Zeph_PixelFormat kZeph_BGRA_8u = kZeph_8u | kZeph_StraightAlpha;
inline constexpr Zeph_PixelFormat kZeph_BGRA_32f = kZeph_32f | kZeph_StraightAlpha;
static_assert(kZeph_BGRA_32f == 260);

constexpr bool Zeph_IsOriginTopLeft(Zeph_PixelFormat inFormat)
{
    return (inFormat & kZeph_Packed) != 0;
}

constexpr bool Zeph_IsOriginBottomLeft(Zeph_PixelFormat inFormat)
{
    return !Zeph_IsOriginTopLeft(inFormat);
}

/// The bytes that a run of pixels takes. Packed pixels come in pairs.
constexpr std::ptrdiff_t Zeph_BytesOfPixels(Zeph_PixelFormat inFormat, std::ptrdiff_t inCount)
{
    if (inFormat & kZeph_Packed)
        return (inCount + 1) / 2 * 4;
    return inCount * (inFormat & kZeph_32f ? 16 : inFormat & kZeph_16u ? 8 : 4);
}

constexpr qelmediatypes::Field Zeph_OtherField(qelmediatypes::Field inField)
{
    return inField == qelmediatypes::kField_Upper ? qelmediatypes::kField_Lower : qelmediatypes::kField_Upper;
}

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

    /// The same pixels with colours that are, or are not, multiplied by alpha. A format without alpha stays as it is.
    Zeph_ImageOf WithAlpha(Zeph_PixelFormat inAlphaKind) const
    {
        constexpr Zeph_PixelFormat kAlphaKinds = kZeph_StraightAlpha | kZeph_PremultipliedAlpha;
        const bool hasAlpha = (mFormat & kAlphaKinds) != 0 && !(mFormat & kZeph_Packed);
        return {mBase, mRowBytes, mWidth, mHeight, hasAlpha ? (mFormat & ~kAlphaKinds) | inAlphaKind : mFormat};
    }

    /// An area inside the image. In a packed format it must not split a pair of pixels.
    Zeph_ImageOf Area(const qelmediatypes::Rect& inArea) const
    {
        Byte* const firstRow = Row(Zeph_IsOriginBottomLeft(mFormat) ? inArea.mBottom - 1 : inArea.mTop);
        return {firstRow + Zeph_BytesOfPixels(mFormat, inArea.mLeft), mRowBytes, inArea.Width(), inArea.Height(),
                mFormat};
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

/// Tightly packed planes of 8-bit video-range samples, top row first. The size of a chroma plane is the picture's
/// shifted right by 0 or 1 and rounded up; when interlaced, its rows alternate between the fields.
struct Zeph_PlanarImage
{
    const std::uint8_t* mY = nullptr;
    const std::uint8_t* mCb = nullptr;
    const std::uint8_t* mCr = nullptr;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    int mChromaShiftX = 0;
    int mChromaShiftY = 0;
    bool mInterlaced = false;
    bool mBT709 = false;
};

/// The destination has the picture's size, or a half or a quarter of it along both sides, rounded up, and is left
/// opaque. A smaller one is the picture scaled down as from medium quality on: each pixel is the mean of the 2 × 2 or
/// 4 × 4 that it covers, and past the right and lower edges the last column and row count again. The samples are
/// averaged before they are converted, which keeps within two levels of converting first wherever the colours of a box
/// stay inside the gamut. An interlaced picture goes into its own size only: a smaller one would mix its fields.
OLT::Result Zeph_ConvertPlanar(const Zeph_PlanarImage& inSource, const Zeph_Image& inDestination);

/// The rows of what Zeph_ConvertPlanar makes in a destination of inRows's width and inHeight rows: those from inTop
/// down, as many as inRows has. They stay in the processor's cache for whoever reads them next.
OLT::Result Zeph_ConvertPlanarRows(const Zeph_PlanarImage& inSource, std::int32_t inHeight, std::int32_t inTop,
                                   const Zeph_Image& inRows);

/// A picture whose pixels are made only when they are needed, such as one converted from planes. A drawing that reads
/// it a band of rows at a time makes those rows in memory of its own, which they need not leave, and the picture's own
/// pixels are never written. Making has no result, since what the pixels are made from is at hand; a maker that finds
/// it gone throws. Any threads may call at once.
class Zeph_RowSource
{
public:
    virtual ~Zeph_RowSource() = default;

    /// The picture's rows from inTop down, as many as inRows has; it has the picture's width and format.
    virtual void MakeRows(std::int32_t inTop, const Zeph_Image& inRows) const = 0;

    /// Makes the picture's own pixels, once whoever calls, for a reader that needs them all, and says where they start,
    /// laid out as the picture was described.
    virtual const std::uint8_t* MakeWhole() const = 0;
};

/// Scales the source, or one field of it alone, onto the whole destination. Below medium quality a reduction may
/// sample bilinearly; from medium on it filters over the whole footprint of each destination pixel.
OLT::Result Zeph_ScaleConvert(const Zeph_ConstImage& inSource, qelmediatypes::Field inSourceField,
                              const Zeph_Image& inDestination, qelmediatypes::RenderQuality inQuality);

/// Scales picture onto picture, reading only the one field of the source and writing only the one of the destination.
/// Each row is taken at its true height in its picture.
OLT::Result Zeph_ScaleField(const Zeph_ConstImage& inSource, qelmediatypes::Field inSourceField,
                            const Zeph_Image& inDestination, qelmediatypes::Field inDestinationField,
                            qelmediatypes::RenderQuality inQuality);

/// Filters vertically by 1/4, 1/2, 1/4, between two buffers of one size.
OLT::Result Zeph_VerticalConvolve(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination);

/// The colour is 0xAARRGGBB with straight alpha.
OLT::Result Zeph_FillWithColor(const Zeph_Image& inDestination, std::uint32_t inColor);

/// Rebuilds the other field from the kept one, which is all that it reads.
OLT::Result Zeph_Deinterlace(const Zeph_Image& inImage, qelmediatypes::Field inKeptField,
                             qelmediatypes::RenderQuality inQuality);

/// Reads only the named field of the source and writes only the other field of the destination, whose named field
/// is filled already. A frame of the field alone may thus be passed as a whole picture through half its row bytes.
OLT::Result Zeph_DeinterlaceCopy(const Zeph_ConstImage& inSource, qelmediatypes::Field inSourceField,
                                 const Zeph_Image& inDestination, qelmediatypes::RenderQuality inQuality);

/// Calls inWork on the calling thread and on as many as inMostHelpers other threads at once, and returns once every
/// call has returned, throwing what any of them threw. Each call takes a share of the work until none is left, so the
/// work is done whether or not a helper comes.
using Zeph_Helpers = std::function<void(unsigned inMostHelpers, const std::function<void()>& inWork)>;

/// inShareOfB runs from 0 to 1. A source smaller than the destination fails. Given helpers, several threads mix bands
/// of rows at once.
OLT::Result Zeph_CrossDissolve(const Zeph_ConstImage& inA, const Zeph_ConstImage& inB, float inShareOfB,
                               const Zeph_Image& inDestination, qelmediatypes::RenderQuality inQuality,
                               const Zeph_Helpers& inHelpers = {});

struct Zeph_WeightedImage
{
    Zeph_ConstImage mImage;
    double mWeight = 0;
};

/// The weighted sum. No source, or one smaller than the destination, fails. Given helpers, several threads mix bands of
/// rows at once.
OLT::Result Zeph_Accumulate(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination,
                            qelmediatypes::RenderQuality inQuality, const Zeph_Helpers& inHelpers = {});

namespace Zeph
{
struct Sums;
}

/// What Zeph_Accumulate makes of sources that come one at a time, while it holds none of them: it keeps sums that take
/// at most as much memory as two destinations. The weights are from 0 and add up to no more than 1.
class Zeph_Accumulation
{
public:
    /// For a destination of this size and format. Throws std::bad_alloc.
    Zeph_Accumulation(std::int32_t inWidth, std::int32_t inHeight, Zeph_PixelFormat inFormat);
    ~Zeph_Accumulation();

    /// A pass over the sums costs more than reading a source, so the sources may come a few at a time. A source
    /// smaller than the destination, or a weight beyond those above, fails and adds nothing.
    OLT::Result Add(std::span<const Zeph_WeightedImage> inSources);

    /// Into a destination of the size and format given. Fails when nothing was added.
    OLT::Result Write(const Zeph_Image& inDestination) const;

private:
    std::unique_ptr<Zeph::Sums> mSums;
    double mTotalWeight = 0;
};

/// In these three the two images may be the same buffer.
OLT::Result Zeph_CompositeToBlack(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, float inOpacity,
                                  qelmediatypes::RenderQuality inQuality);
OLT::Result Zeph_CompositeToBlackAndTestSourceAlpha(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination,
                                                    bool& outSourceHadAlpha, qelmediatypes::RenderQuality inQuality);

/// The matte is 0xRRGGBB.
OLT::Result Zeph_UnPremultiplyAgainstMatteColor(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination,
                                                std::uint32_t inMatte, qelmediatypes::RenderQuality inQuality);

/// True when some pixel is not opaque.
bool Zeph_IsAlphaInUse(const Zeph_ConstImage& inImage);

/// Both change the alpha samples alone, whatever kind of alpha the format has.
OLT::Result Zeph_MakeAlphaOpaque(const Zeph_Image& inImage);
OLT::Result Zeph_InvertAlpha(const Zeph_Image& inImage);

/// From medium quality on, Zeph_Motion halves a source until one step between destination pixels spans at most this
/// many of its pixels, so that sampling skips none. Just under 2, so that a scale of one half reduces whichever way it
/// was rounded.
inline constexpr double kZeph_WidestSampledStep = 1.999;

/// A source drawn over a destination whose pixels have the same shape. Points are in units of their image's size, y
/// growing downward; the source point lands on the destination point, and scale 1 is pixel for pixel.
struct Zeph_Layer
{
    Zeph_ConstImage mSource{};
    qelmediatypes::FieldType mSourceFieldType = qelmediatypes::kFieldType_Progressive;
    std::optional<qelmediatypes::Rect> mVisibleArea{}; ///< Nothing of the source shows outside it.
    Zeph_Image mDestination{};
    qelmediatypes::FieldType mDestinationFieldType = qelmediatypes::kFieldType_Progressive;
    qelmediatypes::PixelAspectRatio mPixelAspectRatio = qelmediatypes::kPixelAspectRatio_Square;
    float mDestinationX = 0.5f;
    float mDestinationY = 0.5f;
    float mSourceX = 0.5f;
    float mSourceY = 0.5f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    double mRotation = 0.0; ///< Clockwise degrees, in square pixels.
    float mOpacity = 1.0f;
    double mAntiFlicker = 0.0;                                ///< From 0 to 1.
    qelmediatypes::Field mField = qelmediatypes::kField_Both; ///< The rows of the destination that are drawn.

    /// Below medium quality a layer that is drawn smaller is sampled bilinearly from the source itself, as scaling
    /// samples, rather than from its footprint.
    qelmediatypes::RenderQuality mQuality = qelmediatypes::kRenderQuality_High;

    /// When given, the source's pixels are not made yet, and mSource may have no base: only the place that making them
    /// whole gives is read.
    const Zeph_RowSource* mSourceRows = nullptr;
};

/// Edges are anti-aliased and only covered pixels are touched. Between interlaced images each field is drawn by itself,
/// and their order in time is kept; a whole-pixel shift that does not disturb it copies without filtering. Colours mix
/// in linear light when either image is linear. A value that is not finite, or a scale of 0, draws nothing.
OLT::Result Zeph_Motion(const Zeph_Layer& inLayer);
OLT::Result Zeph_MotionWithBlendMode(const Zeph_Layer& inLayer, qelmediatypes::BlendMode inMode);

/// One of several layers that are drawn over one destination.
struct Zeph_StackedLayer
{
    Zeph_Layer mLayer;
    qelmediatypes::BlendMode mMode = qelmediatypes::kBlendMode_Normal;
};

/// The picture that drawing the layers with Zeph_MotionWithBlendMode one after the other gives, bottom first, over
/// inBelow when it is given (an image of the destination's size and format, which the destination's pixels start from)
/// or else over the destination's own pixels. Every layer has the same destination, and no source shares pixels with
/// it. The destination is worked on a band of rows at a time, through every layer, so that its rows stay in the
/// processor's cache from one layer to the next; given helpers, several threads draw bands at once. Fails, having
/// drawn nothing, when any one layer would. A source whose rows are made, and inBelow when inBelowRows makes its rows,
/// has its rows made a few at a time as they are drawn where its layer moves by whole pixels in a run that is drawn
/// as one, or a picture below is copied; otherwise it is made whole before anything is drawn.
OLT::Result Zeph_MotionStack(std::span<const Zeph_StackedLayer> inLayers,
                             const std::optional<Zeph_ConstImage>& inBelow = std::nullopt,
                             const Zeph_Helpers& inHelpers = {}, const Zeph_RowSource* inBelowRows = nullptr);

/// Scratch memory from the pool, for the length of one operation. Null when there is none.
void* Zeph_AllocateTransientMemoryBlock(std::size_t inSize);
void Zeph_FreeTransientMemoryBlock(void* inBlock);
