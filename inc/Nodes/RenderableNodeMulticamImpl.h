#pragma once

#include "Graph/RenderableNodeCommonImpl.h"

namespace Korv
{

struct MulticamSettings
{
    OLT::UnknownRef mSource{}; ///< The cameras' sequence. May be null.
    std::uint64_t mSelectedTrack = 0;
    bool mShowProgram = false;
    bool mRecording = false;
    bool mIsNonMultiCam = false; ///< The one input is an ordinary stretch of the track.
};

/// The camera monitor. Input i is camera i, and is null while that camera has nothing to show.
class RenderableNodeMulticamImpl final
    : public OLT::Component<RenderableNodeMulticamImpl, RenderableNodeCommonImpl, IRenderableNodeProducerProvider>
{
public:
    explicit RenderableNodeMulticamImpl(const MulticamSettings& inSettings);

    ImmutableString GetNodeType() const override;
    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override;
    ProducerRef GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams) override;

private:
    const MulticamSettings mSettings;
};

/// Still mutable: the caller adds the cameras and freezes it.
OLT::InterfaceRef<RenderableNodeMulticamImpl> CreateRenderableNodeMulticam(const MulticamSettings& inSettings);

} // namespace Korv
