// Highway compiles this file once for each instruction set, and the -inl.h files with it.

#include "Zeph/Kernels/RowKernels.h"

#include <bit>
#include <cstring>
#include <functional>
#include <numeric>

// The kernels keep vectors in records, which those of no fixed size cannot be.
#define HWY_DISABLED_TARGETS (HWY_SSSE3 | HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128 | HWY_RVV)
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "Zeph/Kernels/RowKernels.cpp"
#include <hwy/foreach_target.h>

#include <hwy/contrib/math/math-inl.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace Zeph::HWY_NAMESPACE
{
namespace
{

#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128

const RowKernels* SelectKernels()
{
    return nullptr;
}

#else

using namespace hwy::HWY_NAMESPACE;

#include "Zeph/Kernels/Lanes-inl.h"

#include "Zeph/Kernels/Composite-inl.h"
#include "Zeph/Kernels/Convert-inl.h"
#include "Zeph/Kernels/Linear-inl.h"
#include "Zeph/Kernels/Resample-inl.h"

const RowKernels* SelectKernels()
{
    static constexpr RowKernels kKernels{.mConvert = ConvertRow,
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

HWY_EXPORT(SelectKernels);

const RowKernels* GetRowKernels()
{
    return HWY_DYNAMIC_DISPATCH(SelectKernels)();
}

} // namespace Zeph
#endif
