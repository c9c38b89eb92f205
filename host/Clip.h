#pragma once

#include "host/Effects.h"
#include "host/Media.h"

#include <map>

namespace Host
{

/// It takes at most half of a clip, or the whole of one that it ends and that has no transition in.
struct Transition
{
    TickTime mDuration{};
    OLT::UnknownRef mEffect = CreateCrossDissolve(); ///< Answers Quor::IHostTransition and Quor::IHostEffectMatchName.
    Quor::TransitionParameters mParameters{};
};

/// Everything about one clip, as a plain value. Clip time is what is left of media time after speed and reverse.
struct Clip
{
    MediaRef mMedia{};
    TickTime mStart{}; ///< In the sequence.
    TickTime mDuration{};
    TickTime mInPoint{}; ///< In clip time.

    double mSpeed = 1;
    bool mBackwards = false;
    std::optional<Animated<double>> mTimeRemap{}; ///< The media time in seconds, keyed by the time that it replaces.
    bool mFrameBlend = false;

    Quor::HoldSetting mHold = Quor::kHold_None;
    bool mHoldFilters = false;
    bool mHoldDeinterlace = false;
    std::map<std::u16string, TickTime, std::less<>> mMarkers{}; ///< In clip time.

    Quor::ScaleToFramePolicy mScalePolicy = Quor::kScaleToFrame_KeepSize;
    Quor::FieldProcessing mFieldProcessing = Quor::kFieldProcessing_None;
    bool mReverseFieldDominance = false;

    bool mIsAdjustmentLayer = false;
    bool mIsDisabled = false;
    bool mIsMuted = false;

    /// Applied in this order: the source effects, the effects, then motion and opacity.
    std::vector<Effect> mSourceEffects{};
    std::vector<Effect> mEffects{};
    std::optional<Motion> mMotion{};
    std::optional<Opacity> mOpacity{};

    /// From the clip that ends where this one starts, centred on the cut. Without such a clip, from nothing.
    std::optional<Transition> mTransitionIn{};

    /// To nothing, unless the next clip's transition takes its place.
    std::optional<Transition> mTransitionOut{};

    std::map<OLT::ImmutableString, MediaRef> mStreams{}; ///< What plays in place of the medium under a render name.

    TickTime GetEnd() const { return mStart + mDuration; }
};

} // namespace Host
