#pragma once

#include "Graph/NodeInterfaces.h"
#include "Korv/RenderableSource.h"
#include "OLT/Component.h"
#include "Quor/Clip.h"

namespace Korv
{

/// What a media or preview node settles for its producers.
struct MediaSetup
{
    Quor::VideoFormatRef mVideoFormat;
    Quor::MediaRef mMedia; ///< With mVideoSource, null for a nested sequence.
    Quor::VideoSourceRef mVideoSource;
    Quor::ScaleToFramePolicy mScaleToFramePolicy = Quor::kScaleToFrame_KeepSize;
    TickTime mContentStart;
    bool mDeinterlacesHeldFrame = false;
    bool mIsOffline = false;
    bool mIsPending = false;
    bool mIsStill = false;
    bool mRenderBlack = false;
    RenderableSourceRef mSource;
    Guid mChainHash;     ///< Whatever shapes the source chain and is not in the node's hash.
    CutlistRef mCutlist; ///< With mSecondCutlist, those of a nested sequence: without and with its final previews.
    CutlistRef mSecondCutlist;
};

/// The size that a medium is brought to before it is placed.
struct MediaConform
{
    static constexpr std::int32_t kNarrowest = 2;

    Rect mBounds;
    PixelAspectRatio mPixelAspectRatio;
    FieldType mFieldType;
    Quor::ScaleToFramePolicy mPolicy;

    bool IsInterlacedRequest(FieldType inRequested) const
    {
        return IsInterlaced(inRequested) && (IsInterlaced(mFieldType) || mFieldType == kFieldType_Any);
    }

    Rect GetConformedRect(const CutlistRenderParams& inParams) const;
};

Rect GetConformedRect(const MediaSetup& inSetup, const CutlistRenderParams& inParams);

/// Renders a medium's frame at its conformed size through its source chain, or the picture that stands in for it.
class MediaNodeProducer final
    : public OLT::Component<MediaNodeProducer, IRenderableNodeProducer, IRenderableNodePrefetchProvider>
{
public:
    /// A valid hold time is the media time shown whatever time is asked.
    MediaNodeProducer(std::shared_ptr<const MediaSetup> inSetup, const Guid& inNodeHash, TickTime inHoldTime);

    Result RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) override;
    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) override;
    void Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams, PrefetchList& ioPrefetches) override;

private:
    FrameTime GetMediaTime(const FrameTime& inTime) const;
    CutlistRenderParams GetConformedParams(const FrameTime& inTime, const CutlistRenderParams& inParams) const;
    FrameTime GetChainTime(const CutlistRenderParams& inConformed) const;
    VideoFrameRef RenderThroughChain(const CutlistRenderParams& inConformed, const CutlistRenderParams& inParams) const;
    VideoFrameRef GetStandIn(const CutlistRenderParams& inConformed, const CutlistRenderParams& inParams) const;
    void MixVolatileFrames(IdentityHash& ioHash, const FrameTime& inTime, const CutlistRenderParams& inParams);
    void MixNestedFrame(IdentityHash& ioHash, const CutlistRenderParams& inConformed,
                        const CutlistRenderParams& inParams) const;

    const std::shared_ptr<const MediaSetup> mSetup;
    const Guid mNodeHash;
    const TickTime mHoldTime;
};

} // namespace Korv
