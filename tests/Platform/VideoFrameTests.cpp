/*
 * Exercises video frames on real pixels: how they are created, refused, copied, shared and filled
 * lazily, and how their memory and their cache behave when room runs out. Most tests build frames
 * with small helpers, pass them through one or more operations, and compare the picture against
 * painters that give the expected colour of a pixel. The frame memory limit, the cache with its
 * budget, the notification function and the lent helpers are state shared by the whole process, so
 * a test that changes one has to put it back. Threaded tests hold their threads in an inner block,
 * whose end joins them before the results are checked.
 */
#include "ImageFixtures.h"

#include "KorvFoundation/StaticImageFactory.h"
#include "Nilo/Multicam.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/VideoFrameManipulators.h"
#include "Zeph/PixelMemory.h"

#include <thread>

namespace Testing
{
namespace
{

using namespace Nilo;
using namespace Nilo::VideoFrameManipulators;
using Cache = SharedVideoFrameCache;

constexpr PixelFormat kBGRA = kPixelFormat_BGRA_4444_8u;
constexpr PixelAspectRatio kSquare = kPixelAspectRatio_Square;

// The result of the creation is dropped, so a failure shows only as a null frame. Tests that run
// near a memory limit have to check the returned reference themselves.
VideoFrameRef NewFrame(int inWidth, int inHeight, FrameFill inFill = FrameFill::None, PixelFormat inFormat = kBGRA)
{
    VideoFrameRef frame;
    CreateVideoFrame(frame, inFormat, inWidth, inHeight, kSquare, inFill);
    return frame;
}

// Four pixels wide, which is even, so the same helper also serves 4:2:2 formats, whose pixels
// share chroma in pairs.
VideoFrameRef Interlaced(int inHeight, const Painter& inPicture, FieldType inType, PixelFormat inFormat = kBGRA)
{
    const VideoFrameRef frame = MakeFrame(4, inHeight, inPicture, inFormat);
    frame->SetFieldType(inType);
    return frame;
}

TEST(VideoFrame, IsClearedAsAskedInEveryFormat)
{
    for (const PixelFormat format : DrawableFormats())
    {
        // A format without alpha cannot be transparent, so the same fill must give opaque black
        // there. Only a format with alpha then reports an empty visible area, as nothing of the
        // frame shows.
        const VideoFrameRef clear = NewFrame(3, 2, FrameFill::TransparentBlack, format);
        EXPECT_TRUE(Shows(clear, format.HasAlpha() ? kClear : kBlack, 0));
        EXPECT_EQ(clear->IsAlphaInUse(), format.HasAlpha());
        EXPECT_EQ(clear->GetVisibleArea().IsEmpty(), format.HasAlpha());
        EXPECT_TRUE(Shows(NewFrame(3, 2, FrameFill::OpaqueBlack, format), kBlack, 0));
        // Both the first row and the stride must be multiples of 64 bytes. Three BGRA pixels take
        // 12 bytes, so the rest of such a row is padding, and code that walks rows has to step by
        // mRowBytes and not by width times pixel size.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(ReadPixels(clear).Row(0)) % 64, 0);
        EXPECT_EQ(ReadPixels(clear).mRowBytes % 64, 0);
        EXPECT_EQ(clear->GetAlphaChannel(), format.HasAlpha() ? kAlphaChannel_Straight : kAlphaChannel_None);
        EXPECT_EQ(NewFrame(3, 2, FrameFill::None, format)->GetVisibleArea(), Rect::OfSize(3, 2));

        // Asking for write access is enough to widen the visible area to the whole frame; no pixel
        // is changed here. The frame cannot see what is written through the pointer, so it has to
        // give up what it knew.
        WritePixels(clear);
        EXPECT_EQ(clear->GetVisibleArea(), Rect::OfSize(3, 2)) << "once drawn into, it may show anywhere";
    }
}

TEST(VideoFrame, RefusesWhatCannotBeAFrame)
{
    // One reference serves all the refusals, so the last check also shows that none of them leaves
    // a frame behind.
    VideoFrameRef frame;
    EXPECT_EQ(CreateVideoFrame(frame, kBGRA, 0, 4, kSquare), kResultFail);
    EXPECT_EQ(CreateVideoFrame(frame, kBGRA, 4, 32769, kSquare), kResultFail);
    EXPECT_EQ(CreateVideoFrame(frame, kBGRA, 4, 4, {1, 0}), kResultFail);
    EXPECT_EQ(CreateVideoFrame(frame, kPixelFormat_V210_422_10u_709, 4, 4, kSquare), kResultFail);
    // Rectangles are left, top, right, bottom, with right and bottom exclusive: a right edge of 5
    // lies outside a frame 4 wide. The next one fits within its frame but starts at x = 1, which
    // would split a UYVY pair that shares its chroma.
    EXPECT_EQ(CreateVideoSubFrame(frame, NewFrame(4, 4), {2, 2, 5, 4}), kResultFail);
    EXPECT_EQ(CreateVideoSubFrame(frame, MakeFrame(4, 4, kRed, kPixelFormat_UYVY_422_8u_601), {1, 0, 4, 4}),
              kResultFail);
    EXPECT_FALSE(frame);
}

TEST(VideoFrame, KnowsOfItsAlphaWithoutGoingStale)
{
    const VideoFrameRef frame = NewFrame(4, 4, FrameFill::OpaqueBlack);
    const VideoFrameRef scaled = NewFrame(3, 2, FrameFill::TransparentBlack, kPixelFormat_VUYA_4444_32f);
    // The destination starts out transparent and in another format and size, so its opacity can
    // only come from the copy. It is checked both as what the frame knows and by a scan of the
    // pixels, since scaling in float must not leave alpha slightly below one.
    ASSERT_EQ(CopyFrame(frame, scaled, kHigh), kResultOK);
    EXPECT_TRUE(scaled->IsKnownOpaque());
    EXPECT_EQ(scaled->GetVisibleArea(), scaled->GetBounds());
    EXPECT_FALSE(Zeph_IsAlphaInUse(ReadPixels(scaled)));

    // Four clear pixels are scaled into the single pixel at (3, 0). The copy replaces what was
    // there and does not blend, since blending clear over black would leave the frame opaque.
    ASSERT_EQ(CopyRect(MakeFrame(2, 2, kClear), {0, 0, 2, 2}, frame, {3, 0, 4, 1}, kHigh), kResultOK);
    EXPECT_TRUE(Shows(frame, [](int inX, int inY) { return inX == 3 && inY == 0 ? kClear : kBlack; }));
    EXPECT_TRUE(frame->IsAlphaInUse());
    // The source is wholly opaque, but only half of the rows are overwritten. Taking over the
    // source's opacity would be right for a whole copy and wrong for one field.
    ASSERT_EQ(CopyField(NewFrame(4, 4, FrameFill::OpaqueBlack), frame, 0, kHigh), kResultOK);
    EXPECT_TRUE(frame->IsAlphaInUse()) << "the other field is still there";
    ASSERT_EQ(OpaqueAlpha(frame), kResultOK);
    EXPECT_FALSE(frame->IsAlphaInUse());
    ASSERT_EQ(InvertAlpha(frame), kResultOK);
    EXPECT_TRUE(frame->IsAlphaInUse());
}

TEST(VideoFrame, IsCopiedForWritingExactlyWhenShared)
{
    const VideoFrameRef frame = Interlaced(4, Fields(kRed, kBlue), kFieldType_LowerFirst);
    frame->SetOriginOffset({1, 2});
    frame->SetAttachedValue({7});
    // An unshared frame comes back as itself, with no copy made. Callers may therefore write into
    // the result but must not assume that it is a separate frame.
    EXPECT_EQ(MakeWriteableVideoFrame(frame, kHigh), frame);

    frame->MarkShared();
    // Once marked, the frame has to be copied, and the copy starts out unshared. Field order,
    // origin and attached value must travel with the pixels, or the copy would be shown
    // differently.
    const VideoFrameRef copy = MakeWriteableVideoFrame(frame, kHigh);
    Tavi::IVideoFrame::AttachedValue value{};
    EXPECT_FALSE(copy->IsShared());
    EXPECT_TRUE(Shows(copy, Fields(kRed, kBlue), 0));
    EXPECT_EQ(copy->GetFieldType(), kFieldType_LowerFirst);
    EXPECT_EQ(copy->GetOriginOffset(), (Point{1, 2}));
    EXPECT_TRUE(copy->GetAttachedValue(value) && value[0] == 7);
}

TEST(VideoFrame, AMarkedFrameIsMarkedTimedAndAskedOfItsAlphaOnManyThreads)
{
    const VideoFrameRef frame = NewFrame(64, 64, FrameFill::OpaqueBlack);
    // Write access drops what the frame knew from its fill, so the threads below ask about alpha
    // while the answer still has to be found from the pixels.
    WritePixels(frame);
    frame->MarkShared();
    {
        std::vector<std::jthread> readers;
        for (int reader = 0; reader < 4; ++reader)
            readers.emplace_back([&frame, reader] {
                // All threads do the same three things to one frame without a lock of their own,
                // so marking, timing and the alpha question must each bear concurrent calls. The
                // time may end as any thread's number, 0 to 3, hence the check for less than 4.
                for (int pass = 0; pass < 100; ++pass)
                {
                    frame->MarkShared();
                    frame->SetRenderMilliseconds(reader);
                    EXPECT_FALSE(frame->IsAlphaInUse());
                }
            });
    }
    EXPECT_TRUE(frame->IsShared());
    EXPECT_LT(frame->GetRenderMilliseconds(), 4);
}

/// Makes rows of a picture in which every pixel differs, and counts the rows that it made and the calls.
struct CountingMaker
{
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 150;

    /// Opaque.
    static std::uint8_t Level(int inX, int inY, int inChannel)
    {
        // The sum wraps at 256: x = 99, y = 0, channel 0 gives 297, stored as 41. Moving down by d
        // rows adds 7 * d, which is a multiple of 256 only when d is, so among 150 rows a row made
        // in the wrong place is noticed.
        return inChannel == 3 ? 255 : std::uint8_t(inX * 3 + inY * 7 + inChannel);
    }

    // The returned maker keeps a pointer to this object, so the object must outlive every frame
    // that may still make its rows. The tests declare it before the frame for that reason.
    RowMaker Get()
    {
        // inTop is where the band starts in the whole picture, while Row(y) counts from the band's
        // own start. With inTop = 10, row 2 of the band is picture row 12.
        return [this](std::int32_t inTop, const Zeph_Image& inRows) {
            ++mCalls;
            mRows += inRows.mHeight;
            for (int y = 0; y < inRows.mHeight; ++y)
                for (int x = 0; x < inRows.mWidth; ++x)
                    for (int channel = 0; channel < 4; ++channel)
                        inRows.Row(y)[4 * x + channel] = Level(x, inTop + y, channel);
        };
    }

    // Compares a band with the picture from row inTop on, alpha included, and stops at the first
    // byte that differs.
    static bool IsThePicture(const Zeph_ConstImage& inImage, int inTop = 0)
    {
        for (int y = 0; y < inImage.mHeight; ++y)
            for (int x = 0; x < inImage.mWidth; ++x)
                for (int channel = 0; channel < 4; ++channel)
                    if (inImage.Row(y)[4 * x + channel] != Level(x, inTop + y, channel))
                        return false;
        return true;
    }

    // Atomic because bands of one picture may be made on several threads at once.
    std::atomic<int> mCalls = 0;
    std::atomic<int> mRows = 0;
};

/// Helpers on threads of their own, as many as are asked for up to three.
Zeph_Helpers HelpersOnThreads()
{
    // Each helper runs the same work as the caller, so the work itself must share out its parts.
    // The caller takes part too, and the vector's end joins the helpers, so no helper is still
    // running once this returns.
    return [](unsigned inMostHelpers, const std::function<void()>& inWork) {
        std::vector<std::jthread> helpers;
        for (unsigned i = 0; i < std::min(inMostHelpers, 3u); ++i)
            helpers.emplace_back(inWork);
        inWork();
    };
}

TEST(VideoFrame, PixelsMadeWhenFirstNeededAreMadeOnceWhoeverAsksAndRowsAreMadeAlike)
{
    CountingMaker maker;
    VideoFrameRef frame;
    ASSERT_EQ(CreateVideoFrameFromRows(frame, kBGRA, maker.kWidth, maker.kHeight, kSquare, maker.Get()), kResultOK);

    // A drawing gets the rows to make, and the pixels' place, and nothing is made for it.
    const PixelsToDraw toDraw = ReadPixelsToDraw(frame);
    ASSERT_NE(toDraw.mRows, nullptr);
    EXPECT_EQ(toDraw.mImage.mWidth, maker.kWidth);
    EXPECT_EQ(toDraw.mImage.mHeight, maker.kHeight);
    EXPECT_EQ(maker.mCalls, 0);
    TightImage rows(maker.kWidth, 3, kBGRA);
    // Asks for three rows from row 10 on, that is rows 10 to 12, without making the frame's own
    // pixels.
    toDraw.mRows->MakeRows(10, rows.Get());
    EXPECT_TRUE(CountingMaker::IsThePicture(rows.Get(), 10));

    // Readers on many threads at once all see the whole picture, which is made once.
    const int callsBefore = maker.mCalls;
    {
        std::vector<std::jthread> readers;
        for (int reader = 0; reader < 4; ++reader)
            readers.emplace_back([&] { EXPECT_TRUE(CountingMaker::IsThePicture(ReadPixels(frame))); });
    }
    EXPECT_EQ(maker.mCalls, callsBefore + 1);
    EXPECT_EQ(ReadPixelsToDraw(frame).mRows, nullptr);
    EXPECT_FALSE(frame->IsAlphaInUse()) << "made before it is scanned";

    // A drawing that took the rows before they were made goes on making them, now from the pixels.
    std::ranges::fill(rows.mBytes, 0);
    // The source of rows taken earlier stays valid after the pixels exist. The unchanged count of
    // calls shows that the maker is not asked again.
    toDraw.mRows->MakeRows(140, rows.Get());
    EXPECT_TRUE(CountingMaker::IsThePicture(rows.Get(), 140));
    EXPECT_EQ(maker.mCalls, callsBefore + 1);

    EXPECT_EQ(CreateVideoFrameFromRows(frame, kBGRA, 4, 4, kSquare, {}), kResultFail) << "no maker";
    EXPECT_EQ(CreateVideoFrameFromRows(frame, kBGRA, 0, 4, kSquare, maker.Get()), kResultFail) << "no width";
}

TEST(VideoFrame, PixelsMadeWithHelpersAreMadeInBandsThatMakeEveryRowOnce)
{
    struct LentHelpers
    {
        // Lends the helpers for one scope. The destructor takes them back even when a failed check
        // or an exception leaves the scope early, so later tests make their pixels without them.
        LentHelpers() { SetHelpersForMaking(HelpersOnThreads); }
        ~LentHelpers() { SetHelpersForMaking(nullptr); }
    };
    CountingMaker maker;
    VideoFrameRef frame;
    ASSERT_EQ(CreateVideoFrameFromRows(frame, kBGRA, maker.kWidth, maker.kHeight, kSquare, maker.Get()), kResultOK);
    {
        const LentHelpers lent;
        MakePixels(frame);
    }

    // More than one call shows that the picture was split. The rows sum to exactly 150 and the
    // picture is right, so no band overlaps another and none is missing.
    EXPECT_GT(maker.mCalls, 1);
    EXPECT_EQ(maker.mRows, maker.kHeight);
    EXPECT_TRUE(CountingMaker::IsThePicture(ReadPixels(frame)));
    EXPECT_EQ(maker.mRows, maker.kHeight) << "made once";
}

TEST(VideoFrame, AMakingThatFailsFailsItsOwnReaderAndTheNextReaderMakesThePixels)
{
    CountingMaker maker;
    std::atomic<int> makings = 0;
    const RowMaker failingFirst = [&, made = maker.Get()](std::int32_t inTop, const Zeph_Image& inRows) {
        // Only the first call throws, whichever reader happens to cause it. The counter is atomic,
        // so exactly one call sees 0.
        if (makings++ == 0)
            throw std::runtime_error("the samples are not there yet");
        made(inTop, inRows);
    };
    VideoFrameRef frame;
    ASSERT_EQ(CreateVideoFrameFromRows(frame, kBGRA, maker.kWidth, maker.kHeight, kSquare, failingFirst), kResultOK);

    constexpr int kReaders = 4;
    std::atomic<int> failures = 0, pictures = 0;
    {
        std::vector<std::jthread> readers;
        for (int reader = 0; reader < kReaders; ++reader)
            readers.emplace_back([&] {
                // An exception that left a thread's function would end the whole process, so each
                // reader catches its own failure and counts it.
                try
                {
                    pictures += CountingMaker::IsThePicture(ReadPixels(frame));
                }
                catch (const std::runtime_error&)
                {
                    ++failures;
                }
            });
    }
    // Of four readers, one gets the exception, another makes the pixels again, and the rest read
    // what it made: one failure, three pictures, two makings. A failure is neither remembered for
    // the frame nor passed to readers that wait.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(pictures, kReaders - 1);
    EXPECT_EQ(makings, 2) << "made again once after the failure, then never";
    EXPECT_EQ(ReadPixelsToDraw(frame).mRows, nullptr);
}

TEST(VideoFrame, FieldsAreCopiedByTheirOrderInTime)
{
    // The destination starts all green, so a row that the copy misses stands out. inReadAs
    // overrides the field order that the source states, and kFieldType_Invalid leaves the source's
    // own in force.
    const auto copied = [](const VideoFrameRef& inSource, FieldType inReadAs, FieldType inType, int inHeight) {
        const VideoFrameRef destination = Interlaced(inHeight, Fields(kGreen, kGreen), inType);
        EXPECT_EQ(CopyFrameWithFields(inSource, destination, kHigh, inReadAs), kResultOK);
        return destination;
    };
    for (const PixelFormat format : {kBGRA, kPixelFormat_UYVY_422_8u_601})
        for (const int height : {8, 9})
        {
            const auto make = [&](Color inUpper, Color inLower, FieldType inType) {
                return Interlaced(height, Fields(inUpper, inLower), inType, format);
            };
            const VideoFrameRef source = make(kRed, kBlue, kFieldType_UpperFirst);
            EXPECT_TRUE(Shows(copied(source, kFieldType_Invalid, kFieldType_UpperFirst, 5), Fields(kRed, kBlue)));
            // Fields are matched by time and not by place. Red is first in the source and lies in
            // the upper rows; the destination shows its lower rows first, so red moves there and
            // blue goes to the upper ones.
            EXPECT_TRUE(Shows(copied(source, kFieldType_Invalid, kFieldType_LowerFirst, 12), Fields(kBlue, kRed)));
            // Read as lower first, the source's earliest field is blue, and a progressive
            // destination is filled from that field alone. Read as progressive, in the next check,
            // the rows keep their places and nothing is reordered.
            EXPECT_TRUE(Shows(copied(source, kFieldType_LowerFirst, kFieldType_Progressive, 7), kBlue));
            EXPECT_TRUE(
                Shows(copied(source, kFieldType_Progressive, kFieldType_LowerFirst, height), Fields(kRed, kBlue)));

            const VideoFrameRef frame = make(kWhite, kBlack, kFieldType_LowerFirst);
            const Zeph_ConstImage pixels = ReadPixels(frame);
            // In a lower-first frame, field 0 begins at picture row 1. The expected value is that
            // row's position in memory counted from mBase, modulo 2, so the check does not assume
            // that rows are stored from the top down.
            EXPECT_EQ(OLT::Query<Tavi::IVideoFrameRowBytes>(frame)->GetFieldFirstRow(0),
                      (pixels.Row(1) - pixels.mBase) / pixels.mRowBytes % 2);
            // Field 0 is the earlier one on both sides: the source's upper red lands in the
            // frame's lower rows, and the white upper rows stay.
            ASSERT_EQ(CopyField(source, frame, 0, kHigh), kResultOK);
            EXPECT_TRUE(Shows(frame, Fields(kWhite, kRed)));
            // The frame keeps its earlier field, the red lower rows, and takes the later one, the
            // green upper rows, from the other frame. Field 1 is then the green one, so
            // deinterlacing with it turns the whole frame green.
            ASSERT_EQ(MergePulldownFrames(frame, make(kGreen, kBlack, kFieldType_LowerFirst)), kResultOK);
            EXPECT_TRUE(Shows(frame, Fields(kGreen, kRed)));
            ASSERT_EQ(DeinterlaceVideoFrame(frame, 1), kResultOK);
            EXPECT_TRUE(Shows(frame, kGreen));
            ASSERT_EQ(SwapFields(source, frame), kResultOK);
            EXPECT_TRUE(Shows(frame, [](int, int inY) { return inY % 2 != 0 ? kRed : kBlue; }));
        }
}

TEST(VideoFrame, AProgressiveFrameKeepsItsLowerFieldFirstUpTo576Lines)
{
    // Merging shows which field counts as the earlier one, as that one is kept. At 576 lines the
    // lower black rows stay and the upper ones turn green; at 578 the upper white rows stay and
    // the lower ones turn green.
    for (const auto& [height, merged] : {std::pair(576, Fields(kGreen, kBlack)), {578, Fields(kWhite, kGreen)}})
    {
        const VideoFrameRef frame = MakeFrame(2, height, Fields(kWhite, kBlack));
        ASSERT_EQ(MergePulldownFrames(frame, MakeFrame(2, height, kGreen)), kResultOK);
        EXPECT_TRUE(Shows(frame, merged)) << height << " lines";
    }
}

TEST(FrameMemory, RunsOutAtItsLimitAfterEmptyingTheCacheAndComesBack)
{
    // Room for exactly two frames of 64 by 64 at 4 bytes a pixel, 32768 bytes; rows of 256 bytes
    // need no padding.
    SetFrameMemoryLimit(2 * 64 * 64 * 4);
    Cache::InsertIntoCache(NewFrame(64, 64), Guid::CreateUnique(), kCachePriority_Normal);
    // The cached frame and the first one fill the limit, so the second fits only if the cache is
    // emptied. Two live frames, both held here, show that it was.
    VideoFrameRef first = NewFrame(64, 64), second = NewFrame(64, 64), third;
    ASSERT_TRUE(first && second);
    EXPECT_EQ(GetLiveFrameCount(), 2);
    EXPECT_EQ(CreateVideoFrame(third, kBGRA, 64, 64, kSquare), kResultOutOfMemory);
    first->MarkShared();
    // The frame is marked as shared, so it would have to be copied, and there is no room. This
    // function returns a frame and no result code, so it reports the failure by throwing.
    EXPECT_THROW(MakeWriteableVideoFrame(first, kHigh), std::bad_alloc);

    first = nullptr;
    EXPECT_EQ(CreateVideoFrame(third, kBGRA, 64, 64, kSquare), kResultOK);
    second = third = nullptr;
    EXPECT_EQ(GetLiveFrameCount(), 0);
    EXPECT_EQ(GetFrameMemoryInUse(), 0);
    // The limit holds for the whole process and would otherwise starve the tests that follow.
    SetFrameMemoryLimit(kNoFrameMemoryLimit);
}

TEST(FrameMemory, IsReusedAndStaysBoundedOverManySizes)
{
    // The frame is dropped at once, which leaves its memory idle. The next one is four rows
    // shorter, and the idle bytes must fall, which shows that a block need not match in size
    // exactly to be used again.
    NewFrame(1920, 1080);
    const std::size_t idle = Zeph::PixelMemory::GetIdleBytes();
    const VideoFrameRef next = NewFrame(1920, 1076);
    EXPECT_LT(Zeph::PixelMemory::GetIdleBytes(), idle);

    const std::size_t idleWithoutScratch = Zeph::PixelMemory::GetIdleBytes();
    Zeph_FreeTransientMemoryBlock(Zeph_AllocateTransientMemoryBlock(3'000'000));
    EXPECT_GT(Zeph::PixelMemory::GetIdleBytes(), idleWithoutScratch);
    // The largest possible size must give null; rounding it up or adding to it would wrap to a
    // small number and return a block that is far too short.
    EXPECT_FALSE(Zeph_AllocateTransientMemoryBlock(~std::size_t{0}));

    // Steps of 97 make every size new, so a pool that kept each returned block would grow with
    // each pass. The bound is checked after every frame and not just at the end.
    for (int side = 200; side < 5000; side += 97)
    {
        ASSERT_TRUE(NewFrame(side, side));
        ASSERT_LE(Zeph::PixelMemory::GetIdleBytes(), Zeph::kMaxIdleBytes);
    }
}

#ifdef __SANITIZE_ADDRESS__
TEST(FrameMemory, ShowsOverrunsToTheAddressSanitizer)
{
    VideoFrameRef frame = NewFrame(256, 256);
    // Volatile keeps the compiler from dropping writes whose result nobody reads. The plain
    // pointer also outlives the frame on purpose, so that the last check can write through it
    // after the release.
    volatile std::uint8_t* const bytes = WritePixels(frame).mBase;
    EXPECT_DEATH(bytes[256 * 256 * 4] = 0, "AddressSanitizer");
    EXPECT_DEATH(bytes[-1] = 0, "AddressSanitizer");
    frame = nullptr;
    EXPECT_DEATH(bytes[0] = 0, "AddressSanitizer");
}
#endif

/// Has room for three frames, under keys named by letters.
class FrameCache : public testing::Test
{
protected:
    static constexpr std::size_t kFrameBytes = 128 * 128 * 4;

    // Three and a half frames, 229376 bytes: three fit, a fourth pushes one out, and the spare
    // half keeps the tests off the exact edge of the budget.
    void SetUp() override { Cache::SetBudget(kFrameBytes * 7 / 2); }
    void TearDown() override
    {
        // The cache outlives the fixture, so both its frames and its budget are put back for tests
        // that count live frames or expect the default.
        Cache::Clear();
        Cache::SetBudget(kDefaultCacheBudget);
    }

    static Guid Key(char inName) { return Guid(inName, 0, 0, {}); }

    static void Insert(std::string_view inNames, std::uint32_t inPriority = kCachePriority_Normal)
    {
        for (const char name : inNames)
            Cache::InsertIntoCache(NewFrame(128, 128), Key(name), inPriority);
    }

    // Looking a frame up counts as using it, so this call is not neutral: afterwards the held
    // frames are ordered by use from a to h. The expected results of later insertions depend on
    // that.
    static std::string Held()
    {
        std::string names = "abcdefgh";
        std::erase_if(names, [](char inName) { return !Cache::RetrieveFromCache(Key(inName)); });
        return names;
    }
};

TEST_F(FrameCache, HoldsHalfAGibibyteUntilTheHostSetsAnother)
{
    // Two frames that fill the budget but for a few rows, which the third then overflows. Their pages are never
    // touched, so they cost no memory.
    constexpr std::int32_t kSide = 8192;
    Cache::SetBudget(kDefaultCacheBudget);
    // A failed assertion in here leaves only the lambda, not the test.
    const auto insert = [](char inName, std::int32_t inWidth, std::int32_t inHeight) {
        VideoFrameRef frame;
        ASSERT_EQ(Nilo::CreateVideoFrame(frame, kPixelFormat_BGRA_4444_8u, inWidth, inHeight, kPixelAspectRatio_Square,
                                         Nilo::FrameFill::None),
                  kResultOK);
        Cache::InsertIntoCache(frame, Key(inName), kCachePriority_Normal);
    };
    insert('a', kSide, kSide - 1);
    insert('b', kSide, kSide - 1);
    EXPECT_EQ(Held(), "ab");
    // The check above looked up a before b, so a is the least recently used and is the one to go.
    insert('c', 128, 128);
    EXPECT_EQ(Held(), "bc");
}

TEST_F(FrameCache, LetsGoOfLowPriorityThenOfTheLeastRecentlyUsed)
{
    Insert("ab");
    // Low priority goes first even when it is newer: when d arrives, c is dropped though a and b
    // have waited longer.
    Insert("c", kCachePriority_Low);
    Insert("d");
    EXPECT_EQ(Held(), "abd");
    // After the check the order of use is a, b, d; this lookup makes it b, d, a, so b goes next.
    // Storing e three times replaces it each time, leaving three live frames and not five.
    Cache::RetrieveFromCache(Key('a'));
    Insert("eee");
    EXPECT_EQ(Held(), "ade");
    EXPECT_EQ(GetLiveFrameCount(), 3);
}

TEST_F(FrameCache, KeepsAFrameUntilItsLastDependencyGoes)
{
    // Dependencies are counted, and may be registered before the frame is stored. Two are taken
    // and one is given back, so a survives even a budget of zero until the second goes.
    Cache::RegisterDependencyOnFrame(Key('a'));
    Cache::RegisterDependencyOnFrame(Key('a'));
    Insert("abcde");
    Cache::UnregisterDependencyOnFrame(Key('a'));
    Cache::SetBudget(0);
    EXPECT_EQ(Held(), "a");
    Cache::UnregisterDependencyOnFrame(Key('a'));
    EXPECT_EQ(Held(), "");
}

TEST_F(FrameCache, AFrameThatCannotFitIsNotKeptAndLetsGoOfNothing)
{
    const auto insertFrames = [](char inName, std::int32_t inFrames) {
        Cache::InsertIntoCache(NewFrame(128, 128 * inFrames), Key(inName), kCachePriority_Normal);
    };
    Insert("abc");
    // Four frames' worth exceeds the budget of three and a half on its own. It must be refused
    // before anything is dropped, or the cache would lose a, b and c for nothing.
    insertFrames('d', 4);
    EXPECT_EQ(Held(), "abc");

    // What a dependency holds leaves less room, and is kept whatever the budget.
    Cache::RegisterDependencyOnFrame(Key('a'));
    // With a held, two and a half frames remain: three do not fit, so b and c stay. Two do fit,
    // and then both b and c must go, since a, c and e would still take four.
    insertFrames('e', 3);
    EXPECT_EQ(Held(), "abc");
    insertFrames('e', 2);
    EXPECT_EQ(Held(), "ae");
    Cache::RegisterDependencyOnFrame(Key('f'));
    // A frame with a dependency is kept though it alone is over budget, and e is dropped for it.
    // Once a and f are let go, nothing protects them and both leave.
    insertFrames('f', 4);
    EXPECT_EQ(Held(), "af");
    for (const char name : {'a', 'f'})
        Cache::UnregisterDependencyOnFrame(Key(name));
    EXPECT_EQ(Held(), "");
}

TEST_F(FrameCache, AFrameThatItsDependenciesLetGoCountsAsUsedLast)
{
    Cache::RegisterDependencyOnFrame(Key('a'));
    Insert("abcdef");
    EXPECT_EQ(Held(), "aef");
    // The check above used a before e and f, so by lookups alone a would be the next to go.
    // Letting go of the dependency counts as a use, so g pushes out e instead.
    Cache::UnregisterDependencyOnFrame(Key('a'));
    Insert("g");
    EXPECT_EQ(Held(), "afg");
}

TEST_F(FrameCache, AFrameStoredAgainUnderAHeldKeyLeavesRoomOnceItIsLetGo)
{
    // Stored again, the frame that it replaces no longer counts as held, whether it is another frame or the same.
    for (const bool isSameFrame : {false, true})
    {
        SCOPED_TRACE(isSameFrame ? "the same frame" : "another frame");
        const VideoFrameRef first = NewFrame(128, 128);
        Cache::RegisterDependencyOnFrame(Key('a'));
        // If each replaced frame still counted as held, two would be left over after the
        // dependency goes. Together with the three frames' worth of b that makes five, and b would
        // be refused.
        for (int times = 0; times < 3; ++times)
            Cache::InsertIntoCache(isSameFrame ? first : NewFrame(128, 128), Key('a'), kCachePriority_Normal);
        EXPECT_EQ(Held(), "a");
        Cache::UnregisterDependencyOnFrame(Key('a'));
        // As large as the budget allows, less half a frame.
        Cache::InsertIntoCache(NewFrame(128, 128 * 3), Key('b'), kCachePriority_Normal);
        EXPECT_EQ(Held(), "b") << "a frame that fits the budget is kept";
        Insert("cde");
        EXPECT_EQ(Held(), "cde");
        Cache::Clear();
    }
}

TEST_F(FrameCache, MarksAFrameSharedAndCountsItOnceUnderManyKeys)
{
    const VideoFrameRef frame = NewFrame(128, 128);
    // Counted once per key, five entries would exceed the budget and some would be dropped. All
    // five stay because they share one frame's memory.
    for (const char name : {'a', 'b', 'c', 'd', 'e'})
        Cache::InsertIntoCache(frame, Key(name), kCachePriority_Normal);
    EXPECT_TRUE(frame->IsShared());
    EXPECT_EQ(Held(), "abcde");
}

TEST_F(FrameCache, NotifiesOutsideItsLockOnManyThreads)
{
    // Static, so that the notification lambda can reach it without a capture. It is set to zero by
    // hand, since a static keeps its value when the test is repeated in one process.
    static std::atomic<int> sNotices;
    sNotices = 0;
    Cache::SetNotificationFunction([](const Guid& inKey) {
        // The callback goes back into the cache, which works on all threads only if the cache does
        // not hold its lock while it notifies. One notice per insertion makes 4 * 100 * 8 = 3200.
        Cache::RetrieveFromCache(inKey);
        ++sNotices;
    });
    {
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 4; ++thread)
            threads.emplace_back([] {
                for (int pass = 0; pass < 100; ++pass)
                    Insert("abcdefgh");
            });
    }
    Cache::SetNotificationFunction(nullptr);
    EXPECT_EQ(sNotices, 4 * 100 * 8);
    EXPECT_EQ(GetLiveFrameCount(), 3);
}

TEST(StaticImages, AreSixDistinctOpaquePicturesAtAnySize)
{
    const auto load = [](std::uint32_t inNumber, int inWidth, int inHeight, PixelFormat inFormat) {
        return Korv::StaticImageFactory::LoadImageW(Korv::StaticImage{inNumber}, inWidth, inHeight, inFormat, kSquare,
                                                    kHigh);
    };
    for (std::uint32_t image = 1; image <= 6; ++image)
    {
        for (std::uint32_t other = 1; other < image; ++other)
            EXPECT_GT(LargestDifference(load(image, 96, 54, kBGRA), load(other, 96, 54, kBGRA)), 100);
        // The sides give 1 by 50, 3 by 48, 21 by 30 and 50 by 1, so very thin pictures must be
        // filled to their edges and stay opaque too.
        for (const int side : {1, 3, 21, 50})
            EXPECT_FALSE(Zeph_IsAlphaInUse(ReadPixels(load(image, side, 51 - side, kBGRA))));
        EXPECT_EQ(load(image, 5, 3, kPixelFormat_YUYV_422_8u_709)->GetPixelFormat(), kPixelFormat_YUYV_422_8u_709);
    }
    EXPECT_FALSE(load(7, 8, 8, kBGRA));
    EXPECT_FALSE(load(1, 0, 8, kBGRA));
}

MultiCamRenderParams Monitor(std::uint32_t inWidth, std::uint32_t inHeight)
{
    return {.mWidth = inWidth,
            .mHeight = inHeight,
            .mPixelAspectRatio = kSquare,
            .mPixelFormat = kBGRA,
            .mScaleX = 1,
            .mScaleY = 1};
}

TEST(MulticamMonitor, ShowsAGridWithTheSelectedCameraOutlinedAndBesideIt)
{
    const std::vector<VideoFrameRef> cameras{MakeFrame(8, 8, kWhite.WithAlpha(128)), MakeFrame(8, 8, kGreen), nullptr,
                                             MakeFrame(8, 8, kBlue)};
    // Four cameras make two by two cells of 20 by 10. The half-transparent white shows as grey
    // over black, and the null camera leaves its cell black. The outline lies on the edge of the
    // selected cell, so (39, 5) differs from green while the middle at (30, 5) does not.
    const VideoFrameRef grid = RenderMulticam(cameras, 1, false, false, Monitor(40, 20));
    EXPECT_TRUE(IsNear(ColorAt(grid, 0, 0), Grey(128)));
    EXPECT_EQ(ColorAt(grid, 30, 5), kGreen);
    EXPECT_EQ(ColorAt(grid, 10, 15), kBlack);
    EXPECT_EQ(ColorAt(grid, 39, 19), kBlue);
    EXPECT_NE(ColorAt(grid, 39, 5), kGreen);
    EXPECT_NE(ColorAt(grid, 39, 5), ColorAt(RenderMulticam(cameras, 1, false, true, Monitor(40, 20)), 39, 5));

    // With the program beside it, the grid shrinks to 20 by 10 on the left, centred in height from
    // y = 5 to 14, with cells of 10 by 5. So (15, 12) falls in the last camera's cell, and (30,
    // 12) in the selected camera on the right.
    const VideoFrameRef withProgram = RenderMulticam(cameras, 1, true, false, Monitor(40, 20));
    EXPECT_EQ(ColorAt(withProgram, 15, 12), kBlue);
    EXPECT_EQ(ColorAt(withProgram, 30, 12), kGreen);
    EXPECT_EQ(SelectedRenderParams(Monitor(40, 20), true, 4).mWidth, 20);
    EXPECT_EQ(UnSelectedRenderParams(Monitor(40, 20), true, 4).mScaleY, 0.25);
}

TEST(MulticamMonitor, WorksAtTinySizesWithAnyCountOfCameras)
{
    for (const std::uint32_t side : {1, 2, 3})
        for (const std::size_t count : {0, 1, 5, 30})
            for (const FieldType fieldType : {kFieldType_Progressive, kFieldType_LowerFirst})
            {
                MultiCamRenderParams params = Monitor(side, 4 - side);
                params.mFieldType = fieldType;
                const MultiCamRenderParams view = UnSelectedRenderParams(params, true, count);
                // Camera 4 is selected below whatever the count, so with none or one camera the
                // selection points past the end, and with five it is the last.
                const std::vector cameras(count, MakeFrame(view.mWidth, view.mHeight, kGreen));
                EXPECT_EQ(RenderMulticam(cameras, 4, true, true, params)->GetBounds(), Rect::OfSize(side, 4 - side));
            }
}

TEST(MulticamMonitor, ShowsAnOrdinaryItemAloneOrAsTheProgram)
{
    const Guid blackKey = Guid::CreateUnique();
    const VideoFrameRef frame = MakeFrame(8, 8, kGreen);
    // An item that already has the monitor's size and format is returned as the same frame, not as
    // a copy. Beside the empty grid it is halved to 4 by 4, at the right and centred in height.
    EXPECT_EQ(RenderNonMulticam({frame}, false, Monitor(8, 8), blackKey), frame);
    EXPECT_TRUE(Shows(RenderNonMulticam({frame}, true, Monitor(8, 8), blackKey),
                      [](int inX, int inY) { return inX >= 4 && inY >= 2 && inY < 6 ? kGreen : kBlack; }));

    // A missing item gives a transparent frame, which is stored under the given key. The cache is
    // cleared afterwards so that the frame does not stay alive into other tests.
    const VideoFrameRef black = RenderNonMulticam({nullptr}, false, Monitor(8, 8), blackKey);
    EXPECT_TRUE(Shows(black, kClear));
    EXPECT_EQ(Cache::RetrieveFromCache(blackKey), black);
    Cache::Clear();
}

} // namespace
} // namespace Testing
