// The finished screen's game time: whole minutes and seconds, cut (never rounded) from milliseconds.
#include <gtest/gtest.h>

#include "screens/screens.h"

namespace {

struct TimeCase {
    int64_t gameTimeMs;
    const char* shown;
};

class GameTimeText : public ::testing::TestWithParam<TimeCase> {};

TEST_P(GameTimeText, ShowsMinutesAndSeconds) { EXPECT_EQ(formatGameTime(GetParam().gameTimeMs), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(Table, GameTimeText,
                         ::testing::Values(TimeCase{0, "00:00"}, TimeCase{999, "00:00"},
                                           TimeCase{1999, "00:01"},  // seconds are cut, never carried
                                           TimeCase{59999, "00:59"}, TimeCase{61000, "01:01"},
                                           TimeCase{3599999, "59:59"}, TimeCase{3600000, "60:00"},
                                           TimeCase{5999999, "99:59"},
                                           // From 100 minutes on the minutes are shown in full.
                                           TimeCase{6000000, "100:00"}, TimeCase{6065000, "101:05"}));

}  // namespace
