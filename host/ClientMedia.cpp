/*
 * Wraps a client's video source in media whose frames go through the shared frame cache. A request
 * is looked up by a frame ID, and the client is asked only when the cache has nothing and the
 * caller allows a read. The modification ID is part of that frame ID, so when the client reports a
 * change, a new one is enough to put the old frames out of reach, without removing them. The
 * reports arrive through listeners in a process-wide list, which refer to their media weakly; each
 * renews its reader and then tells the sequences.
 */
#include "host/ClientMedia.h"

#include "Nilo/SharedVideoFrameCache.h"
#include "host/FrameSource.h"
#include "host/Sequence.h"
#include "qelcore/ProcessWide.h"

#include <list>

namespace Host
{
namespace
{

using Nilo::SharedVideoFrameCache;
using Quor::Deprecated::IVideoSource;

/// Puts the frame cache in front of the medium's own source.
class ClientReader final : public OLT::Component<ClientReader, IVideoSource, Tavi::ISource>
{
public:
    static constexpr Guid kClassID{"6B1F0C52-93A7-4E08-B5D4-27C8E1A06F39"};

    explicit ClientReader(const Quor::MediaInfoRef& inInfo)
        : mInfo(inInfo), mSource(OLT::Require<IVideoSource>(inInfo->CreateSource(Tavi::kMediaType_Video, 0)))
    {
        Renew();
    }

    /// Forgets every frame that was read before.
    void Renew()
    {
        // Built before the lock is taken, so that the client is not called under mStateMutex. Both
        // fields are then replaced together, and no reader sees the new ID with the old still
        // flag.
        const State state{Guid::CreateUnique(), mInfo->IsStillPicture()};
        const std::lock_guard lock(mStateMutex);
        mState = state;
    }

    Guid GetModificationID() const override { return GetState().mModificationID; }
    bool IsStillImage() const override { return GetState().mIsStill; }
    // Moving media without a frame rate have no frame numbers, so GetFrameID tells their pictures
    // apart by ticks.
    bool IsContinuousTime() const override { return !IsStillImage() && !GetFrameRate().HasFrames(); }
    TickTime GetDuration() const override { return OLT::Require<Tavi::ISource>(mSource)->GetDuration(); }

    Tavi::SourceKind GetSourceKind() const override
    {
        return IsStillImage() ? Tavi::kSourceKind_Still : Tavi::kSourceKind_Moving;
    }

    FrameRate GetFrameRate() const override { return mSource->GetFrameRate(); }
    Rect GetBounds() const override { return mSource->GetBounds(); }
    PixelAspectRatio GetPixelAspectRatio() const override { return mSource->GetPixelAspectRatio(); }
    FieldType GetFieldType() const override { return mSource->GetFieldType(); }
    AlphaChannel GetAlphaChannel() const override { return mSource->GetAlphaChannel(); }
    void GetPixelFormats(PixelFormatList& ioFormats) const override { mSource->GetPixelFormats(ioFormats); }

    Result GetFormatDescription(TickTime inTime, Quor::SourceFrameFormat& ioFormat,
                                const Tavi::BinaryData& inStreamData) const override
    {
        return mSource->GetFormatDescription(inTime, ioFormat, inStreamData);
    }

    Guid GetFrameID(const Quor::SourceFrameRequest& inRequest) const override
    {
        const TickTime time = inRequest.mTime;
        const std::int64_t frame = IsContinuousTime() ? time.GetTicks() : time.ToFrame64(GetFrameRate());
        // A still has the same ID at all times. Of the request only the time counts, so requests
        // that differ in other ways share one cached frame.
        return MakeFrameID(GetModificationID(), IsStillImage() ? 0 : frame, kPixelFormat_Any, GetBounds());
    }

    Result GetVideoFrame(const Quor::SourceFrameRequest& inRequest, Quor::ReadMode inMode,
                         Tavi::VideoFrameRef& outFrame) override
    {
        // Taken once, before the read. If the media change while the client is still reading, the
        // frame is stored under the old ID, where later requests do not look.
        const Guid key = GetFrameID(inRequest);
        outFrame = SharedVideoFrameCache::RetrieveFromCache(key);
        if (outFrame)
            return kResultOK;
        // In the other modes a miss is reported at once, without waiting for the client or for
        // mReadMutex.
        return inMode == Quor::ReadMode::Read ? ReadOnce(key, inRequest, outFrame)
                                              : Quor::kSourceResult_FrameNotAvailable;
    }

    Result FillVideoFrame(const Quor::SourceFillRequest& inRequest, const Tavi::VideoFrameRef& inDestination) override
    {
        return FillByHandingOver(*this, inRequest, inDestination);
    }

private:
    struct State
    {
        Guid mModificationID;
        bool mIsStill = false;
    };

    State GetState() const
    {
        const std::lock_guard lock(mStateMutex);
        return mState;
    }

    /// Of two threads that miss the same frame, the second finds what the first has read.
    Result ReadOnce(const Guid& inKey, const Quor::SourceFrameRequest& inRequest, Tavi::VideoFrameRef& outFrame)
    {
        // One lock serves all frames of this medium, so reads of different frames also take turns.
        const std::lock_guard lock(mReadMutex);
        if ((outFrame = SharedVideoFrameCache::RetrieveFromCache(inKey)))
            return kResultOK;
        const Result result = mSource->GetVideoFrame(inRequest, Quor::ReadMode::Read, outFrame);
        // A failure is not stored, so the next request for the frame asks the client again.
        if (Succeeded(result) && outFrame)
            SharedVideoFrameCache::InsertIntoCache(outFrame, inKey, Nilo::kCachePriority_Normal);
        return result;
    }

    const Quor::MediaInfoRef mInfo;
    const Quor::VideoSourceRef mSource;
    std::mutex mReadMutex; ///< Held while a read waits for its client, so nothing that must not wait takes it.
    // Held just long enough to copy or replace mState, so the getters do not wait for a read in
    // progress.
    mutable std::mutex mStateMutex;
    State mState;
};

void ReadAnew(const MediaRef& inMedia)
{
    const auto stream = OLT::Require<Quor::IStream>(inMedia);
    // Goes before the note to the sequences: a render that the note sets off must find the new ID,
    // or it would be served the old frames from the cache. The medium's stream source has to be a
    // ClientReader.
    OLT::Require<ClientReader>(stream->GetStreamSource())->Renew();
    Sequence::NoteMediaChanged(inMedia);
}

/// The media do not own their listeners: a medium may die under the edit lock, and a listener's end waits for a
/// delivery, which takes that lock.
class ChangeListeners
{
public:
    void Add(const OLT::ImmutableString& inStationID, const OLT::WeakReference& inMedia)
    {
        // Declared before the lock, and so destroyed after it is released: the end of a listener
        // waits for a delivery and must not do so while mMutex is held. Listeners of dead media
        // stay in the list until the next call.
        std::list<Entry> unneeded;
        const std::lock_guard lock(mMutex);
        mEntries.emplace_back(inStationID, inMedia);
        // The iterator moves on before the splice, which takes the entry into the other list.
        // Otherwise the loop would go on in there.
        for (auto entry = mEntries.begin(); entry != mEntries.end();)
            if (const auto current = entry++; !current->mMedia.Lock())
                unneeded.splice(unneeded.end(), mEntries, current);
    }

private:
    struct Entry
    {
        Entry(const OLT::ImmutableString& inStationID, const OLT::WeakReference& inMedia)
            : mMedia(inMedia), mListener(inStationID, [inMedia](const OLT::Message& inMessage) {
                  // Keeps the medium alive while the message is handled. If it has already died,
                  // the message is ignored.
                  const MediaRef media = inMedia.Lock<Quor::IMediaSource>();
                  if (media && inMessage.As<Quor::Deprecated::MediaInfoChangedMessage>())
                      ReadAnew(media);
              })
        {
        }

        OLT::WeakReference mMedia;
        OLT::StationListener mListener;
    };

    std::mutex mMutex;
    std::list<Entry> mEntries;
};

} // namespace

MediaRef CreateClientMedia(const Quor::MediaInfoRef& inInfo, const MediaSettings& inSettings)
{
    const MediaRef media = CreateMedia(OLT::Create<ClientReader>(inInfo), inSettings);
    // Only a weak reference is handed over, so listening does not prolong the life of the medium.
    qelcore::ProcessWide<ChangeListeners>().Add(inInfo->GetStationID(),
                                                OLT::Require<OLT::IWeakReferenceCapable>(media)->GetWeakReference());
    return media;
}

} // namespace Host
