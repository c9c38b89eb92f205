#include "qelmediatypes/Pulldown.h"

#include <gtest/gtest.h>

namespace qelmediatypes
{
namespace
{

TEST(Pulldown, TheCycleRepeatsOnBothSidesOfZeroAndNoCadenceMapsNothing)
{
    const auto map = [](std::int64_t inFilmFrame, PulldownCadence inCadence) {
        bool isSplit = true;
        const TickTime late = TickTime(inFilmFrame + 1, kFrameRate_Video23976) - kTime_OneTick;
        const TickTime time = MapPulldownFrameTo2997Frame(late, kFrameRate_Video2997, inCadence, isSplit);
        return std::to_string(time.ToFrame64(kFrameRate_Video2997)) + (isSplit ? " split" : "");
    };
    EXPECT_EQ(map(2, kPulldownCadence_WWSSW), "3 split");
    EXPECT_EQ(map(4002, kPulldownCadence_WWSSW), "5003 split");
    EXPECT_EQ(map(-2, kPulldownCadence_WWSSW), "-2 split");
    EXPECT_EQ(map(-1, kPulldownCadence_WWSSW), "-1");
    EXPECT_EQ(map(3, kPulldownCadence_None), "4");
    EXPECT_EQ(map(3, static_cast<PulldownCadence>(6)), "4");
}

} // namespace
} // namespace qelmediatypes
