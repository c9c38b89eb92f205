/*
 * Describes a transition between two inputs as a graph node. The constructor reads the effect,
 * parameters and range from the transition and writes them out as text properties, and the factory
 * then adds the outgoing side, the incoming side and makes the node immutable. That input order is
 * relied on when the sides are drawn. Times within the node count from the start of the
 * transition, and each input's offset converts them to the input's own time.
 */
#include "Nodes/RenderableNodeTransitionImpl.h"

#include "Graph/PropertyText.h"
#include "Nodes/Layer.h"
#include "Quor/Media.h"
#include "qelcore/Contract.h"
#include "qelcore/StringStream.h"

#include <bit>
#include <iomanip>

namespace Korv
{
namespace
{

const auto kTransitionMatchName = ImmutableString::CreateStatic("TransitionNode::TransitionMatchName");
const auto kTransitionOpaqueData = ImmutableString::CreateStatic("TransitionNode::TransitionOpaqueData");
const auto kTransitionStartPosition = ImmutableString::CreateStatic("TransitionNode::TransitionStartPosition");
const auto kTransitionEndPosition = ImmutableString::CreateStatic("TransitionNode::TransitionEndPosition");
const auto kTransitionCenterPosition = ImmutableString::CreateStatic("TransitionNode::TransitionCenterPosition");
const auto kTransitionStartPercent = ImmutableString::CreateStatic("TransitionNode::TransitionStartPercent");
const auto kTransitionEndPercent = ImmutableString::CreateStatic("TransitionNode::TransitionEndPercent");
const auto kTransitionBorderWidth = ImmutableString::CreateStatic("TransitionNode::TransitionBorderWidth");
const auto kTransitionBorderColor = ImmutableString::CreateStatic("TransitionNode::TransitionBorderColor");
const auto kTransitionSwitchSources = ImmutableString::CreateStatic("TransitionNode::TransitionSwitchSources");
const auto kTransitionReverse = ImmutableString::CreateStatic("TransitionNode::TransitionReverse");
const auto kTransitionDirection = ImmutableString::CreateStatic("TransitionNode::TransitionDirection");
const auto kTransitionAntiAliasQuality = ImmutableString::CreateStatic("TransitionNode::TransitionAntiAliasQuality");
const auto kTransitionDuration = ImmutableString::CreateStatic("TransitionNode::TransitionDuration");
const auto kRuntimeInstanceID = ImmutableString::CreateStatic("TransitionNode::RuntimeInstanceID");

// A fixed number of decimals gives equal positions equal text: 0.5 and 0.25 become
// "0.500000000000:0.250000000000".
std::string PositionText(const Quor::TransitionPosition& inPosition)
{
    constexpr int kDecimals = 12;
    qelcore::oUTF8StringStream text;
    text << std::fixed << std::setprecision(kDecimals) << double{inPosition.mX} << ':' << double{inPosition.mY};
    return text.str();
}

// Folds the list into one set of bits, so order and duplicates do not matter. A value that is zero
// or has several bits is skipped: 1, 4 and 6 give 5, because 6 has two bits set.
std::string DirectionText(const std::vector<std::uint8_t>& inDirections)
{
    std::uint32_t bits = 0;
    for (const std::uint8_t direction : inDirections)
        bits |= std::has_single_bit(direction) ? direction : 0;
    return UInt32ToUTF8String(bits);
}

/// A side that does not change with time has no offset, so that equal stills hash alike wherever they are cut.
TickTime GetSideOffset(const TransitionSide& inSide, TickTime inStart, FrameRate inRate)
{
    // A side without a node counts as still and gets a zero offset.
    const bool moves = inSide.mNode && !inSide.mNode->GetNodeFlags().Has(kNodeFlag_TimeInvariant);
    // Before alignment to a frame, an origin of 500 and a transition start of 300 give 200, so
    // transition time 250 reads the side at 50. An origin before the start gives a negative
    // offset: with origin 100, transition time 50 reads the side at 250.
    return moves ? (inSide.mOrigin - inStart).AlignToFrame(inRate) : kTime_Zero;
}

} // namespace

RenderableNodeTransitionImpl::RenderableNodeTransitionImpl(const Quor::TransitionRef& inTransition)
    : mTransition(inTransition),
      mTransitionEffect(OLT::Require<Quor::ITransitionEffectHolder>(inTransition)->GetTransitionEffect()),
      mParameters(inTransition->GetTransitionParameters()),
      mRange(OLT::Require<Quor::ITimeSpan>(inTransition)->GetRange())
{
    // Runs after the initializers because it reads the effect, the parameters and the range.
    SetTransitionProperties();
}

void RenderableNodeTransitionImpl::SetTransitionProperties()
{
    SetProperty(kTransitionMatchName,
                OLT::Require<Quor::IHostEffectMatchName>(mTransitionEffect)->GetMatchName().c_str());
    SetProperty(kTransitionOpaqueData, Quor::EncodeBinaryDataToUTF8String(mParameters.mOpaqueData.Bytes()));
    SetProperty(kTransitionStartPosition, PositionText(mParameters.mStartPosition));
    SetProperty(kTransitionEndPosition, PositionText(mParameters.mEndPosition));
    SetProperty(kTransitionCenterPosition, PositionText(mParameters.mCenterPosition));
    SetProperty(kTransitionStartPercent, FloatToUTF8String(mParameters.mStartPercent));
    SetProperty(kTransitionEndPercent, FloatToUTF8String(mParameters.mEndPercent));
    SetProperty(kTransitionBorderWidth, FloatToUTF8String(mParameters.mBorderWidth));
    SetProperty(kTransitionBorderColor, UInt32ToUTF8String(mParameters.mBorderColor));
    SetProperty(kTransitionSwitchSources, Int32ToUTF8String(mParameters.mSwitchSources));
    SetProperty(kTransitionReverse, Int32ToUTF8String(mParameters.mReverse));
    SetProperty(kTransitionDirection, DirectionText(mParameters.mDirections));
    SetProperty(kTransitionAntiAliasQuality, Int32ToUTF8String(mParameters.mAntiAliasQuality));
    // Only the length is recorded, not the start, so moving a transition along the sequence does
    // not change this property.
    SetProperty(kTransitionDuration, Int64ToUTF8String(mRange.Duration().GetTicks()));
    // Kept out of the hash, so that two instances of the same effect with equal settings can still
    // hash alike.
    SetProperty(kRuntimeInstanceID, UInt32ToUTF8String(mTransitionEffect->GetRuntimeInstanceID()), Hashed::No);
}

ImmutableString RenderableNodeTransitionImpl::GetNodeType() const
{
    static const auto sType = ImmutableString::CreateStatic("RenderableNodeTransitionImpl");
    return sType;
}

NodeFlags RenderableNodeTransitionImpl::ComputeNodeFlags() const
{
    // Intersecting with the inputs can only remove flags from these two. Time invariance is thus
    // never reported, even between two stills, since the transition itself progresses. An empty
    // side removes nothing.
    NodeFlags flags = kNodeFlag_PositionInvariant | kNodeFlag_SelfContained;
    for (const NodeInput& input : mInputs)
        if (input.mNode)
            flags = flags & input.mNode->GetNodeFlags();
    return flags;
}

/// Each side as its layer renders it.
void RenderableNodeTransitionImpl::Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                            PrefetchList& ioPrefetches)
{
    // The inputs must be final before anything is read ahead for them.
    QEL_REQUIRE(!mMutable);
    // The size option matches the one the producer uses when it renders the sides itself. If they
    // differed, the frames read ahead might not be the ones the render asks for.
    PrefetchLayerInputs(mInputs, inTime, inParams, LayerSize::ReducedWhenDrawnSmall, ioPrefetches);
    PrefetchSelf(inTime, inParams, ioPrefetches);
}

Result RenderableNodeTransitionImpl::GetIntrinsicParameters(TickTime inTime, const CutlistRenderParams& inParams,
                                                            LayerMotion& outMotion)
{
    outMotion = {};
    // The first input that offers intrinsic parameters decides, so the outgoing side takes
    // precedence over the incoming one. If neither does, the result is a default record and still
    // a success.
    for (const NodeInput& input : mInputs)
    {
        if (!OLT::Query<IRenderableNodeIntrinsicParameterProvider>(input.mNode))
            continue;
        outMotion = GetLayerMotion(input.mNode, inTime - input.mOffset, inParams);
        // Each side's motion is already applied when the transition places it. Passing it on would
        // move the finished picture a second time, so only the rest of the record is kept.
        outMotion.mMotion = {};
        break;
    }
    return kResultOK;
}

NodeRef CreateRenderableNodeTransition(const Quor::TransitionRef& inTransition, const TransitionSide& inOutgoing,
                                       const TransitionSide& inIncoming, FrameRate inRate)
{
    const auto node = OLT::Create<RenderableNodeTransitionImpl>(inTransition);
    const TickTime start = OLT::Require<Quor::ITimeSpan>(inTransition)->GetStart();
    // Both sides are added even when one has no node, because the producer requires exactly two
    // inputs and tells them apart by position.
    for (const TransitionSide* side : {&inOutgoing, &inIncoming})
        node->AddInput(GetSideOffset(*side, start, inRate), side->mNode);
    // Must follow the last AddInput, and Prefetch insists on it.
    node->MakeImmutable();
    return node;
}

} // namespace Korv
