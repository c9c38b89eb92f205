// Part of RowKernels.cpp: weighted sums of pixels, across rows, along a row, and at any place of an image.

HWY_INLINE Pixels SumRows(std::span<const WeightedRow> inRows, std::ptrdiff_t inX, std::ptrdiff_t inCount)
{
    PixelSum sum;
    for (const WeightedRow& row : inRows)
        sum.Add(LoadPixels(row.mPixels, inX, inCount), All(row.mWeight));
    return sum.Get();
}

void MixRows(std::span<const WeightedRow> inRows, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    // Two rows whose weights fill up to 1 need a single share, as the first row gets the rest.
    // Weights of 0.25 and 0.5 leave a quarter empty, so they take the general sum. The bound lies
    // a little below 1 because float weights may miss it.
    const bool isDissolve = inRows.size() == 2 && inRows[0].mWeight + inRows[1].mWeight > 0.9999f;
    if (!isDissolve)
        return ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
            StorePixels(SumRows(inRows, inX, inSome), outRow, inX, inSome);
        });

    const WeightedRow rowA = inRows[0];
    const WeightedRow rowB = inRows[1];
    const Shorts share = ToShares(All(std::min(rowB.mWeight, 1.0f)));
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Pixels a = LoadPixels(rowA.mPixels, inX, inSome);
        const Pixels b = LoadPixels(rowB.mPixels, inX, inSome);
        // The AND of two alpha bytes is 255 only where both are, so the mask picks pixels opaque
        // in both rows. Elsewhere the colours have to be weighed by alpha.
        StorePixels(ByEachPixel(
                        OpaqueOf(a & b), [&] { return Interpolate(a, b, share); },
                        [&] { return SumRows(inRows, inX, inSome); }),
                    outRow, inX, inSome);
    });
}

/// The sums of a row lie in four runs of inCount words, one for each channel, in 256ths of a level: the colours weighed
/// by alpha as PixelSum weighs them, and the alpha, to which that weight is a 255th.
constexpr Rebind<std::uint16_t, decltype(kFloats)> kSumWords;
// A full level of 255 becomes 65280, so sums whose weights total at most 1 fit into 16 bits.
constexpr float kSumSteps = 256;
constexpr float kAlphaWeights = 255;

HWY_INLINE PixelSum LoadSums(const std::uint16_t* inSums, std::ptrdiff_t inCount, std::ptrdiff_t inX,
                             std::ptrdiff_t inSome)
{
    const auto load = [&](std::ptrdiff_t inChannel) {
        return ConvertTo(kFloats, PromoteTo(kInts, LoadSome(kSumWords, inSums + inChannel * inCount + inX, inSome)));
    };
    // AddToSums stores the alpha times 255. Dividing it again puts it back on the scale of the
    // colours' weights, so that more rows can be added.
    return PixelSum({load(0), load(1), load(2), load(3) * All(1 / kAlphaWeights)});
}

void AddToSums(std::span<const WeightedRow> inRows, bool inStarts, std::uint16_t* ioSums, std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        // The call that starts the sums does not read the buffer, which therefore needs no
        // clearing. Later calls must pass the same inCount, since it places the four runs.
        PixelSum sum = inStarts ? PixelSum() : LoadSums(ioSums, inCount, inX, inSome);
        // An opaque pixel of colour 200 and weight 0.5 adds 200 * 255 * 0.5 * 256 / 255 = 25600 to
        // its colour, and its alpha is stored as 32640.
        for (const WeightedRow& row : inRows)
            sum.Add(LoadPixels(row.mPixels, inX, inSome), All(row.mWeight * kSumSteps / kAlphaWeights));
        const Channels& sums = sum.GetSums();
        std::ptrdiff_t channel = 0;
        // The runs touch, so a store must end after inSome words: a whole vector at the end of one
        // run would overwrite the start of the next.
        for (const Floats& channelSums : {sums.mFirst, sums.mSecond, sums.mThird, sums.mAlpha * All(kAlphaWeights)})
            StoreBytes(DemoteTo(kSumWords, NearestInt(channelSums)),
                       reinterpret_cast<std::uint8_t*>(ioSums + channel++ * inCount + inX),
                       inSome * sizeof(std::uint16_t));
    });
}

void FromSums(const std::uint16_t* inSums, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        // The factor takes the 256ths out of the alpha; in the colours they cancel. A stored
        // colour of 25600 and alpha of 32640 load as 25600 and 128, which gives colour 25600 / 128
        // = 200 and alpha 128 * 255 / 256 = 127.5 before rounding.
        StorePixels(LoadSums(inSums, inCount, inX, inSome).Get(All(kAlphaWeights / kSumSteps)), outRow, inX, inSome);
    });
}

/// Pairs of neighbours, pulled apart.
struct Neighbours
{
    Pixels mLeft;
    Pixels mRight;
};

HWY_INLINE Neighbours Separate(Pixels inFirstPairs, Pixels inSecondPairs)
{
    // With four lanes, pixels 0 1 2 3 and 4 5 6 7 become 0 2 4 6 on the left and 1 3 5 7 on the
    // right, so lane i holds pair i.
    return {ConcatEven(kPixels, inSecondPairs, inFirstPairs), ConcatOdd(kPixels, inSecondPairs, inFirstPairs)};
}

void HalveRows(const std::uint8_t* inUpper, const std::uint8_t* inLower, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const auto load = [&](const std::uint8_t* inRow) {
            // Each result takes two pixels from either row. With four lanes and three results
            // left, six pixels are needed: four in the first vector and two in the second. With
            // two left, the first holds them all, and the second is zero instead of being read
            // from past the row.
            return Separate(LoadPixels(inRow, 2 * inX, 2 * inSome),
                            2 * inSome > kLanes ? LoadPixels(inRow, 2 * inX + kLanes, 2 * inSome - kLanes) : Bits(0));
        };
        const auto [a, b] = load(inUpper);
        const auto [c, d] = load(inLower);
        const auto opaque = [&] {
            // Half the divisor makes the shift round to nearest: 10, 10, 11 and 11 give (42 + 2)
            // >> 2 = 11. The largest sum, 1022, needs more than a byte, hence the 16-bit lanes for
            // even and odd bytes.
            const Shorts half = Set(kShorts, 2);
            const Shorts even = EvenBytes(a) + EvenBytes(b) + EvenBytes(c) + EvenBytes(d) + half;
            const Shorts odd = OddBytes(a) + OddBytes(b) + OddBytes(c) + OddBytes(d) + half;
            return FromBytes(ShiftRight<2>(even), ShiftRight<2>(odd));
        };
        const auto weighed = [&] {
            PixelSum sum;
            for (const Pixels& pixels : {a, b, c, d})
                sum.Add(pixels, All(0.25f));
            return sum.Get();
        };
        StorePixels(ByEachPixel(OpaqueOf(a & b & c & d), opaque, weighed), outRow, inX, inSome);
    });
}

// Result x sums the source pixels from firstInputs[x] on, one for each tap. The weights lie in
// runs of inCount, one run for each tap, so a vector of neighbouring results finds its weights
// side by side. The first inputs must not descend, as only the last of a vector is checked for
// reach.
void FilterRow(const std::uint8_t* inSource, const Filter& inFilter, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    // The two vectors below are loaded whole, even when the tap's pixel is the last of the source,
    // so they can run almost 2 * kLanes pixels past its end.
    static_assert(2 * kLanes <= kFilterOverread);
    const std::int32_t* const firstInputs = inFilter.GetFirstInputs();
    const float* const weights = inFilter.GetWeights(0);
    const std::int32_t tapCount = inFilter.GetTapCount();
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const std::int32_t start = firstInputs[inX];
        // A lane past inSome that loads as 0 would get the distance -start, and the gather would
        // then read before the row; the clamp holds it at 0.
        const Ints distances = Max(LoadSome(kInts, firstInputs + inX, inSome) - Set(kInts, start), Zero(kInts));

        // Picking from two vectors costs far less than a gather, and reaches down to half size.
        const bool isWithinReach = firstInputs[inX + inSome - 1] - start < 2 * kLanes;
        // With eight lanes, distance 10 picks lane 10 & 7 = 2 of the second vector. Halving puts
        // the last result 14 pixels from the first, within the 16 that two vectors hold; a step of
        // 2.5 puts it at 17, which needs the gather.
        const auto picks = IndicesFromVec(kPixels, distances & Set(kInts, kLanes - 1));
        const auto isInFirst = RebindMask(kPixels, distances < Set(kInts, kLanes));
        PixelSum sum;
        for (std::int32_t tap = 0; tap < tapCount; ++tap)
        {
            const std::uint8_t* const from = inSource + (start + tap) * kPixelBytes;
            const Pixels pixels = isWithinReach
                                      ? IfThenElse(isInFirst, TableLookupLanes(LoadPixels(from, 0, kLanes), picks),
                                                   TableLookupLanes(LoadPixels(from, kLanes, kLanes), picks))
                                      : GatherIndex(kPixels, reinterpret_cast<const std::uint32_t*>(from), distances);
            sum.Add(pixels, LoadSome(kFloats, weights + tap * inCount + inX, inSome));
        }
        StorePixels(sum.Get(), outRow, inX, inSome);
    });
}

/// A place between two of a row's or a column's pixels.
struct Between
{
    Ints mFirst;
    Floats mShareOfSecond;
};

HWY_INLINE Between Locate(Floats inPlace, std::int32_t inSize)
{
    const Floats place = Clamp(inPlace, All(0), All(inSize - 1));
    // The first pixel stops at inSize - 2, so that a second one exists. In a size of 10, place
    // 3.25 gives pixel 3 and share 0.25, while place 9 or anything beyond gives pixel 8 and share
    // 1. The size must be at least 2.
    const Floats first = Min(Floor(place), All(inSize - 2));
    return {BitCast(kInts, ToLevels(first)), place - first};
}

/// 0, 1, 2 and so on. Iota fills its lanes one at a time, which would cost more than all the rest of a sample.
HWY_INLINE Floats LaneNumbers()
{
    static constexpr auto kNumbers = [] {
        std::array<float, kLanes> numbers{};
        std::iota(numbers.begin(), numbers.end(), 0.0f);
        return numbers;
    }();
    return LoadU(kFloats, kNumbers.data());
}

HWY_INLINE Floats Along(const Ramp& inRamp, std::ptrdiff_t inX)
{
    // Each value is computed from its own index rather than by adding up steps, so errors do not
    // pile up along the row and a stretch can begin anywhere.
    return MulThenAdd(LaneNumbers() + All(inX), All(inRamp.mStep), All(inRamp.mStart));
}

/// The four source pixels around each of a stretch of places.
struct Surroundings
{
    // A multiple of kLanes, so that a count which Fetch rounds up to whole vectors still fits.
    static constexpr std::ptrdiff_t kCapacity = 256;

    // In bytes from the start of the top row to the upper left pixel. They fit into 32 bits
    // because the source is smaller than 2 GiB.
    alignas(64) std::int32_t mOffsets[kCapacity];
    alignas(64) float mRightShares[kCapacity];
    alignas(64) float mLowerShares[kCapacity];
    alignas(64) std::uint64_t mUpperPairs[kCapacity];
    alignas(64) std::uint64_t mLowerPairs[kCapacity];
};

/// The processors cannot foresee a walk across the rows of the source, so the pixels that later rows will need are
/// asked for now, a few places apart. The addresses are only hints, which never fault, so they may lie past the source.
void AskAhead(const Zeph_ConstImage& inSource, const WarpRun& inRun, const Surroundings& inPixels,
              std::ptrdiff_t inCount)
{
    constexpr std::ptrdiff_t kPlacesApart = 4;
    // An integer, since a pointer outside the source must not even be computed.
    const auto top = reinterpret_cast<std::uintptr_t>(inSource.Row(0));
    const std::ptrdiff_t rowStep = inSource.Row(1) - inSource.Row(0);
    const std::ptrdiff_t ahead = std::lround(inRun.mAheadV) * rowStep + std::lround(inRun.mAheadU) * kPixelBytes;
    if (ahead == 0)
        return;
    for (std::ptrdiff_t i = 0; i < inCount; i += kPlacesApart)
    {
        const std::uintptr_t upper = top + inPixels.mOffsets[i] + ahead;
        __builtin_prefetch(reinterpret_cast<const void*>(upper));
        __builtin_prefetch(reinterpret_cast<const void*>(upper + rowStep));
    }
}

/// Plain loads in a pass of their own are several times as fast as the processors' gathers.
void Fetch(const Zeph_ConstImage& inSource, const WarpRun& inRun, std::ptrdiff_t inStart, std::ptrdiff_t inCount,
           Surroundings& outPixels)
{
    const std::uint8_t* const top = inSource.Row(0);
    const auto rowStep = static_cast<std::int32_t>(inSource.Row(1) - top);
    // SampleRow loads whole vectors, so the last one is filled too. Its extra places are as
    // harmless to read as the others, because Locate clamps them into the source.
    const std::ptrdiff_t count = hwy::RoundUpTo(inCount, kLanes);
    for (std::ptrdiff_t i = 0; i < count; i += kLanes)
    {
        const auto [x, right] = Locate(Along(inRun.mU, inStart + i), inSource.mWidth);
        const auto [y, lower] = Locate(Along(inRun.mV, inStart + i), inSource.mHeight);
        Store(y * Set(kInts, rowStep) + x * Set(kInts, kPixelBytes), kInts, outPixels.mOffsets + i);
        Store(right, kFloats, outPixels.mRightShares + i);
        Store(lower, kFloats, outPixels.mLowerShares + i);
    }
    AskAhead(inSource, inRun, outPixels, count);
#pragma GCC unroll 4
    for (std::ptrdiff_t i = 0; i < count; ++i)
    {
        // Locate leaves a pixel to the right and a row below, so both copies of two pixels stay
        // within the source. They are copied as bytes because pixels need not be aligned to eight.
        const std::uint8_t* const upper = top + outPixels.mOffsets[i];
        std::memcpy(&outPixels.mUpperPairs[i], upper, 2 * kPixelBytes);
        std::memcpy(&outPixels.mLowerPairs[i], upper + rowStep, 2 * kPixelBytes);
    }
}

HWY_INLINE Floats Coverage(const WarpRun& inRun, std::ptrdiff_t inX)
{
    // Each pair of edges leaves the overlap of its two shares: 0.75 and 1 leave 0.75, 0.75 and 0.5
    // leave 0.25, and 0.5 and 0.25 leave nothing rather than a negative cover. The two pairs then
    // multiply.
    const auto inside = [&](int inEdge) { return Min(Along(inRun.mInside[inEdge], inX), All(1)); };
    return Max(inside(0) + inside(1) - All(1), All(0)) * Max(inside(2) + inside(3) - All(1), All(0));
}

HWY_INLINE Neighbours LoadPairs(const std::uint64_t* inPairs)
{
    return Separate(BitCast(kPixels, Load(kPairs, inPairs)), BitCast(kPixels, Load(kPairs, inPairs + kLanes / 2)));
}

HWY_INLINE void AddPairs(const Neighbours& inPairs, Floats inWeight, Floats inRightShare, PixelSum& ioSum)
{
    // The two weights add up to inWeight: 0.5 with a right share of 0.25 splits into 0.375 and
    // 0.125.
    ioSum.Add(inPairs.mLeft, SubtractProduct(inWeight, inRightShare, inWeight));
    ioSum.Add(inPairs.mRight, inWeight * inRightShare);
}

/// Levels with this many bits below them, so that only the last step rounds.
constexpr int kFractionBits = 7;

HWY_INLINE Shorts Lerp(Shorts inFrom, Shorts inTo, Shorts inShareOfTo)
{
    // Levels 100 and 200 are 12800 and 25600 with their fraction bits. A share of 0.25 is 8192 in
    // 15 bits, so the result is 12800 + 3200 = 16000, or level 125. Even 255 becomes 32640, which
    // a signed 16-bit lane and the difference of two such values can hold.
    return inFrom + MulFixedPoint15(inTo - inFrom, inShareOfTo);
}

/// Where no alpha weighs the colours, two steps between neighbours in 16 bits do what the weighted sum does.
HWY_INLINE Pixels SampleOpaque(const Neighbours& inUpper, const Neighbours& inLower, Floats inRightShare,
                               Floats inLowerShare, Floats inCoverage)
{
    const Shorts right = ToShares(inRightShare);
    const Shorts lower = ToShares(inLowerShare);
    // Lambdas rather than pointers to the functions, which the compiler may call without inlining them.
    const auto mix = [&](auto inBytes) {
        const auto along = [&](const Neighbours& inPairs) {
            return Lerp(ShiftLeft<kFractionBits>(inBytes(inPairs.mLeft)),
                        ShiftLeft<kFractionBits>(inBytes(inPairs.mRight)), right);
        };
        const Shorts half = Set(kShorts, 1 << (kFractionBits - 1));
        return ShiftRight<kFractionBits>(Lerp(along(inUpper), along(inLower), lower) + half);
    };
    // The odd bytes include the alpha, which is masked off here and replaced by the coverage: all
    // four sources are opaque, so nothing else can lower it.
    const Pixels colours = FromBytes(mix([](Pixels inPixels) { return EvenBytes(inPixels); }),
                                     mix([](Pixels inPixels) { return OddBytes(inPixels); })) &
                           Bits(~kOpaqueAlpha);
    return colours | ShiftLeft<24>(ToLevels(inCoverage * All(255)));
}

void SampleRow(const Zeph_ConstImage& inSource, const WarpRun& inRun, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    Surroundings around;
    for (std::ptrdiff_t start = 0; start < inCount; start += Surroundings::kCapacity)
    {
        const std::ptrdiff_t count = std::min(inCount - start, Surroundings::kCapacity);
        Fetch(inSource, inRun, start, count, around);
        // The buffer is captured by reference, as a copy would move 7 KiB for each stretch.
        // Inside, inX counts from the start of the stretch, so the ramps and the result need start
        // added, but the buffer does not.
        ForEachVector(count, [=, &around](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
            const Floats right = Load(kFloats, around.mRightShares + inX);
            const Floats lower = Load(kFloats, around.mLowerShares + inX);
            const Neighbours upperPairs = LoadPairs(around.mUpperPairs + inX);
            const Neighbours lowerPairs = LoadPairs(around.mLowerPairs + inX);
            const Floats coverage = Coverage(inRun, start + inX);
            const auto weighed = [&] {
                PixelSum sum;
                AddPairs(upperPairs, All(1) - lower, right, sum);
                AddPairs(lowerPairs, lower, right, sum);
                return sum.Get(coverage);
            };
            const PixelMask opaque =
                OpaqueOf(upperPairs.mLeft & upperPairs.mRight & lowerPairs.mLeft & lowerPairs.mRight);
            StorePixels(
                ByEachPixel(
                    opaque, [&] { return SampleOpaque(upperPairs, lowerPairs, right, lower, coverage); }, weighed),
                outRow, start + inX, inSome);
        });
    }
}
