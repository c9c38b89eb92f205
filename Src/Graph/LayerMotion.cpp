/*
 * Compares layer motions and mixes them into an identity hash, field by field.
 */
#include "Graph/LayerMotion.h"

#include <tuple>

namespace Korv
{

bool MotionParams::operator==(const MotionParams& inOther) const
{
    // Ties references, so nothing is copied. The comparison is exact, without any tolerance for
    // rounding.
    const auto compared = [](const MotionParams& inMotion) {
        return std::tie(inMotion.mDestinationX, inMotion.mDestinationY, inMotion.mSourceX, inMotion.mSourceY,
                        inMotion.mScaleX, inMotion.mScaleY, inMotion.mMotionValue1, inMotion.mOpacity,
                        inMotion.mMotionValue2, inMotion.mNominalWidth, inMotion.mNominalHeight);
    };
    return compared(*this) == compared(inOther);
}

void MotionParams::MixInto(IdentityHash& ioHash) const
{
    // The order is part of the hash: swapping two fields gives other values for the same motion.
    ioHash.Mix(mDestinationX, mDestinationY, mSourceX, mSourceY, mScaleX, mScaleY, mMotionValue1, mOpacity,
               mMotionValue2, mScanlineOffset, mNominalWidth, mNominalHeight);
}

} // namespace Korv
