/* Lets a plug-in drive an accelerated renderer itself. */
#ifndef WQ_ACCELERATED_RENDER_INVOCATION_SUITE_H
#define WQ_ACCELERATED_RENDER_INVOCATION_SUITE_H

#include "WqAcceleratedRenderer.h"

WQ_BEGIN_DECLARATIONS

#define kAcceleratedRenderInvocationSuiteName "Lumora Accelerated Render Invocation Suite"
#define kAcceleratedRenderInvocationSuiteVersion 2 /* The same table serves version 1. */

/** One sequence on one renderer. It is valid until it is released or the library shuts down. */
typedef int32_t WqAcceleratedRendererID;

/**
 * For any thread. A handle of 0 or a null pointer gives kSuiteResult_InvalidParameter, and a handle that is not valid
 * kSuiteResult_UnknownID.
 */
typedef struct AcceleratedRenderInvocationSuite
{
    /** The renderer that the host has selected; all zeros for none. */
    WqResult (*GetCurrentAcceleratedRendererID)(wqPluginID* outID);

    /**
     * inRendererID is the text of the renderer's ID. Mode 1 plays the timeline with its previews. The caller releases
     * the handle. kSuiteResult_UnknownID when there is no such timeline or renderer, or the renderer claims nothing.
     */
    WqResult (*AcquireAcceleratedRendererID)(const char* inRendererID, WqTimelineID inTimelineID, int32_t inMode,
                                             WqAcceleratedRendererID* outHandle);

    /** Renders that are pending still complete. */
    WqResult (*ReleaseAcceleratedRendererID)(WqAcceleratedRendererID inHandle);

    /**
     * Writes a new request ID into the record and starts the render. After success the record's completion function,
     * unless it is null, is called once on any thread with the record's context, and owns the frame that it is given;
     * a ready status may come with a null handle. kSuiteResult_Failed when the renderer does not take this time or
     * format; nothing is called then.
     */
    WqResult (*InitiateAcceleratedRender)(WqAcceleratedRendererID inHandle, AcceleratedRenderParams* ioParams);

    /** Completes the render as cancelled, on this thread. kSuiteResult_Failed when it is not pending. */
    WqResult (*CancelAcceleratedRender)(WqAcceleratedRendererID inHandle, uint32_t inRequestID);

    /**
     * Describes the segment at a time; between segments the status is 0 and the end is the start of the next. The
     * status is optional, and so are the formats with their count. The count is the room in the array and becomes the
     * number of formats, also when kSuiteResult_OutOfMemory says that they do not fit.
     */
    WqResult (*GetAcceleratedSegmentProperties)(WqAcceleratedRendererID inHandle, WqTime inTime, WqTime* outEnd,
                                                AcceleratedRendererSegmentStatus* outStatus, WqPixelFormat* outFormats,
                                                int32_t* ioFormatCount);

    /** The render name, which may be null, selects a stream of the media. */
    WqResult (*AcquireAcceleratedRendererIDWithRenderName)(const char* inRendererID, WqTimelineID inTimelineID,
                                                           int32_t inMode, const char* inRenderName,
                                                           WqAcceleratedRendererID* outHandle);
} AcceleratedRenderInvocationSuite;

WQ_END_DECLARATIONS

#endif
