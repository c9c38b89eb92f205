/*
 * Serves a reader's numbered frames as a video source. A request's time becomes a frame number
 * within the set, and its format and bounds become ones that the reader delivers. The description,
 * the cache key and the read go through the same helpers for this, so they agree on what a request
 * yields. A read tries the shared cache first, and on a miss calls the reader, labels the frame
 * and stores it. The fields are const, so simultaneous calls need no lock here.
 */
#include "host/FrameSource.h"

#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/VideoFrameManipulators.h"

#include <algorithm>

namespace Host
{
namespace
{

class FrameSource final : public OLT::Component<FrameSource, Quor::Deprecated::IVideoSource, Tavi::ISource>
{
public:
    FrameSource(const FrameSet& inFrames, FrameReader inReader)
        : mFrames(inFrames), mReader(std::move(inReader)), mSizes(ListSizes(inFrames))
    {
    }

    TickTime GetDuration() const override
    {
        // A still has a frame count of 0, which would otherwise come out as no length at all.
        return IsStillImage() ? kTime_Max : mFrames.mFormat.Frames(mFrames.mFrameCount);
    }
    Tavi::SourceKind GetSourceKind() const override
    {
        return IsStillImage() ? Tavi::kSourceKind_Still : Tavi::kSourceKind_Moving;
    }

    FrameRate GetFrameRate() const override { return mFrames.mFormat.mFrameRate; }
    Rect GetBounds() const override { return mFrames.mFormat.GetBounds(); }
    std::uint32_t GetFrameSizeCount(PixelFormat) const override { return mSizes.size(); }
    Rect GetFrameSize(PixelFormat, std::uint32_t inIndex) const override
    {
        // An index past the end gets the full size instead of an error.
        return inIndex < mSizes.size() ? mSizes[inIndex] : GetBounds();
    }
    PixelAspectRatio GetPixelAspectRatio() const override { return mFrames.mFormat.mPixelAspectRatio; }
    FieldType GetFieldType() const override { return mFrames.mFormat.mFieldType; }
    AlphaChannel GetAlphaChannel() const override { return mFrames.mAlpha; }
    bool IsStillImage() const override { return mFrames.mFrameCount == FrameSet::kStill; }
    PulldownCadence GetPulldownCadence() const override { return mFrames.mCadence; }
    Guid GetModificationID() const override { return mModificationID; }

    void GetPixelFormats(PixelFormatList& ioFormats) const override
    {
        ioFormats.push_back(GetDeliveredFormat(kPixelFormat_Any));
    }
    void GetPassThroughPixelFormats(PixelFormatList& ioFormats) const override { GetPixelFormats(ioFormats); }

    Result GetFormatDescription(TickTime, Quor::SourceFrameFormat& ioFormat, const Tavi::BinaryData&) const override
    {
        // The right side is built in full before it is assigned, so the asked format and bounds
        // are read before they are overwritten.
        ioFormat = {GetDeliveredFormat(ioFormat.mPixelFormat), GetDeliveredBounds(ioFormat.mBounds),
                    GetPixelAspectRatio(), GetFieldType()};
        return kResultOK;
    }

    Guid GetFrameID(const Quor::SourceFrameRequest& inRequest) const override
    {
        // The key names what is delivered, not what was asked: two requests for sizes that the
        // reader lacks share one cached frame.
        return MakeFrameID(mModificationID, GetFrameNumber(inRequest.mTime),
                           GetDeliveredFormat(inRequest.mFormat.mPixelFormat),
                           GetDeliveredBounds(inRequest.mFormat.mBounds));
    }

    Result GetVideoFrame(const Quor::SourceFrameRequest& inRequest, Quor::ReadMode inMode,
                         Tavi::VideoFrameRef& outFrame) override
    {
        const Guid key = GetFrameID(inRequest);
        // The assignment also empties outFrame on a miss, so the early returns below hand back no
        // stale frame.
        if ((outFrame = Nilo::SharedVideoFrameCache::RetrieveFromCache(key)))
            return kResultOK;
        if (inMode == Quor::ReadMode::OnlyIfAtHand)
            return Quor::kSourceResult_FrameNotAvailable;

        Tavi::VideoFrameRef frame;
        const Result result =
            mReader(GetFrameNumber(inRequest.mTime), GetDeliveredFormat(inRequest.mFormat.mPixelFormat),
                    GetDeliveredBounds(inRequest.mFormat.mBounds), frame);
        if (Failed(result))
            return result;
        // The labels go on before the frame enters the cache, since from then on other threads may
        // hold it.
        frame->SetFieldType(GetFieldType());
        if (mFrames.mAlpha == kAlphaChannel_None)
            frame->NotifyOpaque();
        else
            frame->SetAlphaChannel(mFrames.mAlpha);
        Nilo::SharedVideoFrameCache::InsertIntoCache(frame, key, Nilo::kCachePriority_Normal);
        outFrame = std::move(frame);
        return kResultOK;
    }

    Result FillVideoFrame(const Quor::SourceFillRequest& inRequest, const Tavi::VideoFrameRef& inDestination) override
    {
        return FillByHandingOver(*this, inRequest, inDestination);
    }

private:
    std::int64_t GetFrameNumber(TickTime inTime) const
    {
        // With 100 frames, a time at frame 250 reads 99 and a negative one reads 0. For a still
        // the upper limit is -1, so the outer max must come last to give 0.
        return std::max<std::int64_t>(std::min(inTime.ToFrame64(GetFrameRate()), mFrames.mFrameCount - 1), 0);
    }

    PixelFormat GetDeliveredFormat(PixelFormat inAsked) const
    {
        // A set with a fixed format delivers that one whatever is asked, so callers must look at
        // the format they get.
        return mFrames.mPixelFormat == kPixelFormat_Any ? Select4444PixelFormat(inAsked, kRenderQuality_High)
                                                        : mFrames.mPixelFormat;
    }

    /// The size asked for when the reader makes it, else its own.
    Rect GetDeliveredBounds(const Rect& inAsked) const
    {
        // Only an exact match counts. With 1920x1080 and a reduction of 2, a request for 960x540
        // is met, while 800x450 gets 1920x1080.
        return std::ranges::find(mSizes, inAsked) != mSizes.end() ? inAsked : GetBounds();
    }

    static std::vector<Rect> ListSizes(const FrameSet& inFrames)
    {
        const VideoFormat& format = inFrames.mFormat;
        std::vector<Rect> sizes{format.GetBounds()};
        if (format.mFieldType != kFieldType_Progressive || inFrames.mCadence != kPulldownCadence_None)
            return sizes;
        for (const std::int32_t reduction : inFrames.mReductions)
        {
            // Adding reduction - 1 rounds up: 1080 lines reduced by 16 give 1095 / 16 = 68, not
            // 67. A reduction must be at least 1.
            const Rect size =
                Rect::OfSize((format.mWidth + reduction - 1) / reduction, (format.mHeight + reduction - 1) / reduction);
            // A reduction of 1, or a repeated one, would list a size twice.
            if (std::ranges::find(sizes, size) == sizes.end())
                sizes.push_back(size);
        }
        return sizes;
    }

    const FrameSet mFrames;
    const FrameReader mReader;
    const std::vector<Rect> mSizes; ///< Its own first.
    const Guid mModificationID = Guid::CreateUnique();
};

} // namespace

/// The modification ID is random, so any change to it is as unique as a hash would be. Each value changes bytes of its
/// own, so that no two frames of one medium share a key.
Guid MakeFrameID(const Guid& inModificationID, std::int64_t inFrame, PixelFormat inFormat, const Rect& inBounds)
{
    const std::uint64_t frame = inFrame;
    // The width takes bits 32 to 47 and the height bits 48 to 63, each cut to 16 bits. 1920x1080
    // puts 80 07 38 04 (hex) into bytes 4 to 7.
    const std::uint64_t format = inFormat.mCode | std::uint64_t{static_cast<std::uint16_t>(inBounds.Width())} << 32 |
                                 std::uint64_t{static_cast<std::uint16_t>(inBounds.Height())} << 48;
    Guid::Bytes bytes = inModificationID.GuidToBytes();
    for (std::size_t i = 0; i < sizeof frame; ++i)
    {
        bytes[i] ^= static_cast<std::uint8_t>(format >> (8 * i));
        // The frame number works from the last byte backwards and the format from the first
        // forwards, so in 16 bytes they do not meet. Because of the + 1, frame 0 changes the last
        // byte too.
        bytes[bytes.size() - 1 - i] ^= static_cast<std::uint8_t>((frame + 1) >> (8 * i));
    }
    return Guid::FromBytes(bytes);
}

Result FillByHandingOver(Quor::Deprecated::IVideoSource& inSource, const Quor::SourceFillRequest& inRequest,
                         const Tavi::VideoFrameRef& inDestination)
{
    Tavi::VideoFrameRef frame;
    // Only the time and the destination's pixel format are passed on; the bounds keep their
    // default.
    const Result result =
        inSource.GetVideoFrame({inRequest.mTime, {inDestination->GetPixelFormat()}}, Quor::ReadMode::Read, frame);
    if (Failed(result))
        return result;
    // The samples are filled in as they are stored, and named as such.
    inDestination->SetAlphaChannel(frame->GetAlphaChannel());
    return Nilo::VideoFrameManipulators::CopyFrame(frame, inDestination, inRequest.mRenderQuality);
}

Quor::VideoSourceRef CreateFrameSource(const FrameSet& inFrames, FrameReader inReader)
{
    return OLT::Create<FrameSource>(inFrames, std::move(inReader));
}

} // namespace Host
