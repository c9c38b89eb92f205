// Part of RowKernels.cpp: vectors of pixels, a pixel to each 32-bit lane.

constexpr ScalableTag<std::uint32_t> kPixels;
constexpr ScalableTag<std::int32_t> kInts;
constexpr ScalableTag<float> kFloats;
constexpr ScalableTag<std::int16_t> kShorts;
constexpr ScalableTag<std::uint16_t> kWords;
constexpr ScalableTag<std::uint64_t> kPairs;
constexpr std::ptrdiff_t kLanes = MaxLanes(kPixels);

using Pixels = Vec<decltype(kPixels)>;
using Ints = Vec<decltype(kInts)>;
using Floats = Vec<decltype(kFloats)>;
using Shorts = Vec<decltype(kShorts)>;

/// Calls the body with each vector's first pixel and its count of pixels, which is kLanes for all but the last.
/// The body is inlined twice, so that the whole vectors pay nothing for the handling of the last.
template <class Body>
[[gnu::flatten, gnu::noinline]] void ForEachVector(std::ptrdiff_t inCount, const Body& inBody)
{
    // A store of bytes might change anything but a local, so only what is captured by value stays in registers.
    const Body body = inBody;
    std::ptrdiff_t x = 0;
    for (; x + kLanes <= inCount; x += kLanes)
        body(x, kLanes);
    if (x < inCount)
        body(x, inCount - x);
}

/// The lanes from inCount on are zero, and their memory is not touched.
template <class Tag>
HWY_INLINE Vec<Tag> LoadSome(Tag inTag, const void* inFrom, std::ptrdiff_t inCount)
{
    constexpr std::ptrdiff_t kCount = MaxLanes(Tag());
    if (inCount >= kCount)
        return LoadU(inTag, static_cast<const TFromD<Tag>*>(inFrom));
    TFromD<Tag> buffer[kCount] = {};
    std::memcpy(buffer, inFrom, inCount * sizeof buffer[0]);
    return LoadU(inTag, buffer);
}

HWY_INLINE Pixels LoadPixels(const std::uint8_t* inRow, std::ptrdiff_t inX, std::ptrdiff_t inCount)
{
    return LoadSome(kPixels, inRow + inX * kPixelBytes, inCount);
}

template <class Vector>
HWY_INLINE void StoreBytes(Vector inLanes, std::uint8_t* outBytes, std::size_t inSize)
{
    const Repartition<std::uint8_t, DFromV<Vector>> bytes;
    if (inSize >= MaxLanes(bytes))
        return StoreU(BitCast(bytes, inLanes), bytes, outBytes);
    std::uint8_t buffer[MaxLanes(bytes)];
    StoreU(BitCast(bytes, inLanes), bytes, buffer);
    std::memcpy(outBytes, buffer, inSize);
}

HWY_INLINE void StorePixels(Pixels inPixels, std::uint8_t* outRow, std::ptrdiff_t inX, std::ptrdiff_t inCount)
{
    StoreBytes(inPixels, outRow + inX * kPixelBytes, inCount * kPixelBytes);
}

HWY_INLINE Pixels Bits(std::uint32_t inBits)
{
    return Set(kPixels, inBits);
}

HWY_INLINE Floats All(float inValue)
{
    return Set(kFloats, inValue);
}

using PixelMask = Mask<decltype(kPixels)>;

HWY_INLINE PixelMask OpaqueOf(Pixels inPixels)
{
    return (inPixels & Bits(kOpaqueAlpha)) == Bits(kOpaqueAlpha);
}

/// Each pixel made by inExact where the mask holds, which gives other bytes than inGeneral, and by inGeneral elsewhere,
/// so that a pixel comes out the same whatever its neighbours. A vector of pixels of one kind works out only one way.
template <class Exact, class General>
HWY_INLINE Pixels ByEachPixel(PixelMask inIsExact, const Exact& inExact, const General& inGeneral)
{
    if (AllTrue(kPixels, inIsExact))
        return inExact();
    const Pixels general = inGeneral();
    return AllFalse(kPixels, inIsExact) ? general : IfThenElse(inIsExact, inExact(), general);
}

/// inA × inB + inC, rounded after the product and again after the sum, as every instruction set can: a fused step,
/// which some have, rounds once, and the sets would then make different bytes. The kernels are compiled not to fuse.
HWY_INLINE Floats MulThenAdd(Floats inA, Floats inB, Floats inC)
{
    return inA * inB + inC;
}

/// inC - inA × inB, rounded as MulThenAdd rounds.
HWY_INLINE Floats SubtractProduct(Floats inA, Floats inB, Floats inC)
{
    return inC - inA * inB;
}

HWY_INLINE Floats ToFloats(Pixels inLevels)
{
    return ConvertTo(kFloats, BitCast(kInts, inLevels));
}

/// Rounds values from 0 to 65535. From 2^23 on, the lowest bit of a float is worth 1.
HWY_INLINE Pixels ToLevels(Floats inValues)
{
    return BitCast(kPixels, inValues + All(1 << 23)) & Bits(0xFFFF);
}

HWY_INLINE Floats AlphaOf(Pixels inPixels)
{
    return ToFloats(ShiftRight<24>(inPixels));
}

/// The four bytes of each pixel, from 0 to 255.
struct Channels
{
    Floats mFirst;
    Floats mSecond;
    Floats mThird;
    Floats mAlpha;
};

HWY_INLINE Channels Split(Pixels inPixels)
{
    return {ToFloats(inPixels & Bits(0xFF)), ToFloats(ShiftRight<8>(inPixels) & Bits(0xFF)),
            ToFloats(ShiftRight<16>(inPixels) & Bits(0xFF)), AlphaOf(inPixels)};
}

HWY_INLINE Pixels Join(const Channels& inChannels)
{
    return Or3(ToLevels(inChannels.mFirst), ShiftLeft<8>(ToLevels(inChannels.mSecond)),
               ShiftLeft<16>(ToLevels(inChannels.mThird))) |
           ShiftLeft<24>(ToLevels(inChannels.mAlpha));
}

/// Every other byte, each in 16 bits of its own.
HWY_INLINE Shorts EvenBytes(Pixels inPixels)
{
    return BitCast(kShorts, inPixels & Bits(0x00FF00FF));
}

HWY_INLINE Shorts OddBytes(Pixels inPixels)
{
    return BitCast(kShorts, ShiftRight<8>(BitCast(kWords, inPixels)));
}

HWY_INLINE Pixels FromBytes(Shorts inEven, Shorts inOdd)
{
    return BitCast(kPixels, inEven | ShiftLeft<8>(inOdd));
}

/// A share from 0 to 1 in 15 bits, in both halves of its pixel's lane.
HWY_INLINE Shorts ToShares(Floats inShares)
{
    const Pixels share = ToLevels(inShares * All(32767));
    return BitCast(kShorts, share | ShiftLeft<16>(share));
}

HWY_INLINE Pixels Interpolate(Pixels inA, Pixels inB, Shorts inShareOfB)
{
    return FromBytes(EvenBytes(inA) + MulFixedPoint15(EvenBytes(inB) - EvenBytes(inA), inShareOfB),
                     OddBytes(inA) + MulFixedPoint15(OddBytes(inB) - OddBytes(inA), inShareOfB));
}

/// A divisor for sums of alpha, which are zero only where the dividend is too.
HWY_INLINE Floats NotZero(Floats inAlpha)
{
    return Max(inAlpha, All(1e-20f));
}

/// A weighted sum in which colour counts by its alpha.
class PixelSum
{
public:
    HWY_INLINE PixelSum() : mSum{All(0), All(0), All(0), All(0)} {}
    HWY_INLINE explicit PixelSum(const Channels& inSums) : mSum(inSums) {}

    HWY_INLINE void Add(Pixels inPixels, Floats inWeight)
    {
        const Channels channels = Split(inPixels);
        const Floats weight = channels.mAlpha * inWeight;
        mSum = {MulThenAdd(channels.mFirst, weight, mSum.mFirst), MulThenAdd(channels.mSecond, weight, mSum.mSecond),
                MulThenAdd(channels.mThird, weight, mSum.mThird), mSum.mAlpha + weight};
    }

    HWY_INLINE Pixels Get(Floats inCoverage = All(1)) const
    {
        const Floats scale = All(1) / NotZero(mSum.mAlpha);
        return Join({mSum.mFirst * scale, mSum.mSecond * scale, mSum.mThird * scale, mSum.mAlpha * inCoverage});
    }

    /// The colours weighed by alpha, and the alpha, each summed.
    HWY_INLINE const Channels& GetSums() const { return mSum; }

private:
    Channels mSum;
};
