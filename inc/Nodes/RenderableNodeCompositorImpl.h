#pragma once

#include "Nodes/Layer.h"

namespace Korv
{

class RenderableNodeCompositorImpl;

/// The stack of the tracks that one layer of another stack takes in or covers, at the time of that stack.
struct TracksBelow
{
    OLT::InterfaceRef<RenderableNodeCompositorImpl> mStack; ///< Null when there are none.
    TickTime mOffset;
};

/// A stack of tracks, the first input at the bottom.
class RenderableNodeCompositorImpl
    : public OLT::Component<RenderableNodeCompositorImpl, RenderableNodeCommonImpl, IRenderableNodeProducerProvider>
{
public:
    /// The track index lets a render tag leave the input out. An input that takes in or covers the tracks below it
    /// names their stack: when the tag leaves the input out, the layers of that stack that the tag keeps take its
    /// place, as if the tracks above them were hidden. A node uses either this or AddInput for all its inputs.
    void AddTrackInput(TickTime inOffset, const NodeRef& inNode, std::uint64_t inTrackIndex,
                       const TracksBelow& inBelow = {});

    ImmutableString GetNodeType() const override;
    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override;
    ProducerRef GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams) override;
    void GetExtendedStillRanges(const TimeRange& inRange, Tavi::TimeRangeList& ioRanges) override;
    void GetSmartRenderSegments(const TimeRange& inRange, PixelFormat inFormat, bool inUsePreviews,
                                Tavi::SmartRenderSegmentMap& ioSegments) override;

protected:
    /// Whether the inputs that are drawn small are rendered reduced, in the render and in the prefetch alike.
    virtual LayerSize GetLayerSize() const { return LayerSize::ReducedWhenDrawnSmall; }

private:
    NodeFlags ComputeNodeFlags() const override;
    void MixInputDetails(IdentityHash& ioHash) const override;
    std::vector<NodeInput> SelectInputs(std::uint64_t inRenderTag) const;
    void SelectInputs(std::uint64_t inRenderTag, TickTime inOffset, std::vector<NodeInput>& ioSelected) const;

    struct Track
    {
        std::uint64_t mIndex;
        TracksBelow mBelow;
    };

    std::vector<Track> mTracks; ///< One for each input, or none.
};

using CompositorNodeRef = OLT::InterfaceRef<RenderableNodeCompositorImpl>;

class CompositorProducer : public OLT::Component<CompositorProducer, IRenderableNodeProducer>
{
public:
    CompositorProducer(const Guid& inNodeHash, std::vector<CompositorLayer> inLayers);

    Result RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) override;
    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) override;

protected:
    const Guid mNodeHash;
    const std::vector<CompositorLayer> mLayers;
};

/// Empty and still mutable.
CompositorNodeRef CreateRenderableNodeCompositor();

/// A frozen compositor with the node as its only input.
NodeRef WrapInCompositor(const NodeRef& inNode);

/// Of a range that overlaps several in the other list, only the first overlap counts.
Tavi::TimeRangeList IntersectTimeRanges(const Tavi::TimeRangeList& inA, const Tavi::TimeRangeList& inB);

} // namespace Korv
