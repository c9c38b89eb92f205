/*
 * Turns a clip's plain settings into the item that a track hands to the library. The constructor
 * makes one shared copy of the settings, which the clip source reads too, and builds both effect
 * lists. Transitions depend on the neighbours, so they stay empty until Join has run for the pair;
 * before that the effective range is just the clip's own.
 */
#include "host/ClipItem.h"

#include "host/ClipSource.h"

namespace Host
{
namespace
{

// A transition together with the range that Join worked out. Both are fixed, so a change of
// neighbours makes a new item.
class TransitionItem final
    : public OLT::Component<TransitionItem, Quor::ITransition, Quor::ITimeSpan, Quor::ITransitionEffectHolder>
{
public:
    TransitionItem(const Transition& inTransition, const TimeRange& inRange)
        : mTransition(inTransition), mRange(inRange)
    {
    }

    TickTime GetStart() const override { return mRange.mStart; }
    TickTime GetEnd() const override { return mRange.mEnd; }
    OLT::UnknownRef GetEffect() const override { return mTransition.mEffect; }
    OLT::UnknownRef GetTransitionEffect() const override { return mTransition.mEffect; }
    Quor::TransitionParameters GetTransitionParameters() const override { return mTransition.mParameters; }

private:
    const Transition mTransition;
    const TimeRange mRange;
};

OLT::InterfaceRef<Quor::ITimeSpan> CreateTransitionItem(const Transition& inTransition, const TimeRange& inRange)
{
    return inRange.IsEmpty() ? nullptr : OLT::Create<TransitionItem>(inTransition, inRange);
}

/// The library wants the effect that is applied last first.
Quor::EffectList CreateEffectList(const std::vector<Effect>& inEffects, const EffectContext& inContext)
{
    Quor::EffectList list;
    for (auto effect = inEffects.rbegin(); effect != inEffects.rend(); ++effect)
        list.push_back(CreateEffectComponent(*effect, inContext));
    return list;
}

} // namespace

ClipItem::ClipItem(ClipID inID, const Clip& inClip, EffectContext inContext)
    : Component(inContext.mFormat), mID(inID), mClip(std::make_shared<Clip>(inClip)),
      mSource(CreateClipSource(mClip, inClip.mMedia, inContext.mFormat.mFrameRate))
{
    // Motion and opacity go last because they are applied last. Effects A and B thus reach the
    // library as opacity, motion, B, A.
    std::vector<Effect> effects = inClip.mEffects;
    if (inClip.mMotion)
        effects.push_back(MotionEffect(*inClip.mMotion));
    if (inClip.mOpacity)
        effects.push_back(OpacityEffect(*inClip.mOpacity));
    // Must be set before the lists are built, since each component copies the context.
    inContext.mIsOnAdjustmentLayer = inClip.mIsAdjustmentLayer;
    mEffects = CreateEffectList(effects, inContext);
    mSourceEffects = CreateEffectList(inClip.mSourceEffects, inContext);
}

bool ClipItem::ReadsOtherTrack() const
{
    const auto readsTrack = [](const Effect& inEffect) { return FindLayerTrack(inEffect).has_value(); };
    return std::ranges::any_of(mClip->mEffects, readsTrack) || std::ranges::any_of(mClip->mSourceEffects, readsTrack);
}

TimeRange ClipItem::GetEffectiveRange() const
{
    return {mHead ? mHead->GetStart() : GetStart(), mTail ? mTail->GetEnd() : GetEnd()};
}

Quor::MediaItemRef ClipItem::GetMediaItemOfStream(const OLT::ImmutableString& inLabel) const
{
    const auto stream = mClip->mStreams.find(inLabel);
    if (stream == mClip->mStreams.end())
        return nullptr;
    // The clip's timing is applied to the stream's medium, so a medium of another length gives
    // another clip duration.
    return Quor::MediaItemRef(CreateClipSource(mClip, stream->second, GetFrameRate()));
}

TickTime ClipItem::GetRoomAtStart(TickTime inWanted) const
{
    return std::min(inWanted, mClip->mDuration * 0.5).AlignToFrame(GetFrameRate());
}

TickTime ClipItem::GetRoomAtEnd(TickTime inWanted) const
{
    // The whole clip is free only when no transition in may claim the first half.
    return std::min(inWanted, mClip->mDuration * (mClip->mTransitionIn ? 0.5 : 1)).AlignToFrame(GetFrameRate());
}

void ClipItem::Join(ClipItem* ioEarlier, ClipItem* ioLater)
{
    if (ioEarlier)
    {
        const auto& out = ioEarlier->mClip->mTransitionOut;
        const TickTime end = ioEarlier->GetEnd();
        ioEarlier->mTail =
            out ? CreateTransitionItem(*out, {end - ioEarlier->GetRoomAtEnd(out->mDuration), end}) : nullptr;
    }
    if (!ioLater)
        return;

    const auto& in = ioLater->mClip->mTransitionIn;
    const TickTime cut = ioLater->GetStart();
    // With a gap between the clips, or no earlier clip, the transition starts at the cut and comes
    // from nothing.
    const bool joins = in && ioEarlier && ioEarlier->GetEnd() == cut;
    // The earlier clip gives up to half of the duration and the later one the rest. Of 10 frames,
    // an earlier clip with room for only 3 leaves 7 for the later one, if that is at least 14
    // long.
    const TickTime before = joins ? ioEarlier->GetRoomAtEnd(in->mDuration * 0.5) : kTime_Zero;
    ioLater->mHead =
        in ? CreateTransitionItem(*in, {cut - before, cut + ioLater->GetRoomAtStart(in->mDuration - before)}) : nullptr;
    // Replaces the tail set above, so both clips hold the same transition object.
    if (joins)
        ioEarlier->mTail = ioLater->mHead;
}

} // namespace Host
