// The platform's 32-bit uptime wraps after about 49.7 days. Started just before the
// wrap, the applet keeps the rhythm of a run started at boot: its scenes switch at the
// same frames, and the block game's gravity keeps its pace.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BlockGameScene.h"
#include "FakePlatform.h"
#include "PlaylistCycle.h"
#include "Uptime.h"

namespace {

constexpr uint64_t kWrap = uint64_t{1} << 32;

// The switches of one playlist cycle and a little more, from this start uptime; a
// playlist that stalls ends at two cycles' worth of frames.
std::vector<uint64_t> SwitchFramesFrom(uint32_t startUptime)
{
    FakePlatform platform;
    platform.uptime = startUptime;
    PlaylistCycle cycle(platform);
    PlaylistCycle::Outcome outcome = cycle.Run(20000, PlaylistCycle::kScenes + 1);
    EXPECT_TRUE(outcome.started);
    return outcome.Switches();
}

struct WrapCase {
    const char* name;
    uint64_t msBeforeWrap;  // the start uptime is this far below 2^32
};

// Where the wrap falls: within the first ten seconds, on the first switch, inside the
// first flight, while the second scene rests (its deadline set before the wrap, due
// after it), while the camera flies back in; and half the range away, where a signed
// comparison would go wrong instead.
const WrapCase kWrapCases[] = {
    {"one_ms_before", 1},
    {"before_the_first_switch", 5000},
    {"on_the_first_switch", 10000},
    {"inside_the_first_flight", 18000},
    {"while_the_second_scene_rests", 40000},
    {"while_the_camera_flies_back_in", 100000},
    {"half_the_range_away", kWrap / 2 + 40000},
};

class PlaylistAcrossTheWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(PlaylistAcrossTheWrapTest, SwitchesAtTheFramesOfARunFromBoot)
{
    static const std::vector<uint64_t> fromBoot = SwitchFramesFrom(1000);
    ASSERT_EQ(fromBoot.size(), static_cast<size_t>(PlaylistCycle::kScenes + 1));
    const uint32_t start = static_cast<uint32_t>(kWrap - GetParam().msBeforeWrap);
    EXPECT_EQ(SwitchFramesFrom(start), fromBoot) << "started at uptime " << start;
}

INSTANTIATE_TEST_SUITE_P(Starts, PlaylistAcrossTheWrapTest, ::testing::ValuesIn(kWrapCases),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(UptimeIsPastTest, ComparesByTheWrappingDifference)
{
    struct Case {
        uint32_t now;
        uint32_t moment;
        bool past;
    } cases[] = {
        {10, 9, true},
        {10, 10, false},
        {9, 10, false},
        {0x00000005u, 0xFFFFFFF0u, true},   // the deadline was set before the wrap
        {0xFFFFFFF0u, 0x00000005u, false},  // ... and is not yet due just before it
        {0x80000010u, 0x7FFFFFF0u, true},
        {0x7FFFFFFFu, 0u, true},  // the longest a moment can lie behind
        {0x80000000u, 0u, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UptimeIsPast(c.now, c.moment), c.past) << std::hex << c.now << " after " << c.moment;
    }
}

TEST(BlockGameAcrossTheWrapTest, GravityWaitsForADeadlineSetBeforeTheWrap)
{
    FakePlatform platform;
    platform.uptime = 0xFFFFFF00u;
    BlockGameScene game(nullptr);
    ASSERT_TRUE(game.Init());
    game.selfPlay = false;
    const uint32_t due = game.nextDrop;
    ASSERT_EQ(due, 0xFFFFFF00u + 300);  // past the wrap
    const int row = game.piecePos.y;

    platform.uptime = 0xFFFFFFF0u;  // still before the deadline
    game.Draw();
    EXPECT_EQ(game.piecePos.y, row);
    EXPECT_EQ(game.nextDrop, due);

    platform.uptime = due + 1;
    game.Draw();
    EXPECT_EQ(game.piecePos.y, row - 1);
    EXPECT_EQ(game.nextDrop, due + 1 + 300);
    game.Release();
}

}  // namespace
