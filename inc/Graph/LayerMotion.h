#pragma once

#include "Graph/IdentityHash.h"
#include "qelmediatypes/BlendMode.h"

namespace Korv
{

/// Where a frame is drawn as a layer. Points are in units of their frame's size, y growing downward.
struct MotionParams
{
    float mDestinationX = 0.5f;
    float mDestinationY = 0.5f;
    float mSourceX = 0.5f; ///< With mSourceY, the point of the frame that is placed on the destination point.
    float mSourceY = 0.5f;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    double mMotionValue1 = 0.0;       ///< Rotation, in clockwise degrees.
    float mOpacity = 1.0f;            ///< Counts when the layer is drawn without a blend mode.
    double mMotionValue2 = 0.0;       ///< Strength of the anti-flicker filter, from 0 to 1.
    std::int32_t mScanlineOffset = 0; ///< Rows by which the layer moves down, to keep its field order.
    std::uint32_t mNominalWidth =
        0; ///< With mNominalHeight, the size that the source point refers to; 0 for the frame's.
    std::uint32_t mNominalHeight = 0;

    /// Leaves out the scanline offset.
    bool operator==(const MotionParams& inOther) const;

    void MixInto(IdentityHash& ioHash) const;
};

struct LayerMotion
{
    MotionParams mMotion{};
    BlendMode mBlendMode = kBlendMode_Normal;
    float mOpacity = 1.0f; ///< Counts when the layer is drawn with a blend mode.

    bool operator==(const LayerMotion&) const = default;

    void MixInto(IdentityHash& ioHash) const { ioHash.Mix(mMotion, mBlendMode, mOpacity); }
};

inline constexpr LayerMotion kIdentityLayerMotion;

} // namespace Korv
