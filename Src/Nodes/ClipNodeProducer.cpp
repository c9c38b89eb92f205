/*
 * Renders one clip: it takes a frame from the input's producer, conforms it to the output where
 * needed and runs the operators over it in order, each on the result of the one before. SetInput
 * must come before SetOperators, which uses the offset it stores. Request times are mapped to
 * input time through the offset, the time transform and an optional frame hold. GetFrameHash gives
 * a key for the result, and the shared frame cache can keep the input both as rendered and as
 * conformed.
 */
#include "Nodes/ClipNodeProducer.h"

#include "Frames/LayerCompositing.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Nodes/RenderableNodeMediaImpl.h"
#include "Nodes/RenderableNodeSubtreeImpl.h"

#include <algorithm>

namespace Korv
{
namespace
{

using Cache = Nilo::SharedVideoFrameCache;

/// The input of one of a clip's operators. It is made for each request and keeps the clip alive; the clip does not
/// hold it, so there is no cycle.
class RenderableNodeClipSubTreeImpl final
    : public OLT::Component<RenderableNodeClipSubTreeImpl, IRenderableNodeProducerProvider>
{
public:
    RenderableNodeClipSubTreeImpl(ClipNodeRef inClip, std::size_t inPosition)
        : mClip(std::move(inClip)), mPosition(inPosition)
    {
    }

    ProducerRef GetProducer(const FrameTime& inTime, const CutlistRenderParams& inParams) override
    {
        return mClip->GetProducerForOperatorInput(mPosition, inTime, inParams);
    }

private:
    const ClipNodeRef mClip;
    // Counts through the clip's operators and tells the clip which of them is asking for its
    // input.
    const std::size_t mPosition;
};

ProducerProviderRef CreateRenderableNodeClipSubTree(const ClipNodeRef& inClip, std::size_t inPosition)
{
    return OLT::Create<RenderableNodeClipSubTreeImpl>(inClip, inPosition);
}

FrameTime NotBeforeZero(const FrameTime& inTime)
{
    return inTime.Earlier() < kTime_Zero ? FrameTime() : inTime;
}

} // namespace

ClipNodeProducer::ClipNodeProducer(ClipNodeRef inNode, Tavi::TimeTransformRef inTransform, const Guid& inNodeHash,
                                   const ClipFrameHold& inHold)
    : mNode(std::move(inNode)), mTimeTransform(std::move(inTransform)), mNodeHash(inNodeHash), mHold(inHold)
{
}

void ClipNodeProducer::SetInput(const FrameTime& inTime, const CutlistRenderParams& inParams, const NodeInput& inInput)
{
    // The offset and the still flag must be set before GetInputTime is called below, since it
    // reads both.
    mInputOffset = inInput.mOffset;
    mInputIsStill = inInput.mNode->GetNodeFlags().Has(kNodeFlag_TimeInvariant);
    mInputProducer = ProducerProviderRef(inInput.mNode)->GetProducer(GetInputTime(inTime), inParams);
    // Media taller than the output leaves the scanline offset at its previous value.
    if (const MediaNodeRef media{inInput.mNode}; media && !media->IsTallerThanOutput())
        mScanlineOffset = media->GetScanlineOffset();
}

void ClipNodeProducer::SetOperators(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                    std::span<const NodeRef> inOperators, std::size_t inFirstPosition,
                                    bool inConformInput)
{
    mConformInput = inConformInput;
    const FrameTime time = HoldForEffects(GetMappedTime(inTime));
    for (std::size_t i = 0; i < inOperators.size(); ++i)
    {
        const auto provider = OLT::Query<IRenderableNodeOperatorProvider>(inOperators[i]);
        // An operator that gives no effect is left out, but its position is still counted, so the
        // positions of the others match the clip's list.
        if (const OperatorRef effect = provider ? provider->GetOperator(time, inParams) : nullptr)
        {
            const ProducerProviderRef input = CreateRenderableNodeClipSubTree(mNode, inFirstPosition + i);
            mOperators.push_back({effect, RenderableNodeSubtreeImpl::Create(inParams, input, time, -mInputOffset)});
        }
    }
}

FrameTime ClipNodeProducer::GetMappedTime(const FrameTime& inTime) const
{
    // With offset 100, time 130 enters the transform as 30; a transform at double speed makes it
    // 60.
    return TransformFrameTime(mTimeTransform, inTime - mInputOffset);
}

FrameTime ClipNodeProducer::GetInputTime(const FrameTime& inTime) const
{
    // One fixed time for every request lets a still input keep the same frame hash, and so the
    // same cache entry, along the whole clip.
    if (mInputIsStill)
        return {};
    // The hold time is already in input time, so neither offset nor transform is applied to it.
    return NotBeforeZero(mHold.IsSet() ? FrameTime::Progressive(mHold.mTime) : GetMappedTime(inTime));
}

FrameTime ClipNodeProducer::HoldForEffects(const FrameTime& inTime) const
{
    // A hold can freeze the picture while the effects run on, so this asks HoldsEffects and not
    // IsSet.
    return mHold.HoldsEffects() ? FrameTime::Progressive(mHold.mTime) : inTime;
}

/// Counts from the start of the node's range or of its media, whichever is later.
FrameTime ClipNodeProducer::GetEffectTime(const FrameTime& inTime) const
{
    // Take time 100 and no speed change. Offset 40 puts the media's start inside the range and
    // gives 60; offset -40 maps to 140, and the addition takes it back to 100, counted from the
    // range's start.
    if (mInputOffset > kTime_Zero)
        return HoldForEffects(TransformFrameTime(mTimeTransform, NotBeforeZero(inTime - mInputOffset)));
    return HoldForEffects(GetMappedTime(inTime) + mInputOffset);
}

/// Playing fields backwards reverses their order in the media; the frame then has the order of the request.
std::optional<FieldType> ClipNodeProducer::GetReversedFieldType(const FrameTime& inTime) const
{
    const FieldType requested = FrameTimeToFieldType(inTime);
    const bool isReversed =
        IsInterlaced(requested) && FrameTimeToFieldType(GetInputTime(inTime)) == ReverseFieldOrder(requested);
    return isReversed ? std::optional(requested) : std::nullopt;
}

IdentityHash ClipNodeProducer::StartHash(bool inConformsInput) const
{
    return IdentityHash("ClipNodeProducer FrameHash").Mix(mNodeHash, inConformsInput);
}

Guid ClipNodeProducer::GetFrameHash(const FrameTime& inTime, const CutlistRenderParams& inParams)
{
    // A fixed frame comes without a key, so each call makes a new one that matches no cache entry.
    if (mFixedInputFrame)
        return Guid::CreateUnique();

    const bool isReversed = GetReversedFieldType(inTime).has_value();
    const Guid input = mInputProducer ? mInputProducer->GetFrameHash(GetInputTime(inTime), inParams) : Guid();
    // An input passed on unchanged keeps its own hash and so shares its cache entries.
    if (mInputProducer && !ConformsInput() && !isReversed)
        return input;

    IdentityHash hash = StartHash(mConformInput).Mix(input);
    // Apply gets both a mapped time and an effect time, so each operator is hashed for both.
    for (const Step& step : mOperators)
        hash.Mix(step.mOperator->GetHash(GetMappedTime(inTime), inParams));
    for (const Step& step : mOperators)
        hash.Mix(step.mOperator->GetHash(GetEffectTime(inTime), inParams));
    return hash.Mix(isReversed).ToGuid();
}

Result ClipNodeProducer::RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                     VideoFrameRef& outFrame)
{
    if (!mInputProducer && !mFixedInputFrame)
        return OLT::kResultUnknownError;

    outFrame = mFixedInputFrame;
    Result result = mFixedInputFrame ? Conform(inParams, outFrame) : GetInputFrame(inTime, inParams, outFrame);
    for (auto step = mOperators.begin(); step != mOperators.end() && Succeeded(result); ++step)
    {
        // A frame of its own keeps the step's input intact while Apply reads it, and in place if
        // Apply fails.
        VideoFrameRef frame;
        result = step->mOperator->Apply(HoldForEffects(GetMappedTime(inTime)), GetEffectTime(inTime), inParams,
                                        outFrame, step->mInput, frame);
        if (Succeeded(result))
            outFrame = std::move(frame);
    }
    return result;
}

/// The conformed input has a cache entry of its own, so that a changed effect parameter runs only the effects again.
Result ClipNodeProducer::GetInputFrame(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                       VideoFrameRef& outFrame) const
{
    const bool usesCache = inParams.mCacheFlags.Has(kCacheFlag_ClipInputs) ||
                           (mInputIsStill && inParams.mCacheFlags.Has(kCacheFlag_StillClipInputs));
    const auto reversedType = GetReversedFieldType(inTime);
    const Guid inputKey = mInputProducer->GetFrameHash(GetInputTime(inTime), inParams);
    // The reversal is part of the key, because it changes the field type of the stored frame.
    const Guid conformedKey = StartHash(true).Mix(inputKey, reversedType.has_value()).ToGuid();
    if (usesCache && ConformsInput() && (outFrame = Cache::RetrieveFromCache(conformedKey)))
        return kResultOK;

    const Result result = RenderInput(GetInputTime(inTime), inParams, inputKey, usesCache, outFrame);
    if (Failed(result) || !outFrame)
        return result;
    // This comes before Conform, which compares the frame's field type with the requested one.
    if (reversedType)
        outFrame = WithFieldType(outFrame, *reversedType, inParams.mRenderQuality);

    const VideoFrameRef unconformed = outFrame;
    if (const Result conformed = Conform(inParams, outFrame); Failed(conformed))
        return conformed;
    if (usesCache && outFrame != unconformed)
        Cache::InsertIntoCache(outFrame, conformedKey, Nilo::kCachePriority_Normal);
    return result;
}

Result ClipNodeProducer::RenderInput(const FrameTime& inTime, const CutlistRenderParams& inParams, const Guid& inKey,
                                     bool inKeep, VideoFrameRef& outFrame) const
{
    // The cache is searched even when inKeep is false, which merely stops a new frame from being
    // stored.
    if ((outFrame = Cache::RetrieveFromCache(inKey)))
        return kResultOK;
    const Result result = mInputProducer->RenderFrame(inTime, inParams, outFrame);
    if (Succeeded(result) && outFrame && inKeep)
    {
        Cache::InsertIntoCache(outFrame, inKey, Nilo::kCachePriority_Normal);
        // Another thread may have been first. Taking its frame lets this one go.
        if (const VideoFrameRef cached = Cache::RetrieveFromCache(inKey))
            outFrame = cached;
    }
    return result;
}

Result ClipNodeProducer::Conform(const CutlistRenderParams& inParams, VideoFrameRef& ioFrame) const
{
    if (ConformsInput())
        ioFrame = ConformClipInputFrame(ioFrame, inParams, mScanlineOffset);
    return ioFrame ? kResultOK : kRenderResultFail;
}

VideoFrameRef ConformClipInputFrame(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams,
                                    std::int32_t inScanlineOffset)
{
    if (!inFrame)
        return nullptr;

    const Rect output = inParams.GetOutputRect();
    CutlistRenderParams params = inParams;
    if (inFrame->HasBounds(output))
    {
        // A frame that already fits is rendered again just when it is interlaced in another field
        // type and the quality is medium or better.
        const FieldType type = inFrame->GetFieldType();
        if (type == kFieldType_Progressive || type == params.mFieldType ||
            params.mRenderQuality < kRenderQuality_Medium)
            return inFrame;
    }
    else
    {
        // The larger size on each axis avoids cropping: a frame of 1440 by 1200 for an output of
        // 1920 by 1080 is rendered at 1920 by 1200.
        params.mWidth = std::max(output.Width(), inFrame->GetBounds().Width());
        params.mHeight = std::max(output.Height(), inFrame->GetBounds().Height());
    }

    const MotionParams motion{.mScanlineOffset = inScanlineOffset};
    VideoFrameRef frame = RenderLayerWithMotion(inFrame, motion, motion, params);
    if (!frame || frame->HasBounds(output))
        return frame;

    const Rect bounds = frame->GetBounds();
    // Centres the output in the larger frame. Heights 1200 and 1080 give (1200 - 1080) / 2 = 60
    // lines above.
    const Point origin{(bounds.Width() - output.Width()) / 2, (bounds.Height() - output.Height()) / 2};
    if (frame->GetOriginOffset() != origin)
    {
        frame = Nilo::MakeWriteableVideoFrame(frame, inParams.mRenderQuality);
        frame->SetOriginOffset(origin);
    }
    return frame;
}

} // namespace Korv
