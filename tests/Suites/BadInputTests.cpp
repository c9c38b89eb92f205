// Every entry is called once with good arguments, and then with each of them spoilt in turn.

#include "SuiteFixture.h"

#include "Korv/Vistrel.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/Zpix.h"
#include "OLT/WaitableObject.h"
#include "Support/ScriptedRendererPlugin.h"

namespace Testing
{
namespace
{

constexpr WqResult kOK = kSuiteResult_Success;
constexpr WqResult kInvalid = kSuiteResult_InvalidParameter;
constexpr WqResult kUnknown = kSuiteResult_UnknownID;
constexpr WqResult kFailed = kSuiteResult_Failed;
constexpr WqResult kUnsupported = kSuiteResult_UnsupportedFormat;
constexpr WqResult kNoMemory = kSuiteResult_OutOfMemory;
constexpr WqResult kNoFrame = kSuiteResult_NoFrameRendered;
constexpr WqResult kThrown = kSuiteResult_Exception;

constexpr std::int32_t kHuge = INT32_MAX;
// What -1 becomes in an unsigned parameter; an entry that reads it as signed sees a number below
// zero.
constexpr std::uint32_t kNegative = UINT32_MAX;
constexpr std::int32_t kNoSuchID = 1'000'000;
constexpr WqPixelFormat kNoSuchFormat = 0x12345678;

/// A good value, and bad ones with the code that each must give.
template <class Value>
struct Arg
{
    using Bad = std::vector<std::pair<Value, WqResult>>;

    // Implicit, so a plain value in a PROBE list becomes an argument that is passed as it is and
    // never spoilt.
    template <std::convertible_to<Value> Good>
    Arg(Good inGood) : mGood(inGood)
    {
    }

    Arg(Value inGood, Bad inBad) : mGood(inGood), mBad(std::move(inBad)) {}

    // Lets an Arg made for one type serve a parameter of another that it converts to, such as a
    // pointer to const; the bad values are converted one by one along with the good one.
    template <class Other>
    Arg(const Arg<Other>& inOther) : mGood(inOther.mGood), mBad(inOther.mBad.begin(), inOther.mBad.end())
    {
    }

    Value mGood;
    Bad mBad;
};

template <class Pointer>
Arg<Pointer> Needed(Pointer inPointer)
{
    return {inPointer, {{nullptr, kInvalid}}};
}

template <class Pointer>
Arg<Pointer> Optional(Pointer inPointer)
{
    return {inPointer, {{nullptr, kOK}}};
}

// Tries zero, two numbers that should name nothing, and an ID that exists but belongs to another
// sort of object. Zero has a code of its own, since some entries call it invalid where others
// treat it like any unknown ID.
Arg<std::int32_t> ID(std::int32_t inGood, std::int32_t inWrongKind, WqResult inUnknown = kUnknown,
                     WqResult inZero = kInvalid)
{
    return {inGood, {{0, inZero}, {kNoSuchID, inUnknown}, {-1, inUnknown}, {inWrongKind, inUnknown}}};
}

// By default any time is accepted; entries that refuse one end of the range are given a code for
// it. -1 and INT64_MIN share a code, so an entry must not treat the extreme differently from the
// nearest negative.
Arg<WqTime> Time(WqTime inGood = 0, WqResult inNegative = kOK, WqResult inHuge = kOK)
{
    return {inGood, {{-1, inNegative}, {INT64_MIN, inNegative}, {INT64_MAX, inHuge}}};
}

Arg<std::int32_t> Index(WqResult inNegative, WqResult inHuge)
{
    return {0, {{-1, inNegative}, {INT32_MIN, inNegative}, {kHuge, inHuge}}};
}

// 0 and kNegative share the code for sizes below one. kHuge, the largest positive signed value,
// has its own, because an entry may accept the number and then run out of memory for the frame.
Arg<std::uint32_t> Size(std::uint32_t inGood, WqResult inBelowOne, WqResult inHuge)
{
    return {inGood, {{0, inBelowOne}, {kNegative, inBelowOne}, {kHuge, inHuge}}};
}

Arg<std::uint32_t> AspectTerm(WqResult inZero)
{
    return {1, {{0, inZero}, {kNegative, kOK}}};
}

Arg<WqPixelFormat> Format(WqResult inUnknown)
{
    return {kSDKBGRA, {{kNoSuchFormat, inUnknown}}};
}

// Holds the good arguments, the places that entries write to, and the probing itself. ProbeEntry
// calls an entry with its good values and then hands each argument to Spoil; both go through Call,
// which frees what came out, so that TearDown can demand that no frame is left alive.
class BadInput : public SuiteFixture
{
protected:
    // The order matters: the shutdown comes first, then the input handle and the shared cache give
    // up their frames, and only then is the count taken. A frame that an entry kept, or handed out
    // on a failing path without it being freed, shows here as a count above zero.
    void TearDown() override
    {
        ShutDownForGood();
        UnregisterPluginModuleFactories();
        mHost.mZpix->Dispose(mInput);
        Nilo::SharedVideoFrameCache::Clear();
        EXPECT_EQ(Nilo::GetLiveFrameCount(), 0u);
    }

    // Value is deduced from the entry alone: type_identity_t takes the Args out of deduction, so
    // braces and plain values can convert to the Arg of each parameter.
    template <class... Value>
    void ProbeEntry(const char* inName, WqResult (*inEntry)(Value...),
                    const std::type_identity_t<Arg<Value>>&... inArgs)
    {
        const std::tuple<Value...> good{inArgs.mGood...};
        // The good call has to succeed, or the codes seen afterwards could come from something
        // other than the spoilt argument.
        EXPECT_EQ(Call(inEntry, good), kOK) << inName;
        // Folds over the argument positions from left to right. Spoil takes good by value, so
        // every position starts from unspoilt arguments.
        [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>)
        {
            (Spoil<kIndex>(inName, inEntry, good, inArgs), ...);
        }
        (std::index_sequence_for<Value...>());
    }

    template <std::size_t kIndex>
    void Spoil(const char* inName, auto inEntry, auto inArguments, const auto& inArg)
    {
        for (std::size_t i = 0; i < inArg.mBad.size(); ++i)
        {
            std::get<kIndex>(inArguments) = inArg.mBad[i].first;
            EXPECT_EQ(Call(inEntry, inArguments), inArg.mBad[i].second)
                << inName << ", argument " << kIndex << ", bad value " << i;
        }
    }

    /// Waits for what the call has queued, and frees what it has handed out.
    WqResult Call(auto inEntry, const auto& inArguments)
    {
        const WqResult result = std::apply(inEntry, inArguments);
        // A refused call may never signal, so waiting after a failure could hang. A successful one
        // must be waited for, or its answer could arrive during a later probe and be taken for
        // that one's.
        if (mCallsQueue && result == kOK)
            mAnswered.Wait();
        // Each place is emptied as it is freed, so a later call that writes nothing cannot lead to
        // the same frame, text or renderer being freed twice.
        mHost.mZpix->Dispose(std::exchange(mFrame, nullptr));
        mHost.mZpix->Dispose(mRecord.mFrame);
        mRecord = {};
        mHost.DisposePtr(std::exchange(mText, nullptr));
        mSequences.ReleaseTimelineRenderer(std::exchange(mNewRenderer, 0));
        return result;
    }

    static void OnFrame(ZpixHandle inFrame, void* ioAnswered, WqResult)
    {
        // The frame is taken before the signal, since the waiting test goes on as soon as it is
        // signalled and may reach the frame count in TearDown.
        TakeFrame(inFrame);
        static_cast<OLT::WaitableObject*>(ioAnswered)->Signal();
    }

    /// A record that lives as long as the test.
    template <class Record>
    Record* Keep(Record inRecord, void (*inChange)(std::type_identity_t<Record>&) = nullptr)
    {
        if (inChange)
            inChange(inRecord);
        // mRecords holds the records as shared_ptr<void>, which still destroys each as its own
        // type. Their addresses stay the same when the vector grows, so lists of bad values can
        // point to them.
        return static_cast<Record*>(mRecords.emplace_back(std::make_shared<Record>(inRecord)).get());
    }

    /// inUnrenderable is for what only the render itself finds out.
    Arg<const WqSegmentRenderParams*> Params(WqResult inUnrenderable = kOK)
    {
        const auto with = [&](void (*inChange)(WqSegmentRenderParams&)) { return Keep(kSDKParams, inChange); };
        // Counts and sizes below one throw, but an unknown format and a nonsense quality or field
        // type are accepted. Huge sizes and zero aspect terms come out only when a frame is made:
        // the RenderFrame probes pass kFailed for them, while prefetching, queueing and hashing
        // leave the code at success.
        return {&kSDKParams,
                {{nullptr, kInvalid},
                 {with([](auto& io) { io.mPixelFormats = nullptr; }), kInvalid},
                 {with([](auto& io) { io.mPixelFormatCount = 0; }), kThrown},
                 {with([](auto& io) { io.mPixelFormatCount = -1; }), kThrown},
                 {with([](auto& io) { io.mPixelFormatCount = kHuge; }), kUnsupported},
                 {with([](auto& io) { io.mPixelFormats = &kNoSuchFormat; }), kOK},
                 {with([](auto& io) { io.mWidth = 0; }), kThrown},
                 {with([](auto& io) { io.mHeight = kNegative; }), kThrown},
                 {with([](auto& io) { io.mWidth = io.mHeight = kHuge; }), inUnrenderable},
                 {with([](auto& io) { io.mAspectNumerator = 0; }), inUnrenderable},
                 {with([](auto& io) { io.mAspectDenominator = 0; }), inUnrenderable},
                 {with([](auto& io) { io.mAspectNumerator = kNegative; }), kOK},
                 {with([](auto& io) { io.mAspectDenominator = kNegative; }), kOK},
                 {with([](auto& io) { io.mQuality = io.mAlternateQuality = INT32_MIN; }), kOK},
                 {with([](auto& io) { io.mFieldType = io.mRenderField = kNegative; }), kOK}}};
    }

    const ReportLog mQuietReports;
    // Has to stay ahead of mClip and mTimeline, which read it in their initialisers; members are
    // set up in order of declaration.
    const WqClipID mClipID = RegisterClip(NumberedMedia());
    // The clip and the timeline each serve as the wrong kind for the other. Both IDs exist, so an
    // entry has to check what an ID names and not just that it is known.
    const Arg<std::int32_t> mClip = ID(mClipID, GetTimelineID());
    const Arg<std::int32_t> mTimeline = ID(GetTimelineID(), mClipID);
    const ZpixHandle mInput = Nilo::NewZpixFromVideoFrame(MakeFrame(16, 12, kRed));

    ZpixHandle mFrame = nullptr;
    PluginVistrelFrameRecord mRecord{};
    char* mText = nullptr;
    WqRendererID mNewRenderer = 0;
    std::int32_t mSigned = 0;
    std::uint32_t mUnsigned = 0;
    WqTime mTime = 0;
    wqPluginID mHash{};
    WqRect mRect{};

    // Set only while probing entries that answer through a callback. With it on, Call waits after
    // every success, so an entry that succeeds without answering would hang the test.
    bool mCallsQueue = false;
    OLT::WaitableObject mAnswered;
    std::vector<std::shared_ptr<void>> mRecords;
};

#define PROBE(entry, ...) ProbeEntry(#entry, entry, __VA_ARGS__)

TEST_F(BadInput, HostFunctions)
{
    WqZpixInfo info;
    std::uint8_t* pixels;
    // A handle points to a pointer, so besides a null handle there is one with a real address that
    // holds null.
    const Arg<ZpixHandle> handle{mInput, {{nullptr, kInvalid}, {Keep<Zpix*>(nullptr), kInvalid}}};
    PROBE(mHost.mZpix->Create, Format(kInvalid), Size(16, kInvalid, kInvalid), Size(12, kInvalid, kInvalid),
          AspectTerm(kInvalid), AspectTerm(kInvalid), Needed(&mFrame));
    PROBE(mHost.mZpix->GetInfo, handle, Needed(&info));
    PROBE(mHost.mZpix->GetWritablePixels, handle, Needed(&pixels), Needed(&mSigned));
    EXPECT_FALSE(mHost.GetSuite(nullptr, 1));
}

TEST_F(BadInput, StockImageAndRollCrawlSuites)
{
    PROBE(mStock.GetStockImage, Needed(&mFrame), {1, {{0, kInvalid}, {7, kInvalid}, {INT32_MIN, kInvalid}}},
          Size(16, kInvalid, kNoMemory), Size(12, kInvalid, kNoMemory), Format(kInvalid), AspectTerm(kNoMemory),
          AspectTerm(kNoMemory));

    RollCrawlInfoRecord info;
    Arg title = ID(RegisterClip(CreateTitleMedia(0, kBGRA)), GetTimelineID(), kUnknown, kUnknown);
    // A real clip that is no title: it is found, so the code is not kUnknown, but there is no roll
    // or crawl to get from it.
    title.mBad.push_back({mClipID, kFailed});
    PROBE(mTitles.GetRollCrawlInfo, title, Needed(&info));
    PROBE(mTitles.RenderRollCrawlFrame, title, Size(1, kOK, kOK), Size(16, kNoMemory, kNoMemory),
          Size(12, kNoMemory, kNoMemory),
          {&kSDKBGRA, {{nullptr, kInvalid}, {&kNoSuchFormat, kUnsupported}, {&kSDKVUYA, kUnsupported}}},
          Size(1, kInvalid, kUnsupported), AspectTerm(kInvalid), AspectTerm(kInvalid), Needed(&mFrame));
}

TEST_F(BadInput, ClipRenderSuite)
{
    const Arg clip = ID(RegisterClip(ColorMedia(kRed)), GetTimelineID());
    // kWqTime_Max is still accepted as a time while INT64_MAX is not, and a negative time is
    // refused.
    const Arg<const WqTime*> time{&mTime,
                                  {{nullptr, kInvalid},
                                   {Keep<WqTime>(-1), kInvalid},
                                   {Keep<WqTime>(INT64_MAX), kInvalid},
                                   {Keep<WqTime>(kWqTime_Max), kOK}}};
    const Arg<const WqClipFrameRequest*> form{&kClipForm,
                                              {{nullptr, kInvalid},
                                               {Keep<WqClipFrameRequest>({kNoSuchFormat, 16, 12}), kUnsupported},
                                               {Keep<WqClipFrameRequest>({kSDKBGRA, kNegative, kHuge}), kOK}}};
    PROBE(mClips.QueryAsyncReadSupport, clip, Needed(&mSigned), Optional(&mSigned));
    PROBE(mClips.GetSupportedPixelFormatCount, clip, Needed(&mSigned));
    PROBE(mClips.GetSupportedPixelFormat, clip, Index(kInvalid, kInvalid), Needed(&mUnsigned));
    PROBE(mClips.GetFrameSizeCount, clip, Format(kOK), Needed(&mSigned));
    PROBE(mClips.GetFrameSize, clip, Format(kOK), Index(kInvalid, kInvalid), Needed(&mUnsigned), Needed(&mUnsigned));
    PROBE(mClips.InitiateAsyncRender, clip, time, form);
    PROBE(mClips.CancelAsyncRender, clip, time, form);
    PROBE(mClips.RenderFrame, clip, time, form, Size(1, kOK, kUnsupported), true, Needed(&mFrame));
    PROBE(mClips.GetClipFieldType, clip, Needed(&mUnsigned));
    PROBE(mClips.GetAlternatePixelFormatCount, clip, Needed(&mSigned));
    PROBE(mClips.GetAlternatePixelFormat, clip, Index(kInvalid, kInvalid), Needed(&mUnsigned));
}

TEST_F(BadInput, VideoSegmentAndSmartRenderingSuites)
{
    const WqSegmentsID segmentsID = AcquireSegments();
    const Arg segments = ID(segmentsID, AcquireNode(0));
    const Arg node = ID(AcquireNode(kEffectFrame, "Clip"), segmentsID);
    // The wrong kind here is a media node: it exists as a node, but the parameter calls want an
    // operator and must answer that they do not know it.
    const Arg effect = ID(AcquireFirstOperator(kEffectFrame), AcquireNode(0, "Media"));
    const Arg index = Index(kUnknown, kUnknown);
    const std::string hash = NodeAt(mSequence, 0)->GetHash().AsUTF8();
    char type[kWqNodeTypeSize];
    WqParamRecord param;

    for (const auto acquire :
         {mSegments.AcquireVideoSegmentsID, mSegments.AcquireVideoSegmentsID2, mSegments.AcquireVideoSegmentsID3})
        PROBE(acquire, mTimeline, Needed(&mSigned));
    for (const auto acquire :
         {mSegments.AcquireVideoSegmentsIDWithRenderName, mSegments.AcquireVideoSegmentsID2WithRenderName,
          mSegments.AcquireVideoSegmentsID3WithRenderName})
        PROBE(acquire, mTimeline, Optional("name"), Needed(&mSigned));
    for (const auto release : {mSegments.ReleaseVideoSegmentsID, mSegments.ReleaseVideoNodeID})
    {
        // The good call uses the ID up, so each entry gets a fresh one, and the same ID, by then
        // released, serves as the unknown one. Both entries are expected to release a node's ID.
        const WqNodeID once = AcquireNode(0);
        PROBE(release, ID(once, once));
    }
    PROBE(mSegments.GetVideoSegmentsHash, segments, Needed(&mHash));
    PROBE(mSegments.GetSegmentCount, segments, Needed(&mSigned));
    PROBE(mSegments.GetSegmentInfo, segments, index, Needed(&mTime), Needed(&mTime), Needed(&mTime), Needed(&mHash));
    PROBE(mSegments.AcquireNodeID, segments, {hash.c_str(), {{nullptr, kInvalid}, {"", kUnknown}, {"{", kUnknown}}},
          Needed(&mSigned));
    PROBE(mSegments.GetNodeInfo, node, Needed(type), Needed(&mHash), Needed(&mUnsigned));
    PROBE(mSegments.GetNodeInputCount, node, Needed(&mSigned));
    PROBE(mSegments.AcquireInputNodeID, node, index, Optional(&mTime), Needed(&mSigned));
    PROBE(mSegments.GetNodeOperatorCount, node, Needed(&mSigned));
    PROBE(mSegments.AcquireOperatorNodeID, node, index, Needed(&mSigned));
    // The plus sign turns the lambda into a function pointer, so that Needed deduces a type that
    // can be null.
    PROBE(mSegments.IterateNodeProperties, node, Needed(+[](std::int32_t, const char*, const char*) { return 0; }), 0);
    PROBE(mSegments.GetNodeProperty, node, {"ClipNode::ClipSpeed", {{nullptr, kInvalid}, {"", kUnknown}}},
          Needed(&mText));
    PROBE(mSegments.GetParamCount, effect, Needed(&mSigned));
    PROBE(mSegments.GetParam, effect, Index(kInvalid, kUnknown), Time(), Needed(&param));
    PROBE(mSegments.GetNextKeyframeTime, effect, Index(kInvalid, kUnknown), Time(0, kOK, kSuiteResult_NoKeyframe),
          Needed(&mTime), Needed(&mUnsigned));
    PROBE(mSegments.MapNodeTime, node, Time(), Needed(&mTime));
    PROBE(mSegments.GetTimelineVideoProperties, mTimeline, Needed(&mRect), Needed(&mUnsigned), Needed(&mUnsigned),
          Needed(&mTime), Needed(&mUnsigned));
    PROBE(mSegments.AcquireNodeIDAtTime, segments, Time(0, kUnknown, kUnknown), Needed(&mSigned), Optional(&mTime));

    // Unlike the segment suite, this entry accepts an ID of zero, of nothing or of another kind;
    // in the argument after it, zero is refused and negative numbers pass.
    PROBE(mSmart.IterateSmartRenderSegments, Needed(+[](std::int64_t, const SmartRenderSegmentRecord*) {}), 0,
          ID(segmentsID, node.mGood, kOK, kOK), {1, {{0, kInvalid}, {-1, kOK}, {INT64_MIN, kOK}}}, Format(kOK));
}

TEST_F(BadInput, AnIndexEqualToItsCountNamesNothing)
{
    const WqSegmentsID segments = AcquireSegments();
    const WqNodeID clip = AcquireNode(kEffectFrame, "Clip");
    const WqNodeID effect = AcquireFirstOperator(kEffectFrame);
    WqParamRecord param;
    // A pair of calls on one list: mCount says how long it is and mAt asks for an item.
    // mPastTheEnd is the code for the first index beyond the last item.
    struct Case
    {
        const char* mName;
        std::function<WqResult(std::int32_t*)> mCount;
        std::function<WqResult(std::int32_t)> mAt;
        WqResult mPastTheEnd;
    };
    const Case cases[] = {
        {"segment", [&](auto* outCount) { return mSegments.GetSegmentCount(segments, outCount); },
         [&](std::int32_t inIndex) {
             return mSegments.GetSegmentInfo(segments, inIndex, &mTime, &mTime, &mTime, &mHash);
         },
         kUnknown},
        {"input", [&](auto* outCount) { return mSegments.GetNodeInputCount(clip, outCount); },
         [&](std::int32_t inIndex) { return mSegments.AcquireInputNodeID(clip, inIndex, nullptr, &mSigned); },
         kUnknown},
        {"operator", [&](auto* outCount) { return mSegments.GetNodeOperatorCount(clip, outCount); },
         [&](std::int32_t inIndex) { return mSegments.AcquireOperatorNodeID(clip, inIndex, &mSigned); }, kUnknown},
        {"parameter", [&](auto* outCount) { return mSegments.GetParamCount(effect, outCount); },
         [&](std::int32_t inIndex) { return mSegments.GetParam(effect, inIndex, 0, &param); }, kUnknown},
        {"pixel format", [&](auto* outCount) { return mClips.GetSupportedPixelFormatCount(mClipID, outCount); },
         [&](std::int32_t inIndex) { return mClips.GetSupportedPixelFormat(mClipID, inIndex, &mUnsigned); }, kInvalid},
        {"frame size", [&](auto* outCount) { return mClips.GetFrameSizeCount(mClipID, kSDKBGRA, outCount); },
         [&](std::int32_t inIndex) { return mClips.GetFrameSize(mClipID, kSDKBGRA, inIndex, &mUnsigned, &mUnsigned); },
         kInvalid}};
    for (const Case& one : cases)
    {
        std::int32_t count = 0;
        ASSERT_EQ(one.mCount(&count), kOK) << one.mName;
        // An empty list would make the check below ask for index -1 and expect success, so the
        // test stops here.
        ASSERT_GT(count, 0) << one.mName;
        EXPECT_EQ(one.mAt(count - 1), kOK) << one.mName;
        EXPECT_EQ(one.mAt(count), one.mPastTheEnd) << one.mName;
    }
}

TEST_F(BadInput, SequenceRenderSuite)
{
    const Arg timeline = ID(GetTimelineID(), mClipID, kInvalid);
    const Arg anyInstance = ID(mInstance->GetID(), mClipID, kOK, kOK);
    // Releasing a renderer that does not exist succeeds, so even the good value names nothing.
    // mClipID is among the bad ones, and the last check of the test shows that the clip outlived
    // being passed here.
    const Arg anyRenderer = ID(kNoSuchID, mClipID, kOK, kOK);
    PROBE(mSequences.CreateRenderer, anyInstance, Needed(&mNewRenderer), Time(Ticks(1)));
    PROBE(mSequences.ReleaseRenderer, anyInstance, anyRenderer);
    PROBE(mSequences.ReleaseTimelineRenderer, anyRenderer);
    PROBE(mSequences.CreateTimelineRenderer, timeline, Needed(&mNewRenderer));
    PROBE(mSequences.CreateTimelineRendererWithFrameRate, timeline, Time(Ticks(1)), Needed(&mNewRenderer));
    PROBE(mSequences.CreateTimelineRendererWithRenderName, timeline, Optional("name"), Needed(&mNewRenderer));

    WqRendererID good, withoutRate;
    mSequences.CreateTimelineRenderer(GetTimelineID(), &good);
    mSequences.CreateTimelineRendererWithFrameRate(GetTimelineID(), 0, &withoutRate);
    const Arg renderer = ID(good, mClipID, kThrown, kThrown);
    // A renderer can be created with a frame rate of 0, but rendering with it throws, so the
    // entries that render or queue a frame get this longer list.
    Arg rendering = renderer;
    rendering.mBad.push_back({withoutRate, kThrown});
    const PluginVistrelFrameCompletionProc onFrame = [](std::int32_t, void* ioAnswered, WqTime, ZpixHandle inFrame,
                                                        PluginVistrelFrameRecord*) { OnFrame(inFrame, ioAnswered, 0); };

    PROBE(mSequences.RenderFrame, rendering, Time(), Params(kFailed), kNegative, Needed(&mRecord));
    PROBE(mSequences.RenderFrameToPixelFormat, rendering, Time(), Params(kFailed), kNegative,
          {kSDKVUYA, {{kNoSuchFormat, kInvalid}, {0, kInvalid}, {kWqPixelFormat_V210_422_10u_601, kInvalid}}},
          Needed(&mRecord));
    PROBE(mSequences.GetStillFrameCount, renderer, Time(), Needed(&mUnsigned));
    PROBE(mSequences.PrefetchFrameWithParameters, renderer, Time(0, kThrown), Params());
    PROBE(mSequences.PrefetchFrame, renderer, Time(0, kThrown));
    PROBE(mSequences.IsPrefetchComplete, renderer, Time(0, kThrown), Needed(&mUnsigned));
    PROBE(mSequences.CancelAllRequests, renderer);
    PROBE(mSequences.SetFrameCompletionProc, renderer, Optional(onFrame), &mAnswered);
    // The probe above ends by setting a null callback on the good renderer. Unless it is set
    // again, QueueFrame could succeed without a signal and Call would wait for ever.
    mSequences.SetFrameCompletionProc(good, onFrame, &mAnswered);
    mCallsQueue = true;
    PROBE(mSequences.QueueFrame, rendering, Time(), Optional(&mUnsigned), Params(), kNegative, 0);

    mSequences.ReleaseTimelineRenderer(good);
    mSequences.ReleaseTimelineRenderer(withoutRate);
    EXPECT_EQ(mClips.GetClipFieldType(mClipID, &mUnsigned), kOK) << "a clip's ID was released as a renderer's";
}

TEST_F(BadInput, VideoSegmentRenderSuite)
{
    const WqNodeID media = AcquireNode(0, "Media");
    const Arg node = ID(AcquireNode(kDissolveFrame), AcquireSegments(), kInvalid);
    // The wrong kinds are nodes too, only of another type: a media node in place of a clip, and a
    // clip in place of a transition.
    const Arg clip = ID(AcquireNode(kEffectFrame, "Clip"), media, kInvalid);
    const Arg transition = ID(AcquireNode(kDissolveFrame, "Transition"), clip.mGood, kInvalid);
    const Arg timeline = ID(GetTimelineID(), mClipID, kInvalid);
    const Arg rate = Time(Ticks(1));
    const Arg size = Size(0, kOK, kOK);
    // A negative position is invalid, while a huge one leaves nothing to render and gives
    // kNoFrame. count below reuses the bad values with 1 as its good one.
    const Arg first = Index(kInvalid, kNoFrame);
    const Arg<std::int32_t> count{1, first.mBad};
    const Arg input = Optional(mInput);
    const Arg<const WqMediaFrameFormat*> form{
        &kMediaForm,
        {{nullptr, kInvalid}, {Keep<WqMediaFrameFormat>({kNoSuchFormat, -1, kHuge, 0, -1, kNegative, kHuge}), kOK}}};
    WqMediaFrameFormat answer;

    PROBE(mNodes.GetNodeFrameHash, timeline, node, Time(), Time(), rate, size, size, size, size, Params(),
          Needed(&mHash));
    // Probed again with real sizes. In the call above they are all zero, which is accepted, and
    // the timeline may not be 0. Here width, height and aspect are given and a timeline of 0 is
    // accepted, but a width of zero is now invalid and one of -1 throws.
    PROBE(mNodes.GetNodeFrameHash, 0, node, 0, 0, rate, {16, {{0, kInvalid}, {-1, kThrown}, {kHuge, kOK}}}, 12,
          Size(1, kInvalid, kOK), Size(1, kInvalid, kOK), &kSDKParams, &mHash);
    PROBE(mNodes.GetClipOperatorsFrameHash, timeline, clip, first, count, Time(), Time(), rate, size, size, size, size,
          input, Params(), Needed(&mHash));
    PROBE(mNodes.GetTransitionFrameHash, timeline, transition, Time(), Time(), rate, input, input, Params(),
          Needed(&mHash));
    PROBE(mNodes.GetMediaFrameFormat, mClip, Time(), form, Needed(&answer));
    PROBE(mNodes.GetMediaFrameHash, mClip, form, Time(), Needed(&mHash));
    PROBE(mNodes.CancelRender, {kNoSuchID, {{0, kInvalid}, {kNegative, kOK}}});
    PROBE(mNodes.QueryAsyncReadSupport, mClip, Needed(&mSigned));

    // From here on the entries answer through OnFrame, so every successful call is waited for,
    // including those with odd but accepted params.
    mCallsQueue = true;
    const Arg done = Needed(OnFrame);
    PROBE(mNodes.InitiateNodeRender, timeline, node, Time(), Time(), rate, size, size, size, size, Params(), done,
          &mAnswered, Needed(&mUnsigned));
    PROBE(mNodes.InitiateClipOperatorsRender, timeline, clip, first, count, Time(), Time(), rate, size, size, size,
          size, input, Params(), done, &mAnswered, Needed(&mUnsigned));
    PROBE(mNodes.InitiateTransitionRender, timeline, transition, Time(), Time(), rate, input, input, Params(), done,
          &mAnswered, Needed(&mUnsigned));
    PROBE(mNodes.QueueMediaFrame, mClip, form, Time(), done, &mAnswered, Needed(&mUnsigned));
}

TEST_F(BadInput, AcceleratedRenderInvocationSuite)
{
    // The plugin completes a render as soon as it is asked, which gives the queued probes below
    // their answer. The string is a local because renderer holds only its c_str().
    const std::string id =
        LoadScriptedRenderer({.mOnRender = ScriptedRendererPlugin::CompleteAtOnce})->mScript.mID.AsUTF8();
    const Arg<const char*> renderer{id.c_str(), {{nullptr, kInvalid}, {"", kUnknown}}};
    const Arg timeline = ID(GetTimelineID(), mClipID, kUnknown, kUnknown);
    WqAcceleratedRendererID good = 0;
    PROBE(mInvocation.GetCurrentAcceleratedRendererID, Needed(&mHash));
    PROBE(mInvocation.AcquireAcceleratedRendererID, renderer, timeline, Index(kOK, kOK), Needed(&good));
    PROBE(mInvocation.AcquireAcceleratedRendererIDWithRenderName, renderer, timeline, Index(kOK, kOK), Optional(""),
          Needed(&good));

    // good was filled in by the acquiring probes above, so it can be read only now; the number
    // after it is expected to name nothing.
    const Arg handle = ID(good, good + 1);
    PROBE(mInvocation.GetAcceleratedSegmentProperties, handle, Time(), Needed(&mTime), Optional(&mUnsigned), nullptr,
          nullptr);
    // The last argument points to the room in the buffer: 0 is too little for the result, 1 and
    // kHuge are enough, and a negative number is invalid.
    PROBE(mInvocation.GetAcceleratedSegmentProperties, good, 0, &mTime, nullptr, Needed(&mUnsigned),
          {Keep(1), {{nullptr, kInvalid}, {Keep(-1), kInvalid}, {Keep(0), kNoMemory}, {Keep(kHuge), kOK}}});
    // Called by hand, because no render is under way and so there is no successful cancel for
    // ProbeEntry to start from.
    for (const auto& [bad, code] : handle.mBad)
        EXPECT_EQ(mInvocation.CancelAcceleratedRender(bad, 1), code);
    EXPECT_EQ(mInvocation.CancelAcceleratedRender(good, 0), kInvalid);
    EXPECT_EQ(mInvocation.CancelAcceleratedRender(good, kNegative), kFailed);

    const auto onFrame = [](void* ioAnswered, std::uint32_t, ZpixHandle inFrame, std::int32_t) {
        OnFrame(inFrame, ioAnswered, 0);
    };
    const auto with = [&](void (*inChange)(AcceleratedRenderParams&)) {
        return Keep<AcceleratedRenderParams>({0, 16, 12, 1, 1, kSDKBGRA, 0, 0, 0, onFrame, &mAnswered, 0, 1}, inChange);
    };
    mCallsQueue = true;
    // Times at both extremes fail in the call itself. A negative width or a zero aspect term is
    // accepted, and since Call then waits, it still has to be answered.
    PROBE(mInvocation.InitiateAcceleratedRender, handle,
          {with(nullptr),
           {{nullptr, kInvalid},
            {with([](auto& io) { io.mTime = INT64_MIN; }), kFailed},
            {with([](auto& io) { io.mTime = INT64_MAX; }), kFailed},
            {with([](auto& io) { io.mWidth = kNegative; }), kOK},
            {with([](auto& io) { io.mAspectDenominator = 0; }), kOK},
            {with([](auto& io) { io.mPixelFormat = kNoSuchFormat; }), kUnsupported},
            {with([](auto& io) { io.mQuality = INT32_MIN; }), kOK}}});
    // Releasing succeeds without any callback, so Call has to stop waiting first.
    mCallsQueue = false;
    // Comes last, as it uses up the handle; the released ID then serves as the unknown one.
    PROBE(mInvocation.ReleaseAcceleratedRendererID, ID(good, good));
}

TEST_F(BadInput, LegacyCallbacks)
{
    const Arg clip = ID(mClipID, GetTimelineID(), kUnknown, kUnknown);
    const Arg time = Index(kOK, kOK);
    const Arg<const WqRect*> rect{&kSDKRect,
                                  {{nullptr, kInvalid},
                                   {Keep<WqRect>({}), kThrown},
                                   {Keep<WqRect>({kHuge, 0, kNegative, 12}), kThrown},
                                   {Keep<WqRect>({0, 0, kHuge, kHuge}), kThrown}}};
    const Arg<const WqPixelFormat*> formats{&kSDKBGRA, {{nullptr, kInvalid}, {&kNoSuchFormat, kThrown}}};
    const Arg count = Size(1, kThrown, kThrown);
    const Arg term = AspectTerm(kInvalid);

    PROBE(mLegacy.LegacyGetClipVideoBounds, clip, Needed(&mRect), Needed(&mUnsigned), Needed(&mUnsigned));
    PROBE(mLegacy.LegacyGetClipVideoFrame, time, Needed(&mFrame), rect, formats, count, term, term, clip);
    // Writes into the caller's image, which lives on until TearDown. A handle that holds null
    // throws here, where the host functions call it invalid.
    PROBE(mLegacy.LegacyGetClipVideoIntoZpix, time, {mInput, {{nullptr, kInvalid}, {Keep<Zpix*>(nullptr), kThrown}}},
          rect, Size(0, kOK, kOK), clip);
    // A timeline of zero is accepted, but any other ID that names no timeline throws.
    PROBE(mLegacy.LegacyGetTimelineFrame, ID(GetTimelineID(), mClipID, kOK, kThrown), time, Needed(&mFrame), rect,
          formats, count, term, term, 0);
}

} // namespace
} // namespace Testing
