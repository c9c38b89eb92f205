#pragma once

#include "Graph/NodeInterfaces.h"
#include "OLT/Component.h"

#include <span>

namespace Korv
{

/// The input's time is the node's time minus the offset. The node may be null.
struct NodeInput
{
    NodeRef mNode;
    TickTime mOffset;
};

/// Whether a property enters the node's hash.
enum class Hashed : bool
{
    No,
    Yes
};

/// The base of every node. A node is filled on one thread, inputs first, and then frozen by MakeImmutable; from then
/// on it is shared without locks. A call in the wrong state violates a contract and changes nothing.
class RenderableNodeCommonImpl : public Tavi::IRenderableNode, public IRenderableNodePrefetchProvider
{
public:
    using Interfaces = OLT::InterfaceList<Tavi::IRenderableNode, IRenderableNodePrefetchProvider>;

    Guid GetHash() const final;
    NodeFlags GetNodeFlags() const final;
    Result GetProperties(NodePropertyMap& outProperties) const final;
    Result GetProperty(const ImmutableString& inKey, std::string& outValue) const final;
    std::uint32_t GetInputCount() const override;
    Result GetInput(std::uint32_t inIndex, TickTime& outOffset, NodeRef& outNode) const override;
    std::uint32_t GetOperatorCount() const final;
    Result GetOperator(std::uint32_t inIndex, NodeRef& outNode) const final;

    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override;

    /// A key keeps its first value. An empty value erases the key.
    void SetProperty(const ImmutableString& inKey, std::string inValue, Hashed inHashed = Hashed::Yes);
    void AddInput(TickTime inOffset, const NodeRef& inNode);
    void AddOperator(const NodeRef& inOperator);

    virtual Tavi::TimeTransformRef GetTimeTransform() const { return nullptr; }
    void MakeImmutable();

protected:
    struct Property
    {
        ImmutableString mKey;
        std::string mValue;
        Hashed mHashed;
    };

    const Property* FindProperty(const ImmutableString& inKey, Hashed inHashed) const;

    virtual void MixNodeType(IdentityHash& ioHash) const;
    /// What the node keeps beside its inputs that changes what it shows. It comes last, after the operators.
    virtual void MixInputDetails(IdentityHash&) const {}
    virtual NodeFlags ComputeNodeFlags() const { return {}; }
    virtual void PrefetchSelf(const FrameTime&, const CutlistRenderParams&, PrefetchList&) {}

    /// Prefetches the given inputs, each at its own time, and then the node itself.
    void PrefetchInputs(std::span<const NodeInput> inInputs, const FrameTime& inTime,
                        const CutlistRenderParams& inParams, PrefetchList& ioPrefetches);

    bool mMutable = true;
    Guid mHash;
    Guid mHashWithoutOperators;
    NodeFlags mNodeFlags;
    std::vector<NodeInput> mInputs;
    std::vector<NodeRef> mOperators;
    std::vector<Property> mProperties; ///< One block for all: a long sequence has some hundred thousand.
};

/// Input i of any node; a null node when there is none.
NodeInput GetNodeInput(const NodeRef& inNode, std::uint32_t inIndex);
std::vector<NodeRef> GetNodeOperators(const NodeRef& inNode);

/// These do nothing, or give null, for a node that is null or lacks the capability.
void PrefetchNode(const NodeRef& inNode, const FrameTime& inTime, const CutlistRenderParams& inParams,
                  PrefetchList& ioPrefetches);
ProducerRef GetNodeProducer(const NodeRef& inNode, const FrameTime& inTime, const CutlistRenderParams& inParams);

/// These ask an input about a range of its parent's time, and answer in that time.
Tavi::TimeRangeList GetInputStillRanges(const NodeInput& inInput, const TimeRange& inRange);
void AddInputSmartRenderSegments(const NodeInput& inInput, const TimeRange& inRange, PixelFormat inFormat,
                                 bool inUsePreviews, Tavi::SmartRenderSegmentMap& ioSegments);

} // namespace Korv
