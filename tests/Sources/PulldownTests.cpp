/*
 * Turns telecined video at 29.97 frames a second back into film at 23.976 and reads the number
 * painted on each result. One test runs the stage, followed by scaling and time mixing, over
 * sizes, field orders, formats and cadences, and checks the prefetches against the source's reads.
 * The other follows one cadence to see which frames are rebuilt and which are handed on.
 */
#include "Sources/Chains.h"
#include "Support/Telecine.h"

namespace Korv
{
namespace
{

TEST(PulldownRemoval, GivesBackEveryFilmFrameOfEveryCadence)
{
    // Each size in its customary order, marked or not, and then marked with the other order.
    const std::tuple<std::uint32_t, FieldType, FieldType> videos[] = {
        {480, kLowerFirst, kLowerFirst},   {1080, kUpperFirst, kUpperFirst}, {480, kLowerFirst, kProgressive},
        {1080, kUpperFirst, kProgressive}, {480, kUpperFirst, kUpperFirst},  {1080, kLowerFirst, kLowerFirst}};
    // Film frames 0 to 8 cover two whole cadences, each four film frames in five video frames, and
    // one frame more.
    for (const auto& [lines, order, mark] : videos)
        for (const PixelFormat format : kFourAndPackedFormats)
            for (std::uint32_t phase = kPulldownCadence_WWSSW; phase <= kPulldownCadence_WWWSS; ++phase)
                for (std::int64_t film = 0; film < 9; ++film)
                {
                    SCOPED_TRACE(testing::Message() << lines << " lines in order " << order << " marked " << mark
                                                    << ", cadence " << phase << ", film frame " << film);
                    SourceScript script = MakeTelecineScript(PulldownCadence{phase}, order);
                    script.mHeight = lines;
                    script.mPixelFormat = format;
                    // Replaces only the declared type: with kProgressive the fields are still laid
                    // out in order, but the source no longer says so.
                    script.mFieldType = mark;
                    const auto source = CreateScriptedSource(script);
                    const auto stage = RemovePulldownFromSource(Read(source), script.mCadence);
                    const auto chain = TimeMixSource(ScaleAndPARCorrectSource(stage));
                    ASSERT_EQ(FrameRateOf(*chain), kFrameRate_Video23976);

                    // Film frames 0, 3 and 6 are rendered at 100 lines, so the rebuilt frame is
                    // scaled as well.
                    const CutlistRenderParams params = MakeParams(16, film % 3 ? lines : 100);
                    const FrameTime time = MakeFrameTime({film, kFrameRate_Video23976}, kFrameRate_Video2997, order);
                    ASSERT_EQ(ReadNumbers(Render(chain, time, params)), std::to_string(kFirstFilmNumber + film));
                    ASSERT_TRUE(PrefetchesWhatItRead(Prefetch(chain, time, params), source));
                }
}

TEST(PulldownRemoval, AWholeFilmFramePassesThroughAndASplitOneLeavesItsVideoFramesAlone)
{
    const auto reader = Read(MakeTelecineScript(kPulldownCadence_WWSSW, kLowerFirst));
    const auto stage = RemovePulldownFromSource(reader, kPulldownCadence_WWSSW);
    const auto film = [](std::int64_t inFrame) { return FrameTime::Progressive({inFrame, kFrameRate_Video23976}); };
    const auto video = [](std::int64_t inFrame) { return FrameTime::Progressive({inFrame, kFrameRate_Video2997}); };
    EXPECT_EQ(Render(stage, film(3)), Render(reader, video(4)));
    // Film frame 2 is split: its upper field lies in video frame 2 and its lower one in video
    // frame 3. The two reads below show that rebuilding it wrote into neither.
    EXPECT_EQ(ReadNumbers(Render(stage, film(2))), "12");
    EXPECT_EQ(ReadNumbers(Render(reader, video(2))), "12/11");
    EXPECT_EQ(ReadNumbers(Render(reader, video(3))), "13/12");
}

} // namespace
} // namespace Korv
