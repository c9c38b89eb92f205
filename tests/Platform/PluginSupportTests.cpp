/*
 * Checks the layer between a plugin SDK and the library's own types. Objects go out as numeric
 * callback IDs and must resolve back to the same object, or to null once it is gone. Pixel
 * formats, qualities and frame rates are converted, with unsupported input covered as well. The
 * pixel test works through the function table a plugin would call, then compares the frame behind
 * the handle with a reference taken earlier. Each test sets up its own objects, so none relies on
 * another having run.
 */
#include "Nilo/SDKPixelFormats.h"
#include "Nilo/Zpix.h"
#include "Support/Pictures.h"
#include "Support/Plugins.h"
#include "Ulvane/CallbackInstanceIDs.h"
#include "Ulvane/PluginSuites.h"
#include "Ulvane/SDKConversions.h"
#include "Ulvane/TimelineSuiteObject.h"

#include <cstring>
#include <gmock/gmock.h>

namespace
{

using namespace Korv;
using namespace Testing;

TEST(CallbackInstanceIDs, HoldWeaklyWhatAllowsItAndAreNeverUsedAgain)
{
    TimelineSuiteObjectRef timeline = CreateTimelineSuiteObject();
    const CallbackInstanceID weak(timeline);
    CallbackInstanceID strong(MakeFrame(2, 2, kRed));
    const std::int32_t strongID = strong.Get();
    EXPECT_EQ(GetRefFromCallbackInstanceID(weak.Get()), timeline);

    // Nothing else here owns the timeline, so its ID must now resolve to null. The frame was a
    // temporary, so only its ID can be keeping it alive.
    timeline.Reset();
    EXPECT_FALSE(GetRefFromCallbackInstanceID(weak.Get()));
    EXPECT_TRUE(Shows(VideoFrameRef(GetRefFromCallbackInstanceID(strongID)), kRed));

    strong = {};
    EXPECT_FALSE(GetRefFromCallbackInstanceID(strongID));
    // The strong ID was just released, so a larger number here shows that a stale ID cannot come
    // to name a newer object.
    EXPECT_GT(CallbackInstanceID(MakeFrame(2, 2, kRed)).Get(), strongID);
}

TEST(SDKConversions, TheSDKNamesEveryPixelFormat)
{
    const std::vector<WqPixelFormat> named{
        kWqPixelFormat_BGRA_4444_8u,      kWqPixelFormat_BGRA_4444_16u,        kWqPixelFormat_BGRA_4444_32f,
        kWqPixelFormat_ARGB_4444_8u,      kWqPixelFormat_ARGB_4444_16u,        kWqPixelFormat_VUYA_4444_8u,
        kWqPixelFormat_VUYA_4444_8u_709,  kWqPixelFormat_VUYA_4444_16u,        kWqPixelFormat_VUYA_4444_32f,
        kWqPixelFormat_VUYA_4444_32f_709, kWqPixelFormat_BGRP_4444_32f_Linear, kWqPixelFormat_UYVY_422_8u_601,
        kWqPixelFormat_UYVY_422_8u_709,   kWqPixelFormat_YUYV_422_8u_601,      kWqPixelFormat_YUYV_422_8u_709,
        kWqPixelFormat_V210_422_10u_601,  kWqPixelFormat_V210_422_10u_709};
    PixelFormatList formats;
    ASSERT_EQ(ConvertAndValidateForRenderSDKToQuorPixelFormatList(named.data(), named.size(), formats), 0);
    // ElementsAreArray compares position by position, so the list above must follow the order of
    // GetKnownPixelFormats as well as its contents.
    EXPECT_THAT(formats, testing::ElementsAreArray(GetKnownPixelFormats()));
    EXPECT_FALSE(Nilo::IsValidSDKPixelFormat(kWqPixelFormat_Invalid));
}

TEST(SDKConversions, QualitiesAreCountedFromZero)
{
    for (WqRenderQuality quality = kWqRenderQuality_Draft; quality <= kWqRenderQuality_Max; ++quality)
    {
        RenderQuality converted = kRenderQuality_None;
        ASSERT_EQ(ConvertAndValidateForRenderSDKToQuorQuality(quality, converted), kSuiteResult_Success);
        EXPECT_EQ(converted, quality + 1);
        EXPECT_EQ(QuorToSDKQuality(converted), quality);
    }
    // A rejected quality must leave the output argument as it was, hence the preset value.
    RenderQuality untouched = kRenderQuality_High;
    EXPECT_NE(ConvertAndValidateForRenderSDKToQuorQuality(kWqRenderQuality_Max + 1, untouched), kSuiteResult_Success);
    EXPECT_EQ(untouched, kRenderQuality_High);
}

TEST(SDKConversions, LegacyUnitsMakeAFrameAWholeNumber)
{
    EXPECT_EQ(ConvertFrameRateToTDB(kFrameRate_Video25).mScale, 1);
    // At 30000 units per second, one frame lasts exactly 1001 units, which avoids rounding 29.97.
    EXPECT_EQ(ConvertFrameRateToTDB(kFrameRate_Video2997).mScale, 1001);
    EXPECT_EQ(ConvertFrameRateToTDB(kFrameRate_Video2997).mUnitsPerSecond, 30000);
    EXPECT_EQ(ConvertFrameRateToTDB(kFrameRate_Zero).mScale, 0);
    EXPECT_EQ(ConvertFrameRateToTDB(FrameRate::Create(kTicksPerSecond + 1)).mScale, 0);
}

TEST(Zpix, APluginWritesOnlyOnWhatIsItsAlone)
{
    const WqZpixFunctions& zpix = *GetPluginSuitePtr()->mZpix;
    const auto paintWhite = [&](ZpixHandle ioHandle) {
        std::uint8_t* pixels = nullptr;
        std::int32_t rowBytes = 0;
        ASSERT_EQ(zpix.GetWritablePixels(ioHandle, &pixels, &rowBytes), kSuiteResult_Success);
        std::memset(pixels, 255, 2 * rowBytes);
    };

    ZpixHandle handle = nullptr;
    ASSERT_EQ(zpix.Create(kWqPixelFormat_BGRA_4444_8u, 3, 2, 20, 22, &handle), kSuiteResult_Success);
    // This second reference makes the frame shared, so asking for writable pixels must give the
    // handle separate storage. Without it, the final kClear check would have nothing to prove.
    const VideoFrameRef keptByLibrary = Nilo::GetVideoFrameFromZpix(handle);
    paintWhite(handle);

    WqZpixInfo info{};
    ASSERT_EQ(zpix.GetInfo(handle, &info), kSuiteResult_Success);
    // The aspect ratio 20:22 is reduced to lowest terms, 10:11, so the numerator reads 10.
    EXPECT_EQ(std::tie(info.mWidth, info.mHeight, info.mAspectNumerator), std::tuple(3u, 2u, 10u));
    EXPECT_EQ(info.mPixels[info.mRowBytes], 255);
    EXPECT_TRUE(Shows(TakeFrame(handle), kWhite));
    EXPECT_TRUE(Shows(keptByLibrary, kClear));
}

TEST(PluginLibrary, ABareNameIsNotSearchedFor)
{
    // The system loader would normally find this name on its search path on Linux, so the throw
    // shows that no such search takes place.
    EXPECT_THROW(OpenPluginLibrary("libc.so.6"), std::runtime_error);
    EXPECT_THROW(OpenPluginLibrary(""), std::runtime_error);
}

} // namespace
