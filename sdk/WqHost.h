/* What the host offers every plug-in: the suites, memory, frames, and the callbacks of older plug-ins. */
#ifndef WQ_HOST_H
#define WQ_HOST_H

#include "WqTypes.h"

WQ_BEGIN_DECLARATIONS

typedef struct WqZpixInfo
{
    const uint8_t* mPixels; /**< The first row in memory. Valid until the handle is written to or disposed of. */
    int32_t mRowBytes;
    uint32_t mWidth;
    uint32_t mHeight;
    WqPixelFormat mPixelFormat;
    uint32_t mAspectNumerator;
    uint32_t mAspectDenominator;
    WqFieldType mFieldType;
} WqZpixInfo;

/** For any thread, but one handle on one thread at a time. A null pointer or handle is an invalid parameter. */
typedef struct WqZpixFunctions
{
    /**
     * A progressive frame of transparent black, which the caller owns. A size or an aspect term of 0, a size above
     * 32768, or a format in which no frame can be made is an invalid parameter.
     */
    WqResult (*Create)(WqPixelFormat inFormat, uint32_t inWidth, uint32_t inHeight, uint32_t inAspectNumerator,
                       uint32_t inAspectDenominator, ZpixHandle* outFrame);

    WqResult (*GetInfo)(ZpixHandle inFrame, WqZpixInfo* outInfo);

    /**
     * The first row in memory, for writing until the handle is next passed to the library. A frame that others may
     * be reading, such as one from the frame cache, is copied first.
     */
    WqResult (*GetWritablePixels)(ZpixHandle ioFrame, uint8_t** outPixels, int32_t* outRowBytes);

    /** Null is allowed. */
    void (*Dispose)(ZpixHandle inFrame);
} WqZpixFunctions;

/** The frame takes the clip's pixel aspect ratio in place of square pixels. */
enum
{
    kWqLegacyFlag_ClipAspectRatio = 0x1
};

#pragma pack(push, 1)

/**
 * The callbacks of plug-ins that are older than the suites. They are null until the library has started. Each renders
 * at high quality on any thread and returns when it is done, with kSuiteResult_Success, kSuiteResult_InvalidParameter
 * (a null pointer, an aspect term of 0), kSuiteResult_UnknownID (no such clip) or -1 (anything else).
 *
 * Their times are in the largest unit that makes both a second and a frame whole numbers: a frame is 1 unit long at 25
 * frames a second, and 1001 at 29.97.
 */
typedef struct WqLegacyCallbacks
{
    void* mReserved1[2];

    /** Renders at the rectangle's size and scales onto the whole of a frame that the caller has made and not shared. */
    WqResult (*LegacyGetClipVideoIntoZpix)(int32_t inTime, ZpixHandle ioFrame, const WqRect* inRect, uint32_t inFlags,
                                           WqClipID inClipID);

    void* mReserved2[11];

    /**
     * The caller owns the frame, which is black when there is no sequence to show. An ID that names no timeline gives
     * the host's active sequence at its current time; ID 0 fails. inExact bypasses previews and the frame cache.
     */
    WqResult (*LegacyGetTimelineFrame)(WqTimelineID inTimelineID, int32_t inTime, ZpixHandle* outFrame,
                                       const WqRect* inRect, const WqPixelFormat* inFormats, uint32_t inFormatCount,
                                       uint32_t inAspectNumerator, uint32_t inAspectDenominator, uint8_t inExact);

    /** Left and top are always 0. */
    WqResult (*LegacyGetClipVideoBounds)(WqClipID inClipID, WqRect* outRect, uint32_t* outAspectNumerator,
                                         uint32_t* outAspectDenominator);

    /** The caller owns the frame, which keeps its alpha. */
    WqResult (*LegacyGetClipVideoFrame)(int32_t inTime, ZpixHandle* outFrame, const WqRect* inRect,
                                        const WqPixelFormat* inFormats, uint32_t inFormatCount,
                                        uint32_t inAspectNumerator, uint32_t inAspectDenominator, WqClipID inClipID);
} WqLegacyCallbacks;

/** It stays for the life of the process, and its functions may be called on any thread. */
typedef struct piSuites
{
    int32_t mVersion;

    /** The suite's table, which stays for the life of the process; null when there is none of that name and version. */
    const void* (*GetSuite)(const char* inName, int32_t inVersion);

    /** Null when memory has run out. */
    void* (*NewPtr)(uint32_t inSize);

    /** Frees a block from NewPtr, or one that a suite handed out. Null is allowed. */
    void (*DisposePtr)(void* inBlock);

    const WqZpixFunctions* mZpix;
    WqLegacyCallbacks* mLegacyCallbacks;
} piSuites;

#pragma pack(pop)

static_assert(offsetof(WqLegacyCallbacks, LegacyGetClipVideoIntoZpix) == 16 &&
                  offsetof(WqLegacyCallbacks, LegacyGetTimelineFrame) == 112 &&
                  offsetof(WqLegacyCallbacks, LegacyGetClipVideoBounds) == 120 &&
                  offsetof(WqLegacyCallbacks, LegacyGetClipVideoFrame) == 128,
              "layout");
static_assert(offsetof(piSuites, mLegacyCallbacks) == 36, "layout");

WQ_END_DECLARATIONS

#endif
