/* An accelerated renderer that claims all of every sequence, and crashes whenever it is asked for a frame. */
#include "WqAcceleratedRenderer.h"

#include <string.h>

static const char kID[] = "c4a5b3d2-0e71-4f68-9b2a-7d15e6f08c33";
static const uint16_t kName[] = u"Crashing renderer";

/* The sanitizers would stop the write before it became a signal. */
__attribute__((noinline, no_sanitize("address", "thread", "undefined"))) static void WriteThroughNull(void)
{
    volatile int* volatile nowhere = NULL;
    *nowhere = 1;
}

WQ_EXPORT int32_t xRendererEntry(int32_t inSelector, AcceleratedRendererRecord* ioRecord, void* ioParam1,
                                 void* ioParam2)
{
    (void)ioRecord;
    if (inSelector == kAcceleratedRendererSelector_Startup)
    {
        AcceleratedRendererStartupInfo* const info = ioParam1;
        memcpy(info->mID, kID, sizeof kID);
        memcpy(info->mName, kName, sizeof kName);
    }
    else if (inSelector == kAcceleratedRendererSelector_QuerySegment)
        *(AcceleratedSegmentInfo*)ioParam2 = (AcceleratedSegmentInfo){.mEnd = kWqTime_Max, .mStatus = 1};
    else if (inSelector == kAcceleratedRendererSelector_QuerySegmentPixelFormat)
        ((AcceleratedSegmentPixelFormatInfo*)ioParam2)->mPixelFormat = kWqPixelFormat_BGRA_4444_8u;
    else if (inSelector == kAcceleratedRendererSelector_RenderFrame)
        WriteThroughNull();
    return kAcceleratedRendererResult_OK;
}
