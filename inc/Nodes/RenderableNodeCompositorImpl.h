#pragma once

#include "Nodes/Layer.h"

namespace Korv
{

/// A stack of tracks, the first input at the bottom.
class RenderableNodeCompositorImpl
    : public OLT::Component<RenderableNodeCompositorImpl, RenderableNodeCommonImpl, IRenderableNodeProducerProvider>
{
public:
    /// The track index lets a render tag leave the input out. An input that takes in the tracks below it names them,
    /// so that they stay when the tag leaves it out. A node uses either this or AddInput for all its inputs.
    void AddTrackInput(TickTime inOffset, const NodeRef& inNode, std::uint64_t inTrackIndex,
                       const NodeInput& inTracksBelow = {});

    ImmutableString GetNodeType() const override;
    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override;
    ProducerRef GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams) override;
    void GetExtendedStillRanges(const TimeRange& inRange, Tavi::TimeRangeList& ioRanges) override;
    void GetSmartRenderSegments(const TimeRange& inRange, PixelFormat inFormat, bool inUsePreviews,
                                Tavi::SmartRenderSegmentMap& ioSegments) override;

private:
    NodeFlags ComputeNodeFlags() const override;
    void MixInputDetails(IdentityHash& ioHash) const override;
    std::vector<NodeInput> SelectInputs(std::uint64_t inRenderTag) const;

    struct Track
    {
        std::uint64_t mIndex;
        NodeInput mBelow; ///< A null node when the input takes in nothing below it.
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
