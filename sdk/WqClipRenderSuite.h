/* Reads the frames of one clip's media straight from its source, beside the render graph. */
#ifndef WQ_CLIP_RENDER_SUITE_H
#define WQ_CLIP_RENDER_SUITE_H

#include "WqTypes.h"

WQ_BEGIN_DECLARATIONS

#define kClipRenderSuiteName "Tessary Clip Render Suite"
#define kClipRenderSuiteVersion 3 /* The same table serves versions 1 and 2. */

/** A wish: the source delivers the nearest form that it has. */
typedef struct WqClipFrameRequest
{
    WqPixelFormat mPixelFormat;
    uint32_t mWidth;
    uint32_t mHeight;
} WqClipFrameRequest;

static_assert(sizeof(WqClipFrameRequest) == 12, "layout");

/**
 * For any thread. Times are media times; a clip with 3:2 pulldown is read as its film frames. An ID of 0, a null
 * pointer, an index out of range, or a time below 0 or beyond kWqTime_Max gives kSuiteResult_InvalidParameter. An ID
 * that names no clip with a source gives kSuiteResult_UnknownID, and a request in an invalid format
 * kSuiteResult_UnsupportedFormat.
 */
typedef struct ClipRenderSuite
{
    /** Whether the source can read ahead by itself, and (optional) whether it can now. Both are 0 after a failure. */
    WqResult (*QueryAsyncReadSupport)(WqClipID inClipID, int32_t* outSupported, int32_t* outAvailable);

    /** The formats that the source renders. */
    WqResult (*GetSupportedPixelFormatCount)(WqClipID inClipID, int32_t* outCount);
    WqResult (*GetSupportedPixelFormat)(WqClipID inClipID, int32_t inIndex, WqPixelFormat* outFormat);

    /** The sizes that it delivers without scaling; at least one. */
    WqResult (*GetFrameSizeCount)(WqClipID inClipID, WqPixelFormat inFormat, int32_t* outCount);
    WqResult (*GetFrameSize)(WqClipID inClipID, WqPixelFormat inFormat, int32_t inIndex, uint32_t* outWidth,
                             uint32_t* outHeight);

    /**
     * Starts reading ahead, so that a later RenderFrame finds the frame at hand. A source that refuses gives
     * kSuiteResult_MediaPending, kSuiteResult_OutOfMemory or kSuiteResult_Failed.
     */
    WqResult (*InitiateAsyncRender)(WqClipID inClipID, const WqTime* inTime, const WqClipFrameRequest* inRequest);

    /** Reaches only a source that reads ahead by itself. */
    WqResult (*CancelAsyncRender)(WqClipID inClipID, const WqTime* inTime, const WqClipFrameRequest* inRequest);

    /**
     * The frame in the first of the forms that the source delivers, and the caller owns it. Without inRender, only a
     * frame that is at hand. There is a frame with kSuiteResult_Success alone, not with kSuiteResult_MediaPending or
     * kSuiteResult_FrameNotAvailable.
     */
    WqResult (*RenderFrame)(WqClipID inClipID, const WqTime* inTime, const WqClipFrameRequest* inRequests,
                            int32_t inRequestCount, bool inRender, ZpixHandle* outFrame);

    /** Never kWqFieldType_Any. */
    WqResult (*GetClipFieldType)(WqClipID inClipID, WqFieldType* outFieldType);

    /** The formats in which the stored frames can be passed on untouched. */
    WqResult (*GetAlternatePixelFormatCount)(WqClipID inClipID, int32_t* outCount);
    WqResult (*GetAlternatePixelFormat)(WqClipID inClipID, int32_t inIndex, WqPixelFormat* outFormat);
} ClipRenderSuite;

WQ_END_DECLARATIONS

#endif
