// Highway compiles this file once for each instruction set, and the -inl.h files with it.

#include "Zeph/Kernels/RowKernels.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>

// The kernels keep vectors in records, which those of no fixed size cannot be.
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128 | HWY_RVV)
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "Zeph/Kernels/RowKernels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace Zeph::HWY_NAMESPACE
{
namespace
{

// Without vectors the general routines do the work.
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

using namespace hwy::HWY_NAMESPACE;

#include "Zeph/Kernels/Lanes-inl.h"

#include "Zeph/Kernels/Composite-inl.h"
#include "Zeph/Kernels/Convert-inl.h"
#include "Zeph/Kernels/Linear-inl.h"
#include "Zeph/Kernels/Resample-inl.h"

const RowKernels* SelectKernels()
{
    static constexpr RowKernels kKernels{.mTarget = HWY_TARGET,
                                         .mConvert = ConvertRow,
                                         .mConvertPlanar = ConvertPlanarRow,
                                         .mTakeBoxMeans = TakeBoxMeans,
                                         .mMix = MixRows,
                                         .mAddToSums = AddToSums,
                                         .mFromSums = FromSums,
                                         .mHalve = HalveRows,
                                         .mFilter = FilterRow,
                                         .mSample = SampleRow,
                                         .mBlend = BlendRow,
                                         .mOver = OverRow,
                                         .mOverEach = OverEachRow,
                                         .mFlatten = FlattenRow,
                                         .mToLinear = ToLinearRow,
                                         .mFromLinear = FromLinearRow,
                                         .mOverLinear = OverLinearRow,
                                         .mChangeBits = ChangeBits,
                                         .mCommonBits = CommonBits};
    return &kKernels;
}

#endif

} // namespace
} // namespace Zeph::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace Zeph
{
namespace
{

[[maybe_unused]] RowKernelSet SlotFor(std::int64_t inTarget, bool (*inIsSupported)(), const RowKernels* (*inSelect)())
{
    return {inTarget, hwy::TargetName(inTarget), inIsSupported, inSelect};
}

/// The instruction sets, best first, that this build has kernels for, each with what the vector library compiles it
/// for. The choice is made here rather than by that library, whose own way of choosing has every process that loads it
/// measure its timer first, for milliseconds. On other processors the general routines do the work.
const std::vector<RowKernelSet>& GetKernelSets()
{
    static const std::vector<RowKernelSet> sets = {
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX3)
        SlotFor(
            HWY_AVX3, [] { return __builtin_cpu_supports("x86-64-v4") != 0; }, N_AVX3::SelectKernels),
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_AVX2)
        SlotFor(
            HWY_AVX2, [] { return __builtin_cpu_supports("x86-64-v3") != 0; }, N_AVX2::SelectKernels),
#endif
#if HWY_ARCH_X86 && (HWY_TARGETS & HWY_SSE4)
        SlotFor(
            HWY_SSE4,
            [] {
                return __builtin_cpu_supports("x86-64-v2") && __builtin_cpu_supports("pclmul") &&
                       __builtin_cpu_supports("aes");
            },
            N_SSE4::SelectKernels),
#endif
    };
    return sets;
}

const RowKernels* SelectBestKernels()
{
#if HWY_ARCH_X86
    __builtin_cpu_init();
#endif
    const std::vector<RowKernelSet> supported = GetSupportedRowKernelSets();
    return supported.empty() ? nullptr : supported.front().mSelect();
}

std::atomic<const RowKernels*> sKernelsForTest = nullptr;

} // namespace

const RowKernels* GetRowKernels()
{
    static const RowKernels* const kBest = SelectBestKernels();
    const RowKernels* const forTest = sKernelsForTest.load(std::memory_order_relaxed);
    return forTest ? forTest : kBest;
}

std::vector<RowKernelSet> GetSupportedRowKernelSets()
{
    std::vector<RowKernelSet> supported;
    std::ranges::copy_if(GetKernelSets(), std::back_inserter(supported),
                         [](const RowKernelSet& inSet) { return inSet.mIsSupported(); });
    return supported;
}

void UseRowKernelsForTest(const RowKernels* inKernels)
{
    sKernelsForTest = inKernels;
}

} // namespace Zeph
#endif
