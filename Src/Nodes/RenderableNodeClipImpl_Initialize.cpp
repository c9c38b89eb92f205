/*
 * Fills a clip node from a track item of the host. Initialize reads the timing from the clip's
 * source, creates the media node, collects the active effects, works out the range and then adds
 * the input, the operators and the properties. The order matters: the range depends on
 * mRestrictToItemRange, which depends on the media and the effects, and the effect nodes in turn
 * need the duration from the range. MakeImmutable comes last, and CreateRenderableNodeClip returns
 * the node only after that.
 */
#include "Nodes/RenderableNodeClipImpl.h"

#include "Graph/PropertyText.h"
#include "Korv/MatchNames.h"
#include "Nodes/ClipTimeMapping.h"
#include "Nodes/RenderableNodeEffectImpl.h"
#include "Nodes/RenderableNodeMediaImpl.h"

#include <algorithm>

namespace Korv
{
namespace
{

const auto kClipSpeed = ImmutableString::CreateStatic("ClipNode::ClipSpeed");
const auto kClipBackwards = ImmutableString::CreateStatic("ClipNode::ClipBackwards");
const auto kFrameHoldFilters = ImmutableString::CreateStatic("ClipNode::FrameHoldFilters");
const auto kFrameHoldDeinterlace = ImmutableString::CreateStatic("ClipNode::FrameHoldDeinterlace");
const auto kFrameHoldAtTime = ImmutableString::CreateStatic("ClipNode::FrameHoldAtTime");
const auto kTrackID = ImmutableString::CreateStatic("ClipNode::TrackID");
const auto kTimeRemapping = ImmutableString::CreateStatic("ClipNode::TimeRemapping");
const auto kTrackItemStartAsTicks = ImmutableString::CreateStatic("ClipNode::TrackItemStartAsTicks");
const auto kTrackItemEndAsTicks = ImmutableString::CreateStatic("ClipNode::TrackItemEndAsTicks");
const auto kEffectiveTrackItemStartAsTicks = ImmutableString::CreateStatic("ClipNode::EffectiveTrackItemStartAsTicks");
const auto kEffectiveTrackItemEndAsTicks = ImmutableString::CreateStatic("ClipNode::EffectiveTrackItemEndAsTicks");

std::string TicksText(TickTime inTime)
{
    return Int64ToUTF8String(inTime.GetTicks());
}

} // namespace

struct RenderableNodeClipImpl::ActiveEffect
{
    Quor::HostEffectRef mEffect;
    Quor::ParameterList mParameters;
};

void RenderableNodeClipImpl::Initialize(const Quor::TrackItemRef& inItem, const ClipPlacement& inPlacement)
{
    const auto clip = OLT::Require<Quor::IClipItem>(inItem);
    const Quor::ClipSourceRef source = clip->GetClip()->GetSource();
    const auto mediaItem = OLT::Require<Quor::IMediaItem>(source);
    mIsAdjustmentLayer = mediaItem->IsAdjustmentLayer();
    mHold = ReadClipFrameHold(mediaItem);
    mSpeed = source->GetSpeed();
    mClipDuration = source->GetClipDuration();
    mTimeTransform = BuildClipTimeTransform(source);
    // Any one of the three is enough. A clip at speed 1.0 that plays backwards still changes time,
    // so still ranges and smart render segments of its media are not passed on.
    mChangesTime = mSpeed != 1.0 || source->IsBackwards() || !source->GetTimeRemapping()->IsTimeRemappingOff();

    const NodeRef media = CreateRenderableNodeMediaForClip(clip, inPlacement.mLabel);
    const std::vector<ActiveEffect> effects = CollectEffects(clip);
    // Set if the media lacks kNodeFlag_SourceExtent, if the clip plays backwards, or if any active
    // effect varies with time. ComputeNodeFlags later drops kNodeFlag_SourceExtent on the strength
    // of this.
    mRestrictToItemRange =
        !media->GetNodeFlags().Has(kNodeFlag_SourceExtent) || source->IsBackwards() ||
        std::ranges::any_of(effects, [](const ActiveEffect& inActive) { return inActive.mEffect->IsTimeVariant(); });

    const ClipNodeRange range = ComputeClipNodeRange(inItem, source, inPlacement.mForTransition, mRestrictToItemRange);
    AddInput(range.mInputOffset, media);
    AddEffects(effects, inPlacement, source->GetFrameRate(), range.mEffectDuration);

    SetTimingProperties(source);
    // The track and the item's place in time are left out of the hash, so moving a clip does not
    // by itself give it a new identity.
    SetProperty(kTrackID, UInt32ToUTF8String(inPlacement.mTrackID), Hashed::No);
    SetProperty(kTrackItemStartAsTicks, TicksText(range.mItem.mStart), Hashed::No);
    SetProperty(kTrackItemEndAsTicks, TicksText(range.mItem.mEnd), Hashed::No);
    SetProperty(kEffectiveTrackItemStartAsTicks, TicksText(range.mEffective.mStart), Hashed::No);
    SetProperty(kEffectiveTrackItemEndAsTicks, TicksText(range.mEffective.mEnd), Hashed::No);
    MakeImmutable();
}

std::vector<RenderableNodeClipImpl::ActiveEffect> RenderableNodeClipImpl::CollectEffects(
    const Quor::ClipItemRef& inItem)
{
    // An item that owns no effect list starts with an empty one, and the effects of the source
    // item are still added.
    const auto owner = OLT::Query<Quor::IEffectListOwner>(inItem);
    Quor::EffectList entries = owner ? owner->GetEffectList() : Quor::EffectList();
    // The source item's effects go behind the clip's own. AddEffects reverses the list, so they
    // are applied first.
    std::ranges::move(inItem->GetClip()->GetSourceItemEffectList(), std::back_inserter(entries));

    std::vector<ActiveEffect> effects;
    for (const OLT::UnknownRef& entry : entries)
    {
        const auto component = OLT::Query<Quor::IEffectComponent>(entry);
        if (!component)
            continue;
        const auto state = OLT::Require<Quor::IEffectState>(component);
        // Effects that are off or skipped are dropped here, so they have no part in the node's
        // operators, its hash or the test for time variance.
        if (state->IsEffectOff() || state->IsEffectSkipped())
            continue;
        if (const Quor::HostEffectRef effect = component->GetEffect())
            effects.push_back({effect, component->GetParameters()});
    }
    return effects;
}

/// The host lists effects against the order in which they are applied. Motion and opacity come last, and only when
/// they do something, so that a plain clip stays opaque and keeps the hash of its media.
void RenderableNodeClipImpl::AddEffects(const std::vector<ActiveEffect>& inEffects, const ClipPlacement& inPlacement,
                                        FrameRate inRate, TickTime inDuration)
{
    NodeRef motion;
    NodeRef opacity;
    // Motion and opacity are set aside while the others become operators. If one of the two is
    // listed twice, the later entry replaces both the node and the parameters, which keeps them a
    // matching pair.
    for (const auto& [effect, parameters] : inEffects)
    {
        const NodeRef node = CreateRenderableNodeEffect(effect, parameters, inRate, inDuration, inPlacement);
        const ImmutableString name = effect->GetMatchName();
        if (TakeIntrinsicParameters(name, parameters))
            (name == kMatchnameMotion ? motion : opacity) = node;
        else
            AddOperator(node);
    }
    // Turns the host's order into the order of application: C, B, A becomes A, B, C. It must
    // happen before motion and opacity are added, or they would end up in front.
    std::ranges::reverse(mOperators);
    // Taken before motion and opacity join the list, so it speaks of the other effects only.
    // RendersReduced and GetIntrinsicParameters rely on that distinction.
    mHasEffectOperators = !mOperators.empty();

    // The two are judged together. If opacity is 50 percent and motion does nothing, both nodes
    // are still added, motion first.
    if (HasNeutralIntrinsics())
        return;
    for (const NodeRef& node : {motion, opacity})
        if (node)
            AddOperator(node);
}

void RenderableNodeClipImpl::SetTimingProperties(const Quor::ClipSourceRef& inSource)
{
    SetProperty(kClipSpeed, DoubleToUTF8String(mSpeed));
    SetProperty(kClipBackwards, Int32ToUTF8String(inSource->IsBackwards()));
    // A clip without a hold gets none of these properties, rather than properties with default
    // values.
    if (mHold.IsSet())
    {
        SetProperty(kFrameHoldFilters, Int32ToUTF8String(mHold.mAppliesToEffects));
        SetProperty(kFrameHoldDeinterlace, Int32ToUTF8String(mHold.mDeinterlace));
        SetProperty(kFrameHoldAtTime, TicksText(mHold.mTime));
    }
    // The parameter is kept as well as its text, and only when remapping is on, so
    // mTimeRemapParameters stays empty otherwise.
    if (const auto remapping = inSource->GetTimeRemapping(); !remapping->IsTimeRemappingOff())
    {
        mTimeRemapParameters.push_back(remapping->GetTimeRemapParameter());
        SetProperty(kTimeRemapping, mTimeRemapParameters.back()->GetText());
    }
}

NodeRef CreateRenderableNodeClip(const Quor::TrackItemRef& inItem, const ClipPlacement& inPlacement)
{
    const auto node = OLT::Create<RenderableNodeClipImpl>();
    node->Initialize(inItem, inPlacement);
    return node;
}

} // namespace Korv
