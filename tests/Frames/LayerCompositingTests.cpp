/*
 * Checks how layers are placed, blended and drawn over a lower frame, alone or as a stack. Most
 * tests go through Over, which gives both fields one motion, and compare the result with colours
 * worked out by hand. The two large tests have no such colours: they draw the same stack by two
 * routes and require equal pictures. Whether a lower frame is shared matters throughout, because
 * an unshared one is drawn into and changed, so frames are made afresh wherever two results are
 * compared.
 */
#include "FrameFixtures.h"

#include "Frames/CutlistRenderer.h"
#include "Frames/FrameFields.h"
#include "Frames/LayerCompositing.h"
#include "Support/Reports.h"

namespace Testing
{
namespace
{

const CutlistRenderParams kParams = ParamsOfSize(8, 8);
constexpr LayerMotion kHalfOpaque{{.mOpacity = 0.5f}};

/// Each pixel tells where it came from, for a source whose (inLeft, inTop) lies at the top left.
Painter Coordinates(int inLeft = 0, int inTop = 0)
{
    return [=](int inX, int inY) {
        // Places left of or above the source are clear. The steps of 16 keep neighbouring pixels
        // far apart and fit in 8 bits up to coordinate 15, which gives 240.
        return inX + inLeft < 0 || inY + inTop < 0 ? kClear : Color{(inX + inLeft) * 16, (inY + inTop) * 16, 0};
    };
}

VideoFrameRef Over(const VideoFrameRef& inUpper, const LayerMotion& inMotion, const VideoFrameRef& inLower,
                   const CutlistRenderParams& inParams = kParams)
{
    return CompositeLayer(inUpper, inMotion, inMotion, inLower, inParams);
}

TEST(Layers, DrawIntoTheLowerFrameUnlessItIsShared)
{
    const VideoFrameRef upper = MakeFrame(8, 8, kRed);
    const VideoFrameRef lower = MakeFrame(8, 8, kBlue);
    lower->NotifyOpaque();
    // The unshared lower frame is itself the result, so from here on it holds the mixture and no
    // longer plain blue.
    EXPECT_EQ(Over(upper, kHalfOpaque, lower), lower);
    EXPECT_TRUE(Shows(lower, Color{128, 0, 128}));

    const VideoFrameRef copy = Over(upper, kHalfOpaque, Shared(lower));
    // Half red over the earlier mixture: red is (255 + 128) / 2, about 191, and blue is 128 / 2 =
    // 64. The lower frame must still show the first mixture afterwards.
    EXPECT_TRUE(Shows(copy, Color{191, 0, 64}));
    EXPECT_TRUE(copy->IsKnownOpaque());
    EXPECT_TRUE(Shows(lower, Color{128, 0, 128}));
    // With nothing below, the half opacity has to stay in the alpha of the result.
    EXPECT_TRUE(Over(upper, kHalfOpaque, nullptr)->IsAlphaInUse());
}

TEST(Layers, ThatChangeNothingAreNotDrawn)
{
    const VideoFrameRef frame = Shared(MakeFrame(8, 8, kRed));
    EXPECT_EQ(RenderLayerWithMotion(frame, {}, {}, kParams), frame);
    // The black frame adds nothing as an upper layer, so the shared lower frame comes back itself
    // instead of a copy.
    EXPECT_EQ(Over(GetBlackVideoFrame(kParams), {}, frame), frame);
}

TEST(Layers, TakeTheLayersOpacityOnlyWithABlendModeAndALowerFrame)
{
    const auto draw = [](BlendMode inMode, const VideoFrameRef& inLower) {
        // The motion's opacity is 0.2 and the layer's own is 0.6, so the result tells which of
        // them was used.
        return Over(MakeFrame(8, 8, Grey(100)), {{.mOpacity = 0.2f}, inMode, 0.6f}, inLower);
    };
    // Normal uses the motion's opacity: 50 + 0.2 * (100 - 50) = 60.
    EXPECT_TRUE(Shows(draw(kBlendMode_Normal, MakeFrame(8, 8, Grey(50))), Grey(60)));
    // Add uses the layer's opacity instead: 50 + 0.6 * 100 = 110. Using both would give 50 + 0.12
    // * 100 = 62.
    EXPECT_TRUE(Shows(draw(kBlendMode_Add, MakeFrame(8, 8, Grey(50))), Grey(110)));
    // Without a lower frame there is nothing to blend with, so the motion's opacity applies again:
    // 0.2 * 255 = 51.
    EXPECT_TRUE(Shows(draw(kBlendMode_Add, nullptr), Grey(100).WithAlpha(51)));
    // A blend mode that is not known gives no frame at all.
    EXPECT_FALSE(draw(BlendMode{9}, MakeFrame(8, 8, Grey(50))));
}

TEST(Layers, GiveEachFieldItsOwnMotion)
{
    // The first motion belongs to the upper field and the second to the lower, so only the upper
    // lines are mixed down to 128.
    EXPECT_TRUE(Shows(CompositeLayer(MakeFrame(8, 8, kWhite), kHalfOpaque, {}, MakeFrame(8, 8, kBlack), kParams),
                      Fields(Grey(128), kWhite)));
}

TEST(Layers, MixInLinearLightAtTheBestQuality)
{
    CutlistRenderParams best = kParams;
    best.mRenderQuality = kRenderQuality_Max;
    const VideoFrameRef white = MakeFrame(8, 8, kWhite);
    // Half the light of white is encoded as 191, where mixing the encoded values would give 128.
    // The lower frame's own format must make no difference to that.
    for (const PixelFormat format : {kBGRA, kPixelFormat_BGRP_4444_32f_Linear})
        EXPECT_TRUE(Shows(Over(white, kHalfOpaque, Shared(MakeFrame(8, 8, kBlack, format)), best), Grey(191)));
    // With no lower frame to follow, the result takes the render's format even at the best
    // quality.
    EXPECT_EQ(Over(white, kHalfOpaque, nullptr, best)->GetPixelFormat(), kBGRA);
}

TEST(Layers, OverACachedFrameLookAsOverAnyOther)
{
    CutlistRenderParams best = kParams;
    best.mRenderQuality = best.mAlternateRenderQuality = kRenderQuality_Max;
    // Rows of black and white in pairs, so that keeping one field mixes black and white between its lines.
    const auto lower = [&] {
        const VideoFrameRef stripes = MakeFrame(8, 8, [](int, int inY) { return inY % 4 < 2 ? kBlack : kWhite; });
        return ConvertFrameToRenderFormat(best, stripes, kPixelFormat_BGRP_4444_32f_Linear);
    };
    const auto keepUpperField = [&](const VideoFrameRef& inFrame) {
        return DeinterlaceFrame(inFrame, kRenderQuality_Max, kField_Upper, best, FrameReuse::Copy);
    };
    const VideoFrameRef inPlace = Over(MakeFrame(8, 8, kRed), kHalfOpaque, lower(), best);
    const VideoFrameRef copied = Over(MakeFrame(8, 8, kRed), kHalfOpaque, Shared(lower()), best);
    // A copy in another format could look the same now and still differ after the next step, when
    // deinterlacing mixes its lines. That is why both the format and the deinterlaced pictures are
    // compared.
    EXPECT_EQ(copied->GetPixelFormat(), inPlace->GetPixelFormat());
    const VideoFrameRef expected = keepUpperField(inPlace);
    EXPECT_TRUE(Shows(
        keepUpperField(copied), [&](int inX, int inY) { return ColorAt(expected, inX, inY); }, 0));
}

TEST(Layers, LandByScanlineOffsetNominalSizeAndOriginOffset)
{
    const auto place = [](const VideoFrameRef& inFrame, const MotionParams& inMotion) {
        return RenderLayerWithMotion(inFrame, inMotion, inMotion, kParams);
    };
    const VideoFrameRef large = MakeFrame(12, 14, Coordinates());
    // The frame is centred in the 8 by 8 render, so (12 - 8) / 2 = 2 columns and (14 - 8) / 2 = 3
    // rows are cut off at the left and top.
    EXPECT_TRUE(Shows(place(large, {}), Coordinates(2, 3), 0));
    // One scanline moves the picture down by a row, so only two rows are cut off at the top.
    EXPECT_TRUE(Shows(place(large, {.mScanlineOffset = 1}), Coordinates(2, 2), 0));

    // The corner of a picture of 4 by 4 that an effect has grown on all sides.
    EXPECT_TRUE(Shows(place(large, {.mSourceX = 0, .mSourceY = 0, .mNominalWidth = 4, .mNominalHeight = 4}),
                      Coordinates(0, 1), 0));

    // Without its offset this frame would fall between pixels.
    const VideoFrameRef odd = MakeFrame(13, 13, Coordinates());
    // Centring 13 pixels in 8 would cut off 2.5 on each side. With the offset, 2 columns go at the
    // left and 3 at the right, and 3 rows at the top and 2 at the bottom.
    odd->SetOriginOffset({2, 2});
    // The offset has to survive both a writable copy and a change of format, or those versions
    // would land elsewhere than the original.
    for (const auto& version : {odd, Nilo::MakeWriteableVideoFrame(Shared(odd), kRenderQuality_High),
                                ConvertFrameToRenderFormat(kParams, odd, kPixelFormat_BGRA_4444_32f)})
        EXPECT_TRUE(Shows(place(version, {}), Coordinates(2, 3), 0));
}

TEST(Layers, CarryTheSourcesFieldsThroughARenderOfOneField)
{
    CutlistRenderParams oneField = kParams;
    oneField.mFieldNumber = kFieldNumber_First;
    const VideoFrameRef source = MakeFrame(8, 16, Fields(kRed, kBlue));
    source->SetFieldType(kFieldType_LowerFirst);
    // Halving the height brings 16 lines to the render's 8. Each field has to be scaled by itself,
    // as scaling the whole picture would mix red and blue lines.
    const VideoFrameRef drawn = Over(source, {{.mScaleY = 0.5f}}, nullptr, oneField);
    EXPECT_EQ(drawn->GetFieldType(), kFieldType_LowerFirst);
    EXPECT_TRUE(Shows(drawn, Fields(kRed, kBlue)));
}

TEST(Layers, DrawnTogetherLookAsDrawnOneAfterTheOther)
{
    CutlistRenderParams oneField = kParams;
    oneField.mFieldNumber = kFieldNumber_First;
    CutlistRenderParams best = kParams;
    best.mRenderQuality = kRenderQuality_Max;
    CutlistRenderParams interlaced = kParams;
    interlaced.mFieldType = kFieldType_UpperFirst;
    const auto lowerFirst = [] {
        const VideoFrameRef frame = MakeFrame(8, 8, Fields(kGreen, Grey(30)));
        frame->SetFieldType(kFieldType_LowerFirst);
        return frame;
    };
    const auto translucent = [] { return MakeFrame(6, 6, Coordinates(1, 2)); };
    const auto opaque = [] {
        const VideoFrameRef frame = MakeFrame(8, 8, kBlue);
        frame->NotifyOpaque();
        return frame;
    };
    // From the bottom up: a small half opaque layer, an interlaced one with a different motion for
    // each field, one that adds nothing, a blended one and an opaque one that covers only the
    // middle. Each stands for another way of drawing, and the loop below tries every stack from
    // the first layer alone to all five.
    const std::vector<LayerToDraw> layers = {
        {translucent(), kHalfOpaque, kHalfOpaque},
        {lowerFirst(), {{.mDestinationY = 0.4f, .mScaleY = 0.7f}}, {{.mMotionValue1 = 20}}},
        {GetBlackVideoFrame(kParams), {}, {}},
        {MakeFrame(8, 8, Grey(140)),
         {{.mOpacity = 0.3f}, kBlendMode_Multiply, 0.7f},
         {{.mOpacity = 0.3f}, kBlendMode_Multiply, 0.7f}},
        {opaque(), {{.mScaleX = 0.5f, .mScaleY = 0.5f}}, {{.mScaleX = 0.5f, .mScaleY = 0.5f}}}};
    const auto upperFirst = [&] {
        const VideoFrameRef frame = opaque();
        frame->SetFieldType(kFieldType_UpperFirst);
        return frame;
    };
    // Drawn one after the other into a frame of its own, each layer is drawn whole and nothing is copied: that is the
    // picture that drawing them together, a band at a time, must give, also over a cached frame that it copies.
    const struct
    {
        const char* mName;
        CutlistRenderParams mParams;
        // A function rather than a frame, because drawing changes an unshared lower frame and each
        // route needs its own.
        std::function<VideoFrameRef()> mLower;
    } cases[] = {{"over nothing", kParams, [] { return VideoFrameRef(); }},
                 {"over a frame", kParams, opaque},
                 {"over interlaced fields", interlaced, upperFirst},
                 {"in a render of one field", oneField, opaque},
                 {"in linear light", best, opaque}};
    for (const auto& [name, params, lower] : cases)
        for (std::size_t count = 1; count <= layers.size(); ++count)
            for (const bool isCached : {false, true})
            {
                const auto drawn = std::span(layers).first(count);
                // This unshared frame is drawn into and then passed on as the lower frame of the
                // next layer.
                VideoFrameRef oneByOne = lower();
                for (const auto& [frame, motion1, motion2] : drawn)
                    oneByOne = CompositeLayer(frame, motion1, motion2, oneByOne, params);
                const VideoFrameRef below = lower();
                const VideoFrameRef together =
                    CompositeLayers(drawn, isCached && below ? Shared(below) : below, params);
                const std::string what =
                    std::string(name) + (isCached ? ", cached, " : ", ") + std::to_string(count) + " layers";
                ASSERT_TRUE(oneByOne && together) << what;
                EXPECT_TRUE(Shows(
                    together, [&](int inX, int inY) { return ColorAt(oneByOne, inX, inY); }, 0))
                    << what;
                EXPECT_EQ(together->GetFieldType(), oneByOne->GetFieldType()) << what;
                EXPECT_EQ(together->GetPixelFormat(), oneByOne->GetPixelFormat()) << what;
                EXPECT_EQ(together->IsKnownOpaque(), oneByOne->IsKnownOpaque()) << what;
            }
}

/// Every pixel differs from its neighbours above and below, and the alpha too, so that a row taken from the wrong
/// place or a layer drawn in the wrong order shows.
Painter Texture(int inSeed)
{
    return [=](int inX, int inY) {
        // The remainders keep each channel within 8 bits, and alpha stays between 128 and 255, so
        // a layer always shows but may let the ones below through.
        return Color{(inX * 7 + inY * 13 + inSeed * 31) % 256, (inX * 3 + inY * 29 + inSeed * 17) % 256,
                     (inX + inY * 5 + inSeed * 53) % 256, 128 + (inX + inY * 3 + inSeed) % 128};
    };
}

std::vector<std::uint8_t> BytesOf(const VideoFrameRef& inFrame)
{
    const Zeph_ConstImage pixels = Nilo::ReadPixels(inFrame);
    // Counts only the bytes that hold pixels, since rows can be padded and the padding may differ
    // between equal pictures.
    const std::size_t rowBytes = Zeph_BytesOfPixels(pixels.mFormat, pixels.mWidth);
    std::vector<std::uint8_t> bytes;
    for (std::int32_t y = 0; y < pixels.mHeight; ++y)
        bytes.insert(bytes.end(), pixels.Row(y), pixels.Row(y) + rowBytes);
    return bytes;
}

/// Where a layer lands, in whole pixels, and how much of it shows.
struct Move
{
    int mRight = 0;
    int mDown = 0;
    float mOpacity = 1;
    // Kept apart from mDown because it is passed on as a scanline offset, not as a part of the
    // destination.
    int mScanlines = 0;
};

/// A layer that moves one way in its upper field and another in its lower.
struct FieldMoves
{
    Move mUpper;
    Move mLower;
};

FieldMoves Both(Move inMove)
{
    return {inMove, inMove};
}

TEST(Layers, SourcesMadeAsTheyAreDrawnGiveTheBytesOfWholeSources)
{
    // Wide enough that the stack is drawn in several bands of rows, and each layer crosses them.
    constexpr int kWidth = 1000;
    // Moves up and down, by odd and even counts, make a layer need source rows from above or below
    // the rows being drawn. The fields may also need different ones.
    const struct
    {
        const char* mName;
        std::vector<FieldMoves> mLayers;
    } cases[] = {
        {"moved down", {Both({0, 3, 0.5f}), Both({0, 3, 0.6f})}},
        {"moved down by a field's line", {Both({0, 2, 0.5f}), Both({0, 2, 0.6f})}},
        {"moved up", {Both({0, -4, 0.5f}), Both({0, -4, 0.7f})}},
        {"moved up by an odd count", {Both({0, -3, 0.5f}), Both({0, -3, 0.7f})}},
        {"down, then up, then in place", {Both({0, 2}), Both({0, -2, 0.5f}), Both({0, 0, 0.4f})}},
        {"across and up", {Both({5, -3, 0.5f}), Both({-6, 1, 0.8f})}},
        {"each field its own way", {{{0, 2, 0.6f}, {0, -2, 0.6f}}, {{3, -1, 0.5f}, {0, 1, 0.9f}}}},
        {"down by scanlines", {Both({.mOpacity = 0.6f, .mScanlines = 2}), Both({.mOpacity = 0.5f, .mScanlines = 2})}},
        {"up by scanlines", {Both({.mOpacity = 0.6f, .mScanlines = -1}), Both({.mOpacity = 0.5f, .mScanlines = -1})}},
        {"by scanlines each its own way",
         {Both({.mOpacity = 0.6f, .mScanlines = 2}), Both({.mOpacity = 0.6f, .mScanlines = -1}),
          Both({.mOpacity = 0.6f})}},
    };
    // Counts the stacks whose sources all still offer their rows after drawing. Equal bytes alone
    // would prove little if every source had been made whole first.
    int drawnFromRows = 0;
    // An odd height gives the upper field one line more than the lower.
    for (const int height : {90, 91})
        for (const FieldType fieldType : {kFieldType_Progressive, kFieldType_UpperFirst})
        {
            CutlistRenderParams params = ParamsOfSize(kWidth, height);
            params.mFieldType = fieldType;
            const auto motion = [&](const Move& inMove) {
                // A destination of 0.5 is the centre, so a move of 5 pixels across 1000 gives
                // 0.505, which is a whole number of pixels again when scaled back.
                return LayerMotion{{.mDestinationX = 0.5f + static_cast<float>(inMove.mRight) / kWidth,
                                    .mDestinationY = 0.5f + static_cast<float>(inMove.mDown) / height,
                                    .mOpacity = inMove.mOpacity,
                                    .mScanlineOffset = inMove.mScanlines}};
            };
            // Painted once, and shared so that what is drawn over them is drawn into copies.
            std::vector<VideoFrameRef> textures;
            // The first three textures serve as layers and the last as the lower frame. A stack of
            // four layers would use the lower frame's texture as well, and a longer one would run
            // past the end.
            for (int seed = 0; seed < 4; ++seed)
            {
                textures.push_back(Shared(MakeFrame(kWidth, height, Texture(seed))));
                textures.back()->SetFieldType(fieldType);
            }
            const auto copyOf = [](const VideoFrameRef& inFrame) {
                return Nilo::MakeWriteableVideoFrame(inFrame, kRenderQuality_High);
            };
            for (const auto& [name, moves] : cases)
                for (const bool hasLower : {false, true})
                {
                    SCOPED_TRACE(testing::Message() << name << ", " << height << " lines, field type " << fieldType
                                                    << (hasLower ? ", over a frame" : ""));
                    std::vector<LayerToDraw> whole, madeAsDrawn;
                    for (const auto& [upper, lower] : moves)
                    {
                        // The size of the list before the push is the index of this layer, so both
                        // stacks get the same texture at the same place.
                        const VideoFrameRef& texture = textures[whole.size()];
                        whole.push_back({texture, motion(upper), motion(lower)});
                        madeAsDrawn.push_back({MadeWhenNeeded(texture), motion(upper), motion(lower)});
                    }
                    const VideoFrameRef& below = textures.back();
                    // The expected picture is drawn from whole sources into a writable copy, which
                    // leaves the texture intact for the next case.
                    const VideoFrameRef expected = CompositeLayers(whole, hasLower ? copyOf(below) : nullptr, params);
                    const VideoFrameRef drawn =
                        CompositeLayers(madeAsDrawn, hasLower ? MadeWhenNeeded(below) : nullptr, params);
                    ASSERT_TRUE(expected && drawn);
                    EXPECT_EQ(drawn->GetFieldType(), expected->GetFieldType());
                    EXPECT_TRUE(BytesOf(drawn) == BytesOf(expected));
                    // Asked after drawing, and a stack counts only if each of its layers still has
                    // rows to give.
                    drawnFromRows += std::ranges::all_of(madeAsDrawn, [](const LayerToDraw& inLayer) {
                        return Nilo::ReadPixelsToDraw(inLayer.mFrame).mRows != nullptr;
                    });
                }
        }
    EXPECT_GT(drawnFromRows, 0) << "no stack made its sources' rows as it drew them";
}

TEST(Layers, RequireAFrameAndALowerFrameThatConforms)
{
    // The texts are the conditions as written in the code under test, so renaming a parameter
    // there changes what is expected here. A null lower frame is allowed, while a null upper frame
    // is not.
    EXPECT_EQ(ViolatedContract([] { Over(nullptr, {}, nullptr); }), "inFrame");
    EXPECT_EQ(ViolatedContract([] { Over(MakeFrame(8, 8, kRed), {}, MakeFrame(4, 4, kRed)); }),
              "!inLowerFrame || FrameAlreadyConformsToOutput(inLowerFrame, inRenderParams)");
}

} // namespace
} // namespace Testing
