/*
 * Builds a nested and an outer sequence from the draws of one seeded generator, then edits them
 * and tells which time range an edit touched. Media come first, then the nested sequence that uses
 * them, then the outer one, which can also show the nested one. Building and editing share
 * ChangeTiming and ChangeLook, so an edited clip has the same variety as a new one. Each draw
 * advances mRandom, so adding, dropping or moving one changes what the existing seeds give.
 */
#include "Support/RandomSequence.h"

namespace Testing
{

RandomSequence::RandomSequence(std::uint32_t inSeed) : mRandom(inSeed), mMattesBelow(inSeed % 2 == 1)
{
    // These five stay at the indices 0 to 4. EditClip picks new media from just those, so that an
    // edit cannot put the nested sequence inside itself.
    for (int i = 0; i < 5; ++i)
        mMedia.push_back(CreateMedia());
    mNested = Host::Sequence::Create(PickFormat());
    Fill(mNested, 2);

    // Added only after the nested sequence has been filled, for the same reason. The outer
    // sequence then picks from seven media.
    mMedia.insert(mMedia.end(), {Host::Nest(mNested), Host::NestAsMulticam(mNested, Pick(0, 2))});
    mSequence = Host::Sequence::Create({16, 12, kFrameRate_Video25, PickFormat().mFieldType});
    Fill(mSequence, 4);
    // The seed's lowest bit chose the side of the mattes, and the next one chooses the preview.
    // Seeds 0 and 1 ask for a preview of a node, with mattes above and below; seeds 2 and 3 ask
    // for one of the whole cutlist, again above and below.
    AddPreview(mSequence, inSeed / 2 % 2 == 1, Host::PreviewGrade::Final);
    AddPreview();
}

Host::VideoFormat RandomSequence::PickFormat()
{
    // Repeated entries are weights: a width of 16 comes up half the time, 10 and 22 a quarter
    // each. Entries in braces are evaluated from left to right, which fixes the order of the
    // draws.
    return {PickOf({16u, 16u, 10u, 22u}), PickOf({12u, 12u, 6u, 18u}),
            PickOf({kFrameRate_Video25, kFrameRate_Video25, kFrameRate_Video2997}),
            PickOf({kFieldType_Progressive, kFieldType_Progressive, kFieldType_UpperFirst, kFieldType_LowerFirst}),
            PickOf({kPixelAspectRatio_Square, kPixelAspectRatio_Square, PixelAspectRatio(4, 3)})};
}

/// Every frame and every field differs visibly from its neighbours.
Host::MediaRef RandomSequence::CreateMedia()
{
    if (OneIn(12))
        return Host::CreateMissingMedia(PickFormat());
    const Host::FrameSet frames{PickFormat(), OneIn(4) ? Host::FrameSet::kStill : 60,
                                PickOf({kAlphaChannel_None, kAlphaChannel_None, kAlphaChannel_Straight})};
    return Host::CreateDrawnMedia(frames, [tint = Pick(0, 255)](int inX, int inY, std::int64_t inFrame) {
        // Two moments a frame, one for the even rows and one for the odd. With a tint of 10, frame
        // 3 has the moments 6 and 7, whose first colour values are 232 and 13. The widest picture
        // has 22 columns, so inX * 11 reaches 231 at most and needs no remainder.
        const int moment = static_cast<int>(inFrame) * 2 + inY % 2;
        return Host::Color{(tint + moment * 37) % 256, inX * 11, (tint * 3 + inY * 13) % 256, inX < 6 ? 255 : 110};
    });
}

void RandomSequence::Fill(const Host::SequenceRef& ioSequence, int inTrackCount)
{
    const Host::VideoFormat& format = ioSequence->GetFormat();
    for (int i = 0; i < inTrackCount; ++i)
    {
        const Host::TrackID track = ioSequence->AddTrack();
        ioSequence->SetTrackHidden(track, OneIn(8));
        // A start of 1, a length of 5 and a gap of 3 put the next clip at 9. Only the start is
        // held below kFrameCount, so the last clip may run past it.
        for (int start = Pick(0, 2), length; start < kFrameCount; start += length + PickOf({0, 0, 3}))
        {
            length = Pick(2, 9);
            // The final number of tracks is passed, not the number so far, because a clip on a
            // lower track may name the top track as its matte before that track exists.
            ioSequence->AddClip(track, CreateClip({format.Frames(start), format.Frames(start + length)}, inTrackCount));
        }
    }
}

Host::Clip RandomSequence::CreateClip(const TimeRange& inRange, int inTrackCount)
{
    Host::Clip clip{.mMedia = mMedia[Pick(0, static_cast<int>(mMedia.size()) - 1)],
                    .mStart = inRange.mStart,
                    .mDuration = inRange.Duration()};
    ChangeTiming(clip);
    ChangeLook(clip, inTrackCount);
    return clip;
}

void RandomSequence::ChangeTiming(Host::Clip& ioClip)
{
    // Each field here is assigned whatever the draw says, with nullopt or false where a feature is
    // left out, so nothing of the old timing survives when an existing clip is edited. Start and
    // duration are left alone.
    ioClip.mInPoint = Frames(Pick(0, 3));
    ioClip.mSpeed = PickOf({1.0, 1.0, 1.0, 0.5, 2.0});
    ioClip.mBackwards = OneIn(6);
    ioClip.mFrameBlend = OneIn(3);
    ioClip.mTimeRemap = OneIn(10) ? std::optional(Host::Ramp(Frames(0), 0.6, Frames(30), 0.1)) : std::nullopt;
    ioClip.mHold = OneIn(6) ? PickOf({Quor::kHold_InPoint, Quor::kHold_OutPoint}) : Quor::kHold_None;
    ioClip.mHoldFilters = OneIn(2);
    ioClip.mReverseFieldDominance = OneIn(8);
    ioClip.mFieldProcessing = static_cast<Quor::FieldProcessing>(OneIn(4) ? Pick(1, 3) : 0);
    // Two to four frames, drawn without regard to the clip's duration, which may be as short as
    // two.
    for (auto* transition : {&ioClip.mTransitionIn, &ioClip.mTransitionOut})
        *transition = OneIn(3) ? std::optional(Host::Transition{Frames(Pick(2, 4))}) : std::nullopt;
}

void RandomSequence::ChangeLook(Host::Clip& ioClip, int inTrackCount)
{
    // Half of the values are constant, and the others climb from the drawn value to 100 over
    // twelve frames.
    const auto percent = [&](int inLeast) {
        const auto value = static_cast<float>(Pick(inLeast, 100));
        return OneIn(2) ? Host::Animated(value) : Host::Ramp(Frames(0), value, Frames(12), 100.0f);
    };
    ioClip.mScalePolicy = static_cast<Quor::ScaleToFramePolicy>(Pick(0, 3));
    ioClip.mIsAdjustmentLayer = OneIn(6);
    ioClip.mIsDisabled = OneIn(16);
    // Needed for clips that are edited, since the effects below are appended. An adjustment layer
    // is certain to get a colour effect, and for it the OneIn(4) is not drawn at all.
    ioClip.mEffects.clear();
    if (ioClip.mIsAdjustmentLayer || OneIn(4))
        ioClip.mEffects.push_back(Host::ColorEffect({.mContrast = percent(40), .mSaturation = 50}));

    // Every matte of a sequence lies on its top track, or every one on its bottom track, so that no two tracks matte
    // each other.
    if (const auto matte = static_cast<Host::TrackID>(mMattesBelow ? 1 : inTrackCount); OneIn(8))
        ioClip.mEffects.push_back(
            Host::TrackMatteEffect(matte, PickOf({Host::MatteChannel::Alpha, Host::MatteChannel::Luma})));
    ioClip.mMotion = OneIn(3) ? std::optional(Host::Motion{.mScale = percent(40), .mRotation = PickOf({0.0f, 20.0f})})
                              : std::nullopt;
    // Drawn even when the clip then gets no opacity to carry it.
    const BlendMode mode = PickOf({kBlendMode_Normal, kBlendMode_Normal, kBlendMode_Multiply, kBlendMode_Screen});
    ioClip.mOpacity = OneIn(2) ? std::optional(Host::Opacity{percent(30), mode}) : std::nullopt;
}

void RandomSequence::AddPreview()
{
    const Host::SequenceRef& sequence = OneIn(2) ? mSequence : mNested;
    // Drawn in a statement of its own, because C++ does not fix the order in which a call's
    // arguments are evaluated.
    const bool ofWholeCutlist = OneIn(2);
    AddPreview(sequence, ofWholeCutlist, PickOf({Host::PreviewGrade::Draft, Host::PreviewGrade::Final}));
}

/// A preview of a node lies around the frame at which it was picked, in the node's time.
void RandomSequence::AddPreview(const Host::SequenceRef& ioSequence, bool inOfWholeCutlist, Host::PreviewGrade inGrade)
{
    const Tavi::CutlistRef cutlist = ioSequence->GetCutlist({}, true);
    Tavi::NodeRef node;
    Tavi::FrameTime nodeTime = Tavi::FrameTime::Progressive(Frames(Pick(0, kFrameCount - 1)));
    // GetNodeAtTime takes the sequence's time and overwrites it with the node's. Where it finds no
    // node, the preview falls back to the whole cutlist, at frames 2 to 8. Around a node time of
    // frame 1 the range is cut at zero and runs from 0 to 4.
    if (inOfWholeCutlist || Failed(cutlist->GetNodeAtTime(nodeTime, node, nodeTime)) || !node)
        ioSequence->AddPreview(cutlist->GetHash(), {Frames(2), Frames(8)}, CreateMedia(), inGrade);
    else
        ioSequence->AddPreview(
            node->GetHash(),
            TimeRange{std::max(nodeTime.Earlier() - Frames(3), kTime_Zero), nodeTime.Earlier() + Frames(3)},
            CreateMedia(), inGrade);
}

RandomSequence::Edit RandomSequence::EditAtRandom()
{
    // Three edits in four change a clip of the outer sequence and have a range. The rest are wide:
    // one in eight of all edits changes a nested clip, whose range is dropped because it is in the
    // nested sequence's time, and one in sixteen each adds a preview or sets whether a track is
    // hidden.
    if (!OneIn(4))
        return {EditClip(mSequence)};
    if (OneIn(2))
        EditClip(mNested);
    else if (OneIn(2))
        AddPreview();
    else
        mSequence->SetTrackHidden(Pick(1, 4), OneIn(2));
    return {{}, true};
}

TimeRange RandomSequence::EditClip(const Host::SequenceRef& ioSequence)
{
    const auto trackCount = static_cast<int>(ioSequence->GetTracks().size());
    const auto trackID = static_cast<Host::TrackID>(Pick(1, trackCount));
    const auto clips = ioSequence->GetTrack(trackID)->GetClips();
    // Earlier removals may have emptied the track; nothing is edited then, and the range is empty.
    if (clips.empty())
        return {};
    const int index = Pick(0, static_cast<int>(clips.size()) - 1);
    const Host::ClipItemRef& clip = clips[index];
    // Spans the clip and its neighbours on both sides, since transitions reach into those. At
    // either end of the track the clip takes the place of the missing neighbour: index 0 of three
    // clips spans clips 0 and 1.
    const auto reach = [&] {
        return Host::Span(clips[std::max(index - 1, 0)]->GetEffectiveRange(),
                          clips[std::min<std::size_t>(index + 1, clips.size() - 1)]->GetEffectiveRange());
    };
    const TimeRange before = reach();

    const TickTime frame = ioSequence->GetFormat().Frames(1);
    const int kind = Pick(0, 4);
    if (kind == 0)
        ioSequence->RemoveClip(clip->GetID());
    else
        ioSequence->EditClip(clip->GetID(), [&](Host::Clip& ioClip) {
            // Kind 3 takes a frame off the end, but a clip of one frame or less would vanish, so
            // it gets other media instead, as for kind 4.
            if (kind == 1)
                ChangeTiming(ioClip);
            else if (kind == 2)
                ChangeLook(ioClip, trackCount);
            else if (kind == 3 && ioClip.mDuration > frame)
                ioClip.mDuration -= frame;
            else
                ioClip.mMedia = mMedia[Pick(0, 4)];
        });
    // Joins the reach from before the edit with the one after it, so that a clip which shrank or
    // lost a transition still reports the time it used to cover.
    return Host::Span(before, reach());
}

} // namespace Testing
