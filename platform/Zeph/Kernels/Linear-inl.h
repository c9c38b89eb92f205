// Part of RowKernels.cpp: into and out of premultiplied linear light, in which layers mix at the best quality.

constexpr std::ptrdiff_t kFloatsPerPixel = 4;

/// What lies outside 0 to 1 is clipped.
HWY_INLINE Floats Raise(Floats inValue, float inPower)
{
    const Floats raised = Exp(kFloats, Log(kFloats, Max(inValue, All(1e-12f))) * All(inPower));
    return IfThenElseZero(inValue > All(0), IfThenElse(inValue < All(1), raised, All(1)));
}

void ToLinearRow(const std::uint8_t* inSource, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Channels levels = Split(LoadPixels(inSource, inX, inSome));
        const Floats alpha = levels.mAlpha / All(255);
        const auto light = [&](Floats inLevel) { return Raise(inLevel / All(255), kDisplayGamma) * alpha; };
        float pixels[kFloatsPerPixel * kLanes];
        StoreInterleaved4(light(levels.mFirst), light(levels.mSecond), light(levels.mThird), alpha, kFloats, pixels);
        std::memcpy(outRow + inX * sizeof(Pixel), pixels, inSome * sizeof(Pixel));
    });
}

void FromLinearRow(const std::uint8_t* inSource, std::uint8_t* outRow, std::ptrdiff_t inCount)
{
    ForEachVector(inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        float pixels[kFloatsPerPixel * kLanes] = {};
        std::memcpy(pixels, inSource + inX * sizeof(Pixel), inSome * sizeof(Pixel));
        Channels light;
        LoadInterleaved4(kFloats, pixels, light.mFirst, light.mSecond, light.mThird, light.mAlpha);
        const Floats alpha = IfThenElseZero(light.mAlpha > All(0), Min(light.mAlpha, All(1)));
        const Floats scale = All(1) / NotZero(alpha);
        const auto level = [&](Floats inLight) { return Raise(inLight * scale, 1 / kDisplayGamma) * All(255); };
        StorePixels(Join({level(light.mFirst), level(light.mSecond), level(light.mThird), alpha * All(255)}), outRow,
                    inX, inSome);
    });
}

void OverLinearRow(const std::uint8_t* inAbove, float inOpacity, std::uint8_t* ioBelow, std::ptrdiff_t inCount)
{
    ForEachVector(kFloatsPerPixel * inCount, [=](std::ptrdiff_t inX, std::ptrdiff_t inSome) {
        const Floats above = BitCast(kFloats, LoadPixels(inAbove, inX, inSome)) * All(inOpacity);
        const Floats below = BitCast(kFloats, LoadPixels(ioBelow, inX, inSome));
        // In this order an alpha of 1 below stays exactly 1.
        const Floats result = below + NegMulAdd(below, Broadcast<3>(above), above);
        StorePixels(BitCast(kPixels, result), ioBelow, inX, inSome);
    });
}
