#pragma once

#include "Graph/RenderableNodeCommonImpl.h"
#include "Quor/Transition.h"

namespace Korv
{

inline constexpr Guid kRenderableNodeTransitionClassID{"0D745845-494D-48F9-BEA3-C3EF00C73AAD"};

/// One side of a transition. Without a node it shows nothing.
struct TransitionSide
{
    NodeRef mNode{};
    TickTime mOrigin{}; ///< The sequence time of the node's time 0.
};

/// Joins an outgoing input (0) and an incoming one (1) through the host's transition effect. Its time 0 is the
/// transition's start.
class RenderableNodeTransitionImpl final
    : public OLT::Component<RenderableNodeTransitionImpl, RenderableNodeCommonImpl, IRenderableNodeProducerProvider,
                            IRenderableNodeIntrinsicParameterProvider>
{
public:
    static constexpr Guid kClassID = kRenderableNodeTransitionClassID;

    explicit RenderableNodeTransitionImpl(const Quor::TransitionRef& inTransition);

    ImmutableString GetNodeType() const override;
    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override;
    ProducerRef GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams) override;

    /// The blend mode and opacity of the outgoing side, or else of the incoming one. Each side's motion is drawn by
    /// the producer.
    Result GetIntrinsicParameters(TickTime inTime, const CutlistRenderParams& inParams,
                                  LayerMotion& outMotion) override;

    Quor::TransitionRef GetTransitionObject() const { return mTransition; }

private:
    friend class TransitionNodeProducer;

    NodeFlags ComputeNodeFlags() const override;
    void SetTransitionProperties();

    const Quor::TransitionRef mTransition;
    const OLT::InterfaceRef<Quor::IHostTransition> mTransitionEffect;
    const Quor::TransitionParameters mParameters;
    const TimeRange mRange;
};

using TransitionNodeRef = OLT::InterfaceRef<RenderableNodeTransitionImpl>;

NodeRef CreateRenderableNodeTransition(const Quor::TransitionRef& inTransition, const TransitionSide& inOutgoing,
                                       const TransitionSide& inIncoming, FrameRate inRate);

/// A producer that takes the two given frames, either of which may be null, in place of the node's inputs. Its frame
/// hash differs on every call.
ProducerRef CreateTransitionNodeProducer(const TransitionNodeRef& inNode, const VideoFrameRef& inOutgoing,
                                         const VideoFrameRef& inIncoming, const FrameTime& inTime,
                                         const CutlistRenderParams& inParams);

} // namespace Korv
