/* Tells an exporter which stretches of a timeline it can copy from the media without rendering them. */
#ifndef WQ_SMART_RENDERING_SUITE_H
#define WQ_SMART_RENDERING_SUITE_H

#include "WqVideoSegmentSuite.h"

WQ_BEGIN_DECLARATIONS

#define kSmartRenderingSuiteName "Lumora Smart Rendering Suite"
#define kSmartRenderingSuiteVersion 1

#pragma pack(push, 1)

/** Every time is in ticks over the caller's divisor, rounded toward zero. */
typedef struct SmartRenderSegmentRecord
{
    WqClipID mClipID;
    int64_t mStart; /**< With mEnd, in the timeline. */
    int64_t mEnd;
    int64_t mMediaStart; /**< Where the stretch starts in the media. */
    int64_t mClipStart;  /**< With mClipEnd, in the time of the media node. */
    int64_t mClipEnd;
} SmartRenderSegmentRecord;

#pragma pack(pop)

static_assert(sizeof(SmartRenderSegmentRecord) == 44, "layout");

/** The record is valid during the call only. */
typedef void (*SmartRenderSegmentCallback)(int64_t inContext, const SmartRenderSegmentRecord* inSegment);

typedef struct SmartRenderingSuite
{
    /**
     * Calls back, on this thread and in the order of time, for each stretch that can be passed through in the format.
     * An ID that names no segments has none. A null callback or a divisor of 0 gives kSuiteResult_InvalidParameter.
     */
    WqResult (*IterateSmartRenderSegments)(SmartRenderSegmentCallback inCallback, int64_t inContext,
                                           WqSegmentsID inSegmentsID, int64_t inTickDivisor, WqPixelFormat inFormat);
} SmartRenderingSuite;

WQ_END_DECLARATIONS

#endif
