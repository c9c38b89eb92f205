/* Renders single nodes of a render graph, and reads media frames, through the library's queue. */
#ifndef WQ_VIDEO_SEGMENT_RENDER_SUITE_H
#define WQ_VIDEO_SEGMENT_RENDER_SUITE_H

#include "WqVideoSegmentSuite.h"

WQ_BEGIN_DECLARATIONS

#define kVideoSegmentRenderSuiteName "Lumora Video Segment Render Suite"
#define kVideoSegmentRenderSuiteVersion 3

/** More give kSuiteResult_UnsupportedFormat; none, kSuiteResult_Exception. */
enum
{
    kWqMostSegmentFormats = 75
};

typedef struct WqMediaFrameFormat
{
    WqPixelFormat mPixelFormat;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mAspectNumerator; /**< With a term below 1, any ratio will do. */
    int32_t mAspectDenominator;
    WqFieldType mFieldType;
    WqRenderQuality mQuality;
} WqMediaFrameFormat;

static_assert(sizeof(WqMediaFrameFormat) == 28, "layout");

/**
 * Called once for each queued request, on a thread of the library or on the one that cancels it. With
 * kSuiteResult_Success the plug-in owns the frame. Otherwise there is none: kSuiteResult_NoFrameRendered after a cancel
 * or a failure, or kSuiteResult_OutOfMemory.
 */
typedef void (*VideoSegmentRenderCompletionFunc)(ZpixHandle inFrame, void* inContext, WqResult inStatus);

/**
 * For any thread. A request is queued only with kSuiteResult_Success; kSuiteResult_NoFrameRendered means that the node
 * shows nothing there. A null pointer, a node that is unknown or of the wrong kind, and a timeline that is needed and
 * unknown give kSuiteResult_InvalidParameter; an unknown clip, kSuiteResult_UnknownID; an output size below 1,
 * kSuiteResult_Exception.
 *
 * inTime is in the timeline, and inNodeTime is the same instant in the node. The source size and aspect ratio are
 * those of the sequence that the node lies in; what is given as 0 is taken from the timeline, which is otherwise not
 * needed. Frames that are passed in stay the caller's, and are not changed.
 *
 * Each hash entry gives the identity of the frame that its render entry would deliver, without rendering. Over frames
 * that the caller supplies, whose content is unknown, it differs on every call.
 */
typedef struct VideoSegmentRenderSuite
{
    WqResult (*InitiateNodeRender)(WqTimelineID inTimelineID, WqNodeID inNodeID, WqTime inTime, WqTime inNodeTime,
                                   WqTime inTicksPerFrame, int32_t inSourceWidth, int32_t inSourceHeight,
                                   int32_t inSourceAspectNumerator, int32_t inSourceAspectDenominator,
                                   const WqSegmentRenderParams* inParams, VideoSegmentRenderCompletionFunc inCompletion,
                                   void* inContext, uint32_t* outRequestID);
    WqResult (*GetNodeFrameHash)(WqTimelineID inTimelineID, WqNodeID inNodeID, WqTime inTime, WqTime inNodeTime,
                                 WqTime inTicksPerFrame, int32_t inSourceWidth, int32_t inSourceHeight,
                                 int32_t inSourceAspectNumerator, int32_t inSourceAspectDenominator,
                                 const WqSegmentRenderParams* inParams, wqPluginID* outHash);

    /** A run of a clip node's effects on a frame. From the first effect on, null stands for the clip's own input. */
    WqResult (*InitiateClipOperatorsRender)(WqTimelineID inTimelineID, WqNodeID inNodeID, int32_t inFirstOperator,
                                            int32_t inOperatorCount, WqTime inTime, WqTime inNodeTime,
                                            WqTime inTicksPerFrame, int32_t inSourceWidth, int32_t inSourceHeight,
                                            int32_t inSourceAspectNumerator, int32_t inSourceAspectDenominator,
                                            ZpixHandle inFrame, const WqSegmentRenderParams* inParams,
                                            VideoSegmentRenderCompletionFunc inCompletion, void* inContext,
                                            uint32_t* outRequestID);
    WqResult (*GetClipOperatorsFrameHash)(WqTimelineID inTimelineID, WqNodeID inNodeID, int32_t inFirstOperator,
                                          int32_t inOperatorCount, WqTime inTime, WqTime inNodeTime,
                                          WqTime inTicksPerFrame, int32_t inSourceWidth, int32_t inSourceHeight,
                                          int32_t inSourceAspectNumerator, int32_t inSourceAspectDenominator,
                                          ZpixHandle inFrame, const WqSegmentRenderParams* inParams,
                                          wqPluginID* outHash);

    /** A transition node between two frames, either of which may be null. The timeline is always needed. */
    WqResult (*InitiateTransitionRender)(WqTimelineID inTimelineID, WqNodeID inNodeID, WqTime inTime, WqTime inNodeTime,
                                         WqTime inTicksPerFrame, ZpixHandle inFirstFrame, ZpixHandle inSecondFrame,
                                         const WqSegmentRenderParams* inParams,
                                         VideoSegmentRenderCompletionFunc inCompletion, void* inContext,
                                         uint32_t* outRequestID);
    WqResult (*GetTransitionFrameHash)(WqTimelineID inTimelineID, WqNodeID inNodeID, WqTime inTime, WqTime inNodeTime,
                                       WqTime inTicksPerFrame, ZpixHandle inFirstFrame, ZpixHandle inSecondFrame,
                                       const WqSegmentRenderParams* inParams, wqPluginID* outHash);

    /** The form in which the clip's source would answer that request. */
    WqResult (*GetMediaFrameFormat)(WqClipID inClipID, WqTime inTime, const WqMediaFrameFormat* inRequest,
                                    WqMediaFrameFormat* outFormat);

    /**
     * Reads a frame at a media time; a clip with 3:2 pulldown is read as its film frames. A source that cannot read
     * ahead completes without a frame, and its hash is an invalid parameter.
     */
    WqResult (*QueueMediaFrame)(WqClipID inClipID, const WqMediaFrameFormat* inRequest, WqTime inTime,
                                VideoSegmentRenderCompletionFunc inCompletion, void* inContext, uint32_t* outRequestID);
    WqResult (*GetMediaFrameHash)(WqClipID inClipID, const WqMediaFrameFormat* inRequest, WqTime inTime,
                                  wqPluginID* outHash);

    /** Succeeds for any ID but 0. A request that is already being rendered completes as usual. */
    WqResult (*CancelRender)(uint32_t inRequestID);

    /** Whether QueueMediaFrame can deliver frames of this clip. */
    WqResult (*QueryAsyncReadSupport)(WqClipID inClipID, int32_t* outSupported);
} VideoSegmentRenderSuite;

WQ_END_DECLARATIONS

#endif
