#pragma once

#include "host/Clip.h"
#include "host/EffectComponent.h"

namespace Host
{

using ClipID = std::uint64_t;

/// A clip on its track, in all the roles that the library asks for. An edit replaces it; only its transitions, which
/// depend on its neighbours, are set anew.
class ClipItem final : public OLT::Component<ClipItem, Formatted, Quor::ITrackItem, Quor::ITimeSpan, Quor::IClipItem,
                                             Quor::IClip, Quor::IEffectListOwner>
{
public:
    ClipItem(ClipID inID, const Clip& inClip, EffectContext inContext);

    ClipID GetID() const { return mID; }
    const Clip& GetSettings() const { return *mClip; }
    bool ReadsOtherTrack() const;

    /// With its transitions.
    TimeRange GetEffectiveRange() const;

    /// Works out the transitions between two neighbours on a track, either of which may be null.
    static void Join(ClipItem* ioEarlier, ClipItem* ioLater);

    bool IsValid() const override { return true; }
    TickTime GetStart() const override { return mClip->mStart; }
    TickTime GetEnd() const override { return mClip->GetEnd(); }

    Quor::ClipRef GetClip() const override { return const_cast<ClipItem*>(this)->GetSelf(); }
    bool IsDisabled() const override { return mClip->mIsDisabled; }
    bool IsMuted() const override { return mClip->mIsMuted; }
    OLT::UnknownRef GetHeadTransition() const override { return mHead; }
    OLT::UnknownRef GetTailTransition() const override { return mTail; }

    Quor::ClipSourceRef GetSource() const override { return mSource; }
    Quor::EffectList GetEffectList() const override { return mEffects; }
    Quor::EffectList GetSourceItemEffectList() const override { return mSourceEffects; }
    Quor::MediaItemRef GetMediaItemOfStream(const OLT::ImmutableString& inLabel) const override;

private:
    /// At most half of the clip, in whole frames.
    TickTime GetRoomAtStart(TickTime inWanted) const;
    TickTime GetRoomAtEnd(TickTime inWanted) const;

    const ClipID mID;
    const std::shared_ptr<const Clip> mClip;
    const Quor::ClipSourceRef mSource;
    Quor::EffectList mEffects;
    Quor::EffectList mSourceEffects;
    OLT::InterfaceRef<Quor::ITimeSpan> mHead;
    OLT::InterfaceRef<Quor::ITimeSpan> mTail;
};

using ClipItemRef = OLT::InterfaceRef<ClipItem>;

} // namespace Host
