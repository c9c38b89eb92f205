#pragma once

#include "Nodes/RenderableNodeClipImpl.h"

namespace Korv
{

/// Renders one frame of a clip: maps the time into the media, fetches the input frame, and runs the operators on it.
/// A maker calls SetInput, SetFixedInputFrame if it has one, and SetOperators; after that it never changes.
class ClipNodeProducer final : public OLT::Component<ClipNodeProducer, IRenderableNodeProducer>
{
public:
    /// Without a transform, node time minus the input's offset is media time.
    ClipNodeProducer(ClipNodeRef inNode, Tavi::TimeTransformRef inTransform, const Guid& inNodeHash,
                     const ClipFrameHold& inHold);

    void SetInput(const FrameTime& inTime, const CutlistRenderParams& inParams, const NodeInput& inInput);
    void SetFixedInputFrame(const VideoFrameRef& inFrame) { mFixedInputFrame = inFrame; }

    /// The operators are the clip's, from the given position on.
    void SetOperators(const FrameTime& inTime, const CutlistRenderParams& inParams,
                      std::span<const NodeRef> inOperators, std::size_t inFirstPosition, bool inConformInput);

    Result RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) override;
    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) override;

private:
    struct Step
    {
        OperatorRef mOperator;
        SubTreeRenderRef mInput;
    };

    FrameTime GetMappedTime(const FrameTime& inTime) const;
    FrameTime GetInputTime(const FrameTime& inTime) const;
    FrameTime GetEffectTime(const FrameTime& inTime) const;
    FrameTime HoldForEffects(const FrameTime& inTime) const;
    std::optional<FieldType> GetReversedFieldType(const FrameTime& inTime) const;

    bool ConformsInput() const { return mConformInput || !mOperators.empty(); }
    IdentityHash StartHash(bool inConformsInput) const;
    Result GetInputFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) const;
    Result RenderInput(const FrameTime& inTime, const CutlistRenderParams& inParams, const Guid& inKey, bool inKeep,
                       VideoFrameRef& outFrame) const;
    Result Conform(const CutlistRenderParams& inParams, VideoFrameRef& ioFrame) const;

    const ClipNodeRef mNode;
    const Tavi::TimeTransformRef mTimeTransform;
    const Guid mNodeHash;
    const ClipFrameHold mHold;
    ProducerRef mInputProducer;
    TickTime mInputOffset;
    bool mInputIsStill = false;
    std::int32_t mScanlineOffset = 0;
    VideoFrameRef mFixedInputFrame;
    std::vector<Step> mOperators;
    bool mConformInput = false;
};

/// What effects are given: a frame at least as large as the render size, with the picture centred. A larger one keeps
/// its size, so that motion can still bring its edges into view. Null when the drawing fails.
VideoFrameRef ConformClipInputFrame(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams,
                                    std::int32_t inScanlineOffset);

} // namespace Korv
