#pragma once

#include "Graph/LayerMotion.h"
#include "Korv/CutlistRenderParams.h"
#include "Korv/RenderableNodePrefetch.h"
#include "Korv/SubTreeRender.h"
#include "Quor/EffectParameter.h"
#include "Tavi/TimeTransform.h"

/// What a node can do besides being a node. Callers ask for the interface and never go by the node's type.
namespace Korv
{

using Tavi::CutlistRef;
using Tavi::NodeRef;

inline constexpr Guid kIRenderableNodePrefetchProviderInterfaceID{"55F9D240-516D-48DE-AFF6-FD15AA9EC603"};
inline constexpr Guid kIRenderableNodeProducerProviderInterfaceID{"E1C00DB3-8169-4C79-A348-EF4ADA834E74"};
inline constexpr Guid kIRenderableNodeProducerInterfaceID{"39E9D4A1-C922-4B3E-8482-DC9BA517EBE4"};
inline constexpr Guid kIRenderableNodeOperatorProviderInterfaceID{"41CD3EBD-AFB0-4E65-8B3F-69C15A786856"};
inline constexpr Guid kIRenderableNodeOperatorInterfaceID{"66FCA414-03D5-4334-A6D1-7710C7706E9D"};
inline constexpr Guid kIRenderableKeyframeOwnerInterfaceID{"21463AEB-1870-4AD6-A1AC-89AE806831FC"};
inline constexpr Guid kIRenderableTimeTransformOwnerInterfaceID{"3F98F5BA-A54B-48E1-86A2-50F6B08A020A"};
inline constexpr Guid kIRenderableNodeIntrinsicParameterProviderInterfaceID{"A9D2871E-52C9-42F2-AC11-72C0FDBF5CD3"};

class IRenderableNodePrefetchProvider : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableNodePrefetchProvider> kInterfaceID{
        kIRenderableNodePrefetchProviderInterfaceID};

    /// Appends the prefetches that the frame will need, and starts none.
    virtual void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) = 0;
};

/// Renders one frame of a node. It is made for one time and one set of parameters, and never changes.
class IRenderableNodeProducer : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableNodeProducer> kInterfaceID{kIRenderableNodeProducerInterfaceID};

    virtual Result RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams,
                               VideoFrameRef& outFrame) = 0;

    /// The frame's key in the shared frame cache, found without rendering. Equal hashes mean equal pictures.
    virtual Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) = 0;
};

using ProducerRef = OLT::InterfaceRef<IRenderableNodeProducer>;

class IRenderableNodeProducerProvider : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableNodeProducerProvider> kInterfaceID{
        kIRenderableNodeProducerProviderInterfaceID};

    /// Null when the node has nothing to show for that frame.
    virtual ProducerRef GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams) = 0;

    /// Appends the stretches of the range over which the node's picture does not change.
    virtual void GetExtendedStillRanges(const TimeRange&, Tavi::TimeRangeList&) {}

    /// Adds the stretches of the range whose frames can be taken from the media as they are.
    virtual void GetSmartRenderSegments(const TimeRange&, PixelFormat, bool /*inUsePreviews*/,
                                        Tavi::SmartRenderSegmentMap&)
    {
    }
};

using ProducerProviderRef = OLT::InterfaceRef<IRenderableNodeProducerProvider>;

/// Applies one effect for one request.
class IRenderableNodeOperator : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableNodeOperator> kInterfaceID{kIRenderableNodeOperatorInterfaceID};

    /// inMediaTime is the incoming frame's time in the media, inEffectTime the effect's own time in the clip.
    virtual Result Apply(const FrameTime& inMediaTime, const FrameTime& inEffectTime,
                         const CutlistRenderParams& inParams, const VideoFrameRef& inFrame,
                         const SubTreeRenderRef& inInput, VideoFrameRef& outFrame) = 0;
    virtual Guid GetHash(const FrameTime& inTime, const CutlistRenderParams& inParams) = 0;
};

using OperatorRef = OLT::InterfaceRef<IRenderableNodeOperator>;

class IRenderableNodeOperatorProvider : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableNodeOperatorProvider> kInterfaceID{
        kIRenderableNodeOperatorProviderInterfaceID};

    /// Null when the effect does nothing as an operator.
    virtual OperatorRef GetOperator(const FrameTime& inTime, const CutlistRenderParams& inParams) = 0;
    virtual bool IsTimeVariant() const = 0;
};

class IRenderableKeyframeOwner : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableKeyframeOwner> kInterfaceID{kIRenderableKeyframeOwnerInterfaceID};

    /// Lives as long as the node.
    virtual const Quor::ParameterList& GetParameters() const = 0;
};

class IRenderableTimeTransformOwner : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableTimeTransformOwner> kInterfaceID{
        kIRenderableTimeTransformOwnerInterfaceID};

    virtual Tavi::TimeTransformRef GetTimeTransform() const = 0;
};

/// Tells whoever draws the node's frame as a layer where and how to draw it.
class IRenderableNodeIntrinsicParameterProvider : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IRenderableNodeIntrinsicParameterProvider> kInterfaceID{
        kIRenderableNodeIntrinsicParameterProviderInterfaceID};

    virtual Result GetIntrinsicParameters(TickTime inTime, const CutlistRenderParams& inParams,
                                          LayerMotion& outMotion) = 0;
};

} // namespace Korv
