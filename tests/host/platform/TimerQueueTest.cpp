/*
 * Drives a TimerQueue on a virtual clock and records what is visible from inside each callback.
 * SetUp ties three records to Notify; a test arms some of them with delays, and each FireNext that
 * finds one due next runs Notify. Notify appends to four parallel vectors, so equal positions in
 * them describe the same firing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Clock.h"
#include "Shell.h"

namespace {

class TimerQueueTest : public ::testing::Test {
protected:
    // A record carries a single data pointer, so the probe bundles the fixture with the index of
    // its record.
    struct Probe {
        TimerQueueTest* test;
        int id;
    };

    static void Notify(void* data)
    {
        auto* probe = static_cast<Probe*>(data);
        probe->test->fired.push_back(probe->id);
        // Disarmed before the call: the record's cancel fields are already clear.
        PlatformCallback& record = probe->test->records[static_cast<size_t>(probe->id)];
        // Sampled inside the callback, because a look after FireNext returns could not tell
        // whether the fields were cleared before or after the call.
        probe->test->clearWhenFired.push_back(record.cancelFunction == nullptr && record.cancelData == nullptr);
        probe->test->uptimeWhenFired.push_back(probe->test->clock.NowMs());
        probe->test->firingWhenFired.push_back(probe->test->timers.Firing());
    }

    void SetUp() override
    {
        for (int id = 0; id < 3; ++id) {
            probes[id] = Probe{this, id};
            records[static_cast<size_t>(id)] = PlatformCallback{};
            records[static_cast<size_t>(id)].notifyFunction = &TimerQueueTest::Notify;
            records[static_cast<size_t>(id)].notifyData = &probes[id];
        }
    }

    // Members are initialised in declaration order, so the clock must stand before the queue built
    // on it. One presented frame advances it by 16 ms.
    Clock clock{ClockMode::Virtual, 16};
    TimerQueue timers{clock};
    Probe probes[3];
    // Sized once and not resized, so the record addresses given to Arm stay valid.
    std::vector<PlatformCallback> records = std::vector<PlatformCallback>(3);
    std::vector<int> fired;
    std::vector<bool> clearWhenFired;
    std::vector<uint64_t> uptimeWhenFired;
    std::vector<bool> firingWhenFired;
};

TEST_F(TimerQueueTest, ArmingSetsTheCancelFieldsAndFiringClearsThemFirst)
{
    ASSERT_TRUE(timers.Arm(0, &records[0]));
    EXPECT_NE(records[0].cancelFunction, nullptr);
    EXPECT_NE(records[0].cancelData, nullptr);
    EXPECT_FALSE(timers.Firing());
    ASSERT_TRUE(timers.FireNext());
    EXPECT_EQ(fired, std::vector<int>{0});
    EXPECT_EQ(clearWhenFired, std::vector<bool>{true});
    // Firing while its callback runs, and only then.
    EXPECT_EQ(firingWhenFired, std::vector<bool>{true});
    EXPECT_FALSE(timers.Firing());
    EXPECT_FALSE(timers.FireNext());
}

TEST_F(TimerQueueTest, TheCancelFunctionDisarmsAndClearsBothFields)
{
    timers.Arm(5, &records[0]);
    records[0].cancelFunction(&records[0]);
    EXPECT_EQ(records[0].cancelFunction, nullptr);
    EXPECT_EQ(records[0].cancelData, nullptr);
    EXPECT_TRUE(timers.Empty());
    EXPECT_FALSE(timers.FireNext());
    EXPECT_TRUE(fired.empty());
}

TEST_F(TimerQueueTest, ArmingAnArmedRecordMovesIt)
{
    timers.Arm(0, &records[0]);
    timers.Arm(10, &records[1]);
    // The second arming replaces the due time 0 with 20, so two entries remain and record 1, due
    // at 10, fires first.
    timers.Arm(20, &records[0]);
    EXPECT_EQ(timers.Size(), 2u);
    while (timers.FireNext()) {
    }
    EXPECT_EQ(fired, (std::vector<int>{1, 0}));
}

TEST_F(TimerQueueTest, FiresByDueTimeThenByArmingAndTheVirtualClockJumpsToTheDueTime)
{
    timers.Arm(30, &records[0]);
    timers.Arm(0, &records[1]);
    timers.Arm(0, &records[2]);
    while (timers.FireNext()) {
    }
    // Records 1 and 2 are both due at 0 and keep their arming order; record 0 follows once the
    // clock has jumped from 0 to 30.
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(uptimeWhenFired, (std::vector<uint64_t>{0, 0, 30}));
    EXPECT_EQ(clock.NowMs(), 30u);
}

TEST_F(TimerQueueTest, ANegativeDelayIsDueAtOnceAndANullRecordIsRefused)
{
    // Uptime is now 16, so a delay of -100 must fire at 16 and not at some earlier time.
    clock.FramePresented();
    timers.Arm(-100, &records[0]);
    ASSERT_TRUE(timers.FireNext());
    EXPECT_EQ(uptimeWhenFired, std::vector<uint64_t>{16});
    EXPECT_FALSE(timers.Arm(0, nullptr));
}

}  // namespace
