#include "StressSubjects.h"

#include "Korv/ClientMedia.h"
#include "Support/Editing.h"
#include "Support/Plugins.h"
#include "host/ClientMedia.h"
#include "host/PluginInstance.h"

#include <thread>

namespace Testing
{
namespace
{

/// Each call does one thing by chance: mostly it succeeds.
class Mischief
{
public:
    explicit Mischief(std::uint32_t inSeed) : mSeed(inSeed) {}

    bool OneIn(unsigned inCount) const { return Scramble(mSeed, ++*mCalls) % inCount == 0; }

    void MaybeThrow() const
    {
        if (OneIn(40))
            throw std::runtime_error("mischief");
    }

    Result operator()() const
    {
        if (OneIn(8))
            std::this_thread::sleep_for(std::chrono::milliseconds(OneIn(20) ? 30 : 1));
        MaybeThrow();
        return OneIn(20) ? kResultFail : kResultOK;
    }

private:
    std::uint32_t mSeed;
    std::shared_ptr<std::atomic<std::uint64_t>> mCalls = std::make_shared<std::atomic<std::uint64_t>>();
};

bool ShowsItsNumber(int inFrame, const VideoFrameRef& inPicture, EditSpan = {})
{
    return ReadNumber(inPicture) == inFrame;
}

Host::Clip WholeClipOf(const Host::MediaRef& inMedia)
{
    return {.mMedia = inMedia, .mDuration = FrameStart(kStressFrames)};
}

/// Misbehaves at every step, and has a prefetch for one frame that never arrives.
StressSubject MakeUnreliableNode(const RenderableSourceRef& inSource, const Mischief& inMischief)
{
    const auto timeOf = [](int inFrame) { return FrameTime::Progressive(FrameStart(inFrame)); };
    const CutlistRenderParams params =
        RenderFrameRequest(OLT::Create<StubSequence>()->SettingsFor(0)).GetCutlistRenderParams();
    SequenceScript script;
    script.mOnPrefetch = [=](int inFrame, PrefetchList& ioPrefetches) {
        inMischief.MaybeThrow();
        inSource->Prefetch(timeOf(inFrame), params, ioPrefetches);
        const auto extra = OLT::Create<StubPrefetch>(inFrame != 0);
        extra->mOnPoll = [=] { inMischief.MaybeThrow(); };
        ioPrefetches.push_back(extra);
    };
    script.mOnRender = [=](int inFrame, const CutlistRenderParams&) {
        VideoFrameRef read;
        inSource->RenderFrame(timeOf(inFrame), params, read);
        return inMischief();
    };
    return {.mName = "unreliable node",
            .mSequence = OLT::Create<StubSequence>(script),
            .mIsRight = ShowsItsNumber,
            .mIgnoresOutputSize = true};
}

/// Where a clip lies and what it shows, in frames. Opacity in between would show a mix of numbers, which cannot tell
/// one state from another.
struct ClipPlace
{
    int mStart = 0;
    int mInPoint = 0;
    int mDuration = kStressFrames;
    bool mIsSeen = true;

    static ClipPlace AnyPlace(Random& ioRandom)
    {
        return {.mStart = static_cast<int>(ioRandom() % 8),
                .mInPoint = static_cast<int>(ioRandom() % 16),
                .mDuration = static_cast<int>(1 + ioRandom() % 16),
                .mIsSeen = ioRandom() % 4 != 0};
    }

    void MoveClip(Host::Clip& ioClip) const
    {
        ioClip.mStart = FrameStart(mStart);
        ioClip.mInPoint = FrameStart(mInPoint);
        ioClip.mDuration = FrameStart(mDuration);
        ioClip.mOpacity = Host::Opacity{mIsSeen ? 100.0f : 0.0f};
    }

    /// The frame of the medium that the clip shows at a frame of the sequence, if it is seen there.
    std::optional<int> FrameShownAt(int inFrame) const
    {
        if (!mIsSeen || inFrame < mStart || inFrame >= mStart + mDuration)
            return std::nullopt;
        return mInPoint + inFrame - mStart;
    }
};

/// What the edited sequence is after some edits.
struct EditedState
{
    ClipPlace mInnerTop; ///< Over the whole medium, in the nested sequence.
    ClipPlace mMatte;    ///< Where it is seen, the keyed layer shows the frame's number; while that layer is hidden,
                         ///< it shows itself instead.
    bool mIsKeyedHidden = false;

    int FrameShownAt(int inFrame) const
    {
        if (const auto matte = mMatte.FrameShownAt(inFrame))
            return mIsKeyedHidden ? *matte : inFrame;
        return mInnerTop.FrameShownAt(inFrame).value_or(inFrame);
    }
};

/// Each edit moves a layer, lets it show another part of the medium, shows or hides it. Every state that an edit
/// leaves is kept, for the answers to be checked against.
class EditedSequence
{
public:
    explicit EditedSequence(const Host::MediaRef& inMedia)
    {
        const Host::Clip whole = WholeClipOf(inMedia);
        mInner->AddClip(mInner->AddTrack(), whole);
        mInnerTop = mInner->AddClip(mInner->AddTrack(), Placed(whole, mStates.back().mInnerTop));
        const Host::TrackID base = mOuter->AddTrack();
        mKeyed = mOuter->AddTrack();
        const Host::TrackID matte = mOuter->AddTrack();
        mOuter->AddClip(base, {.mMedia = Host::Nest(mInner), .mDuration = whole.mDuration});
        mOuter->AddClip(mKeyed,
                        {.mMedia = inMedia, .mDuration = whole.mDuration, .mEffects = {Host::TrackMatteEffect(matte)}});
        mMatte = mOuter->AddClip(matte, Placed(whole, mStates.back().mMatte));
    }

    void Edit(Random& ioRandom)
    {
        const std::lock_guard lock(mMutex);
        EditedState state = mStates.back();
        ++mBegun;
        if (ioRandom() % 2)
            mInner->EditClip(mInnerTop, [&](Host::Clip& ioClip) {
                state.mInnerTop = ClipPlace::AnyPlace(ioRandom);
                state.mInnerTop.MoveClip(ioClip);
            });
        else if (ioRandom() % 4)
            mOuter->EditClip(mMatte, [&](Host::Clip& ioClip) {
                state.mMatte = ClipPlace::AnyPlace(ioRandom);
                state.mMatte.MoveClip(ioClip);
            });
        else
            mOuter->SetTrackHidden(mKeyed, state.mIsKeyedHidden = ioRandom() % 2 == 0);
        mStates.push_back(state);
        ++mDone;
    }

    bool IsRight(int inFrame, const VideoFrameRef& inPicture, EditSpan inStates) const
    {
        const double shown = ReadNumber(inPicture);
        // An edit that was begun when the span was counted has left its state by the time the lock is had.
        const std::lock_guard lock(mMutex);
        const auto states = std::span(mStates).subspan(inStates.mFirst, inStates.mLast + 1 - inStates.mFirst);
        return std::ranges::any_of(states,
                                   [&](const EditedState& inState) { return shown == inState.FrameShownAt(inFrame); });
    }

    EditSpan CountEdits() const { return {mDone, mBegun}; }

    const Host::SequenceRef mOuter = Host::Sequence::Create(kSmallFormat);

private:
    static Host::Clip Placed(Host::Clip inClip, const ClipPlace& inPlace)
    {
        inPlace.MoveClip(inClip);
        return inClip;
    }

    const Host::SequenceRef mInner = Host::Sequence::Create(kSmallFormat);
    Host::ClipID mInnerTop{};
    Host::TrackID mKeyed{};
    Host::ClipID mMatte{};
    mutable std::mutex mMutex; ///< One edit at a time, so that the states follow one another as the counts do.
    std::vector<EditedState> mStates{EditedState{}};
    std::atomic<std::uint64_t> mBegun = 0;
    std::atomic<std::uint64_t> mDone = 0;
};

StressSubject MakeEditedSequence(const Host::MediaRef& inMedia)
{
    const auto edited = std::make_shared<EditedSequence>(inMedia);
    return {.mName = "edited sequence",
            .mSequence = edited->mOuter,
            .mIsRight = [edited](int inFrame, const VideoFrameRef& inPicture,
                                 EditSpan inStates) { return edited->IsRight(inFrame, inPicture, inStates); },
            .mEdit = [edited](Random& ioRandom) { edited->Edit(ioRandom); },
            .mCountEdits = [edited] { return edited->CountEdits(); }};
}

/// Each edit announces a change, which makes the sequence forget the frames that it has.
StressSubject MakeBitmap()
{
    const BitmapFrameProc count = [](std::int64_t, const TickTime& inTime, VideoFrameRef& outPicture) {
        outPicture = MakeNumberedFrame(inTime.ToFrame32(kFrameRate_Video25));
        return kResultOK;
    };
    const Quor::MediaInfoRef media = CreateBitmapMedia(MakeNumberedFrame(0), count, 0, u"counter");
    const auto edit = [=, userInterface = std::make_shared<std::mutex>()](Random&) {
        OLT::Require<IBitmapMedia>(media)->SetFrameProc(count, 0);
        const std::lock_guard lock(*userInterface);
        OLT::StationUtils::PumpMessages();
    };
    return {.mName = "bitmap",
            .mSequence = Stack({WholeClipOf(Host::CreateClientMedia(media))}),
            .mIsRight = ShowsItsNumber,
            .mEdit = edit};
}

/// Reads wait for a camera that delivers one picture over and over, for as long as the subject lives.
StressSubject MakeLiveFeed()
{
    static constexpr int kPicture = 500;
    const Quor::MediaInfoRef media = CreatePushPullMedia(
        true, kSmallFormat.mWidth, kSmallFormat.mHeight, kBGRA[0], kFieldType_Progressive, kPixelAspectRatio_Square,
        kAlphaChannel_None, kFrameRate_Video25, 3, false, {}, {}, {}, 0, u"camera");
    const auto camera =
        std::make_shared<std::jthread>([feed = OLT::Require<IPushPullMedia>(media)](std::stop_token inStop) {
            for (; !inStop.stop_requested(); std::this_thread::sleep_for(std::chrono::microseconds(500)))
                feed->PushVideoFrame(MakeNumberedFrame(kPicture));
        });
    return {.mName = "live feed",
            .mSequence = Stack({WholeClipOf(Host::CreateClientMedia(media))}),
            .mIsRight = [camera](int, const VideoFrameRef& inPicture, EditSpan) {
                return ShowsItsNumber(kPicture, inPicture);
            }};
}

} // namespace

StressSubject MakeSilentFeed()
{
    const Quor::MediaInfoRef media = CreatePushPullMedia(
        true, kSmallFormat.mWidth, kSmallFormat.mHeight, kBGRA[0], kFieldType_Progressive, kPixelAspectRatio_Square,
        kAlphaChannel_None, kFrameRate_Video25, 3, false, {}, {}, {}, 0, u"silent camera");
    return {.mName = "silent feed",
            .mSequence = Stack({WholeClipOf(Host::CreateClientMedia(media))}),
            .mIsRight = [](int, const VideoFrameRef&, EditSpan) { return false; }};
}

namespace
{

/// The example renderer claims the first half, and the exporter renders all of it by every route.
StressSubject MakePluginSequence(const Host::MediaRef& inMedia)
{
    const TickTime half = FrameStart(kStressFrames / 2);
    const auto sequence = Host::Sequence::Create(kSmallFormat);
    const Host::TrackID track = sequence->AddTrack();
    sequence->AddClip(track, {.mMedia = inMedia, .mDuration = half});
    sequence->AddClip(
        track,
        {.mMedia = inMedia, .mStart = half, .mDuration = half, .mInPoint = half, .mEffects = {Host::ColorEffect({})}});

    // The plug-in works in order, and of a frame that cannot be read it has nothing to let go of afterwards.
    const auto unreadable =
        CreateScriptedSource({.mPassesThrough = true, .mOnRead = [](std::int64_t) { return kResultFail; }});
    sequence->AddClip(track, {.mMedia = Host::CreateMedia(unreadable), .mStart = half * 2, .mDuration = half});

    SetCurrentAcceleratedSequenceRendererID(LoadRendererPlugin("PassThroughRenderer"));
    const auto renderer = CreateAcceleratedRenderer(GetCurrentAcceleratedSequenceRendererID(), sequence, false, {});
    const auto waitUntilIdle = [=] {
        const auto answers = OLT::Create<AnswerLog>();
        ThrowIfFailed(
            renderer->InitiateRender({half * 2, kSmallRect.mRight, kSmallRect.mBottom, kPixelAspectRatio_Square, kBGRA},
                                     answers, 0, GetNextRequestID()));
        answers->Take(1);
    };
    const auto exportFrame = [exporter = ExporterPlugin(),
                              instance = Host::PluginInstance::Create(sequence)](int inFrame, Random& ioRandom) {
        return exporter.Render(instance->GetTimelineID(), ExportRoute(ioRandom() % (kExportRoute_Clip + 1)), inFrame);
    };
    return {.mName = "plug-in sequence",
            .mSequence = sequence,
            .mIsRight = ShowsItsNumber,
            .mAcceleratedRenderer = renderer,
            .mExport = exportFrame,
            .mWaitUntilIdle = waitUntilIdle};
}

} // namespace

ScriptedSourceRef MakeUnreliableReader(std::uint32_t inSeed)
{
    return CreateScriptedSource(
        {.mPassesThrough = true, .mOnRead = [mischief = Mischief(inSeed)](std::int64_t) { return mischief(); }});
}

RenderableSourceRef MakeSourceOf(const ScriptedSourceRef& inReader)
{
    return CreateRenderableSource(inReader, {}, kAlphaChannel_None, {}, false, false, kFrameRate_Video25,
                                  kFieldType_Progressive, kPixelAspectRatio_Square, {});
}

std::vector<StressSubject> MakeStressSubjects(const ScriptedSourceRef& inReader, std::uint32_t inSeed)
{
    return {MakeUnreliableNode(MakeSourceOf(inReader), Mischief(~inSeed)),
            MakeEditedSequence(Host::CreateMedia(inReader)), MakeBitmap(), MakeLiveFeed(),
            MakePluginSequence(Host::CreateMedia(inReader))};
}

} // namespace Testing
