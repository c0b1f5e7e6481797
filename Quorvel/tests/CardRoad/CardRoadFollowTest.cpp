// The card road follows the monitor's scans, the library's scans and the
// protection's comparisons itself, without the model in between.

#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/Protection/Protection.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_cardroadfollowtest {

/// A card whose comparisons are only counted.
class CountedCard : public CardSession {
public:
    CountedCard(const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& library)
        : CardSession(volume, card, library)
    {
        stopComparison();
    }
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

/// Counts the scans it is asked for.
class CountingMonitor : public SetVolumesMonitor {
public:
    void rescan() override
    {
        ++rescans;
        SetVolumesMonitor::rescan();
    }
    int rescans = 0;
};

MountedVolume cardVolume(const QString& name, bool locked = false)
{
    MountedVolume volume;
    volume.url = QStringLiteral("/media/u/") + name;
    volume.name = name;
    volume.isLocked = locked;
    if (!locked)
        volume.card = kelvast::CameraCard{};
    return volume;
}

} // namespace detail_cardroadfollowtest

using namespace detail_cardroadfollowtest;

class CardRoadFollowTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        library.ready(QStringLiteral("/home/u/Bibliothek"), 1);
        protection = std::make_unique<Protection>(library, oneDrive);
        road = std::make_unique<CardRoad>(
            [](const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& store) {
                return std::make_unique<CountedCard>(volume, card, store);
            },
            monitor, library, releases, *protection, oneDrive);
    }
    void TearDown() override
    {
        road.reset();
        protection.reset();
        AppCoreTest::TearDown();
    }
    /// Whether the road has run what was queued on it before this call.
    bool answered()
    {
        bool ran = false;
        QMetaObject::invokeMethod(
            road.get(), [&ran] { ran = true; }, Qt::QueuedConnection);
        return waitFor([&ran] { return ran; });
    }
    CountedCard* first() const
    {
        const QList<CardSession*> sessions = road->cardSessions();
        return sessions.isEmpty() ? nullptr : static_cast<CountedCard*>(sessions.first());
    }

    CountingMonitor monitor;
    ReadyLibrary library;
    CardReleaseStore releases;
    kelvast::OneDriveService oneDrive;
    std::unique_ptr<Protection> protection;
    std::unique_ptr<CardRoad> road;
};

TEST_F(CardRoadFollowTest, EachReportReachesTheRoadAfterTheReportingCall)
{
    QSignalSpy locked(road.get(), &CardRoad::lockedCardAnnounced);
    monitor.setVolumes({cardVolume(QStringLiteral("EOS")), cardVolume(QStringLiteral("NIKON"), true)});
    emit monitor.scanApplied(monitor.volumes());
    EXPECT_TRUE(road->cardSessions().isEmpty()) << "never inside the call";
    ASSERT_TRUE(waitFor([&] { return road->cardSessions().size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return locked.count() == 1; }));
    EXPECT_EQ(locked.first().first().toString(), QStringLiteral("NIKON"));
    CountedCard* eos = first();
    ASSERT_NE(eos, nullptr);

    // An unchanged list keeps the session and announces nothing again.
    monitor.rescan();
    QSignalSpy sessions(road.get(), &CardRoad::sessionsChanged);
    ASSERT_TRUE(waitFor([&] { return sessions.count() == 1; }));
    EXPECT_EQ(first(), eos);
    EXPECT_EQ(locked.count(), 1);

    // A library scan lets the card compare itself again.
    const int refreshes = eos->refreshes;
    emit library.changed();
    EXPECT_EQ(eos->refreshes, refreshes);
    ASSERT_TRUE(waitFor([&] { return eos->refreshes == refreshes + 1; }));

    // A comparison is judged by the road, which then tells of it.
    QSignalSpy compared(road.get(), &CardRoad::comparisonFinished);
    emit protection->compared();
    EXPECT_EQ(compared.count(), 0);
    ASSERT_TRUE(waitFor([&] { return compared.count() == 1; }));
}

TEST_F(CardRoadFollowTest, TheCardLinesAreFollowedOncePerSessionAlsoForCardsMountedLater)
{
    int changes = 0;
    int ticks = 0;
    auto context = std::make_unique<QObject>();
    road->connectCardLineChanges(
        context.get(), [&changes] { ++changes; }, [&ticks] { ++ticks; });

    monitor.setVolumes({cardVolume(QStringLiteral("EOS"))});
    emit monitor.scanApplied(monitor.volumes());
    ASSERT_TRUE(waitFor([&] { return road->cardSessions().size() == 1; }));
    EXPECT_GE(changes, 1) << "the new session";
    CountedCard* eos = first();

    // The same list again: the session is followed still, and only once.
    monitor.rescan();
    QSignalSpy sessions(road.get(), &CardRoad::sessionsChanged);
    ASSERT_TRUE(waitFor([&] { return sessions.count() == 1; }));
    changes = 0;
    emit eos->resultsChanged();
    EXPECT_EQ(changes, 1);
    emit eos->importProgressChanged();
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(changes, 1) << "a copy tick is no change of the line's words";

    // A card mounted later is followed too.
    monitor.setVolumes({cardVolume(QStringLiteral("EOS")), cardVolume(QStringLiteral("GOPRO"))});
    emit monitor.scanApplied(monitor.volumes());
    ASSERT_TRUE(waitFor([&] { return road->cardSessions().size() == 2; }));
    CardSession* gopro = road->cardSessions().last();
    changes = 0;
    emit gopro->deviceNameChanged();
    emit eos->resultsChanged();
    EXPECT_EQ(changes, 2);

    // Once the context is gone nothing is called.
    context.reset();
    changes = 0;
    ticks = 0;
    emit gopro->resultsChanged();
    emit eos->importProgressChanged();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ticks, 0);
}

TEST_F(CardRoadFollowTest, ALibraryMovedOntoACardDropsItsSessionAndScansAgain)
{
    monitor.setVolumes({cardVolume(QStringLiteral("EOS"))});
    monitor.rescan();
    ASSERT_TRUE(waitFor([&] { return road->cardSessions().size() == 1; }));
    EXPECT_TRUE(road->protectedPaths().isEmpty());

    const int rescans = monitor.rescans;
    QSignalSpy reports(&monitor, &VolumeMonitor::scanApplied);
    monitor.protectedFolders = [] { return QStringList{QStringLiteral("/media/u/EOS/Bibliothek")}; };
    emit library.changed();
    ASSERT_TRUE(waitFor([&] { return road->cardSessions().isEmpty(); }));
    EXPECT_EQ(road->protectedPaths(), QStringList{QStringLiteral("/media/u/EOS/Bibliothek")});
    // The scan it asked for finds the card holding the library: no session.
    EXPECT_EQ(monitor.rescans, rescans + 1);
    ASSERT_TRUE(waitFor([&] { return reports.count() == 1; }));
    ASSERT_TRUE(answered());
    EXPECT_TRUE(road->cardSessions().isEmpty());

    // The same folders again change nothing.
    emit library.changed();
    ASSERT_TRUE(answered());
    EXPECT_EQ(monitor.rescans, rescans + 1);
}

} // namespace quorvel::testing
