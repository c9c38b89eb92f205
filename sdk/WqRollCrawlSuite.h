/* Describes and draws titles that roll or crawl. */
#ifndef WQ_ROLL_CRAWL_SUITE_H
#define WQ_ROLL_CRAWL_SUITE_H

#include "WqTypes.h"

WQ_BEGIN_DECLARATIONS

#define kRollCrawlSuiteName "Tessary RollCrawl Suite"
#define kRollCrawlSuiteVersion 1

/** What the flags and values mean is between the host's titles and the plug-in. */
typedef struct RollCrawlInfoRecord
{
    uint32_t mFlags; /**< The title's first to fourth flag are 0x1, 0x8, 0x2 and 0x4. */
    uint32_t mValues[5];
} RollCrawlInfoRecord;

static_assert(sizeof(RollCrawlInfoRecord) == 24, "layout");

/**
 * For any thread. A null pointer gives kSuiteResult_InvalidParameter, an ID that names no clip kSuiteResult_UnknownID,
 * and a clip that is no such title kSuiteResult_Failed.
 */
typedef struct RollCrawlSuite
{
    WqResult (*GetRollCrawlInfo)(WqClipID inClipID, RollCrawlInfoRecord* outInfo);

    /**
     * Has the title draw itself, with inValue, in the first of the formats that it knows; without one,
     * kSuiteResult_UnsupportedFormat. The caller owns the frame. An aspect term of 0 is an invalid parameter, and a
     * size at which no frame can be made gives kSuiteResult_OutOfMemory.
     */
    WqResult (*RenderRollCrawlFrame)(WqClipID inClipID, uint32_t inValue, uint32_t inWidth, uint32_t inHeight,
                                     const WqPixelFormat* inFormats, int32_t inFormatCount, uint32_t inAspectNumerator,
                                     uint32_t inAspectDenominator, ZpixHandle* outFrame);
} RollCrawlSuite;

WQ_END_DECLARATIONS

#endif
