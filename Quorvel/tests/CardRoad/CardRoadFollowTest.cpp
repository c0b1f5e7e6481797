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
