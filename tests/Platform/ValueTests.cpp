/*
 * Checks plain values and small services one at a time: GUIDs, text, shared strings, tick times,
 * frame rates, pixel formats, time transforms, sample weights, keyframe codes, locks and messages.
 * The tests compare results with numbers written out by hand, so a change of rounding, of order or
 * of a stored code shows up here. State that outlives a test is put back or disposed of by the
 * test itself: the global locale is restored, and the message station is disposed of. The lock and
 * the shared strings are also tried from a second thread, which is joined before the test ends.
 */
#include "Korv/CutlistRenderParams.h"
#include "OLT/CriticalSection.h"
#include "OLT/Messaging.h"
#include "Quor/MultiTimeTransform.h"
#include "Tavi/Keyframe.h"
#include "Tavi/SampleWeights.h"
#include "Ulvane/SDKConversions.h"
#include "qelcore/StringStream.h"
#include "qelcore/Text.h"

#include <gmock/gmock.h>

#include <thread>

namespace
{

using namespace Tavi::Vocabulary;
using OLT::ImmutableString;

TEST(Guid, ReadsAndWritesItsText)
{
    // Braces and upper case are accepted on the way in, but the text written out has no braces and
    // is in lower case.
    const Guid guid("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_EQ(guid.AsUTF8(), "00112233-4455-6677-8899-aabbccddeeff");
    // The bytes follow the order of the text. A Windows GUID structure copied from memory would
    // instead start 33 22 11 00, because its first three fields are little-endian.
    const Guid::Bytes inOrder{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(guid.GuidToBytes(), inOrder);
    Korv::wqPluginID pluginID{};
    Korv::GuidToPluginID(guid, &pluginID);
    EXPECT_TRUE(std::ranges::equal(pluginID.mBytes, inOrder));
    EXPECT_EQ(Guid::FromBytes(guid.GuidToBytes()), guid);
    // In turn: nothing, a lone brace, one digit too few, a plus sign where the fourth dash belongs
    // (number parsers take it as a sign), and a letter that is no hexadecimal digit. Each gives
    // the null GUID.
    for (const char* malformed : {"", "{", "00112233-4455-6677-8899-AABBCCDDEEF",
                                  "00112233-4455-6677-8899+AABBCCDDEEFF", "g0112233-4455-6677-8899-AABBCCDDEEFF"})
        EXPECT_TRUE(Guid(malformed).IsNull()) << malformed;
}

TEST(CriticalSection, IsTakenAgainByItsHolderAndKeptFromOthers)
{
    OLT::CriticalSection section;
    std::atomic<bool> isTakenByOther = false;
    // Declared outside the locked scope, because a jthread joins when it is destroyed. Joining
    // while this thread still held the section would wait forever.
    std::jthread other;
    {
        const OLT::CriticalSectionLock outer(section, "ValueTests::Outer");
        {
            const OLT::CriticalSectionLock inner(section, "ValueTests::Inner");
            other = std::jthread([&] {
                const OLT::CriticalSectionLock lock(section, "ValueTests::Other");
                isTakenByOther = true;
            });
        }
        // The inner lock is gone by now, so this also checks that releasing one of two nested
        // locks does not free the section.
        EXPECT_FALSE(isTakenByOther) << "the outer lock still holds";
    }
    // The other thread can finish only after the outer lock has been released, and the join makes
    // its write to the flag certain to have happened.
    other.join();
    EXPECT_TRUE(isTakenByOther);
}

TEST(Text, ConvertsBothWaysAndReplacesWhatIsMalformed)
{
    using namespace qelcore::utility;
    // One character for each length of UTF-8, from one byte to four. The last lies beyond U+FFFF
    // and so takes a surrogate pair in UTF-16.
    EXPECT_EQ(UTF8to16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC"), u"a\u00E9\u20AC\U0001F3AC");
    EXPECT_EQ(UTF16to8(u"a\u00E9\u20AC\U0001F3AC"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC");
    // A continuation byte alone, a three-byte sequence cut short, an overlong zero, an encoded
    // surrogate and a value above U+10FFFF. Each gives one replacement character for the whole
    // sequence, not one for each byte.
    for (const char* malformed : {"\x80", "\xE2\x82", "\xC0\x80", "\xED\xA0\x80", "\xF7\xBF\xBF\xBF"})
        EXPECT_EQ(UTF8to16(malformed), u"\uFFFD");
    // A high surrogate without its partner is replaced and the letter after it is kept. The
    // expected literal is in two pieces because the letter a would otherwise be read as a further
    // digit of the hexadecimal escape.
    EXPECT_EQ(UTF16to8(std::u16string{0xD83C, u'a'}), "\xEF\xBF\xBD"
                                                      "a");
}

TEST(Text, NumbersIgnoreTheHostsLocale)
{
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet and deletes it. Streams take the global locale when they are
    // constructed, so an ordinary one made here would write 1,5.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    EXPECT_EQ((qelcore::oUTF8StringStream() << 1.5).str(), "1.5");
    std::locale::global(previous);
}

TEST(ImmutableString, EqualTextsAreOneWhileThreadsMakeAndDropThem)
{
    // Both strings of each comparison are temporaries, so the text keeps going out of use on one
    // thread while the other asks for it again.
    const auto work = [] {
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(ImmutableString::CreateDynamic("text"), ImmutableString::CreateDynamic("text"));
    };
    const std::jthread other(work);
    work();
    EXPECT_EQ(ImmutableString::CreateDynamic("kept"), ImmutableString::CreateStatic("kept"));
    EXPECT_EQ(ImmutableString::CreateStatic(""), ImmutableString());
}

TEST(TickTime, RoundsDownAndSaturates)
{
    const FrameRate rate = kFrameRate_Video25;
    // One tick before zero belongs to frame -1. Division that truncates towards zero would put it
    // in frame 0.
    EXPECT_EQ((-kTime_OneTick).ToFrame64(rate), -1);
    EXPECT_EQ((-kTime_OneTick).AlignToFrame(rate), TickTime(-1, rate));
    // A time that already lies on a frame stays there, so aligning twice changes nothing.
    EXPECT_EQ(TickTime(-1, rate).AlignToFrame(rate), TickTime(-1, rate));
    EXPECT_EQ((-kTime_OneTick).AlignToFrameCeil(rate), kTime_Zero);
    EXPECT_EQ(kTime_OneTick.AlignToFrameCeil(rate), TickTime(1, rate));
    // A double has 53 significant bits, too few for every 64-bit count of ticks, yet a factor of
    // 1.0 must not cost a single tick.
    EXPECT_EQ((kTime_Max - kTime_OneTick) * 1.0, kTime_Max - kTime_OneTick);
    // 3.5 ticks become 3.
    EXPECT_EQ(TickTime::TicksToTime(5) * 0.7, TickTime::TicksToTime(3));

    // Sums, products, negations and frame numbers that leave the 64-bit range stop at its end
    // instead of wrapping round. In the last entry the inner sum stops at the low end, and
    // negating that stops at the high end.
    const TickTime most = TickTime::TicksToTime(std::numeric_limits<std::int64_t>::max());
    for (const TickTime time :
         {most + most, most * 2, most * 1e300, -kTime_Invalid, TickTime(most.GetTicks(), rate), -(-most - most)})
        EXPECT_EQ(time, most);
    // Not a number has no nearest tick, so the product is defined as zero.
    EXPECT_EQ(most * std::nan(""), kTime_Zero);
}

TEST(FrameRate, ComparesAsARateAndSurvivesHavingNoFrames)
{
    // A default rate is distinct from the zero rate and sorts below it.
    EXPECT_TRUE(FrameRate() < kFrameRate_Zero && kFrameRate_Zero < kFrameRate_Video25 &&
                kFrameRate_Video25 < kFrameRate_Video1000);
    // Exact as a fraction: 30000/1001 * 4 / 5 is 24000/1001. A rate kept as a rounded decimal
    // might not compare equal.
    EXPECT_EQ(kFrameRate_Video2997 * 4 / 5, kFrameRate_Video23976);
    EXPECT_EQ(kFrameRate_Video25 * 0, kFrameRate_Zero);
    // Neither rate has a frame duration to divide by. Times fall into frame 0, and the frame time
    // is progressive although upper field first is asked for.
    for (const FrameRate rate : {FrameRate(), kFrameRate_Zero})
    {
        EXPECT_EQ(rate * 2, rate);
        EXPECT_EQ(kTime_OneSecond.ToFrame64(rate), 0);
        EXPECT_TRUE(Korv::MakeFrameTime(kTime_OneSecond, rate, kFieldType_UpperFirst).IsProgressive());
    }
}

TEST(PixelFormat, TheCodeAndThePropertiesWordAreThoseOfTheTable)
{
    // Written out bit by bit from the table that plug-ins rely on.
    constexpr std::uint32_t kReal = 0x40000, kStraight = 0x80, k422 = 0xC00, kFloat32 = 0xA | 0x10;
    // The packing codes sit in the four bits from bit 14, just under kReal. UYVY in 601 thus comes
    // to 0x40000 | 0x24000 | 0xC00 | 0x1, which is 0x64C01.
    constexpr std::uint32_t kUYVY = 9 << 14, kYUYV = 10 << 14, kV210 = 12 << 14, kYUV = 0x1, k709 = 0x20;
    const std::pair<PixelFormat, std::uint32_t> words[] = {
        {kPixelFormat_BGRA_4444_8u, kReal | kStraight},
        {kPixelFormat_BGRA_4444_16u, kReal | kStraight | 0x4},
        {kPixelFormat_BGRA_4444_32f, kReal | kStraight | kFloat32},
        {kPixelFormat_ARGB_4444_8u, kReal | kStraight | 0x40},
        {kPixelFormat_ARGB_4444_16u, kReal | kStraight | 0x40 | 0x4},
        {kPixelFormat_VUYA_4444_8u, kReal | kStraight | kYUV},
        {kPixelFormat_VUYA_4444_8u_709, kReal | kStraight | kYUV | k709},
        {kPixelFormat_VUYA_4444_16u, kReal | kStraight | kYUV | 0x4},
        {kPixelFormat_VUYA_4444_32f, kReal | kStraight | kYUV | kFloat32},
        {kPixelFormat_VUYA_4444_32f_709, kReal | kStraight | kYUV | k709 | kFloat32},
        {kPixelFormat_BGRP_4444_32f_Linear, kReal | 0x100 | 0x1000 | kFloat32},
        {kPixelFormat_UYVY_422_8u_601, kReal | kUYVY | k422 | kYUV},
        {kPixelFormat_UYVY_422_8u_709, kReal | kUYVY | k422 | kYUV | k709},
        {kPixelFormat_YUYV_422_8u_601, kReal | kYUYV | k422 | kYUV},
        {kPixelFormat_YUYV_422_8u_709, kReal | kYUYV | k422 | kYUV | k709},
        {kPixelFormat_V210_422_10u_601, kReal | kV210 | k422 | kYUV | 0x2},
        {kPixelFormat_V210_422_10u_709, kReal | kV210 | k422 | kYUV | k709 | 0x2}};
    // A format added to the known ones without a row here fails at this line.
    ASSERT_EQ(std::size(words), GetKnownPixelFormats().size());
    for (const auto& [format, word] : words)
        EXPECT_EQ(format.mProperties, word) << std::hex << format.mCode;
    // The first letter goes into the lowest byte, so the code reads bgra in the memory of a
    // little-endian machine.
    EXPECT_EQ(kPixelFormat_BGRA_4444_8u.mCode, 'b' | 'g' << 8 | 'r' << 16 | 'a' << 24);
    EXPECT_EQ(kPixelFormat_Any.mProperties, 0u);
    EXPECT_FALSE(kPixelFormat_Invalid.IsUncompressed());
}

TEST(PixelFormat, TheNearestIsTheCurrentThenTheWantedThenTheLeastLossy)
{
    constexpr auto bgra = kPixelFormat_BGRA_4444_8u, deep = kPixelFormat_BGRA_4444_32f,
                   vuya = kPixelFormat_VUYA_4444_8u, packed = kPixelFormat_UYVY_422_8u_601;
    // The current format wins if it is allowed, even by Any; then the wanted one, wherever it
    // stands in the list. An empty list allows the wanted format. Otherwise, full chroma beats
    // subsampled chroma, and 32 bits beat 8 for a 16-bit source. Any with no valid current format
    // ends at 8-bit BGRA.
    const struct
    {
        PixelFormat mWanted;
        PixelFormat mCurrent;
        PixelFormatList mAllowed;
        PixelFormat mChosen;
    } cases[] = {{bgra, vuya, {bgra, vuya}, vuya},
                 {bgra, vuya, {kPixelFormat_Any}, vuya},
                 {bgra, vuya, {deep, bgra}, bgra},
                 {bgra, vuya, {}, bgra},
                 {bgra, bgra, {packed, vuya}, vuya},
                 {kPixelFormat_BGRA_4444_16u, kPixelFormat_ARGB_4444_16u, {bgra, deep}, deep},
                 {kPixelFormat_Any, kPixelFormat_Invalid, {}, bgra}};
    for (const auto& [wanted, current, allowed, chosen] : cases)
        EXPECT_EQ(SelectNearestPixelFormat({wanted}, current, allowed, kRenderQuality_High, false), chosen);

    // Unpacking keeps the colour matrix, 601 or 709, but not always the depth: 10-bit V210 becomes
    // 8-bit VUYA even at high quality.
    const std::pair<PixelFormat, PixelFormat> unpacked[] = {
        {kPixelFormat_BGRA_4444_16u, kPixelFormat_BGRA_4444_16u},
        {kPixelFormat_UYVY_422_8u_709, kPixelFormat_VUYA_4444_8u_709},
        {packed, vuya},
        {kPixelFormat_V210_422_10u_709, kPixelFormat_VUYA_4444_8u_709},
        {kPixelFormat_Any, bgra}};
    for (const auto& [format, chosen] : unpacked)
        EXPECT_EQ(Select4444PixelFormat(format, kRenderQuality_High), chosen);
}

TEST(TimeTransform, HoldsItsBoundsAndAppliesItsPiecesInTheOrderAdded)
{
    const auto ticks = TickTime::TicksToTime;
    // The scale applies before the offset, and the bounds to the result: 5 * 2 + 10 is 20, 30 * 2
    // + 10 is 70 and is held at 50, and -20 * 2 + 10 is -30 and is held at 0.
    const Tavi::TimeTransformRef linear = Tavi::CreateTimeTransform(ticks(10), 2, kTime_Zero, ticks(50));
    EXPECT_EQ(linear->TransformTime(ticks(5)), ticks(20));
    EXPECT_EQ(linear->TransformTime(ticks(30)), ticks(50));
    EXPECT_EQ(linear->TransformTime(ticks(-20)), kTime_Zero);

    const auto chain = OLT::Create<Quor::MultiTimeTransform>();
    chain->AddTimeTransform(Tavi::CreateTimeTransform(ticks(10), 1, kTime_Min, kTime_Max));
    chain->AddTimeTransform(Tavi::CreateTimeTransform(kTime_Zero, 3, kTime_Min, kTime_Max));
    EXPECT_EQ(chain->TransformTime(ticks(1)), ticks(33)) << "(1 + 10) * 3, not 1 * 3 + 10";
}

TEST(SampleWeights, FollowTheFieldsOverlapsAndExactTimes)
{
    const FrameRate rate = kFrameRate_Video25;
    const TickTime frame(1, rate), field = TickTime(1, rate * 2);
    // Equal times at speed -0.5 give each field half a frame, so the sign of the speed drops out.
    // Below, times one field apart at speed 2 give the lower field two fields.
    const auto progressive = Tavi::CalculateDurationsInMediaTime(kFrameRate_Video2997, rate, {frame, frame}, -0.5);
    EXPECT_EQ(progressive.mSample, TickTime(1, kFrameRate_Video2997));
    EXPECT_EQ(progressive.mUpper, frame * 0.5);
    EXPECT_EQ(progressive.mLower, frame * 0.5);
    EXPECT_EQ(Tavi::CalculateDurationsInMediaTime(rate, rate, {frame, frame + field}, 2).mLower, field * 2);

    Korv::WeightedSampleList samples;
    // From 0.5 to 2.25 the range covers half of frame 0, all of frame 1 and a quarter of frame 2.
    // The weights are these overlaps in frames and add up to 1.75, so they are not scaled to 1.
    Tavi::GetWeightedSamplesForRange({frame * 0.5, frame * 2.25}, rate, kField_Lower, samples);
    EXPECT_EQ(samples,
              (Korv::WeightedSampleList{
                  {{kTime_Zero, kField_Lower}, 0.5}, {{frame, kField_Lower}, 1.0}, {{frame * 2, kField_Lower}, 0.25}}));

    // A time exactly on a frame has that frame on both sides; one tick later the frame after it is
    // the next one.
    EXPECT_EQ(Tavi::GetSamplesAroundTime(frame * 3, rate).mBefore, frame * 3);
    EXPECT_EQ(Tavi::GetSamplesAroundTime(frame * 3, rate).mAfter, frame * 3);
    EXPECT_EQ(Tavi::GetSamplesAroundTime(frame * 3 + kTime_OneTick, rate).mAfter, frame * 4);
}

TEST(Keyframe, EachClassHasItsCode)
{
    // The codes are compared as plain numbers, so renumbering a class fails here even if the code
    // still compiles.
    EXPECT_THAT((std::vector{Tavi::Keyframe<char>().GetType(), Tavi::Keyframe<double>().GetType(),
                             Tavi::Keyframe<std::u16string>().GetType(), Tavi::ArbKeyframe().GetType(),
                             Tavi::PointKeyframe().GetType()}),
                testing::ElementsAre(1, 10, 11, 14, 15));
}

struct NumberMessage : OLT::MessageImpl<NumberMessage>
{
    explicit NumberMessage(int inNumber) : mNumber(inNumber) {}
    int mNumber;
};

// A second class of message, for which As<NumberMessage>() gives null and the listener notes -1.
struct OtherMessage : OLT::MessageImpl<OtherMessage>
{
};

TEST(Messages, WaitForThePumpAndAreDroppedWithTheirStation)
{
    using OLT::StationUtils;
    const ImmutableString station = OLT::StationRegistry::RegisterUniqueStation();
    EXPECT_EQ(Guid(station.View()).AsUTF8(), station.View());
    // Posted while nobody listens. The listener below exists by the time of the pump, yet 0 is
    // never heard.
    StationUtils::PostMessageToUIThread(station, NumberMessage(0));

    // Declared before the listener, whose callback refers to it, and so destroyed after it.
    std::vector<int> heard;
    const OLT::StationListener listener(station, [&](const OLT::Message& inMessage) {
        heard.push_back(inMessage.As<NumberMessage>() ? inMessage.As<NumberMessage>()->mNumber : -1);
    });
    StationUtils::PostMessageToUIThread(station, NumberMessage(1));
    StationUtils::PostMessageToUIThread(station, OtherMessage());
    // Posting only queues; the callback runs inside PumpMessages.
    EXPECT_TRUE(heard.empty());
    StationUtils::PumpMessages();

    StationUtils::PostMessageToUIThread(station, NumberMessage(2));
    // Disposing of the station drops the 2 that is still queued for it, so the second pump
    // delivers nothing.
    OLT::StationRegistry::DisposeStation(station);
    StationUtils::PumpMessages();
    EXPECT_THAT(heard, testing::ElementsAre(1, -1));
}

} // namespace
