#include "Exporter.h"

#include "WqClipRenderSuite.h"
#include "WqSequenceRenderSuite.h"
#include "WqSmartRenderingSuite.h"
#include "WqVideoSegmentRenderSuite.h"

#include <inttypes.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>

static const WqPixelFormat kFormat = kWqPixelFormat_BGRA_4444_8u;

/* One call of the exporter. */
typedef struct Job
{
    const VideoSegmentSuite* mSegments;
    const VideoSegmentRenderSuite* mNodes;
    const SequenceRenderSuite* mSequences;
    const ClipRenderSuite* mClips;
    const SmartRenderingSuite* mSmartRendering;
    const piSuites* mHost;

    WqTimelineID mTimelineID;
    WqSegmentsID mSegmentsID;
    WqTime mTicksPerFrame;
    WqSegmentRenderParams mParams;
    WqResult mResult; /* The first that was no success. */

    ExporterWriteFunc mWrite;
    void* mWriteContext;
    int mDepth;

    WqTime mTime;
    ZpixHandle mFrame;
    pthread_mutex_t mMutex;
    pthread_cond_t mChanged;
    bool mIsAnswered;
    WqResult mAnswer;
} Job;

static bool Check(Job* ioJob, WqResult inResult)
{
    if (ioJob->mResult == kSuiteResult_Success)
        ioJob->mResult = inResult;
    return inResult == kSuiteResult_Success;
}

static bool Begin(Job* outJob, const piSuites* inHost, WqTimelineID inTimelineID)
{
    *outJob = (Job){.mSegments = inHost->GetSuite(kVideoSegmentSuiteName, kVideoSegmentSuiteVersion),
                    .mNodes = inHost->GetSuite(kVideoSegmentRenderSuiteName, kVideoSegmentRenderSuiteVersion),
                    .mSequences = inHost->GetSuite(kSequenceRenderSuiteName, kSequenceRenderSuiteVersion),
                    .mClips = inHost->GetSuite(kClipRenderSuiteName, kClipRenderSuiteVersion),
                    .mSmartRendering = inHost->GetSuite(kSmartRenderingSuiteName, kSmartRenderingSuiteVersion),
                    .mHost = inHost,
                    .mTimelineID = inTimelineID,
                    .mParams = {.mPixelFormats = &kFormat,
                                .mPixelFormatCount = 1,
                                .mQuality = kWqRenderQuality_High,
                                .mAlternateQuality = kWqRenderQuality_High,
                                .mCompositeOverBlack = true}};
    pthread_mutex_init(&outJob->mMutex, NULL);
    pthread_cond_init(&outJob->mChanged, NULL);

    WqSegmentRenderParams* const params = &outJob->mParams;
    WqRect bounds = {0};
    Check(outJob, outJob->mSegments->GetTimelineVideoProperties(inTimelineID, &bounds, &params->mAspectNumerator,
                                                                &params->mAspectDenominator, &outJob->mTicksPerFrame,
                                                                &params->mFieldType));
    params->mWidth = bounds.mRight - bounds.mLeft;
    params->mHeight = bounds.mBottom - bounds.mTop;
    return Check(outJob, outJob->mSegments->AcquireVideoSegmentsID(inTimelineID, &outJob->mSegmentsID));
}

static WqResult End(Job* ioJob)
{
    if (ioJob->mSegmentsID)
        Check(ioJob, ioJob->mSegments->ReleaseVideoSegmentsID(ioJob->mSegmentsID));
    pthread_cond_destroy(&ioJob->mChanged);
    pthread_mutex_destroy(&ioJob->mMutex);
    return ioJob->mResult;
}

/* Describing */

__attribute__((format(printf, 2, 3))) static void Write(const Job* inJob, const char* inFormat, ...)
{
    char line[512];
    const int indent = snprintf(line, sizeof line, "%*s", 2 * inJob->mDepth, "");
    va_list arguments;
    va_start(arguments, inFormat);
    vsnprintf(line + indent, sizeof line - (size_t)indent, inFormat, arguments);
    va_end(arguments);
    inJob->mWrite(inJob->mWriteContext, line);
}

/* The property callback's context is too small for a pointer. */
static _Thread_local const Job* sDescribing;

static int32_t WriteProperty(int32_t inContext, const char* inKey, const char* inValue)
{
    (void)inContext;
    Write(sDescribing, "%s = %s", inKey, inValue);
    return 0;
}

static void DescribeKeyframes(Job* ioJob, WqNodeID inNodeID, int32_t inIndex)
{
    WqTime time = -kWqTime_Max;
    uint32_t interpolation;
    WqParamRecord param;
    while (ioJob->mSegments->GetNextKeyframeTime(inNodeID, inIndex, time, &time, &interpolation) ==
               kSuiteResult_Success &&
           Check(ioJob, ioJob->mSegments->GetParam(inNodeID, inIndex, time, &param)))
    {
        if (param.mType == kWqParamType_Float || param.mType == kWqParamType_Double)
            Write(ioJob, "parameter %d is %g at %" PRId64, inIndex,
                  param.mType == kWqParamType_Float ? param.mValue.mFloat : param.mValue.mDouble,
                  time / ioJob->mTicksPerFrame);
        else if (param.mType == kWqParamType_Block)
            ioJob->mHost->DisposePtr(param.mValue.mBlock);
    }
}

/* Releases the ID. */
static void DescribeNode(Job* ioJob, WqNodeID inNodeID)
{
    const VideoSegmentSuite* const suite = ioJob->mSegments;
    char type[kWqNodeTypeSize];
    wqPluginID hash;
    uint32_t flags;
    if (inNodeID == 0 || !Check(ioJob, suite->GetNodeInfo(inNodeID, type, &hash, &flags)))
        return;
    Write(ioJob, "%s", type);
    ++ioJob->mDepth;

    sDescribing = ioJob;
    Check(ioJob, suite->IterateNodeProperties(inNodeID, WriteProperty, 0));
    sDescribing = NULL;

    int32_t parameters = 0, operators = 0, inputs = 0;
    suite->GetParamCount(inNodeID, &parameters);
    for (int32_t i = 0; i < parameters; ++i)
        DescribeKeyframes(ioJob, inNodeID, i);

    WqNodeID child;
    Check(ioJob, suite->GetNodeOperatorCount(inNodeID, &operators));
    for (int32_t i = 0; i < operators && Check(ioJob, suite->AcquireOperatorNodeID(inNodeID, i, &child)); ++i)
        DescribeNode(ioJob, child);
    Check(ioJob, suite->GetNodeInputCount(inNodeID, &inputs));
    for (int32_t i = 0; i < inputs && Check(ioJob, suite->AcquireInputNodeID(inNodeID, i, NULL, &child)); ++i)
        DescribeNode(ioJob, child);

    --ioJob->mDepth;
    Check(ioJob, suite->ReleaseVideoNodeID(inNodeID));
}

static void DescribeSegment(Job* ioJob, uint32_t inIndex)
{
    WqTime start, end, offset;
    wqPluginID hash;
    if (!Check(ioJob, ioJob->mSegments->GetSegmentInfo(ioJob->mSegmentsID, inIndex, &start, &end, &offset, &hash)))
        return;
    Write(ioJob, "segment %" PRId64 " to %" PRId64, start / ioJob->mTicksPerFrame, end / ioJob->mTicksPerFrame);

    char text[37];
    for (int i = 0, length = 0; i < 16; ++i)
        length += sprintf(text + length, i == 4 || i == 6 || i == 8 || i == 10 ? "-%02x" : "%02x", hash.mBytes[i]);
    WqNodeID node;
    if (Check(ioJob, ioJob->mSegments->AcquireNodeID(ioJob->mSegmentsID, text, &node)))
        DescribeNode(ioJob, node);
}

static void DescribeStretch(int64_t inJob, const SmartRenderSegmentRecord* inStretch)
{
    Write((const Job*)(intptr_t)inJob, "pass through %" PRId64 " to %" PRId64 " from %" PRId64, inStretch->mStart,
          inStretch->mEnd, inStretch->mMediaStart);
}

static WqResult Describe(const piSuites* inHost, WqTimelineID inTimelineID, ExporterWriteFunc inWrite, void* ioContext)
{
    Job job;
    int32_t count;
    if (Begin(&job, inHost, inTimelineID) && Check(&job, job.mSegments->GetSegmentCount(job.mSegmentsID, &count)))
    {
        job.mWrite = inWrite;
        job.mWriteContext = ioContext;
        for (int32_t i = 0; i < count; ++i)
            DescribeSegment(&job, i);
        Check(&job, job.mSmartRendering->IterateSmartRenderSegments(DescribeStretch, (intptr_t)&job, job.mSegmentsID,
                                                                    job.mTicksPerFrame, kFormat));
    }
    return End(&job);
}

/* Rendering */

static void OnNodeFrame(ZpixHandle inFrame, void* ioJob, WqResult inStatus)
{
    Job* const job = ioJob;
    pthread_mutex_lock(&job->mMutex);
    job->mFrame = inFrame;
    job->mAnswer = inStatus;
    job->mIsAnswered = true;
    pthread_cond_signal(&job->mChanged);
    pthread_mutex_unlock(&job->mMutex);
}

static void OnSequenceFrame(int32_t inReserved, void* ioJob, WqTime inTime, ZpixHandle inFrame,
                            PluginVistrelFrameRecord* inRecord)
{
    (void)inReserved;
    (void)inTime;
    OnNodeFrame(inFrame, ioJob, inRecord->mStatus);
}

static void WaitForFrame(Job* ioJob)
{
    pthread_mutex_lock(&ioJob->mMutex);
    while (!ioJob->mIsAnswered)
        pthread_cond_wait(&ioJob->mChanged, &ioJob->mMutex);
    pthread_mutex_unlock(&ioJob->mMutex);
    Check(ioJob, ioJob->mAnswer);
}

static void RenderSequence(Job* ioJob, bool inQueued)
{
    const SequenceRenderSuite* const suite = ioJob->mSequences;
    WqRendererID renderer;
    if (!Check(ioJob, suite->CreateTimelineRenderer(ioJob->mTimelineID, &renderer)))
        return;

    PluginVistrelFrameRecord record;
    if (inQueued)
    {
        Check(ioJob, suite->SetFrameCompletionProc(renderer, OnSequenceFrame, ioJob));
        if (Check(ioJob, suite->QueueFrame(renderer, ioJob->mTime, NULL, &ioJob->mParams, 0, 0)))
            WaitForFrame(ioJob);
    }
    else if (Check(ioJob, suite->RenderFrame(renderer, ioJob->mTime, &ioJob->mParams, 0, &record)))
        ioJob->mFrame = record.mFrame;
    Check(ioJob, suite->ReleaseTimelineRenderer(renderer));
}

static void RenderSegment(Job* ioJob)
{
    WqNodeID node;
    WqTime nodeTime;
    uint32_t requestID;
    if (!Check(ioJob, ioJob->mSegments->AcquireNodeIDAtTime(ioJob->mSegmentsID, ioJob->mTime, &node, &nodeTime)))
        return;
    if (Check(ioJob,
              ioJob->mNodes->InitiateNodeRender(ioJob->mTimelineID, node, ioJob->mTime, nodeTime, ioJob->mTicksPerFrame,
                                                0, 0, 0, 0, &ioJob->mParams, OnNodeFrame, ioJob, &requestID)))
        WaitForFrame(ioJob);
    Check(ioJob, ioJob->mSegments->ReleaseVideoNodeID(node));
}

static void ReadStretch(int64_t ioJob, const SmartRenderSegmentRecord* inStretch)
{
    Job* const job = (Job*)(intptr_t)ioJob;
    if (job->mTime < inStretch->mStart || job->mTime >= inStretch->mEnd)
        return;
    const WqTime time = inStretch->mMediaStart + (job->mTime - inStretch->mStart);
    const WqClipFrameRequest form = {kFormat, job->mParams.mWidth, job->mParams.mHeight};
    Check(job, job->mClips->InitiateAsyncRender(inStretch->mClipID, &time, &form));
    Check(job, job->mClips->RenderFrame(inStretch->mClipID, &time, &form, 1, true, &job->mFrame));
}

static void ReadClip(Job* ioJob)
{
    Check(ioJob, ioJob->mSmartRendering->IterateSmartRenderSegments(ReadStretch, (intptr_t)ioJob, ioJob->mSegmentsID, 1,
                                                                    kFormat));
    Check(ioJob, ioJob->mFrame ? kSuiteResult_Success : kSuiteResult_NoFrameRendered);
}

static WqResult Render(const piSuites* inHost, WqTimelineID inTimelineID, ExportRoute inRoute, int64_t inFrame,
                       ZpixHandle* outFrame)
{
    Job job;
    if (Begin(&job, inHost, inTimelineID))
    {
        job.mTime = inFrame * job.mTicksPerFrame;
        if (inRoute == kExportRoute_Segment)
            RenderSegment(&job);
        else if (inRoute == kExportRoute_Clip)
            ReadClip(&job);
        else
            RenderSequence(&job, inRoute == kExportRoute_SequenceQueued);
    }
    *outFrame = job.mFrame;
    return End(&job);
}

WQ_EXPORT const Exporter* GetExporter(void)
{
    static const Exporter sExporter = {Describe, Render};
    return &sExporter;
}
