/* The protocol between the library and a plug-in that renders stretches of a sequence itself. */
#ifndef WQ_ACCELERATED_RENDERER_H
#define WQ_ACCELERATED_RENDERER_H

#include "WqHost.h"

WQ_BEGIN_DECLARATIONS

#define kAcceleratedRendererEntryName "xRendererEntry"

/**
 * What the entry point is asked to do. Calls come on any thread and are not serialised. A call that crashes is
 * reported, and counts as having answered -1; the plug-in is called again all the same.
 */
typedef enum AcceleratedRendererSelector
{
    /** Fill in the AcceleratedRendererStartupInfo (param 1). Answer 0 or 1 to be loaded. */
    kAcceleratedRendererSelector_Startup = 0,

    /** The last call, once every sequence has ended. It may come from inside the plug-in's last completion. */
    kAcceleratedRendererSelector_Shutdown = 1,

    /** Param 1, here and in all that follow, is the AcceleratedSequenceInfo. Answer 0 to be asked for its segments. */
    kAcceleratedRendererSelector_BeginSequence = 2,

    /** Follows every accepted begin, when no render is pending. It may come from inside the last completion. */
    kAcceleratedRendererSelector_EndSequence = 3,

    /**
     * Fill in the AcceleratedSegmentInfo (param 2). Answer kAcceleratedRendererResult_MoreSegments to be asked for the
     * next, 0 after the last. A negative answer, or an end that is not after the start, ends the scan unused. No more
     * than kAcceleratedRendererMostSegments are asked for: the scan ends after that many, and keeps them.
     */
    kAcceleratedRendererSelector_QuerySegment = 4,

    /**
     * Fill in the AcceleratedSegmentPixelFormatInfo (param 2). Answer kAcceleratedRendererResult_MoreFormats to be
     * asked for the next, 0 after the last. A segment without a format is not accelerated. No more than
     * kWqMostFormats are asked for.
     */
    kAcceleratedRendererSelector_QuerySegmentPixelFormat = 5,

    /**
     * Start the render that the AcceleratedRenderParams (param 2) describe; they are valid during the call only.
     * Answer 0 and complete it exactly once, or answer anything else and never: the library then renders it itself.
     */
    kAcceleratedRendererSelector_RenderFrame = 6,

    /** Param 2 is no pointer but the request ID itself. The render must still be completed, with any status. */
    kAcceleratedRendererSelector_CancelRender = 7
} AcceleratedRendererSelector;

enum
{
    kAcceleratedRendererResult_OK = 0,
    /** Accepts the start-up as 0 does. Only the host's loader tells the two apart. */
    kAcceleratedRendererResult_StartedUp = 1,
    kAcceleratedRendererResult_MoreSegments = 2,
    kAcceleratedRendererResult_MoreFormats = 5,
    kAcceleratedRendererResult_Failed = -1
};

enum
{
    kAcceleratedRendererMostSegments = 65536
};

/** What a render ended with. From a renderer, any other value counts as cancelled. */
enum
{
    /** The frame is there, unless the handle is null: a renderer may deliver none, and memory may run out. */
    kAcceleratedRenderStatus_Ready = 0,
    kAcceleratedRenderStatus_Failed = -1,
    kAcceleratedRenderStatus_Cancelled = -2
};

/** 0 means not accelerated. Any other value is the plug-in's own, and is passed on as it is. */
typedef uint32_t AcceleratedRendererSegmentStatus;

enum
{
    kAcceleratedSegmentStatus_None = 0,
    kAcceleratedRendererRecordVersion = 5
};

/**
 * Ends one render, on any thread, even before the call that started it has returned. There is a frame only with
 * kAcceleratedRenderStatus_Ready, and even then the handle may be null.
 *
 * Who owns the handle depends on who calls. A renderer that calls the library's completion keeps its handle and
 * disposes of it afterwards: the library takes a share of the pixels. A completion that a plug-in hands to
 * InitiateAcceleratedRender owns the handle that the library passes it, and disposes of it.
 */
typedef void (*AcceleratedRenderCompletionFunc)(void* inContext, uint32_t inRequestID, ZpixHandle inFrame,
                                                int32_t inStatus);

#pragma pack(push, 1)

/** Made afresh for every call. */
typedef struct AcceleratedRendererRecord
{
    int32_t mVersion;
    int32_t mModuleID;  /**< 0 during start-up. */
    int32_t mHostData;  /**< What the host passed when it loaded the plug-in; the library only hands it on. */
    void* mPrivateData; /**< What start-up leaves here comes back in every later call. */
    piSuites* (*GetPluginSuitePtr)(void);
} AcceleratedRendererRecord;

/** Arrives filled with zeros. */
typedef struct AcceleratedRendererStartupInfo
{
    char mID[37];        /**< What the host selects the renderer by: 8-4-4-4-12 hexadecimal digits. */
    int32_t mPriority;   /**< Higher is preferred. */
    uint16_t mName[256]; /**< UTF-16, up to the first zero or the end. */
} AcceleratedRendererStartupInfo;

typedef struct AcceleratedSequenceInfo
{
    WqTimelineID mTimelineID; /**< For the suites, until the sequence has ended. */
    uint32_t mMode;           /**< 1 when the sequence is played with its previews, else 0. */
    WqTime mTicksPerFrame;
    uint32_t mWidth;
    uint32_t mHeight;
    uint32_t mAspectNumerator;
    uint32_t mAspectDenominator;
    WqFieldType mFieldType;
    void* mSequenceData;     /**< What begin-sequence and query-segment leave here comes back in every later call. */
    const char* mRenderName; /**< UTF-8, valid until the sequence has ended. */
} AcceleratedSequenceInfo;

typedef struct AcceleratedSegmentInfo
{
    WqTime mStart;                            /**< In: 0, then the end of the segment before. */
    WqTime mEnd;                              /**< Out. */
    AcceleratedRendererSegmentStatus mStatus; /**< Out. */
} AcceleratedSegmentInfo;

typedef struct AcceleratedSegmentPixelFormatInfo
{
    WqTime mStart;
    WqTime mEnd;
    AcceleratedRendererSegmentStatus mStatus;
    uint32_t mIndex;
    WqPixelFormat mPixelFormat; /**< Out. Left as kWqPixelFormat_Invalid, there is none at this index. */
} AcceleratedSegmentPixelFormatInfo;

typedef struct AcceleratedRenderParams
{
    WqTime mTime;
    uint32_t mWidth;
    uint32_t mHeight;
    uint32_t mAspectNumerator;
    uint32_t mAspectDenominator;
    WqPixelFormat mPixelFormat; /**< One that the plug-in listed for the segment. */
    WqRenderQuality mQuality;
    /** Not 0: only read ahead what the frame needs, for a render to come; complete it all the same, frame or not. */
    uint8_t mPrefetchOnly;
    /** Not 0: the frame must come out opaque, as if laid over black, for nothing flattens it afterwards. */
    uint8_t mCompositeOverBlack;
    AcceleratedRenderCompletionFunc mCompletion;
    void* mCompletionContext;
    uint32_t mRequestID;
    uint8_t mFullFrame; /**< 0 when only the field that the time falls on is wanted. */
} AcceleratedRenderParams;

#pragma pack(pop)

/** What a renderer exports, with WQ_EXPORT, under kAcceleratedRendererEntryName. */
typedef int32_t (*AcceleratedRendererEntryFunc)(int32_t inSelector, AcceleratedRendererRecord* ioRecord, void* ioParam1,
                                                void* ioParam2);

static_assert(sizeof(AcceleratedRendererRecord) == 28 && offsetof(AcceleratedRendererRecord, mPrivateData) == 12,
              "layout");
static_assert(sizeof(AcceleratedRendererStartupInfo) == 553 && offsetof(AcceleratedRendererStartupInfo, mName) == 41,
              "layout");
static_assert(sizeof(AcceleratedSequenceInfo) == 52 && offsetof(AcceleratedSequenceInfo, mSequenceData) == 36,
              "layout");
static_assert(sizeof(AcceleratedSegmentInfo) == 20 && sizeof(AcceleratedSegmentPixelFormatInfo) == 28, "layout");
static_assert(sizeof(AcceleratedRenderParams) == 55 && offsetof(AcceleratedRenderParams, mPixelFormat) == 24 &&
                  offsetof(AcceleratedRenderParams, mCompletion) == 34 &&
                  offsetof(AcceleratedRenderParams, mRequestID) == 50,
              "layout");

WQ_END_DECLARATIONS

#endif
