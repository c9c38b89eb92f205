/*
 * Answers what the rest of the graph asks of a clip node: its identity, its flags, its still and
 * smart render ranges, and producers for its frames. A clip has one input and a list of operators
 * applied to it in order. The three ways of getting a producer each fill in a ProducerRecipe, and
 * MakeProducer turns that into a ClipNodeProducer. The answers depend on fields such as
 * mChangesTime, mHold and mRestrictToItemRange, which must be set before the node is made
 * immutable.
 */
#include "Nodes/RenderableNodeClipImpl.h"

#include "Nodes/ClipNodeProducer.h"
#include "Nodes/RenderableNodeMediaImpl.h"
#include "qelcore/Contract.h"

#include <algorithm>

namespace Korv
{
namespace
{

constexpr NodeFlags kFlagsOfAllOperators = kNodeFlags_StillContent | kNodeFlag_SelfContained;

} // namespace

/// What the three kinds of producer differ in.
struct RenderableNodeClipImpl::ProducerRecipe
{
    Guid mHash{};
    Tavi::TimeTransformRef mTransform{};
    // With mOperatorCount, selects a run of mOperators. The run must lie inside the list, since
    // subspan does not check it.
    std::size_t mFirstOperator = 0;
    std::size_t mOperatorCount = 0;
    bool mConformInput = false;
    VideoFrameRef mFixedInput{};
};

ImmutableString RenderableNodeClipImpl::GetNodeType() const
{
    static const auto sType = ImmutableString::CreateStatic("RenderableNodeClipImpl");
    return sType;
}

void RenderableNodeClipImpl::MixNodeType(IdentityHash& ioHash) const
{
    RenderableNodeCommonImpl::MixNodeType(ioHash);
    // The speed's property has six digits only, and reverse play starts from the duration.
    if (mChangesTime)
        ioHash.Mix(mSpeed, mClipDuration);
    if (mIsAdjustmentLayer)
        ioHash.Mix("AdjustmentLayer");
}

NodeFlags RenderableNodeClipImpl::GetOperatorFlags() const
{
    // Starts with all the flags and lets each operator take some away, so a clip without operators
    // loses none.
    NodeFlags flags = kFlagsOfAllOperators;
    for (const NodeRef& node : mOperators)
        flags = flags & node->GetNodeFlags();
    return flags;
}

NodeFlags RenderableNodeClipImpl::ComputeNodeFlags() const
{
    // The inner Without leaves the flags that some operator lacks, and the outer one takes those
    // from the input. If one operator is not self-contained, only kNodeFlag_SelfContained goes.
    // Flags that operators have no say in here, such as kNodeFlag_SourceExtent, pass through.
    NodeFlags flags = mInputs.front().mNode->GetNodeFlags().Without(kFlagsOfAllOperators.Without(GetOperatorFlags()));
    if (mRestrictToItemRange)
        flags = flags.Without(kNodeFlag_SourceExtent);
    // Any operator may let the picture below show through, as motion or opacity does, so opacity
    // of the media is no longer a promise.
    if (!mOperators.empty())
        flags = flags.Without(kNodeFlag_Opaque);
    return mIsAdjustmentLayer ? flags | kNodeFlag_AdjustmentLayer : flags;
}

void RenderableNodeClipImpl::Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                      PrefetchList& ioPrefetches)
{
    QEL_REQUIRE(!mMutable);
    if (mInputs.size() != 1)
        return;
    // With a hold, the same input frame is wanted whatever time is asked for, so only that one is
    // fetched, as a progressive frame.
    if (mHold.IsSet())
        PrefetchNode(mInputs.front().mNode, FrameTime::Progressive(mHold.mTime), inParams, ioPrefetches);
    else
        PrefetchInputs(mInputs, inTime, inParams, ioPrefetches);
}

void RenderableNodeClipImpl::GetExtendedStillRanges(const TimeRange& inRange, Tavi::TimeRangeList& ioRanges)
{
    // The input's ranges hold for the clip only while its time runs unchanged and no operator
    // alters a still picture over time.
    if (!mChangesTime && GetOperatorFlags().Has(kNodeFlags_StillContent))
        std::ranges::copy(GetInputStillRanges(mInputs.front(), inRange), std::back_inserter(ioRanges));
}

void RenderableNodeClipImpl::GetSmartRenderSegments(const TimeRange& inRange, PixelFormat inFormat, bool inUsePreviews,
                                                    Tavi::SmartRenderSegmentMap& ioSegments)
{
    // Segments of the input can stand for the clip only if its frames come through untouched and
    // at their own times.
    if (mOperators.empty() && !mChangesTime && !mHold.IsSet())
        AddInputSmartRenderSegments(mInputs.front(), inRange, inFormat, inUsePreviews, ioSegments);
}

ProducerRef RenderableNodeClipImpl::GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    return MakeProducer({.mHash = mHash, .mTransform = mTimeTransform, .mOperatorCount = mOperators.size()}, inTime,
                        inParams);
}

/// Effects may work on pixels of the frame's own size, and an adjustment layer acts on the frame below at its size.
bool RenderableNodeClipImpl::RendersReduced(const CutlistRenderParams& inParams, std::uint32_t inFactor) const
{
    if (mHasEffectOperators || mIsAdjustmentLayer || mInputs.size() != 1)
        return false;
    // Stays null when the input is not a media node, and the answer is then false.
    const MediaNodeRef media(mInputs.front().mNode);
    return media && media->RendersReduced(inParams, inFactor);
}

ProducerRef RenderableNodeClipImpl::GetProducerForOperatorInput(std::size_t inPosition, const FrameTime& inTime,
                                                                const CutlistRenderParams& inParams)
{
    // Applies the operators before inPosition, so 2 gives the frame that operator 2 receives.
    // inPosition may equal the number of operators but must not exceed it.
    return MakeProducer({.mHash = mHash, .mOperatorCount = inPosition, .mConformInput = inPosition == 0}, inTime,
                        inParams);
}

ProducerRef RenderableNodeClipImpl::GetProducerForOperatorsWithFixedInput(std::int32_t inFirst, std::int32_t inCount,
                                                                          const VideoFrameRef& inFrame,
                                                                          const FrameTime& inTime,
                                                                          const CutlistRenderParams& inParams)
{
    // The sum is taken in 64 bits so that two large values cannot overflow. With three operators,
    // first 2 and count 1 give 3 and pass, while count 2 gives 4 and returns null.
    if (inFirst < 0 || inCount < 0 || std::int64_t{inFirst} + inCount > std::ssize(mOperators))
        return nullptr;

    // Only the chosen operators are mixed in, on top of the hash without operators, so different
    // runs of operators get different identities.
    IdentityHash hash("GetProducerForOperatorsWithFixedInput");
    hash.Mix(mHashWithoutOperators);
    for (const NodeRef& node : std::span(mOperators).subspan(inFirst, inCount))
        hash.Mix("Operator::", node->GetHash());
    return MakeProducer({.mHash = hash.ToGuid(),
                         .mTransform = mTimeTransform,
                         .mFirstOperator = static_cast<std::size_t>(inFirst),
                         .mOperatorCount = static_cast<std::size_t>(inCount),
                         .mFixedInput = inFrame},
                        inTime, inParams);
}

ProducerRef RenderableNodeClipImpl::MakeProducer(const ProducerRecipe& inRecipe, const FrameTime& inTime,
                                                 const CutlistRenderParams& inParams)
{
    if (mInputs.size() != 1)
        return nullptr;
    const auto producer = OLT::Create<ClipNodeProducer>(GetSelf(), inRecipe.mTransform, inRecipe.mHash, mHold);
    producer->SetInput(inTime, inParams, mInputs.front());
    producer->SetFixedInputFrame(inRecipe.mFixedInput);
    // The position of the first operator goes along with the run, because the span alone no longer
    // tells where in the clip it began.
    producer->SetOperators(inTime, inParams,
                           std::span(mOperators).subspan(inRecipe.mFirstOperator, inRecipe.mOperatorCount),
                           inRecipe.mFirstOperator, inRecipe.mConformInput);
    return producer;
}

} // namespace Korv
