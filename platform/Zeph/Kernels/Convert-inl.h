// Part of RowKernels.cpp: from any 8-bit layout, through a colour matrix, into any other.

HWY_INLINE Pixels ReverseBytes(Pixels inPixels)
{
    return BitCast(kPixels, Reverse2(kWords, BitCast(kWords, FromBytes(OddBytes(inPixels), EvenBytes(inPixels)))));
}

/// Flattens the pixels, and gives both of a pair their mean chroma.
HWY_INLINE void StorePairs(const Channels& inPixels, Packing inPacking, std::uint8_t* outBytes, std::ptrdiff_t inCount)
{
    const Floats share = inPixels.mAlpha * All(1.0f / 255);
    const auto flatten = [&](Floats inValue, float inBlack) {
        return MulThenAdd(inValue - All(inBlack), share, All(inBlack));
    };
    const Floats v = flatten(inPixels.mFirst, kChromaZero);
    const Floats u = flatten(inPixels.mSecond, kChromaZero);
    const Floats chroma = (OddEven(v, u) + Reverse2(kFloats, OddEven(u, v))) * All(0.5f);
    const Pixels samples = ShiftLeftSame(ToLevels(chroma), 8 * inPacking.mChroma) |
                           ShiftLeftSame(ToLevels(flatten(inPixels.mThird, kLumaBlack)), 8 * inPacking.mLuma);
    StoreBytes(DemoteTo(Rebind<std::uint16_t, decltype(kInts)>(), BitCast(kInts, samples)), outBytes, 2 * inCount);
}

template <class Loader>
HWY_INLINE void ConvertWith(Loader inLoad, const RowConversion& inConversion, std::uint8_t* outRow,
                            std::ptrdiff_t inCount)
{
    const auto convert = [inLoad, transform = inConversion.mTransform](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Channels from = inLoad(inX, inSome);
        const auto channel = [&](const std::array<float, 4>& inFactors) {
            const Floats sum = MulThenAdd(from.mFirst, All(inFactors[0]),
                                          MulThenAdd(from.mSecond, All(inFactors[1]),
                                                     MulThenAdd(from.mThird, All(inFactors[2]), All(inFactors[3]))));
            return Clamp(sum, All(0), All(255));
        };
        return Channels{channel(transform[0]), channel(transform[1]), channel(transform[2]), from.mAlpha};
    };

    const Zeph_PixelFormat format = inConversion.mTo;
    if (format & kZeph_Packed)
        return ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
            StorePairs(convert(inX, inSome), PackingOf(format), outRow + 2 * inX, inSome);
        });
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Pixels pixels = Join(convert(inX, inSome));
        StorePixels(format & kZeph_Reversed ? ReverseBytes(pixels) : pixels, outRow, inX, inSome);
    });
}

void ConvertRow(const std::uint8_t* inSource, const RowConversion& inConversion, std::uint8_t* outRow,
                std::ptrdiff_t inCount)
{
    const Zeph_PixelFormat format = inConversion.mFrom;
    const auto loadPixels = [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Pixels pixels = LoadPixels(inSource, inX, inSome);
        return Split(format & kZeph_Reversed ? ReverseBytes(pixels) : pixels);
    };
    const auto loadPairs = [=, packing = PackingOf(format)](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Rebind<std::uint16_t, decltype(kPixels)> halves;
        const Pixels samples = PromoteTo(kPixels, LoadSome(halves, inSource + 2 * inX, inSome + inSome % 2));
        const Floats chroma = ToFloats(ShiftRightSame(samples, 8 * packing.mChroma) & Bits(0xFF));
        const Floats luma = ToFloats(ShiftRightSame(samples, 8 * packing.mLuma) & Bits(0xFF));
        return Channels{DupOdd(chroma), DupEven(chroma), luma, All(255)};
    };
    if (format & kZeph_Packed)
        ConvertWith(loadPairs, inConversion, outRow, inCount);
    else
        ConvertWith(loadPixels, inConversion, outRow, inCount);
}

template <class Tag>
HWY_INLINE Vec<Tag> LoadLevels(Tag inTag, const std::uint8_t* inBytes, std::ptrdiff_t inCount)
{
    return PromoteTo(inTag, LoadSome(Rebind<std::uint8_t, Tag>(), inBytes, inCount));
}

/// Up to sixteen pixels a step, twice as many as in floats: levels in 16 bits, with this many bits below them.
constexpr CappedTag<std::int16_t, 16> kFixedLevels;
constexpr std::ptrdiff_t kFixedLanes = MaxLanes(kFixedLevels);
constexpr int kFixedFractionBits = FixedTransform::kFractionBits;
using FixedLevels = Vec<decltype(kFixedLevels)>;

HWY_INLINE FixedLevels LoadFixedLevels(const std::uint8_t* inBytes)
{
    const RebindToUnsigned<decltype(kFixedLevels)> words;
    return ShiftLeft<7>(
        BitCast(kFixedLevels, PromoteTo(words, LoadU(Rebind<std::uint8_t, decltype(words)>(), inBytes))));
}

/// Each of half as many levels twice.
HWY_INLINE FixedLevels LoadFixedPairs(const std::uint8_t* inBytes)
{
    const Rebind<std::uint32_t, Half<decltype(kFixedLevels)>> pairs;
    const auto levels = ShiftLeft<7>(PromoteTo(pairs, LoadU(Rebind<std::uint8_t, decltype(pairs)>(), inBytes)));
    return BitCast(kFixedLevels, levels | ShiftLeft<16>(levels));
}

/// A channel's sum brought down to a level, from 0 to 255.
HWY_INLINE FixedLevels ToFixedLevel(FixedLevels inSum)
{
    return Min(Max(ShiftRight<kFixedFractionBits>(inSum), Zero(kFixedLevels)), Set(kFixedLevels, 255));
}

/// The inputs of a channel's sum, and the channels of a conversion to RGB, in the order of the transform.
enum FixedInput : std::size_t
{
    kRedDifference,
    kBlueDifference,
    kLuma
};
enum FixedChannel : std::size_t
{
    kBlue,
    kGreen,
    kRed
};

/// The three channels' sums of a step of pixels. Sums in 16 bits do not overflow, so the terms may come in any order,
/// and a term of a factor of 0 is 0.
class FixedSums
{
public:
    explicit FixedSums(const FixedTransform& inTransform)
    {
        const auto& factors = inTransform.mFactors;
        for (std::size_t channel = 0; channel < mFactors.size(); ++channel)
        {
            for (std::size_t input = 0; input < mFactors[channel].size(); ++input)
                mFactors[channel][input] = Set(kFixedLevels, factors[channel][input]);
            mConstants[channel] = Set(kFixedLevels, inTransform.mConstants[channel]);
        }
        mIsColorDifference = factors[kBlue][kLuma] == factors[kGreen][kLuma] &&
                             factors[kGreen][kLuma] == factors[kRed][kLuma] && factors[kBlue][kRedDifference] == 0 &&
                             factors[kRed][kBlueDifference] == 0;
    }

    /// Whether all three channels take one luma term, blue no red difference and red no blue one, as from any Y'CbCr to
    /// RGB.
    bool IsColorDifference() const { return mIsColorDifference; }

    template <bool kIsColorDifference>
    HWY_INLINE std::array<FixedLevels, 3> Sum(FixedLevels inCr, FixedLevels inCb, FixedLevels inY) const
    {
        const auto term = [&](FixedLevels inLevels, std::size_t inChannel, std::size_t inInput) {
            return MulFixedPoint15(inLevels, mFactors[inChannel][inInput]);
        };
        if constexpr (kIsColorDifference)
        {
            const FixedLevels luma = term(inY, kBlue, kLuma);
            return {mConstants[kBlue] + luma + term(inCb, kBlue, kBlueDifference),
                    mConstants[kGreen] + luma + term(inCr, kGreen, kRedDifference) +
                        term(inCb, kGreen, kBlueDifference),
                    mConstants[kRed] + luma + term(inCr, kRed, kRedDifference)};
        }
        std::array<FixedLevels, 3> sums;
        for (std::size_t channel = 0; channel < sums.size(); ++channel)
            sums[channel] = mConstants[channel] + term(inCr, channel, kRedDifference) +
                            term(inCb, channel, kBlueDifference) + term(inY, channel, kLuma);
        return sums;
    }

private:
    std::array<std::array<FixedLevels, 3>, 3> mFactors; ///< Of each channel, for each input.
    std::array<FixedLevels, 3> mConstants;
    bool mIsColorDifference;
};

/// The unit within which vectors interleave their lanes.
constexpr std::size_t kBlockBytes = 16;

/// One step of kFixedLanes pixels into 4:4:4:4, from the row's first samples.
template <bool kIsColorDifference>
HWY_INLINE void ConvertPlanarStep(const PlanarRow& inSource, bool inIsSubsampled, const FixedSums& inSums,
                                  bool inStreams, std::uint8_t* outPixels)
{
    const RebindToUnsigned<decltype(kFixedLevels)> words;
    const Repartition<std::uint32_t, decltype(words)> pixels;
    const auto store = [&](auto inPixels, std::ptrdiff_t inX) {
        auto* const to = reinterpret_cast<std::uint32_t*>(outPixels + inX * kPixelBytes);
        if (inStreams)
            Stream(BitCast(pixels, inPixels), pixels, to);
        else
            StoreU(BitCast(pixels, inPixels), pixels, to);
    };
    const auto chroma = [&](const std::uint8_t* inPlane) {
        return inIsSubsampled ? LoadFixedPairs(inPlane) : LoadFixedLevels(inPlane);
    };
    const auto [first, second, third] =
        inSums.Sum<kIsColorDifference>(chroma(inSource.mCr), chroma(inSource.mCb), LoadFixedLevels(inSource.mY));
    // The first two channels in a pixel's lower half, the third and alpha in its upper one.
    const auto lower = BitCast(words, ToFixedLevel(first) | ShiftLeft<8>(ToFixedLevel(second)));
    const auto upper = BitCast(words, ToFixedLevel(third)) | Set(words, kOpaqueAlpha >> 16);
    // Interleaving pairs the halves within each block of 128 bits, which puts the pixels of the second block before
    // those of the first block's upper half.
    auto start = InterleaveLower(words, lower, upper), end = InterleaveUpper(words, lower, upper);
    if constexpr (kFixedLanes * sizeof(std::int16_t) > kBlockBytes)
        std::tie(start, end) = std::pair(ConcatLowerLower(words, end, start), ConcatUpperUpper(words, end, start));
    store(start, 0);
    store(end, kFixedLanes / 2);
}

/// Into 4:4:4:4, in integers. The last pixels are a whole step of their own, made from copies of their samples, so that
/// they round as the rest do.
template <bool kIsColorDifference>
void ConvertPlanarFixedAs(PlanarRow inSource, bool inIsSubsampled, const FixedSums& inSums, bool inStreams,
                          std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    const auto from = [&](std::ptrdiff_t inX) {
        const std::ptrdiff_t chromaX = inIsSubsampled ? inX / 2 : inX;
        return PlanarRow{inSource.mY + inX, inSource.mCb + chromaX, inSource.mCr + chromaX};
    };
    std::ptrdiff_t x = 0;
    for (; x + kFixedLanes <= inCount; x += kFixedLanes)
        ConvertPlanarStep<kIsColorDifference>(from(x), inIsSubsampled, inSums, inStreams, outRow + x * kPixelBytes);
    if (x == inCount)
        return;
    const std::ptrdiff_t rest = inCount - x;
    const std::ptrdiff_t chromaRest = inIsSubsampled ? (rest + 1) / 2 : rest;
    const PlanarRow last = from(x);
    std::uint8_t y[kFixedLanes] = {}, cb[kFixedLanes] = {}, cr[kFixedLanes] = {};
    std::memcpy(y, last.mY, rest);
    std::memcpy(cb, last.mCb, chromaRest);
    std::memcpy(cr, last.mCr, chromaRest);
    std::uint8_t pixels[kFixedLanes * kPixelBytes];
    ConvertPlanarStep<kIsColorDifference>({y, cb, cr}, inIsSubsampled, inSums, false, pixels);
    std::memcpy(outRow + x * kPixelBytes, pixels, rest * kPixelBytes);
}

/// Into 4:4:4:4, in integers.
void ConvertPlanarFixed(const PlanarRow& inSource, bool inIsSubsampled, const FixedTransform& inTransform,
                        bool inPassesCaches, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    // A converted frame is seldom read again before it leaves the caches: stores that pass them by save the reads that
    // ordinary stores would make of the lines they fill. The caller flushes them.
    const bool streams =
        inPassesCaches && reinterpret_cast<std::uintptr_t>(outRow) % (kFixedLanes / 2 * kPixelBytes) == 0;
    const FixedSums sums(inTransform);
    if (sums.IsColorDifference())
        ConvertPlanarFixedAs<true>(inSource, inIsSubsampled, sums, streams, outRow, inCount);
    else
        ConvertPlanarFixedAs<false>(inSource, inIsSubsampled, sums, streams, outRow, inCount);
}

void ConvertPlanarRowInFloats(const PlanarRow& inSource, bool inIsSubsampled, const RowConversion& inConversion,
                              std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    const auto load = [=, row = inSource](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const auto chroma = [&](const std::uint8_t* inPlane) {
            if (!inIsSubsampled)
                return ToFloats(LoadLevels(kPixels, inPlane + inX, inSome));
            const auto levels = LoadLevels(Half<decltype(kPixels)>(), inPlane + (inX >> 1), (inSome + 1) / 2);
            return DupEven(ToFloats(BitCast(kPixels, PromoteTo(kPairs, levels))));
        };
        return Channels{chroma(row.mCr), chroma(row.mCb), ToFloats(LoadLevels(kPixels, row.mY + inX, inSome)),
                        All(255)};
    };
    ConvertWith(load, inConversion, outRow, inCount);
}

void ConvertPlanarRow(const PlanarRow& inSource, bool inIsSubsampled, const RowConversion& inConversion,
                      bool inPassesCaches, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    const bool isPlain = !(inConversion.mTo & (kZeph_Packed | kZeph_Reversed));
    if (isPlain && inConversion.mFixed)
        ConvertPlanarFixed(inSource, inIsSubsampled, *inConversion.mFixed, inPassesCaches, outRow, inCount);
    else
        ConvertPlanarRowInFloats(inSource, inIsSubsampled, inConversion, outRow, inCount);
}

/// The sums of the runs of inFactor samples that start at each multiple of it, one run to a lane, for inCount runs.
HWY_INLINE Vec<decltype(kWords)> SumRuns(const std::uint8_t* inSamples, std::int32_t inFactor, std::ptrdiff_t inCount)
{
    const Rebind<std::uint8_t, decltype(kWords)> narrow;
    const Repartition<std::uint8_t, decltype(kWords)> bytes;
    if (inFactor == 1)
        return PromoteTo(kWords, LoadSome(narrow, inSamples, inCount));
    const auto sumPairs = [&](const std::uint8_t* inFrom, std::ptrdiff_t inPairs) {
        const auto pairs = BitCast(kWords, LoadSome(bytes, inFrom, 2 * inPairs));
        return (pairs & Set(kWords, 0xFF)) + ShiftRight<8>(pairs);
    };
    if (inFactor == 2)
        return sumPairs(inSamples, inCount);
    constexpr std::ptrdiff_t kWordLanes = MaxLanes(kWords);
    const auto lower = sumPairs(inSamples, std::min(2 * inCount, kWordLanes));
    const auto upper =
        2 * inCount > kWordLanes ? sumPairs(inSamples + 2 * kWordLanes, 2 * inCount - kWordLanes) : Zero(kWords);
    return ConcatEven(kWords, upper, lower) + ConcatOdd(kWords, upper, lower);
}

void TakeBoxMeans(std::span<const std::uint8_t* const> inRows, std::int32_t inFactor, std::uint8_t* outRow,
                  std::ptrdiff_t inCount)
{
    constexpr std::ptrdiff_t kWordLanes = MaxLanes(kWords);
    const auto count = static_cast<std::int32_t>(inRows.size()) * inFactor;
    const int shift = std::countr_zero(static_cast<std::uint32_t>(count));
    const auto mean = [&](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        auto sum = Set(kWords, static_cast<std::uint16_t>(count / 2));
        for (const std::uint8_t* row : inRows)
            sum = sum + SumRuns(row + inX * inFactor, inFactor, inSome);
        const auto levels =
            DemoteTo(Rebind<std::uint8_t, decltype(kShorts)>(), BitCast(kShorts, ShiftRightSame(sum, shift)));
        StoreBytes(levels, outRow + inX, inSome);
    };
    std::ptrdiff_t x = 0;
    for (; x + kWordLanes <= inCount; x += kWordLanes)
        mean(x, kWordLanes);
    if (x < inCount)
        mean(x, inCount - x);
}
