/*
 * Makes video frames in memory and describes their pixels to Zeph. A pooled frame claims its bytes
 * against a process-wide limit, evicting cached frames for room, and has its pixels filled at
 * creation or made by a row maker on first access. A view shares the pixels of a whole frame and
 * keeps it alive. ReadPixels and WritePixels ask for the base address, which makes unmade pixels;
 * ReadPixelsToDraw hands out the maker instead. What a frame knows of its alpha is dropped at each
 * request for a writable address, so opacity is to be declared after that.
 */
#include "Nilo/VideoFrame.h"

#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/VideoFrameManipulators.h"
#include "OLT/Component.h"
#include "Zeph/PixelMemory.h"
#include "qelcore/Debug.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

namespace Nilo
{

using Tavi::VideoFrameRef;

namespace
{

constexpr std::uint32_t kMaxFrameSide = 32768;
// Decides the field order only for frames that are not interlaced; see GetFieldAtIndex.
constexpr std::int32_t kMaxLinesOfLowerFirstVideo = 576;

constinit std::atomic<std::size_t> gLiveFrameCount = 0;
constinit std::atomic<std::size_t> gBytesInUse = 0;
constinit std::atomic<std::size_t> gByteLimit = kNoFrameMemoryLimit;
constinit std::atomic<HelpersOfThread> gHelpersForMaking = nullptr;

/// Rows made at once when a frame's pixels are made in bands.
constexpr std::int32_t kRowsMadeInBand = 64;

/// Makes the whole image, a band of rows at a time on each of the threads that the helpers lend.
void MakeInBands(const RowMaker& inMaker, const Zeph_Image& inImage)
{
    // Read once, so that the test and the call see the same function while another thread sets a
    // new one.
    const HelpersOfThread helpersOfThread = gHelpersForMaking;
    const Zeph_Helpers helpers = helpersOfThread ? helpersOfThread() : Zeph_Helpers{};
    // Rounded up, so that the rest gets a band of its own: 130 rows give (130 + 63) / 64 = 3
    // bands, the last with rows 128 and 129.
    const auto bands = static_cast<unsigned>((inImage.mHeight + kRowsMadeInBand - 1) / kRowsMadeInBand);
    if (!helpers || bands < 2)
        return inMaker(0, inImage);
    std::atomic<unsigned> next = 0;
    // The threads draw band numbers from one counter, so each band is made once and a slow one
    // holds up no other. Counter and image are captured by reference, so the helpers must not
    // return while a thread is still at work.
    helpers(bands - 1, [&] {
        for (unsigned band = next++; band < bands; band = next++)
        {
            const std::int32_t top = static_cast<std::int32_t>(band) * kRowsMadeInBand;
            inMaker(top, inImage.Area({0, top, inImage.mWidth, std::min(top + kRowsMadeInBand, inImage.mHeight)}));
        }
    });
}

/// A size out of range is reported with the size, which the failure's code does not give.
bool CanBeMade(PixelFormat inFormat, std::uint32_t inWidth, std::uint32_t inHeight, PixelAspectRatio inRatio)
{
    // A format or ratio that cannot be used fails without a report.
    if (QuorPixelFormatToZephPixelFormat(inFormat) == kZeph_Unsupported || !inRatio.IsValid())
        return false;
    if (std::min(inWidth, inHeight) >= 1 && std::max(inWidth, inHeight) <= kMaxFrameSide)
        return true;
    qelcore::debug::SendReport(qelcore::debug::ReportKind::Exception, "Nilo::CreateVideoFrame",
                               "a frame of " + std::to_string(inWidth) + " × " + std::to_string(inHeight) +
                                   " cannot be made: each side must be from 1 to " + std::to_string(kMaxFrameSide) +
                                   " pixels");
    return false;
}

/// One frame's share of the limit on frame memory.
class MemoryClaim
{
public:
    explicit MemoryClaim(std::size_t inBytes) : mBytes(inBytes)
    {
        // Each round evicts one cached frame and tries again, since an evicted frame gives its
        // bytes back only when nobody else holds it. A claim above the whole limit gives up
        // without emptying the cache for nothing. After a throw the destructor does not run, so
        // nothing may have been counted by then.
        while (!TryToClaim())
            if (mBytes > gByteLimit || !SharedVideoFrameCache::EvictOne())
                throw std::bad_alloc();
        ++gLiveFrameCount;
    }

    // A copy would give the same bytes back twice.
    MemoryClaim(const MemoryClaim&) = delete;
    MemoryClaim& operator=(const MemoryClaim&) = delete;

    ~MemoryClaim()
    {
        gBytesInUse -= mBytes;
        --gLiveFrameCount;
    }

private:
    bool TryToClaim() const
    {
        // A failed exchange loads the current total into inUse, so the limit is checked again
        // against what other threads have claimed meanwhile.
        for (std::size_t inUse = gBytesInUse; inUse + mBytes <= gByteLimit;)
            if (gBytesInUse.compare_exchange_weak(inUse, inUse + mBytes))
                return true;
        return false;
    }

    std::size_t mBytes;
};

/// The row in memory, 0 or 1, on which the field starts, as Zeph_Image::FieldRows has it; the pixels need not be there.
std::int32_t FirstRowInMemory(const Zeph_Image& inImage, Field inField)
{
    const std::int32_t top = inField == kField_Lower ? 1 : 0;
    // With the origin at the bottom left, the top row is the last in memory. At 480 rows the upper
    // field starts on (479 - 0) & 1 = 1 and the lower on 478 & 1 = 0; at an odd height it is the
    // other way round.
    return Zeph_IsOriginBottomLeft(inImage.mFormat) ? (inImage.mHeight - 1 - top) & 1 : top;
}

/// What a frame and a view of one have in common: a picture in memory and its description.
class FrameInMemory : public Tavi::IVideoFrame, public Tavi::IVideoFrameAddressable, public Tavi::IVideoFrameRowBytes
{
public:
    using Interfaces = OLT::InterfaceList<IVideoFrame, IVideoFrameAddressable, IVideoFrameRowBytes>;

    FrameInMemory(PixelFormat inFormat, PixelAspectRatio inRatio)
        : mFormat(inFormat), mRatio(inRatio),
          mAlphaChannel(inFormat.HasAlpha() ? kAlphaChannel_Straight : kAlphaChannel_None)
    {
    }

    Rect GetBounds() const override { return {0, 0, mImage.mWidth, mImage.mHeight}; }
    bool HasBounds(const Rect& inBounds) const override { return inBounds == GetBounds(); }
    PixelAspectRatio GetPixelAspectRatio() const override { return mRatio; }
    void SetPixelAspectRatio(PixelAspectRatio inRatio) override { mRatio = inRatio; }
    PixelFormat GetPixelFormat() const override { return mFormat; }
    FieldType GetFieldType() const override { return mFieldType; }
    void SetFieldType(FieldType inType) override { mFieldType = inType; }
    AlphaChannel GetAlphaChannel() const override { return mAlphaChannel; }
    void SetAlphaChannel(AlphaChannel inAlpha) override { mAlphaChannel = inAlpha; }
    void SetAttachedValue(const AttachedValue& inValue) override { mAttachedValue = inValue; }
    Point GetOriginOffset() const override { return mOriginOffset; }
    void SetOriginOffset(Point inOffset) override { mOriginOffset = inOffset; }
    std::int32_t GetRenderMilliseconds() const override { return mRenderMilliseconds; }
    void SetRenderMilliseconds(std::int32_t inMilliseconds) override { mRenderMilliseconds = inMilliseconds; }
    const std::uint8_t* GetBaseAddress() const override { return mImage.mBase; }
    std::int32_t GetRowBytes() const override { return static_cast<std::int32_t>(mImage.mRowBytes); }

    Result CreateSimilarFrame(VideoFrameRef& outFrame) const override
    {
        // A local, because CreateVideoFrame clears its output first: if outFrame held the last
        // reference to this very frame, the members read below would be gone.
        VideoFrameRef frame;
        const Result result = CreateVideoFrame(frame, mFormat, mImage.mWidth, mImage.mHeight, mRatio);
        if (Succeeded(result))
        {
            frame->SetFieldType(mFieldType);
            frame->SetAlphaChannel(mAlphaChannel);
        }
        outFrame = std::move(frame);
        return result;
    }

    bool GetAttachedValue(AttachedValue& outValue) const override
    {
        // Without an attached value the caller's own stays as it was.
        outValue = mAttachedValue.value_or(outValue);
        return mAttachedValue.has_value();
    }

    std::uint8_t* GetWritableBaseAddress() override
    {
        // The caller may write any alpha through this address, so what is known of it is dropped
        // beforehand.
        NotifyAlphaChanged();
        return mImage.mBase;
    }

    std::int32_t GetFieldFirstRow(std::uint32_t inFieldIndex) const override
    {
        const Field field = GetFieldAtIndex(mFieldType, mImage.mHeight, inFieldIndex);
        return FirstRowInMemory(mImage, field);
    }

protected:
    mutable Zeph_Image mImage; ///< Its pixels may be taken only when they are first needed.

private:
    PixelFormat mFormat;
    PixelAspectRatio mRatio;
    FieldType mFieldType = kFieldType_Progressive;
    AlphaChannel mAlphaChannel;
    std::optional<AttachedValue> mAttachedValue;
    Point mOriginOffset = Tavi::kNoOriginOffset;
    std::atomic<std::int32_t> mRenderMilliseconds = 0;
};

/// Pixels from the pool, which a maker may make only when they are first read or written: they are taken from the pool
/// only then. Until then a drawing may have the maker make the rows that it draws in memory of its own.
class PooledFrame final : public OLT::Component<PooledFrame, FrameInMemory>, public Zeph_RowSource
{
public:
    // The whole size is claimed here even when the pixels come later, so a later making cannot run
    // into the limit. The initialisers depend on the order of the members: mIsMade reads mMaker.
    PooledFrame(PixelFormat inFormat, std::int32_t inWidth, std::int32_t inHeight, PixelAspectRatio inRatio,
                RowMaker inMaker = {})
        : Component(inFormat, inRatio),
          mClaim(Zeph::AlignedRowBytes(QuorPixelFormatToZephPixelFormat(inFormat), inWidth) * inHeight),
          mMaker(inMaker ? std::make_shared<const RowMaker>(std::move(inMaker)) : nullptr), mIsMade(!mMaker)
    {
        const Zeph_PixelFormat format = QuorPixelFormatToZephPixelFormat(inFormat);
        if (mIsMade)
            mImage = mPixels.emplace(inWidth, inHeight, format).Get();
        else
            mImage = {nullptr, static_cast<std::ptrdiff_t>(Zeph::AlignedRowBytes(format, inWidth)), inWidth, inHeight,
                      format};
    }

    const std::uint8_t* GetBaseAddress() const override
    {
        MakeWhole();
        return mImage.mBase;
    }

    std::uint8_t* GetWritableBaseAddress() override
    {
        // Made first, or a later making would never see the caller's writes and the address would
        // be null.
        MakeWhole();
        return FrameInMemory::GetWritableBaseAddress();
    }

    /// What makes the rows while the pixels are not made; null once they are.
    const Zeph_RowSource* GetUnmadeRows() const { return IsMade() ? nullptr : this; }

    /// What the maker holds is let go of once the pixels are made, and later rows are copied from them.
    void MakeRows(std::int32_t inTop, const Zeph_Image& inRows) const override
    {
        // The copied pointer keeps the maker alive through the call, even if another thread
        // finishes the whole image and lets go of it meanwhile.
        if (const std::shared_ptr<const RowMaker> maker = GetMakerWhileUnmade())
            return (*maker)(inTop, inRows);
        const Rect rows{0, inTop, mImage.mWidth, inTop + inRows.mHeight};
        Zeph_Convert(static_cast<Zeph_ConstImage>(mImage).Area(rows), inRows, kRenderQuality_High);
    }

    /// Made once, whoever asks: a caller that comes while the pixels are being made waits for them. A making that
    /// fails throws to its own caller and leaves the frame unmade, so that the next caller makes it again; so does a
    /// pool that has no memory for the pixels, with std::bad_alloc.
    const std::uint8_t* MakeWhole() const override
    {
        // The first check spares made frames the lock; the second finds the pixels that another
        // thread made during the wait. The maker runs under mMaking, which is not recursive, so it
        // must not ask for the pixels of its own frame.
        if (IsMade())
            return mImage.mBase;
        const std::lock_guard making(mMaking);
        if (!IsMade())
            MakeWholeOnce();
        return mImage.mBase;
    }

    // Needs pixels that are there already, so it is only for a frame without a maker. With None
    // the content is undefined and the alpha stays unknown. A format without alpha is filled with
    // opaque black even when a transparent fill is asked for.
    Result Fill(FrameFill inFill)
    {
        if (inFill == FrameFill::None)
            return kResultOK;
        const bool isOpaque = inFill == FrameFill::OpaqueBlack || !GetPixelFormat().HasAlpha();
        mKnownAlpha = isOpaque ? Alpha::Opaque : Alpha::Clear;
        return Zeph_FillWithColor(mImage, isOpaque ? 0xFF000000 : 0);
    }

    bool IsAlphaInUse() const override
    {
        // Clear counts as in use, since such pixels are not opaque. Only an unknown alpha costs a
        // scan, which also makes unmade pixels; its answer is kept until the next
        // NotifyAlphaChanged.
        if (mKnownAlpha != Alpha::Unknown)
            return mKnownAlpha != Alpha::Opaque;
        MakeWhole();
        mKnownAlpha = Zeph_IsAlphaInUse(mImage) ? Alpha::InUse : Alpha::Opaque;
        return mKnownAlpha != Alpha::Opaque;
    }

    void NotifyAlphaChanged() override { mKnownAlpha = Alpha::Unknown; }
    void NotifyOpaque() override { mKnownAlpha = Alpha::Opaque; }
    bool IsKnownOpaque() const override { return mKnownAlpha == Alpha::Opaque || !GetPixelFormat().HasAlpha(); }
    // Empty only while the frame is known to be wholly transparent; it never scans the pixels to
    // find out.
    Rect GetVisibleArea() const override { return mKnownAlpha == Alpha::Clear ? Rect{} : GetBounds(); }
    bool IsShared() const override { return mIsShared; }
    // The mark is never taken off again; from then on MakeWriteableVideoFrame gives a copy.
    void MarkShared() override { mIsShared = true; }

private:
    enum class Alpha : std::uint8_t
    {
        Unknown,
        Opaque,
        InUse,
        // Set only by a fill; a scan tells no more than Opaque or InUse.
        Clear
    };

    // Pairs with the release in MakeWholeOnce: whoever reads true also sees the base address and
    // the finished pixels.
    bool IsMade() const { return mIsMade.load(std::memory_order_acquire); }

    /// Whoever sees the maker let go of also sees the pixels that it made.
    std::shared_ptr<const RowMaker> GetMakerWhileUnmade() const
    {
        const std::lock_guard lock(mMakerLock);
        return mMaker;
    }

    /// Under mMaking.
    void MakeWholeOnce() const
    {
        const Zeph_Image pixels = mPixels.emplace(mImage.mWidth, mImage.mHeight, mImage.mFormat).Get();
        try
        {
            // Reading mMaker without mMakerLock is enough here, since it is reset only under
            // mMaking, which the caller holds.
            MakeInBands(*mMaker, pixels);
        }
        catch (...)
        {
            // Gives the memory back, and mImage.mBase is still null, so the frame is as unmade as
            // before.
            mPixels.reset();
            throw;
        }
        // The address must be set before the maker is let go of: MakeRows copies from it as soon
        // as it finds no maker.
        mImage.mBase = pixels.mBase;
        mIsMade.store(true, std::memory_order_release);
        const std::lock_guard lock(mMakerLock);
        mMaker.reset();
    }

    // Declared before the pixels, so the bytes are claimed before memory is taken and given back
    // after it is released.
    MemoryClaim mClaim;
    mutable std::optional<Zeph::OwnedImage> mPixels;
    mutable std::shared_ptr<const RowMaker> mMaker; ///< Copied under mMakerLock; let go of under both locks.
    mutable std::atomic<bool> mIsMade;
    mutable std::mutex mMaking;
    mutable std::mutex mMakerLock; ///< Held only to read or let go of mMaker, never while making.
    mutable std::atomic<Alpha> mKnownAlpha = Alpha::Unknown;
    std::atomic<bool> mIsShared = false;
};

/// It remembers nothing about its pixels, since they can change through the whole frame.
class SubFrame final : public OLT::Component<SubFrame, FrameInMemory>
{
public:
    SubFrame(VideoFrameRef inWhole, const Rect& inArea)
        : Component(inWhole->GetPixelFormat(), inWhole->GetPixelAspectRatio()), mWhole(std::move(inWhole))
    {
        // A view needs a real address, so creating one makes the pixels of the whole. They are
        // asked for as read-only, which leaves the known alpha of the whole in place.
        const auto [base, rowBytes, width, height, format] = ReadPixels(mWhole).Area(inArea);
        mImage = {const_cast<std::uint8_t*>(base), rowBytes, width, height, format};
        // From an odd row on, the fields change places: with a top of 1, the view's row 0 is row 1
        // of the whole, which belongs to the lower field, so upper first becomes lower first.
        SetFieldType(inArea.mTop % 2 == 0 ? mWhole->GetFieldType() : ReverseFieldOrder(mWhole->GetFieldType()));
        SetAlphaChannel(mWhole->GetAlphaChannel());
    }

    bool IsAlphaInUse() const override { return !IsKnownOpaque() && Zeph_IsAlphaInUse(mImage); }
    // Writing through the view changes the pixels of the whole, so the whole must forget its alpha
    // too.
    void NotifyAlphaChanged() override { mWhole->NotifyAlphaChanged(); }
    // Not passed on, since an opaque part says nothing about the rest of the whole.
    void NotifyOpaque() override {}
    bool IsKnownOpaque() const override { return mWhole->IsKnownOpaque(); }
    Rect GetVisibleArea() const override { return GetBounds(); }
    bool IsShared() const override { return mWhole->IsShared(); }
    void MarkShared() override { mWhole->MarkShared(); }

private:
    // Keeps alive the memory that mImage points into.
    VideoFrameRef mWhole;
};

/// A frame may say that its colours are multiplied by alpha where its format does not.
template <class Byte>
Zeph_ImageOf<Byte> DescribePixels(const VideoFrameRef& inFrame, Byte* inBase)
{
    const Rect bounds = inFrame->GetBounds();
    // The base may be null for unmade pixels; nothing here reads through it.
    const Zeph_ImageOf<Byte> image{inBase, OLT::Require<Tavi::IVideoFrameRowBytes>(inFrame)->GetRowBytes(),
                                   bounds.Width(), bounds.Height(),
                                   QuorPixelFormatToZephPixelFormat(inFrame->GetPixelFormat())};
    return inFrame->GetAlphaChannel() == kAlphaChannel_Premultiplied ? image.WithAlpha(kZeph_PremultipliedAlpha)
                                                                     : image;
}

} // namespace

Result CreateVideoFrame(VideoFrameRef& outFrame, PixelFormat inFormat, std::uint32_t inWidth, std::uint32_t inHeight,
                        PixelAspectRatio inRatio, FrameFill inFill)
{
    // Cleared first, so that a failure never leaves an earlier frame in the output.
    outFrame = nullptr;
    if (!CanBeMade(inFormat, inWidth, inHeight, inRatio))
        return kResultFail;
    try
    {
        const auto frame = OLT::Create<PooledFrame>(inFormat, inWidth, inHeight, inRatio);
        const Result result = frame->Fill(inFill);
        if (Succeeded(result))
            outFrame = frame;
        return result;
    }
    catch (const std::bad_alloc&)
    {
        // Comes from the claim, when evicting makes no room, or from taking the memory.
        return kResultOutOfMemory;
    }
}

// The maker is kept until the whole image is made. Until then it may be called for the same rows
// more than once and from several threads at a time, so it must give the same rows each time.
Result CreateVideoFrameFromRows(VideoFrameRef& outFrame, PixelFormat inFormat, std::uint32_t inWidth,
                                std::uint32_t inHeight, PixelAspectRatio inRatio, RowMaker inMaker)
{
    outFrame = nullptr;
    if (!inMaker || !CanBeMade(inFormat, inWidth, inHeight, inRatio))
        return kResultFail;
    try
    {
        outFrame = OLT::Create<PooledFrame>(inFormat, inWidth, inHeight, inRatio, std::move(inMaker));
        return kResultOK;
    }
    catch (const std::bad_alloc&)
    {
        return kResultOutOfMemory;
    }
}

Result CreateVideoSubFrame(VideoFrameRef& outView, const VideoFrameRef& inFrame, const Rect& inArea)
{
    const Rect bounds = inFrame->GetBounds();
    // Empty and reversed areas are refused along with those that reach outside.
    const bool isInside = 0 <= inArea.mLeft && inArea.mLeft < inArea.mRight && inArea.mRight <= bounds.Width() &&
                          0 <= inArea.mTop && inArea.mTop < inArea.mBottom && inArea.mBottom <= bounds.Height();
    // Subsampled pixels share their colour in pairs, so a view must start on an even column and
    // end on one, or at the frame's edge. In a frame 7 wide, columns 2 to 7 will do, but 2 to 5
    // and 1 to 7 will not.
    const bool splitsPair = inFrame->GetPixelFormat().IsSubsampled() &&
                            (inArea.mLeft % 2 != 0 || (inArea.mRight % 2 != 0 && inArea.mRight != bounds.Width()));
    outView = isInside && !splitsPair ? OLT::Create<SubFrame>(inFrame, inArea) : nullptr;
    return outView ? kResultOK : kResultFail;
}

// The caller must write to the frame that is returned, which is the one passed in only while that
// is not shared. A copy that fails for whatever reason throws std::bad_alloc.
VideoFrameRef MakeWriteableVideoFrame(const VideoFrameRef& inFrame, RenderQuality inQuality)
{
    if (!inFrame->IsShared())
        return inFrame;
    VideoFrameRef copy;
    if (Failed(inFrame->CreateSimilarFrame(copy)) ||
        Failed(VideoFrameManipulators::CopyFrame(inFrame, copy, inQuality)))
        throw std::bad_alloc();
    CopyFrameDescription(inFrame, copy);
    return copy;
}

void CopyFrameDescription(const VideoFrameRef& inOriginal, const VideoFrameRef& ioVersion)
{
    ioVersion->SetFieldType(inOriginal->GetFieldType());
    ioVersion->SetOriginOffset(inOriginal->GetOriginOffset());
    ioVersion->SetRenderMilliseconds(inOriginal->GetRenderMilliseconds());
    // Without a value in the original, the version keeps the one it has.
    if (Tavi::IVideoFrame::AttachedValue value{}; inOriginal->GetAttachedValue(value))
        ioVersion->SetAttachedValue(value);
    // Between formats that treat alpha differently, the original's setting would misdescribe the
    // version's pixels, so the version keeps its own.
    if (inOriginal->GetPixelFormat().GetAlphaChannel() == ioVersion->GetPixelFormat().GetAlphaChannel())
        ioVersion->SetAlphaChannel(inOriginal->GetAlphaChannel());
}

// To be called after the pixels are written, since WritePixels drops what is known of the alpha.
// It scans nothing: one source not known to be opaque leaves the frame as it is, and an empty list
// counts as opaque.
void InheritOpacity(const VideoFrameRef& ioFrame, std::initializer_list<VideoFrameRef> inSources)
{
    if (std::ranges::all_of(inSources, [](const VideoFrameRef& inSource) { return inSource->IsKnownOpaque(); }))
        ioFrame->NotifyOpaque();
}

Field GetFieldAtIndex(FieldType inType, std::int32_t inHeight, std::uint32_t inFieldIndex)
{
    // A frame that is not interlaced goes by its height: 1080 lines count as upper first, 576 or
    // fewer as lower first. For lower first, index 0 compares false with true and gives the lower
    // field; any other index gives the upper.
    const bool isUpperFirst =
        IsInterlaced(inType) ? inType == kFieldType_UpperFirst : inHeight > kMaxLinesOfLowerFirstVideo;
    return isUpperFirst == (inFieldIndex == 0) ? kField_Upper : kField_Lower;
}

// Views are not counted, since they claim no memory.
std::size_t GetLiveFrameCount()
{
    return gLiveFrameCount;
}

// Includes the bytes claimed for pixels that are not made yet.
std::size_t GetFrameMemoryInUse()
{
    return gBytesInUse;
}

void SetFrameMemoryLimit(std::size_t inBytes)
{
    // Frees nothing by itself; under a lower limit it is the next claims that evict cached frames.
    gByteLimit = inBytes;
}

Zeph_PixelFormat QuorPixelFormatToZephPixelFormat(PixelFormat inFormat)
{
    const auto known = GetKnownPixelFormats();
    // Unsupported here means that CanBeMade refuses the format, so no pooled frame ever has it.
    if (std::ranges::find(known, inFormat) == known.end() || inFormat.GetPacking() == kPixelProperty_PackingV210)
        return kZeph_Unsupported;

    const Zeph_PixelFormat color = (inFormat.IsYUV() ? kZeph_YUV : 0) | (inFormat.IsBT709() ? kZeph_BT709 : 0) |
                                   (inFormat.IsLinear() ? kZeph_Linear : 0);
    // Subsampled formats are told apart by their packing and colour alone and get neither depth
    // nor alpha flags.
    if (inFormat.IsSubsampled())
        return color | (inFormat.GetPacking() == kPixelProperty_PackingUYVY ? kZeph_UYVY : kZeph_YUYV);

    const Zeph_PixelFormat integerDepth = inFormat.GetDepth() == kPixelProperty_8Bit ? kZeph_8u : kZeph_16u;
    const bool isStraight = inFormat.GetAlphaChannel() == kAlphaChannel_Straight;
    // Float takes precedence over the integer depth, and whatever is not straight, a format
    // without alpha included, is described as premultiplied.
    return color | (inFormat.IsFloat() ? kZeph_32f : integerDepth) | (inFormat.IsAlphaFirst() ? kZeph_Reversed : 0) |
           (isStraight ? kZeph_StraightAlpha : kZeph_PremultipliedAlpha);
}

Zeph_ConstImage ReadPixels(const VideoFrameRef& inFrame)
{
    return DescribePixels(inFrame, OLT::Require<Tavi::IVideoFrameAddressable>(inFrame)->GetBaseAddress());
}

Zeph_Image WritePixels(const VideoFrameRef& inFrame)
{
    // Asking for the address drops the known alpha even if nothing is then written, so use
    // ReadPixels for reading.
    return DescribePixels(inFrame, OLT::Require<Tavi::IVideoFrameAddressable>(inFrame)->GetWritableBaseAddress());
}

void MakePixels(const VideoFrameRef& inFrame)
{
    // Other frames need nothing here; a view had the pixels made when it was created.
    if (const auto* const pooled = dynamic_cast<const PooledFrame*>(inFrame.Get()))
        pooled->MakeWhole();
}

void SetHelpersForMaking(HelpersOfThread inHelpers)
{
    // Read at the start of each making, so one under way keeps its helpers. With null, the calling
    // thread makes the whole image.
    gHelpersForMaking = inHelpers;
}

PixelsToDraw ReadPixelsToDraw(const VideoFrameRef& inFrame)
{
    const auto* const pooled = dynamic_cast<const PooledFrame*>(inFrame.Get());
    // The row source is the frame itself, so the result may be used only while the frame lives. If
    // another thread makes the pixels in the meantime, the source still works, as MakeRows then
    // copies from them.
    if (const Zeph_RowSource* rows = pooled ? pooled->GetUnmadeRows() : nullptr)
        return {DescribePixels(inFrame, static_cast<const std::uint8_t*>(nullptr)), rows};
    return {ReadPixels(inFrame)};
}

} // namespace Nilo
