/* Lets a plug-in walk the render graph of a timeline: its segments, their nodes, and what the nodes carry. */
#ifndef WQ_VIDEO_SEGMENT_SUITE_H
#define WQ_VIDEO_SEGMENT_SUITE_H

#include "WqTypes.h"

WQ_BEGIN_DECLARATIONS

#define kVideoSegmentSuiteName "Lumora Video Segment Suite"
#define kVideoSegmentSuiteVersion 5 /* The same table serves versions 2 to 4. */

/**
 * Every Acquire gives a new ID, which the caller releases. Until then, or until the library shuts down, what it names
 * stays as it is, whatever happens to the timeline.
 */
typedef int32_t WqSegmentsID;
typedef int32_t WqNodeID;

enum
{
    kWqNodeTypeSize = 256
};

enum
{
    kWqNodeFlag_Opaque = 0x01,            /**< Nothing below it shows. */
    kWqNodeFlag_PositionInvariant = 0x04, /**< The picture does not depend on where in the sequence the node lies. */
    kWqNodeFlag_TimeInvariant = 0x08,     /**< The picture does not change with time. */
    kWqNodeFlag_SourceExtent = 0x10,      /**< Gives frames over the whole length of its media. */
    kWqNodeFlag_SelfContained = 0x40,     /**< Reads no other track. */
    kWqNodeFlag_AdjustmentLayer = 0x80
};

/** Signed and unsigned integers of one width share a type. */
enum
{
    kWqParamType_Int8 = 1,
    kWqParamType_Int16 = 2,
    kWqParamType_Int32 = 3,
    kWqParamType_Int64 = 4,
    kWqParamType_Float = 5,
    kWqParamType_Double = 6,
    kWqParamType_Bool = 7,
    kWqParamType_Point = 8,
    kWqParamType_Guid = 9,
    /** UTF-16 text that ends in a zero, or the effect's own bytes. The caller frees the block with DisposePtr. */
    kWqParamType_Block = 10
};

/** How a parameter goes on from a keyframe, as GetNextKeyframeTime reports it. */
enum
{
    kWqInterpolation_Linear = 0,
    kWqInterpolation_Hold = 1
};

#pragma pack(push, 1)

typedef struct WqParamRecord
{
    int32_t mType;
    union {
        int8_t mInt8;
        int16_t mInt16;
        int32_t mInt32;
        int64_t mInt64;
        float mFloat;
        double mDouble;
        uint8_t mBool;
        double mPoint[2];
        wqPluginID mGuid;
        void* mBlock;
    } mValue;
} WqParamRecord;

#pragma pack(pop)

static_assert(sizeof(WqParamRecord) == 20 && offsetof(WqParamRecord, mValue) == 4, "layout");

/**
 * The texts are UTF-8 and valid during the call only. An answer other than 0 ends the walk. The context is 32 bits and
 * cannot carry a pointer; since the callback runs on the thread that began the walk, a thread-local variable can.
 */
typedef int32_t (*WqNodePropertyCallback)(int32_t inContext, const char* inKey, const char* inValue);

/**
 * For any thread. An ID of 0 or a null pointer gives kSuiteResult_InvalidParameter. An ID that is unknown or of the
 * wrong kind, and an index, hash, time or key at which there is nothing, give kSuiteResult_UnknownID.
 */
typedef struct VideoSegmentSuite
{
    /** The timeline as edited; with every preview laid over it; with the previews that may stand in for a render. */
    WqResult (*AcquireVideoSegmentsID)(WqTimelineID inTimelineID, WqSegmentsID* outSegmentsID);
    WqResult (*AcquireVideoSegmentsID2)(WqTimelineID inTimelineID, WqSegmentsID* outSegmentsID);
    WqResult (*AcquireVideoSegmentsID3)(WqTimelineID inTimelineID, WqSegmentsID* outSegmentsID);

    WqResult (*ReleaseVideoSegmentsID)(WqSegmentsID inSegmentsID);

    /** Equal hashes mean equal pictures at all times. */
    WqResult (*GetVideoSegmentsHash)(WqSegmentsID inSegmentsID, wqPluginID* outHash);

    WqResult (*GetSegmentCount)(WqSegmentsID inSegmentsID, int32_t* outCount);

    /** Segments are in time order and do not overlap. At time t the node's time is offset + (t - start). */
    WqResult (*GetSegmentInfo)(WqSegmentsID inSegmentsID, uint32_t inIndex, WqTime* outStart, WqTime* outEnd,
                               WqTime* outOffset, wqPluginID* outNodeHash);

    /**
     * Takes the hash of a segment's node as text: its 16 bytes in order, two hexadecimal digits each, in groups of
     * 8-4-4-4-12 digits joined by hyphens, as "00112233-4455-6677-8899-aabbccddeeff". Either case will do, and braces
     * around it; text in any other form names no node.
     */
    WqResult (*AcquireNodeID)(WqSegmentsID inSegmentsID, const char* inNodeHash, WqNodeID* outNodeID);

    WqResult (*ReleaseVideoNodeID)(WqNodeID inNodeID);

    /** outType has room for kWqNodeTypeSize bytes; a name too long for it gives kSuiteResult_OutOfMemory. */
    WqResult (*GetNodeInfo)(WqNodeID inNodeID, char* outType, wqPluginID* outHash, uint32_t* outFlags);

    WqResult (*GetNodeInputCount)(WqNodeID inNodeID, int32_t* outCount);

    /** The input's time is the node's time minus the offset, which is optional. An empty input has the ID 0. */
    WqResult (*AcquireInputNodeID)(WqNodeID inNodeID, uint32_t inIndex, WqTime* outOffset, WqNodeID* outInputID);

    /** Operators are the effects on a node, in the order in which they are applied. They are nodes themselves. */
    WqResult (*GetNodeOperatorCount)(WqNodeID inNodeID, int32_t* outCount);
    WqResult (*AcquireOperatorNodeID)(WqNodeID inNodeID, uint32_t inIndex, WqNodeID* outOperatorID);

    /** Calls back on this thread, in the order of the keys. The callback may call any suite. */
    WqResult (*IterateNodeProperties)(WqNodeID inNodeID, WqNodePropertyCallback inCallback, int32_t inContext);

    /** The caller frees the text with DisposePtr. An empty value counts as none. */
    WqResult (*GetNodeProperty)(WqNodeID inNodeID, const char* inKey, char** outValue);

    /** Clip and effect nodes have parameters; any other is of the wrong kind. A negative index is invalid. */
    WqResult (*GetParamCount)(WqNodeID inNodeID, int32_t* outCount);

    /** kSuiteResult_Failed for a parameter that has no value. */
    WqResult (*GetParam)(WqNodeID inNodeID, int32_t inIndex, WqTime inTime, WqParamRecord* outParam);

    /** The first keyframe after the time, or kSuiteResult_NoKeyframe. */
    WqResult (*GetNextKeyframeTime)(WqNodeID inNodeID, int32_t inIndex, WqTime inTime, WqTime* outTime,
                                    uint32_t* outInterpolation);

    /** From a clip node's time to its input's. Any other node leaves the time as it is, but never below 0. */
    WqResult (*MapNodeTime)(WqNodeID inNodeID, WqTime inTime, WqTime* outTime);

    WqResult (*GetTimelineVideoProperties)(WqTimelineID inTimelineID, WqRect* outBounds, uint32_t* outAspectNumerator,
                                           uint32_t* outAspectDenominator, WqTime* outTicksPerFrame,
                                           WqFieldType* outFieldType);

    /** The node's time is optional. */
    WqResult (*AcquireNodeIDAtTime)(WqSegmentsID inSegmentsID, WqTime inTime, WqNodeID* outNodeID, WqTime* outNodeTime);

    /** As the first three. The render name, which may be null, selects a stream of the media. */
    WqResult (*AcquireVideoSegmentsIDWithRenderName)(WqTimelineID inTimelineID, const char* inRenderName,
                                                     WqSegmentsID* outSegmentsID);
    WqResult (*AcquireVideoSegmentsID2WithRenderName)(WqTimelineID inTimelineID, const char* inRenderName,
                                                      WqSegmentsID* outSegmentsID);
    WqResult (*AcquireVideoSegmentsID3WithRenderName)(WqTimelineID inTimelineID, const char* inRenderName,
                                                      WqSegmentsID* outSegmentsID);
} VideoSegmentSuite;

WQ_END_DECLARATIONS

#endif
