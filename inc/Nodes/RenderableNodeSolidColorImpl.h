#pragma once

#include "Graph/RenderableNodeCommonImpl.h"

namespace Korv
{

/// A frame of one colour at every time; opaque white until a colour is set. It is its own producer.
class RenderableNodeSolidColorImpl final
    : public OLT::Component<RenderableNodeSolidColorImpl, RenderableNodeCommonImpl, IRenderableNodeProducerProvider,
                            IRenderableNodeProducer>
{
public:
    /// 0xAARRGGBB.
    void SetColor(std::uint32_t inColor);

    ImmutableString GetNodeType() const override;
    ProducerRef GetProducer(const FrameTime&, const CutlistRenderParams&) override { return GetSelf(); }
    Result RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) override;
    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) override;

private:
    std::uint32_t GetColor() const;
};

} // namespace Korv
