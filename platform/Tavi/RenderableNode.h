#pragma once

#include "OLT/ImmutableString.h"
#include "Tavi/MediaTypes.h"
#include "qelcore/Flags.h"

#include <map>

namespace Korv
{

/// Keys are the node kind, two colons and a name; values are UTF-8 text.
using NodePropertyMap = std::map<OLT::ImmutableString, std::string>;

using NodeFlags = qelcore::Flags<struct NodeFlagsTag>;

/// Covers the whole output without alpha, so that nothing below it shows.
inline constexpr NodeFlags kNodeFlag_Opaque{0x01};

/// The picture does not depend on where in the sequence the node lies.
inline constexpr NodeFlags kNodeFlag_PositionInvariant{0x04};

/// The picture does not change with time.
inline constexpr NodeFlags kNodeFlag_TimeInvariant{0x08};

/// Gives frames over the whole length of its media, not only over its track item.
inline constexpr NodeFlags kNodeFlag_SourceExtent{0x10};

/// Reads no other track, so only an edit of its own range can change it.
inline constexpr NodeFlags kNodeFlag_SelfContained{0x40};

inline constexpr NodeFlags kNodeFlag_AdjustmentLayer{0x80};

inline constexpr NodeFlags kNodeFlags_StillContent = kNodeFlag_PositionInvariant | kNodeFlag_TimeInvariant;

} // namespace Korv

namespace Tavi
{

inline constexpr Guid kIRenderableNodeInterfaceID{"D8F24158-F4F3-4749-8AB1-3B96D99B5D0D"};

class IRenderableNode;
using NodeRef = OLT::InterfaceRef<IRenderableNode>;

/// A node of a render graph. It never changes and may be read on any thread. A missing key or an index out of range
/// gives kResultFail and leaves the outputs as they were.
class IRenderableNode : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableNode> kInterfaceID{kIRenderableNodeInterfaceID};

    /// Equal hashes mean equal pictures for equal times and parameters.
    virtual Guid GetHash() const = 0;
    virtual OLT::ImmutableString GetNodeType() const = 0;
    virtual Korv::NodeFlags GetNodeFlags() const = 0;
    virtual Result GetProperties(Korv::NodePropertyMap& outProperties) const = 0;
    virtual Result GetProperty(const OLT::ImmutableString& inKey, std::string& outValue) const = 0;

    /// An input's time is the node's time minus the offset. An input may be null.
    virtual std::uint32_t GetInputCount() const = 0;
    virtual Result GetInput(std::uint32_t inIndex, TickTime& outOffset, NodeRef& outNode) const = 0;

    /// Effect nodes, in the order in which they are applied.
    virtual std::uint32_t GetOperatorCount() const = 0;
    virtual Result GetOperator(std::uint32_t inIndex, NodeRef& outNode) const = 0;
};

} // namespace Tavi
