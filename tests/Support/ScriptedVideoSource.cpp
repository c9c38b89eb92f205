/*
 * Encodes frame numbers as colours and reads them back, so that a test can tell from the pixels
 * which frame or field it was given. The reader built on this follows a script: a time becomes a
 * frame number, the number is noted, a hook may fail the read, and only then is anything painted.
 * GetVideoFrame looks in the shared frame cache first and so may note nothing, while
 * FillVideoFrame never looks there. The noted reads, asked sizes and last fill request share one
 * mutex; the script is const and is read without it.
 */
#include "Support/ScriptedVideoSource.h"

#include "Graph/IdentityHash.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Support/Pictures.h"
#include "Support/UnusableFrame.h"

#include <cmath>
#include <set>
#include <sstream>

namespace Testing
{
namespace
{

using Nilo::SharedVideoFrameCache;

/// Red holds the low digit of a number and green the high one.
constexpr int kBase = 32;
// Neighbouring digits lie 8 levels apart, and the highest digit, 31, gives 248, which still fits
// in a byte.
constexpr int kLevelsPerUnit = 256 / kBase;

} // namespace

// Number 37 is 1 * 32 + 5, so red becomes 40 and green 8. Both digits wrap, so 1024 paints the
// same colour as 0.
void PaintNumber(const Tavi::VideoFrameRef& ioFrame, Field inField, int inNumber)
{
    const std::uint32_t red = inNumber % kBase * kLevelsPerUnit;
    const std::uint32_t green = inNumber / kBase % kBase * kLevelsPerUnit;
    Zeph_FillWithColor(Nilo::WritePixels(ioFrame).FieldRows(inField), 0xFF000040 | red << 16 | green << 8);
}

double ReadNumber(const Tavi::VideoFrameRef& inFrame, Field inField)
{
    Zeph_ConstImage column = Nilo::ReadPixels(inFrame).FieldRows(inField);
    // A narrow strip is enough, because PaintNumber fills whole rows. The loop below looks only at
    // the first pixel of each row.
    column.mWidth = 2;
    Tavi::VideoFrameRef copy;
    Nilo::CreateVideoFrame(copy, kPixelFormat_BGRA_4444_8u, column.mWidth, column.mHeight, kPixelAspectRatio_Square);
    const Zeph_Image bgra = Nilo::WritePixels(copy);
    Zeph_Convert(column, bgra, kRenderQuality_High);

    constexpr int kGreen = 1, kRed = 2, kAlpha = 3, kTolerance = 2;
    const std::uint8_t* first = bgra.Row(0);
    for (std::int32_t y = 0; y < bgra.mHeight; ++y)
    {
        const std::uint8_t* pixel = bgra.Row(y);
        // Each row is compared with the first one and not with its neighbour, so a slow drift down
        // the field is caught too. A pixel that is not fully opaque also gives -1.
        if (std::abs(pixel[kRed] - first[kRed]) > kTolerance || std::abs(pixel[kGreen] - first[kGreen]) > kTolerance ||
            pixel[kAlpha] != 255)
            return -1;
    }
    // Luma and chroma round by a level or so, which must not turn a whole number into a fraction.
    const double low = static_cast<double>(first[kRed]) / kLevelsPerUnit;
    // Truncating toward the nearest whole digit absorbs an error of one level: red 41 gives 5.125
    // and reads as 5, red 47 gives 5.875 and reads as 6. Red 42 gives 5.25 and stays a quarter,
    // and red 44 reads as 5.5.
    const double quarters = std::round(low) * 4 + std::trunc((low - std::round(low)) * 4 * 1.01);
    // Green is rounded to a whole digit, so mixes are true only within one run of 32. An even mix
    // of 31 and 32 has red 124 and green 4, and reads as 47.5.
    return std::round(static_cast<double>(first[kGreen]) / kLevelsPerUnit) * kBase + quarters / 4;
}

std::string ReadNumbers(const Tavi::VideoFrameRef& inFrame)
{
    if (!inFrame)
        return "no frame";
    const double upper = ReadNumber(inFrame, kField_Upper);
    const double lower = ReadNumber(inFrame, kField_Lower);
    std::ostringstream text;
    text << upper;
    if (lower != upper)
        text << '/' << lower;
    return text.str();
}

std::vector<std::int64_t> ScriptedVideoSource::GetReads() const
{
    // The caller gets a copy made under the lock, since a reading thread may append to the list at
    // any moment.
    const std::lock_guard lock(mMutex);
    return mReads;
}

Quor::SourceFillRequest ScriptedVideoSource::GetLastFillRequest() const
{
    const std::lock_guard lock(mMutex);
    return mLastFillRequest;
}

std::vector<Rect> ScriptedVideoSource::GetAskedSizes() const
{
    const std::lock_guard lock(mMutex);
    return mAskedSizes;
}

Tavi::SourceKind ScriptedVideoSource::GetSourceKind() const
{
    return mScript.mIsStill ? Tavi::kSourceKind_Still : Tavi::kSourceKind_Moving;
}

void ScriptedVideoSource::GetPassThroughPixelFormats(PixelFormatList& ioFormats) const
{
    if (mScript.mPassesThrough)
        GetPixelFormats(ioFormats);
}

Guid ScriptedVideoSource::GetFrameID(const Quor::SourceFrameRequest& inRequest) const
{
    if (!mScript.mHasFrameIDs)
        return {};
    // The ID is built from the frame number, not the time, so all times that fall in one frame
    // share it, as do times held on the last frame. Mixing in mID keeps two sources with equal
    // scripts from finding each other's frames in the cache.
    return Korv::IdentityHash("ScriptedVideoSource").Mix(mID, GetFrameNumber(inRequest.mTime)).ToGuid();
}

Result ScriptedVideoSource::GetFormatDescription(TickTime, Quor::SourceFrameFormat& ioFormat,
                                                 const Tavi::BinaryData&) const
{
    {
        // The size must be noted before ioFormat is overwritten below: it carries the wanted
        // bounds in and the source's own bounds out. Only the render quality is passed back
        // unchanged.
        const std::lock_guard lock(mMutex);
        mAskedSizes.push_back(ioFormat.mBounds);
    }
    ioFormat = {mScript.mPixelFormat, GetBounds(), mScript.mPixelAspectRatio, mScript.mFieldType,
                ioFormat.mRenderQuality};
    return kResultOK;
}

Result ScriptedVideoSource::FillVideoFrame(const Quor::SourceFillRequest& inRequest,
                                           const Tavi::VideoFrameRef& inDestination)
{
    {
        const std::lock_guard lock(mMutex);
        mLastFillRequest = inRequest;
    }
    const std::int64_t number = GetFrameNumber(inRequest.mTime);
    if (const Result result = BeginRead(number); Failed(result))
        return result;
    Paint(inDestination, number);
    // The field that comes first in time is the one named here, which for frame n is the field
    // painted with 2n.
    if (inRequest.mDeinterlace && IsInterlaced(mScript.mFieldType))
        return Zeph_Deinterlace(Nilo::WritePixels(inDestination),
                                mScript.mFieldType == kFieldType_UpperFirst ? kField_Upper : kField_Lower,
                                inRequest.mRenderQuality);
    return kResultOK;
}

Result ScriptedVideoSource::GetVideoFrame(const Quor::SourceFrameRequest& inRequest, Quor::ReadMode inMode,
                                          Tavi::VideoFrameRef& outFrame)
{
    // This comes before the cache lookup, so the failure shows even for a frame that is already
    // cached, and no read is noted.
    if (Failed(mScript.mHandingOverFailure))
        return mScript.mHandingOverFailure;
    const Guid key = GetFrameID(inRequest);
    // A null key means that the script has no frame IDs; the cache is then skipped here and again
    // at the insertion.
    outFrame = key.IsNull() ? nullptr : SharedVideoFrameCache::RetrieveFromCache(key);
    if (outFrame)
        return kResultOK;
    if (inMode == Quor::ReadMode::OnlyIfAtHand)
        return Quor::kSourceResult_FrameNotAvailable;

    const std::int64_t number = GetFrameNumber(inRequest.mTime);
    // Without mGivesFrames this returns success while outFrame is still null from the failed
    // lookup. The read has been noted by then.
    if (const Result result = BeginRead(number); Failed(result) || !mScript.mGivesFrames)
        return result;
    if (mScript.mGivesUnusableFrames)
    {
        outFrame = OLT::Create<UnusableFrame>(Rect::OfSize(mScript.mWidth, mScript.mHeight));
        return kResultOK;
    }
    const Result result = Nilo::CreateVideoFrame(outFrame, mScript.mPixelFormat, mScript.mWidth, mScript.mHeight,
                                                 mScript.mPixelAspectRatio);
    if (Failed(result))
        return result;
    outFrame->SetFieldType(mScript.mFieldType);
    Paint(outFrame, number);
    // The wrapping comes before the insertion, so the cache holds the unmade frame and a later hit
    // gets that one, not the painted original.
    if (mScript.mLeavesPixelsUnmade)
        outFrame = LeftUnmade(outFrame, number);
    if (!key.IsNull())
        SharedVideoFrameCache::InsertIntoCache(outFrame, key, Nilo::kCachePriority_Normal);
    return kResultOK;
}

Result ScriptedVideoSource::StartAsyncRead(const Quor::SourceFrameRequest&)
{
    // Only counts the call. No frame is read, so GetReads does not show it.
    ++mAsyncStarts;
    return mScript.mAsyncStartResult;
}

Result ScriptedVideoSource::CancelAsyncRead(const Quor::SourceFrameRequest&)
{
    ++mAsyncCancels;
    return kResultOK;
}

bool ScriptedVideoSource::ContinueWaitingForAsyncRead(const Quor::SourceFrameRequest&, double inSecondsWaited)
{
    // The limit itself is excluded: with a timeout of 1, waiting ends once a full second has
    // passed.
    return inSecondsWaited < mScript.mAsyncTimeout;
}

std::int64_t ScriptedVideoSource::GetFrameNumber(TickTime inTime) const
{
    if (mScript.mIsStill)
        return 0;
    const std::int64_t number = std::max<std::int64_t>(inTime.ToFrame64(mScript.mFrameRate), 0);
    // One tick is taken off because the duration is the first time past the end: ten seconds at 25
    // frames hold frames 0 to 249, and the exact end would give 250. For an empty duration the
    // lower bound of 0 below still yields a valid frame.
    const std::int64_t last = (mScript.mDuration - kTime_OneTick).ToFrame64(mScript.mFrameRate);
    return mScript.mHoldsLastFrame ? std::min(number, std::max<std::int64_t>(last, 0)) : number;
}

Result ScriptedVideoSource::BeginRead(std::int64_t inFrame)
{
    {
        // The lock ends before the hook runs. A hook may wait for the test or call GetReads, and
        // either could block for ever if the mutex were still held. The number is noted first, so
        // a read that the hook fails is counted as well.
        const std::lock_guard lock(mMutex);
        mReads.push_back(inFrame);
    }
    return mScript.mOnRead ? mScript.mOnRead(inFrame) : kResultOK;
}

/// The script hears of each making.
Tavi::VideoFrameRef ScriptedVideoSource::LeftUnmade(const Tavi::VideoFrameRef& inPainted, std::int64_t inFrame) const
{
    // The lambda holds copies of the number and the hook instead of the source, because a cached
    // frame can outlive the source that made it.
    return MadeWhenNeeded(inPainted, [inFrame, onMake = mScript.mOnMake] {
        if (onMake)
            onMake(inFrame);
    });
}

void ScriptedVideoSource::Paint(const Tavi::VideoFrameRef& ioFrame, std::int64_t inFrame) const
{
    const auto number = static_cast<int>(inFrame);
    if (mScript.mPaint)
        mScript.mPaint(ioFrame, inFrame);
    else if (!IsInterlaced(mScript.mFieldType))
        PaintNumber(ioFrame, kField_Both, number);
    else
    {
        // The comparison adds 1 to the field that comes second. Frame 3 gets 6 above and 7 below
        // when the upper field is first, and 7 above and 6 below when the lower one is.
        PaintNumber(ioFrame, kField_Upper, 2 * number + (mScript.mFieldType == kFieldType_LowerFirst));
        PaintNumber(ioFrame, kField_Lower, 2 * number + (mScript.mFieldType == kFieldType_UpperFirst));
    }
}

ScriptedSourceRef CreateScriptedSource(SourceScript inScript)
{
    return OLT::Create<ScriptedVideoSource>(std::move(inScript));
}

testing::AssertionResult PrefetchesWhatItRead(const Korv::PrefetchList& inPrefetches, const ScriptedSourceRef& inSource)
{
    // Sets ignore order and repeats. The script must have frame IDs, or all reads collapse into
    // one null ID.
    std::set<Guid> prefetched, read;
    for (const Korv::PrefetchRef& prefetch : inPrefetches)
        prefetched.insert(prefetch->GetFrameID());
    for (const std::int64_t frame : inSource->GetReads())
        read.insert(inSource->GetFrameID(inSource->RequestFor(frame)));
    if (prefetched == read)
        return testing::AssertionSuccess();
    // The counts are of distinct frames and can be equal although the frames differ.
    return testing::AssertionFailure() << prefetched.size() << " prefetched, " << read.size() << " read";
}

} // namespace Testing
