#include "platform/ThreadNice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace kelvast::platform {
namespace {

TEST(ThreadNiceTest, LoweringWeighsOnlyTheCallingThreadAndNeverRaisesItAgain)
{
    const int before = ThreadNice::current();
    int lowered = -100;
    int kept = -100;
    bool firstDone = false;
    bool secondDone = false;
    std::thread([&] {
        firstDone = ThreadNice::lowerTo(before + 3);
        lowered = ThreadNice::current();
        // Asking for a higher weight leaves the thread where it is.
        secondDone = ThreadNice::lowerTo(before);
        kept = ThreadNice::current();
    }).join();
    EXPECT_TRUE(firstDone);
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(lowered, std::min(before + 3, 19));
    EXPECT_EQ(kept, lowered);
    EXPECT_EQ(ThreadNice::current(), before);
}

} // namespace
} // namespace kelvast::platform
