/* The values that every suite speaks in. Plain C11; C++ may include it too. */
#ifndef WQ_TYPES_H
#define WQ_TYPES_H

#include <assert.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

/* To C++ every type and constant of the headers belongs to the namespace Korv. */
/* clang-format off */
#ifdef __cplusplus
#define WQ_BEGIN_DECLARATIONS namespace Korv { extern "C" {
#define WQ_END_DECLARATIONS } }
#else
#define WQ_BEGIN_DECLARATIONS
#define WQ_END_DECLARATIONS
#endif
/* clang-format on */

/** Marks a function that the host looks up in a plug-in. */
#define WQ_EXPORT __attribute__((visibility("default")))

WQ_BEGIN_DECLARATIONS

/** Negative means failure. An entry that fails leaves its outputs as they were, unless it says otherwise. */
typedef int32_t WqResult;

enum
{
    kSuiteResult_Success = 0,
    /** The node shows nothing at that time, or a queued render ended without a frame. */
    kSuiteResult_NoFrameRendered = 99,
    /** Not a failure, but there is no frame: the clip's media are still being imported. */
    kSuiteResult_MediaPending = 0x10000,
    /** Not a failure, but there is no frame: the clip's source gave none. */
    kSuiteResult_FrameNotAvailable = 0x10001,
    kSuiteResult_Failed = (int32_t)0x80000000,
    /** A required pointer is null, an ID is 0, or a value is out of its range. */
    kSuiteResult_InvalidParameter = (int32_t)0x80000001,
    /** Memory ran out, or the answer does not fit the room there is for it. */
    kSuiteResult_OutOfMemory = (int32_t)0x80000002,
    /** The ID names no live object of the right kind, or what was asked for is not there. */
    kSuiteResult_UnknownID = (int32_t)0x80000005,
    kSuiteResult_UnsupportedFormat = (int32_t)0x80010000,
    kSuiteResult_NoKeyframe = (int32_t)0x800B0000,
    /** The call broke a precondition inside the library, or failed there unexpectedly. Any entry may give this. */
    kSuiteResult_Exception = -1
};

/** A time or a duration in ticks. */
typedef int64_t WqTime;

#define kWqTicksPerSecond INT64_C(254016000000)
/** The end of time: the last segment of a timeline may end here. */
#define kWqTime_Max (INT64_C(1) << 60)

/** Timeline and clip IDs stay valid for as long as the object that they name lives, and are never used again. */
typedef int32_t WqTimelineID;
/** A media node publishes it as the decimal property "MediaNode::ClipID". */
typedef int32_t WqClipID;

/** A hash or an identifier: 16 bytes in the order of its text, 8-4-4-4-12 hexadecimal digits. */
typedef struct wqPluginID
{
    uint8_t mBytes[16];
} wqPluginID;

/** An area of a picture, y growing downward. */
typedef struct WqRect
{
    uint32_t mLeft;
    uint32_t mTop;
    uint32_t mRight;
    uint32_t mBottom;
} WqRect;

/**
 * Four characters, the first in the lowest byte. The 4:4:4:4 formats store the bottom row first, the packed 4:2:2
 * ones the top row first. Alpha is straight, except in BGRP. Integer luma and chroma are video range, and BT.601
 * unless the name says 709.
 */
typedef uint32_t WqPixelFormat;

#define WQ_PIXEL_FORMAT(a, b, c, d) ((a) | (b) << 8 | (c) << 16 | (d) << 24)

enum
{
    kWqPixelFormat_Any = 0,
    kWqPixelFormat_Invalid = WQ_PIXEL_FORMAT('b', 'a', 'd', 'f'),
    kWqPixelFormat_BGRA_4444_8u = WQ_PIXEL_FORMAT('b', 'g', 'r', 'a'),
    kWqPixelFormat_BGRA_4444_16u = WQ_PIXEL_FORMAT('B', 'g', 'r', 'a'),
    kWqPixelFormat_BGRA_4444_32f = WQ_PIXEL_FORMAT('B', 'G', 'R', 'A'),
    kWqPixelFormat_ARGB_4444_8u = WQ_PIXEL_FORMAT('a', 'r', 'g', 'b'),
    kWqPixelFormat_ARGB_4444_16u = WQ_PIXEL_FORMAT('A', 'r', 'g', 'b'),
    kWqPixelFormat_VUYA_4444_8u = WQ_PIXEL_FORMAT('v', 'u', 'y', 'a'),
    kWqPixelFormat_VUYA_4444_8u_709 = WQ_PIXEL_FORMAT('v', 'u', 'y', '7'),
    kWqPixelFormat_VUYA_4444_16u = WQ_PIXEL_FORMAT('V', 'u', 'y', 'a'),
    kWqPixelFormat_VUYA_4444_32f = WQ_PIXEL_FORMAT('V', 'U', 'Y', 'A'),
    kWqPixelFormat_VUYA_4444_32f_709 = WQ_PIXEL_FORMAT('V', 'U', 'Y', '7'),
    kWqPixelFormat_BGRP_4444_32f_Linear = WQ_PIXEL_FORMAT('B', 'G', 'P', 'L'),
    kWqPixelFormat_UYVY_422_8u_601 = WQ_PIXEL_FORMAT('u', 'y', 'v', 'y'),
    kWqPixelFormat_UYVY_422_8u_709 = WQ_PIXEL_FORMAT('u', 'y', 'v', '7'),
    kWqPixelFormat_YUYV_422_8u_601 = WQ_PIXEL_FORMAT('y', 'u', 'y', 'v'),
    kWqPixelFormat_YUYV_422_8u_709 = WQ_PIXEL_FORMAT('y', 'u', 'y', '7'),
    /* Names only: no frame can be made in these two. */
    kWqPixelFormat_V210_422_10u_601 = WQ_PIXEL_FORMAT('v', '2', '1', '0'),
    kWqPixelFormat_V210_422_10u_709 = WQ_PIXEL_FORMAT('v', '2', '1', '7')
};

/** A longer list of formats gives kSuiteResult_UnsupportedFormat unread. Some records allow fewer. */
enum
{
    kWqMostFormats = 256
};

typedef int32_t WqRenderQuality;

enum
{
    kWqRenderQuality_Draft = 0,
    kWqRenderQuality_Low = 1,
    kWqRenderQuality_Medium = 2,
    kWqRenderQuality_High = 3,
    kWqRenderQuality_Max = 4
};

/** A value out of range is read as unknown. */
typedef uint32_t WqFieldType;

enum
{
    kWqFieldType_Progressive = 0,
    kWqFieldType_UpperFirst = 1,
    kWqFieldType_LowerFirst = 2,
    kWqFieldType_Unknown = 3,
    kWqFieldType_Any = 4
};

/** A frame, reached through the functions of WqZpixFunctions. Whoever owns a handle disposes of it once. */
typedef struct Zpix Zpix;
typedef Zpix** ZpixHandle;

/** How a frame is to be rendered. */
typedef struct WqSegmentRenderParams
{
    const WqPixelFormat* mPixelFormats; /**< The most wanted first; at least one. */
    int32_t mPixelFormatCount;
    uint32_t mWidth;
    uint32_t mHeight;
    uint32_t mAspectNumerator;
    uint32_t mAspectDenominator;
    WqRenderQuality mQuality; /**< A value out of range counts as high. */
    WqFieldType mFieldType;
    uint32_t mRenderField;             /**< Not 0: only the field that the time falls on. */
    WqRenderQuality mAlternateQuality; /**< For deinterlacing. */
    uint32_t mCompositeOverBlack;      /**< Not 0: the frame comes out opaque. */
} WqSegmentRenderParams;

static_assert(sizeof(WqSegmentRenderParams) == 48 && offsetof(WqSegmentRenderParams, mPixelFormatCount) == 8 &&
                  offsetof(WqSegmentRenderParams, mQuality) == 28 &&
                  offsetof(WqSegmentRenderParams, mCompositeOverBlack) == 44,
              "layout");

WQ_END_DECLARATIONS

#endif
