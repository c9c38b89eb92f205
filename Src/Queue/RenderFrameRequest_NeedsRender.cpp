/*
 * Decides whether a segment must be rendered or its source's frame can serve directly. NeedsRender
 * sends imported segments to NeedsSegmentRender, which checks media state, pixel format,
 * processing and output shape in turn, and any other segment always needs a render.
 */
#include "Frames/FrameConform.h"
#include "Queue/ImportedSegment.h"
#include "Queue/SourceFormats.h"
#include "Ulvane/SDKConversions.h"

namespace Korv
{
namespace
{

bool NeedsProcessing(const ImportedVideoSegmentNode& inNode, const RenderRequestSettings& inSettings, double inSpeed)
{
    // A sub-request ignores a difference in frame rate but not in speed. Either change matters
    // only from medium quality up, so a draft at speed 2 needs no processing on that account.
    const bool changesRate = inSpeed != 1.0 || (!inSettings.mIsSubRequest &&
                                                inNode.GetVideoStream()->GetFrameRate() != inSettings.mFrameRate);
    return inNode.GetReverseFieldDominance() || inNode.GetLowSpeedDeinterlace() || inNode.GetInvertAlpha() ||
           inNode.GetFieldProcessing() != Quor::kFieldProcessing_None || inSettings.mRenderField ||
           (changesRate && inSettings.mRenderQuality >= kRenderQuality_Medium);
}

bool HasOutputShape(const Quor::VideoStreamRef& inStream, const RenderRequestSettings& inSettings, float inScale)
{
    // Adding 0.5 before the cast rounds to the nearest pixel: 486 lines at scale 0.25 are 121.5
    // and become 122.
    const auto scale = [&](std::int32_t inLength) { return static_cast<std::int32_t>(inLength * inScale + 0.5); };
    const Rect bounds = inStream->GetBounds();
    const FieldType type = inStream->GetFieldType();
    return inSettings.mOutputRect == Rect{0, 0, scale(bounds.Width()), scale(bounds.Height())} &&
           inStream->GetPixelAspectRatio() == inSettings.mOutputPixelAspectRatio &&
           (inSettings.mFieldType == kFieldType_Progressive || type == inSettings.mFieldType ||
            type == kFieldType_Unknown);
}

} // namespace

bool RenderFrameRequest::NeedsSegmentRender(const ImportedVideoSegmentNode& inNode, PixelFormat inWanted,
                                            double inSpeed) const
{
    // Media that is not online is settled before its stream is touched, and only 8-bit BGRA goes
    // without a render.
    if (inNode.GetMedia()->GetOnlineState() != Quor::kOnlineState_Online)
        return inWanted != kPixelFormat_BGRA_4444_8u;

    const Quor::VideoStreamRef stream = inNode.GetVideoStream();
    const Quor::VideoSourceRef source = Quor::GetVideoSource(stream);
    if (!SourceFillsFormat(source, inWanted) && !CanSourceDeliverFormat(source, inWanted))
        return true;
    // In BGRA and VUYA the processing is left to whoever takes the frame.
    if (!IsStraight4444PixelFormat(inWanted) && NeedsProcessing(inNode, mSettings, inSpeed))
        return true;
    // Size, pixel aspect and field order are compared only for formats other than 4444.
    return !inWanted.Is4444() && !HasOutputShape(stream, mSettings, mScale);
}

bool RenderFrameRequest::NeedsRender(const Quor::VideoSegmentNode& inNode, PixelFormat inWanted, double inSpeed) const
{
    const ImportedVideoSegmentNode* const imported = Quor::AsImportedSegment(&inNode);
    return !imported || NeedsSegmentRender(*imported, inWanted, inSpeed);
}

RenderQuality SDKToRenderQuality(WqRenderQuality inQuality)
{
    RenderQuality quality{};
    // The conversion returns 0 on success. A quality it rejects falls back to draft.
    const bool isValid = ConvertAndValidateForRenderSDKToQuorQuality(inQuality, quality) == 0;
    return isValid ? quality : kRenderQuality_Draft;
}

} // namespace Korv
