// Part of RowKernels.cpp: one row over another, and alpha by itself.

/// An opacity, with its share of a wholly opaque pixel in 16 bits worked out once for a row.
struct Opacity
{
    explicit Opacity(float inOpacity = 0) : mValue(inOpacity), mWord(static_cast<std::uint16_t>(inOpacity * 32768)) {}

    float mValue;
    std::uint16_t mWord;
};

/// Each pixel's alpha times the opacity, as ToShares gives it.
HWY_INLINE Shorts SharesOfAlpha(Pixels inPixels, std::uint16_t inOpacityWord)
{
    const Pixels alpha = ShiftRight<24>(inPixels);
    const auto stretched = BitCast(kWords, alpha | ShiftLeft<16>(alpha)) * Set(kWords, 257);
    return BitCast(kShorts, MulHigh(stretched, Set(kWords, inOpacityWord)));
}

HWY_INLINE Pixels OverOpaque(Pixels inAbove, Opacity inOpacity, Pixels inBelow)
{
    return Interpolate(inBelow, inAbove, SharesOfAlpha(inAbove, inOpacity.mWord)) | Bits(kOpaqueAlpha);
}

/// With straight alpha the colour still lies between the two, by the upper pixel's share of the resulting alpha. Over
/// an opaque pixel that share is the one that OverOpaque takes, so that each pixel comes out as OverOpaque makes it
/// whatever its neighbours.
HWY_INLINE Pixels Over(Pixels inAbove, Opacity inOpacity, Pixels inBelow)
{
    const Floats above = AlphaOf(inAbove) * All(inOpacity.mValue);
    const Floats alpha = MulThenAdd(AlphaOf(inBelow), SubtractProduct(above, All(1.0f / 255), All(1)), above);
    const PixelMask opaque = OpaqueOf(inBelow);
    // A share fills both halves of its pixel's lane.
    const Pixels share = IfThenElse(opaque, BitCast(kPixels, SharesOfAlpha(inAbove, inOpacity.mWord)),
                                    BitCast(kPixels, ToShares(above / NotZero(alpha))));
    const Pixels color = Interpolate(inBelow, inAbove, BitCast(kShorts, share));
    return AndNot(Bits(kOpaqueAlpha), color) | ShiftLeft<24>(ToLevels(alpha)) |
           IfThenElseZero(opaque, Bits(kOpaqueAlpha));
}

HWY_INLINE Pixels OverAny(Pixels inAbove, Opacity inOpacity, Pixels inBelow)
{
    return AllTrue(kPixels, OpaqueOf(inBelow)) ? OverOpaque(inAbove, inOpacity, inBelow)
                                               : Over(inAbove, inOpacity, inBelow);
}

void OverRow(const std::uint8_t* inAbove, float inOpacity, std::uint8_t* ioBelow, std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=, opacity = Opacity(inOpacity)](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Pixels below = LoadPixels(ioBelow, inX, inSome);
        StorePixels(OverAny(LoadPixels(inAbove, inX, inSome), opacity, below), ioBelow, inX, inSome);
    });
}

/// A layer of a stack, with what its opacity gives an opaque pixel worked out once.
struct StackedRow
{
    const std::uint8_t* mPixels;
    Opacity mOpacity;
    std::int16_t mShareWhereOpaque;
};

/// Over an opaque pixel, each byte is interpolated by itself: the even and odd bytes of the pixels, each in 16 bits of
/// its own as Interpolate takes them, are carried from layer to layer, and stay within a byte. The result is opaque.
class OpaqueBelow
{
public:
    HWY_INLINE explicit OpaqueBelow(Pixels inBelow) : mEven(EvenBytes(inBelow)), mOdd(OddBytes(inBelow)) {}

    HWY_INLINE void DrawOver(Pixels inAbove, const StackedRow& inLayer)
    {
        // The share of an opaque pixel is that which SharesOfAlpha would work out, known beforehand.
        const Shorts share = AllTrue(kPixels, OpaqueOf(inAbove)) ? Set(kShorts, inLayer.mShareWhereOpaque)
                                                                 : SharesOfAlpha(inAbove, inLayer.mOpacity.mWord);
        mEven = mEven + MulFixedPoint15(EvenBytes(inAbove) - mEven, share);
        mOdd = (mOdd + MulFixedPoint15(OddBytes(inAbove) - mOdd, share)) | BitCast(kShorts, Bits(kOpaqueOddBytes));
    }

    HWY_INLINE Pixels Get() const { return FromBytes(mEven, mOdd); }

private:
    /// Opaque alpha where OddBytes puts it, in the lower byte of a pixel's upper 16 bits.
    static constexpr std::uint32_t kOpaqueOddBytes = kOpaqueAlpha >> 8;

    Shorts mEven;
    Shorts mOdd;
};

/// Up to this many layers are drawn with the pixels kept in registers; the next ones are drawn over what they stored.
constexpr std::size_t kLayersAtOnce = 8;

/// The pixels stay in registers from one layer to the next, and are the same as OverRow gives layer by layer.
void OverEachRowOnce(std::span<const StackedRow> inLayers, const std::uint8_t* inBelow, bool inStreams,
                     std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        Pixels pixels = LoadPixels(inBelow, inX, inSome);
        auto layer = inLayers.begin();
        for (; layer != inLayers.end() && !AllTrue(kPixels, OpaqueOf(pixels)); ++layer)
            pixels = OverAny(LoadPixels(layer->mPixels, inX, inSome), layer->mOpacity, pixels);
        if (layer != inLayers.end())
        {
            OpaqueBelow opaque(pixels);
            for (; layer != inLayers.end(); ++layer)
                opaque.DrawOver(LoadPixels(layer->mPixels, inX, inSome), *layer);
            pixels = opaque.Get();
        }
        if (inStreams && inSome == kLanes)
            Stream(pixels, kPixels, reinterpret_cast<std::uint32_t*>(outRow + inX * kPixelBytes));
        else
            StorePixels(pixels, outRow, inX, inSome);
    });
}

void OverEachRow(std::span<const LayerRow> inLayers, const std::uint8_t* inBelow, bool inPassesCaches,
                 std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    const bool streams = inPassesCaches && reinterpret_cast<std::uintptr_t>(outRow) % (kLanes * kPixelBytes) == 0;
    std::array<StackedRow, kLayersAtOnce> layers;
    // Without layers, the row below is stored as it is.
    do
    {
        const std::size_t count = std::min(inLayers.size(), layers.size());
        for (std::size_t i = 0; i < count; ++i)
        {
            const Opacity opacity(inLayers[i].mOpacity);
            layers[i] = {inLayers[i].mPixels, opacity, GetLane(SharesOfAlpha(Bits(kOpaqueAlpha), opacity.mWord))};
        }
        inLayers = inLayers.subspan(count);
        OverEachRowOnce(std::span(layers).first(count), inBelow, streams && inLayers.empty(), outRow, inCount);
        inBelow = outRow;
    } while (!inLayers.empty());
}

void FlattenRow(const std::uint8_t* inSource, float inOpacity, std::uint32_t inBlack, std::uint8_t* outRow,
                std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=, opacity = Opacity(inOpacity)](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        StorePixels(OverOpaque(LoadPixels(inSource, inX, inSome), opacity, Bits(inBlack)), outRow, inX, inSome);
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
            return MulThenAdd(BlendLevels(inMode, inLower, inUpper) - inUpper, below.mAlpha * All(1.0f / 255), inUpper);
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
