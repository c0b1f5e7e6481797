#include "platform/LauncherEntry.h"
#include "testsupport/LauncherListener.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

#include <cmath>
#include <limits>

using kelvast::platform::LauncherEntry;

TEST(LauncherEntryTest, TheApplicationUriNamesTheDesktopFile)
{
    EXPECT_EQ(LauncherEntry::applicationUri(QStringLiteral("quorvel")),
              QStringLiteral("application://quorvel.desktop"));
    EXPECT_EQ(LauncherEntry::applicationUri(QStringLiteral("quorvel.desktop")),
              QStringLiteral("application://quorvel.desktop"));
}

TEST(LauncherEntryTest, CountAndProgressBecomeTheirProperties)
{
    const QVariantMap count = LauncherEntry::countProperties(7);
    EXPECT_EQ(count.value(QStringLiteral("count")).metaType(), QMetaType::fromType<qint64>());
    EXPECT_EQ(count.value(QStringLiteral("count")).toLongLong(), 7);
    EXPECT_TRUE(count.value(QStringLiteral("count-visible")).toBool());
    const QVariantMap hidden = LauncherEntry::countProperties(std::nullopt);
    EXPECT_FALSE(hidden.value(QStringLiteral("count-visible")).toBool());
    EXPECT_FALSE(hidden.contains(QStringLiteral("progress")));

    // A progress is held to 0 … 1; one that is no number shows as 0.
    const struct {
        double fraction;
        double sent;
    } progresses[] = {{0.25, 0.25}, {-1, 0}, {1.5, 1}, {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& progress : progresses) {
        const QVariantMap properties = LauncherEntry::progressProperties(progress.fraction);
        EXPECT_EQ(properties.value(QStringLiteral("progress")).toDouble(), progress.sent) << progress.fraction;
        EXPECT_TRUE(properties.value(QStringLiteral("progress-visible")).toBool());
        EXPECT_FALSE(properties.contains(QStringLiteral("count")));
    }
    const QVariantMap gone = LauncherEntry::progressProperties(std::nullopt);
    EXPECT_FALSE(gone.value(QStringLiteral("progress-visible")).toBool());
    EXPECT_FALSE(gone.contains(QStringLiteral("progress")));
}

TEST(LauncherEntryTest, TheSignalReachesAListenerOnTheBus)
{
    kelvast::testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    kelvast::testing::LauncherListener listener(bus.connect(QStringLiteral("listener")));
    ASSERT_TRUE(listener.isListening());
    LauncherEntry entry(bus.connect(QStringLiteral("app")), QStringLiteral("application://quorvel.desktop"));
    entry.setCount(3);
    entry.setProgress(0.5);
    entry.setProgress(std::nullopt);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return listener.updates().size() == 3; }));
    EXPECT_EQ(listener.updates()[0].appUri, QStringLiteral("application://quorvel.desktop"));
    EXPECT_EQ(listener.updates()[0].properties.value(QStringLiteral("count")).toLongLong(), 3);
    EXPECT_EQ(listener.updates()[1].properties.value(QStringLiteral("progress")).toDouble(), 0.5);
    EXPECT_FALSE(listener.updates()[2].properties.value(QStringLiteral("progress-visible")).toBool());
}

TEST(LauncherEntryTest, WithoutABusNothingFails)
{
    const QString name = QStringLiteral("launcher-nowhere");
    {
        LauncherEntry entry(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name),
                            QStringLiteral("application://quorvel.desktop"));
        entry.setCount(1);
        entry.setProgress(0.3);
        EXPECT_EQ(entry.sent(), 2);
    }
    QDBusConnection::disconnectFromBus(name);
}
