#pragma once

#include "Zeph/Color.h"
#include "Zeph/Filter.h"
#include "Zeph/Placement.h"
#include "Zeph/Planar.h"

namespace Zeph
{

/// An 8-bit pixel with straight alpha in its highest byte. Rows of them need no alignment, so they go by their bytes.
inline constexpr std::ptrdiff_t kPixelBytes = 4;
inline constexpr std::uint32_t kOpaqueAlpha = 0xFF000000;

/// For each colour byte of the result: the factors of the three colour bytes of the source, then a constant.
using ColorTransform = std::array<std::array<float, 4>, 3>;

/// A transform's factors in 15 bits, as shares of kMostFactor, and its constants with kFractionBits below the point.
struct FixedTransform
{
    static constexpr float kMostFactor = 8;
    static constexpr float kMostSum = 2000;
    static constexpr int kFractionBits = 4;

    std::array<std::array<std::int16_t, 3>, 3> mFactors;
    std::array<std::int16_t, 3> mConstants;
};

struct RowConversion
{
    Zeph_PixelFormat mFrom;
    Zeph_PixelFormat mTo; ///< Rows of a packed format have an even count.
    ColorTransform mTransform;
    std::optional<FixedTransform> mFixed; ///< None when a sum could leave the 16 bits on the way.
};

struct WeightedRow
{
    const std::uint8_t* mPixels;
    float mWeight;
};

struct LayerRow
{
    const std::uint8_t* mPixels;
    float mOpacity;
};

/// How many pixels past its end the row given to mFilter must be readable.
inline constexpr std::ptrdiff_t kFilterOverread = 32;

inline constexpr std::int32_t kMaxSampledSide = 65535;

/// The loops over one row of 8-bit pixels, in the best instructions that the processor has. The last argument is the
/// count of pixels written. Where pixels map one to one, the result may replace a source.
struct RowKernels
{
    using In = const std::uint8_t*;
    using Out = std::uint8_t*;

    /// The instruction set that these were compiled for, as the vector library numbers it.
    std::int64_t mTarget;

    void (*mConvert)(In inSource, const RowConversion& inConversion, Out outRow, std::ptrdiff_t inCount);
    /// A row that is to pass the caches is stored as mOverEach stores one.
    void (*mConvertPlanar)(const PlanarRow& inSource, bool inIsSubsampled, const RowConversion& inConversion,
                           bool inPassesCaches, Out outRow, std::ptrdiff_t inCount);
    BoxMeans mTakeBoxMeans;

    /// The weights are positive and add up to no more than 1.
    void (*mMix)(std::span<const WeightedRow> inRows, Out outRow, std::ptrdiff_t inCount);
    /// A weighted sum that takes its rows a few at a time, in four runs of inCount 16-bit sums: colour weighed by
    /// alpha in the first three, alpha in the last, in 256ths of a level. The first rows start them, and all the
    /// weights that they ever take add up to no more than 1.
    void (*mAddToSums)(std::span<const WeightedRow> inRows, bool inStarts, std::uint16_t* ioSums,
                       std::ptrdiff_t inCount);
    void (*mFromSums)(const std::uint16_t* inSums, Out outRow, std::ptrdiff_t inCount);
    void (*mHalve)(In inUpper, In inLower, Out outRow, std::ptrdiff_t inCount);
    void (*mFilter)(In inSource, const Filter& inFilter, Out outRow, std::ptrdiff_t inCount);

    /// The source has sides from 2 to kMaxSampledSide, and is smaller than 2 GiB.
    void (*mSample)(const Zeph_ConstImage& inSource, const WarpRun& inRun, Out outRow, std::ptrdiff_t inCount);

    /// Gives the RGB colours that, laid over the lower row, make the blend.
    void (*mBlend)(In inAbove, In inBelow, BlendMode inMode, Out outRow, std::ptrdiff_t inCount);
    void (*mOver)(In inAbove, float inOpacity, Out ioBelow, std::ptrdiff_t inCount);
    /// As mOver for each layer in turn, bottom first, over the lower row; the result may replace it. A row that is to
    /// pass the caches is stored past them where it can be, and its stores need flushing.
    void (*mOverEach)(std::span<const LayerRow> inLayers, In inBelow, bool inPassesCaches, Out outRow,
                      std::ptrdiff_t inCount);
    void (*mFlatten)(In inSource, float inOpacity, std::uint32_t inBlack, Out outRow, std::ptrdiff_t inCount);

    /// Between BGRA and premultiplied linear floats, which take another row, and between two rows of such floats.
    void (*mToLinear)(In inSource, Out outRow, std::ptrdiff_t inCount);
    void (*mFromLinear)(In inSource, Out outRow, std::ptrdiff_t inCount);
    void (*mOverLinear)(In inAbove, float inOpacity, Out ioBelow, std::ptrdiff_t inCount);

    /// Sets some bits of every pixel, then flips some.
    void (*mChangeBits)(std::uint32_t inSet, std::uint32_t inFlip, Out ioRow, std::ptrdiff_t inCount);

    /// The bits that all the pixels have.
    std::uint32_t (*mCommonBits)(In inSource, std::ptrdiff_t inCount);
};

/// Null on a processor without suitable vectors.
const RowKernels* GetRowKernels();

/// The kernels for one instruction set.
struct RowKernelSet
{
    std::int64_t mTarget; ///< As RowKernels::mTarget numbers it.
    const char* mName;
    bool (*mIsSupported)();
    const RowKernels* (*mSelect)();
};

/// Best first, those that the processor can run.
std::vector<RowKernelSet> GetSupportedRowKernelSets();

/// GetRowKernels gives these from now on, or its own choice again after null.
void UseRowKernelsForTest(const RowKernels* inKernels);

} // namespace Zeph
