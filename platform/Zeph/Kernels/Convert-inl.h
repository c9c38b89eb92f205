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
        return MulAdd(inValue - All(inBlack), share, All(inBlack));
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
            const Floats sum = MulAdd(
                from.mFirst, All(inFactors[0]),
                MulAdd(from.mSecond, All(inFactors[1]), MulAdd(from.mThird, All(inFactors[2]), All(inFactors[3]))));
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

void ConvertPlanarRow(const PlanarRow& inSource, bool inIsSubsampled, const RowConversion& inConversion,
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
