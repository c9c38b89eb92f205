/*
 * Builds the effects and the cross dissolve that the host offers, as parameter lists with, where
 * the host draws them itself, a render function and its pixel formats. Colour and track matte run
 * through ChangeRows, which turns each row into floating point, lets a function change it and
 * writes it to a new frame. The render functions read parameters by index, so the order in each
 * list at the end must match them. The track matte also renders another track's cutlist first and
 * multiplies it into the frame's alpha.
 */
#include "host/Effects.h"

#include "Korv/MatchNames.h"
#include "Korv/RenderFrame.h"
#include "Nilo/VideoFrame.h"

namespace Host
{
namespace
{

constexpr float kPercent = 0.01f;

/// From 0 to 1, with straight alpha.
struct Pixel
{
    // The four floats must stay in this order and without other fields, because PixelRow passes
    // the array to the converter as a BGRA image of 32-bit floats.
    float mBlue;
    float mGreen;
    float mRed;
    float mAlpha;

    // The Rec. 709 weights. They add up to 1, so a grey keeps its level.
    float GetLuma() const { return 0.2126f * mRed + 0.7152f * mGreen + 0.0722f * mBlue; }
};

/// One row of an image of any format, in floating point.
class PixelRow
{
public:
    explicit PixelRow(std::int32_t inWidth) : mPixels(inWidth) {}

    Result Read(const Zeph_ConstImage& inImage, std::int32_t inY)
    {
        // The row must have been made with the image's width, as both sides are passed as images
        // one row high. Their row stride is 0 because there is no second row.
        return Zeph_Convert({inImage.Row(inY), 0, inImage.mWidth, 1, inImage.mFormat}, AsImage(), kRenderQuality_High);
    }

    Result Write(const Zeph_Image& outImage, std::int32_t inY)
    {
        return Zeph_Convert(AsImage(), {outImage.Row(inY), 0, outImage.mWidth, 1, outImage.mFormat},
                            kRenderQuality_High);
    }

    std::vector<Pixel> mPixels;

private:
    Zeph_Image AsImage()
    {
        // Points into the vector, so the image holds only until the vector is resized.
        return {reinterpret_cast<std::uint8_t*>(mPixels.data()), 0, static_cast<std::int32_t>(mPixels.size()), 1,
                kZeph_BGRA_32f};
    }
};

/// A new frame like the given one, with every row passed through the function.
Result ChangeRows(const Tavi::VideoFrameRef& inFrame, Tavi::VideoFrameRef& outFrame,
                  const std::function<Result(std::vector<Pixel>& ioRow, std::int32_t inY)>& inChange)
{
    // This sets outFrame while inFrame is still to be read, so the two must not be the same
    // reference variable.
    if (const Result result = inFrame->CreateSimilarFrame(outFrame); Failed(result))
        return result;
    outFrame->SetOriginOffset(inFrame->GetOriginOffset());
    const Zeph_ConstImage source = Nilo::ReadPixels(inFrame);
    const Zeph_Image destination = Nilo::WritePixels(outFrame);
    PixelRow row(source.mWidth);
    // Each step runs only if the one before it succeeded. Any failure ends as kResultFail,
    // whatever its own code was, and leaves a frame that is only partly written.
    for (std::int32_t y = 0; y < source.mHeight; ++y)
        if (Failed(row.Read(source, y)) || Failed(inChange(row.mPixels, y)) || Failed(row.Write(destination, y)))
            return kResultFail;
    return kResultOK;
}

/// The 4:4:4:4 formats, in which there is room for alpha.
PixelFormatList GetFullFormats()
{
    PixelFormatList formats;
    std::ranges::copy_if(GetKnownPixelFormats(), std::back_inserter(formats), &PixelFormat::Is4444);
    return formats;
}

Result AdjustColor(const EffectInput& inInput, Tavi::VideoFrameRef& outFrame)
{
    constexpr float kMidGrey = 0.5f;
    // The parameters are percentages: a brightness of 0 and a contrast and saturation of 100
    // change nothing.
    const float brightness = inInput.GetParameter<float>(0) * kPercent;
    const float contrast = inInput.GetParameter<float>(1) * kPercent;
    const float saturation = inInput.GetParameter<float>(2) * kPercent;
    return ChangeRows(inInput.mCall.mFrame, outFrame, [&](std::vector<Pixel>& ioRow, std::int32_t) {
        for (Pixel& pixel : ioRow)
        {
            // Taken once from the old pixel, so that all three channels move towards or away from
            // the same grey.
            const float luma = pixel.GetLuma();
            const auto adjust = [&](float inLevel) {
                const float saturated = luma + (inLevel - luma) * saturation;
                // Contrast turns about mid grey and brightness is added after it. With contrast
                // 200 and brightness 10, a level of 0.6 becomes 0.1 * 2 + 0.5 + 0.1 = 0.8. At
                // saturation 0 all three channels equal the luma.
                return std::clamp((saturated - kMidGrey) * contrast + kMidGrey + brightness, 0.0f, 1.0f);
            };
            pixel = {adjust(pixel.mBlue), adjust(pixel.mGreen), adjust(pixel.mRed), pixel.mAlpha};
        }
        return kResultOK;
    });
}

/// The layer as the effect node's hash names it: its track's cutlist, in which no preview stands for a render.
Result RenderLayer(const EffectInput& inInput, Tavi::VideoFrameRef& outFrame)
{
    // The layer must not be null here; ApplyTrackMatte checks that first.
    const Korv::EffectRenderParams& params = inInput.mCall.mParams;
    const Korv::RenderFrameRef renderer(new Korv::RenderFrame);
    renderer->SetOutputRect(params.mBounds, params.mPixelAspectRatio);
    renderer->SetRenderQuality(params.mRenderQuality);
    // The layer has to keep its transparency, because the matte is taken from its alpha.
    renderer->SetCompositeOverBlack(false);
    renderer->SetClearSegmentMode(true);
    return renderer->RenderVideoSegments(params.mTime, inInput.mLayer->GetFrameRate(), inInput.mLayer,
                                         {kPixelFormat_BGRA_4444_8u}, true, Korv::kRenderPriorityNormal, 0, outFrame,
                                         nullptr);
}

Result ApplyTrackMatte(const EffectInput& inInput, Tavi::VideoFrameRef& outFrame)
{
    const Tavi::VideoFrameRef& frame = inInput.mCall.mFrame;
    // Without a layer to read, the frame passes through unchanged.
    outFrame = frame;
    if (!inInput.mLayer)
        return kResultOK;
    Tavi::VideoFrameRef matteFrame;
    if (const Result result = RenderLayer(inInput, matteFrame); Failed(result))
        return result;

    // A frame that is larger than the sequence is centred on it. What lies outside the matte is not seen.
    const Zeph_ConstImage matte = Nilo::ReadPixels(matteFrame);
    // A frame 1920 wide with a matte of 1280 gives 320. For a frame smaller than the matte the
    // origin is negative, and only the middle of the matte is used.
    const Point origin{(frame->GetBounds().Width() - matte.mWidth) / 2,
                       (frame->GetBounds().Height() - matte.mHeight) / 2};
    // Any value other than Luma reads the alpha.
    const bool usesLuma = inInput.GetParameter<std::int32_t>(1) == static_cast<std::int32_t>(MatteChannel::Luma);
    PixelRow matteRow(matte.mWidth);
    return ChangeRows(frame, outFrame, [&](std::vector<Pixel>& ioRow, std::int32_t inY) {
        const bool isInside = inY >= origin.mY && inY - origin.mY < matte.mHeight;
        // Outside the matte nothing is read and the row keeps old pixels, which the test of
        // isInside below keeps from being used.
        const Result result = isInside ? matteRow.Read(matte, inY - origin.mY) : kResultOK;
        // x is the column in the matte, not in the frame: with an origin of 320 it starts at -320
        // and reaches the matte at the frame's column 320.
        for (std::int32_t x = -origin.mX; Pixel & pixel : ioRow)
        {
            // An empty Pixel is all zeros, so what lies outside becomes fully transparent.
            const Pixel cover = isInside && x >= 0 && x < matte.mWidth ? matteRow.mPixels[x] : Pixel();
            // Alpha is straight, so a see-through matte pixel can still be bright; luma 0.5 at
            // alpha 0.5 must count as 0.25. The colours need no change for the same reason.
            pixel.mAlpha *= usesLuma ? cover.GetLuma() * cover.mAlpha : cover.mAlpha;
            ++x;
        }
        return result;
    });
}

/// The library takes y as growing upward.
Quor::ParameterRef CreatePointParameter(const Animated<Tavi::KeyframePoint>& inPoint)
{
    // A copy, so the caller's curve keeps its downward y. A y of 0.25 becomes 0.75.
    auto keys = inPoint.GetKeys();
    for (auto& key : keys)
        key.mValue.mY = 1 - key.mValue.mY;
    using Point = Animated<Tavi::KeyframePoint>;
    // A point without keyframes is passed on as a constant, not as a curve with one key. There
    // must be at least one key either way.
    return CreateParameter(inPoint.HasKeyframes() ? Point(keys) : Point(keys.front().mValue));
}

class CrossDissolve final : public OLT::Component<CrossDissolve, Quor::IHostTransition, Quor::IHostEffectMatchName>
{
public:
    OLT::ImmutableString GetMatchName() const override
    {
        static const auto sName = OLT::ImmutableString::CreateStatic("Host Cross Dissolve");
        return sName;
    }

    /// It keeps no state, so there are no instances to tell apart.
    std::uint32_t GetRuntimeInstanceID() const override { return 0; }
    PixelFormatList GetSupportedPixelFormats() const override { return GetFullFormats(); }

    Result RenderTransition(const Quor::TransitionRenderCall& inCall) const override
    {
        const Quor::TransitionParameters& settings = inCall.mParameters;
        // Index 5 of 10 gives 0.5 and index 9 gives 0.9, so the end percent is approached but not
        // reached there. The maximum keeps a count of zero from dividing by zero.
        const float elapsed =
            static_cast<float>(inCall.mFrameIndex) / static_cast<float>(std::max(inCall.mFrameCount, 1u));
        // Reverse runs the same span from its other end: from 0 to 100 percent, a quarter of the
        // way in gives 75.
        const float percent =
            std::lerp(settings.mStartPercent, settings.mEndPercent, settings.mReverse ? 1 - elapsed : elapsed);
        const float share = std::clamp(percent * kPercent, 0.0f, 1.0f);

        // Switching the sources is done by inverting the share, so the images keep their places in
        // the call.
        const Result result = Zeph_CrossDissolve(Nilo::ReadPixels(inCall.mOutgoing), Nilo::ReadPixels(inCall.mIncoming),
                                                 settings.mSwitchSources ? 1 - share : share,
                                                 Nilo::WritePixels(inCall.mDestination), inCall.mRenderQuality);
        // The result is opaque only if neither picture uses its alpha, and it is worth marking
        // only if the dissolve was drawn.
        if (Succeeded(result) && !inCall.mOutgoing->IsAlphaInUse() && !inCall.mIncoming->IsAlphaInUse())
            inCall.mDestination->NotifyOpaque();
        return result;
    }
};

} // namespace

Effect MotionEffect(const Motion& inMotion)
{
    // The fourth parameter is true when no separate width is set; the width then repeats the
    // scale. No render function is given here.
    return {Korv::kMatchnameMotion,
            {CreatePointParameter(inMotion.mPosition), CreateParameter(inMotion.mScale),
             CreateParameter(inMotion.mScaleWidth.value_or(inMotion.mScale)),
             CreateParameter<bool>(!inMotion.mScaleWidth), CreateParameter(inMotion.mRotation),
             CreatePointParameter(inMotion.mAnchor), CreateParameter(inMotion.mAntiFlicker)}};
}

Effect OpacityEffect(const Opacity& inOpacity)
{
    return {Korv::kMatchnameOpacity,
            {CreateParameter(inOpacity.mPercent),
             CreateParameter<std::int32_t>(static_cast<std::int32_t>(inOpacity.mBlendMode))}};
}

Effect ColorEffect(const ColorAdjustment& inAdjustment)
{
    // AdjustColor reads these as 0, 1 and 2.
    return {Korv::kMatchnameProcamp,
            {CreateParameter(inAdjustment.mBrightness), CreateParameter(inAdjustment.mContrast),
             CreateParameter(inAdjustment.mSaturation)},
            AdjustColor,
            GetFullFormats()};
}

Effect TrackMatteEffect(TrackID inMatteTrack, MatteChannel inChannel)
{
    // FindLayerTrack finds the matte's track by this parameter type, so without it no layer would
    // be prepared. The channel must stay second, where ApplyTrackMatte reads it as a 32-bit
    // integer.
    return {Korv::kMatchnameKey_TrackMatte,
            {CreateParameter<std::uint32_t>(inMatteTrack, Quor::kParameterType_LayerReference),
             CreateParameter<std::int32_t>(static_cast<std::int32_t>(inChannel))},
            ApplyTrackMatte,
            GetFullFormats()};
}

OLT::UnknownRef CreateCrossDissolve()
{
    return OLT::Create<CrossDissolve>();
}

} // namespace Host
