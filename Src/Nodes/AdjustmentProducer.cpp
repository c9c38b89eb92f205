/*
 * Renders an adjustment layer over the picture below it. RenderFrame gets both pictures and, where
 * one is needed, a matte with the layer's shape. It draws the adjusted picture over the one below
 * with the layer's blend mode and then mixes the result with the picture below, row by row, by
 * matte and alpha. The two pictures are first conformed to the render parameters, because RowBlend
 * fails on frames of unequal bounds.
 */
#include "Nodes/AdjustmentProducer.h"

#include "Frames/LayerCompositing.h"

#include <algorithm>

namespace Korv
{
namespace
{

// The values index mLayers, so the layers given to the constructor must come in this order. The
// matte's layer is not reached when the media is opaque.
enum AdjustmentLayer
{
    kLayer_Below,
    kLayer_Adjusted,
    kLayer_Matte
};

// Has the layout of a kZeph_BGRA_32f pixel, as which FloatRow passes its memory to Zeph_Convert;
// the fields must keep their order.
struct FloatPixel
{
    std::array<float, 3> mColor;
    float mAlpha;
};

/// One row of a frame at a time, in floating point with straight alpha.
class FloatRow
{
public:
    explicit FloatRow(std::int32_t inWidth)
        : mWidth(inWidth), mBlock(Zeph_AllocateTransientMemoryBlock(GetSize()), Zeph_FreeTransientMemoryBlock)
    {
        if (!mBlock)
            throw std::bad_alloc();
    }

    FloatPixel& operator[](std::int32_t inX) const { return static_cast<FloatPixel*>(mBlock.get())[inX]; }

    bool Read(const Zeph_ConstImage& inImage, std::int32_t inY, RenderQuality inQuality) const
    {
        return Succeeded(Zeph_Convert({inImage.Row(inY), 0, mWidth, 1, inImage.mFormat}, AsImage(), inQuality));
    }

    bool Write(const Zeph_Image& inImage, std::int32_t inY, RenderQuality inQuality) const
    {
        return Succeeded(Zeph_Convert(AsImage(), {inImage.Row(inY), 0, mWidth, 1, inImage.mFormat}, inQuality));
    }

private:
    std::size_t GetSize() const { return static_cast<std::size_t>(mWidth) * sizeof(FloatPixel); }
    Zeph_Image AsImage() const { return {static_cast<std::uint8_t*>(mBlock.get()), 0, mWidth, 1, kZeph_BGRA_32f}; }

    // Must stay declared before mBlock, whose initializer reads it through GetSize.
    const std::int32_t mWidth;
    const std::unique_ptr<void, void (*)(void*)> mBlock;
};

// Takes the blended colour in ioPixel and mixes it with the pixel below. With both alphas 1 and
// weight 0.25 the shares are 0.25 and 0.75, and the alpha stays 1. With weight 1 the pixel below
// has no share.
void BlendPixel(FloatPixel& ioPixel, const FloatPixel& inBelow, float inAdjustedAlpha, float inWeight)
{
    const float ofAdjusted = inAdjustedAlpha * inWeight;
    const float ofBelow = (1 - inWeight) * inBelow.mAlpha;
    const float sum = ofAdjusted + ofBelow;
    // A pixel with no alpha has no meaningful colour, so the other one's colour is taken whole
    // instead of being averaged.
    if (inAdjustedAlpha <= 0)
        ioPixel = {inBelow.mColor, ofBelow};
    else if (inBelow.mAlpha <= 0)
        ioPixel.mAlpha = ofAdjusted;
    else if (sum <= 0)
        ioPixel = {};
    else
    {
        // Straight colours are weighted by alpha and divided by the sum; the test before keeps
        // that sum above zero.
        for (std::size_t i = 0; i < ioPixel.mColor.size(); ++i)
            ioPixel.mColor[i] = (ofAdjusted * ioPixel.mColor[i] + ofBelow * inBelow.mColor[i]) / sum;
        ioPixel.mAlpha = sum;
    }
}

VideoFrameRef Conform(const VideoFrameRef& inFrame, const CutlistRenderParams& inParams)
{
    const VideoFrameRef frame = RenderLayerWithMotion(inFrame, {}, {}, inParams);
    return frame ? MakeAddressableFrameForRenderParams(frame, inParams) : nullptr;
}

} // namespace

Result RowBlend(const VideoFrameRef& ioFrame, const VideoFrameRef& inBelow, const VideoFrameRef& inAdjusted,
                const VideoFrameRef& inMatte, RenderQuality inQuality)
{
    const Rect bounds = inAdjusted->GetBounds();
    // A matte that uses no alpha would weigh 1 everywhere, so it is left out.
    const bool hasMatte = inMatte && inMatte->IsAlphaInUse();
    if (ioFrame->GetBounds() != bounds || inBelow->GetBounds() != bounds ||
        (hasMatte && inMatte->GetBounds() != bounds))
        return kRenderResultFail;

    const Zeph_ConstImage below = Nilo::ReadPixels(inBelow);
    const Zeph_ConstImage adjusted = Nilo::ReadPixels(inAdjusted);
    const Zeph_ConstImage matte = hasMatte ? Nilo::ReadPixels(inMatte) : Zeph_ConstImage();
    const Zeph_Image frame = Nilo::WritePixels(ioFrame);
    const FloatRow frameRow(frame.mWidth), belowRow(frame.mWidth), adjustedRow(frame.mWidth), matteRow(frame.mWidth);
    for (std::int32_t y = 0; y < frame.mHeight; ++y)
    {
        // A row of each picture is read before that row is written, so frame may share its pixels
        // with adjusted. A failure part way leaves the rows above already blended.
        if (!frameRow.Read(frame, y, inQuality) || !belowRow.Read(below, y, inQuality) ||
            !adjustedRow.Read(adjusted, y, inQuality) || (hasMatte && !matteRow.Read(matte, y, inQuality)))
            return kRenderResultFail;
        for (std::int32_t x = 0; x < frame.mWidth; ++x)
            BlendPixel(frameRow[x], belowRow[x], adjustedRow[x].mAlpha, hasMatte ? matteRow[x].mAlpha : 1.0f);
        if (!frameRow.Write(frame, y, inQuality))
            return kRenderResultFail;
    }
    ioFrame->NotifyAlphaChanged();
    return kResultOK;
}

AdjustmentProducer::AdjustmentProducer(const Guid& inNodeHash, std::vector<CompositorLayer> inLayers,
                                       bool inMediaIsOpaque)
    : CompositorProducer(inNodeHash, std::move(inLayers)), mMediaIsOpaque(inMediaIsOpaque)
{
}

Result AdjustmentProducer::RenderFrame(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                       VideoFrameRef& outFrame)
{
    const auto render = [&](AdjustmentLayer inLayer) {
        VideoFrameRef frame;
        return Succeeded(mLayers.at(inLayer).Render(inTime, inParams, frame)) ? Conform(frame, inParams) : nullptr;
    };
    const VideoFrameRef below = render(kLayer_Below);
    if (!below)
        return kRenderResultFail;
    // The row blend reads it after the blend mode has been drawn over it.
    below->MarkShared();

    const VideoFrameRef adjusted = render(kLayer_Adjusted);
    VideoFrameRef matte;
    if (!adjusted || Failed(RenderMatte(inTime, inParams, matte)))
        return kRenderResultFail;

    VideoFrameRef frame = ApplyBlendMode(adjusted, below, inParams);
    if (!frame)
        return kRenderResultFail;
    // An opaque adjusted picture without a matte replaces the one below as it is.
    if (matte || adjusted->IsAlphaInUse() || frame->IsAlphaInUse())
    {
        // Under normal blend modes frame is the adjusted picture itself, so it is made writeable
        // before RowBlend changes it.
        frame = Nilo::MakeWriteableVideoFrame(frame, inParams.mRenderQuality);
        if (Failed(RowBlend(frame, below, adjusted, matte, inParams.mRenderQuality)))
            return kRenderResultFail;
    }
    outFrame = std::move(frame);
    return kResultOK;
}

/// The layer's media, or an opaque frame in its place, where the layer's motion and opacity put it. There is no matte
/// when that would be opaque all over.
Result AdjustmentProducer::RenderMatte(const FrameTime& inTime, const CutlistRenderParams& inParams,
                                       VideoFrameRef& outMatte) const
{
    const CompositorLayer& layer = mLayers.at(kLayer_Adjusted);
    // Media that cannot be rendered is treated like opaque media.
    if (mMediaIsOpaque || Failed(mLayers.at(kLayer_Matte).Render(inTime, inParams, outMatte)))
    {
        outMatte = nullptr;
        // Without motion the opaque frame would cover everything, and a null matte with success
        // says so.
        if (layer.mUpperMotion.mMotion == MotionParams() && layer.mLowerMotion.mMotion == MotionParams())
            return kResultOK;
        outMatte = CreateVideoFrameForRenderParams(inParams, FrameFill::OpaqueBlack);
    }
    if (outMatte)
        outMatte = layer.Place(outMatte, inParams);
    return outMatte ? kResultOK : kRenderResultFail;
}

VideoFrameRef AdjustmentProducer::ApplyBlendMode(const VideoFrameRef& inAdjusted, const VideoFrameRef& inBelow,
                                                 const CutlistRenderParams& inParams) const
{
    LayerMotion upper = mLayers.at(kLayer_Adjusted).mUpperMotion;
    LayerMotion lower = mLayers.at(kLayer_Adjusted).mLowerMotion;
    if (upper.mBlendMode == kBlendMode_Normal && lower.mBlendMode == kBlendMode_Normal)
        return inAdjusted;
    // These are copies, so the layer keeps its motions. They are cleared to make CompositeLayer
    // apply just the blend modes; the motion enters through the matte instead.
    upper.mMotion = lower.mMotion = {};
    return CompositeLayer(inAdjusted, upper, lower, inBelow, inParams);
}

} // namespace Korv
