#include "Korv/CutlistRenderParams.h"
#include "OLT/Messaging.h"
#include "Tavi/Keyframe.h"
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
    const Guid guid("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_EQ(guid.AsUTF8(), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_EQ(guid.GuidToBytes()[1], 0x11);
    EXPECT_EQ(Guid::FromBytes(guid.GuidToBytes()), guid);
    for (const char* malformed : {"", "{", "00112233-4455-6677-8899-AABBCCDDEEF",
                                  "00112233-4455-6677-8899+AABBCCDDEEFF", "g0112233-4455-6677-8899-AABBCCDDEEFF"})
        EXPECT_TRUE(Guid(malformed).IsNull()) << malformed;
}

TEST(Text, ConvertsBothWaysAndReplacesWhatIsMalformed)
{
    using namespace qelcore::utility;
    EXPECT_EQ(UTF8to16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC"), u"a\u00E9\u20AC\U0001F3AC");
    EXPECT_EQ(UTF16to8(u"a\u00E9\u20AC\U0001F3AC"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAC");
    for (const char* malformed : {"\x80", "\xE2\x82", "\xC0\x80", "\xED\xA0\x80", "\xF7\xBF\xBF\xBF"})
        EXPECT_EQ(UTF8to16(malformed), u"\uFFFD");
    EXPECT_EQ(UTF16to8(std::u16string{0xD83C, u'a'}), "\xEF\xBF\xBD"
                                                      "a");
}

TEST(Text, NumbersIgnoreTheHostsLocale)
{
    struct Comma : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
    };
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    EXPECT_EQ((qelcore::oUTF8StringStream() << 1.5).str(), "1.5");
    std::locale::global(previous);
}

TEST(ImmutableString, EqualTextsAreOneWhileThreadsMakeAndDropThem)
{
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
    EXPECT_EQ((-kTime_OneTick).ToFrame64(rate), -1);
    EXPECT_EQ((-kTime_OneTick).AlignToFrameCeil(rate), kTime_Zero);
    EXPECT_EQ(kTime_OneTick.AlignToFrameCeil(rate), TickTime(1, rate));
    EXPECT_EQ((kTime_Max - kTime_OneTick) * 1.0, kTime_Max - kTime_OneTick);
    EXPECT_EQ(TickTime::TicksToTime(5) * 0.7, TickTime::TicksToTime(3));

    const TickTime most = TickTime::TicksToTime(std::numeric_limits<std::int64_t>::max());
    for (const TickTime time :
         {most + most, most * 2, most * 1e300, -kTime_Invalid, TickTime(most.GetTicks(), rate), -(-most - most)})
        EXPECT_EQ(time, most);
    EXPECT_EQ(most * std::nan(""), kTime_Zero);
}

TEST(FrameRate, ComparesAsARateAndSurvivesHavingNoFrames)
{
    EXPECT_TRUE(FrameRate() < kFrameRate_Zero && kFrameRate_Zero < kFrameRate_Video25 &&
                kFrameRate_Video25 < kFrameRate_Video1000);
    EXPECT_EQ(kFrameRate_Video2997 * 4 / 5, kFrameRate_Video23976);
    EXPECT_EQ(kFrameRate_Video25 * 0, kFrameRate_Zero);
    for (const FrameRate rate : {FrameRate(), kFrameRate_Zero})
    {
        EXPECT_EQ(rate * 2, rate);
        EXPECT_EQ(kTime_OneSecond.ToFrame64(rate), 0);
        EXPECT_TRUE(Korv::MakeFrameTime(kTime_OneSecond, rate, kFieldType_UpperFirst).IsProgressive());
    }
}

TEST(PixelFormat, TheNearestIsTheCurrentThenTheWantedThenTheLeastLossy)
{
    constexpr auto bgra = kPixelFormat_BGRA_4444_8u, deep = kPixelFormat_BGRA_4444_32f,
                   vuya = kPixelFormat_VUYA_4444_8u, packed = kPixelFormat_UYVY_422_8u_601;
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
}

TEST(Keyframe, EachClassHasItsCode)
{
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

struct OtherMessage : OLT::MessageImpl<OtherMessage>
{
};

TEST(Messages, WaitForThePumpAndAreDroppedWithTheirStation)
{
    using OLT::StationUtils;
    const ImmutableString station = OLT::StationRegistry::RegisterUniqueStation();
    StationUtils::PostMessageToUIThread(station, NumberMessage(0));

    std::vector<int> heard;
    const OLT::StationListener listener(station, [&](const OLT::Message& inMessage) {
        heard.push_back(inMessage.As<NumberMessage>() ? inMessage.As<NumberMessage>()->mNumber : -1);
    });
    StationUtils::PostMessageToUIThread(station, NumberMessage(1));
    StationUtils::PostMessageToUIThread(station, OtherMessage());
    EXPECT_TRUE(heard.empty());
    StationUtils::PumpMessages();

    StationUtils::PostMessageToUIThread(station, NumberMessage(2));
    OLT::StationRegistry::DisposeStation(station);
    StationUtils::PumpMessages();
    EXPECT_THAT(heard, testing::ElementsAre(1, -1));
}

} // namespace
