/*
 * Gathers a node's properties, inputs and operators while it is mutable, then freezes it in
 * MakeImmutable, which derives the hashes and flags that the getters hand out. Setters need the
 * mutable state, and the getters for hash, flags, inputs and operators the frozen one. The free
 * functions pass requests on to other nodes; those for still ranges and smart render segments take
 * the input's offset off the range on the way in and add it to the times that come back.
 */
#include "Graph/RenderableNodeCommonImpl.h"

#include "Graph/TimeRanges.h"
#include "qelcore/Contract.h"

#include <algorithm>

namespace Korv
{

constexpr std::size_t kUsualPropertyCount = 8;

Guid RenderableNodeCommonImpl::GetHash() const
{
    QEL_REQUIRE(!mMutable);
    return mHash;
}

NodeFlags RenderableNodeCommonImpl::GetNodeFlags() const
{
    QEL_REQUIRE(!mMutable);
    return mNodeFlags;
}

Result RenderableNodeCommonImpl::GetProperties(NodePropertyMap& outProperties) const
{
    outProperties.clear();
    // A key can be stored twice, hashed and not. The hashed value wins in either order: it
    // overwrites, while the other fills in a key that is missing.
    for (const Property& property : mProperties)
        if (property.mHashed == Hashed::Yes || !outProperties.contains(property.mKey))
            outProperties[property.mKey] = property.mValue;
    return kResultOK;
}

Result RenderableNodeCommonImpl::GetProperty(const ImmutableString& inKey, std::string& outValue) const
{
    for (const Hashed hashed : {Hashed::Yes, Hashed::No})
    {
        if (const Property* const found = FindProperty(inKey, hashed))
        {
            outValue = found->mValue;
            return kResultOK;
        }
    }
    return kResultFail;
}

auto RenderableNodeCommonImpl::FindProperty(const ImmutableString& inKey, Hashed inHashed) const -> const Property*
{
    const auto found = std::ranges::find_if(mProperties, [&](const Property& inProperty) {
        return inProperty.mKey == inKey && inProperty.mHashed == inHashed;
    });
    return found != mProperties.end() ? &*found : nullptr;
}

std::uint32_t RenderableNodeCommonImpl::GetInputCount() const
{
    return static_cast<std::uint32_t>(mInputs.size());
}

Result RenderableNodeCommonImpl::GetInput(std::uint32_t inIndex, TickTime& outOffset, NodeRef& outNode) const
{
    QEL_REQUIRE(!mMutable);
    if (inIndex >= mInputs.size())
        return kResultFail;
    outOffset = mInputs[inIndex].mOffset;
    outNode = mInputs[inIndex].mNode;
    return kResultOK;
}

std::uint32_t RenderableNodeCommonImpl::GetOperatorCount() const
{
    return static_cast<std::uint32_t>(mOperators.size());
}

Result RenderableNodeCommonImpl::GetOperator(std::uint32_t inIndex, NodeRef& outNode) const
{
    QEL_REQUIRE(!mMutable);
    if (inIndex >= mOperators.size())
        return kResultFail;
    outNode = mOperators[inIndex];
    return kResultOK;
}

void RenderableNodeCommonImpl::Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                        PrefetchList& ioPrefetches)
{
    PrefetchInputs(mInputs, inTime, inParams, ioPrefetches);
}

void RenderableNodeCommonImpl::PrefetchInputs(std::span<const NodeInput> inInputs, const FrameTime& inTime,
                                              const CutlistRenderParams& inParams, PrefetchList& ioPrefetches)
{
    QEL_REQUIRE(!mMutable);
    // The offset comes off before the transform is applied, so the transform works in time counted
    // from the input's zero: with offset 100, time 130 enters it as 30.
    const Tavi::TimeTransformRef transform = GetTimeTransform();
    for (const NodeInput& input : inInputs)
        PrefetchNode(input.mNode, TransformFrameTime(transform, inTime - input.mOffset), inParams, ioPrefetches);
    PrefetchSelf(inTime, inParams, ioPrefetches);
}

void RenderableNodeCommonImpl::SetProperty(const ImmutableString& inKey, std::string inValue, Hashed inHashed)
{
    QEL_REQUIRE(mMutable);
    const Property* const found = FindProperty(inKey, inHashed);
    // An empty value removes the entry. After the erase, found serves just as a flag, since what
    // it pointed to has gone.
    if (found && inValue.empty())
        mProperties.erase(mProperties.begin() + (found - mProperties.data()));
    if (found || inValue.empty())
        return;
    mProperties.reserve(kUsualPropertyCount);
    mProperties.push_back({inKey, std::move(inValue), inHashed});
}

void RenderableNodeCommonImpl::AddInput(TickTime inOffset, const NodeRef& inNode)
{
    QEL_REQUIRE(mMutable);
    mInputs.push_back({inNode, inOffset});
}

void RenderableNodeCommonImpl::AddOperator(const NodeRef& inOperator)
{
    QEL_REQUIRE(mMutable);
    mOperators.push_back(inOperator);
}

void RenderableNodeCommonImpl::MixNodeType(IdentityHash& ioHash) const
{
    ioHash.Mix("NodeType::", GetNodeType());
}

void RenderableNodeCommonImpl::MakeImmutable()
{
    QEL_REQUIRE(mMutable);
    IdentityHash hash("Korv::RenderableNodeCommonImpl");
    // Sorting by key makes the hash independent of the order in which the properties were set.
    std::ranges::sort(mProperties, {}, &Property::mKey);
    for (const auto& [key, value, hashed] : mProperties)
        if (hashed == Hashed::Yes)
            hash.Mix("PropertyName::", key, "PropertyValue::", value);
    for (const NodeInput& input : mInputs)
    {
        hash.Mix("Input::", input.mOffset);
        // An input without a node still counts through its offset. Operators, in contrast, must
        // have a node.
        if (input.mNode)
            hash.Mix(input.mNode->GetHash());
    }
    MixNodeType(hash);
    // Taken at this point, the hash lacks the operators and also whatever MixInputDetails adds.
    mHashWithoutOperators = hash.ToGuid();

    for (const NodeRef& node : mOperators)
        hash.Mix("Operator::", node->GetHash());
    MixInputDetails(hash);
    mHash = hash.ToGuid();
    mNodeFlags = ComputeNodeFlags();
    // Cleared last, so MixNodeType, MixInputDetails and ComputeNodeFlags must not call this node's
    // GetHash, GetNodeFlags, GetInput or GetOperator, which require it to be false.
    mMutable = false;
}

NodeInput GetNodeInput(const NodeRef& inNode, std::uint32_t inIndex)
{
    NodeInput input;
    // For an index past the end, GetInput of the class above writes nothing, so the result is a
    // default NodeInput.
    inNode->GetInput(inIndex, input.mOffset, input.mNode);
    return input;
}

std::vector<NodeRef> GetNodeOperators(const NodeRef& inNode)
{
    std::vector<NodeRef> operators(inNode->GetOperatorCount());
    for (std::uint32_t i = 0; i < operators.size(); ++i)
        inNode->GetOperator(i, operators[i]);
    return operators;
}

void PrefetchNode(const NodeRef& inNode, const FrameTime& inTime, const CutlistRenderParams& inParams,
                  PrefetchList& ioPrefetches)
{
    if (const auto provider = OLT::Query<IRenderableNodePrefetchProvider>(inNode))
        provider->Prefetch(inTime, inParams, ioPrefetches);
}

ProducerRef GetNodeProducer(const NodeRef& inNode, const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    const ProducerProviderRef provider(inNode);
    return provider ? provider->GetProducer(inTime, inParams) : nullptr;
}

Tavi::TimeRangeList GetInputStillRanges(const NodeInput& inInput, const TimeRange& inRange)
{
    // With offset 80, range 100 to 150 is asked for as 20 to 70, and an answer of 30 to 40 becomes
    // 110 to 120. A node that provides no producer yields no ranges.
    Tavi::TimeRangeList ranges;
    if (const ProducerProviderRef provider{inInput.mNode})
        provider->GetExtendedStillRanges(inRange - inInput.mOffset, ranges);
    OffsetRanges(ranges, inInput.mOffset);
    return ranges;
}

void AddInputSmartRenderSegments(const NodeInput& inInput, const TimeRange& inRange, PixelFormat inFormat,
                                 bool inUsePreviews, Tavi::SmartRenderSegmentMap& ioSegments)
{
    // A map of its own keeps the shift away from entries already in ioSegments. The merge leaves
    // an entry already there in place when both have the same start.
    Tavi::SmartRenderSegmentMap segments;
    if (const ProducerProviderRef provider{inInput.mNode})
        provider->GetSmartRenderSegments(inRange - inInput.mOffset, inFormat, inUsePreviews, segments);
    OffsetSegmentMap(segments, inInput.mOffset);
    ioSegments.merge(segments);
}

} // namespace Korv
