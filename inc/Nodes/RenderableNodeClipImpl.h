#pragma once

#include "Graph/RenderableNodeCommonImpl.h"
#include "Quor/Clip.h"
#include "Quor/Transition.h"

namespace Korv
{

/// Media nodes answer the same ID. OLT::Query tells the two classes apart.
inline constexpr Guid kRenderableNodeClipClassID{"EA9CBDA2-1136-4ABC-90A4-01ED03ABC127"};

/// Where a clip lies in its sequence.
struct ClipPlacement
{
    Quor::TrackGroupRef mTrackGroup{}; ///< Null for a clip or a track on its own.
    ImmutableString mLabel{};
    std::uint32_t mTrackID = 0;
    bool mForTransition = false; ///< The node also covers its head transition, even before the start of its media.
};

struct ClipFrameHold
{
    TickTime mTime = kTime_Max; ///< In media time.
    bool mAppliesToEffects = false;
    bool mDeinterlace = false;

    bool IsSet() const { return mTime != kTime_Max; }
    bool HoldsEffects() const { return IsSet() && mAppliesToEffects; }
};

/// One clip: its media node as the only input, its effects as operators, and the mapping from node time to media
/// time. Motion and opacity are not drawn here but handed to whoever places the frame as a layer.
class RenderableNodeClipImpl
    : public OLT::Component<RenderableNodeClipImpl, RenderableNodeCommonImpl, IRenderableNodeProducerProvider,
                            IRenderableKeyframeOwner, IRenderableTimeTransformOwner,
                            IRenderableNodeIntrinsicParameterProvider>
{
public:
    static constexpr Guid kClassID = kRenderableNodeClipClassID;

    /// Fills and freezes the node.
    void Initialize(const Quor::TrackItemRef& inItem, const ClipPlacement& inPlacement);

    ImmutableString GetNodeType() const override;
    Tavi::TimeTransformRef GetTimeTransform() const override { return mTimeTransform; }
    const Quor::ParameterList& GetParameters() const override { return mTimeRemapParameters; }

    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override;
    ProducerRef GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams) override;
    void GetExtendedStillRanges(const TimeRange& inRange, Tavi::TimeRangeList& ioRanges) override;
    void GetSmartRenderSegments(const TimeRange& inRange, PixelFormat inFormat, bool inUsePreviews,
                                Tavi::SmartRenderSegmentMap& ioSegments) override;
    Result GetIntrinsicParameters(TickTime inTime, const CutlistRenderParams& inParams,
                                  LayerMotion& outMotion) override;

    /// Runs inCount operators from inFirst on the given frame, or without one on the clip's input. Null when the run
    /// does not lie within the operators.
    ProducerRef GetProducerForOperatorsWithFixedInput(std::int32_t inFirst, std::int32_t inCount,
                                                      const VideoFrameRef& inFrame, const FrameTime& inTime,
                                                      const CutlistRenderParams& inParams);

    /// Renders what the operator at that position is given, without the time transform.
    ProducerRef GetProducerForOperatorInput(std::size_t inPosition, const FrameTime& inTime,
                                            const CutlistRenderParams& inParams);

    /// True when its frame rendered with the parameters reduced by the factor (a power of two) is its whole frame so
    /// reduced, with the picture in the same place: a clip of a medium without effects, which its layer draws.
    bool RendersReduced(const CutlistRenderParams& inParams, std::uint32_t inFactor) const;

    /// The time at which the keyframes of motion and opacity are read.
    virtual TickTime GetParameterTime(TickTime inNodeTime) const;

protected:
    void MixNodeType(IdentityHash& ioHash) const override;
    NodeFlags ComputeNodeFlags() const override;
    NodeFlags GetOperatorFlags() const;

    /// True when the match name is that of motion or opacity.
    bool TakeIntrinsicParameters(const ImmutableString& inMatchName, const Quor::ParameterList& inParameters);

    Tavi::TimeTransformRef mTimeTransform;
    Quor::ParameterList mTimeRemapParameters;
    Quor::ParameterList mMotionParameters;
    Quor::ParameterList mOpacityParameters;
    bool mRestrictToItemRange = false;
    bool mChangesTime = false;
    bool mIsAdjustmentLayer = false;
    bool mHasEffectOperators = false;
    ClipFrameHold mHold;

private:
    struct ActiveEffect;
    struct ProducerRecipe;

    static std::vector<ActiveEffect> CollectEffects(const Quor::ClipItemRef& inItem);
    void AddEffects(const std::vector<ActiveEffect>& inEffects, const ClipPlacement& inPlacement, FrameRate inRate,
                    TickTime inDuration);
    void SetTimingProperties(const Quor::ClipSourceRef& inSource);
    bool HasNeutralIntrinsics() const;
    LayerMotion EvaluateIntrinsics(TickTime inParameterTime) const;
    ProducerRef MakeProducer(const ProducerRecipe& inRecipe, const FrameTime& inTime,
                             const CutlistRenderParams& inParams);

    double mSpeed = 1.0;
    TickTime mClipDuration;
};

using ClipNodeRef = OLT::InterfaceRef<RenderableNodeClipImpl>;

NodeRef CreateRenderableNodeClip(const Quor::TrackItemRef& inItem, const ClipPlacement& inPlacement);

/// The item as a transition, or null when it is none or has no effect.
Quor::TransitionRef GetTransitionIfPresent(const OLT::UnknownRef& inItem);

/// The item's span together with its transitions.
TimeRange GetEffectiveItemRange(const Quor::TrackItemRef& inItem);

} // namespace Korv
