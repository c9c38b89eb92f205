/*
 * Sends frames of one translucent colour through scaling, blending in time, weighted accumulation
 * and layer compositing, and expects the same colour back. Since the inputs are alike, a correct
 * mix cannot change them; weights that do not add up to one, or alpha applied twice or not at all,
 * would. Every path runs on straight and premultiplied sources in a range of pixel formats.
 */
#include "Frames/LayerCompositing.h"
#include "Queue/FrameAccumulation.h"
#include "Sources/Chains.h"

namespace Korv
{
namespace
{

/// Every frame of the source shows this, in its own format and with its own kind of alpha.
constexpr Color kTranslucent{100, 50, 25, 128};
// The same colour packed as ARGB: 0x80 is alpha 128, then 0x64, 0x32 and 0x19 are 100, 50 and 25.
// Change the two together.
constexpr std::uint32_t kTranslucentARGB = 0x80643219;

// Builds the reader itself because Read in Chains.h declares straight alpha whatever the source
// holds.
RenderableSourceRef ReadTranslucent(PixelFormat inFormat, AlphaChannel inAlphaChannel)
{
    // Captures by value, since frames are painted after this function has returned and its
    // parameters are gone.
    const auto source = CreateScriptedSource(
        {.mPixelFormat = inFormat, .mAlphaChannel = inAlphaChannel, .mPaint = [=](const VideoFrameRef& ioFrame, auto) {
             const bool isPremultiplied = inAlphaChannel == kAlphaChannel_Premultiplied;
             const Zeph_Image pixels = Nilo::WritePixels(ioFrame);
             // The constant is straight. Labelling the pixels as premultiplied lets one constant
             // serve both kinds of source.
             Zeph_FillWithColor(isPremultiplied ? pixels.WithAlpha(kZeph_PremultipliedAlpha) : pixels,
                                kTranslucentARGB);
         }});
    return CreateRenderableSource(source, {}, inAlphaChannel, {}, false, false, source->mScript.mFrameRate,
                                  kProgressive, kPixelAspectRatio_Square, {});
}

CutlistRenderParams ParamsIn(PixelFormat inFormat, CutlistRenderParams inParams = MakeParams())
{
    inParams.mPixelFormat = inFormat;
    return inParams;
}

// Transparent black adds nothing beneath the layer, so the colour and alpha of the frame laid on
// it should survive.
VideoFrameRef OverTransparent(const VideoFrameRef& inFrame, const MotionParams& inMotion,
                              const CutlistRenderParams& inParams)
{
    const LayerMotion layer{inMotion};
    return CompositeLayer(inFrame, layer, layer, CreateVideoFrameForRenderParams(inParams, FrameFill::TransparentBlack),
                          inParams);
}

VideoFrameRef BlendThree(const RenderableSourceRef& inReader, const CutlistRenderParams& inParams)
{
    std::vector<WeightedFrame> frames;
    // The weights add up to one, so alike frames must keep their values: red is 25 + 50 + 25 =
    // 100.
    for (const auto& [time, weight] : {std::pair{1, 0.25}, {2, 0.5}, {3, 0.25}})
        frames.push_back({Render(inReader, At(time, time), inParams), weight});
    VideoFrameRef blended;
    Nilo::CreateVideoFrame(blended, frames.front().mFrame->GetPixelFormat(), inParams.mWidth, inParams.mHeight,
                           inParams.mPixelAspectRatio, FrameFill::TransparentBlack);
    AccumulateWeightedFrames(frames, blended, std::nullopt);
    return blended;
}

TEST(Mixing, FramesThatAreAlikeComeBackAsTheyWentInThroughEveryPathThatMixes)
{
    using Path = std::function<VideoFrameRef(const RenderableSourceRef& inReader, PixelFormat inFormat)>;
    // The returned path copies the speed, time and quality, as it is called long after this
    // factory has ended. At speed 0.5 a time of 2.5 lies midway between two source frames, which
    // makes the blend a dissolve.
    const auto timeBlend = [](double inSpeed, FrameTime inTime, RenderQuality inQuality) -> Path {
        return [=](const RenderableSourceRef& inReader, PixelFormat inFormat) {
            const auto blend = TimeBlendSource(ScaleAndPARCorrectSource(inReader), nullptr, inSpeed);
            return Render(blend, inTime, ParamsIn(inFormat, MakeParams(16, 12, inQuality)));
        };
    };
    const auto scale = [](std::uint32_t inWidth, std::uint32_t inHeight) -> Path {
        return [=](const RenderableSourceRef& inReader, PixelFormat inFormat) {
            return Render(ScaleAndPARCorrectSource(inReader), At(2, 2),
                          ParamsIn(inFormat, MakeParams(inWidth, inHeight)));
        };
    };
    const auto layer = [](MotionParams inMotion) -> Path {
        return [=](const RenderableSourceRef& inReader, PixelFormat inFormat) {
            return OverTransparent(Render(inReader, At(2, 2)), inMotion, ParamsIn(inFormat));
        };
    };
    const struct
    {
        const char* mName;
        Path mPath;
        bool mTakesAlphaFirst = true; ///< The blend of several frames writes BGRA and VUYA alone.
    } paths[] = {
        {"scaled up", scale(20, 15)},
        {"scaled down", scale(10, 8)},
        {"dissolved", timeBlend(0.5, At(2.5, 2.5), kRenderQuality_High)},
        {"dissolved at the best quality", timeBlend(0.5, At(2.5, 2.5), kRenderQuality_Max)},
        {"blended in time", timeBlend(3, At(3, 3), kRenderQuality_High)},
        {"blended from three frames",
         [](const RenderableSourceRef& inReader, PixelFormat inFormat) {
             return BlendThree(inReader, ParamsIn(inFormat));
         },
         false},
        {"laid over a transparent frame", layer({})},
        {"laid over a transparent frame at twice the size", layer({.mScaleX = 2, .mScaleY = 2})},
    };
    for (const PixelFormat format :
         {kPixelFormat_BGRA_4444_8u, kPixelFormat_BGRA_4444_16u, kPixelFormat_BGRA_4444_32f, kPixelFormat_ARGB_4444_8u,
          kPixelFormat_VUYA_4444_8u_709, kPixelFormat_VUYA_4444_16u, kPixelFormat_VUYA_4444_32f})
        for (const AlphaChannel alphaChannel : {kAlphaChannel_Straight, kAlphaChannel_Premultiplied})
            for (const auto& [name, path, takesAlphaFirst] : paths)
            {
                // Leaves out ARGB for the blend of three frames, whose target takes the format of
                // its inputs.
                if (format.IsAlphaFirst() && !takesAlphaFirst)
                    continue;
                SCOPED_TRACE(testing::Message() << name << ", " << testing::PrintToString(format)
                                                << (alphaChannel == kAlphaChannel_Straight ? "" : ", premultiplied"));
                // The expected colour is the straight one for both kinds of alpha, so a
                // premultiplied result is compared by the colour it stands for, not by its stored
                // values.
                EXPECT_TRUE(Shows(path(ReadTranslucent(format, alphaChannel), format), kTranslucent));
            }
}

} // namespace
} // namespace Korv
