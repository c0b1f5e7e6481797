#include "platform/FirstFrame.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>

namespace FirstFrame = kelvast::platform::FirstFrame;

TEST(FirstFrameTest, WorkRunsAtOnceWhileNoFrameIsAwaited)
{
    ASSERT_FALSE(FirstFrame::isAwaited());
    QObject context;
    int runs = 0;
    FirstFrame::afterward(&context, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(FirstFrameTest, WorkWaitsForTheFrameAndRunsInTheOrderHandedOver)
{
    QObject context;
    QStringList ran;
    FirstFrame::expect();
    EXPECT_TRUE(FirstFrame::isAwaited());
    FirstFrame::afterward(&context, [&] { ran << QStringLiteral("settings"); });
    FirstFrame::afterward(&context, [&] {
        ran << QStringLiteral("network");
        // Handed over while the waiting work runs: nothing waits any more.
        FirstFrame::afterward(&context, [&] { ran << QStringLiteral("inner"); });
    });
    EXPECT_TRUE(ran.isEmpty());
    FirstFrame::drawn();
    EXPECT_FALSE(FirstFrame::isAwaited());
    EXPECT_EQ(ran, (QStringList{QStringLiteral("settings"), QStringLiteral("network"), QStringLiteral("inner")}));
    FirstFrame::afterward(&context, [&] { ran << QStringLiteral("later"); });
    EXPECT_EQ(ran.size(), 4);
    // A second report of the frame runs nothing again.
    FirstFrame::drawn();
    EXPECT_EQ(ran.size(), 4);
}

TEST(FirstFrameTest, WorkWhoseContextIsGoneIsDropped)
{
    auto gone = std::make_unique<QObject>();
    QObject stays;
    int goneRuns = 0;
    int staysRuns = 0;
    FirstFrame::expect();
    FirstFrame::afterward(gone.get(), [&] { ++goneRuns; });
    FirstFrame::afterward(&stays, [&] { ++staysRuns; });
    FirstFrame::afterward(nullptr, [&] { ++staysRuns; });
    gone.reset();
    FirstFrame::drawn();
    EXPECT_EQ(goneRuns, 0);
    EXPECT_EQ(staysRuns, 1);
}
