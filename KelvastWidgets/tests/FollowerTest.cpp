/*
 * A SnapshotFollower reads real files in temporary folders while the tests write new snapshots and
 * move a clock by hand. FollowerRig ties store, clock and follower together and records each entry
 * the follower announces. The usual path is to write a snapshot, start the follower, change the
 * file or the clock, and wait until the shown title or the number of entries matches. Time within
 * the rules, such as twenty seconds or six hours, passes on the test's clock, so only file notices
 * and short pauses take real time.
 */
#include "KelvastWidgets/SnapshotFollower.h"
#include "KelvastWidgets/tests/WidgetsTestSupport.h"
#include "glance/GlanceStore.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace kelvast {

using namespace widgetstest;

namespace detail_followertest {

// A follower on a folder of its own with a clock the test moves.
struct FollowerRig {
    // Declared before the store, whose path is built from it; members are initialised in this
    // order. It also outlives the follower, which is destroyed first.
    QTemporaryDir folder;
    // Shared with the function given to the follower, so moving the value here changes what the
    // follower reads as the time.
    std::shared_ptr<QDateTime> clock = std::make_shared<QDateTime>(now());
    GlanceStore store;
    std::unique_ptr<SnapshotFollower> follower;
    // Entries in the order of arrival, including the one that start() announces.
    QList<GlanceEntry> shown;

    // The name is only joined to the path; the folder itself doesn't exist yet. Tests use a deeper
    // path to begin with several levels missing.
    explicit FollowerRig(const QString& below = QStringLiteral("Brevlin"))
        : store{folder.filePath(below), QStringLiteral("glance.json")}
    {
        // Clock, wait and connection are set up here but start() is left to the test, so the first
        // entry is already recorded and dated by the test's clock.
        follower = std::make_unique<SnapshotFollower>(store, berlin());
        std::shared_ptr<QDateTime> time = clock;
        follower->setClock([time] { return *time; });
        // With so short a wait the follower looks at the clock again almost at once, and an
        // advance() takes effect without a call of checkClock().
        follower->setMaximumWait(5);
        // The function keeps a pointer to this rig, which therefore has to stay where it was
        // built.
        QObject::connect(follower.get(), &SnapshotFollower::entryChanged,
                         [this](const GlanceEntry& entry) { shown.append(entry); });
    }

    void advance(qint64 seconds) { *clock = clock->addSecs(seconds); }
    // The condition never holds, so the full time passes. Tests use it before counting entries, to
    // give a surplus one the chance to arrive.
    void settle(int ms = 60)
    {
        testing::waitFor([] { return false; }, ms);
    }
};

// With copied at 0 the snapshot has no copy at all. Otherwise files and bytes keep the same share:
// 20 of 100 files go with 200 of 1000 bytes. The offset moves both the writing time and the copy's
// update.
GlanceSnapshot followerSnapshot(const QString& title, qint64 copied = 0, qint64 writtenOffset = 0)
{
    GlanceSnapshot snapshot(now().addSecs(writtenOffset));
    snapshot.backup = {GlanceSafety::safe, title, QStringLiteral("In der Bibliothek.")};
    if (copied > 0)
        snapshot.copy =
            GlanceCopy{QStringLiteral("A7IV-2"),    QStringLiteral("Bibliothek"), copied, 100, copied * 10, 1000,
                       now().addSecs(writtenOffset)};
    return snapshot;
}

// Without a loaded snapshot the title is empty instead of a failed access, so a test can keep
// asking while the file is still missing.
QString shownTitle(const SnapshotFollower& follower)
{
    const auto& snapshot = follower.shownRead().snapshot();
    return snapshot ? snapshot->backup.title : QString();
}

} // namespace detail_followertest

using namespace detail_followertest;

// Progress of a copy and its disappearance are both quiet. A new title makes the change loud even
// if the copy moved too, and so does any step between missing, loaded and unreadable.
TEST(SnapshotFollower, QuietChangesAreOnlyCopyAndWritingTime)
{
    const auto read = [](const GlanceSnapshot& snapshot) { return GlanceSnapshot::Read::loaded(snapshot); };
    const GlanceSnapshot base = followerSnapshot(QStringLiteral("A"), 10);
    EXPECT_TRUE(SnapshotFollower::isQuietChange(read(base), read(followerSnapshot(QStringLiteral("A"), 20, 5))));
    EXPECT_TRUE(SnapshotFollower::isQuietChange(read(base), read(followerSnapshot(QStringLiteral("A"), 0, 5))));
    EXPECT_FALSE(SnapshotFollower::isQuietChange(read(base), read(followerSnapshot(QStringLiteral("B"), 20, 5))));
    EXPECT_FALSE(SnapshotFollower::isQuietChange(GlanceSnapshot::Read::missing(), read(base)));
    EXPECT_FALSE(SnapshotFollower::isQuietChange(read(base), GlanceSnapshot::Read::unreadable()));
}

TEST(SnapshotFollower, EveryReplacementIsSeenWholeAndShownOnce)
{
    FollowerRig rig;
    rig.store.write(followerSnapshot(QStringLiteral("0")));
    rig.follower->start();
    ASSERT_EQ(shownTitle(*rig.follower), QStringLiteral("0"));
    // Each round waits for its own title before the next write, so no replacement can be overtaken
    // by a later one. The titles differ, which makes every change a loud one that is shown without
    // delay.
    for (int i = 1; i <= 100; ++i) {
        rig.store.write(followerSnapshot(QString::number(i)));
        ASSERT_TRUE(testing::waitFor([&] { return shownTitle(*rig.follower) == QString::number(i); }))
            << "replacement " << i;
    }
    rig.settle();
    // The first snapshot and 100 replacements make 101; a file notice that announced the same
    // content twice would raise the count.
    ASSERT_EQ(rig.shown.size(), 101);
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(rig.shown[i].read.kind, GlanceSnapshot::Read::Kind::loaded);
        EXPECT_EQ(rig.shown[i].read.snapshot()->backup.title, QString::number(i));
    }
}

// On the test's clock the quiet changes come at 0 s and 10 s. At 25 s only 15 s have passed since
// the last, so nothing is shown; at 31 s it is 21 s, and the newest state appears.
TEST(SnapshotFollower, QuietChangesWaitTwentySecondsAfterTheLast)
{
    FollowerRig rig;
    rig.store.write(followerSnapshot(QStringLiteral("A"), 10));
    rig.follower->start();
    ASSERT_EQ(rig.shown.size(), 1);

    rig.store.write(followerSnapshot(QStringLiteral("A"), 20, 1));
    ASSERT_TRUE(testing::waitFor([&] { return rig.follower->quietChangeWaiting(); }));
    rig.advance(10);
    rig.store.write(followerSnapshot(QStringLiteral("A"), 30, 2));
    // The later quiet change replaces the waiting one, so the state with 20 files is never shown.
    // What is on show stays at 10 meanwhile.
    ASSERT_TRUE(testing::waitFor(
        [&] { return rig.follower->waitingRead() && rig.follower->waitingRead()->snapshot()->copy->doneFiles == 30; }));
    EXPECT_EQ(rig.follower->shownRead().snapshot()->copy->doneFiles, 10);
    rig.settle();
    // 25 s after the first quiet change, 15 s after the last: still waiting.
    rig.advance(15);
    rig.follower->checkClock();
    rig.settle();
    EXPECT_EQ(rig.shown.size(), 1);
    EXPECT_EQ(rig.follower->shownRead().snapshot()->copy->doneFiles, 10);
    rig.advance(6);
    ASSERT_TRUE(testing::waitFor([&] { return rig.shown.size() == 2; }));
    EXPECT_EQ(rig.shown.last().read.snapshot()->copy->doneFiles, 30);
    rig.settle();
    EXPECT_EQ(rig.shown.size(), 2);
}

TEST(SnapshotFollower, AnOtherChangeIsShownAtOnceAndDropsTheQuietOne)
{
    FollowerRig rig;
    rig.store.write(followerSnapshot(QStringLiteral("A"), 10));
    rig.follower->start();
    rig.store.write(followerSnapshot(QStringLiteral("A"), 20, 1));
    ASSERT_TRUE(testing::waitFor([&] { return rig.follower->quietChangeWaiting(); }));
    // The title changes, so this one is shown although the clock hasn't moved since the quiet
    // change.
    rig.store.write(followerSnapshot(QStringLiteral("B"), 0, 2));
    ASSERT_TRUE(testing::waitFor([&] { return shownTitle(*rig.follower) == QStringLiteral("B"); }));
    EXPECT_FALSE(rig.follower->quietChangeWaiting());
    // Thirty seconds exceed the quiet wait. Had the dropped change survived, it would now bring
    // back title A as a third entry.
    rig.advance(30);
    rig.settle(100);
    ASSERT_EQ(rig.shown.size(), 2);
    EXPECT_EQ(shownTitle(*rig.follower), QStringLiteral("B"));
}

// While folders are missing, the nearest existing one above is watched, and the watch moves down
// as they appear: first the temporary folder, then share, then the store's own.
TEST(SnapshotFollower, PicksUpAFolderCreatedAfterTheStart)
{
    FollowerRig rig(QStringLiteral("share/Brevlin"));
    rig.follower->start();
    EXPECT_EQ(rig.follower->shownRead().kind, GlanceSnapshot::Read::Kind::missing);
    EXPECT_EQ(rig.follower->watchedFolder(), QDir::cleanPath(rig.folder.path()));

    ASSERT_TRUE(QDir().mkdir(rig.folder.filePath(QStringLiteral("share"))));
    ASSERT_TRUE(testing::waitFor([&] {
        return rig.follower->watchedFolder() == QDir::cleanPath(rig.folder.filePath(QStringLiteral("share")));
    }));
    rig.store.write(followerSnapshot(QStringLiteral("da")));
    ASSERT_TRUE(testing::waitFor([&] { return shownTitle(*rig.follower) == QStringLiteral("da"); }));
    EXPECT_EQ(rig.follower->watchedFolder(), QDir::cleanPath(rig.store.directory));
    // A second write shows that the watch on the final folder works, and not just the one reading
    // made on arrival.
    rig.store.write(followerSnapshot(QStringLiteral("weiter")));
    EXPECT_TRUE(testing::waitFor([&] { return shownTitle(*rig.follower) == QStringLiteral("weiter"); }));
}

TEST(SnapshotFollower, PicksUpFoldersMadeInOneGo)
{
    // Another process makes the missing folders one after another, each
    // shortly after the last, and writes right after: the watch must not
    // stop half way down.
    for (int round = 0; round < 20; ++round) {
        FollowerRig rig(QStringLiteral("home/.local/share/Brevlin"));
        rig.follower->start();
        ASSERT_EQ(rig.follower->watchedFolder(), QDir::cleanPath(rig.folder.path()));
        std::thread writer([&rig, round] {
            QString folder = rig.folder.path();
            for (const char* name : {"home", ".local", "share", "Brevlin"}) {
                folder += QLatin1Char('/') + QLatin1String(name);
                QDir().mkdir(folder);
                std::this_thread::sleep_for(std::chrono::microseconds(100 * (round % 10)));
            }
            rig.store.write(followerSnapshot(QStringLiteral("tief")));
        });
        const bool shown = testing::waitFor([&] { return shownTitle(*rig.follower) == QStringLiteral("tief"); });
        // Join comes before the assertion, since a failed ASSERT leaves the function and
        // destroying a thread not yet joined ends the whole program. The thread also uses the rig,
        // which has to live until it is done.
        writer.join();
        ASSERT_TRUE(shown) << "round " << round;
        EXPECT_EQ(rig.follower->watchedFolder(), QDir::cleanPath(rig.store.directory));
        rig.store.write(followerSnapshot(QStringLiteral("danach")));
        EXPECT_TRUE(testing::waitFor([&] { return shownTitle(*rig.follower) == QStringLiteral("danach"); }));
    }
}

TEST(SnapshotFollower, FollowsTheSharedFileOfTheDataFolder)
{
    QTemporaryDir data;
    testing::ScopedEnvironment environment;
    // The variable must be set before sharedStore() is asked, so that the path leads into the
    // temporary folder and not into the user's data.
    environment.set("XDG_DATA_HOME", data.path().toUtf8());
    const std::optional<GlanceStore> store = GlanceProvider::sharedStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->file().startsWith(data.path()));
    // This follower keeps its own clock and wait, unlike the rig's, so the test looks at the title
    // and not at dates.
    SnapshotFollower follower(store, berlin());
    follower.start();
    store->write(followerSnapshot(QStringLiteral("geteilt")));
    EXPECT_TRUE(testing::waitFor([&] { return shownTitle(follower) == QStringLiteral("geteilt"); }));
}

TEST(SnapshotFollower, AJumpOfTheClockShowsThePassedEntryAtTheNextLook)
{
    FollowerRig rig;
    GlanceSnapshot snapshot = followerSnapshot(QStringLiteral("A"));
    const QDateTime post = now().addSecs(3600);
    snapshot.posts = {GlancePost{QStringLiteral("p"), QStringLiteral("Story Passstraße"), QStringLiteral("Story"), post,
                                 std::nullopt, std::nullopt}};
    rig.store.write(snapshot);
    // A long wait between looks stands for a computer asleep: only the
    // look after waking sees the jump.
    rig.follower->setMaximumWait(60'000);
    rig.follower->start();
    ASSERT_EQ(rig.shown.size(), 1);
    // The post an hour ahead gives the timeline a second entry, planned for that moment in
    // advance.
    ASSERT_GE(rig.follower->timeline().entries.size(), 2);
    EXPECT_EQ(rig.follower->timeline().entries[1].date, post);

    // The clock now stands an hour past the post, yet nothing may appear until the next look,
    // which checkClock() brings about.
    rig.advance(2 * 3600);
    rig.settle();
    EXPECT_EQ(rig.shown.size(), 1);
    rig.follower->checkClock();
    ASSERT_TRUE(testing::waitFor([&] { return rig.shown.size() == 2; }));
    // The entry bears its planned time, one hour on, and not the time of the look, two hours on.
    EXPECT_EQ(rig.shown.last().date, post);
    EXPECT_EQ(rig.follower->currentEntry().date, post);
}

TEST(SnapshotFollower, ReadsTheFileAgainSixHoursOn)
{
    FollowerRig rig;
    rig.store.write(followerSnapshot(QStringLiteral("A")));
    rig.follower->start();
    const QDateTime reload = rig.follower->timeline().reloadAt;
    // 21,600 s are six hours: a timeline made at 10:00 is due again at 16:00.
    EXPECT_EQ(reload, now().addSecs(21'600));
    *rig.clock = reload.addSecs(1);
    rig.follower->checkClock();
    // A later reload time proves that a new timeline was made. Its first entry is dated at the
    // moment of the look, one second after the due time.
    ASSERT_TRUE(testing::waitFor([&] { return rig.follower->timeline().reloadAt > reload; }));
    EXPECT_EQ(rig.shown.last().date, reload.addSecs(1));
}

} // namespace kelvast
