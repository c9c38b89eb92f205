// Part of RowKernels.cpp: one row over another, and alpha by itself.

/// Each pixel's alpha times the opacity, as ToShares gives it.
HWY_INLINE Shorts SharesOfAlpha(Pixels inPixels, float inOpacity)
{
    const Pixels alpha = ShiftRight<24>(inPixels);
    const auto stretched = BitCast(kWords, alpha | ShiftLeft<16>(alpha)) * Set(kWords, 257);
    return BitCast(kShorts, MulHigh(stretched, Set(kWords, static_cast<std::uint16_t>(inOpacity * 32768))));
}

HWY_INLINE Pixels OverOpaque(Pixels inAbove, float inOpacity, Pixels inBelow)
{
    return Interpolate(inBelow, inAbove, SharesOfAlpha(inAbove, inOpacity)) | Bits(kOpaqueAlpha);
}

/// With straight alpha the colour still lies between the two, by the upper pixel's share of the resulting alpha.
HWY_INLINE Pixels Over(Pixels inAbove, float inOpacity, Pixels inBelow)
{
    const Floats above = AlphaOf(inAbove) * All(inOpacity);
    const Floats alpha = MulAdd(AlphaOf(inBelow), NegMulAdd(above, All(1.0f / 255), All(1)), above);
    const Pixels color = Interpolate(inBelow, inAbove, ToShares(above / NotZero(alpha)));
    return AndNot(Bits(kOpaqueAlpha), color) | ShiftLeft<24>(ToLevels(alpha));
}

HWY_INLINE Pixels OverAny(Pixels inAbove, float inOpacity, Pixels inBelow)
{
    return AreOpaque(inBelow) ? OverOpaque(inAbove, inOpacity, inBelow) : Over(inAbove, inOpacity, inBelow);
}

void OverRow(const std::uint8_t* inAbove, float inOpacity, std::uint8_t* ioBelow, std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Pixels below = LoadPixels(ioBelow, inX, inSome);
        StorePixels(OverAny(LoadPixels(inAbove, inX, inSome), inOpacity, below), ioBelow, inX, inSome);
    });
}

/// The pixels stay in registers from one layer to the next, and are the same as OverRow gives layer by layer.
void OverEachRow(std::span<const LayerRow> inLayers, const std::uint8_t* inBelow, bool inPassesCaches,
                 std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    const bool streams = inPassesCaches && reinterpret_cast<std::uintptr_t>(outRow) % (kLanes * kPixelBytes) == 0;
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        Pixels pixels = LoadPixels(inBelow, inX, inSome);
        for (const auto& [above, opacity] : inLayers)
            pixels = OverAny(LoadPixels(above, inX, inSome), opacity, pixels);
        if (streams && inSome == kLanes)
            Stream(pixels, kPixels, reinterpret_cast<std::uint32_t*>(outRow + inX * kPixelBytes));
        else
            StorePixels(pixels, outRow, inX, inSome);
    });
}

void FlattenRow(const std::uint8_t* inSource, float inOpacity, std::uint32_t inBlack, std::uint8_t* outRow,
                std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        StorePixels(OverOpaque(LoadPixels(inSource, inX, inSome), inOpacity, Bits(inBlack)), outRow, inX, inSome);
    });
}

HWY_INLINE Floats BlendLevels(BlendMode inMode, Floats inBelow, Floats inAbove)
{
    const Floats product = inBelow * inAbove * All(1.0f / 255);
    const Floats screen = inBelow + inAbove - product;
    switch (inMode)
    {
    case kBlendMode_Multiply:
        return product;
    case kBlendMode_Screen:
        return screen;
    case kBlendMode_Overlay:
        return IfThenElse(inBelow < All(127.5f), product + product, screen + screen - All(255));
    case kBlendMode_Darken:
        return Min(inBelow, inAbove);
    case kBlendMode_Lighten:
        return Max(inBelow, inAbove);
    case kBlendMode_Difference:
        return AbsDiff(inBelow, inAbove);
    case kBlendMode_Add:
        return Min(inBelow + inAbove, All(255));
    case kBlendMode_Normal:
        break;
    }
    return inAbove;
}

void BlendRow(const std::uint8_t* inAbove, const std::uint8_t* inBelow, BlendMode inMode, std::uint8_t* outRow,
              std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Channels above = Split(LoadPixels(inAbove, inX, inSome));
        const Channels below = Split(LoadPixels(inBelow, inX, inSome));
        const auto blend = [&](Floats inLower, Floats inUpper) {
            return MulAdd(BlendLevels(inMode, inLower, inUpper) - inUpper, below.mAlpha * All(1.0f / 255), inUpper);
        };
        const Channels blended{blend(below.mFirst, above.mFirst), blend(below.mSecond, above.mSecond),
                               blend(below.mThird, above.mThird), above.mAlpha};
        StorePixels(Join(blended), outRow, inX, inSome);
    });
}

void ChangeBits(std::uint32_t inSet, std::uint32_t inFlip, std::uint8_t* ioRow, std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        StorePixels((LoadPixels(ioRow, inX, inSome) | Bits(inSet)) ^ Bits(inFlip), ioRow, inX, inSome);
    });
}

std::uint32_t CommonBits(const std::uint8_t* inSource, std::ptrdiff_t inCount)
{
    Pixels missing = Bits(0);
    ForEachVector(inCount, [&](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        missing = missing | IfThenElseZero(FirstN(kPixels, inSome), Not(LoadPixels(inSource, inX, inSome)));
    });
    std::uint32_t lanes[kLanes];
    StoreU(missing, kPixels, lanes);
    return ~std::accumulate(lanes, lanes + kLanes, std::uint32_t{0}, std::bit_or());
}
