#include "StressSubjects.h"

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

} // namespace

ScriptedSourceRef MakeUnreliableReader(std::uint32_t inSeed)
{
    return CreateScriptedSource({.mOnRead = [mischief = Mischief(inSeed)](std::int64_t) { return mischief(); }});
}

RenderableSourceRef MakeSourceOf(const ScriptedSourceRef& inReader)
{
    return CreateRenderableSource(inReader, {}, kAlphaChannel_None, {}, false, false, kFrameRate_Video25,
                                  kFieldType_Progressive, kPixelAspectRatio_Square, {});
}

std::vector<StressSubject> MakeStressSubjects(const ScriptedSourceRef& inReader, std::uint32_t inSeed)
{
    return {MakeUnreliableNode(MakeSourceOf(inReader), Mischief(~inSeed))};
}

} // namespace Testing
