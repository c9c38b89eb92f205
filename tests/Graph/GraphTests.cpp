/*
 * Checks that nodes and cutlists are filled first and read afterwards, and that their hashes
 * follow from their content. Frozen creates a TestNode, lets a callback fill it and makes it
 * immutable; Named goes through Frozen, and MakeCutlist keeps the same order for segments. A read
 * that needs the frozen state, or a write after the freeze, violates a contract on mMutable, which
 * two tests provoke on purpose. Times are given as bare tick counts, so that the expected values
 * can be worked out by hand.
 */
#include "Graph/LayerMotion.h"
#include "Graph/MutableCutlist.h"
#include "Graph/PropertyText.h"
#include "Graph/RenderableNodeCommonImpl.h"
#include "Support/Reports.h"

#include <gmock/gmock.h>

#include <new>

namespace Korv
{
namespace
{

using testing::ElementsAre;
using Testing::ViolatedContract;

const auto kKeyA = ImmutableString::CreateStatic("Test::A");
const auto kKeyB = ImmutableString::CreateStatic("Test::B");

constexpr TickTime Ticks(std::int64_t inTicks)
{
    return TickTime::TicksToTime(inTicks);
}

// A node whose flags and time transform a test sets directly, and which records the times it is
// asked to prefetch. PrefetchSelf appends to mPrefetched after the node was made immutable, so
// that record is not covered by the freeze.
class TestNode final : public OLT::Component<TestNode, RenderableNodeCommonImpl>
{
public:
    ImmutableString GetNodeType() const override { return ImmutableString::CreateDynamic("TestNode"); }
    Tavi::TimeTransformRef GetTimeTransform() const override { return mTransform; }
    NodeFlags ComputeNodeFlags() const override { return mFlags; }
    void PrefetchSelf(const FrameTime& inTime, const CutlistRenderParams&, PrefetchList&) override
    {
        mPrefetched.push_back(inTime);
    }

    NodeFlags mFlags;
    Tavi::TimeTransformRef mTransform;
    std::vector<FrameTime> mPrefetched;
};

// The callback is the one chance to add properties, inputs and operators. MakeImmutable has to
// come after it, because GetHash, GetNodeFlags and Prefetch refuse a node that is still mutable.
OLT::InterfaceRef<TestNode> Frozen(const std::function<void(TestNode&)>& inFill)
{
    const auto node = OLT::Create<TestNode>();
    inFill(*node);
    node->MakeImmutable();
    return node;
}

NodeRef Named(const std::string& inName, NodeFlags inFlags = {})
{
    // The name is stored as a hashed property, so nodes of different names differ in their hashes,
    // while two nodes that are both named "a" hash alike.
    return Frozen([&](TestNode& ioNode) {
        ioNode.SetProperty(kKeyA, inName);
        ioNode.mFlags = inFlags;
    });
}

// The arguments of one AddSegment call, in ticks. The node is shown from mStart up to but not
// including mEnd, and mOffset is the node's own time at mStart.
struct Piece
{
    std::int64_t mStart;
    std::int64_t mEnd;
    std::int64_t mOffset;
    NodeRef mNode;
};

CutlistRef MakeCutlist(const std::vector<Piece>& inPieces, std::string_view inName = {})
{
    const MutableCutlistRef cutlist = CreateMutableCutlist(ImmutableString::CreateDynamic(inName));
    for (const auto& [start, end, offset, node] : inPieces)
        cutlist->AddSegment(Ticks(start), Ticks(end), Ticks(offset), node);
    cutlist->MakeImmutable();
    return cutlist;
}

TEST(IdentityHash, LaysItsWordsOutAsAGuid)
{
    // The second word is split into two groups of 16 bits, 2 and 3. The third, 00000004, straddles
    // a dash as 0000-0004, and the fourth fills the last eight digits.
    EXPECT_EQ(HashValueToGuid({1, 2 * 65536 + 3, 4, 5}), Guid("00000001-0002-0003-0000-000400000005"));
}

TEST(IdentityHash, MixesARecordFieldByFieldWhateverItsPaddingHolds)
{
    // The named fields take 28 + 16 + 12 = 56 bytes. Were the record no larger than that, it would
    // have no padding and the test would prove nothing.
    static_assert(sizeof(MotionParams) > 7 * sizeof(float) + 2 * sizeof(double) + 3 * sizeof(std::int32_t),
                  "the record has padding");
    alignas(MotionParams) std::array<std::byte, sizeof(MotionParams)> zeros{}, ones;
    ones.fill(std::byte{0xFF});
    // There are no parentheses or braces after the type on purpose: with them the whole record
    // could be zeroed first, and both buffers would then hold the same padding.
    MotionParams* const overZeros = new (zeros.data()) MotionParams;
    MotionParams* const overOnes = new (ones.data()) MotionParams;
    overZeros->mScaleX = overOnes->mScaleX = 2;
    const Guid hash = IdentityHash("Test").Mix(*overZeros).ToGuid();
    EXPECT_EQ(IdentityHash("Test").Mix(*overOnes).ToGuid(), hash);
    // Rules out a hash that agrees above only because it ignores the fields.
    EXPECT_NE(IdentityHash("Test").Mix(MotionParams{}).ToGuid(), hash);
}

TEST(Node, HashesAlikeInEveryProcess)
{
    const auto node = Frozen([](TestNode& ioNode) {
        ioNode.SetProperty(kKeyB, std::string(500, 'x'));
        ioNode.AddInput(Ticks(7), Named("input"));
        ioNode.AddOperator(Named("operator"));
    });
    // Taken from another run. Stored previews are keyed by such hashes, so a change here orphans them.
    EXPECT_EQ(node->GetHash().AsUTF8(), "175f480c-39c7-b61c-d124-069b00000281");
}

TEST(Node, HashCoversHashedPropertiesInputsAndOperatorsInTheirOrder)
{
    const NodeRef a = Named("a"), b = Named("b");
    // Each fill differs from the others in one respect: the key, a null input against none, the
    // node or time of an input, or the order of two operators. A hash that leaves one of these out
    // makes two fills collide, and the insertion below then reports false.
    const std::function<void(TestNode&)> fills[] = {
        [](TestNode&) {},
        [](TestNode& ioNode) { ioNode.SetProperty(kKeyA, "1"); },
        [](TestNode& ioNode) { ioNode.SetProperty(kKeyB, "1"); },
        [](TestNode& ioNode) { ioNode.AddInput(kTime_Zero, nullptr); },
        [&](TestNode& ioNode) { ioNode.AddInput(kTime_Zero, a); },
        [&](TestNode& ioNode) { ioNode.AddInput(kTime_OneTick, a); },
        [&](TestNode& ioNode) { ioNode.AddOperator(a), ioNode.AddOperator(b); },
        [&](TestNode& ioNode) { ioNode.AddOperator(b), ioNode.AddOperator(a); },
    };
    std::set<Guid> hashes;
    for (const auto& fill : fills)
        EXPECT_TRUE(hashes.insert(Frozen(fill)->GetHash()).second);

    // Unlike operators, properties hash alike in whatever order they were set, and an unhashed
    // property leaves the hash of an empty node as it was.
    EXPECT_EQ(
        Frozen([](TestNode& ioNode) { ioNode.SetProperty(kKeyA, "1"), ioNode.SetProperty(kKeyB, "2"); })->GetHash(),
        Frozen([](TestNode& ioNode) { ioNode.SetProperty(kKeyB, "2"), ioNode.SetProperty(kKeyA, "1"); })->GetHash());
    EXPECT_EQ(Frozen([](TestNode& ioNode) { ioNode.SetProperty(kKeyA, "1", Hashed::No); })->GetHash(),
              Frozen(fills[0])->GetHash());
}

TEST(Node, APropertyKeepsItsFirstValueUntilErasedAndTheHashedOneWins)
{
    const auto node = Frozen([](TestNode& ioNode) {
        // A hashed value replaces an unhashed one, so "first" takes over here. "second" then finds
        // a hashed value in place and is dropped.
        ioNode.SetProperty(kKeyA, "unhashed", Hashed::No);
        for (const char* value : {"first", "second"})
            ioNode.SetProperty(kKeyA, value);
        // The empty value erases "first", which lets "second" in. Without that step "first" would
        // stay.
        for (const char* value : {"first", "", "second"})
            ioNode.SetProperty(kKeyB, value, Hashed::No);
    });
    NodePropertyMap properties;
    node->GetProperties(properties);
    EXPECT_EQ(properties, (NodePropertyMap{{kKeyA, "first"}, {kKeyB, "second"}}));
    std::string value = "untouched";
    EXPECT_EQ(node->GetProperty({}, value), kResultFail);
    EXPECT_EQ(value, "untouched");
}

TEST(Node, ACallInTheWrongStateThrowsAndChangesNothing)
{
    const auto node = OLT::Create<TestNode>();
    NodeRef found;
    PrefetchList prefetches;
    // Each reader has to fail on the contract itself, whose condition ViolatedContract returns as
    // text. The second list fails on the opposite condition, and there a repeated MakeImmutable
    // counts as a write.
    const std::function<void()> readers[] = {[&] { node->GetHash(); }, [&] { node->GetNodeFlags(); },
                                             [&] { GetNodeInput(node, 0); }, [&] { node->GetOperator(0, found); },
                                             [&] { node->Prefetch({}, {}, prefetches); }};
    for (const auto& read : readers)
        EXPECT_EQ(ViolatedContract(read), "!mMutable");

    node->MakeImmutable();
    const std::function<void()> writers[] = {[&] { node->SetProperty(kKeyA, "1"); },
                                             [&] { node->AddInput({}, nullptr); }, [&] { node->AddOperator(nullptr); },
                                             [&] { node->MakeImmutable(); }};
    for (const auto& write : writers)
        EXPECT_EQ(ViolatedContract(write), "mMutable");
    // The refused writes must have stopped before they stored anything, so neither the property
    // nor an input or operator is found.
    std::string value;
    EXPECT_EQ(node->GetProperty(kKeyA, value), kResultFail);
    EXPECT_EQ(node->GetInputCount() + node->GetOperatorCount(), 0u);
}

TEST(Node, PrefetchesItsInputsAtTheirOwnTimes)
{
    const auto input = Frozen([](TestNode&) {});
    const auto node = Frozen([&](TestNode& ioNode) {
        ioNode.AddInput(kTime_Zero, nullptr);
        ioNode.AddInput(Ticks(10), input);
        // An input's time is the node's time less the input's offset, doubled, plus 1 and held at
        // 12. So 15 gives (15 - 10) * 2 + 1 = 11, and 16 gives 13, which is held at 12. The null
        // input before it is passed over.
        ioNode.mTransform = Tavi::CreateTimeTransform(Ticks(1), 2, kTime_Zero, Ticks(12));
    });
    PrefetchList prefetches;
    node->Prefetch({Ticks(15), Ticks(16)}, {}, prefetches);
    EXPECT_THAT(input->mPrefetched, ElementsAre(FrameTime{Ticks(11), Ticks(12)}));
    EXPECT_THAT(node->mPrefetched, ElementsAre(FrameTime{Ticks(15), Ticks(16)}));
}

TEST(PropertyText, HasSixSignificantDigits)
{
    EXPECT_EQ(DoubleToUTF8String(1.0 / 3), "0.333333");
    EXPECT_EQ(DoubleToUTF8String(-1.23456789e-300), "-1.23457e-300");
    EXPECT_EQ(FloatToUTF8String(100), "100");
}

TEST(Cutlist, SortsTrimsAndMergesItsSegments)
{
    const NodeRef a = Named("a"), b = Named("b");
    const auto segment = [](std::int64_t inStart, std::int64_t inEnd, std::int64_t inOffset, const NodeRef& inNode) {
        return CutlistSegment{Ticks(inStart), Ticks(inEnd), Ticks(inOffset), inNode->GetHash()};
    };
    // Node a runs on from offset 5 at 0 to offset 15 at 10, so its two pieces merge. The piece of
    // b from 15 loses five ticks to a and starts at 20 with offset 5. The piece of a at 22 lies
    // wholly under b and vanishes. At 30 b would have to go on at offset 15, not 16, so that cut
    // stays. The empty piece at 60 is dropped, null node and all.
    const CutlistRef cutlist = MakeCutlist({{40, 50, 0, b},
                                            {10, 20, 15, a},
                                            {0, 10, 5, a},
                                            {15, 30, 0, b},
                                            {22, 25, 0, a},
                                            {30, 40, 16, b},
                                            {60, 60, 0, nullptr}});
    EXPECT_THAT(GetSegments(cutlist), ElementsAre(segment(0, 20, 5, a), segment(20, 30, 5, b), segment(30, 40, 16, b),
                                                  segment(40, 50, 0, b)));
    // The hash is taken from the merged segments and leaves the cutlist's name out.
    EXPECT_EQ(MakeCutlist({{0, 10, 5, a}, {10, 20, 15, a}}, "one")->GetHash(),
              MakeCutlist({{0, 20, 5, a}}, "other")->GetHash());
    EXPECT_NE(MakeCutlist({{0, 20, 6, a}})->GetHash(), MakeCutlist({{0, 20, 5, a}})->GetHash());
}

TEST(Cutlist, FindsTheNodeByTheEarlierFieldUpToTheEndsOfTime)
{
    const NodeRef a = Named("a"), b = Named("b");
    const std::int64_t most = kTime_Max.GetTicks();
    // The node's time is the time less the segment's start plus its offset. It may pass kTime_Max:
    // for most - 1 in the second segment it is most - 1 - 20 + most = 2 * most - 21.
    const CutlistRef cutlist = MakeCutlist({{-most, 10, 0, a}, {20, most, most, b}});
    const struct
    {
        FrameTime mTime;
        NodeRef mNode;
        // In the first case the fields lie at 10 and 9. Tick 10 is already past the end of a, so
        // the node is found by the earlier field at 9, and both fields are then mapped through
        // that segment.
        FrameTime mNodeTime;
    } cases[] = {{{Ticks(10), Ticks(9)}, a, {Ticks(most + 10), Ticks(most + 9)}},
                 {FrameTime::Progressive(Ticks(10)), nullptr, {}},
                 {FrameTime::Progressive(Ticks(most - 1)), b, FrameTime::Progressive(Ticks(2 * most - 21))},
                 {FrameTime::Progressive(kTime_Max), nullptr, {}},
                 {FrameTime::Progressive(kTime_Invalid), nullptr, {}}};
    for (const auto& [time, expectedNode, expectedTime] : cases)
    {
        // Starts as a node, so that a gap has to clear it. A gap, the end of time and an invalid
        // time all count as success with no node.
        NodeRef node = a;
        FrameTime nodeTime;
        EXPECT_EQ(cutlist->GetNodeAtTime(time, node, nodeTime), kResultOK);
        EXPECT_TRUE(node == expectedNode);
        EXPECT_EQ(nodeTime, expectedTime);
    }
}

TEST(Cutlist, GapsAndStillNodesAreItsStillRanges)
{
    const auto info = OLT::Require<Tavi::IRenderableExtendedStillInfo>(
        MakeCutlist({{10, 20, 0, Named("moving")}, {30, 40, 0, Named("still", kNodeFlags_StillContent)}}));
    Tavi::TimeRangeList ranges;
    info->GetStillRanges(Ticks(5), kTime_Max, ranges);
    // The first range is cut to the start asked for. The gap up to 30 and the still node after it
    // stay two ranges although they touch.
    EXPECT_THAT(ranges, ElementsAre(TimeRange{Ticks(5), Ticks(10)}, TimeRange{Ticks(20), Ticks(30)},
                                    TimeRange{Ticks(30), Ticks(40)}, TimeRange{Ticks(40), kTime_Max}));
    TimeRange range;
    info->GetStillRangeAtTime(Ticks(25), range);
    EXPECT_EQ(range, ranges[1]);
    // Inside moving content the answer is an empty range at the time asked for.
    info->GetStillRangeAtTime(Ticks(15), range);
    EXPECT_EQ(range, (TimeRange{Ticks(15), Ticks(15)}));
}

TEST(Cutlist, IsEitherBuiltOrRead)
{
    const MutableCutlistRef cutlist = CreateMutableCutlist({});
    const CutlistRef reader = cutlist;
    EXPECT_EQ(ViolatedContract([&] { reader->GetHash(); }), "!mMutable");
    // A null node is refused for a range that has a length, and the refusal leaves the cutlist
    // mutable.
    EXPECT_THROW(cutlist->AddSegment(kTime_Zero, kTime_Max, kTime_Zero, nullptr), OLT::NullInterfaceException);
    // A reader can be turned back into a mutable reference only until the freeze; after it the
    // conversion gives null.
    EXPECT_TRUE(MutableCutlistRef(reader));

    cutlist->MakeImmutable();
    EXPECT_FALSE(MutableCutlistRef(reader));
    EXPECT_EQ(ViolatedContract([&] { cutlist->MakeImmutable(); }), "mMutable");
    EXPECT_EQ(ViolatedContract([&] { cutlist->AddSegment(kTime_Zero, kTime_Max, kTime_Zero, Named("late")); }),
              "mMutable");
    EXPECT_EQ(reader->GetSegmentCount(), 0u);
}

} // namespace
} // namespace Korv
