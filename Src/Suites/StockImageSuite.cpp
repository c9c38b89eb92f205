/*
 * Gives plug-ins the built-in still pictures, such as color bars, at the size, pixel format and
 * aspect ratio they ask for. The SDK's picture number is checked and then used as an index into a
 * fixed table.
 */
#include "KorvFoundation/StaticImageFactory.h"
#include "Suites/SuiteSupport.h"
#include "WqStockImageSuite.h"

namespace Korv
{
namespace
{

/// In the order of the SDK's numbers, which start at 1.
constexpr StaticImage kImages[] = {kStaticImage_ColorBars,  kStaticImage_GreySteps,    kStaticImage_Checkerboard,
                                   kStaticImage_Crosshatch, kStaticImage_MediaPending, kStaticImage_MediaOffline};

WqResult GetStockImage(ZpixHandle* outFrame, std::int32_t inImage, std::int32_t inWidth, std::int32_t inHeight,
                       WqPixelFormat inFormat, std::uint32_t inAspectNumerator, std::uint32_t inAspectDenominator)
{
    // The two checks on inImage keep the index below inside the table: 1 gives kImages[0], the
    // color bars, and 6 gives kImages[5], while 0 and 7 are refused. A picture added to the table
    // widens the range by itself.
    CheckArguments(outFrame, inWidth > 0, inHeight > 0, Nilo::IsValidSDKPixelFormat(inFormat), inImage > 0,
                   inImage <= std::ssize(kImages));
    *outFrame = ToZpix(StaticImageFactory::LoadImageW(kImages[inImage - 1], inWidth, inHeight,
                                                      Nilo::SDKToQuorPixelFormat(inFormat),
                                                      {inAspectNumerator, inAspectDenominator}, kRenderQuality_High));
    return kSuiteResult_Success;
}

constexpr StockImageSuite kSuite{.GetStockImage = kSuiteEntry<GetStockImage>};

} // namespace

VxError RegisterStockImageSuite()
{
    return PelloraSupport::RegisterSuite(kStockImageSuiteName, kStockImageSuiteVersion, &kSuite);
}

} // namespace Korv
