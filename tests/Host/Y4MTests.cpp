/*
 * Checks how Y4M files are written, opened and read, from well-formed headers to damaged bytes.
 * The tests put a file at the fixture's one path, either as raw bytes through Open or with
 * Y4MWriter, which is closed before the file is opened, and then read frames from the medium's
 * video source or render them in a sequence. Reads that poll with OnlyIfAtHand show what is in the
 * cache without adding to it. A frame may come back before its pixels are made, so some failures
 * appear only when its pixels are read.
 */
#include "Korv/RenderResult.h"
#include "Nilo/VideoFrameManipulators.h"
#include "Support/Editing.h"
#include "Support/Reports.h"
#include "Support/Telecine.h"
#include "host/Y4M.h"

#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace Testing
{
namespace
{

// Gives each test a file path of its own and removes what is left there at the end. A test may
// write to the path repeatedly, as Open replaces the whole file.
class Y4M : public LibraryTest
{
protected:
    ~Y4M() override { std::filesystem::remove(mPath); }

    Host::MediaRef Open(const std::string& inBytes) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is opened for reading.
        std::ofstream(mPath, std::ios::binary) << inBytes;
        return Host::OpenY4M(mPath);
    }

    static Result Read(const Host::MediaRef& inMedia, std::int64_t inFrame, Tavi::VideoFrameRef& outFrame)
    {
        const Quor::VideoSourceRef source = Quor::GetVideoSource(Quor::VideoStreamRef(inMedia));
        // The frame number becomes a time in the source's own rate. It is not checked against the
        // length, so tests can ask before the first frame or after the last.
        return source->GetVideoFrame({{inFrame, source->GetFrameRate()}}, Quor::ReadMode::Read, outFrame);
    }

    // Drops the result. A failure can be told only by the frame, which starts out null.
    static Tavi::VideoFrameRef Read(const Host::MediaRef& inMedia, std::int64_t inFrame)
    {
        Tavi::VideoFrameRef frame;
        Read(inMedia, inFrame, frame);
        return frame;
    }

    /// The film frames whose two fields the video holds, by the numbers in its fields.
    static std::int64_t CountWholeFilmFrames(const Host::MediaRef& inTelecine, std::int64_t inVideoFrames)
    {
        std::map<double, int> fields;
        for (std::int64_t frame = 0; frame < inVideoFrames; ++frame)
        {
            const Tavi::VideoFrameRef video = Read(inTelecine, frame);
            ++fields[ReadNumber(video, kField_Upper)];
            ++fields[ReadNumber(video, kField_Lower)];
        }
        // Pulldown spreads a film frame over two or three fields. Two fields in a row are an upper
        // and a lower one, so two are enough, even if a third was cut off at an end of the video.
        return std::ranges::count_if(fields, [](const auto& inFilm) { return inFilm.second >= 2; });
    }

    const std::string mPath = std::filesystem::temp_directory_path() / (Guid::CreateUnique().AsUTF8() + ".y4m");
};

/// A 4:4:4 frame of one colour.
std::string FrameBytes(std::size_t inPixels, int inY, int inCb, int inCr, const std::string& inHeader = "FRAME\n")
{
    // The planes follow one another as Y, Cb and Cr, each with a sample per pixel. A different
    // frame line can be passed in to test how it is parsed.
    std::string bytes = inHeader;
    for (const int sample : {inY, inCb, inCr})
        bytes.append(inPixels, static_cast<char>(sample));
    return bytes;
}

TEST_F(Y4M, TheMatrixFollowsTheHeight)
{
    // These samples are red under BT.601, and those of the next line are red under BT.709. Both
    // files showing the same red puts the change of matrix between 576 and 577 lines.
    EXPECT_TRUE(Shows(Read(Open("YUV4MPEG2 W2 H576 F25:1 C444\n" + FrameBytes(2 * 576, 81, 90, 240)), 0), kRed));
    EXPECT_TRUE(Shows(Read(Open("YUV4MPEG2 W2 H577 F25:1 C444\n" + FrameBytes(2 * 577, 63, 102, 240)), 0), kRed));
}

TEST_F(Y4M, WhatIsWrittenPlaysBackFieldForField)
{
    using enum Host::ChromaSampling;
    for (const Host::ChromaSampling sampling : {k420, k422, k444})
    {
        // The width is odd, so at 4:2:0 and 4:2:2 the last chroma sample of a row serves a single
        // pixel. One field is blue in all three frames, so chroma that leaks between the fields
        // would show.
        const Host::VideoFormat format{15, 12, kFrameRate_Video2997, kFieldType_LowerFirst, {10, 11}};
        Host::Y4MWriter writer(mPath, format, sampling);
        for (const Color color : {kRed, kGreen, kWhite})
            writer.Write(MakeFrame(15, 12, Fields(color, kBlue)));
        // The file has to be closed before it is opened for reading in the next step.
        writer.Close();

        const auto media = Host::OpenY4M(mPath);
        EXPECT_EQ(media->GetDuration(), format.Frames(3));
        EXPECT_TRUE(Shows(RenderAt(Stack({{.mMedia = media, .mDuration = format.Frames(3)}}, format), 1),
                          Fields(kGreen, kBlue), 2));
    }
}

TEST_F(Y4M, FramesAreReadByPositionOnManyThreadsAndTheEndsHold)
{
    std::string bytes = "YUV4MPEG2 W4 H4 F25:1 C444 XCOMMENT\n";
    for (int frame = 0; frame < 50; ++frame)
        bytes += FrameBytes(16, 16 + frame * 4, 128, 128, frame % 3 ? "FRAME\n" : "FRAME Xlonger\n");
    const auto media = Open(bytes);
    std::vector<std::jthread> readers;
    for (int thread = 0; thread < 4; ++thread)
        readers.emplace_back([&, thread] {
            // Between them the four threads ask for each number from -8 to 57 once. Numbers below
            // 0 must show frame 0, and those above 49 must show frame 49.
            for (int frame = -8 + thread; frame < 58; frame += 4)
                EXPECT_TRUE(Shows(Read(media, frame), Grey(std::clamp(frame, 0, 49) * 4 * 255 / 219))) << frame;
        });
}

TEST_F(Y4M, PulldownIsRemovedInThePhaseGivenAtOpeningAndOnlyFromWholeFilmFrames)
{
    constexpr Host::VideoFormat kFilm{16, 12, kFrameRate_Video23976};
    // Five video frames hold ten fields, which carry four film frames. Trying the five phases with
    // lengths around ten frames cuts film frames at either end in different places.
    for (const PulldownCadence cadence : {kPulldownCadence_WWSSW, kPulldownCadence_WSSWW, kPulldownCadence_SSWWW,
                                          kPulldownCadence_SWWWS, kPulldownCadence_WWWSS})
        for (const std::int64_t videoFrames : {9, 10, 11, 12, 13})
        {
            SCOPED_TRACE(testing::Message() << "cadence " << cadence << ", " << videoFrames << " frames");
            const SourceScript telecine = MakeTelecineScript(cadence, kFieldType_UpperFirst);
            Host::Y4MWriter writer(mPath, {16, 12, kFrameRate_Video2997, kFieldType_UpperFirst},
                                   Host::ChromaSampling::k444);
            for (std::int64_t frame = 0; frame < videoFrames; ++frame)
            {
                const Tavi::VideoFrameRef video = MakeFrame(16, 12, kBlack);
                telecine.mPaint(video, frame);
                writer.Write(video);
            }
            writer.Close();

            // Opened first as plain video, so that the number of whole film frames is counted from
            // the fields themselves and not taken from the code that removes the pulldown.
            const std::int64_t whole = CountWholeFilmFrames(Host::OpenY4M(mPath), videoFrames);
            const auto media = Host::OpenY4M(mPath, {.mRemovePulldown = true, .mPulldownCadence = cadence});
            ASSERT_EQ(media->GetDuration(), kFilm.Frames(whole));

            // Each film frame shows one number on all its lines, the last one too.
            const auto sequence = Stack({{.mMedia = media, .mDuration = kFilm.Frames(whole)}}, kFilm);
            std::string expected;
            // The numbers have to run on without a gap from the first film frame, with no number
            // for a film frame that has lost a field it needs.
            for (std::int64_t film = 0; film < whole; ++film)
                expected += (film > 0 ? " " : "") + std::to_string(kFirstFilmNumber + film);
            EXPECT_EQ(PlayNumbers(sequence, whole), expected);
        }
}

TEST_F(Y4M, PulldownIsNotRemovedWithoutItsPhase)
{
    Host::Y4MWriter writer(mPath, {16, 12, kFrameRate_Video2997, kFieldType_UpperFirst});
    writer.Write(MakeFrame(16, 12, kBlack));
    writer.Close();
    // The phase is not guessed from the pictures: the opening fails, and the message names both
    // the file and the missing cadence.
    EXPECT_THAT([&] { Host::OpenY4M(mPath, {.mRemovePulldown = true}); },
                testing::ThrowsMessage<std::invalid_argument>(
                    testing::AllOf(testing::HasSubstr(mPath), testing::HasSubstr("cadence"))));
    // Generated media refuse removal without a cadence as well. The options after that name a
    // cadence other than the script's and do not set mRemovePulldown, which is refused too.
    EXPECT_THROW(NumberedMedia({}, {.mRemovePulldown = true}), std::invalid_argument);
    EXPECT_THROW(NumberedMedia(MakeTelecineScript(kPulldownCadence_WSSWW, kFieldType_UpperFirst),
                               {.mPulldownCadence = kPulldownCadence_SSWWW}),
                 std::invalid_argument);
}

/// Colours that stay inside the gamut, where it does not matter whether samples are averaged before or after they are
/// converted.
Color Softly(int inX, int inY)
{
    // Over 40 × 24 pixels red stays within 60 to 177, green within 98 to 190 and blue within 80 to
    // 139.
    return {60 + inX * 3, 190 - inY * 4, 80 + inX * inY % 60};
}

constexpr Rect kWhole = Rect::OfSize(40, 24), kHalf = Rect::OfSize(20, 12), kQuarter = Rect::OfSize(10, 6);

// Leaves the time at its default, which suits the files of a single frame that it is used with.
Quor::SourceFrameRequest AskFor(const Rect& inBounds)
{
    return {.mFormat = {.mPixelFormat = kPixelFormat_BGRA_4444_8u, .mBounds = inBounds}};
}

TEST_F(Y4M, AProgressiveFileIsReadAtAHalfOrAQuarterOfItsSizeAsTheLibraryWouldScaleItAndEachSizeIsCachedApart)
{
    using enum Host::ChromaSampling;
    const struct
    {
        Host::ChromaSampling mSampling;
        FieldType mFieldType;
        Rect mAsked;
        Rect mDelivered;
    } cases[] = {
        {k420, kFieldType_Progressive, kHalf, kHalf},
        {k420, kFieldType_Progressive, kQuarter, kQuarter},
        {k420, kFieldType_Progressive, Rect::OfSize(30, 18), kWhole},
        {k420, kFieldType_Progressive, kWhole, kWhole},
        {k422, kFieldType_Progressive, kHalf, kHalf},
        {k444, kFieldType_Progressive, kQuarter, kQuarter},
        {k420, kFieldType_UpperFirst, kHalf, kWhole},
    };
    for (const auto& test : cases)
    {
        // The difference of the pointers is the index of the case.
        SCOPED_TRACE(testing::Message() << &test - cases);
        Host::Y4MWriter writer(mPath, {40, 24, kFrameRate_Video25, test.mFieldType}, test.mSampling);
        writer.Write(MakeFrame(40, 24, Softly));
        writer.Close();
        const Quor::VideoSourceRef source = Quor::GetVideoSource(Quor::VideoStreamRef(Host::OpenY4M(mPath)));
        EXPECT_EQ(source->GetFrameSizeCount(kPixelFormat_BGRA_4444_8u), IsInterlaced(test.mFieldType) ? 1u : 3u);

        Quor::SourceFrameRequest asked = AskFor(test.mAsked);
        // Replaces the bounds asked for with those that the source will deliver. The read below is
        // made with the bounds as settled here.
        source->GetFormatDescription({}, asked.mFormat, {});
        EXPECT_EQ(asked.mFormat.mBounds, test.mDelivered);
        Tavi::VideoFrameRef frame, whole;
        ASSERT_EQ(source->GetVideoFrame(asked, Quor::ReadMode::Read, frame), kResultOK);
        ASSERT_EQ(frame->GetBounds(), test.mDelivered);
        // The poll must come before the whole frame is read. It may succeed only where the frame
        // just delivered was the whole one.
        EXPECT_EQ(source->GetVideoFrame(AskFor(kWhole), Quor::ReadMode::OnlyIfAtHand, whole) == kResultOK,
                  test.mDelivered == kWhole)
            << "a frame of one size is not served for another";

        ASSERT_EQ(source->GetVideoFrame(AskFor(kWhole), Quor::ReadMode::Read, whole), kResultOK);
        Tavi::VideoFrameRef scaled;
        ASSERT_EQ(Nilo::CreateVideoFrame(scaled, kPixelFormat_BGRA_4444_8u, test.mDelivered.Width(),
                                         test.mDelivered.Height(), kPixelAspectRatio_Square),
                  kResultOK);
        // The reference for a reduced read is the whole frame scaled by the library at high
        // quality. A difference of up to 2 is allowed, since one path reduces samples before their
        // conversion and the other after it.
        ASSERT_EQ(Nilo::VideoFrameManipulators::CopyFrameWithFields(whole, scaled, kRenderQuality_High,
                                                                    kFieldType_Progressive),
                  kResultOK);
        EXPECT_LE(LargestDifference(frame, scaled), 2);
    }
}

/// A frame whose pixels are not made yet, as a drawing makes its rows: a few at a time from any row, whatever group of
/// rows a reduced pixel or an interlaced picture's chroma takes, each as the whole picture has it. A frame that was
/// made already, as one of a size that two reductions share, is not counted.
void ExpectRowsMadeAFewAtATime(const Tavi::VideoFrameRef& inFrame, const Zeph_ConstImage& inWhole, int& ioCounted)
{
    // Without a maker of rows the frame's pixels exist already, and there is nothing to compare
    // here.
    const Nilo::PixelsToDraw toDraw = Nilo::ReadPixelsToDraw(inFrame);
    if (!toDraw.mRows)
        return;
    ++ioCounted;
    const std::size_t rowBytes = Zeph_BytesOfPixels(inWhole.mFormat, inWhole.mWidth);
    for (const int count : {1, 3, 16})
    {
        std::vector<std::uint8_t> made(rowBytes * count);
        for (int top = 0; top < inWhole.mHeight; top += count)
        {
            // The rows are packed without gaps, and the last group is cut at the bottom: at 150
            // rows in groups of 16, the one from row 144 has 6.
            const Zeph_Image rows{made.data(), std::ptrdiff_t(rowBytes), inWhole.mWidth,
                                  std::min(count, inWhole.mHeight - top), inWhole.mFormat};
            toDraw.mRows->MakeRows(top, rows);
            for (int y = 0; y < rows.mHeight; ++y)
                ASSERT_EQ(std::memcmp(rows.Row(y), inWhole.Row(top + y), rowBytes), 0)
                    << "row " << top + y << " made " << count << " at a time";
        }
    }
}

TEST_F(Y4M, AFrameIsReadInBandsOfRowsThatMeetWithoutASeamAndAtEachSizeThatItOffers)
{
    // Taller than a band of rows and not a whole number of them, with odd sides that reduced pixels reach past. At
    // widths of 1 and 2 reductions give one width, and the last band of 2 rows gives one height at a half and a
    // quarter.
    constexpr int kHeight = 150;
    // The fixed seed gives the same samples in each run, so a failure can be repeated.
    std::mt19937 random(7);
    int unmade = 0;
    const struct
    {
        const char* mSampling;
        int mShiftX;
        int mShiftY;
        FieldType mFieldType;
    } cases[] = {{"420", 1, 1, kFieldType_Progressive},
                 {"422", 1, 0, kFieldType_Progressive},
                 {"444", 0, 0, kFieldType_Progressive},
                 {"420", 1, 1, kFieldType_UpperFirst}};
    for (const auto& [sampling, shiftX, shiftY, fieldType] : cases)
        for (const auto& [width, height] : {std::pair{37, kHeight},
                                            {37, kHeight - 19},
                                            {1, 5},
                                            {2, 5},
                                            {3, 5},
                                            {1, kHeight - 20},
                                            {2, kHeight - 20},
                                            {3, kHeight - 20},
                                            {2, 2}})
        {
            const std::size_t lumaSize = std::size_t(width) * height;
            // Odd sides round up: at 4:2:0 a picture 37 wide has 19 chroma samples in a row, and
            // one 5 high has 3 rows of them.
            const std::size_t chromaSize = std::size_t((width + shiftX) >> shiftX) * ((height + shiftY) >> shiftY);
            std::string samples(lumaSize + 2 * chromaSize, '\0');
            std::ranges::generate(samples, [&] { return static_cast<char>(random()); });
            const bool isInterlaced = IsInterlaced(fieldType);
            const auto media = Open("YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F25:1 I" +
                                    (isInterlaced ? "t" : "p") + " C" + sampling + "\nFRAME\n" + samples);
            const Quor::VideoSourceRef source = Quor::GetVideoSource(Quor::VideoStreamRef(media));
            const auto* const bytes = reinterpret_cast<const std::uint8_t*>(samples.data());
            // The planes point into the sample string, so the string has to live until the
            // conversions below are done.
            const Zeph_PlanarImage planes{.mY = bytes,
                                          .mCb = bytes + lumaSize,
                                          .mCr = bytes + lumaSize + chromaSize,
                                          .mWidth = width,
                                          .mHeight = height,
                                          .mChromaShiftX = shiftX,
                                          .mChromaShiftY = shiftY,
                                          .mInterlaced = isInterlaced};
            for (const int reduction : {1, 2, 4})
            {
                SCOPED_TRACE(testing::Message() << sampling << ", " << fieldType << ", " << width << " × " << height
                                                << ", reduced by " << reduction);
                // Rounds up, so that a rest of pixels still gets one: 37 reduced by 4 is 10, and 5
                // reduced by 2 is 3.
                const Rect size =
                    Rect::OfSize((width + reduction - 1) / reduction, (height + reduction - 1) / reduction);
                Quor::SourceFrameRequest asked = AskFor(size);
                source->GetFormatDescription({}, asked.mFormat, {});
                // An interlaced medium answers a reduced size with its whole one. That size was
                // already compared at a reduction of 1.
                if (asked.mFormat.mBounds != size)
                {
                    EXPECT_TRUE(isInterlaced) << "only an interlaced medium keeps one size";
                    continue;
                }
                Tavi::VideoFrameRef read, expected;
                ASSERT_EQ(source->GetVideoFrame(asked, Quor::ReadMode::Read, read), kResultOK);
                ASSERT_EQ(Nilo::CreateVideoFrame(expected, kPixelFormat_BGRA_4444_8u, size.Width(), size.Height(),
                                                 kPixelAspectRatio_Square),
                          kResultOK);
                ASSERT_EQ(Zeph_ConvertPlanar(planes, Nilo::WritePixels(expected)), kResultOK);
                // Has to come before the comparison of whole frames. Once the pixels have been
                // read they are made, and no rows are left to be drawn.
                ExpectRowsMadeAFewAtATime(read, Nilo::ReadPixels(expected), unmade);
                EXPECT_EQ(LargestDifference(read, expected), 0);
            }
        }
    // Makes sure that the check of single rows really ran. The progressive files give 81 reads and
    // the interlaced ones 9. A picture of 2 × 2 is 1 × 1 at both reductions, which takes off one
    // for each of three samplings and leaves 87 at most.
    EXPECT_GE(unmade, 80) << "frames read with their pixels left to be made";
}

TEST_F(Y4M, AReducedRenderTakesTheReducedFrameAsItIsUnlessFieldsMustBeTakenApart)
{
    const struct
    {
        FieldType mStored;
        // Without a value the field type stored in the file holds.
        std::optional<FieldType> mInterpretedAs;
        bool mReadsReduced;
    } cases[] = {
        {kFieldType_Progressive, std::nullopt, true},
        {kFieldType_LowerFirst, std::nullopt, false},
        {kFieldType_Progressive, kFieldType_UpperFirst, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(testing::Message() << &test - cases);
        Host::Y4MWriter writer(mPath, {40, 24, kFrameRate_Video25, test.mStored});
        writer.Write(MakeFrame(40, 24, Softly));
        writer.Close();
        const Host::MediaRef media = Host::OpenY4M(mPath, {.mFieldType = test.mInterpretedAs});
        Korv::CutlistRenderParams params = ParamsFor(Stack({{.mMedia = media, .mDuration = Frames(1)}}, {40, 24}), 0);
        // The output and the scale are halved together, so the picture fills the smaller frame
        // exactly and a reduced frame fits it pixel for pixel.
        params.mWidth = kHalf.Width();
        params.mHeight = kHalf.Height();
        params.mScaleX = params.mScaleY = 0.5;
        const Tavi::VideoFrameRef rendered = RenderWith(params);
        ASSERT_TRUE(rendered);
        EXPECT_EQ(rendered->GetBounds(), kHalf);

        const Quor::VideoSourceRef source = Quor::GetVideoSource(Quor::VideoStreamRef(media));
        Tavi::VideoFrameRef read;
        // The render went through the cache of this medium, so polling it tells which size was
        // read. The whole frame must be there just when fields had to be taken apart.
        EXPECT_EQ(source->GetVideoFrame(AskFor(kWhole), Quor::ReadMode::OnlyIfAtHand, read) == kResultOK,
                  !test.mReadsReduced);
        if (test.mReadsReduced)
        {
            ASSERT_EQ(source->GetVideoFrame(AskFor(kHalf), Quor::ReadMode::OnlyIfAtHand, read), kResultOK);
            EXPECT_EQ(LargestDifference(rendered, read), 0) << "the reduced frame is not scaled again";
        }
    }
}

TEST_F(Y4M, AMissingFileIsOfflineAndWhatIsNoFileIsRefusedAsWhatItIs)
{
    // Nothing has been written to the path yet. A missing file still opens as a medium, only an
    // offline one, whereas the directory and the pipe below make the opening throw.
    EXPECT_EQ(Quor::MediaRef(Host::OpenY4M(mPath))->GetOnlineState(), Quor::kOnlineState_Offline);
    const std::string directory = std::filesystem::temp_directory_path();
    EXPECT_THAT([&] { Host::OpenY4M(directory); }, testing::ThrowsMessage<std::runtime_error>(testing::StrEq(
                                                       directory + ": a directory, not a regular file")));
    // Opening a pipe to read it can wait for a writer that never comes, so the kind of file has to
    // be known before that.
    ASSERT_EQ(mkfifo(mPath.c_str(), 0600), 0);
    EXPECT_THAT([&] { Host::OpenY4M(mPath); },
                testing::ThrowsMessage<std::runtime_error>(testing::StrEq(mPath + ": a pipe, not a regular file")));
}

/// One frame of 2 × 2 samples after the header's tags.
std::string WithTags(const std::string& inTags)
{
    return "YUV4MPEG2 W2 H2 C444 " + inTags + "\n" + FrameBytes(4, 81, 90, 240);
}

TEST_F(Y4M, AHeaderAtTheLimitsIsReadAndOnePastThemIsRefusedWithWhatItSays)
{
    EXPECT_TRUE(Shows(Read(Open(WithTags("F999:1 XCOLORRANGE=LIMITED")), 0), kRed));
    // The limit is on the value of the ratio and not on its terms: 999999:1000 is 999.999 and
    // passes, while 30000:30 is 1000 and is refused.
    EXPECT_TRUE(Shows(Read(Open(WithTags("F999999:1000")), 0), kRed));
    const std::pair<std::string, std::string> cases[] = {
        {"F1000:1", "the frame rate 1000:1 is not"},
        {"F30000:30", "the frame rate 30000:30 is not"},
        {"F4000000000:1", "the frame rate 4000000000:1 is not"},
        {"F25:1 XCOLORRANGE=FULL", "the samples are of full range"},
        {"F25:1 XCOLORRANGE=PC", "the colour range PC is not"},
    };
    for (const auto& [tags, reason] : cases)
        EXPECT_THAT([&] { Open(WithTags(tags)); },
                    testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(mPath + ": " + reason)))
            << tags;
}

TEST_F(Y4M, AFrameLineIsHeldToTheHeadersRuleAndMayOnlySayWhatTheHeaderSays)
{
    struct Case
    {
        // The tags go into the header, and the second line stands before the second frame. Frames
        // count from 0, so a refused second line is reported as frame 1, whereas a refused header
        // names no frame.
        std::string mTags, mSecondLine, mReason; ///< No reason: the file is read.
    };
    const Case cases[] = {
        {"F25:1 It", "FRAME It XCOLORRANGE=LIMITED Xcomment\n", ""},
        {"F25:1 XCOLORRANGE=FULL", "FRAME\n", "the samples are of full range"},
        {"F25:1", "FRAME XCOLORRANGE=FULL\n", "frame 1: the samples are of full range"},
        {"F25:1", "FRAME XCOLORRANGE=PC\n", "frame 1: the colour range PC is not"},
        {"F25:1 It", "FRAME Itpp\n", "frame 1: the interlacing tpp is not"},
        {"F25:1", "FRAME C420\n", "frame 1 says C420, which differs from the header"},
        {"F25:1", "FRAME F30:1\n", "frame 1 says F30:1"},
    };
    for (const auto& [tags, secondLine, reason] : cases)
    {
        SCOPED_TRACE(tags + " / " + secondLine);
        const std::string bytes = WithTags(tags) + FrameBytes(4, 81, 90, 240, secondLine);
        // Whole, cut short or with only its line left, the second frame is held to the rule when the file is opened.
        for (const std::size_t cut : {std::size_t{0}, std::size_t{1}, 3 * std::size_t{4}})
            if (reason.empty())
                EXPECT_TRUE(Shows(Read(Open(bytes.substr(0, bytes.size() - cut)), 0), kRed));
            else
                EXPECT_THAT([&] { Open(bytes.substr(0, bytes.size() - cut)); },
                            testing::ThrowsMessage<std::runtime_error>(testing::HasSubstr(mPath + ": " + reason)));
    }
}

TEST_F(Y4M, ABadHeaderIsRefusedWithItsReason)
{
    const std::pair<std::string, const char*> cases[] = {
        {"", "not a YUV4MPEG2"},
        {"YUV4MPEG2 W2 H2 F25:1" + std::string(5000, ' '), "not a YUV4MPEG2"},
        {"YUV4MPEG2 W2 F25:1\nFRAME\n", "lacks"},
        {"YUV4MPEG2 W-2 H2 F25:1\nFRAME\n", "width"},
        {"YUV4MPEG2 W2 H4000000000 F25:1\nFRAME\n", "height"},
        {"YUV4MPEG2 W2 H2 F25:0\nFRAME\n", "frame rate"},
        {"YUV4MPEG2 W2 H2 F25:1 A4000000000:1\nFRAME\n", "aspect ratio"},
        {"YUV4MPEG2 W2 H2 F25:1 Im\nFRAME\n", "interlacing"},
        {"YUV4MPEG2 W2 H2 F25:1 C420p10\nFRAME\n", "the samples have 10 bits"},
        {"YUV4MPEG2 W2 H2 F25:1 Cmono\nFRAME\n", "the chroma format mono is not"},
        {"YUV4MPEG2 W2 H2 F25:1\n", "no frames"},
        {"YUV4MPEG2 W16384 H16384 F25:1\nFRAME\n", "the file holds"},
        {"YUV4MPEG2 W2 H2 F25:1 C444\n" + FrameBytes(4, 1, 2, 3, "FRAMEJUNK\n"), "frame marker"},
        {"YUV4MPEG2 W2 H2 F25:1 C444\n" + FrameBytes(4, 1, 2, 3) + FrameBytes(4, 1, 2, 3, "FRAMES\n"), "frame marker"},
        {"YUV4MPEG2 W3 H3 F25:1 C444\n" + FrameBytes(4, 1, 2, 3) + FrameBytes(4, 1, 2, 3) + FrameBytes(4, 1, 2, 3),
         "frame marker"},
    };
    for (const auto& [bytes, reason] : cases)
        EXPECT_THAT([&] { Open(bytes); }, testing::ThrowsMessage<std::runtime_error>(
                                              testing::AllOf(testing::HasSubstr(mPath), testing::HasSubstr(reason))));
}

TEST_F(Y4M, AFrameThatIsCutShortFailsItsReadAndIsReportedByFileAndNumber)
{
    const std::string whole =
        "YUV4MPEG2 W16 H12 F25:1 C444\n" + FrameBytes(192, 235, 128, 128) + FrameBytes(192, 16, 128, 128);
    const std::size_t samples = 3 * 192;
    // The cuts take the last sample, all samples of the second frame, or those and half of its
    // frame line. In each case the file still opens and its first frame still plays.
    for (const std::size_t cut : {std::size_t{1}, samples, samples + 3})
    {
        SCOPED_TRACE(testing::Message() << "cut by " << cut);
        const auto sequence = Stack({{.mMedia = Open(whole.substr(0, whole.size() - cut)), .mDuration = Frames(2)}});
        EXPECT_TRUE(Shows(RenderAt(sequence, 0), kWhite));

        // The log is set up before the render whose reports it is to hold. The failure must reach
        // the caller as an exception and also be reported with the file as its subject.
        const ReportLog log;
        EXPECT_THROW(RenderAt(sequence, 1), Korv::RenderRequestException);
        EXPECT_THAT(log.GetReports(),
                    testing::Contains(testing::AllOf(
                        testing::Field(&qelcore::debug::Report::mSubject, mPath),
                        testing::Field(&qelcore::debug::Report::mMessage, testing::HasSubstr("frame 1 ")))));
    }

    // A file that shrinks after it was opened ends the read of the frame that it cuts, and says how much was there.
    const auto media = Open(whole);
    // All 192 luma samples and 184 of the 192 Cb samples stay, so the report has to say 376.
    constexpr std::size_t kKept = 192 + 184;
    std::filesystem::resize_file(mPath, whole.size() - samples + kKept);
    const ReportLog log;
    Tavi::VideoFrameRef frame;
    EXPECT_EQ(Read(media, 1, frame), Quor::kSourceResult_FrameNotAvailable);
    EXPECT_THAT(log.GetReports(),
                testing::Contains(testing::Field(&qelcore::debug::Report::mMessage,
                                                 testing::HasSubstr("with " + std::to_string(kKept) + " of"))));

    // A frame read before the file shrank keeps its samples in the file until its pixels are made, and fails then,
    // as a read that names the file and the frame.
    const auto early = Open(whole);
    // This read succeeds because it does not yet need the samples. Taking away one byte is then
    // enough to make the pixels fail.
    ASSERT_EQ(Read(early, 1, frame), kResultOK);
    std::filesystem::resize_file(mPath, whole.size() - 1);
    EXPECT_THAT([&] { Nilo::ReadPixels(frame); }, testing::ThrowsMessage<std::runtime_error>(testing::AllOf(
                                                      testing::HasSubstr(mPath), testing::HasSubstr("frame 1 "))));
}

TEST_F(Y4M, ADamagedFileIsRefusedOrReadButNeverCrashes)
{
    // At 5 × 3 and 4:2:0 a frame has 15 luma samples and two chroma planes of 3 × 2, which makes
    // 27. FrameBytes gives just that many with 3 runs of 9.
    const std::string sound = "YUV4MPEG2 W5 H3 F25:1 It A1:1 C420\n" + FrameBytes(9, 1, 2, 3) + FrameBytes(9, 4, 5, 6);
    std::mt19937 random(1);
    const ReportLog quietReports;
    int readable = 0;
    for (int round = 0; round < 500; ++round)
    {
        std::string bytes = sound;
        // Two bytes are overwritten per round, with digits, separators, a line end or 0xFF, so
        // that sizes and rates change and tags split or join. The literal has 11 characters, and
        // its closing zero is not drawn.
        for (int i = 0; i < 2; ++i)
            bytes[random() % bytes.size()] = "0123459 :\n\xFF"[random() % 11];
        try
        {
            readable += static_cast<bool>(Read(Open(bytes), 1));
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_THAT(error.what(), testing::HasSubstr(mPath));
        }
    }
    // If no damaged file could be read, the rounds would have tested refusals alone.
    EXPECT_GT(readable, 0);
}

} // namespace
} // namespace Testing
