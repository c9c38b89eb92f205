#include "Builders/SegmentSweep.h"

#include "Nodes/RenderableNodeAdjustmentImpl.h"
#include "Nodes/RenderableNodeCompositorImpl.h"
#include "Nodes/RenderableNodeDisabledImpl.h"
#include "Nodes/RenderableNodeEffectImpl.h"
#include "Nodes/RenderableNodeTransitionImpl.h"

#include <algorithm>

namespace Korv
{
namespace
{

bool IsAdjustmentLayer(const NodeRef& inNode)
{
    return inNode && inNode->GetNodeFlags().Has(kNodeFlag_AdjustmentLayer);
}

bool CoversWhatIsBelow(const NodeRef& inNode)
{
    return inNode->GetNodeFlags().Has(kNodeFlag_Opaque) && !IsAdjustmentLayer(inNode);
}

/// The IDs of the tracks that effects read.
struct TrackReferences
{
    std::set<std::uint32_t> mLayers;
    std::set<std::uint32_t> mMattes; ///< Those of the layers that serve only as a matte, and do not show themselves.

    void Scan(const NodeRef& inNode)
    {
        if (!inNode)
            return;
        if (const auto owner = OLT::Query<IRenderableKeyframeOwner>(inNode))
        {
            const auto trackIDs = CollectTrackReferences(owner->GetParameters());
            mLayers.insert(trackIDs.begin(), trackIDs.end());
            if (!trackIDs.empty() && IsTrackMatteEffect(inNode))
                mMattes.insert(trackIDs.begin(), trackIDs.end());
        }
        for (const NodeRef& effect : GetNodeOperators(inNode))
            Scan(effect);
        for (std::uint32_t i = 0; i < inNode->GetInputCount(); ++i)
            Scan(GetNodeInput(inNode, i).mNode);
    }
};

/// A hidden track counts only once a track that counts refers to it.
TrackReferences CollectMatteTrackIDs(ActiveRecords inUnread)
{
    TrackReferences references;
    const auto counts = [&](const TrackRecord* inRecord) {
        return !inRecord->mHidden || references.mLayers.contains(inRecord->mTrackID);
    };
    for (auto next = std::ranges::find_if(inUnread, counts); next != inUnread.end();
         next = std::ranges::find_if(inUnread, counts))
    {
        references.Scan((*next)->mNode);
        inUnread.erase(next);
    }
    return references;
}

/// Stacks layers from the bottom. A layer that acts on the picture below it takes in the stack so far, and becomes
/// the first layer of a new one.
class LayerStack
{
public:
    LayerStack(FrameRate inRate, TickTime inBase) : mRate(inRate), mBase(inBase) {}

    void AddUnseen(const TrackRecord& inRecord)
    {
        Push(inRecord, inRecord.GetOffset(mBase), CreateRenderableNodeDisabled(inRecord.mNode));
    }

    void Add(const TrackRecord& inRecord)
    {
        const NodeRef& node = inRecord.mNode;
        const TickTime offset = inRecord.GetOffset(mBase);
        const TransitionNodeRef transition(node);
        if (transition &&
            (IsAdjustmentLayer(GetNodeInput(node, 0).mNode) || IsAdjustmentLayer(GetNodeInput(node, 1).mNode)))
            AddAdjustmentTransition(inRecord, transition);
        else if (!IsAdjustmentLayer(node))
            Push(inRecord, offset, node);
        else if (!IsEmpty() && node->GetOperatorCount() > 0)
        {
            const NodeRef below = Take();
            Push(inRecord, kTime_Zero, CreateRenderableNodeAdjustment(offset, node, below), {below, kTime_Zero});
        }
    }

    bool IsEmpty() const { return mCompositor->GetInputCount() == 0; }

    NodeRef Take()
    {
        mCompositor->MakeImmutable();
        return std::exchange(mCompositor, CreateRenderableNodeCompositor());
    }

private:
    /// The tracks below are those that the node takes in, at the time of the stack.
    void Push(const TrackRecord& inRecord, TickTime inOffset, const NodeRef& inNode, const NodeInput& inBelow = {})
    {
        mCompositor->AddTrackInput(inOffset, inNode, inRecord.mTrackIndex, inBelow);
    }

    void AddAdjustmentTransition(const TrackRecord& inRecord, const TransitionNodeRef& inTransition)
    {
        const NodeRef below = Take();
        const auto side = [&](std::uint32_t inIndex) {
            const NodeInput input = GetNodeInput(inTransition, inIndex);
            return OverPictureBelow({input.mNode, inRecord.mExtent.mStart + input.mOffset}, below);
        };
        const NodeInput tracksBelow = below->GetInputCount() > 0 ? NodeInput{below, kTime_Zero} : NodeInput{};
        Push(inRecord, inRecord.GetOffset(mBase),
             CreateRenderableNodeTransition(inTransition->GetTransitionObject(), side(0), side(1), mRate), tracksBelow);
    }

    /// The transition takes the place of everything below it, so each of its sides must bring that along.
    TransitionSide OverPictureBelow(const TransitionSide& inSide, const NodeRef& inBelow) const
    {
        const NodeRef& node = inSide.mNode;
        const bool hasBelow = inBelow->GetInputCount() > 0;
        if (IsAdjustmentLayer(node) && hasBelow && node->GetOperatorCount() > 0)
            return {CreateRenderableNodeAdjustment(inSide.mOrigin - mBase, node, inBelow), mBase};
        if (!node || IsAdjustmentLayer(node))
            return {inBelow, mBase};
        if (!hasBelow || CoversWhatIsBelow(node))
            return inSide;

        const CompositorNodeRef both = CreateRenderableNodeCompositor();
        both->AddInput(kTime_Zero, inBelow);
        both->AddInput(inSide.mOrigin - mBase, node);
        both->MakeImmutable();
        return {both, mBase};
    }

    const FrameRate mRate;
    const TickTime mBase;
    CompositorNodeRef mCompositor = CreateRenderableNodeCompositor();
};

} // namespace

NodeTree BuildNodeTree(FrameRate inRate, const ActiveRecords& inRecords)
{
    ActiveRecords records = inRecords;
    std::erase(records, nullptr);
    const TrackReferences references = CollectMatteTrackIDs(records);

    // From the topmost layer that covers everything upward: those that show, and the mattes among them.
    ActiveRecords uncovered;
    for (const TrackRecord* record : records)
    {
        const bool isMatte = references.mMattes.contains(record->mTrackID);
        if (!record->mHidden && !isMatte && CoversWhatIsBelow(record->mNode))
            uncovered.clear();
        if (!record->mHidden || isMatte)
            uncovered.push_back(record);
    }

    const TickTime base = FindBaseTime(uncovered);
    LayerStack stack(inRate, base);
    for (const TrackRecord* record : records)
    {
        if (std::ranges::count(uncovered, record) > 0 && !references.mMattes.contains(record->mTrackID))
            stack.Add(*record);
        else if (references.mLayers.contains(record->mTrackID))
            stack.AddUnseen(*record);
    }
    return stack.IsEmpty() ? NodeTree() : NodeTree{stack.Take(), base};
}

} // namespace Korv
