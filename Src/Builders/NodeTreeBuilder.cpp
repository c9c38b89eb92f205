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

    /// The tracks below are those that the record covers.
    void Add(const TrackRecord& inRecord, const TracksBelow& inCovered = {})
    {
        const NodeRef& node = inRecord.mNode;
        const TickTime offset = inRecord.GetOffset(mBase);
        const TransitionNodeRef transition(node);
        if (transition &&
            (IsAdjustmentLayer(GetNodeInput(node, 0).mNode) || IsAdjustmentLayer(GetNodeInput(node, 1).mNode)))
            AddAdjustmentTransition(inRecord, transition);
        else if (!IsAdjustmentLayer(node))
            Push(inRecord, offset, node, inCovered);
        else if (!IsEmpty() && node->GetOperatorCount() > 0)
        {
            const CompositorNodeRef below = Take();
            Push(inRecord, kTime_Zero, CreateRenderableNodeAdjustment(offset, node, below), {below, kTime_Zero});
        }
    }

    bool IsEmpty() const { return mCompositor->GetInputCount() == 0; }

    CompositorNodeRef Take()
    {
        mCompositor->MakeImmutable();
        return std::exchange(mCompositor, CreateRenderableNodeCompositor());
    }

private:
    void Push(const TrackRecord& inRecord, TickTime inOffset, const NodeRef& inNode, const TracksBelow& inBelow = {})
    {
        mCompositor->AddTrackInput(inOffset, inNode, inRecord.mTrackIndex, inBelow);
    }

    void AddAdjustmentTransition(const TrackRecord& inRecord, const TransitionNodeRef& inTransition)
    {
        const CompositorNodeRef below = Take();
        const auto side = [&](std::uint32_t inIndex) {
            const NodeInput input = GetNodeInput(inTransition, inIndex);
            return OverPictureBelow({input.mNode, inRecord.mExtent.mStart + input.mOffset}, below);
        };
        const TracksBelow tracksBelow{below->GetInputCount() > 0 ? below : nullptr, kTime_Zero};
        Push(inRecord, inRecord.GetOffset(mBase),
             CreateRenderableNodeTransition(inTransition->GetTransitionObject(), side(0), side(1), mRate), tracksBelow);
    }

    /// The transition takes the place of everything below it, so each of its sides must bring that along.
    TransitionSide OverPictureBelow(const TransitionSide& inSide, const NodeRef& inBelow) const
    {
        const NodeRef& node = inSide.mNode;
        const bool hasBelow = inBelow->GetInputCount() > 0;
        if (IsAdjustmentLayer(node) && hasBelow && node->GetOperatorCount() > 0)
            return AdjustPictureBelow(inSide, inBelow);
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

    /// A clip counts the time of its effects from the later of its own start and its input's. The picture below must
    /// therefore not start after the layer's clip: where it would, it is moved into the time of the layer.
    TransitionSide AdjustPictureBelow(const TransitionSide& inSide, const NodeRef& inBelow) const
    {
        const TickTime offset = inSide.mOrigin - mBase;
        if (offset >= kTime_Zero)
            return {CreateRenderableNodeAdjustment(offset, inSide.mNode, inBelow), mBase};
        const CompositorNodeRef moved = CreateRenderableNodeCompositor();
        moved->AddInput(-offset, inBelow);
        moved->MakeImmutable();
        return {CreateRenderableNodeAdjustment(kTime_Zero, inSide.mNode, moved), inSide.mOrigin};
    }

    const FrameRate mRate;
    const TickTime mBase;
    CompositorNodeRef mCompositor = CreateRenderableNodeCompositor();
};

/// The stack and the sequence time of its time 0. The stack is null when nothing takes part.
struct Stack
{
    CompositorNodeRef mStack;
    TickTime mBase;
};

Stack BuildStack(FrameRate inRate, ActiveRecords inRecords)
{
    std::erase(inRecords, nullptr);
    const TrackReferences references = CollectMatteTrackIDs(inRecords);

    // From the topmost layer that covers everything upward: those that show, and the mattes among them.
    ActiveRecords uncovered;
    auto cover = inRecords.end();
    for (auto record = inRecords.begin(); record != inRecords.end(); ++record)
    {
        const bool isMatte = references.mMattes.contains((*record)->mTrackID);
        if (!(*record)->mHidden && !isMatte && CoversWhatIsBelow((*record)->mNode))
        {
            uncovered.clear();
            cover = record;
        }
        if (!(*record)->mHidden || isMatte)
            uncovered.push_back(*record);
    }

    const TickTime base = FindBaseTime(uncovered);
    TracksBelow covered;
    if (cover != inRecords.end())
    {
        const Stack below = BuildStack(inRate, {inRecords.begin(), cover});
        covered = {below.mStack, below.mBase - base};
    }

    LayerStack stack(inRate, base);
    for (auto record = inRecords.begin(); record != inRecords.end(); ++record)
    {
        if (std::ranges::count(uncovered, *record) > 0 && !references.mMattes.contains((*record)->mTrackID))
            stack.Add(**record, record == cover ? covered : TracksBelow{});
        else if (references.mLayers.contains((*record)->mTrackID))
            stack.AddUnseen(**record);
    }
    return stack.IsEmpty() ? Stack{} : Stack{stack.Take(), base};
}

} // namespace

NodeTree BuildNodeTree(FrameRate inRate, const ActiveRecords& inRecords)
{
    const Stack stack = BuildStack(inRate, inRecords);
    return stack.mStack ? NodeTree{stack.mStack, stack.mBase} : NodeTree{};
}

} // namespace Korv
