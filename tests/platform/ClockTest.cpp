/*
 * Checks the replaceable global clock with a FakeClock behind it, and the SystemClock directly.
 * Pauses on the fake are added to its time and counted, so the first test waits for nothing.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, FakeClock_PauseAdvancesTimeWithoutSleeping)
{
    platform::FakeClock fake;
    platform::setClock(&fake);
    fake.set(100.0);
    platform::Attendo(0.02);
    platform::Attendo(2.0);
    EXPECT_DOUBLE_EQ(platform::clock().secondsSinceMidnight(), 102.02);
    EXPECT_EQ(fake.pauseCount(), 2);
    EXPECT_DOUBLE_EQ(fake.pausedSeconds(), 2.02);
    // The fake counts in millionths of a second: 102.02 s gives 102020000.
    EXPECT_EQ(platform::clock().counter(), 102020000);
    // The fake is a local, so the global must let go of it before the test returns.
    platform::setClock(nullptr);
}

TEST(Clock, SystemClock_PauseLastsAtLeastItsTime)
{
    platform::SystemClock real;
    const qint64 start = real.counter();
    real.pause(0.005);
    const double elapsed = double(real.counter() - start) / double(real.counterFrequency());
    EXPECT_GE(elapsed, 0.005);
    // A loose upper bound, since a busy machine may wake the thread late.
    EXPECT_LT(elapsed, 0.5);
    EXPECT_GE(real.secondsSinceMidnight(), 0.0);
    EXPECT_LT(real.secondsSinceMidnight(), 86400.0);
}
