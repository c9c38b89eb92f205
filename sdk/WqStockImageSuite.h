/* The framework's built-in pictures. */
#ifndef WQ_STOCK_IMAGE_SUITE_H
#define WQ_STOCK_IMAGE_SUITE_H

#include "WqTypes.h"

WQ_BEGIN_DECLARATIONS

#define kStockImageSuiteName "Tessary Stock Image Suite"
#define kStockImageSuiteVersion 1

enum
{
    kWqStockImage_ColorBars = 1,
    kWqStockImage_GreySteps = 2,
    kWqStockImage_Checkerboard = 3,
    kWqStockImage_Crosshatch = 4,
    kWqStockImage_MediaPending = 5,
    kWqStockImage_MediaOffline = 6
};

typedef struct StockImageSuite
{
    /**
     * For any thread. The caller owns the frame. A null pointer, an unknown image or format, or a size below 1 gives
     * kSuiteResult_InvalidParameter; a frame that cannot be made so, kSuiteResult_OutOfMemory.
     */
    WqResult (*GetStockImage)(ZpixHandle* outFrame, int32_t inImage, int32_t inWidth, int32_t inHeight,
                              WqPixelFormat inFormat, uint32_t inAspectNumerator, uint32_t inAspectDenominator);
} StockImageSuite;

WQ_END_DECLARATIONS

#endif
