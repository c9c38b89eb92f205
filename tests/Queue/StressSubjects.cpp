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

bool ShowsItsNumber(int inFrame, const VideoFrameRef& inPicture)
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

/// Every layer shows the frame's number, so that no edit of the upper ones changes the picture.
StressSubject MakeEditedSequence(const Host::MediaRef& inMedia)
{
    const Host::Clip whole = WholeClipOf(inMedia);
    const auto inner = Host::Sequence::Create(kSmallFormat);
    inner->AddClip(inner->AddTrack(), whole);
    const Host::ClipID innerTop = inner->AddClip(inner->AddTrack(), whole);

    const auto outer = Host::Sequence::Create(kSmallFormat);
    const Host::TrackID base = outer->AddTrack(), keyed = outer->AddTrack(), matte = outer->AddTrack();
    outer->AddClip(base, {.mMedia = Host::Nest(inner), .mDuration = whole.mDuration});
    outer->AddClip(keyed,
                   {.mMedia = inMedia, .mDuration = whole.mDuration, .mEffects = {Host::TrackMatteEffect(matte)}});
    const Host::ClipID matteClip = outer->AddClip(matte, whole);

    const auto edit = [=](Random& ioRandom) {
        const auto trimAndFade = [&](Host::Clip& ioClip) {
            ioClip.mStart = ioClip.mInPoint = FrameStart(ioRandom() % 8);
            ioClip.mDuration = FrameStart(1 + ioRandom() % 16);
            ioClip.mOpacity = Host::Opacity{static_cast<float>(ioRandom() % 101)};
        };
        if (ioRandom() % 2)
            inner->EditClip(innerTop, trimAndFade);
        else if (ioRandom() % 4)
            outer->EditClip(matteClip, trimAndFade);
        else
            outer->SetTrackHidden(keyed, ioRandom() % 4 == 0);
    };
    return {.mName = "edited sequence", .mSequence = outer, .mIsRight = ShowsItsNumber, .mEdit = edit};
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
            .mIsRight = [camera](int, const VideoFrameRef& inPicture) { return ShowsItsNumber(kPicture, inPicture); }};
}

} // namespace

StressSubject MakeSilentFeed()
{
    const Quor::MediaInfoRef media = CreatePushPullMedia(
        true, kSmallFormat.mWidth, kSmallFormat.mHeight, kBGRA[0], kFieldType_Progressive, kPixelAspectRatio_Square,
        kAlphaChannel_None, kFrameRate_Video25, 3, false, {}, {}, {}, 0, u"silent camera");
    return {.mName = "silent feed",
            .mSequence = Stack({WholeClipOf(Host::CreateClientMedia(media))}),
            .mIsRight = [](int, const VideoFrameRef&) { return false; }};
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
