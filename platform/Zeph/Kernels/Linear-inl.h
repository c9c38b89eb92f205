// Part of RowKernels.cpp: into and out of premultiplied linear light, in which layers mix at the best quality.

constexpr std::ptrdiff_t kFloatsPerPixel = 4;

constexpr int kMostLevel = 255;
using LevelTable = std::array<float, kMostLevel + 1>;

/// Worked out once, in double precision, rather than by approximations in vectors, which round otherwise on
/// instruction sets that fuse their multiply-adds.
template <class Value>
LevelTable TabulateLevels(Value inValue)
{
    LevelTable table;
    for (int level = 0; level <= kMostLevel; ++level)
        table[level] = static_cast<float>(inValue(level));
    return table;
}

/// The light of each level.
const LevelTable& LightOfLevels()
{
    static const LevelTable sLight =
        TabulateLevels([](int inLevel) { return std::pow(double(inLevel) / kMostLevel, double(kDisplayGamma)); });
    return sLight;
}

/// The least light that each level but 0 is the nearest level to.
const LevelTable& LightWhereLevelsStart()
{
    static const LevelTable sStarts = TabulateLevels(
        [](int inLevel) { return inLevel == 0 ? 0 : std::pow((inLevel - 0.5) / kMostLevel, double(kDisplayGamma)); });
    return sStarts;
}

/// The nearest level, by halving the range of levels that it can be in. What lies outside 0 to 1 is clipped.
HWY_INLINE Pixels LevelOf(Floats inLight, const LevelTable& inStarts)
{
    const float* const starts = inStarts.data();
    Ints level = Zero(kInts);
    for (int step = (kMostLevel + 1) / 2; step > 0; step /= 2)
    {
        const Ints higher = level + Set(kInts, step);
        level = IfThenElse(RebindMask(kInts, inLight >= GatherIndex(kFloats, starts, higher)), higher, level);
    }
    return BitCast(kPixels, level);
}

void ToLinearRow(const std::uint8_t* inSource, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    const float* const lightOfLevels = LightOfLevels().data();
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Pixels levels = LoadPixels(inSource, inX, inSome);
        const Floats alpha = AlphaOf(levels) / All(kMostLevel);
        const auto light = [&](Pixels inChannel) {
            return GatherIndex(kFloats, lightOfLevels, BitCast(kInts, inChannel & Bits(kMostLevel))) * alpha;
        };
        float pixels[kFloatsPerPixel * kLanes];
        StoreInterleaved4(light(levels), light(ShiftRight<8>(levels)), light(ShiftRight<16>(levels)), alpha, kFloats,
                          pixels);
        std::memcpy(outRow + inX * sizeof(Pixel), pixels, inSome * sizeof(Pixel));
    });
}

void FromLinearRow(const std::uint8_t* inSource, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    const LevelTable& starts = LightWhereLevelsStart();
    ForEachVector(inCount, [=, &starts](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        float pixels[kFloatsPerPixel * kLanes] = {};
        std::memcpy(pixels, inSource + inX * sizeof(Pixel), inSome * sizeof(Pixel));
        Channels light;
        LoadInterleaved4(kFloats, pixels, light.mFirst, light.mSecond, light.mThird, light.mAlpha);
        const Floats alpha = IfThenElseZero(light.mAlpha > All(0), Min(light.mAlpha, All(1)));
        const Floats scale = All(1) / NotZero(alpha);
        const auto level = [&](Floats inLight) { return LevelOf(inLight * scale, starts); };
        const Pixels colours =
            Or3(level(light.mFirst), ShiftLeft<8>(level(light.mSecond)), ShiftLeft<16>(level(light.mThird)));
        StorePixels(colours | ShiftLeft<24>(ToLevels(alpha * All(kMostLevel))), outRow, inX, inSome);
    });
}

void OverLinearRow(const std::uint8_t* inAbove, float inOpacity, std::uint8_t* ioBelow, std::ptrdiff_t inCount)
{
    ForEachVector(kFloatsPerPixel * inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Floats above = BitCast(kFloats, LoadPixels(inAbove, inX, inSome)) * All(inOpacity);
        const Floats below = BitCast(kFloats, LoadPixels(ioBelow, inX, inSome));
        // In this order an alpha of 1 below stays exactly 1.
        const Floats result = below + SubtractProduct(below, Broadcast<3>(above), above);
        StorePixels(BitCast(kPixels, result), ioBelow, inX, inSome);
    });
}
