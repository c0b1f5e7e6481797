// The launcher icon's badge and progress: the badge counted from waiting
// cards, locked cards and reviews; the capsule's throttle on an injected
// clock; the launcher-entry signal on a bus of the test's own; the window
// icon with the capsule drawn over it, set while a copy runs and restored
// after; and silence without a bus.

#include "Quorvel/AppModel/DockPresenter.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/KelvastApp/DockTileView.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/LauncherEntry.h"
#include "testsupport/LauncherListener.h"
#include "testsupport/PrivateBus.h"

#include <QDBusConnection>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::testing {

namespace detail_dockpresentertest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;

AssignmentEntry dockEntry(AssignmentStatus status, bool archived = false)
{
    Assignment assignment(QUuid::createUuid(), QStringLiteral("Auftrag"), AssignmentFormat::carousel,
                          QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc()));
    assignment.status = status;
    assignment.archived = archived;
    return AssignmentEntry{AssignmentScope::solo(), assignment};
}

QList<AssignmentEntry> dockReviews(int count)
{
    QList<AssignmentEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append(dockEntry(AssignmentStatus::review));
    return entries;
}

} // namespace detail_dockpresentertest

using namespace detail_dockpresentertest;
using statustest::StatusModelTest;

class DockPresenterTest : public StatusModelTest {
protected:
    void SetUp() override
    {
        StatusModelTest::SetUp();
        readyLibrary();
        dock().setClock([this] { return clock; });
    }
    DockPresenter& dock() { return model->dock(); }
    /// Mounts `cards` cards, each compared with `missing` recordings missing.
    void mountCompared(int cards, int missing)
    {
        QList<MountedVolume> volumes;
        for (int i = 0; i < cards; ++i)
            volumes.append(
                statustest::statusCard(QStringLiteral("Karte %1").arg(i), QStringLiteral("/media/anna/K%1").arg(i)));
        mount(volumes);
        for (int i = 0; i < cards; ++i) {
            session(i).compared(services->library->generation());
            session(i).setMissing(missing);
        }
    }
    void copying(qint64 done, qint64 total)
    {
        services->protection->setPhase(Protection::Phase::copying, QStringLiteral("Backup"), {1, 4, done, total});
        dock().update();
    }
    qint64 clock = 10'000;
};

TEST_F(DockPresenterTest, TheBadgeCountsWaitingCardsLockedCardsAndReviews)
{
    // Nothing waits: no badge.
    EXPECT_EQ(dock().state(), DockPresenter::State{});
    EXPECT_EQ(dock().badge(), std::nullopt);

    // Three cards with recordings missing in the library and two reviews
    // (an archived review and a planned assignment do not count).
    mountCompared(3, 2);
    model->assignments().setEntries({dockEntry(AssignmentStatus::review), dockEntry(AssignmentStatus::review),
                                     dockEntry(AssignmentStatus::review, true), dockEntry(AssignmentStatus::planned)});
    EXPECT_TRUE(waitFor([&] { return dock().badge() == QStringLiteral("5"); }))
        << dock().badge().value_or("-").toStdString();

    // A card compared with an older library generation, one whose library is
    // not ready and one that imports do not count.
    session(0).compared(services->library->generation() - 1);
    EXPECT_TRUE(waitFor([&] { return dock().badge() == QStringLiteral("4"); }));
    session(1).setImporting(true);
    EXPECT_TRUE(waitFor([&] { return dock().badge() == QStringLiteral("3"); }));
    services->library->setState(LibraryStore::State::scanning);
    EXPECT_TRUE(waitFor([&] { return dock().badge() == QStringLiteral("2"); }));
    services->library->setState(LibraryStore::State::ready);
    session(1).setImporting(false);
    EXPECT_TRUE(waitFor([&] { return dock().badge() == QStringLiteral("4"); }));

    // A card that may not be read yet counts as waiting.
    QList<MountedVolume> volumes = services->monitor->volumes();
    volumes.append(statustest::lockedVolume(QStringLiteral("Gesperrt"), QStringLiteral("/media/anna/G")));
    mount(volumes);
    EXPECT_TRUE(waitFor([&] { return model->lockedVolumes().size() == 1; }));
    EXPECT_TRUE(waitFor([&] { return dock().badge() == QStringLiteral("5"); }))
        << dock().badge().value_or("-").toStdString();

    // 150 reviews: "99+", which the launcher counts as 100.
    model->assignments().setEntries(dockReviews(150));
    EXPECT_TRUE(waitFor([&] { return dock().badge() == QStringLiteral("99+"); }));
    EXPECT_EQ(DockPresenter::countOf(dock().badge()), 100);
    EXPECT_EQ(DockPresenter::countOf(QStringLiteral("5")), 5);
    EXPECT_EQ(DockPresenter::countOf(std::nullopt), std::nullopt);
}

TEST_F(DockPresenterTest, TheCapsuleFollowsTheCopyAtMostFiveTimesASecondAndTheLauncherHearsIt)
{
    kelvast::testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    kelvast::testing::LauncherListener listener(bus.connect(QStringLiteral("dock-listener")));
    ASSERT_TRUE(listener.isListening());
    auto entry = std::make_unique<kelvast::platform::LauncherEntry>(bus.connect(QStringLiteral("dock-app")),
                                                                    QStringLiteral("application://quorvel.desktop"));
    kelvast::platform::LauncherEntry* sent = entry.get();
    dock().setLauncherEntry(std::move(entry));
    dock().update();
    // Nothing waits and nothing is copied: nothing is said.
    EXPECT_EQ(sent->sent(), 0);

    // A badge of two reviews first, which the end of the copy leaves standing.
    model->assignments().setEntries(dockReviews(2));
    ASSERT_EQ(dock().badge(), QStringLiteral("2"));
    ASSERT_EQ(sent->sent(), 1);

    const struct {
        const char* name;
        qint64 advance;
        qint64 done;
        bool draws;
        std::optional<double> shown;
    } steps[] = {
        {"first fraction", 0, 5000, true, 0.5},      {"a change of 0.0008", 0, 5008, false, 0.5},
        {"0.1 s later", 100, 6000, false, 0.5},      {"0.3 s after the last drawing", 200, 6000, true, 0.6},
        {"complete, at once", 10, 10000, true, 1.0},
    };
    int draws = dock().draws();
    for (const auto& step : steps) {
        clock += step.advance;
        copying(step.done, 10000);
        EXPECT_EQ(dock().draws(), draws + (step.draws ? 1 : 0)) << step.name;
        draws = dock().draws();
        ASSERT_TRUE(dock().shownFraction().has_value()) << step.name;
        EXPECT_NEAR(*dock().shownFraction(), *step.shown, 1e-9) << step.name;
        EXPECT_NEAR(dock().progress().fraction(), *step.shown, 1e-9) << step.name;
    }
    // A progress past its end is held at 1.
    clock += 500;
    copying(12000, 10000);
    EXPECT_EQ(dock().shownFraction(), 1.0);

    // The copy ends: the capsule goes at once, the badge stays.
    clock += 10;
    services->protection->setPhase(Protection::Phase::idle);
    dock().update();
    EXPECT_EQ(dock().shownFraction(), std::nullopt);
    EXPECT_EQ(dock().badge(), QStringLiteral("2"));

    // On the bus, in order: the count, three progress drawings, the removal.
    ASSERT_TRUE(waitFor([&] { return listener.updates().size() == sent->sent(); }))
        << listener.updates().size() << " of " << sent->sent();
    const QList<kelvast::testing::LauncherListener::Update> updates = listener.updates();
    ASSERT_EQ(updates.size(), 5);
    for (const auto& update : updates)
        EXPECT_EQ(update.appUri, QStringLiteral("application://quorvel.desktop"));
    EXPECT_EQ(updates[0].properties.value(QStringLiteral("count")).toLongLong(), 2);
    EXPECT_TRUE(updates[0].properties.value(QStringLiteral("count-visible")).toBool());
    EXPECT_FALSE(updates[0].properties.contains(QStringLiteral("progress")));
    const double fractions[] = {0.5, 0.6, 1.0};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(updates[1 + i].properties.value(QStringLiteral("progress")).toDouble(), fractions[i], 1e-9);
        EXPECT_TRUE(updates[1 + i].properties.value(QStringLiteral("progress-visible")).toBool());
        EXPECT_FALSE(updates[1 + i].properties.contains(QStringLiteral("count")));
    }
    EXPECT_FALSE(updates[4].properties.value(QStringLiteral("progress-visible")).toBool());
    EXPECT_FALSE(updates[4].properties.contains(QStringLiteral("count")));

    // 150 reviews go out as the count 100.
    model->assignments().setEntries(dockReviews(150));
    ASSERT_TRUE(waitFor([&] { return listener.with(QStringLiteral("count")).size() == 2; }));
    EXPECT_EQ(listener.with(QStringLiteral("count")).last().properties.value(QStringLiteral("count")).toLongLong(),
              100);
    // No badge any more: the count is hidden.
    model->assignments().setEntries({});
    ASSERT_TRUE(waitFor([&] { return listener.with(QStringLiteral("count")).size() == 3; }));
    EXPECT_FALSE(
        listener.with(QStringLiteral("count")).last().properties.value(QStringLiteral("count-visible")).toBool());
}

TEST_F(DockPresenterTest, ACardImportIsFollowedByItsOwnProgressTicks)
{
    mountCompared(1, 3);
    session(0).setImporting(true);
    session(0).setProgress(kelvast::BatchProgress{1, 4, 250, 1000});
    EXPECT_TRUE(waitFor([&] { return dock().shownFraction() == 0.25; }));
    // A tick after the interval moves the capsule without a full update.
    clock += 300;
    session(0).setProgress(kelvast::BatchProgress{2, 4, 500, 1000});
    EXPECT_TRUE(waitFor([&] { return dock().shownFraction() == 0.5; }));
    session(0).setImporting(false);
    EXPECT_TRUE(waitFor([&] { return !dock().shownFraction().has_value(); }));
}

TEST_F(DockPresenterTest, WithoutABusNothingIsSentAndNothingFails)
{
    // The tests' session bus address leads nowhere; so does this one.
    dock().setLauncherEntry(std::make_unique<kelvast::platform::LauncherEntry>(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("dock-nobus")),
        QStringLiteral("application://quorvel.desktop")));
    model->assignments().setEntries(dockReviews(3));
    copying(1, 2);
    EXPECT_EQ(dock().badge(), QStringLiteral("3"));
    EXPECT_EQ(dock().shownFraction(), 0.5);
    services->protection->setPhase(Protection::Phase::idle);
    dock().update();
    EXPECT_EQ(dock().shownFraction(), std::nullopt);
    QDBusConnection::disconnectFromBus(QStringLiteral("dock-nobus"));
}

TEST_F(DockPresenterTest, TheWindowShowsTheCapsuleWhileACopyRunsAndGetsItsIconBack)
{
    QWidget window;
    QPixmap plainPixmap(32, 32);
    plainPixmap.fill(Qt::red);
    const QIcon plain(plainPixmap);
    window.setWindowIcon(plain);
    DockTile tile(&dock(), &window);
    EXPECT_EQ(tile.view(), nullptr);

    copying(0, 1000);
    ASSERT_NE(tile.view(), nullptr);
    EXPECT_NE(window.windowIcon().cacheKey(), plain.cacheKey());
    const QImage drawn = window.windowIcon().pixmap(DockTileView::tileSize).toImage();
    const int y = DockTileView::tileSize - 14 - 7;
    // The icon shows through above the capsule; at 0 the fill is a dot.
    EXPECT_TRUE(nearColour(drawn.pixelColor(64, 30), Qt::red)) << drawn.pixelColor(64, 30).name().toStdString();
    EXPECT_TRUE(nearColour(drawn.pixelColor(4, 4), Qt::red));
    EXPECT_TRUE(nearColour(drawn.pixelColor(25, y), Palette::ok()));
    EXPECT_TRUE(nearColour(drawn.pixelColor(60, y), Palette::paper()));

    clock += 300;
    copying(500, 1000);
    const QImage half = window.windowIcon().pixmap(DockTileView::tileSize).toImage();
    EXPECT_TRUE(nearColour(half.pixelColor(60, y), Palette::ok()));
    EXPECT_TRUE(nearColour(half.pixelColor(70, y), Palette::paper()));

    services->protection->setPhase(Protection::Phase::idle);
    dock().update();
    EXPECT_EQ(tile.view(), nullptr);
    EXPECT_EQ(window.windowIcon().cacheKey(), plain.cacheKey());
}

TEST(DockTileViewTest, TheCapsuleIsDrawnOverTheIconAtEveryFraction)
{
    DockProgressModel progress;
    DockTileView view(&progress, DockTileView::applicationIcon());
    const QRectF tile(0, 0, 128, 128);
    EXPECT_EQ(DockTileView::capsule(tile), QRectF(18, 100, 92, 14));
    const struct {
        double fraction;
        double width;
    } fills[] = {{0, 10}, {-0.5, 10}, {0.5, 44}, {1, 88}, {3, 88}};
    for (const auto& fill : fills)
        EXPECT_EQ(DockTileView::fill(tile, fill.fraction), QRectF(20, 102, fill.width, 10)) << fill.fraction;
    for (const double fraction : {0.0, 0.5, 1.0}) {
        progress.setFraction(fraction);
        const QImage image = view.image();
        EXPECT_EQ(image.size(), QSize(128, 128));
        EXPECT_TRUE(nearColour(image.pixelColor(22, 107), Palette::ok())) << fraction;
        image.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/")
                   + QStringLiteral("DockTileView-%1.png").arg(int(fraction * 100)));
    }
}

} // namespace quorvel::testing
