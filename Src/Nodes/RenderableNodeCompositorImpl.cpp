/*
 * Stacks the pictures of several inputs, bottom first, into one frame. The node chooses its inputs
 * by render tag and wraps each in a CompositorLayer, and the CompositorProducer made from them
 * renders and draws the layers in order. Tracks added with AddTrackInput can be hidden by the tag,
 * in which case the stack below them may take their place. The same choice of inputs serves
 * Prefetch and GetProducer, so what is fetched ahead matches what is drawn.
 */
#include "Nodes/RenderableNodeCompositorImpl.h"

#include "Frames/CutlistRenderer.h"
#include "Frames/FrameFields.h"
#include "Frames/LayerCompositing.h"
#include "Nodes/RenderLayout.h"
#include "qelcore/Contract.h"

namespace Korv
{
namespace
{

/// Layers drawn together are all held at once, so a deep stack is drawn a few at a time.
constexpr std::size_t kMostLayersDrawnTogether = 4;

/// The frame itself unless a single field is asked for and the frame has two.
VideoFrameRef KeepRequestedField(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams)
{
    const FieldType type = inFrame->GetFieldType();
    if (inParams.mFieldNumber == kFieldNumber_WholeFrame || !IsInterlaced(type))
        return inFrame;
    // The first field is the upper one unless the frame is lower field first, and the second field
    // is the other one. For a lower-first frame, the second field gives true == true and so the
    // upper field.
    const bool isUpper = (inParams.mFieldNumber == kFieldNumber_Second) == (type == kFieldType_LowerFirst);
    return DeinterlaceFrame(inFrame, inParams.mAlternateRenderQuality, isUpper ? kField_Upper : kField_Lower, inParams,
                            FrameReuse::InPlace);
}

} // namespace

// Keeps mTracks in step with mInputs, entry for entry. A node must get its inputs either all
// through here or all through AddInput, since SelectInputs requires equal sizes once there is any
// track.
void RenderableNodeCompositorImpl::AddTrackInput(TickTime inOffset, const NodeRef& inNode, std::uint64_t inTrackIndex,
                                                 const TracksBelow& inBelow)
{
    AddInput(inOffset, inNode);
    mTracks.push_back({inTrackIndex, inBelow});
}

ImmutableString RenderableNodeCompositorImpl::GetNodeType() const
{
    static const auto sType = ImmutableString::CreateStatic("RenderableNodeCompositorImpl");
    return sType;
}

NodeFlags RenderableNodeCompositorImpl::ComputeNodeFlags() const
{
    // Each flag survives only if every input has it. A node without inputs keeps them all.
    NodeFlags flags = kNodeFlags_StillContent | kNodeFlag_SourceExtent | kNodeFlag_SelfContained;
    for (const NodeInput& input : mInputs)
        flags = flags & input.mNode->GetNodeFlags();
    // A render tag may show the tracks below in place of an input, so what they read is read here too.
    for (const Track& track : mTracks)
        if (track.mBelow.mStack && !track.mBelow.mStack->GetNodeFlags().Has(kNodeFlag_SelfContained))
            flags = flags.Without(kNodeFlag_SelfContained);
    return flags;
}

/// Stacks that differ only in their tracks show alike until a render tag tells them apart.
void RenderableNodeCompositorImpl::MixInputDetails(IdentityHash& ioHash) const
{
    for (const Track& track : mTracks)
    {
        ioHash.Mix("TrackIndex::", track.mIndex);
        if (const TracksBelow& below = track.mBelow; below.mStack)
            ioHash.Mix("TracksBelow::", below.mOffset, below.mStack->GetHash());
    }
}

std::vector<NodeInput> RenderableNodeCompositorImpl::SelectInputs(std::uint64_t inRenderTag) const
{
    // Without tracks there is nothing to filter by, and kRenderTag_None asks for the full stack.
    if (mTracks.empty() || inRenderTag == kRenderTag_None)
        return mInputs;
    std::vector<NodeInput> selected;
    SelectInputs(inRenderTag, kTime_Zero, selected);
    return selected;
}

/// The layers of a stack below take the place of the one that is left out, rather than the stack as one layer: the
/// picture is then made as it is when the tracks above them are hidden.
void RenderableNodeCompositorImpl::SelectInputs(std::uint64_t inRenderTag, TickTime inOffset,
                                                std::vector<NodeInput>& ioSelected) const
{
    const bool isFiltered = !mTracks.empty();
    QEL_REQUIRE(!isFiltered || mInputs.size() == mTracks.size());
    // With tag 2, inputs on tracks 0 to 2 stay and one on track 3 is left out. If that one has a
    // stack below, the stack is filtered by the same tag in turn, and the offsets add up on the
    // way down. Without such a stack, nothing takes its place.
    for (std::size_t i = 0; i < mInputs.size(); ++i)
        if (!isFiltered || mTracks[i].mIndex <= inRenderTag)
            ioSelected.push_back({mInputs[i].mNode, mInputs[i].mOffset + inOffset});
        else if (const TracksBelow& below = mTracks[i].mBelow; below.mStack)
            below.mStack->SelectInputs(inRenderTag, inOffset + below.mOffset, ioSelected);
}

void RenderableNodeCompositorImpl::Prefetch(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                            PrefetchList& ioPrefetches)
{
    QEL_REQUIRE(!mMutable);
    PrefetchLayerInputs(SelectInputs(inParams.mRenderTag), inTime, inParams, GetLayerSize(), ioPrefetches,
                        LayerFrames::Stacked);
    PrefetchSelf(inTime, inParams, ioPrefetches);
}

ProducerRef RenderableNodeCompositorImpl::GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    std::vector<CompositorLayer> layers;
    layers.reserve(mInputs.size());
    // Layers without a producer are dropped. If none is left, the producer draws black.
    for (const NodeInput& input : SelectInputs(inParams.mRenderTag))
        if (CompositorLayer layer(input, inTime, inParams, GetLayerSize()); layer.mProducer)
            layers.push_back(std::move(layer));
    return OLT::Create<CompositorProducer>(GetHash(), std::move(layers));
}

void RenderableNodeCompositorImpl::GetExtendedStillRanges(const TimeRange& inRange, Tavi::TimeRangeList& ioRanges)
{
    for (const NodeInput& input : mInputs)
    {
        // The stack stands still only while every input does, so the ranges are narrowed input by
        // input, and an empty result ends the search.
        const Tavi::TimeRangeList ranges = GetInputStillRanges(input, inRange);
        ioRanges = &input == &mInputs.front() ? ranges : IntersectTimeRanges(ioRanges, ranges);
        if (ioRanges.empty())
            break;
    }
}

void RenderableNodeCompositorImpl::GetSmartRenderSegments(const TimeRange& inRange, PixelFormat inFormat,
                                                          bool inUsePreviews, Tavi::SmartRenderSegmentMap& ioSegments)
{
    // With two or more inputs the frames have to be composited, so no input's segments can stand
    // for the result.
    if (mInputs.size() == 1)
        AddInputSmartRenderSegments(mInputs.front(), inRange, inFormat, inUsePreviews, ioSegments);
}

CompositorProducer::CompositorProducer(const Guid& inNodeHash, std::vector<CompositorLayer> inLayers)
    : mNodeHash(inNodeHash), mLayers(std::move(inLayers))
{
}

Result CompositorProducer::RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                       VideoFrameRef& outFrame)
{
    // A null frame means that the bottom layer is still to come. Only an empty stack starts from
    // black.
    outFrame = mLayers.empty() ? GetBlackVideoFrame(inParams) : nullptr;
    // Layers above the bottom one wait to be drawn together, which reads and writes the frame below them once.
    std::vector<LayerToDraw> waiting;
    // Draws what is waiting onto outFrame and tells whether there is a frame at all. With nothing
    // waiting it only checks the frame, so it can be called at any point.
    const auto drawWaiting = [&] {
        if (!waiting.empty())
            outFrame = CompositeLayers(waiting, outFrame, inParams);
        waiting.clear();
        return outFrame != nullptr;
    };
    // With six layers, the first is placed as the base, the next four are drawn together once the
    // fourth has come in, and the sixth is drawn after the loop.
    for (const CompositorLayer& layer : mLayers)
    {
        VideoFrameRef frame;
        // Layers already rendered are still drawn, so the caller gets the picture so far along
        // with the layer's own result. If the bottom layer fails there is no picture, and the
        // result is kRenderResultFail.
        if (const Result result = layer.Render(inTime, inParams, frame); Failed(result))
            return drawWaiting() ? result : kRenderResultFail;
        if (!outFrame)
            outFrame = layer.Place(frame, inParams);
        else
            waiting.push_back({frame, layer.mUpperMotion, layer.mLowerMotion});
        if (waiting.size() == kMostLayersDrawnTogether && !drawWaiting())
            return kRenderResultFail;
        if (!outFrame)
            return kRenderResultFail;
    }
    if (!drawWaiting())
        return kRenderResultFail;
    // Done once on the finished picture, so the layers are composited as whole frames even when
    // one field is wanted.
    outFrame = KeepRequestedField(outFrame, inParams);
    return outFrame ? kResultOK : kRenderResultFail;
}

Guid CompositorProducer::GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    // An empty stack shares the hash of a black frame, so it does not depend on which node drew
    // it.
    if (mLayers.empty())
        return ComputeBlackFrameHash(inParams);
    IdentityHash hash("RenderableNodeCompositorProducer");
    // The node hash is the same for every render tag. The layers that were chosen, with their
    // motion, are what tells the frames apart.
    for (const CompositorLayer& layer : mLayers)
        hash.Mix(layer.mUpperMotion, layer.mLowerMotion, layer.GetFrameHash(inTime, inParams));
    hash.Mix(mNodeHash, inParams.mPixelAspectRatio, inParams.mWidth, inParams.mHeight, inParams.mRenderQuality,
             inParams.mFieldNumber, inParams.mAlternateRenderQuality, inParams.mPixelFormat);
    return hash.Mix(RenderLayout{inParams}).ToGuid();
}

CompositorNodeRef CreateRenderableNodeCompositor()
{
    return OLT::Create<RenderableNodeCompositorImpl>();
}

NodeRef WrapInCompositor(const NodeRef& inNode)
{
    const CompositorNodeRef compositor = CreateRenderableNodeCompositor();
    // Added without a track, so no render tag can hide the wrapped node.
    compositor->AddInput(kTime_Zero, inNode);
    compositor->MakeImmutable();
    return compositor;
}

Tavi::TimeRangeList IntersectTimeRanges(const Tavi::TimeRangeList& inA, const Tavi::TimeRangeList& inB)
{
    Tavi::TimeRangeList common;
    for (auto a = inA.begin(), b = inB.begin(); a != inA.end() && b != inB.end();)
    {
        const TimeRange overlap = a->Intersect(*b);
        // Empty overlaps are not stored, since GetExtendedStillRanges stops as soon as the list is
        // empty.
        if (!overlap.IsEmpty())
            common.push_back(overlap);
        const bool passesA = overlap.mEnd > a->mStart || a->IsEmpty();
        const bool passesB = overlap.mEnd > b->mStart || b->IsEmpty();
        a += passesA;
        b += passesB;
    }
    return common;
}

} // namespace Korv
