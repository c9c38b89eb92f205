/*
 * A bounded first-in, first-out queue of video frames between a pushing and a pulling thread.
 * TryPush and TryPull do the work under mLock without sleeping; Push and Pull repeat them, waiting
 * on mHasRoom and mHasFrames in between.
 */
#include "ClientMedia/PushedVideo.h"

#include "qelcore/Contract.h"

namespace Korv
{

void PushedFrameQueue::RequireFormat(const VideoFrameRef& inVideoFrame) const
{
    QEL_REQUIRE_AS(inVideoFrame, "inVideoFrame != NULL");
    const Rect bounds = inVideoFrame->GetBounds();
    QEL_REQUIRE_AS(bounds.Width() == mFormat.mWidth, "bounds.Width() == mWidth");
    QEL_REQUIRE_AS(bounds.Height() == mFormat.mHeight, "bounds.Height() == mHeight");
    QEL_REQUIRE_AS(inVideoFrame->GetPixelAspectRatio() == mFormat.mPixelAspectRatio,
                   "inVideoFrame->GetPixelAspectRatio() == mPixelAspectRatio");
    QEL_REQUIRE_AS(inVideoFrame->GetPixelFormat() == mFormat.mPixelFormat,
                   "inVideoFrame->GetPixelType() == mPixelFormat");
}

Result PushedFrameQueue::TryPush(const VideoFrameRef& inVideoFrame)
{
    // Runs before the lock and the closed test, so a frame of the wrong format is caught even
    // after Close.
    RequireFormat(inVideoFrame);
    const OLT::CriticalSectionLock lock(mLock, "PushedFrameQueue::TryPush");
    if (mHasFrames.IsClosed())
        return kResultFail;
    if (mFrames.size() >= mFormat.mQueueCapacity)
    {
        // Reset under the lock under which TryPull sets it, so room made from now on is sure to
        // wake the pusher.
        mHasRoom.Reset();
        return kPushPullQueueFull;
    }
    mFrames.push_back(inVideoFrame);
    mHasFrames.Set();
    return kResultOK;
}

VideoFrameRef PushedFrameQueue::TryPull()
{
    const OLT::CriticalSectionLock lock(mLock, "PushedFrameQueue::TryPull");
    if (mFrames.empty())
    {
        mHasFrames.Reset();
        return nullptr;
    }
    VideoFrameRef frame = std::move(mFrames.front());
    mFrames.pop_front();
    mHasRoom.Set();
    return frame;
}

void PushedFrameQueue::Push(const VideoFrameRef& inVideoFrame)
{
    // Another pusher may take the free place first, so each wake-up leads to a new try. A close
    // ends the loop without queuing the frame.
    while (TryPush(inVideoFrame) == kPushPullQueueFull && Succeeded(mHasRoom.Wait()))
        ;
}

VideoFrameRef PushedFrameQueue::Pull()
{
    for (;;)
    {
        if (VideoFrameRef frame = TryPull())
            return frame;
        // A frame pushed just before the close is still handed out.
        if (Failed(mHasFrames.Wait()))
            return TryPull();
    }
}

void PushedFrameQueue::Close()
{
    // Frames already queued are left in place for Pull, which returns null only once they are
    // gone.
    mHasFrames.Close();
    mHasRoom.Close();
}

} // namespace Korv
