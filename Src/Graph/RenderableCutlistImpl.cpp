/*
 * Holds the segments of a cutlist, first as a list being built and then as a frozen, searchable
 * one. Segments may be added in any order; MakeImmutable sorts them, cuts away overlaps, joins
 * runs and derives the hash and the still ranges. Lookups by time, index or hash need that step
 * first, and additions must come before it. A segment names its node by hash, and a map leads from
 * the hash to the node.
 */
#include "Graph/MutableCutlist.h"
#include "Graph/RenderableNodeCommonImpl.h"
#include "Graph/TimeRanges.h"
#include "qelcore/Contract.h"

#include <algorithm>
#include <unordered_map>

namespace Korv
{
namespace
{

class MutableCutlist final : public OLT::Component<MutableCutlist, IMutableCutlist, IPreviewedCutlist,
                                                   Tavi::IRenderableExtendedStillInfo, Tavi::ISmartRenderSegmentInfo>
{
public:
    explicit MutableCutlist(const ImmutableString& inName) : mName(inName) {}

    bool Withholds(const Guid& inID) const { return !mMutable && inID == kIMutableCutlistInterfaceID; }

    ImmutableString GetName() const override { return mName; }
    // This may be asked before MakeImmutable too, but the count can then still fall, as trimming
    // and merging remove segments.
    std::uint32_t GetSegmentCount() const override { return static_cast<std::uint32_t>(mSegments.size()); }

    Guid GetHash() const override
    {
        QEL_REQUIRE(!mMutable);
        return mHash;
    }

    Result GetSegment(std::uint32_t inIndex, TickTime& outStart, TickTime& outEnd, TickTime& outOffset,
                      Guid& outNodeHash) const override
    {
        QEL_REQUIRE(!mMutable);
        if (inIndex >= mSegments.size())
            return kResultFail;
        const CutlistSegment& segment = mSegments[inIndex];
        outStart = segment.mStart;
        outEnd = segment.mEnd;
        outOffset = segment.mOffset;
        outNodeHash = segment.mNodeHash;
        return kResultOK;
    }

    Result GetNode(const Guid& inHash, NodeRef& outNode) const override
    {
        QEL_REQUIRE(!mMutable);
        const auto found = mNodesByHash.find(inHash);
        if (found == mNodesByHash.end())
            return kResultFail;
        outNode = found->second;
        return kResultOK;
    }

    Result GetNodeAtTime(const FrameTime& inTime, NodeRef& outNode, FrameTime& outNodeTime) const override
    {
        // The earlier time picks the segment. With a segment starting at 100 with offset 20, time
        // 130 gives node time 130 - 100 + 20 = 50. In a gap the call succeeds with a null node and
        // leaves outNodeTime as it was.
        const CutlistSegment* segment = FindSegment(inTime.Earlier());
        outNode = nullptr;
        if (!segment)
            return kResultOK;
        outNodeTime = inTime - segment->mStart + segment->mOffset;
        return GetNode(segment->mNodeHash, outNode);
    }

    Result GetSegmentAtTime(TickTime inTime, std::uint32_t& outIndex, TickTime& outStart, TickTime& outEnd,
                            TickTime& outOffset, Guid& outNodeHash) const override
    {
        const CutlistSegment* segment = FindSegment(inTime);
        // Unlike in GetNodeAtTime, a gap is a failure here, as there is no index to give.
        if (!segment)
            return kResultFail;
        outIndex = static_cast<std::uint32_t>(segment - mSegments.data());
        return GetSegment(outIndex, outStart, outEnd, outOffset, outNodeHash);
    }

    Result GetStillRangeAtTime(TickTime inTime, TimeRange& outRange) const override
    {
        outRange = FindRangeAtTime(mStillRanges, inTime).value_or(TimeRange{inTime, inTime});
        return kResultOK;
    }

    void GetStillRanges(TickTime inStart, TickTime inEnd, Tavi::TimeRangeList& ioRanges) const override
    {
        AppendRangesWithin(mStillRanges, {inStart, inEnd}, ioRanges);
    }

    /// Answers for the whole cutlist, whatever range is asked.
    void GetSmartRenderSegments(TickTime, TickTime, PixelFormat inFormat, bool inUsePreviews,
                                Tavi::SmartRenderSegmentMap& ioSegments) const override
    {
        for (const CutlistSegment& segment : mSegments)
            AddInputSmartRenderSegments(AsInput(segment), {segment.mStart, segment.mEnd}, inFormat, inUsePreviews,
                                        ioSegments);
    }

    void AddSegment(TickTime inStart, TickTime inEnd, TickTime inOffset, const NodeRef& inNode) override
    {
        QEL_REQUIRE(mMutable);
        // Empty and reversed segments are dropped before the node is touched.
        if (inEnd <= inStart)
            return;
        const Guid hash = inNode->GetHash();
        // Nodes with equal hashes share one entry, and the one added last stays.
        mNodesByHash[hash] = inNode;
        mSegments.push_back({inStart, inEnd, inOffset, hash});
    }

    void MakeImmutable() override
    {
        QEL_REQUIRE(mMutable);
        mMutable = false;
        // The order matters: the hash is taken from merged segments, so that the same content cut
        // into other pieces hashes alike, and the still ranges need segments in time order without
        // overlap.
        SortAndMergeSegments();
        ComputeHash();
        FindStillRanges();
    }

    void SetCutlistUnderPreviews(const CutlistRef& inCutlist) override
    {
        QEL_REQUIRE(mMutable);
        mUnderPreviews = inCutlist;
    }

    CutlistRef GetCutlistUnderPreviews() const override { return mUnderPreviews; }

private:
    const CutlistSegment* FindSegment(TickTime inTime) const
    {
        QEL_REQUIRE(!mMutable);
        // Ends are exclusive. With segments 0 to 10 and 20 to 30, time 10 finds the second, whose
        // start is later, so the answer is null; time 20 finds the same one and returns it.
        const auto segment = std::ranges::upper_bound(mSegments, inTime, {}, &CutlistSegment::mEnd);
        return segment != mSegments.end() && segment->mStart <= inTime ? &*segment : nullptr;
    }

    /// A segment's node stands to the cutlist's time as an input does to its parent's.
    NodeInput AsInput(const CutlistSegment& inSegment) const
    {
        // For start 100 and offset 20 the input offset is 80, and cutlist time 130 less 80 is node
        // time 50, as in GetNodeAtTime.
        return {mNodesByHash.at(inSegment.mNodeHash), inSegment.mStart - inSegment.mOffset};
    }

    static bool Continues(const CutlistSegment& inEarlier, const CutlistSegment& inLater)
    {
        // The same node must run on without a jump: 0 to 10 at offset 5 is continued by 10 to 20
        // at offset 15.
        return inLater.mNodeHash == inEarlier.mNodeHash && inLater.mStart == inEarlier.mEnd &&
               inLater.mOffset == inEarlier.mOffset + (inEarlier.mEnd - inEarlier.mStart);
    }

    void SortAndMergeSegments()
    {
        // Stability lets the segment added first win among those with equal starts.
        if (!std::ranges::is_sorted(mSegments, {}, &CutlistSegment::mStart))
            std::ranges::stable_sort(mSegments, {}, &CutlistSegment::mStart);
        std::vector<CutlistSegment> merged;
        merged.reserve(mSegments.size());
        for (CutlistSegment segment : mSegments)
        {
            // What is already covered stays with the earlier segment: after 0 to 10, a segment
            // from 6 to 15 keeps 10 to 15, and one from 6 to 8 is dropped as empty.
            if (!merged.empty())
                segment.TrimStart(merged.back().mEnd);
            if (segment.IsEmpty())
                continue;
            if (!merged.empty() && Continues(merged.back(), segment))
                merged.back().mEnd = segment.mEnd;
            else
                merged.push_back(segment);
        }
        mSegments.swap(merged);
    }

    void ComputeHash()
    {
        // Neither the name nor the cutlist under previews is mixed in, so they do not tell two
        // cutlists apart.
        IdentityHash hash("Hash value for Korv::RenderableCutlistImpl");
        for (const CutlistSegment& segment : mSegments)
            hash.Mix(segment.mStart, segment.mEnd, segment.mOffset, segment.mNodeHash);
        mHash = hash.ToGuid();
    }

    /// A gap shows nothing, so it counts as still.
    void FindStillRanges()
    {
        // A single still segment from 10 to 20 gives three ranges: 0 to 10, 10 to 20 and 20 to
        // kTime_Max. Touching ranges are not joined.
        TickTime previousEnd = kTime_Zero;
        for (const CutlistSegment& segment : mSegments)
        {
            if (segment.mStart > previousEnd)
                mStillRanges.push_back({previousEnd, segment.mStart});
            previousEnd = segment.mEnd;

            const TimeRange range{segment.mStart, segment.mEnd};
            const NodeInput input = AsInput(segment);
            if (input.mNode->GetNodeFlags().Has(kNodeFlags_StillContent))
                mStillRanges.push_back(range);
            else
                AppendRangesWithin(GetInputStillRanges(input, range), range, mStillRanges);
        }
        if (previousEnd < kTime_Max)
            mStillRanges.push_back({previousEnd, kTime_Max});
    }

    bool mMutable = true;
    std::vector<CutlistSegment> mSegments;
    std::unordered_map<Guid, NodeRef> mNodesByHash;
    Guid mHash;
    Tavi::TimeRangeList mStillRanges;
    CutlistRef mUnderPreviews;
    const ImmutableString mName;
};

} // namespace

MutableCutlistRef CreateMutableCutlist(const ImmutableString& inName)
{
    return OLT::Create<MutableCutlist>(inName);
}

CutlistRef SelectCutlistForRender(const CutlistRef& inCutlist, const CutlistRenderParams& inParams)
{
    if (inParams.mRenderTag == kRenderTag_None)
        return inCutlist;
    const auto previewed = OLT::Query<IPreviewedCutlist>(inCutlist);
    // Steps down one level; a cutlist that has none beneath it is rendered itself.
    const CutlistRef under = previewed ? previewed->GetCutlistUnderPreviews() : nullptr;
    return under ? under : inCutlist;
}

std::vector<CutlistSegment> GetSegments(const CutlistRef& inCutlist)
{
    std::vector<CutlistSegment> segments(inCutlist->GetSegmentCount());
    for (std::uint32_t i = 0; CutlistSegment & segment : segments)
        inCutlist->GetSegment(i++, segment.mStart, segment.mEnd, segment.mOffset, segment.mNodeHash);
    return segments;
}

} // namespace Korv
