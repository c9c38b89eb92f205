/* Renders whole frames of a sequence. */
#ifndef WQ_SEQUENCE_RENDER_SUITE_H
#define WQ_SEQUENCE_RENDER_SUITE_H

#include "WqTypes.h"

WQ_BEGIN_DECLARATIONS

#define kSequenceRenderSuiteName "Lumora Sequence Render Suite"
#define kSequenceRenderSuiteVersion 4 /* The same table serves versions 2 and 3. */

/** The calls on one renderer are made one at a time. */
typedef int32_t WqRendererID;

/** More than kWqMostSequenceFormats give kSuiteResult_UnsupportedFormat; none, kSuiteResult_Exception. */
typedef WqSegmentRenderParams SequenceRenderParamsRecord;

enum
{
    kWqMostSequenceFormats = 50
};

enum
{
    kWqFrameStatus_Ready = 0,
    kWqFrameStatus_Cancelled = (int32_t)0x80000000,
    kWqFrameStatus_RenderError = (int32_t)0x80030004,
    /** A failure that the editing application has its own message for. */
    kWqFrameStatus_EditorRenderError = (int32_t)0x80030010
};

#pragma pack(push, 1)

typedef struct PluginVistrelFrameRecord
{
    uint64_t mClientData; /**< Of a queued frame. */
    int32_t mStatus;
    uint32_t mStillFrameCount; /**< How many frames, from this one on, show the same picture; 0 after an error. */
    uint32_t mReserved;
    ZpixHandle mFrame; /**< The plug-in owns it. Null unless the frame is ready. */
} PluginVistrelFrameRecord;

#pragma pack(pop)

static_assert(sizeof(PluginVistrelFrameRecord) == 28 && offsetof(PluginVistrelFrameRecord, mFrame) == 20, "layout");

/**
 * Receives a queued frame on a thread of the library; on the caller's when the frame was in the cache or is cancelled.
 * inFrame is the record's handle. The record is valid during the call only.
 */
typedef void (*PluginVistrelFrameCompletionProc)(int32_t inReserved, void* inContext, WqTime inTime, ZpixHandle inFrame,
                                                 PluginVistrelFrameRecord* inRecord);

/**
 * For any thread. A null pointer gives kSuiteResult_InvalidParameter. An unknown renderer gives kSuiteResult_Exception,
 * and so do a size below 1 and a prefetch before time 0; a render that fails gives kSuiteResult_Failed. Reserved
 * arguments are not read.
 */
typedef struct SequenceRenderSuite
{
    /** Asks the host that runs the plug-in instance for a renderer. The ID is 0, with success, when it gives none. */
    WqResult (*CreateRenderer)(int32_t inPluginInstanceID, WqRendererID* outRendererID, WqTime inTicksPerFrame);
    WqResult (*ReleaseRenderer)(int32_t inPluginInstanceID, WqRendererID inRendererID);

    /** Returns when the frame is there. The record's client data are left as they are. */
    WqResult (*RenderFrame)(WqRendererID inRendererID, WqTime inTime, const SequenceRenderParamsRecord* inParams,
                            uint32_t inReserved, PluginVistrelFrameRecord* outRecord);

    /** After success the completion function is called once. The request ID is optional, and 0 for a cached frame. */
    WqResult (*QueueFrame)(WqRendererID inRendererID, WqTime inTime, uint32_t* outRequestID,
                           const SequenceRenderParamsRecord* inParams, uint32_t inReserved, uint64_t inClientData);

    /** Set it before queueing: frames that finish without one are dropped. */
    WqResult (*SetFrameCompletionProc)(WqRendererID inRendererID, PluginVistrelFrameCompletionProc inCompletion,
                                       void* inContext);

    /** At least 1. */
    WqResult (*GetStillFrameCount)(WqRendererID inRendererID, WqTime inTime, uint32_t* outCount);

    /** Reads the frame's media ahead, for the parameters that were last used or for the given ones. */
    WqResult (*PrefetchFrame)(WqRendererID inRendererID, WqTime inTime);
    WqResult (*PrefetchFrameWithParameters)(WqRendererID inRendererID, WqTime inTime,
                                            const SequenceRenderParamsRecord* inParams);

    /** Frames that still wait complete as cancelled; those being rendered complete as usual. */
    WqResult (*CancelAllRequests)(WqRendererID inRendererID);

    WqResult (*IsPrefetchComplete)(WqRendererID inRendererID, WqTime inTime, uint32_t* outIsComplete);

    /**
     * A renderer at the rate of the timeline's sequence, or at the given one, which the caller releases with
     * ReleaseTimelineRenderer. An unknown timeline is an invalid parameter, as is one without a sequence if no rate is
     * given.
     */
    WqResult (*CreateTimelineRenderer)(WqTimelineID inTimelineID, WqRendererID* outRendererID);
    WqResult (*CreateTimelineRendererWithFrameRate)(WqTimelineID inTimelineID, WqTime inTicksPerFrame,
                                                    WqRendererID* outRendererID);

    /**
     * Always succeeds. Frames that still wait are dropped without a call, but a completion that has begun may outlast
     * this one: wait for every queued frame before freeing the completion's context.
     */
    WqResult (*ReleaseTimelineRenderer)(WqRendererID inRendererID);

    /** As RenderFrame, then converted. A format in which no frame can be made is an invalid parameter. */
    WqResult (*RenderFrameToPixelFormat)(WqRendererID inRendererID, WqTime inTime,
                                         const SequenceRenderParamsRecord* inParams, uint32_t inReserved,
                                         WqPixelFormat inFormat, PluginVistrelFrameRecord* outRecord);

    /** At the timeline's own rate. The render name, which may be null, selects a stream of the media. */
    WqResult (*CreateTimelineRendererWithRenderName)(WqTimelineID inTimelineID, const char* inRenderName,
                                                     WqRendererID* outRendererID);
} SequenceRenderSuite;

WQ_END_DECLARATIONS

#endif
