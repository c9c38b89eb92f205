/*
 * Builds the node that puts an adjustment layer over the picture below it. Its inputs are the
 * untouched picture below, the same picture run through the layer's ordinary effects, and a matte
 * made from the layer's own media and its track matte effects. The second and, unless the media is
 * opaque, the third are clip nodes that carry the layer's effects and read keyframes in the
 * layer's time. GetProducer turns the three inputs into layers and hands them to an
 * AdjustmentProducer, with a flag that says whether the matte counts as opaque.
 */
#include "Nodes/RenderableNodeAdjustmentImpl.h"

#include "Graph/PropertyText.h"
#include "Nodes/AdjustmentProducer.h"
#include "Nodes/RenderableNodeEffectImpl.h"
#include "qelcore/Contract.h"

namespace Korv
{
namespace
{

const auto kAdjustmentMediaIsOpaque = ImmutableString::CreateStatic("AdjustmentNode::AdjustmentMediaIsOpaque");

/// Some of an adjustment layer's effects on an input of their own.
class RenderableNodeAdjustmentClipImpl final : public RenderableNodeClipImpl
{
public:
    RenderableNodeAdjustmentClipImpl(const NodeRef& inLayer, const std::vector<NodeRef>& inEffects,
                                     const NodeInput& inInput)
        : mLayer(inLayer)
    {
        mTimeTransform = Tavi::CreateTimeTransform(kTime_Zero, 1.0, kTime_Min, kTime_Max);
        // Set even when inEffects is empty, so RendersReduced answers false for this node in every
        // case.
        mHasEffectOperators = true;
        mRestrictToItemRange = !inInput.mNode->GetNodeFlags().Has(kNodeFlag_SourceExtent);
        AddInput(inInput.mOffset, inInput.mNode);
        for (const NodeRef& effect : inEffects)
        {
            if (const auto provider = OLT::Query<IRenderableNodeOperatorProvider>(effect))
                mRestrictToItemRange |= provider->IsTimeVariant();
            // The result is ignored on purpose of order: motion and opacity stay among the
            // operators where the layer has them, and their parameters are kept as well for
            // EvaluateIntrinsics.
            if (const auto owner = OLT::Query<IRenderableKeyframeOwner>(effect))
                TakeIntrinsicParameters(ImmutableString::CreateDynamic(GetEffectMatchName(effect)),
                                        owner->GetParameters());
            AddOperator(effect);
        }
        MakeImmutable();
    }

    /// The keyframes lie in the layer's own time. The input's time starts anew with every cut below.
    TickTime GetParameterTime(TickTime inNodeTime) const override { return mLayer->GetParameterTime(inNodeTime); }

private:
    const ClipNodeRef mLayer;
};

NodeRef CreateRenderableNodeAdjustmentClip(const NodeRef& inLayer, const std::vector<NodeRef>& inEffects,
                                           const NodeInput& inInput)
{
    return OLT::Create<RenderableNodeAdjustmentClipImpl>(inLayer, inEffects, inInput);
}

class RenderableNodeAdjustmentImpl final : public RenderableNodeCompositorImpl
{
public:
    RenderableNodeAdjustmentImpl(TickTime inOffset, const NodeRef& inLayer, const NodeRef& inBelow)
        : mLayerHash(inLayer->GetHash())
    {
        std::vector<NodeRef> matteEffects;
        std::vector<NodeRef> otherEffects;
        // Both lists keep the relative order of the layer's operators.
        for (const NodeRef& effect : GetNodeOperators(inLayer))
            (IsTrackMatteEffect(effect) ? matteEffects : otherEffects).push_back(effect);
        // Track index 0 is never above a render tag, so SelectInputs keeps every input of this
        // node whatever tag is asked for.
        AddTrackInput(kTime_Zero, inBelow, 0);
        // The two offsets cancel out. With inOffset 100, time 120 here is time 20 in the clip
        // node, and its input offset of -100 leads back to time 120 in the picture below.
        AddTrackInput(inOffset, CreateRenderableNodeAdjustmentClip(inLayer, otherEffects, {inBelow, -inOffset}), 0);

        const NodeRef media = GetNodeInput(inLayer, 0).mNode;
        // A single matte effect is enough to need a real matte, even over opaque media. Without
        // matte effects, absent media counts as opaque too.
        mMediaIsOpaque = matteEffects.empty() && (!media || media->GetNodeFlags().Has(kNodeFlag_Opaque));
        SetProperty(kAdjustmentMediaIsOpaque, Int32ToUTF8String(mMediaIsOpaque));
        if (mMediaIsOpaque)
            mOpaqueMedia = media;
        else
            AddTrackInput(inOffset, CreateRenderableNodeAdjustmentClip(inLayer, matteEffects, {media, kTime_Zero}), 0);
        MakeImmutable();
    }

    ImmutableString GetNodeType() const override
    {
        static const auto sType = ImmutableString::CreateStatic("RenderableNode_AdjustmentImpl");
        return sType;
    }

    std::uint32_t GetInputCount() const override { return kInputCount; }

    Result GetInput(std::uint32_t inIndex, TickTime& outOffset, NodeRef& outNode) const override
    {
        // The matte index is answered from mOpaqueMedia when that is set, because mInputs then
        // holds two entries only.
        if (inIndex != kMatteInput || !mOpaqueMedia)
            return RenderableNodeCompositorImpl::GetInput(inIndex, outOffset, outNode);
        outOffset = kTime_Zero;
        outNode = mOpaqueMedia;
        return kResultOK;
    }

    ProducerRef GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        QEL_REQUIRE(!mMutable);
        QEL_REQUIRE_AS(mInputs.size() <= kInputCount, "mInputs.size() <= 3");
        std::vector<CompositorLayer> layers;
        // GetNodeInput is asked for each index instead of reading mInputs, so the producer gets
        // three layers in a fixed order even when the matte is not stored as an input.
        for (std::uint32_t i = 0; i < kInputCount; ++i)
            layers.emplace_back(GetNodeInput(GetSelf(), i), inTime, inParams);
        return OLT::Create<AdjustmentProducer>(mHash, std::move(layers), mMediaIsOpaque);
    }

private:
    static constexpr std::uint32_t kInputCount = 3;
    static constexpr std::uint32_t kMatteInput = 2;

    /// The layers are blended with each other at the size of the render.
    LayerSize GetLayerSize() const override { return LayerSize::Whole; }

    void MixNodeType(IdentityHash& ioHash) const override
    {
        RenderableNodeCompositorImpl::MixNodeType(ioHash);
        ioHash.Mix(mLayerHash);
    }

    const Guid mLayerHash; ///< Stands for the layer's timing, which none of the inputs holds.
    bool mMediaIsOpaque = false;
    NodeRef mOpaqueMedia; ///< Not among the inputs, since it is neither read nor drawn.
};

} // namespace

NodeRef CreateRenderableNodeAdjustment(TickTime inOffset, const NodeRef& inLayer, const NodeRef& inBelow)
{
    return OLT::Create<RenderableNodeAdjustmentImpl>(inOffset, inLayer, inBelow);
}

} // namespace Korv
