/*
 * Blends 8-bit frames as the scalar form does, but in float and up to four pixels at a time.
 * Accumulate8BitSSE2 tabulates each source's weighted byte values once, then hands over row by
 * row. AccumulateRow does single pixels up to a 16-byte boundary of the output, then groups of
 * four, then the rest singly. Both paths use the same GetTerm, Round and Pack, so a pixel's value
 * does not depend on its place in the row.
 */
#include "Queue/FrameAccumulation.h"

#ifdef __SSE2__

#include <emmintrin.h>

#include <array>
#include <cstring>

namespace Korv
{
namespace
{

constexpr std::int32_t kPixelBytes = 4;
constexpr std::int32_t kVectorBytes = 16;

/// {a, a, a, 1} for each alpha a: what a weighted pixel is multiplied by.
alignas(kVectorBytes) constexpr auto kAlphaFactors = [] {
    std::array<std::array<float, 4>, 256> factors{};
    for (float alpha = 0; auto& factor : factors)
    {
        factor = {alpha, alpha, alpha, 1};
        ++alpha;
    }
    return factors;
}();

struct Source
{
    // Each byte value times the source's weight; it serves colours and alpha alike.
    std::array<float, 256> mWeighted;
    const std::uint8_t* mRow;

    /// The four channels of one pixel in the four lanes.
    __m128 GetTerm(std::int32_t inOffset) const
    {
        const std::uint8_t* pixel = mRow + inOffset;
        // At weight 0.5 the pixel {200, 100, 0, 128} becomes {100, 50, 0, 64}, and times {128,
        // 128, 128, 1} gives {12800, 6400, 0, 64}. Round divides the colours by 64 and gets 200,
        // 100 and 0 back.
        const __m128 weighted =
            _mm_setr_ps(mWeighted[pixel[0]], mWeighted[pixel[1]], mWeighted[pixel[2]], mWeighted[pixel[3]]);
        // The aligned load works for each entry because the table is aligned to 16 bytes and an
        // entry is 16 bytes long.
        return _mm_mul_ps(weighted, _mm_load_ps(kAlphaFactors[pixel[3]].data()));
    }
};

/// Each colour is the mean of the sources' colours, weighed by their shares of the alpha in the last lane.
__m128i Round(__m128 inSum)
{
    const __m128 alpha = _mm_shuffle_ps(inSum, inSum, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 colourLanes = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    // The summed alpha in the colour lanes and 1 in the last, so the division leaves alpha itself
    // unchanged.
    const __m128 divisor = _mm_or_ps(_mm_and_ps(alpha, colourLanes), _mm_setr_ps(0, 0, 0, 1));
    // Where no source shows, the colour is 0, not 0 / 0.
    const __m128 mean = _mm_and_ps(_mm_div_ps(inSum, divisor), _mm_cmpgt_ps(divisor, _mm_setzero_ps()));
    // Adding a half and truncating rounds halves up, as the scalar form does.
    return _mm_cvttps_epi32(_mm_add_ps(mean, _mm_set1_ps(0.5f)));
}

__m128i Pack(__m128 inA, __m128 inB, __m128 inC, __m128 inD)
{
    // Both packing steps saturate, so a result above 255 ends as 255 instead of wrapping.
    return _mm_packus_epi16(_mm_packs_epi32(Round(inA), Round(inB)), _mm_packs_epi32(Round(inC), Round(inD)));
}

void AccumulateOne(std::span<const Source> inSources, std::int32_t inOffset, std::uint8_t* outRow)
{
    __m128 sum = _mm_setzero_ps();
    for (const Source& source : inSources)
        sum = _mm_add_ps(sum, source.GetTerm(inOffset));
    // The four packed pixels are equal, and the low 32 bits are one of them.
    const std::int32_t pixel = _mm_cvtsi128_si32(Pack(sum, sum, sum, sum));
    std::memcpy(outRow + inOffset, &pixel, kPixelBytes);
}

void AccumulateFour(std::span<const Source> inSources, std::int32_t inOffset, std::uint8_t* outRow)
{
    __m128 a = _mm_setzero_ps(), b = a, c = a, d = a;
    for (const Source& source : inSources)
    {
        a = _mm_add_ps(a, source.GetTerm(inOffset));
        b = _mm_add_ps(b, source.GetTerm(inOffset + kPixelBytes));
        c = _mm_add_ps(c, source.GetTerm(inOffset + 2 * kPixelBytes));
        d = _mm_add_ps(d, source.GetTerm(inOffset + 3 * kPixelBytes));
    }
    // This store faults on an address that is not 16-byte aligned, so AccumulateRow has to reach a
    // boundary first.
    _mm_store_si128(reinterpret_cast<__m128i*>(outRow + inOffset), Pack(a, b, c, d));
}

void AccumulateRow(std::span<const Source> inSources, std::int32_t inBytes, std::uint8_t* outRow)
{
    std::int32_t offset = 0;
    // If the row does not start on a multiple of 4 bytes, no step lands on a boundary and this
    // loop does the whole row.
    for (; offset < inBytes && reinterpret_cast<std::uintptr_t>(outRow + offset) % kVectorBytes != 0;
         offset += kPixelBytes)
        AccumulateOne(inSources, offset, outRow);
    for (; offset + kVectorBytes <= inBytes; offset += kVectorBytes)
        AccumulateFour(inSources, offset, outRow);
    for (; offset < inBytes; offset += kPixelBytes)
        AccumulateOne(inSources, offset, outRow);
}

} // namespace

void Accumulate8BitSSE2(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination)
{
    std::array<Source, kMostBlendedFrames> sources;
    for (std::size_t i = 0; i < inSources.size(); ++i)
        for (int value = 0; value < 256; ++value)
            sources[i].mWeighted[value] = static_cast<float>(value * inSources[i].mWeight);

    for (std::int32_t y = 0; y < inDestination.mHeight; ++y)
    {
        for (std::size_t i = 0; i < inSources.size(); ++i)
            sources[i].mRow = inSources[i].mImage.mBase + y * inSources[i].mImage.mRowBytes;
        AccumulateRow(std::span(sources).first(inSources.size()), inDestination.mWidth * kPixelBytes,
                      inDestination.mBase + y * inDestination.mRowBytes);
    }
}

} // namespace Korv

#endif
