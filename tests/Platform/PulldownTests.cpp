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

    // The fields of four film frames a, b, c, d in 3:2 are aa bb bc cd dd; each cadence starts the cycle one video
    // frame further on, at the first film frame that has both its fields there.
    const std::pair<PulldownCadence, std::vector<std::string>> cycles[] = {
        {kPulldownCadence_WWSSW, {"0", "1", "3 split", "4", "5"}},
        {kPulldownCadence_WSSWW, {"0", "2 split", "3", "4", "5"}},
        {kPulldownCadence_SSWWW, {"1 split", "2", "3", "4", "6 split"}},
        {kPulldownCadence_SWWWS, {"1", "2", "3", "5 split", "6"}},
        {kPulldownCadence_WWWSS, {"0", "1", "2", "4 split", "5"}}};
    for (const auto& [cadence, frames] : cycles)
        for (std::int64_t film = 0; film < std::ssize(frames); ++film)
            EXPECT_EQ(map(film, cadence), frames[film]) << "cadence " << cadence << ", film frame " << film;
    EXPECT_EQ(map(3, static_cast<PulldownCadence>(6)), "4");
}

} // namespace
} // namespace qelmediatypes
