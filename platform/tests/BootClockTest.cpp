#include "platform/BootClock.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(BootClockTest, CountsForwardFromBoot)
{
    const double first = kelvast::platform::BootClock::seconds();
    timespec pause{0, 20'000'000};
    ::nanosleep(&pause, nullptr);
    const double second = kelvast::platform::BootClock::seconds();
    EXPECT_GT(first, 0);
    EXPECT_GE(second - first, 0.019);
}
