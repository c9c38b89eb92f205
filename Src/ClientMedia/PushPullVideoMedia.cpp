/*
 * Builds video-only media whose client pushes frames that a source pulls. One PushedFrameQueue
 * carries them: pushing blocks while it is full, pulling blocks while it is empty, and Close ends
 * both waits.
 */
#include "ClientMedia/PushedVideo.h"

namespace Korv
{
namespace
{

class PushPullVideoSource final : public OLT::Component<PushPullVideoSource, PushedVideoSource>
{
public:
    using Component::Component;
};

class PushPullVideoMedia final
    : public OLT::Component<PushPullVideoMedia, ClientMediaBase, IPushPullVideoMedia, IPushPullVideoMediaPrivate>
{
public:
    PushPullVideoMedia(const PushedVideoFormat& inFormat, const std::u16string& inName)
        : Component(inName), mFrames(inFormat)
    {
    }

    // Returns nothing, so a client cannot tell a queued frame from one turned away after Close.
    void PushVideoFrame(VideoFrameRef inVideoFrame) override { mFrames.Push(inVideoFrame); }
    void Close() override { mFrames.Close(); }
    VideoFrameRef PullVideoFrame() override { return mFrames.Pull(); }
    const PushedVideoFormat& GetVideoFormat() const override { return mFrames.GetFormat(); }

    Result Clone(Quor::MediaInfoRef& outClone) override
    {
        // Takes over the format and the name, not the frames waiting in the queue.
        outClone = CreatePushPullVideoMedia(GetVideoFormat(), GetName());
        return kResultOK;
    }

private:
    Tavi::SourceRef MakeSource() override { return OLT::Create<PushPullVideoSource>(GetSelf()); }

    PushedFrameQueue mFrames;
};

} // namespace

Quor::MediaInfoRef CreatePushPullVideoMedia(const PushedVideoFormat& inFormat, const std::u16string& inName)
{
    return OLT::Create<PushPullVideoMedia>(inFormat, inName);
}

} // namespace Korv
