/*
 * Renders a frame of a transition: it obtains both sides, places each with its motion, brings them
 * to a common pixel format and lets the host's effect draw them into a new frame. The sides come
 * either from the node's inputs, through GetProducer, or from finished frames, through
 * CreateTransitionNodeProducer. Either way the layers are built from the node's inputs, as they
 * carry the motion. The outgoing side is first in each pair, matching the node's input order.
 */
#include "Nodes/RenderableNodeTransitionImpl.h"

#include "Frames/CutlistRenderer.h"
#include "Frames/FrameConform.h"
#include "Nodes/Layer.h"
#include "Nodes/RenderLayout.h"
#include "Nodes/RenderableNodeSubtreeImpl.h"
#include "qelcore/Contract.h"

namespace Korv
{
namespace
{

/// The outgoing side first.
using FramePair = std::array<VideoFrameRef, 2>;

// First finds the supported format nearest to each side. If the two agree, that is the answer; if
// they give A and B, a second choice is made between just those two, so the result stays within
// what the effect supports. A missing frame takes part with an invalid current format.
PixelFormat ChooseCommonFormat(const FramePair& inFrames, const PixelFormatList& inSupported,
                               const CutlistRenderParams& inParams)
{
    const auto nearest = [&](PixelFormat inCurrent, const PixelFormatList& inAllowed) {
        return SelectNearestPixelFormat({inParams.mPixelFormat}, inCurrent, inAllowed, inParams.mRenderQuality, false);
    };
    PixelFormatList formats;
    for (const VideoFrameRef& frame : inFrames)
        formats.push_back(nearest(frame ? frame->GetPixelFormat() : kPixelFormat_Invalid, inSupported));
    return formats.front() == formats.back() ? formats.front() : nearest(kPixelFormat_Invalid, formats);
}

} // namespace

/// Gathers the two sides, each with its motion and both in one format, for the host's effect to draw.
class TransitionNodeProducer final : public OLT::Component<TransitionNodeProducer, IRenderableNodeProducer>
{
public:
    TransitionNodeProducer(TransitionNodeRef inNode, std::optional<FramePair> inFixedFrames, const FrameTime& inTime,
                           const CutlistRenderParams& inParams)
        : mNode(std::move(inNode)), mFixedFrames(std::move(inFixedFrames))
    {
        const std::vector<NodeInput>& inputs = mNode->mInputs;
        // The code below takes front and back as the two sides. With a single input both would
        // name the same one, and with none they would be undefined.
        QEL_REQUIRE_AS(inputs.size() == mSides.size(), "inInputs.size() == 2");
        // Frames that the caller gives are whole.
        const LayerSize size = mFixedFrames ? LayerSize::Whole : LayerSize::ReducedWhenDrawnSmall;
        // Built even when the frames are given, since RenderSide uses the layers to place those
        // too.
        mSides = {CompositorLayer(inputs.front(), inTime, inParams, size),
                  CompositorLayer(inputs.back(), inTime, inParams, size)};
    }

    Guid GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        IdentityHash hash("TransitionNodeProducer");
        // Given frames are not identified by the node or the time, so a new identity is made on
        // each call and two such hashes never match.
        if (mFixedFrames)
            hash.Mix(Guid::CreateUnique());
        else
            for (const CompositorLayer& side : mSides)
                hash.Mix(side.GetFrameHash(inTime, inParams), side.mUpperMotion.mMotion, side.mLowerMotion.mMotion);
        // The time counts even between two stills, because the progress of the transition depends
        // on it.
        hash.Mix(inParams.mPixelAspectRatio, inParams.mWidth, inParams.mHeight, mNode->GetHash(), inTime,
                 inParams.mRenderQuality, inParams.mAlternateRenderQuality, inParams.mPixelFormat);
        return hash.Mix(RenderLayout{inParams}).ToGuid();
    }

    Result RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams, VideoFrameRef& outFrame) override
    {
        FramePair frames;
        for (std::size_t side = 0; side < frames.size(); ++side)
            if (const Result result = RenderSide(side, inTime, inParams, frames[side]); Failed(result))
                return result;

        CutlistRenderParams params = inParams;
        params.mPixelFormat =
            ChooseCommonFormat(frames, mNode->mTransitionEffect->GetSupportedPixelFormats(), inParams);
        for (VideoFrameRef& frame : frames)
        {
            // A side without a frame is drawn as black, so the effect receives two frames in every
            // case.
            frame = frame ? ConvertFrameToRenderFormat(params, frame, params.mPixelFormat) : GetBlackVideoFrame(params);
            if (!frame || frame->GetPixelFormat() != params.mPixelFormat)
                return kRenderResultFail;
        }

        outFrame = CreateVideoFrameForRenderParams(params);
        if (!outFrame)
            return kRenderResultFail;
        // Follows the order of the two field times in the request.
        outFrame->SetFieldType(FrameTimeToFieldType(inTime));
        return Draw(frames, outFrame, inTime, params);
    }

private:
    /// A side with nothing to show succeeds without a frame.
    Result RenderSide(std::size_t inSide, const FrameTime& inTime, const CutlistRenderParams& inParams,
                      VideoFrameRef& outFrame) const
    {
        const CompositorLayer& side = mSides[inSide];
        // Given frames take precedence, and the side's producer is then not run.
        if (mFixedFrames)
            outFrame = (*mFixedFrames)[inSide];
        else if (side.mProducer)
            if (const Result result = side.Render(inTime, inParams, outFrame); Failed(result))
                return result;
        // Reached when the side has no producer, the given frame is null, or the render succeeded
        // without a frame. RenderFrame puts black in its place.
        if (!outFrame)
            return kResultOK;
        // Here a null result is a failure, unlike above, because there was a picture to place.
        outFrame = side.Place(outFrame, inParams);
        return outFrame ? kResultOK : kRenderResultFail;
    }

    Result Draw(const FramePair& inFrames, const VideoFrameRef& inDestination, const FrameTime& inTime,
                const CutlistRenderParams& inParams) const
    {
        // Lets the effect ask for a side at other times than the current one, in the common
        // format. For an input without a node, such a request returns kRenderResultNoFrame.
        const auto renderer = [&](const NodeInput& inInput) {
            return RenderableNodeSubtreeImpl::Create(inParams, ProducerProviderRef(inInput.mNode), inTime,
                                                     inInput.mOffset);
        };
        const FrameRate rate = inParams.mFrameRate;
        // Index and count are both in frames from the start of the transition: at 25 frames per
        // second, a one-second transition has a count of 25, and 0.4 seconds into it the index is
        // 10. The earlier field decides the index.
        return mNode->mTransitionEffect->RenderTransition(
            {.mParameters = mNode->mParameters,
             .mOutgoing = inFrames.front(),
             .mIncoming = inFrames.back(),
             .mDestination = inDestination,
             .mOutgoingInput = renderer(mNode->mInputs.front()),
             .mIncomingInput = renderer(mNode->mInputs.back()),
             .mFrameIndex = static_cast<std::uint32_t>(inTime.Earlier().ToFrame64(rate)),
             .mFrameCount = static_cast<std::uint32_t>(mNode->mRange.Duration().ToFrame64(rate)),
             .mRange = mNode->mRange,
             .mFrameRate = rate,
             .mRenderQuality = inParams.mRenderQuality});
    }

    const TransitionNodeRef mNode;
    // Empty when the sides are to be rendered from the node's inputs.
    const std::optional<FramePair> mFixedFrames;
    std::array<CompositorLayer, 2> mSides;
};

ProducerRef RenderableNodeTransitionImpl::GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    return OLT::Create<TransitionNodeProducer>(GetSelf(), std::nullopt, inTime, inParams);
}

// Either frame may be null and is then drawn as black. The node must still have its two inputs,
// which supply the motion and the renderers handed to the effect.
ProducerRef CreateTransitionNodeProducer(const TransitionNodeRef& inNode, const VideoFrameRef& inOutgoing,
                                         const VideoFrameRef& inIncoming, const FrameTime& inTime,
                                         const CutlistRenderParams& inParams)
{
    return OLT::Create<TransitionNodeProducer>(inNode, FramePair{inOutgoing, inIncoming}, inTime, inParams);
}

} // namespace Korv
