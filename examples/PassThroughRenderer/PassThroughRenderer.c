/*
 * An accelerated renderer. It claims the stretches of a sequence in which one clip plays untouched, and delivers their
 * frames straight from the media, on a thread of its own. docs/plugins.md walks through it.
 */
#include "WqAcceleratedRenderer.h"
#include "WqClipRenderSuite.h"
#include "WqSmartRenderingSuite.h"

#include <pthread.h>
#include <stdlib.h>
#include <string.h>

static const char kID[] = "6f1d2c84-93b7-4e5a-a0c6-52e8d71b3f09";
static const uint16_t kName[] = u"Pass-through renderer";

enum
{
    /* The search for stretches, the size query, the frame request and the answer to the host all
       use this one format. If they differed, a stretch could be claimed in a format that RunJob
       does not deliver. */
    kPixelFormat = kWqPixelFormat_BGRA_4444_8u,
    kSegmentStatus_PassThrough = 1
};

/* One requested frame on its way from StartRender to the worker, which frees it. It holds a copy
   of the parameters, and the clip and media time are already worked out, so the worker does not
   read the sequence data. */
typedef struct Job
{
    struct Job* mNext;
    AcceleratedRenderParams mParams;
    WqClipID mClipID;
    WqTime mMediaTime;
    /* Set under the mutex while the job is still queued. Once WaitForJob has unlinked the job,
       CancelRender can no longer reach it, so RunJob reads this without the lock. */
    bool mIsCancelled;
} Job;

/* Made by StartUp and handed back by the host in mPrivateData. The suite pointers are filled in
   before the worker starts and do not change afterwards, so both sides read them without the
   mutex. */
typedef struct Plugin
{
    const piSuites* mHost;
    const VideoSegmentSuite* mSegments;
    const SmartRenderingSuite* mSmartRendering;
    const ClipRenderSuite* mClips;

    pthread_t mWorker;
    pthread_mutex_t mMutex; /* Guards the rest. */
    pthread_cond_t mChanged;
    /* Oldest first, null when empty: StartRender appends at the tail and WaitForJob takes from the
       head. */
    Job* mJobs;
    bool mIsStopping;
    bool mWorkerCleansUp;
} Plugin;

/* It does not change after it has begun, so any thread may read it. */
typedef struct Sequence
{
    WqSegmentsID mSegmentsID; /* Keeps the clip IDs of the stretches valid. */
    /* In the order in which the iteration reports them. FindStretch relies on that being the order
       of time. */
    SmartRenderSegmentRecord* mStretches;
    size_t mStretchCount;
} Sequence;

/* The worker */

static void Complete(const Plugin* inPlugin, const Job* inJob, ZpixHandle inFrame, int32_t inStatus)
{
    /* ShutDown may run inside this call, on this very thread. It then leaves the plug-in alive,
       since the next line and the loop in Work still use it. */
    inJob->mParams.mCompletion(inJob->mParams.mCompletionContext, inJob->mParams.mRequestID, inFrame, inStatus);
    /* Comes after the callback, so that the frame is still there while the completion looks at it. */
    inPlugin->mHost->mZpix->Dispose(inFrame);
}

/* Each job ends in exactly one completion, be it cancelled, ready or failed, so a request that was
   accepted does not go unanswered. */
static void RunJob(const Plugin* inPlugin, const Job* inJob)
{
    if (inJob->mIsCancelled)
    {
        Complete(inPlugin, inJob, NULL, kAcceleratedRenderStatus_Cancelled);
        return;
    }
    const WqClipFrameRequest form = {kPixelFormat, inJob->mParams.mWidth, inJob->mParams.mHeight};
    ZpixHandle frame = NULL;
    /* The handle alone decides the outcome: it starts out null, and if it still is null after the
       call, the request is reported as failed. */
    inPlugin->mClips->RenderFrame(inJob->mClipID, &inJob->mMediaTime, &form, 1, true, &frame);
    Complete(inPlugin, inJob, frame, frame ? kAcceleratedRenderStatus_Ready : kAcceleratedRenderStatus_Failed);
}

/* Null when it is time to stop. */
static Job* WaitForJob(Plugin* ioPlugin)
{
    pthread_mutex_lock(&ioPlugin->mMutex);
    /* A loop rather than a single test, because a condition variable may wake without a signal. */
    while (!ioPlugin->mJobs && !ioPlugin->mIsStopping)
        pthread_cond_wait(&ioPlugin->mChanged, &ioPlugin->mMutex);
    /* Queued jobs go before the wish to stop. Null comes back only when the queue is empty, so
       requests that are pending at shutdown are still completed. */
    Job* const job = ioPlugin->mJobs;
    if (job)
        ioPlugin->mJobs = job->mNext;
    pthread_mutex_unlock(&ioPlugin->mMutex);
    return job;
}

/* No other thread may still use the mutex by now. That holds in the three places that call this:
   after a failed start, after the join, and at the end of the worker itself. */
static void DestroyPlugin(Plugin* inPlugin)
{
    pthread_cond_destroy(&inPlugin->mChanged);
    pthread_mutex_destroy(&inPlugin->mMutex);
    free(inPlugin);
}

static void* Work(void* ioPlugin)
{
    Plugin* const plugin = ioPlugin;
    for (Job* job; (job = WaitForJob(plugin)); free(job))
        RunJob(plugin, job);
    /* Read without the mutex: the worker has seen mIsStopping under it, and ShutDown sets both
       flags in the same locked section. If this is false, ShutDown frees the plug-in once the
       thread has ended. */
    if (plugin->mWorkerCleansUp)
        DestroyPlugin(plugin);
    return NULL;
}

/* Start-up and shutdown */

static int32_t StartUp(AcceleratedRendererRecord* ioRecord, AcceleratedRendererStartupInfo* outInfo)
{
    /* The memory comes unset, but the compound literal below zeroes each field it does not name,
       so the queue starts empty and no stop is pending. */
    Plugin* const plugin = malloc(sizeof *plugin);
    if (!plugin)
        return kAcceleratedRendererResult_Failed;
    const piSuites* const host = ioRecord->GetPluginSuitePtr();
    *plugin = (Plugin){.mHost = host,
                       .mSegments = host->GetSuite(kVideoSegmentSuiteName, kVideoSegmentSuiteVersion),
                       .mSmartRendering = host->GetSuite(kSmartRenderingSuiteName, kSmartRenderingSuiteVersion),
                       .mClips = host->GetSuite(kClipRenderSuiteName, kClipRenderSuiteVersion)};
    /* Both are made before the suites are checked, so that DestroyPlugin fits either failure
       below, and before the thread, which locks the mutex at once. */
    pthread_mutex_init(&plugin->mMutex, NULL);
    pthread_cond_init(&plugin->mChanged, NULL);
    /* The thread is created last, and only if all three suites are there. On failure there is thus
       no worker to stop, and the plug-in can be freed directly. */
    if (!plugin->mSegments || !plugin->mSmartRendering || !plugin->mClips ||
        pthread_create(&plugin->mWorker, NULL, Work, plugin) != 0)
    {
        DestroyPlugin(plugin);
        return kAcceleratedRendererResult_Failed;
    }

    memcpy(outInfo->mID, kID, sizeof kID);
    /* sizeof counts bytes and includes the terminator: 21 characters and a zero, at two bytes
       each, make 44. */
    memcpy(outInfo->mName, kName, sizeof kName);
    outInfo->mPriority = 1;
    ioRecord->mPrivateData = plugin;
    return kAcceleratedRendererResult_OK;
}

/* Asks the worker to finish its queue and waits for it, then frees the plug-in. When called on the
   worker itself, it returns without waiting and leaves the freeing to Work. */
static int32_t ShutDown(Plugin* ioPlugin)
{
    /* The library's last reference may go inside a completion, and a thread cannot wait for itself. */
    const bool isOnWorker = pthread_equal(pthread_self(), ioPlugin->mWorker);

    pthread_mutex_lock(&ioPlugin->mMutex);
    ioPlugin->mIsStopping = true;
    ioPlugin->mWorkerCleansUp = isOnWorker;
    pthread_cond_signal(&ioPlugin->mChanged);
    pthread_mutex_unlock(&ioPlugin->mMutex);

    /* Nobody will join the worker in this case, so it is detached to have its resources released
       when it ends. The plug-in is still valid here, because the thread that will free it is the
       one running this. */
    if (isOnWorker)
        pthread_detach(ioPlugin->mWorker);
    else
    {
        pthread_join(ioPlugin->mWorker, NULL);
        DestroyPlugin(ioPlugin);
    }
    return kAcceleratedRendererResult_OK;
}

/* Sequences */

typedef struct Scan
{
    const Plugin* mPlugin;
    const AcceleratedSequenceInfo* mInfo;
    Sequence* mSequence;
} Scan;

/* The root of a segment composites its tracks. In a stretch that passes through, its only input is the clip. */
static bool IsOpaqueAt(const VideoSegmentSuite* inSuite, WqSegmentsID inSegmentsID, WqTime inTime)
{
    WqNodeID root = 0, clip = 0;
    char type[kWqNodeTypeSize];
    wqPluginID hash;
    /* Starts at 0, so a node that yields no flags counts as not opaque, and its stretch is not
       claimed. */
    uint32_t flags = 0;

    /* After a failure the ID stays 0, which the next call refuses in turn. */
    inSuite->AcquireNodeIDAtTime(inSegmentsID, inTime, &root, NULL);
    inSuite->AcquireInputNodeID(root, 0, NULL, &clip);
    inSuite->GetNodeInfo(clip, type, &hash, &flags);
    inSuite->ReleaseVideoNodeID(clip);
    inSuite->ReleaseVideoNodeID(root);
    return flags & kWqNodeFlag_Opaque;
}

/* A clip that passes through may still be larger than the picture, or have an alpha channel. */
static bool IsFinishedPicture(const Scan* inScan, const SmartRenderSegmentRecord* inStretch)
{
    uint32_t width = 0, height = 0;
    inScan->mPlugin->mClips->GetFrameSize(inStretch->mClipID, kPixelFormat, 0, &width, &height);
    /* A size that could not be found stays 0 by 0 and does not match. Opacity is asked once, at
       the start, and stands for the whole stretch, as one clip plays through it. */
    return width == inScan->mInfo->mWidth && height == inScan->mInfo->mHeight &&
           IsOpaqueAt(inScan->mPlugin->mSegments, inScan->mSequence->mSegmentsID, inStretch->mStart);
}

/* A stretch for which there is no memory is simply not claimed. */
static void AddStretch(int64_t inScan, const SmartRenderSegmentRecord* inStretch)
{
    const Scan* const scan = (const Scan*)(intptr_t)inScan;
    if (!IsFinishedPicture(scan, inStretch))
        return;
    Sequence* const sequence = scan->mSequence;
    /* Kept apart from mStretches until it is known to be good: when realloc fails, the old array
       is still valid and still belongs to the sequence. */
    SmartRenderSegmentRecord* const grown =
        realloc(sequence->mStretches, (sequence->mStretchCount + 1) * sizeof *grown);
    if (!grown)
        return;
    grown[sequence->mStretchCount++] = *inStretch;
    sequence->mStretches = grown;
}

static int32_t BeginSequence(const Plugin* inPlugin, AcceleratedSequenceInfo* ioInfo)
{
    /* With previews laid over it, the sequence is not the one whose stretches are listed here. */
    Sequence* const sequence = ioInfo->mMode == 0 ? calloc(1, sizeof *sequence) : NULL;
    /* Without a sequence the suite is not called. calloc has left the array null and the count 0,
       which is the state AddStretch grows from. */
    if (!sequence || inPlugin->mSegments->AcquireVideoSegmentsIDWithRenderName(
                         ioInfo->mTimelineID, ioInfo->mRenderName, &sequence->mSegmentsID) != kSuiteResult_Success)
    {
        free(sequence);
        return kAcceleratedRendererResult_Failed;
    }
    /* Lives on this stack frame and travels through the iteration as an integer, so AddStretch can
       use it only until the iteration returns. */
    const Scan scan = {inPlugin, ioInfo, sequence};
    /* Finding no stretch is not a failure: the sequence begins all the same, and QuerySegment then
       claims nothing. */
    inPlugin->mSmartRendering->IterateSmartRenderSegments(AddStretch, (intptr_t)&scan, sequence->mSegmentsID, 1,
                                                          kPixelFormat);
    ioInfo->mSequenceData = sequence;
    return kAcceleratedRendererResult_OK;
}

static int32_t EndSequence(const Plugin* inPlugin, Sequence* inSequence)
{
    inPlugin->mSegments->ReleaseVideoSegmentsID(inSequence->mSegmentsID);
    free(inSequence->mStretches);
    free(inSequence);
    return kAcceleratedRendererResult_OK;
}

/* The stretch that holds the time, or else the next one; null after the last. */
static const SmartRenderSegmentRecord* FindStretch(const Sequence* inSequence, WqTime inTime)
{
    /* Ends are exclusive. With stretches from 0 to 100 and from 150 to 200, time 99 gives the
       first, 100 already gives the second, and 200 gives null. */
    for (size_t i = 0; i < inSequence->mStretchCount; ++i)
        if (inTime < inSequence->mStretches[i].mEnd)
            return &inSequence->mStretches[i];
    return NULL;
}

/* Cuts the time line into claimed stretches and the gaps between them. With stretches from 0 to
   100 and from 150 to 200, a query at 100 gets an unclaimed segment up to 150, and one at 150 gets
   a claimed segment up to 200. At 200 the answer is OK, with the segment left untouched. */
static int32_t QuerySegment(const Sequence* inSequence, AcceleratedSegmentInfo* ioSegment)
{
    const SmartRenderSegmentRecord* const stretch = FindStretch(inSequence, ioSegment->mStart);
    if (!stretch)
        return kAcceleratedRendererResult_OK;
    const bool isInside = stretch->mStart <= ioSegment->mStart;
    ioSegment->mEnd = isInside ? stretch->mEnd : stretch->mStart;
    ioSegment->mStatus = isInside ? kSegmentStatus_PassThrough : kAcceleratedSegmentStatus_None;
    return kAcceleratedRendererResult_MoreSegments;
}

/* Renders */

static bool IsStoredFrameWanted(const AcceleratedSequenceInfo* inInfo, const AcceleratedRenderParams* inParams)
{
    /* The frames are delivered as the media hold them, at the size of the sequence, so a request
       for another size or aspect ratio, or for part of a frame, is turned down. */
    return inParams->mWidth == inInfo->mWidth && inParams->mHeight == inInfo->mHeight &&
           inParams->mAspectNumerator == inInfo->mAspectNumerator &&
           inParams->mAspectDenominator == inInfo->mAspectDenominator && inParams->mFullFrame;
}

static int32_t StartRender(Plugin* ioPlugin, const AcceleratedSequenceInfo* inInfo,
                           const AcceleratedRenderParams* inParams)
{
    /* An unsuitable request and a lack of memory are both refused here by the return value, and no
       completion follows. */
    Job* const job = IsStoredFrameWanted(inInfo, inParams) ? malloc(sizeof *job) : NULL;
    if (!job)
        return kAcceleratedRendererResult_Failed;
    /* The media time lies as far past mMediaStart as the requested time lies past mStart. For a
       stretch at 150 whose media start at 40, time 160 gives 50. */
    const SmartRenderSegmentRecord* const stretch = FindStretch(inInfo->mSequenceData, inParams->mTime);
    *job = (Job){.mParams = *inParams,
                 .mClipID = stretch->mClipID,
                 .mMediaTime = stretch->mMediaStart + (inParams->mTime - stretch->mStart)};

    pthread_mutex_lock(&ioPlugin->mMutex);
    /* Points at the link to fill in, be it the head or the last mNext, so an empty queue needs no
       case of its own. The new job's mNext is null and ends the list. */
    Job** end = &ioPlugin->mJobs;
    while (*end)
        end = &(*end)->mNext;
    *end = job;
    pthread_cond_signal(&ioPlugin->mChanged);
    pthread_mutex_unlock(&ioPlugin->mMutex);
    return kAcceleratedRendererResult_OK;
}

/* Marks the job instead of removing it, so that the worker still completes it, as cancelled. A
   request that is running or done is no longer in the queue and is left as it is, which also
   counts as OK. */
static int32_t CancelRender(Plugin* ioPlugin, uint32_t inRequestID)
{
    pthread_mutex_lock(&ioPlugin->mMutex);
    for (Job* job = ioPlugin->mJobs; job; job = job->mNext)
        if (job->mParams.mRequestID == inRequestID)
            job->mIsCancelled = true;
    pthread_mutex_unlock(&ioPlugin->mMutex);
    return kAcceleratedRendererResult_OK;
}

WQ_EXPORT int32_t xRendererEntry(int32_t inSelector, AcceleratedRendererRecord* ioRecord, void* ioParam1,
                                 void* ioParam2)
{
    Plugin* const plugin = ioRecord->mPrivateData;
    /* Holds for the selectors that concern a sequence. At start-up the same parameter is the
       startup info and is passed on as such. */
    AcceleratedSequenceInfo* const info = ioParam1;
    switch (inSelector)
    {
    case kAcceleratedRendererSelector_Startup:
        return StartUp(ioRecord, ioParam1);
    case kAcceleratedRendererSelector_Shutdown:
        return ShutDown(plugin);
    case kAcceleratedRendererSelector_BeginSequence:
        return BeginSequence(plugin, info);
    case kAcceleratedRendererSelector_EndSequence:
        return EndSequence(plugin, info->mSequenceData);
    case kAcceleratedRendererSelector_QuerySegment:
        return QuerySegment(info->mSequenceData, ioParam2);
    case kAcceleratedRendererSelector_QuerySegmentPixelFormat:
        ((AcceleratedSegmentPixelFormatInfo*)ioParam2)->mPixelFormat = kPixelFormat;
        return kAcceleratedRendererResult_OK;
    case kAcceleratedRendererSelector_RenderFrame:
        return StartRender(plugin, info, ioParam2);
    case kAcceleratedRendererSelector_CancelRender:
        /* The request ID is the value of the pointer itself, not something it points to. */
        return CancelRender(plugin, (uint32_t)(uintptr_t)ioParam2);
    default:
        return kAcceleratedRendererResult_Failed;
    }
}
