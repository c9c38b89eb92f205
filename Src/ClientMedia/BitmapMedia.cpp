/*
 * Serves a picture held in memory as media whose source can be asked for a frame at any time.
 * BitmapMedia holds the picture and an optional frame function; a BitmapSource keeps only a
 * reference to its media and asks it anew at each call, so a swapped picture or function reaches
 * sources already made. The media stores no reference back, so the two do not keep each other
 * alive. Picture, function and context change and are read under mLock.
 */
#include "ClientMedia/ClientMediaBase.h"
#include "ClientMedia/ClientSource.h"
#include "qelcore/Contract.h"

namespace Korv
{
namespace
{

class IBitmapMediaPrivate : public OLT::OLTUnknown
{
public:
    static constexpr OLT::InterfaceID<IBitmapMediaPrivate> kInterfaceID{kClientMediaPrivateInterfaceID};

    virtual Result GetFrameAtTime(const TickTime& inTime, VideoFrameRef& outFrame) = 0;

    /// The stored picture, also while a frame function is set.
    virtual VideoFrameRef GetVideoFrame() const = 0;
};

class BitmapSource final : public OLT::Component<BitmapSource, ClientSource>
{
public:
    explicit BitmapSource(OLT::InterfaceRef<IBitmapMediaPrivate> inMedia) : mMedia(std::move(inMedia)) {}

    FrameRate GetFrameRate() const override { return kFrameRate_Zero; }
    Rect GetBounds() const override { return mMedia->GetVideoFrame()->GetBounds(); }
    PixelAspectRatio GetPixelAspectRatio() const override { return mMedia->GetVideoFrame()->GetPixelAspectRatio(); }
    FieldType GetFieldType() const override { return mMedia->GetVideoFrame()->GetFieldType(); }
    AlphaChannel GetAlphaChannel() const override { return mMedia->GetVideoFrame()->GetAlphaChannel(); }
    Guid GetModificationID() const override { return mSourceID; }

private:
    PixelFormat GetPixelFormat() const override { return mMedia->GetVideoFrame()->GetPixelFormat(); }

    Result TakeFrame(TickTime inTime, VideoFrameRef& outFrame) override
    {
        return mMedia->GetFrameAtTime(inTime, outFrame);
    }

    const OLT::InterfaceRef<IBitmapMediaPrivate> mMedia;
    // Made once for each source: two sources of one media differ in it, and it stays the same
    // while the source lives.
    const Guid mSourceID = Guid::CreateUnique();
};

class BitmapMedia final : public OLT::Component<BitmapMedia, ClientMediaBase, IBitmapMedia, IBitmapMediaPrivate>
{
public:
    BitmapMedia(VideoFrameRef inPicture, BitmapFrameProc inFrameProc, std::int64_t inContext,
                const std::u16string& inName)
        : Component(inName), mPicture(std::move(inPicture)), mFrameProc(inFrameProc), mContext(inContext)
    {
    }

    bool IsStillPicture() const override
    {
        // GetIdentity in the base class calls this with mLock already held, so the lock must be
        // one that a thread can take twice.
        const OLT::CriticalSectionLock lock(mLock, "BitmapMedia::IsStillPicture");
        return !mFrameProc;
    }

    Result Clone(Quor::MediaInfoRef& outClone) override
    {
        const OLT::CriticalSectionLock lock(mLock, "BitmapMedia::Clone");
        // The clone calls the same function with the same context, so the context must stay valid
        // until both media have dropped it.
        outClone = CreateBitmapMedia(mPicture, mFrameProc, mContext, GetName());
        return kResultOK;
    }

    void SetVideoFrame(VideoFrameRef inVideoFrame) override
    {
        {
            const OLT::CriticalSectionLock lock(mLock, "BitmapMedia::SetVideoFrame");
            // The old picture moves into the parameter, so its reference is dropped only after the
            // lock has been released. The counter then gives the new still picture an identity of
            // its own.
            std::swap(mPicture, inVideoFrame);
            ++mIdentityCounter;
        }
        AnnounceChange();
    }

    void SetFrameProc(BitmapFrameProc inFrameProc, std::int64_t inContext) override
    {
        {
            // Waits for a running frame function to return. Function and context change under one
            // lock, so neither is ever used with the other's predecessor.
            const OLT::CriticalSectionLock lock(mLock, "BitmapMedia::SetFrameProc");
            mFrameProc = inFrameProc;
            mContext = inContext;
        }
        if (inFrameProc)
            AnnounceChange();
    }

    /// The function runs under the lock, so a client that has replaced it may free its context at once.
    Result GetFrameAtTime(const TickTime& inTime, VideoFrameRef& outFrame) override
    {
        const OLT::CriticalSectionLock lock(mLock, "BitmapMedia::GetFrameAtTime");
        if (mFrameProc)
            return mFrameProc(mContext, inTime, outFrame);
        // Without a function the time plays no part: every request gets the same picture.
        outFrame = mPicture;
        return kResultOK;
    }

    VideoFrameRef GetVideoFrame() const override
    {
        const OLT::CriticalSectionLock lock(mLock, "BitmapMedia::GetVideoFrame");
        return mPicture;
    }

private:
    Tavi::SourceRef MakeSource() override { return OLT::Create<BitmapSource>(GetSelf()); }

    void AnnounceChange() const
    {
        OLT::StationUtils::PostMessageToUIThread(GetStationID(), Quor::Deprecated::MediaInfoChangedMessage());
    }

    VideoFrameRef mPicture;
    BitmapFrameProc mFrameProc;
    std::int64_t mContext;
};

} // namespace

Quor::MediaInfoRef CreateBitmapMedia(VideoFrameRef inVideoFrame, BitmapFrameProc inFrameProc, std::int64_t inContext,
                                     const std::u16string& inName)
{
    // Needed even when a frame function is given, because BitmapSource reads bounds and formats
    // from the stored picture.
    QEL_REQUIRE_AS(inVideoFrame, "inVideoFrame != NULL");
    return OLT::Create<BitmapMedia>(std::move(inVideoFrame), inFrameProc, inContext, inName);
}

} // namespace Korv
