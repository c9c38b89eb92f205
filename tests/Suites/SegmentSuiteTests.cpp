/*
 * Tests the function tables through which plug-ins walk a timeline's segments and nodes and render
 * parts of them. The usual path is to acquire an ID for the segments of a timeline, from it an ID
 * for the node at a time, and then to read the node's properties or start a render whose answer a
 * NodeAnswer receives. IDs keep their objects alive until they are released or the library shuts
 * down, after which they are unknown. Further tests cover which versions register, how much the
 * calls write into a caller's buffers, and how renders end that are cancelled or still queued.
 */
#include "SuiteFixture.h"

#include "Dravik/ImporterHost.h"
#include "Graph/MutableCutlist.h"
#include "Graph/RenderableNodeCommonImpl.h"
#include "Korv/Vistrel.h"
#include "KorvFoundation/Executors.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/Zpix.h"
#include "Suites/Suites.h"
#include "Ulvane/TimelineSuiteObject.h"

#include <cstring>
#include <thread>

namespace Testing
{
namespace
{

using SegmentSuite = SuiteFixture;

// Turns the raw bytes of a suite's ID into a Guid, which can be compared.
Guid ToGuid(const wqPluginID& inID)
{
    return Guid::FromBytes(std::to_array(inID.mBytes));
}

/// A node of a kind that the library does not know, with a type name as long as the test wants.
class NamedNode final : public OLT::Component<NamedNode, RenderableNodeCommonImpl>
{
public:
    // inLength does not count the terminating zero, which the caller's buffer must have room for
    // as well.
    explicit NamedNode(std::size_t inLength) : mType(ImmutableString::CreateDynamic(std::string(inLength, 'n'))) {}

    ImmutableString GetNodeType() const override { return mType; }

private:
    const ImmutableString mType;
};

/// A timeline of one segment, whatever is asked.
class OneSegmentTimeline final : public OLT::Component<OneSegmentTimeline, Tavi::IRenderableCutlistProvider>
{
public:
    explicit OneSegmentTimeline(const NodeRef& inNode) : mCutlist(CreateMutableCutlist({}))
    {
        // The segment has to be added before the cutlist is made immutable, which happens here
        // once and for all callers.
        mCutlist->AddSegment(kTime_Zero, kTime_OneSecond, kTime_Zero, inNode);
        mCutlist->MakeImmutable();
    }

    // All three requests ignore their arguments and return the same cutlist, so previews play no
    // part in the test.
    Tavi::CutlistRef GetCutlist(const ImmutableString&, bool) override { return mCutlist; }
    Tavi::CutlistRef GetCutlistWithPreviews(const ImmutableString&, bool) override { return mCutlist; }
    Tavi::CutlistRef GetCutlistWithFinalPreviews(const ImmutableString&, bool) override { return mCutlist; }

private:
    const MutableCutlistRef mCutlist;
};

// Uses no fixture, because the suites must be taken by others before the library starts.
TEST(SuiteRegistration, OnlyTheHighestVersionOfASuiteCanFailTheStartUp)
{
    const int foreign = 0;
    PelloraSupport::Initialize();
    // An older version of one suite and version 5 of another are occupied in advance. The address
    // of a local integer stands in for a table, as it is compared and not called.
    PelloraSupport::RegisterSuite(kClipRenderSuiteName, 1, &foreign);
    PelloraSupport::RegisterSuite(kVideoSegmentSuiteName, 5, &foreign);
    EXPECT_EQ(ViolatedContract([] { Vistrel::Initialize(); }), "pelerr == kVxNoError");

    // Shows how far the start had come: the roll and crawl suite was registered before the
    // violated contract, the smart rendering suite was not. The occupied version 1 did no harm to
    // versions 2 and 3 of the clip suite, which share a table.
    EXPECT_TRUE(PelloraSupport::GetSuite(kRollCrawlSuiteName, 1));
    EXPECT_FALSE(PelloraSupport::GetSuite(kSmartRenderingSuiteName, 1));
    EXPECT_EQ(PelloraSupport::GetSuite(kClipRenderSuiteName, 2), PelloraSupport::GetSuite(kClipRenderSuiteName, 3));
    EXPECT_FALSE(PelloraSupport::GetSuite(kSequenceRenderSuiteName, 1));
}

/// The versions that the SDK's headers say each table serves, from the oldest.
struct ServedVersions
{
    // Both ends of the range are served; the test asks for one version below and one above it and
    // must get nothing.
    const char* mName;
    std::int32_t mOldest;
    std::int32_t mNewest;
};

TEST_F(SegmentSuite, EachSuiteServesOneTableForEveryVersionThatItsHeaderLists)
{
    constexpr ServedVersions kSuites[] = {
        {kStockImageSuiteName, 1, kStockImageSuiteVersion},
        {kClipRenderSuiteName, 1, kClipRenderSuiteVersion},
        {kSequenceRenderSuiteName, 2, kSequenceRenderSuiteVersion},
        {kRollCrawlSuiteName, 1, kRollCrawlSuiteVersion},
        {kVideoSegmentSuiteName, 2, kVideoSegmentSuiteVersion},
        {kVideoSegmentRenderSuiteName, 3, kVideoSegmentRenderSuiteVersion},
        {kAcceleratedRenderInvocationSuiteName, 1, kAcceleratedRenderInvocationSuiteVersion},
        {kSmartRenderingSuiteName, 1, kSmartRenderingSuiteVersion}};
    for (const ServedVersions& suite : kSuites)
    {
        const void* const newest = GetPluginSuitePtr()->GetSuite(suite.mName, suite.mNewest);
        EXPECT_TRUE(newest) << suite.mName;
        // Comparing pointers shows that an older version is the same table and not a copy of it.
        for (std::int32_t version = suite.mOldest; version < suite.mNewest; ++version)
            EXPECT_EQ(GetPluginSuitePtr()->GetSuite(suite.mName, version), newest) << suite.mName << " " << version;
        EXPECT_FALSE(GetPluginSuitePtr()->GetSuite(suite.mName, suite.mOldest - 1)) << suite.mName;
        EXPECT_FALSE(GetPluginSuitePtr()->GetSuite(suite.mName, suite.mNewest + 1)) << suite.mName;
    }
}

TEST_F(SegmentSuite, EntriesDuringAndAfterShutdownFindNoID)
{
    const std::string rendererID = LoadRendererPlugin("PassThroughRenderer").AsUTF8();
    const WqNodeID node = AcquireNode(0);
    std::atomic<int> calls = 0;
    // Starts a thread that acquires and releases IDs until a call fails, and then requires the
    // failure to be an unknown ID. The functions are copied into the thread, while calls is shared
    // by reference so that both threads count together.
    const auto untilUnknown = [&](auto inAcquire, auto inRelease) {
        return std::jthread([=, &calls] {
            WqResult result = kSuiteResult_Success;
            // Each pass adds to the count and wakes the waiting test, also the last one that
            // fails.
            for (std::int32_t id; result == kSuiteResult_Success; ++calls, calls.notify_all())
                if ((result = inAcquire(&id)) == kSuiteResult_Success)
                    result = inRelease(id);
            EXPECT_EQ(result, kSuiteResult_UnknownID);
        });
    };
    {
        const auto segments =
            untilUnknown([&](auto* out) { return mSegments.AcquireInputNodeID(node, 0, nullptr, out); },
                         mSegments.ReleaseVideoNodeID);
        const auto renderers = untilUnknown(
            [&](auto* out) {
                return mInvocation.AcquireAcceleratedRendererID(rendererID.c_str(), GetTimelineID(), 0, out);
            },
            mInvocation.ReleaseAcceleratedRendererID);
        // Waits for 200 passes of the two threads together, so that the shutdown falls into
        // running traffic. wait() sleeps only while the count still equals the value seen, so a
        // pass in between is not missed.
        for (int seen; (seen = calls) < 200;)
            calls.wait(seen);
        // The two threads are joined at the end of this block, so the checks below begin after
        // both have met the unknown ID.
        ShutDownForGood();
    }

    wqPluginID hash;
    WqTime end;
    EXPECT_FALSE(Dravik::IsRunning());
    EXPECT_EQ(mInvocation.GetAcceleratedSegmentProperties(1, 0, &end, nullptr, nullptr, nullptr),
              kSuiteResult_UnknownID);
    // The node was acquired before the shutdown and not released here; its ID has to be unknown
    // all the same.
    EXPECT_EQ(mNodes.GetNodeFrameHash(0, node, 0, 0, Ticks(1), 16, 12, 1, 1, &kSDKParams, &hash),
              kSuiteResult_UnknownID);

    // After a new start the numbering begins at 1 again. The shutdown that follows belongs to this
    // start.
    Vistrel::Initialize();
    EXPECT_EQ(AcquireSegments(), 1);
    Vistrel::Shutdown();
}

TEST_F(SegmentSuite, ANodeTypeIsWrittenOnlyWhenItFitsTheBufferWithItsEnd)
{
    // A name one shorter than the buffer fits together with its terminating zero. A name as long
    // as the buffer would lose the zero, so it has to be refused as a whole.
    for (const auto& [length, expected] : {std::pair<std::size_t, WqResult>(kWqNodeTypeSize - 1, kSuiteResult_Success),
                                           {kWqNodeTypeSize, kSuiteResult_OutOfMemory}})
    {
        const auto node = OLT::Create<NamedNode>(length);
        // The node is finished before a cutlist takes it in.
        node->MakeImmutable();
        const TimelineSuiteObjectRef timeline = CreateTimelineSuiteObject();
        timeline->SetCutlistProvider(OLT::Create<OneSegmentTimeline>(node), kFrameRate_Video25);
        // Gives the timeline an ID for as long as this object lives, so it must outlast the calls
        // that use it.
        const CallbackInstanceID timelineID(timeline);

        WqSegmentsID segments = 0;
        WqNodeID nodeID = 0;
        ASSERT_EQ(mSegments.AcquireVideoSegmentsID(timelineID.Get(), &segments), kSuiteResult_Success);
        ASSERT_EQ(mSegments.AcquireNodeIDAtTime(segments, 0, &nodeID, nullptr), kSuiteResult_Success);

        // One byte more than the buffer holds shows whether anything was written past its end.
        std::string type(kWqNodeTypeSize + 1, '.');
        wqPluginID hash;
        std::uint32_t flags = 0;
        EXPECT_EQ(mSegments.GetNodeInfo(nodeID, type.data(), &hash, &flags), expected) << length;
        // With the shorter name the buffer is filled exactly, zero included, and one dot remains.
        // When the call fails nothing may be written, and all the dots remain.
        const std::string written = expected == kSuiteResult_Success ? std::string(length, 'n') + '\0' : "";
        EXPECT_EQ(type, written + std::string(type.size() - written.size(), '.')) << length;
        mSegments.ReleaseVideoNodeID(nodeID);
        mSegments.ReleaseVideoSegmentsID(segments);
    }
}

TEST_F(SegmentSuite, AnIDKeepsWhatItNamesWhateverHappensToTheTimeline)
{
    const WqSegmentsID before = AcquireSegments();
    const WqSegmentsID again = AcquireSegments();
    EXPECT_EQ(mSegments.ReleaseVideoSegmentsID(again), kSuiteResult_Success);
    // The number of a released ID is not handed out again at once, so a stale ID cannot suddenly
    // name something new.
    EXPECT_GT(AcquireSegments(), again);
    // The timeline now shows an empty sequence, but the segments behind the first ID still
    // describe the old one.
    UseSequence(Stack({}));

    WqNodeID node;
    WqTime nodeTime;
    // A time in a gap has no node, which is reported as an unknown ID and not as success with an
    // empty one.
    EXPECT_EQ(mSegments.AcquireNodeIDAtTime(before, Ticks(kGapFrame), &node, nullptr), kSuiteResult_UnknownID);
    ASSERT_EQ(mSegments.AcquireNodeIDAtTime(before, Ticks(kPlainFrame), &node, &nodeTime), kSuiteResult_Success);
    NodeAnswer answer;
    std::uint32_t request;
    // Passes 0 for the timeline: the node's ID is enough to render it.
    ASSERT_EQ(mNodes.InitiateNodeRender(0, node, Ticks(kPlainFrame), nodeTime, Ticks(1), 16, 12, 1, 1, &kSDKParams,
                                        NodeAnswer::Receive, &answer, &request),
              kSuiteResult_Success);
    EXPECT_EQ(ReadNumbers(answer.GetFrame()), "7");
}

TEST_F(SegmentSuite, TheThreeWaysToAcquireSegmentsDifferInTheirPreviews)
{
    const Guid edited = mSequence->GetCutlist({}, true)->GetHash();
    // One draft and one final preview at different places make the three kinds of cutlist differ:
    // without previews, with previews, and with final ones.
    mSequence->AddPreview(edited, {Frames(0), Frames(2)}, ColorMedia(kRed), Host::PreviewGrade::Draft);
    mSequence->AddPreview(edited, {Frames(4), Frames(6)}, ColorMedia(kBlue), Host::PreviewGrade::Final);
    // Generic, because it takes each of the three acquiring functions in turn; the hash tells
    // which cutlist the ID stands for.
    const auto hashOf = [&](auto inAcquire) {
        WqSegmentsID segments = 0;
        wqPluginID hash{};
        inAcquire(GetTimelineID(), &segments);
        mSegments.GetVideoSegmentsHash(segments, &hash);
        return ToGuid(hash);
    };
    const std::vector hashes{hashOf(mSegments.AcquireVideoSegmentsID), hashOf(mSegments.AcquireVideoSegmentsID2),
                             hashOf(mSegments.AcquireVideoSegmentsID3)};
    EXPECT_THAT(hashes, ElementsAre(edited, mSequence->GetCutlistWithPreviews({}, true)->GetHash(),
                                    mSequence->GetCutlistWithFinalPreviews({}, true)->GetHash()));
    // Guards the comparison above, which would prove nothing if the three cutlists were equal.
    EXPECT_EQ(std::set(hashes.begin(), hashes.end()).size(), 3u);
}

TEST_F(SegmentSuite, PropertiesAndTimesLeadFromAClipToItsMedia)
{
    UseSequence(Stack({{.mMedia = NumberedMedia(), .mDuration = Frames(4), .mSpeed = 3}}));
    const WqNodeID media = AcquireNode(kPlainFrame, "Media");
    char* text = nullptr;
    ASSERT_EQ(mSegments.GetNodeProperty(media, "MediaNode::ClipID", &text), kSuiteResult_Success);
    // The property comes as text in memory that the host allocated for the caller, so it is read
    // first and then given back.
    const WqClipID clip = std::stoi(text);
    mHost.DisposePtr(text);

    WqTime time = 0;
    ZpixHandle frame = nullptr;
    // At triple speed frame 2 of the sequence is frame 6 of the medium, which the render through
    // the clip's ID confirms.
    mSegments.MapNodeTime(AcquireNode(kPlainFrame, "Clip"), Ticks(kPlainFrame), &time);
    mClips.RenderFrame(clip, &time, &kClipForm, 1, true, &frame);
    EXPECT_EQ(ReadNumbers(TakeFrame(frame)), "6");
    // A time before the start of the medium is held at 0.
    mSegments.MapNodeTime(media, -5, &time);
    EXPECT_EQ(time, 0);

    // Static, so that the lambda needs no capture and can be passed as a plain function pointer.
    static int sCalls = 0;
    // Adds the context to the sum and returns it; a result other than zero ends the walk. A total
    // of 7 therefore means exactly one call, and stopping early is still a success.
    const auto stopAtOnce = [](std::int32_t inContext, const char*, const char*) { return sCalls += inContext; };
    EXPECT_EQ(mSegments.IterateNodeProperties(media, stopAtOnce, 7), kSuiteResult_Success);
    EXPECT_EQ(sCalls, 7);
}

TEST_F(SegmentSuite, AParameterFillsOnlyTheBytesOfItsType)
{
    struct Case
    {
        Quor::ParameterRef mParameter;
        std::int32_t mType;
        std::string mBytes;
    };
    // Takes the expected bytes from the value itself, so they have the width of its type.
    const auto plain = []<class Value>(Value inValue, std::int32_t inType) {
        return Case{Host::CreateParameter<Value>(inValue), inType, {reinterpret_cast<char*>(&inValue), sizeof inValue}};
    };
    // Signed and unsigned types of one width share a type code, so the values include some that
    // only one of the two can hold, such as 200 in a byte. A string arrives as UTF-16 with its
    // end: two characters and the terminator make 6 bytes. Binary data gets no terminator.
    const Case cases[] = {
        plain(char{-3}, 1),
        plain(std::uint8_t{200}, 1),
        plain(std::int16_t{-300}, 2),
        plain(std::uint16_t{60000}, 2),
        plain(-70000, 3),
        plain(4'000'000'000u, 3),
        plain(-kWqTime_Max, 4),
        plain(std::uint64_t{1} << 63, 4),
        plain(1.5f, 5),
        plain(-2.25, 6),
        plain(true, 7),
        plain(Tavi::KeyframePoint{0.25, 4}, 8),
        {Host::CreateParameter<Guid>(Guid("30313233-3435-3637-3839-616263646566")), 9, "0123456789abcdef"},
        {Host::CreateParameter<std::u16string>(std::u16string(u"ab")), 10, {"a\0b\0\0\0", 6}},
        {Host::CreateParameter<Tavi::BinaryData>(Tavi::BinaryData("xyz", 3)), 10, "xyz"}};

    Host::Effect effect = Host::ColorEffect({});
    // The parameters of a real effect are replaced by the cases, so the index of a parameter is
    // the index of its case.
    effect.mParameters.clear();
    for (const Case& one : cases)
        effect.mParameters.push_back(one.mParameter);
    UseSequence(Stack({{.mMedia = NumberedMedia(), .mDuration = Frames(1), .mEffects = {effect}}}));
    const WqNodeID node = AcquireFirstOperator(0);

    for (std::int32_t index = 0; const Case& one : cases)
    {
        WqParamRecord record;
        // Filled with dots beforehand, so that bytes the call did not write can be told from zeros
        // that it did.
        std::memset(&record, '.', sizeof record);
        ASSERT_EQ(mSegments.GetParam(node, index++, 0, &record), kSuiteResult_Success);
        EXPECT_EQ(+record.mType, one.mType) << index;
        if (one.mType == kWqParamType_Block)
        {
            // A block lies outside the record, in memory that the caller has to give back to the
            // host.
            EXPECT_EQ(std::string(static_cast<char*>(record.mValue.mBlock), one.mBytes.size()), one.mBytes);
            mHost.DisposePtr(record.mValue.mBlock);
        }
        else
            EXPECT_EQ(std::string(reinterpret_cast<char*>(&record.mValue), 16),
                      one.mBytes + std::string(16 - one.mBytes.size(), '.'));
    }
}

class SegmentRenderSuite : public SuiteFixture
{
protected:
    // Handles are plain values that release nothing by themselves, so the two input frames are
    // disposed of here.
    ~SegmentRenderSuite() override
    {
        mHost.mZpix->Dispose(mBlack);
        mHost.mZpix->Dispose(mWhite);
    }

    // Runs inCount effects of the clip from index inFirst on, over inInput or, when that is null,
    // over the clip's own frame. The request's ID goes to mRequestID, where the next run
    // overwrites it.
    WqResult RunOperators(WqNodeID inNode, std::int32_t inFirst, std::int32_t inCount, ZpixHandle inInput,
                          NodeAnswer& outAnswer)
    {
        return mNodes.InitiateClipOperatorsRender(GetTimelineID(), inNode, inFirst, inCount, 0, 0, Ticks(1), 0, 0, 0, 0,
                                                  inInput, &kSDKParams, NodeAnswer::Receive, &outAnswer, &mRequestID);
    }

    const ZpixHandle mBlack = Nilo::NewZpixFromVideoFrame(MakeFrame(16, 12, kBlack));
    const ZpixHandle mWhite = Nilo::NewZpixFromVideoFrame(MakeFrame(16, 12, kWhite));
    std::uint32_t mRequestID = 0;
};

TEST_F(SegmentRenderSuite, ARunOfEffectsAppliesToTheGivenFrameOrTheClipsOwn)
{
    UseSequence(
        Stack({{.mMedia = ColorMedia(Grey(100)),
                .mDuration = Frames(1),
                .mEffects = {Host::ColorEffect({.mBrightness = 10}), Host::ColorEffect({.mBrightness = 20})}}}));
    const WqNodeID clip = AcquireNode(0, "Clip");
    // Brightness adds its percentage of 255: 10 is 25.5 and 20 is 51. The clip's grey 100 becomes
    // 126 with the first effect, black becomes 77 with both and 51 with the second alone. A count
    // of 0 returns the clip's frame as it is.
    for (const auto& [first, count, input, level] :
         {std::tuple(0, 0, ZpixHandle(), 100), {0, 1, nullptr, 126}, {0, 2, mBlack, 77}, {1, 1, mBlack, 51}})
    {
        NodeAnswer answer;
        ASSERT_EQ(RunOperators(clip, first, count, input, answer), kSuiteResult_Success);
        EXPECT_TRUE(Shows(answer.GetFrame(), Grey(level))) << first << " + " << count;
    }
    // The effects must draw into a new frame, as the input still belongs to the caller.
    EXPECT_TRUE(Shows(Nilo::GetZpixHandFrameMapping(mBlack), kBlack));

    NodeAnswer none;
    // A run that starts at the second effect needs an input, since the clip's own frame has not
    // been through the first.
    EXPECT_EQ(RunOperators(clip, 1, 1, nullptr, none), kSuiteResult_InvalidParameter);
    // The clip has two effects, so two from index 1 on reach past the end. The request is accepted
    // as to its form but gives no frame.
    EXPECT_EQ(RunOperators(clip, 1, 2, mBlack, none), kSuiteResult_NoFrameRendered);
    EXPECT_EQ(RunOperators(AcquireNode(0, "Media"), 0, 0, mBlack, none), kSuiteResult_InvalidParameter);
}

TEST_F(SegmentRenderSuite, ATransitionJoinsTheGivenFramesUnderAHashThatNeverRepeats)
{
    const WqNodeID transition = AcquireNode(kDissolveFrame, "Transition");
    NodeAnswer answer;
    ASSERT_EQ(mNodes.InitiateTransitionRender(GetTimelineID(), transition, Ticks(9), Ticks(1), Ticks(1), mBlack, mWhite,
                                              &kSDKParams, NodeAnswer::Receive, &answer, &mRequestID),
              kSuiteResult_Success);
    // The dissolve runs from frame 8 to 12, so frame 9 is a quarter of the way from black to
    // white: 255 / 4 = 63.75, rounded to 64.
    EXPECT_TRUE(Shows(answer.GetFrame(), Grey(64)));

    // Two calls with the same arguments must give different hashes, so neither can be used to find
    // an earlier result in the cache.
    wqPluginID hashes[2];
    for (wqPluginID& hash : hashes)
        mNodes.GetTransitionFrameHash(GetTimelineID(), transition, 0, 0, Ticks(1), mBlack, mWhite, &kSDKParams, &hash);
    EXPECT_NE(ToGuid(hashes[0]), ToGuid(hashes[1]));
}

TEST_F(SegmentRenderSuite, ANodesHashIsTheKeyOfItsRenderedFrame)
{
    const WqNodeID node = AcquireNode(kPlainFrame);
    wqPluginID hash;
    NodeAnswer answer;
    // Sequence time 3 goes with node time 8, because the clip starts at source frame 5; the
    // rendered number confirms it.
    mNodes.GetNodeFrameHash(GetTimelineID(), node, Ticks(3), Ticks(8), Ticks(1), 0, 0, 0, 0, &kSDKParams, &hash);
    // Asking for the hash must not render anything. The same key finds the frame only after the
    // render below.
    EXPECT_FALSE(Nilo::SharedVideoFrameCache::RetrieveFromCache(ToGuid(hash)));
    mNodes.InitiateNodeRender(GetTimelineID(), node, Ticks(3), Ticks(8), Ticks(1), 0, 0, 0, 0, &kSDKParams,
                              NodeAnswer::Receive, &answer, &mRequestID);
    EXPECT_EQ(ReadNumbers(answer.GetFrame()), "8");
    EXPECT_EQ(ReadNumbers(Nilo::SharedVideoFrameCache::RetrieveFromCache(ToGuid(hash))), "8");
}

TEST_F(SegmentRenderSuite, AListOfFormatsIsReadUpToTheLimitOfItsSuite)
{
    // Holds one format more than the larger limit, so that even the count that must be refused
    // stays within the memory it describes.
    const std::vector<WqPixelFormat> formats(kWqMostSegmentFormats + 1, kSDKBGRA);
    WqSegmentRenderParams params = kSDKParams;
    params.mPixelFormats = formats.data();
    const WqNodeID node = AcquireNode(kPlainFrame);
    WqRendererID renderer = 0;
    ASSERT_EQ(mSequences.CreateTimelineRenderer(GetTimelineID(), &renderer), kSuiteResult_Success);

    using Case = std::tuple<std::int32_t, WqResult, WqResult>;
    // The sequence suite has the smaller limit. A count just above it is refused there but
    // accepted for a node, and one above the node's own limit is refused by both.
    for (const auto& [count, nodeResult, sequenceResult] :
         {Case(kWqMostSequenceFormats, kSuiteResult_Success, kSuiteResult_Success),
          {kWqMostSequenceFormats + 1, kSuiteResult_Success, kSuiteResult_UnsupportedFormat},
          {kWqMostSegmentFormats, kSuiteResult_Success, kSuiteResult_UnsupportedFormat},
          {kWqMostSegmentFormats + 1, kSuiteResult_UnsupportedFormat, kSuiteResult_UnsupportedFormat}})
    {
        params.mPixelFormatCount = count;
        wqPluginID hash;
        EXPECT_EQ(mNodes.GetNodeFrameHash(GetTimelineID(), node, Ticks(kPlainFrame), Ticks(kPlainFrame), Ticks(1), 16,
                                          12, 1, 1, &params, &hash),
                  nodeResult)
            << count;
        PluginVistrelFrameRecord record{};
        EXPECT_EQ(mSequences.RenderFrame(renderer, Ticks(kPlainFrame), &params, 0, &record), sequenceResult) << count;
        // A refused request must leave the record without a frame, which ReadNumbers reports as
        // "no frame".
        EXPECT_EQ(ReadNumbers(TakeFrame(record.mFrame)), sequenceResult == kSuiteResult_Success ? "7" : "no frame")
            << count;
    }
    mSequences.ReleaseTimelineRenderer(renderer);
}

TEST_F(SegmentRenderSuite, ARenderStillQueuedAtShutdownCompletesWithoutAFrame)
{
    // The queue no longer runs work by itself, so the render is certain to be waiting when the
    // shutdown comes.
    MakeManual(sNormalPriorityRenderQueue);
    NodeAnswer answer;
    ASSERT_EQ(RunOperators(AcquireNode(0, "Clip"), 0, 0, nullptr, answer), kSuiteResult_Success);
    ShutDownForGood();
    // The client must be called even though the render never ran, or a plug-in would wait for it
    // for good.
    EXPECT_EQ(answer.GetStatus(), kSuiteResult_NoFrameRendered);
    EXPECT_FALSE(answer.GetFrame());
}

TEST_F(SegmentRenderSuite, ACancelledRenderCompletesWithoutAFrame)
{
    MakeManual(sNormalPriorityRenderQueue);
    NodeAnswer answer;
    ASSERT_EQ(RunOperators(AcquireNode(0, "Clip"), 0, 0, nullptr, answer), kSuiteResult_Success);
    // Uses the ID that RunOperators stored. The render has not begun, so cancelling alone must
    // bring about the completion.
    mNodes.CancelRender(mRequestID);
    EXPECT_EQ(answer.GetStatus(), kSuiteResult_NoFrameRendered);
    EXPECT_FALSE(answer.GetFrame());
}

} // namespace
} // namespace Testing
