/*
 * Calls the host's clip, node, title and stock image suites and checks what comes back as text,
 * sizes or result codes. Scripted sources number their frames, so a test can tell from the picture
 * which source frame it got. Frames are fetched either by a direct render call or by a queued
 * request that answers through a callback. Tests that depend on timing swap in executors that run
 * only when told to, and so must run reading and answering in the right order.
 */
#include "SuiteFixture.h"

#include "KorvFoundation/Executors.h"
#include "KorvFoundation/StaticImageFactory.h"
#include "Support/Telecine.h"
#include "host/Y4M.h"

#include <filesystem>

namespace Testing
{
namespace
{

class ClipSuites : public SuiteFixture
{
protected:
    /// The frame's numbers, or the code that came in its place.
    std::string Read(WqClipID inClip, TickTime inTime, bool inRender = true,
                     const std::vector<WqClipFrameRequest>& inForms = {kClipForm})
    {
        // The suite takes the time by pointer, so the ticks need a variable that lives through the
        // call.
        const WqTime time = inTime.GetTicks();
        ZpixHandle frame = nullptr;
        const WqResult result = mClips.RenderFrame(inClip, &time, inForms.data(), inForms.size(), inRender, &frame);
        // The handle is used only on success. On failure the code becomes the result, so one
        // string comparison covers both outcomes.
        return result == kSuiteResult_Success ? ReadNumbers(TakeFrame(frame)) : Code(result);
    }

    // Fetches the frame by a queued request instead of a direct render call. NodeAnswer::Receive
    // gets the address of the local answer as its context, so the answer has to arrive before this
    // method returns. With no frame, the status given to the callback is turned into text just as
    // Read does it.
    std::string ReadThroughQueue(WqClipID inClip, TickTime inTime)
    {
        NodeAnswer answer;
        std::uint32_t request;
        EXPECT_EQ(
            mNodes.QueueMediaFrame(inClip, &kMediaForm, inTime.GetTicks(), NodeAnswer::Receive, &answer, &request),
            kSuiteResult_Success);
        return answer.GetFrame() ? ReadNumbers(answer.GetFrame()) : Code(answer.GetStatus());
    }

    // The prefix keeps a result code from passing for a frame number: frame 3 reads "3", whereas a
    // result of 3 would read "code 3".
    static std::string Code(WqResult inResult) { return "code " + std::to_string(inResult); }

    const std::string mNotAvailable = Code(kSuiteResult_FrameNotAvailable);
};

// Four videos, two field orders and three cadences make 24 clips. Eight film frames span two full
// pulldown cycles, because four film frames fill five video frames, so both whole and split film
// frames are met in both cycles.
TEST_F(ClipSuites, AClipWithPulldownIsReadAsWholeFilmFrames)
{
    // Standard and high definition, in a format of four channels and in a packed one.
    const std::pair<std::uint32_t, PixelFormat> videos[] = {{12, kPixelFormat_BGRA_4444_8u},
                                                            {12, kPixelFormat_UYVY_422_8u_601},
                                                            {1080, kPixelFormat_BGRA_4444_8u},
                                                            {1080, kPixelFormat_UYVY_422_8u_601}};
    for (const auto& [lines, format] : videos)
        for (const FieldType order : {kFieldType_UpperFirst, kFieldType_LowerFirst})
            for (const PulldownCadence cadence :
                 {kPulldownCadence_WWSSW, kPulldownCadence_SSWWW, kPulldownCadence_WWWSS})
            {
                SourceScript script = MakeTelecineScript(cadence, order);
                script.mHeight = lines;
                script.mPixelFormat = format;
                const WqClipID clip = RegisterClip(NumberedMedia(script, {.mRemovePulldown = true}));
                // Starts empty for each clip, so hashes have to differ between the film frames of
                // one clip but are not compared across clips.
                std::set<std::array<std::uint8_t, 16>> hashes;
                for (int film = 0; film < 8; ++film)
                {
                    SCOPED_TRACE(testing::Message() << lines << " lines, format " << format.mCode << ", order " << order
                                                    << ", cadence " << cadence << ", frame " << film);
                    const TickTime time(film, kFrameRate_Video23976);
                    EXPECT_EQ(ReadThroughQueue(clip, time), std::to_string(kFirstFilmNumber + film));
                    EXPECT_EQ(Read(clip, time), std::to_string(kFirstFilmNumber + film));

                    wqPluginID hash;
                    mNodes.GetMediaFrameHash(clip, &kMediaForm, time.GetTicks(), &hash);
                    // The insertion reports false for a hash already present, so two film frames
                    // sharing a hash fail here. The C array is copied into a std::array because a
                    // set cannot hold or compare raw arrays by value.
                    EXPECT_TRUE(hashes.insert(std::to_array(hash.mBytes)).second);
                }
            }
}

TEST_F(ClipSuites, AClipAtAnotherRateKeepsItsFrameNumbers)
{
    // The media is given 50 frames per second in place of the source's own rate. One second in is
    // therefore frame 50 and two seconds in is frame 100.
    const WqClipID clip = RegisterClip(NumberedMedia({}, {.mFrameRate = FrameRate::PerSecond(50)}));
    EXPECT_EQ(Read(clip, kTime_OneSecond), "50");
    EXPECT_EQ(ReadThroughQueue(clip, kTime_OneSecond * 2), "100");
}

// Rendering is switched off in these reads, so a frame can come only from what was read ahead.
TEST_F(ClipSuites, AFrameIsAtHandOnceItHasBeenReadAhead)
{
    // With a manual executor the read stays queued until RunAll, which makes the state before it
    // testable: the request has succeeded, yet the frame is still unavailable.
    ManualExecutor& reader = MakeManual(sVideoSourcePrefetcherQueue);
    const WqClipID clip = RegisterClip(NumberedMedia());
    const WqTime time = Ticks(3);
    EXPECT_EQ(mClips.InitiateAsyncRender(clip, &time, &kClipForm), kSuiteResult_Success);
    EXPECT_EQ(Read(clip, Frames(3), false), mNotAvailable);
    reader.RunAll();
    EXPECT_EQ(Read(clip, Frames(3), false), "3");
    // The first form could be met from the frame already read, yet one invalid pixel format
    // further down the list makes the whole request fail.
    EXPECT_EQ(Read(clip, Frames(3), false, {kClipForm, {kWqPixelFormat_Invalid, 16, 12}}),
              Code(kSuiteResult_UnsupportedFormat));
}

// Film frame 2 lies across two video frames, so one request to the suite becomes two starts at the
// source. The rows vary how the start ends and whether the import is pending. A plain failure is
// reported as pending while the import is, and as a failure otherwise.
TEST_F(ClipSuites, ASourceThatReadsAheadByItselfIsAskedForBothHalvesOfASplitFrame)
{
    const WqTime split = TickTime(2, kFrameRate_Video23976).GetTicks();
    // The unary plus promotes the code to a plain integer, which fixes the third element's type
    // for the rows below.
    for (const auto& [start, isPending, expected] : {std::tuple(kResultOK, false, +kSuiteResult_Success),
                                                     {kResultOutOfMemory, false, kSuiteResult_OutOfMemory},
                                                     {kResultFail, false, kSuiteResult_Failed},
                                                     {kResultFail, true, kSuiteResult_MediaPending}})
    {
        SourceScript script = MakeTelecineScript(kPulldownCadence_WWSSW, kFieldType_LowerFirst);
        script.mIsAsyncReader = true;
        script.mAsyncStartResult = start;
        // The test keeps its own reference to the source so that it can read the counters after
        // the suite calls.
        const ScriptedSourceRef source = CreateScriptedSource(script);
        const WqClipID clip =
            RegisterClip(Host::CreateMedia(source, {.mRemovePulldown = true, .mIsImportPending = isPending}));

        // Both begin at 0, so a query that writes nothing fails the check.
        std::int32_t supported = 0, available = 0;
        mClips.QueryAsyncReadSupport(clip, &supported, &available);
        EXPECT_TRUE(supported && available);
        EXPECT_EQ(mClips.InitiateAsyncRender(clip, &split, &kClipForm), expected);
        mClips.CancelAsyncRender(clip, &split, &kClipForm);
        // A failed start of the first half ends the attempt, so the second is not started and the
        // count stays at 1.
        EXPECT_EQ(source->mAsyncStarts, Failed(start) ? 1 : 2);
        // Cancelling reaches both halves, even when only one start was attempted.
        EXPECT_EQ(source->mAsyncCancels, 2);
    }
}

TEST_F(ClipSuites, ASplitFrameFailsOnceBothHalvesHaveArrivedWithoutWaitingForTheTimeOut)
{
    // Film frame 2 starts in the second field of video frame 2 and ends in the first field of video frame 3.
    const TickTime split(2, kFrameRate_Video23976);
    const ReportLog reports;
    // The clock stands still, so an answer cannot be the result of time running out.
    const StoppedClock stopped(std::chrono::seconds(0));
    ManualExecutor& reader = MakeManual(sVideoSourcePrefetcherQueue);
    ManualExecutor& answerer = MakeManual(sNormalPriorityRenderQueue);
    // Failing frame 2 and then frame 3 covers the loss of either half while the other one is read
    // normally.
    for (const std::int64_t failing : {2, 3})
    {
        SourceScript script = MakeTelecineScript(kPulldownCadence_WWSSW, kFieldType_LowerFirst);
        // Captures by copy, so the script keeps its own frame number and does not refer to the
        // loop variable.
        script.mOnRead = [=](std::int64_t inFrame) { return inFrame == failing ? kResultFail : kResultOK; };
        const WqClipID clip = RegisterClip(NumberedMedia(script, {.mRemovePulldown = true}));
        NodeAnswer answer;
        std::uint32_t request;
        ASSERT_EQ(mNodes.QueueMediaFrame(clip, &kMediaForm, split.GetTicks(), NodeAnswer::Receive, &answer, &request),
                  kSuiteResult_Success);
        // The order follows the request: the queue settles, the reads run, the queue settles again
        // with their results, and only then does the answering executor run. Running the answerer
        // earlier could leave the answer undelivered.
        SettleQueue();
        reader.RunAll();
        SettleQueue();
        answerer.RunAll();
        // Asserted before the status is looked at, since a request without an answer has no status
        // worth comparing.
        ASSERT_TRUE(answer.IsAnswered()) << "with video frame " << failing << " unread";
        EXPECT_EQ(answer.GetStatus(), kSuiteResult_NoFrameRendered);
    }
    // A source that fails to read a frame is an expected outcome here and must leave no report
    // behind.
    EXPECT_THAT(reports.GetReports(), IsEmpty());
}

// Sources without frame IDs stand for media that cannot be read ahead. The request itself is still
// accepted, and the failure arrives through the callback. No reading executor is run by hand,
// because the answer must not depend on a read.
TEST_F(ClipSuites, AQueuedFrameThatCannotBeReadAheadIsAnsweredWithoutWaitingForTheTimeOut)
{
    const ReportLog reports;
    const StoppedClock stopped(std::chrono::seconds(0));
    ManualExecutor& answerer = MakeManual(sNormalPriorityRenderQueue);
    SourceScript telecine = MakeTelecineScript(kPulldownCadence_WWSSW, kFieldType_LowerFirst);
    telecine.mHasFrameIDs = false;
    // A frame of its own, and a film frame split over two video frames.
    const std::pair<WqClipID, TickTime> frames[] = {
        {RegisterClip(NumberedMedia({.mHasFrameIDs = false})), Frames(3)},
        {RegisterClip(NumberedMedia(telecine, {.mRemovePulldown = true})), TickTime(2, kFrameRate_Video23976)}};
    for (const auto& [clip, time] : frames)
    {
        // A new answer for each clip keeps the first clip's reply from satisfying the second
        // check.
        NodeAnswer answer;
        std::uint32_t request;
        ASSERT_EQ(mNodes.QueueMediaFrame(clip, &kMediaForm, time.GetTicks(), NodeAnswer::Receive, &answer, &request),
                  kSuiteResult_Success);
        SettleQueue();
        answerer.RunAll();
        ASSERT_TRUE(answer.IsAnswered());
        EXPECT_EQ(answer.GetStatus(), kSuiteResult_NoFrameRendered) << "as when it timed out";
    }
    EXPECT_THAT(reports.GetReports(), IsEmpty());
}

TEST_F(ClipSuites, AQueuedMediaFrameIsAnsweredOnARenderThread)
{
    std::promise<bool> isOnRenderThread;
    // The suite takes a plain function pointer, to which only a lambda without captures converts.
    // The promise therefore travels through the context pointer.
    const auto receive = [](ZpixHandle inFrame, void* ioAnswer, WqResult) {
        TakeFrame(inFrame);
        // Setting the value comes last, because it releases the waiting test, which may then
        // destroy the promise.
        static_cast<std::promise<bool>*>(ioAnswer)->set_value(sNormalPriorityRenderQueue->IsCallingThreadOwn());
    };
    std::uint32_t request;
    ASSERT_EQ(mNodes.QueueMediaFrame(RegisterClip(NumberedMedia()), &kMediaForm, Ticks(3), receive, &isOnRenderThread,
                                     &request),
              kSuiteResult_Success);
    // Blocks until the callback has run, which also keeps the promise alive for it.
    EXPECT_TRUE(isOnRenderThread.get_future().get());
}

TEST_F(ClipSuites, ASourceThatHandsOverNothingIsAskedToDraw)
{
    // Makes a clip whose reads all end in the given result, to show how source results map to
    // suite codes.
    const auto failingWith = [&](Result inResult) {
        return RegisterClip(NumberedMedia({.mOnRead = [=](std::int64_t) { return inResult; }}));
    };
    const WqClipID title = RegisterClip(CreateTitleMedia(0, kBGRA));
    EXPECT_EQ(Read(title, Frames(4)), "4");
    // An empty list of forms is allowed: the title still draws, using a format it supports. The
    // next check shows that a title without formats then yields no frame.
    EXPECT_EQ(Read(title, Frames(5), true, {}), "5");
    EXPECT_EQ(Read(RegisterClip(CreateTitleMedia(0, {})), Frames(5), true, {}), mNotAvailable);
    // The source's codes for a missing frame and for pending media keep their meaning, while a
    // general failure becomes the suite's general failure. A pending import is reported as pending
    // even though the script sets no read failure.
    EXPECT_EQ(Read(failingWith(Quor::kSourceResult_FrameNotAvailable), {}), mNotAvailable);
    EXPECT_EQ(Read(failingWith(Quor::kSourceResult_MediaPending), {}), Code(kSuiteResult_MediaPending));
    EXPECT_EQ(Read(failingWith(kResultFail), {}), Code(kSuiteResult_Failed));
    EXPECT_EQ(Read(RegisterClip(NumberedMedia({}, {.mIsImportPending = true})), {}), Code(kSuiteResult_MediaPending));
}

// A source that refuses stream data offers no asynchronous reading. A whole frame and a split one
// fail to hash with different codes, but queued requests for them are both accepted and answered
// with no frame.
TEST_F(ClipSuites, ASourceThatCannotReadAheadHasNoMediaFrames)
{
    SourceScript telecine = MakeTelecineScript(kPulldownCadence_WWSSW, kFieldType_LowerFirst);
    telecine.mAcceptsStreamData = false;
    const WqClipID clip = RegisterClip(NumberedMedia(telecine, {.mRemovePulldown = true}));
    const TickTime split(2, kFrameRate_Video23976);
    const ReportLog quiet;

    // Begins at 1 so that the expected 0 has to be written by the call.
    std::int32_t supported = 1;
    wqPluginID hash;
    mNodes.QueryAsyncReadSupport(clip, &supported);
    EXPECT_EQ(supported, 0);
    EXPECT_EQ(mNodes.GetMediaFrameHash(clip, &kMediaForm, 0, &hash), kSuiteResult_InvalidParameter);
    EXPECT_EQ(mNodes.GetMediaFrameHash(clip, &kMediaForm, split.GetTicks(), &hash), kSuiteResult_Exception);
    EXPECT_EQ(ReadThroughQueue(clip, kTime_Zero), Code(kSuiteResult_NoFrameRendered));
    EXPECT_EQ(ReadThroughQueue(clip, split), Code(kSuiteResult_NoFrameRendered));
}

TEST_F(ClipSuites, TheSourceDescribesItsFrames)
{
    // Registers the media in a sequence of the given field order and returns the type reported for
    // the clip.
    const auto fieldTypeOf = [&](const Host::MediaRef& inMedia, FieldType inSequence) {
        // Any start other than 0 would do for the checks that expect 0: a call that writes nothing
        // cannot pass them.
        WqFieldType type = 9;
        mClips.GetClipFieldType(RegisterClip(inMedia, inSequence), &type);
        return type;
    };
    const SourceScript telecine = MakeTelecineScript(kPulldownCadence_WWSSW, kFieldType_LowerFirst);
    // The source's own order wins over the sequence's. Removing pulldown gives whole frames,
    // reported as 0. A source that leaves its order open takes the sequence's, and if that is open
    // too the result is again 0.
    EXPECT_EQ(fieldTypeOf(NumberedMedia(telecine), kFieldType_UpperFirst), kWqFieldType_LowerFirst);
    EXPECT_EQ(fieldTypeOf(NumberedMedia(telecine, {.mRemovePulldown = true}), kFieldType_UpperFirst), 0u);
    EXPECT_EQ(fieldTypeOf(NumberedMedia({.mFieldType = kFieldType_Any}), kFieldType_UpperFirst),
              kWqFieldType_UpperFirst);
    EXPECT_EQ(fieldTypeOf(NumberedMedia({.mFieldType = kFieldType_Any}), kFieldType_Any), 0u);

    std::int32_t sizes = 0;
    std::uint32_t width = 0, height = 0;
    // A source that lists no sizes still counts as having one, so index 0 must be valid and give
    // its full size.
    const WqClipID withoutSizes = RegisterClip(CreateTitleMedia(0, kBGRA));
    mClips.GetFrameSizeCount(withoutSizes, kSDKBGRA, &sizes);
    mClips.GetFrameSize(withoutSizes, kSDKBGRA, 0, &width, &height);
    EXPECT_EQ(std::tie(sizes, width, height), std::tuple(1, 16u, 12u));

    WqMediaFrameFormat format{};
    const WqClipID wide = RegisterClip(ColorMedia(kRed, {20, 10, kFrameRate_Video25, kFieldType_UpperFirst, {4, 3}}));
    mNodes.GetMediaFrameFormat(wide, 0, &kMediaForm, &format);
    // The cast compiles only if the structure is exactly as large as seven ints, and it compares
    // the fields in declaration order. The extra parentheses keep the comma in the template
    // arguments from splitting the macro's arguments.
    EXPECT_THAT((std::bit_cast<std::array<int, 7>>(format)),
                ElementsAre(kSDKBGRA, 20, 10, 4, 3, kWqFieldType_UpperFirst, kWqRenderQuality_High));
}

TEST_F(ClipSuites, APlugInIsOfferedTheSmallerSizesOfAProgressiveFileAndGetsEachOneThatItAsks)
{
    // Pictures 1 to 3 pixels wide reduce to one width at more than one size, and must still be read inside the frame.
    const std::string path = std::filesystem::temp_directory_path() / (Guid::CreateUnique().AsUTF8() + ".y4m");
    // Sizes are halved at most twice, rounding up: a height of 5 gives 3 and then 2, and a width
    // of 3 gives 2 and then 1. A width of 1 stays 1, so sizes may share a width and differ only in
    // height.
    const struct
    {
        std::uint32_t mWidth;
        std::uint32_t mHeight;
        FieldType mFieldType;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> mOffered;
    } cases[] = {
        {40, 24, kFieldType_Progressive, {{40, 24}, {20, 12}, {10, 6}}},
        {40, 24, kFieldType_UpperFirst, {{40, 24}}},
        {1, 5, kFieldType_Progressive, {{1, 5}, {1, 3}, {1, 2}}},
        {2, 5, kFieldType_Progressive, {{2, 5}, {1, 3}, {1, 2}}},
        {3, 5, kFieldType_Progressive, {{3, 5}, {2, 3}, {1, 2}}},
    };
    for (const auto& [width, height, fieldType, offered] : cases)
    {
        SCOPED_TRACE(testing::Message() << width << " × " << height << ", " << fieldType);
        // The cases share one path, so each writer replaces the previous case's file.
        Host::Y4MWriter writer(path, {width, height, kFrameRate_Video25, fieldType});
        writer.Write(MakeFrame(width, height, kRed));
        // The file has to be complete before it is opened for reading.
        writer.Close();
        const WqClipID clip = RegisterClip(Host::OpenY4M(path));
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;
        std::int32_t count = 0;
        mClips.GetFrameSizeCount(clip, kSDKBGRA, &count);
        for (std::int32_t i = 0; i < count; ++i)
        {
            // The binding refers to the new element itself, so the suite writes the size straight
            // into the vector.
            auto& [offeredWidth, offeredHeight] = sizes.emplace_back();
            mClips.GetFrameSize(clip, kSDKBGRA, i, &offeredWidth, &offeredHeight);
        }
        EXPECT_EQ(sizes, offered) << "halving an interlaced picture's height would mix its fields";

        for (const auto& [askedWidth, askedHeight] : sizes)
        {
            const WqTime time = 0;
            // This is the only form in the request, so no other size can stand in for the one
            // asked.
            const WqClipFrameRequest asked{kSDKBGRA, askedWidth, askedHeight};
            ZpixHandle handle = nullptr;
            ASSERT_EQ(mClips.RenderFrame(clip, &time, &asked, 1, true, &handle), kSuiteResult_Success);
            const VideoFrameRef frame = TakeFrame(handle);
            EXPECT_EQ(frame->GetBounds(), Rect::OfSize(askedWidth, askedHeight));
            EXPECT_TRUE(Shows(frame, kRed));
        }
    }
    std::filesystem::remove(path);
}

TEST_F(ClipSuites, ATitleDescribesAndDrawsItself)
{
    RollCrawlInfoRecord info{};
    // The bits are moved, not copied. The first three rows fix one bit each: 1 to 0x1, 2 to 0x8
    // and 4 to 0x2. The last row combines 2 and 8, giving 0x8 and 0x4, hence 0xC.
    for (const auto& [hostFlags, flags] : {std::pair(0b0001, 0x1u), {0b0010, 0x8u}, {0b0100, 0x2u}, {0b1010, 0xCu}})
    {
        mTitles.GetRollCrawlInfo(RegisterClip(CreateTitleMedia(hostFlags, {})), &info);
        EXPECT_EQ(info.mFlags, flags);
    }
    EXPECT_THAT(info.mValues, ElementsAre(1, 2, 3, 4, 5));

    // The order of the wanted formats decides. ARGB comes first but the title does not offer it,
    // so VUYA is taken, although the title lists BGRA ahead of it.
    const WqPixelFormat wanted[] = {kWqPixelFormat_ARGB_4444_8u, kSDKVUYA, kSDKBGRA};
    const WqClipID title = RegisterClip(CreateTitleMedia(0, {kPixelFormat_BGRA_4444_8u, kPixelFormat_VUYA_4444_8u}));
    ZpixHandle handle = nullptr;
    ASSERT_EQ(mTitles.RenderRollCrawlFrame(title, 42, 30, 20, wanted, 3, 1, 1, &handle), kSuiteResult_Success);
    const VideoFrameRef frame = TakeFrame(handle);
    EXPECT_EQ(ReadNumbers(frame), "42");
    EXPECT_EQ(frame->GetBounds(), Rect::OfSize(30, 20));
    EXPECT_EQ(frame->GetPixelFormat(), kPixelFormat_VUYA_4444_8u);
}

TEST_F(ClipSuites, StockImagesAreNumberedDifferentlyInTheSDK)
{
    // Types 1 to 4 map to the image two higher, and types 5 and 6 wrap round to images 1 and 2.
    for (const auto& [type, image] : {std::pair(1, 3), {2, 4}, {3, 5}, {4, 6}, {5, 1}, {6, 2}})
    {
        ZpixHandle handle = nullptr;
        mStock.GetStockImage(&handle, type, 96, 54, kSDKVUYA, 4, 3);
        // The same image is loaded directly with matching size, format and aspect ratio, so a
        // difference of 0 shows that the suite chose the right picture and changed nothing in it.
        const VideoFrameRef expected = StaticImageFactory::LoadImageW(
            StaticImage(image), 96, 54, kPixelFormat_VUYA_4444_8u, {4, 3}, kRenderQuality_High);
        EXPECT_EQ(LargestDifference(TakeFrame(handle), expected), 0) << type;
    }
}

} // namespace
} // namespace Testing
