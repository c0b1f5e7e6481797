/*
 * Drives a LibraryStore through scans, snapshots, disk changes, metadata passes and arrangement
 * edits, and checks what it shows and reports afterwards. Most tests build the store over an
 * Environment whose listing and volume questions are answered by one FakeDisk, which the test
 * steers while the store works. Listings run on pool threads and their results arrive through the
 * event loop, so a test starts something, waits with settle or settleAll, and then compares state,
 * generation, freshness and signal counts. The folder has to be in the settings before a store is
 * built, because construction already begins to read that folder's snapshot. Some tests put the
 * real scanner back to check it against files on disk, and the closing ones check LibraryLocation
 * from path text alone.
 */
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "core/Json.h"
#include "core/KelvastError.h"
#include "files/MetadataCache.h"
#include "files/VolumeCheck.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace quorvel::testing {

using kelvast::LibraryFile;
using kelvast::LibraryScanner::Scan;
using State = LibraryStore::State;

namespace detail_librarystoretest {

// The result of make is dereferenced unchecked, so the path has to be a valid relative one; an
// absolute path or one with ".." must not be passed here. Without a modified date the entry
// carries none, and its JSON then has no "modified" key.
LibraryFile file(const QString& path, qint64 size = 10, std::optional<QDateTime> modified = std::nullopt)
{
    return LibraryFile{*kelvast::RelativePath::make(path), size, std::move(modified)};
}

// Fixed to UTC, so that expected values do not depend on the time zone of the machine running the
// test.
QDateTime dateAt(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

/// A store whose state a test may set directly.
class TestStore : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFiles;
    using LibraryStore::setFolder;
    using LibraryStore::setFresh;
    using LibraryStore::setGeneration;
    using LibraryStore::setNeedsAccess;
    using LibraryStore::setState;
    using LibraryStore::setTrips;
};

/// The listing and the volumes a store sees, steered by the test. Lists from
/// the pool, so everything it shares is guarded.
struct FakeDisk {
    // The random test casts random() % 3 to this type, so the values have to stay three in number
    // and start at 0.
    enum class Outcome { complete, incomplete, failed };

    // Guards outcome, files, mounted, volumesAsked and holding. The atomics stand outside it, so a
    // test can poll the counters without blocking a listing. Once a store may be listing, a test
    // that changes files has to take this lock first.
    std::mutex mutex;
    Outcome outcome = Outcome::complete;
    // Both files lie in one folder, so the default disk yields a single trip, 2026/Alpen.
    QList<LibraryFile> files{file(QStringLiteral("2026/Alpen/A.JPG")), file(QStringLiteral("2026/Alpen/B.MP4"))};
    /// The identity the folder lies on now; empty: the disk is unplugged.
    QString mounted = QStringLiteral("uuid:A");
    /// Where the folder lies for the rule of folders without a stored
    /// identity: on the system disk, or where an unplugged disk left it.
    std::atomic<bool> onSystemDisk{false};
    std::atomic<bool> leftBehind{false};
    // Raised after the hold has ended and before the outcome is looked at, so a listing that fails
    // counts as well.
    std::atomic<int> listings{0};
    /// Listings begun, also those still held.
    std::atomic<int> asked{0};
    // One entry for each listing that got past the hold, in that order; nullopt where the store
    // passed no volume.
    QList<std::optional<QString>> volumesAsked;
    /// While set, a listing waits until it is cleared.
    bool holding = false;
    std::condition_variable released;

    // Takes the place of the real scanner and runs on a pool thread. The folder is ignored:
    // whichever folder is asked for, the same files come back, so tests tell folders apart by
    // counters and generation and not by content.
    Scan list(const QString&, const std::optional<QString>& volume)
    {
        // Counted before the lock is taken, so a test sees a listing that is still waiting. While
        // one is held, asked is 1 and listings is 0.
        ++asked;
        std::unique_lock lock(mutex);
        // The wait gives the mutex up, so a test can change the files or the outcome while a
        // listing is held. What is returned is the disk as it is after the release, not as it was
        // when the listing was asked for.
        released.wait(lock, [this] { return !holding; });
        ++listings;
        volumesAsked.append(volume);
        switch (outcome) {
        case Outcome::complete:
            // An empty second list, with no unreadable places, is what makes a scan complete.
            return Scan{files, {}};
        case Outcome::incomplete:
            // Files and two unreadable places together make a scan incomplete; the number two
            // returns in the sentence "2 Stellen in ...".
            return Scan{files, {QStringLiteral("2026/Kaputt"), QStringLiteral("2025/Zu")}};
        case Outcome::failed:
            break;
        }
        throw kelvast::FileReadError(kelvast::FileReadError::Kind::fileReadUnknown, QStringLiteral("/x"));
    }
    // Affects listings that reach the wait from now on; one already past it finishes. A held
    // listing keeps its pool thread until release() is called, so every hold needs its release
    // before the test ends.
    void hold()
    {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void release()
    {
        {
            // The flag changes under the lock, so a listing between testing it and falling asleep
            // cannot miss the wake-up. The lock is dropped before notifying, so a woken thread
            // does not run straight into it.
            std::lock_guard lock(mutex);
            holding = false;
        }
        released.notify_all();
    }
    void set(Outcome next)
    {
        std::lock_guard lock(mutex);
        outcome = next;
    }
    // An empty identity unplugs the disk. This changes what the next question is answered and
    // signals nothing, so the store learns of it at its next refresh, recheck or choice.
    void plug(const QString& identity)
    {
        std::lock_guard lock(mutex);
        mounted = identity;
    }
    bool liesOn(const QString& volume)
    {
        std::lock_guard lock(mutex);
        // Without the test for empty, an unplugged disk would match a volume whose stored identity
        // is empty too.
        return !mounted.isEmpty() && mounted == volume;
    }
    std::optional<QString> volume()
    {
        std::lock_guard lock(mutex);
        return mounted.isEmpty() ? std::nullopt : std::optional(mounted);
    }
};

} // namespace detail_librarystoretest

using namespace detail_librarystoretest;

// The environment's functions hold a pointer to this fixture and reach its disk through it, so
// neither a store nor a scan it started may outlive the fixture.
class LibraryStoreTest : public AccessCoreTest {
protected:
    // Stores are locals of the test bodies and already destroyed here, but pool work they began
    // may still run. The wait therefore comes before the base class takes its own things down.
    void TearDown() override
    {
        // A scan a test left running lists through this fixture's disk.
        kelvast::testing::waitForPools();
        AccessCoreTest::TearDown();
    }
    // Starts from the standard environment and replaces single questions, so whatever is not set
    // here keeps its real answer. Each call returns a separate copy, which a test may change
    // further before building a store from it.
    LibraryStore::Environment fakeEnvironment()
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.list = [this](const QString& folder, const std::optional<QString>& volume) {
            return disk.list(folder, volume);
        };
        // The folder is ignored here as well: as far as the volume goes, every folder lies on the
        // one fake disk, so a second folder is as reachable as the first.
        environment.volumeOf = [this](const QString&) { return disk.volume(); };
        environment.liesOn = [this](const QString&, const QString& volume) { return disk.liesOn(volume); };
        // The switches are read each time the store asks, so flipping them also steers a store
        // that already exists.
        environment.factsOf = [this](const QString&) {
            kelvast::VolumeCheck::FolderFacts facts;
            facts.onSystemDisk = disk.onSystemDisk;
            facts.leftByAbsentDisk = disk.leftBehind;
            return facts;
        };
        // The path is the same for every store of one test, so a second store finds the
        // arrangement that the first one saved.
        environment.arrangementFile = tempPath(QStringLiteral("support/arrangement.json"));
        // No file is read for metadata: the pass only rebuilds the trips.
        environment.metadataOf = [](kelvast::MetadataCache&, const QString&, const LibraryFile&) {
            return std::optional<kelvast::MediaMetadata>{};
        };
        return environment;
    }

    /// A library folder with one file in it, stored as chosen on disk "uuid:A".
    QString storedLibrary(const QString& name = QStringLiteral("Bibliothek"))
    {
        const QString library = folder(name);
        // Makes the folder non-empty. That matters on the system disk, where a folder with
        // something in it counts as a library on this computer and an empty one as the place of an
        // absent disk.
        QFile marker(library + QStringLiteral("/.da"));
        EXPECT_TRUE(marker.open(QIODevice::WriteOnly));
        defaults().setString(LibraryStore::folderKey(), library);
        defaults().setString(LibraryStore::volumeKey(), QStringLiteral("uuid:A"));
        return library;
    }

    // Construction takes the folder from the settings and begins to load its snapshot, so
    // isLoadingSnapshot() is already true when this returns for a stored folder. Wait for the load
    // to end before comparing files or generation.
    std::unique_ptr<TestStore> makeStore() { return std::make_unique<TestStore>(fakeEnvironment()); }

    /// Runs the loop until no scan runs and the queued reports went out.
    static void settle(LibraryStore& store)
    {
        // Both conditions are needed. A scan with no list to show puts the state at scanning,
        // while a scan behind a shown list leaves the state ready and shows only in
        // isRefreshing().
        EXPECT_TRUE(waitFor([&] { return !store.isRefreshing() && store.state() != State::scanning; }));
        QCoreApplication::processEvents();
        // A second round gives reports that were queued while the first one ran their turn.
        QCoreApplication::processEvents();
    }
    /// Also waits for the metadata pass to end.
    static void settleAll(LibraryStore& store)
    {
        // The scan has to end first, because the metadata pass starts from the list it delivers.
        // Do not use this after a pass was stopped by choosing a folder on no disk: the old
        // progress then stays set and the wait cannot succeed.
        settle(store);
        EXPECT_TRUE(waitFor([&] { return !store.metadataProgress().has_value(); }));
        QCoreApplication::processEvents();
    }

    // Shared by all stores of a test. Its counters add up across them and are not reset, which is
    // why many tests compare differences.
    FakeDisk disk;
};

// ---- the state machine ---------------------------------------------------------

TEST_F(LibraryStoreTest, TheStateMachineFollowsItsTable)
{
    enum class Event { refresh, recheck };
    using Outcome = FakeDisk::Outcome;
    // One row is one transition: the start that the setters create, one event, the disk's answer,
    // and what must hold once things settle. In "incomplete keeps the shown list" a fresh list at
    // generation 1 meets an incomplete scan: the list and the generation stay, freshness is lost,
    // and one report goes out.
    struct Case {
        const char* name;
        State state;
        // When true, the store starts with one file that is not among the fake disk's files, so a
        // kept list and a replaced one differ.
        bool filesKnown;
        bool fresh;
        // Whether the library's disk is plugged in when the event arrives. If it is not, no
        // listing begins, so the listings column is 0 whatever outcome the row names.
        bool readable;
        // The two events differ on a fresh, readable library: refresh scans it again,
        // recheckAccess leaves it alone. A recheck does scan when the list is not fresh or the
        // library was offline.
        Event event;
        Outcome outcome;
        // Expected afterwards.
        State after;
        // Going offline does not touch freshness: "unreadable refresh" starts fresh and ends
        // offline with freshAfter still true. An incomplete or failed scan takes it away.
        bool freshAfter;
        // Grows by one when a scan's list is put in place and not otherwise: "snapshot rescanned"
        // goes from 1 to 2, "failure keeps the shown list" stays at 1, and an incomplete first
        // scan goes from 0 to 1 because there was nothing to keep.
        qint64 generationAfter;
        // How often changed() is sent. A refresh reports even if it finds the library offline as
        // before; a recheck that finds nothing new stays silent.
        int reports;
        int listings;
    };
    // Every case starts at generation 1 when files are known, else at 0.
    const Case cases[] = {
        {"first scan", State::notChosen, false, false, true, Event::refresh, Outcome::complete, State::ready, true, 1,
         1, 1},
        {"first scan incomplete shows its list", State::notChosen, false, false, true, Event::refresh,
         Outcome::incomplete, State::ready, false, 1, 1, 1},
        {"first scan fails", State::notChosen, false, false, true, Event::refresh, Outcome::failed, State::offline,
         false, 0, 1, 1},
        {"snapshot rescanned", State::ready, true, false, true, Event::refresh, Outcome::complete, State::ready, true,
         2, 1, 1},
        {"incomplete keeps the shown list", State::ready, true, true, true, Event::refresh, Outcome::incomplete,
         State::ready, false, 1, 1, 1},
        {"failure keeps the shown list", State::ready, true, true, true, Event::refresh, Outcome::failed, State::ready,
         false, 1, 1, 1},
        {"offline with files comes back", State::offline, true, false, true, Event::refresh, Outcome::complete,
         State::ready, true, 2, 1, 1},
        {"unreadable refresh", State::ready, true, true, false, Event::refresh, Outcome::complete, State::offline, true,
         1, 1, 0},
        {"unreadable refresh while offline still reports", State::offline, true, false, false, Event::refresh,
         Outcome::complete, State::offline, false, 1, 1, 0},
        {"recheck goes offline", State::ready, true, true, false, Event::recheck, Outcome::complete, State::offline,
         true, 1, 1, 0},
        {"recheck while offline says nothing", State::offline, true, false, false, Event::recheck, Outcome::complete,
         State::offline, false, 1, 0, 0},
        {"recheck leaves a fresh list alone", State::ready, true, true, true, Event::recheck, Outcome::complete,
         State::ready, true, 1, 0, 0},
        {"recheck retries a snapshot", State::ready, true, false, true, Event::recheck, Outcome::complete, State::ready,
         true, 2, 1, 1},
        {"recheck brings an offline library back", State::offline, true, false, true, Event::recheck,
         Outcome::incomplete, State::ready, false, 1, 1, 1},
        {"recheck scans a library not yet chosen", State::notChosen, false, false, true, Event::recheck,
         Outcome::complete, State::ready, true, 1, 1, 1},
    };
    const QString library = storedLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the snapshot the one before wrote.
        QFile::remove(LibraryStore::snapshotFile(library));
        disk.set(c.outcome);
        // The store is built with its disk present. The row's own disk state follows after the
        // setters, so the event is the first to meet it.
        disk.plug(QStringLiteral("uuid:A"));
        auto store = makeStore();
        if (c.filesKnown) {
            store->setFiles({file(QStringLiteral("2025/Alt/C.JPG"))});
            store->setGeneration(1);
        }
        store->setState(c.state);
        store->setFresh(c.fresh);
        disk.plug(c.readable ? QStringLiteral("uuid:A") : QString());
        const int listedBefore = disk.listings;
        // Created after the setters, so that nothing the preparation did is counted.
        QSignalSpy reports(store.get(), &LibraryStore::changed);
        if (c.event == Event::refresh)
            store->refresh();
        else
            store->recheckAccess();
        settle(*store);
        EXPECT_EQ(store->state(), c.after);
        EXPECT_FALSE(store->isRefreshing());
        EXPECT_EQ(store->isFresh(), c.freshAfter);
        EXPECT_EQ(store->generation(), c.generationAfter);
        EXPECT_EQ(reports.count(), c.reports);
        // The counter runs on through all rows, so only the growth belongs to this one.
        EXPECT_EQ(disk.listings - listedBefore, c.listings);
    }
}

TEST_F(LibraryStoreTest, TheScanProblemsSayWhatHappenedAndACompleteScanClearsThem)
{
    storedLibrary();
    auto store = makeStore();
    // The test folder lies below none of the mount points that LibraryLocation takes a drive name
    // from, so the sentences name the computer instead.
    const QString drive = QStringLiteral("diesem Rechner");

    disk.set(FakeDisk::Outcome::incomplete);
    store->refresh();
    settleAll(*store);
    EXPECT_EQ(
        store->scanProblem(),
        QStringLiteral("2 Stellen in ") + drive
            + QStringLiteral(" ließen sich nicht lesen. Quorvel sichert erst nach einem vollständigen Durchlauf."));
    // Nothing was shown before, so even an incomplete list is better than none and is taken.
    EXPECT_EQ(store->files().size(), 2);

    // The same incomplete outcome a second time, but now a list is on show. It is kept, and the
    // sentence changes to say that the last state is displayed; the generation therefore stays at
    // 1.
    store->refresh();
    settleAll(*store);
    EXPECT_EQ(store->scanProblem(),
              QStringLiteral("2 Stellen in ") + drive
                  + QStringLiteral(" ließen sich nicht lesen. Bis zum nächsten vollständigen Durchlauf zeigt Quorvel "
                                   "den letzten Stand und sichert nichts."));
    EXPECT_EQ(store->generation(), 1);

    disk.set(FakeDisk::Outcome::failed);
    store->refresh();
    settleAll(*store);
    ASSERT_TRUE(store->scanProblem().has_value());
    // Only the beginning is compared, since the rest is the text of the read error itself.
    EXPECT_TRUE(store->scanProblem()->startsWith(drive + QStringLiteral(" ließ sich nicht lesen: ")))
        << store->scanProblem()->toStdString();
    // A failed scan does not take the library offline while a list is shown; only the first scan,
    // with nothing to show, ends offline.
    EXPECT_EQ(store->state(), State::ready);

    disk.set(FakeDisk::Outcome::complete);
    store->refresh();
    settleAll(*store);
    EXPECT_EQ(store->scanProblem(), std::nullopt);
    EXPECT_TRUE(store->isFresh());
    // Four scans ran, but only the first and the last put a list in place.
    EXPECT_EQ(store->generation(), 2);
}

TEST_F(LibraryStoreTest, ARefreshWhileAScanRunsIsFollowedByOneMoreScan)
{
    storedLibrary();
    auto store = makeStore();
    // A look at the volumes while the first scan runs starts nothing.
    disk.hold();
    store->refresh();
    // The state changes within the call to refresh(), before the pool has delivered anything.
    EXPECT_EQ(store->state(), State::scanning);
    store->recheckAccess();
    disk.release();
    settleAll(*store);
    // The recheck during the scan was dropped and not queued, unlike a refresh, which is
    // remembered.
    EXPECT_EQ(disk.listings, 1);
    EXPECT_EQ(store->generation(), 1);

    // Behind a shown list: the folder is listed, then a file is written and
    // a refresh asked for before the listing arrives. Several asks bring one
    // more scan, which shows the new file.
    disk.hold();
    // With a list on show the state stays ready, and only isRefreshing() tells of the scan.
    store->refresh();
    EXPECT_EQ(store->state(), State::ready);
    EXPECT_TRUE(store->isRefreshing());
    disk.release();
    // Sleeps instead of calling waitFor, so the event loop does not run. The second listing ends
    // on the pool, but its result cannot be applied before the refreshes below are asked for.
    while (disk.listings < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        // The listing raises its counter while holding this mutex and keeps it until its result is
        // built. Taking the lock here therefore waits for that copy, and C.JPG cannot slip into
        // the second listing.
        std::lock_guard lock(disk.mutex);
        disk.files.append(file(QStringLiteral("2026/Alpen/C.JPG")));
    }
    store->refresh();
    store->refresh();
    settleAll(*store);
    // One listing for the first scan, one behind the shown list and one for both later asks
    // together. All three were complete, so the generation is 3 as well.
    EXPECT_EQ(disk.listings, 3);
    EXPECT_EQ(store->generation(), 3);
    EXPECT_EQ(store->files().size(), 3);
    EXPECT_FALSE(store->isRefreshing());
}

TEST_F(LibraryStoreTest, WithoutAFolderARefreshSaysNotChosenAndReportsNothing)
{
    auto store = makeStore();
    QSignalSpy reports(store.get(), &LibraryStore::changed);
    // Set by hand, so that the return to notChosen is a change the test can see. Even so,
    // changed() must not be sent.
    store->setState(State::offline);
    store->refresh();
    store->recheckAccess();
    QCoreApplication::processEvents();
    EXPECT_EQ(store->state(), State::notChosen);
    EXPECT_EQ(reports.count(), 0);
    EXPECT_EQ(disk.listings, 0);
}

TEST_F(LibraryStoreTest, AResultForAnEarlierFolderIsDropped)
{
    const QString first = storedLibrary();
    const QString second = folder(QStringLiteral("Zweite"));
    auto store = makeStore();
    // Holding the disk keeps the first folder's listing unfinished while the second folder is
    // chosen, so both results arrive after the choice.
    disk.hold();
    store->refresh();
    // The listing begins once the snapshot's load has ended.
    ASSERT_TRUE(waitFor([&] { return disk.asked == 1; }));
    QSignalSpy reports(store.get(), &LibraryStore::changed);
    store->choose(second);
    EXPECT_EQ(store->folder(), second);
    EXPECT_EQ(defaults().string(LibraryStore::folderKey()), second);
    disk.release();
    // Both listings run; only the second folder's result counts.
    EXPECT_TRUE(waitFor([&] { return disk.listings == 2; }));
    settleAll(*store);
    QCoreApplication::processEvents();
    // Had the first folder's result been applied too, the generation would be 2, since both
    // listings were complete.
    EXPECT_EQ(store->generation(), 1);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_NE(first, second);
}

TEST_F(LibraryStoreTest, AFolderChosenWhileTheSnapshotIsReadIsTheOnlyOneListed)
{
    const QString first = storedLibrary();
    // The snapshot lists a file that the fake disk does not have, so it would show if the first
    // folder's list ever got through.
    ASSERT_TRUE(SupportFile::saveBytes(LibraryStore::Snapshot{first, {file(QStringLiteral("2025/Alt/C.JPG"))}}.encode(),
                                       LibraryStore::snapshotFile(first)));
    const QString second = folder(QStringLiteral("Zweite"));
    auto store = makeStore();
    ASSERT_TRUE(store->isLoadingSnapshot());
    store->refresh(); // waits for the load
    // The scan asked for above still waits for the load. Choosing another folder has to discard
    // that waiting scan and the snapshot being read, and start a scan of its own.
    store->choose(second);
    settleAll(*store);
    ASSERT_TRUE(waitFor([&] { return !store->isLoadingSnapshot(); }));
    ASSERT_TRUE(waitFor([&] { return store->files() == disk.files; }));
    // A wrongly started listing of the first folder could still be on the pool, so the count is
    // taken only after the pools are empty.
    kelvast::testing::waitForPools();
    EXPECT_EQ(disk.listings, 1);
    EXPECT_EQ(store->folder(), second);
    EXPECT_EQ(store->files(), disk.files);
    // Just the second folder's scan counts; the snapshot read for the first one must not raise the
    // generation.
    EXPECT_EQ(store->generation(), 1);
}

TEST_F(LibraryStoreTest, OverRandomEventsTheGenerationAndFreshnessKeepTheirPromises)
{
    const QString one = storedLibrary();
    const QString two = folder(QStringLiteral("Andere"));
    auto store = makeStore();
    // A fixed seed, and plain remainders instead of a distribution, give the same sequence of
    // events on every platform, so a failing step number can be reproduced.
    std::mt19937 random(16);
    bool freshAllowed = false; // a complete scan of the current folder was applied
    for (int step = 0; step < 150; ++step) {
        const qint64 before = store->generation();
        const int listedBefore = disk.listings;
        const auto outcome = FakeDisk::Outcome(random() % 3);
        disk.set(outcome);
        // Two of the five values ask for a refresh, so scans are more frequent than the other
        // events.
        switch (random() % 5) {
        case 0:
        case 1:
            store->refresh();
            break;
        case 2:
            store->recheckAccess();
            break;
        case 3:
            disk.plug(random() % 2 ? QStringLiteral("uuid:A") : QString());
            break;
        case 4:
            store->choose(random() % 2 ? one : two);
            // A list of the folder chosen before says nothing about this one, even if the same
            // folder was chosen again.
            freshAllowed = false;
            break;
        }
        // What the scan finds shown when it arrives (a choice empties the list at once).
        const bool hadFiles = !store->files().isEmpty();
        settleAll(*store);
        const qint64 after = store->generation();
        const bool listed = disk.listings > listedBefore;
        // A complete scan replaces the list; an incomplete one does so only if nothing is shown.
        // With the disk unplugged listed is false, and nothing may be replaced whatever the
        // outcome is set to.
        const bool replaced = listed
            && (outcome == FakeDisk::Outcome::complete || (outcome == FakeDisk::Outcome::incomplete && !hadFiles));
        ASSERT_GE(after, before) << "step " << step;
        // Each step causes at most one scan and settles before the next, so the generation grows
        // by exactly 0 or 1. Choosing a folder does not set it back.
        ASSERT_EQ(after - before, replaced ? 1 : 0) << "step " << step;
        // The last listing that ran decides. A step without one leaves the permission as it was,
        // because going offline does not take freshness away.
        if (listed && outcome != FakeDisk::Outcome::failed)
            freshAllowed = outcome == FakeDisk::Outcome::complete;
        if (listed && outcome == FakeDisk::Outcome::failed)
            freshAllowed = false;
        // Checked in one direction only: a fresh store must have a complete scan of this folder
        // behind it, while a store that is not fresh is accepted at any step.
        if (store->isFresh()) {
            ASSERT_TRUE(freshAllowed) << "step " << step;
        }
    }
}

// ---- the volume the library lies on -----------------------------------------------

TEST_F(LibraryStoreTest, AnUnpluggedDiskIsOfflineAndItsMountPointIsNeverScanned)
{
    // Real files, because this test lets the real scanner read the folder; the fake disk takes no
    // part.
    const QString library = folder(QStringLiteral("platte/Bibliothek"));
    for (const char* name : {"2026/Alpen/A.JPG", "2026/Alpen/B.MP4"}) {
        QDir().mkpath(QFileInfo(library + QLatin1Char('/') + QLatin1String(name)).path());
        QFile made(library + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.write("x");
    }
    // The real scanner and the real volume check; only the listings are counted.
    std::atomic<int> listings{0};
    LibraryStore::Environment environment = LibraryStore::Environment::standard();
    environment.arrangementFile = tempPath(QStringLiteral("support/arrangement.json"));
    // The real function is copied out before environment.list is replaced, and the new function
    // keeps that copy; otherwise it would end up calling itself.
    const auto realList = environment.list;
    environment.list = [&listings, realList](const QString& folder, const std::optional<QString>& volume) {
        ++listings;
        return realList(folder, volume);
    };
    // Asks the machine the test runs on. Without an identity there is nothing to store and
    // compare, so the test is skipped.
    const std::optional<QString> identity = kelvast::VolumeCheck::identityOf(library);
    if (!identity)
        GTEST_SKIP() << "no volume identity here";
    LibraryStore store(environment);
    store.choose(library);
    // Choosing a folder records the identity of the disk it lies on, here the same one the check
    // above was given.
    EXPECT_EQ(defaults().string(LibraryStore::volumeKey()), identity);
    settleAll(store);
    ASSERT_EQ(store.files().size(), 2);
    EXPECT_EQ(store.generation(), 1);
    EXPECT_TRUE(store.isFresh());

    // Unplugged: the folder is no longer on its volume.
    defaults().setString(LibraryStore::volumeKey(), QStringLiteral("uuid:weg"));
    // The disk is not really taken away. The stored identity is changed, so the folder appears to
    // lie on some other disk than the library's.
    QSignalSpy reports(&store, &LibraryStore::changed);
    store.recheckAccess();
    settle(store);
    EXPECT_EQ(store.state(), State::offline);
    EXPECT_EQ(reports.count(), 1);
    store.refresh();
    settle(store);
    EXPECT_EQ(store.state(), State::offline);
    // Still the one listing from the start: neither the recheck nor the refresh looked into the
    // folder. The list and the generation from before stay on show.
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(store.files().size(), 2);
    EXPECT_EQ(store.generation(), 1);

    // Plugged in again.
    defaults().setString(LibraryStore::volumeKey(), *identity);
    store.recheckAccess();
    // The state is ready as soon as the call returns, because a list is already there. The new
    // scan runs behind it and raises the generation to 2 later.
    EXPECT_EQ(store.state(), State::ready);
    settleAll(store);
    EXPECT_EQ(listings, 2);
    EXPECT_EQ(store.generation(), 2);
    EXPECT_EQ(store.state(), State::ready);
}

TEST_F(LibraryStoreTest, TheScannerIsGivenTheVolumeAndRefusesAFolderNoLongerOnIt)
{
    const QString library = storedLibrary();
    // The store's own look is fooled; the scanner checks again.
    LibraryStore::Environment environment = fakeEnvironment();
    // The real scanner under a volume check that agrees to everything. Only the scanner's own look
    // at the volume it is given can still refuse the folder.
    environment.list = LibraryStore::Environment::standard().list;
    environment.liesOn = [](const QString&, const QString&) { return true; };
    defaults().setString(LibraryStore::volumeKey(), QStringLiteral("uuid:weg"));
    LibraryStore store(environment);
    store.refresh();
    settle(store);
    EXPECT_EQ(store.state(), State::offline);
    EXPECT_EQ(store.generation(), 0);
    ASSERT_TRUE(store.scanProblem().has_value());
    // The expected text is built from the error for this same folder, so rewording that message
    // does not break the test.
    EXPECT_EQ(*store.scanProblem(),
              QStringLiteral("diesem Rechner ließ sich nicht lesen: ")
                  + kelvast::VolumeMissingError(library).message());

    // The second half uses the fake listing, because it records which volume it was handed. That
    // has to be the identity from the settings.
    disk.plug(QStringLiteral("uuid:weg"));
    auto fake = makeStore();
    fake->refresh();
    settleAll(*fake);
    ASSERT_FALSE(disk.volumesAsked.isEmpty());
    EXPECT_EQ(disk.volumesAsked.last(), QStringLiteral("uuid:weg"));
}

// A library folder from earlier settings, without a volume stored: it is
// taken as the library on the disk it lies on, and that disk remembered,
// only where no unplugged disk can have left it. On the system or home disk
// (and in a mount point whose disk is away) it stays offline: nothing is
// listed or recorded until the user chooses it; a choice there counts.
TEST_F(LibraryStoreTest, AFolderWithoutAStoredVolumeIsTakenOnlyWhereNoUnpluggedDiskLeftIt)
{
    // The first three flags describe the folder; taken says whether a refresh may accept it
    // without asking. On the system disk the rows with and without files both expect a refusal, so
    // files alone do not make such a folder the library.
    const struct {
        const char* what;
        bool onSystemDisk;
        bool leftBehind;
        bool withFiles;
        bool taken;
    } cases[] = {
        {"empty, on a disk of its own", false, false, false, true},
        {"with files, on a disk of its own", false, false, true, true},
        {"with files, on the system disk", true, false, true, false},
        {"empty, on the system disk", true, false, false, false},
        {"empty, where an unplugged disk left it", false, true, false, false},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder of its own for each row, so no snapshot from the row before belongs to it.
        const QString library = folder(QStringLiteral("Fall") + QString::number(++made));
        if (c.withFiles)
            kelvast::testing::writeFile(library + QStringLiteral("/2026/A.JPG"), "aufnahme");
        // Earlier rows store a volume when the folder is taken or chosen, and this test is about
        // having none.
        defaults().remove(LibraryStore::volumeKey());
        defaults().setString(LibraryStore::folderKey(), library);
        // The row before may have left "uuid:B" plugged in.
        disk.plug(QStringLiteral("uuid:A"));
        disk.onSystemDisk = c.onSystemDisk;
        disk.leftBehind = c.leftBehind;
        const int listed = disk.listings;
        auto store = makeStore();
        store->refresh();
        settleAll(*store);
        EXPECT_EQ(store->state(), c.taken ? State::ready : State::offline);
        EXPECT_EQ(disk.listings - listed, c.taken ? 1 : 0);
        // Refusing also means writing nothing: had the identity been recorded, the next start
        // would accept the folder as if it had been chosen.
        EXPECT_EQ(defaults().string(LibraryStore::volumeKey()),
                  c.taken ? std::optional<QString>(QStringLiteral("uuid:A")) : std::nullopt);
        if (c.taken) {
            // From now on the folder counts only on that volume.
            disk.plug(QStringLiteral("uuid:B"));
            store->refresh();
            // No wait is needed: the store sees the wrong volume within refresh() and starts no
            // scan.
            EXPECT_EQ(store->state(), State::offline);
        } else if (!c.leftBehind) {
            // Chosen there by the user, it is the library on that disk.
            store->choose(library);
            settleAll(*store);
            EXPECT_EQ(store->state(), State::ready);
            EXPECT_EQ(defaults().string(LibraryStore::volumeKey()), QStringLiteral("uuid:A"));
        } else {
            // Not even chosen: an empty folder an unplugged disk left.
            store->choose(library);
            // Choosing normally records the volume; where an absent disk left the folder it must
            // not, or the files of the disk below would later pass for the library.
            settleAll(*store);
            EXPECT_EQ(store->state(), State::offline);
            EXPECT_FALSE(defaults().contains(LibraryStore::volumeKey()));
        }
    }
}

// The stored disk is not the one the library folder lies on now. Where a
// disk is there at the folder's path, with the folder on it (a disk of its
// own, or the system disk with the library's files: a library on this
// computer whose stored mount has changed), the store says it cannot
// recognise it, so the user is asked to choose again rather than to plug it
// in; where the folder's disk is simply away (nothing there, the place an
// unplugged disk left, an empty folder on the system disk), it says nothing
// of the kind.
TEST_F(LibraryStoreTest, AFolderOnAPluggedDiskThatIsNotTheStoredOneIsUnrecognized)
{
    // All rows store "uuid:A" and vary what is there now. In the second row "uuid:B" is mounted
    // with the folder on it, so the store is offline and unrecognized; without the folder on that
    // disk it is merely offline.
    const struct {
        const char* what;
        QString mounted; // the identity of the disk there now; empty: none
        bool onSystemDisk;
        bool leftBehind;
        // When false, the folder is removed again after the settings have been written.
        bool folderThere;
        // When true, the marker file is deleted while the folder stays. On the system disk this
        // alone turns "unrecognized" into "away".
        bool empty;
        State state;
        bool unrecognized;
    } cases[] = {
        {"the stored disk", QStringLiteral("uuid:A"), false, false, true, false, State::ready, false},
        {"another disk with the folder", QStringLiteral("uuid:B"), false, false, true, false, State::offline, true},
        {"another disk without the folder", QStringLiteral("uuid:B"), false, false, false, false, State::offline,
         false},
        {"the system disk with the library's files", QStringLiteral("uuid:R"), true, false, true, false, State::offline,
         true},
        {"an empty folder on the system disk", QStringLiteral("uuid:R"), true, false, true, true, State::offline,
         false},
        {"the place an unplugged disk left", QStringLiteral("uuid:R"), false, true, true, false, State::offline, false},
        {"no volume to tell", QString(), false, false, true, false, State::offline, false},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString library = storedLibrary(QStringLiteral("Fall") + QString::number(++made));
        if (!c.folderThere) {
            ASSERT_TRUE(QDir(library).removeRecursively());
        }
        if (c.empty) {
            ASSERT_TRUE(QFile::remove(library + QStringLiteral("/.da")));
        }
        disk.plug(c.mounted);
        disk.onSystemDisk = c.onSystemDisk;
        disk.leftBehind = c.leftBehind;
        auto store = makeStore();
        store->refresh();
        settleAll(*store);
        EXPECT_EQ(store->state(), c.state);
        EXPECT_EQ(store->diskUnrecognized(), c.unrecognized);
        // Nothing is recorded for the disk that is there.
        EXPECT_EQ(defaults().string(LibraryStore::volumeKey()), QStringLiteral("uuid:A"));
        if (c.unrecognized) {
            // Chosen again there, it is the library on that disk.
            store->choose(library);
            settleAll(*store);
            EXPECT_EQ(store->state(), State::ready);
            EXPECT_FALSE(store->diskUnrecognized());
            // The choice replaces the stored "uuid:A" by the identity that is mounted now, which
            // is why the store recognises the disk from here on.
            EXPECT_EQ(defaults().string(LibraryStore::volumeKey()), c.mounted);
        }
    }
}

// An identity that the next mount can have again (a disk without a UUID on
// a kernel without unique mount ids) names the library's disk only while
// the library holds the files its last listing recorded: another disk that
// got the same mount id reads as a disk that cannot be recognised.
TEST_F(LibraryStoreTest, AMountTheNextMountCanShareIsTheLibraryOnlyOverItsRecordedFiles)
{
    const QString library = folder(QStringLiteral("Platte/Bibliothek"));
    for (const char* name : {"2026/Alpen/A.JPG", "2026/Alpen/B.MP4"})
        kelvast::testing::writeFile(library + QLatin1Char('/') + QLatin1String(name), "aufnahme");
    const QString plain = QStringLiteral("fs:tmpfs|tmpfs|mount:42|dev:0:50");
    // Guards the premise: if this identity counted as lasting, the comparison with the recorded
    // files would not be exercised.
    ASSERT_FALSE(kelvast::VolumeCheck::outlastsRemount(plain));
    std::atomic<int> listings{0};
    LibraryStore::Environment environment = fakeEnvironment();
    // The real scanner is used so that true sizes and dates get recorded. It is given no volume,
    // because it checks the one it gets and would refuse the folder over this invented identity.
    environment.list = [&listings](const QString& folder, const std::optional<QString>&) {
        ++listings;
        return LibraryStore::Environment::standard().list(folder, std::nullopt);
    };
    environment.volumeOf = [plain](const QString&) { return std::optional<QString>(plain); };
    environment.liesOn = [plain](const QString&, const QString& volume) { return volume == plain; };
    defaults().setString(LibraryStore::folderKey(), library);
    defaults().setString(LibraryStore::volumeKey(), plain);

    // Nothing recorded yet: the first listing records the files.
    {
        LibraryStore store(environment);
        // The load has to end first, so that the store knows nothing is recorded when the refresh
        // arrives.
        ASSERT_TRUE(waitFor([&] { return !store.isLoadingSnapshot(); }));
        store.refresh();
        settleAll(store);
        EXPECT_EQ(store.state(), State::ready);
        ASSERT_EQ(store.files().size(), 2);
    }
    const int listed = listings;

    // Another disk with that mount id and other files: not the library.
    const QString video = library + QStringLiteral("/2026/Alpen/B.MP4");
    // The file is moved and not copied, so its modification date survives and it matches the
    // recorded entry again once it is moved back.
    const QString aside = tempPath(QStringLiteral("B.MP4"));
    ASSERT_TRUE(QFile::rename(video, aside));
    // Same path, other content: 20 bytes where the listing recorded 8.
    kelvast::testing::writeFile(video, "eine andere Aufnahme");
    {
        LibraryStore store(environment);
        // The refusal below compares the disk with the recorded files, so the snapshot must have
        // arrived first.
        ASSERT_TRUE(waitFor([&] { return !store.isLoadingSnapshot() && !store.files().isEmpty(); }));
        store.refresh();
        settle(store);
        EXPECT_EQ(store.state(), State::offline);
        EXPECT_TRUE(store.diskUnrecognized());
        // The store notices the difference without listing the folder, so a foreign disk never
        // gets to overwrite the recorded list.
        EXPECT_EQ(listings, listed);
    }
    // The library's disk again.
    ASSERT_TRUE(QFile::remove(video));
    // QFile::rename does not replace an existing file, hence the removal just before.
    ASSERT_TRUE(QFile::rename(aside, video));
    {
        LibraryStore store(environment);
        ASSERT_TRUE(waitFor([&] { return !store.isLoadingSnapshot() && !store.files().isEmpty(); }));
        store.refresh();
        settleAll(store);
        EXPECT_EQ(store.state(), State::ready);
        EXPECT_FALSE(store.diskUnrecognized());
        EXPECT_EQ(listings, listed + 1);
    }
}

// An identity stored in the older form (type and device name alone) fits
// the next disk at that name too: it is taken over only when the library
// holds the files its last listing recorded, else the library is offline.
TEST_F(LibraryStoreTest, AnOlderFormIdentityIsUpgradedOnlyOverTheRecordedFiles)
{
    const QString library = folder(QStringLiteral("Platte/Bibliothek"));
    for (const char* name : {"2026/Alpen/A.JPG", "2026/Alpen/B.MP4"})
        kelvast::testing::writeFile(library + QLatin1Char('/') + QLatin1String(name), "aufnahme");
    const QString older = QStringLiteral("fs:ext4|/dev/sdb1");
    std::atomic<int> listings{0};
    LibraryStore::Environment environment = fakeEnvironment();
    environment.list = [&listings](const QString& folder, const std::optional<QString>&) {
        ++listings;
        return LibraryStore::Environment::standard().list(folder, std::nullopt);
    };
    environment.volumeOf = [](const QString&) { return std::optional<QString>(QStringLiteral("uuid:B")); };
    environment.liesOn = [](const QString&, const QString& volume) { return volume == QStringLiteral("uuid:B"); };
    // Offers "uuid:B" for the older identity and nothing for any other. Since liesOn accepts just
    // "uuid:B", the library can become readable only through this upgrade.
    environment.upgradeOf = [older](const QString&, const QString& volume) {
        return volume == older ? std::optional<QString>(QStringLiteral("uuid:B")) : std::nullopt;
    };
    defaults().setString(LibraryStore::folderKey(), library);

    // Without a recorded listing nothing shows it is the same disk.
    defaults().setString(LibraryStore::volumeKey(), older);
    {
        LibraryStore store(environment);
        ASSERT_TRUE(waitFor([&] { return !store.isLoadingSnapshot(); }));
        store.refresh();
        settle(store);
        EXPECT_EQ(store.state(), State::offline);
        // The older identity stays stored, so the upgrade is still possible once there are
        // recorded files to compare with.
        EXPECT_EQ(defaults().string(LibraryStore::volumeKey()), older);
        EXPECT_EQ(listings, 0);
    }
    // A listing on the disk as it is known now records the files.
    defaults().setString(LibraryStore::volumeKey(), QStringLiteral("uuid:B"));
    {
        LibraryStore store(environment);
        store.refresh();
        settleAll(store);
        ASSERT_EQ(store.files().size(), 2);
        // The later blocks depend on this file: it is the record that the disk's content is
        // compared with.
        ASSERT_TRUE(QFile::exists(LibraryStore::snapshotFile(library)));
    }
    const int listed = listings;

    // Another disk at the same device name holds other files: offline.
    const QString video = library + QStringLiteral("/2026/Alpen/B.MP4");
    const QString aside = tempPath(QStringLiteral("B.MP4"));
    ASSERT_TRUE(QFile::rename(video, aside));
    kelvast::testing::writeFile(video, "eine andere Aufnahme");
    // Back to the older identity, as if the listing had been recorded before identities were
    // upgraded.
    defaults().setString(LibraryStore::volumeKey(), older);
    {
        LibraryStore store(environment);
        ASSERT_TRUE(waitFor([&] { return !store.isLoadingSnapshot() && !store.files().isEmpty(); }));
        store.refresh();
        settle(store);
        EXPECT_EQ(store.state(), State::offline);
        EXPECT_EQ(defaults().string(LibraryStore::volumeKey()), older);
        EXPECT_EQ(listings, listed);
    }
    // The disk holds the recorded files as recorded: upgraded once.
    ASSERT_TRUE(QFile::remove(video));
    ASSERT_TRUE(QFile::rename(aside, video));
    {
        LibraryStore store(environment);
        ASSERT_TRUE(waitFor([&] { return !store.isLoadingSnapshot() && !store.files().isEmpty(); }));
        // State and setting are already right here, before the refresh: the upgrade takes place
        // when the snapshot has been read and its files are found on the disk.
        EXPECT_EQ(store.state(), State::ready);
        EXPECT_EQ(defaults().string(LibraryStore::volumeKey()), QStringLiteral("uuid:B"));
        store.refresh();
        settleAll(store);
        EXPECT_EQ(store.state(), State::ready);
        EXPECT_EQ(listings, listed + 1);
    }
}

// A backup folder chosen inside the library is no recording of the library:
// its files are never listed, neither by a scan nor from the snapshot of a
// scan that listed them, so it never shows as an adventure with the
// library's files a second time. Chosen elsewhere, the folder is the
// library's own content again.
TEST_F(LibraryStoreTest, ABackupFolderInsideTheLibraryIsNeverListed)
{
    const QString library = storedLibrary();
    // The third name begins with the backup folder's name but is another folder. It has to stay in
    // the list, so the comparison must go by whole path parts and not by leading text.
    disk.files = {file(QStringLiteral("2026/Alpen/A.JPG")), file(QStringLiteral("Quorvel-Backup/2026/Alpen/A.JPG")),
                  file(QStringLiteral("Quorvel-Backupfotos/B.JPG"))};
    const auto paths = [](const LibraryStore& store) {
        QStringList listed;
        for (const LibraryFile& listedFile : store.files())
            listed.append(listedFile.path.string());
        return listed;
    };
    const auto tripFolders = [](const LibraryStore& store) {
        QStringList folders;
        for (const kelvast::Trip& trip : store.trips())
            folders.append(trip.folder);
        return folders;
    };
    const QStringList own{QStringLiteral("2026/Alpen/A.JPG"), QStringLiteral("Quorvel-Backupfotos/B.JPG")};

    // Moved into the library while the store runs: listed again without it.
    auto store = makeStore();
    store->refresh();
    settleAll(*store);
    ASSERT_EQ(store->files().size(), 3);
    const int listed = disk.listings;
    // The setting is written with "/./" and a closing slash, so it matches only after the path has
    // been cleaned. No refresh is called: the changed setting alone has to bring the new listing.
    defaults().setString(QStringLiteral("backupFolderPath"), library + QStringLiteral("/./Quorvel-Backup/"));
    ASSERT_TRUE(waitFor([&] { return disk.listings > listed; }));
    settleAll(*store);
    EXPECT_EQ(paths(*store), own);
    for (const QString& folder : tripFolders(*store))
        EXPECT_FALSE(folder.startsWith(QStringLiteral("Quorvel-Backup/"))) << folder.toStdString();

    // A start shows the snapshot of the last scan that listed it, without it.
    store.reset();
    defaults().remove(QStringLiteral("backupFolderPath"));
    {
        // With no backup folder set, this store records all three files. The next store then has
        // to filter them out of the snapshot itself.
        auto lister = makeStore();
        lister->refresh();
        settleAll(*lister);
        ASSERT_EQ(lister->files().size(), 3);
    }
    // Saving happens on the file writer, so the next store could otherwise read the older
    // snapshot, from which the backup file is already missing.
    SupportFile::waitForWrites();
    defaults().setString(QStringLiteral("backupFolderPath"), library + QStringLiteral("/Quorvel-Backup"));
    store = makeStore();
    ASSERT_TRUE(waitFor([&] { return !store->isLoadingSnapshot(); }));
    // Generation 1 shows that this is the snapshot's list and that no scan has contributed yet.
    EXPECT_EQ(store->generation(), 1);
    EXPECT_EQ(paths(*store), own);

    // Chosen elsewhere: the folder is the library's own again.
    store->refresh();
    settleAll(*store);
    const int before = disk.listings;
    // The new place lies outside the library, so nothing is left out any more, and again the
    // change of the setting starts the listing.
    defaults().setString(QStringLiteral("backupFolderPath"), tempPath(QStringLiteral("QBACKUP/Quorvel-Backup")));
    ASSERT_TRUE(waitFor([&] { return disk.listings > before; }));
    settleAll(*store);
    EXPECT_EQ(store->files().size(), 3);
}

TEST_F(LibraryStoreTest, NeedsAccessOnlyForAnExistingFolderThatMayNotBeRead)
{
    const QString library = storedLibrary();
    auto store = makeStore();
    QSignalSpy changes(store.get(), &LibraryStore::needsAccessChanged);
    // The folders that the fixture reports as not readable. On its own this has no effect outside
    // a confined run, as the first recheck shows.
    locked = {library};
    store->recheckAccess();
    EXPECT_FALSE(store->needsAccess()); // outside a confined run
    sandboxed(true);
    store->recheckAccess();
    EXPECT_TRUE(store->needsAccess());
    EXPECT_EQ(store->state(), State::offline);
    store->recheckAccess();
    // Two rechecks found the same need, but the signal tells a change and not each look.
    EXPECT_EQ(changes.count(), 1);
    locked.clear();
    store->recheckAccess();
    EXPECT_FALSE(store->needsAccess());
    // The recheck that got its access back also started a scan, which has to end before the next
    // folder is chosen.
    settleAll(*store);
    // A folder on a disk that is not there needs no grant.
    store->choose(tempPath(QStringLiteral("fehlt/Bibliothek")));
    // Locked and missing at once: the missing folder decides, because a grant could not bring it
    // back.
    locked = {tempPath(QStringLiteral("fehlt/Bibliothek"))};
    store->recheckAccess();
    EXPECT_FALSE(store->needsAccess());
    EXPECT_EQ(store->state(), State::offline);
}

// ---- the snapshot ----------------------------------------------------------------------

TEST_F(LibraryStoreTest, TheSnapshotKeepsItsFormAndRefusesWhatIsNotOne)
{
    const LibraryStore::Snapshot snapshot{
        QStringLiteral("/media/ich/SSD/Bibliothek/"),
        {file(QStringLiteral("2026/Alpen/A.JPG"), 5, dateAt(1'700'000'000)), file(QStringLiteral("2026/Café.MP4"), 7)}};
    const QByteArray bytes = snapshot.encode();
    // Keys come in alphabetical order and a missing date leaves its key out. Dates count seconds
    // from the start of 2001: 1,700,000,000 less 978,307,200 gives 721,692,800, written with a
    // decimal point.
    EXPECT_EQ(bytes,
              QByteArray("{\"files\":[{\"modified\":721692800.0,\"path\":\"2026/Alpen/A.JPG\",\"size\":5},"
                         "{\"path\":\"2026/Café.MP4\",\"size\":7}],\"folder\":\"/media/ich/SSD/Bibliothek/\"}"));
    EXPECT_EQ(LibraryStore::Snapshot::decode(bytes), snapshot);
    EXPECT_EQ(LibraryStore::Snapshot::decode(R"({"folder":"/b","files":[],"neu":1})"),
              (LibraryStore::Snapshot{QStringLiteral("/b"), {}}));
    // One flaw each: no folder, no files, a folder that is no text, an absolute path, an array
    // instead of an object, and text that breaks off. None may yield a partial snapshot.
    for (const char* broken : {R"({"files":[]})", R"({"folder":"/b"})", R"({"folder":1,"files":[]})",
                               R"({"folder":"/b","files":[{"path":"/abs","size":1}]})", "[]", "{"}) {
        EXPECT_THROW(LibraryStore::Snapshot::decode(broken), kelvast::DecodingError) << broken;
    }
}

TEST_F(LibraryStoreTest, TheSnapshotReadsAsItsWholeDocumentWould)
{
    using Snapshot = LibraryStore::Snapshot;
    const Snapshot two{QStringLiteral("/b"), {file(QStringLiteral("a/X.JPG"), 3), file(QStringLiteral("Y.MP4"), 4)}};
    // Unknown keys (of any depth), keys of a file in any order, the last of
    // repeated keys.
    struct Good {
        const char* text;
        Snapshot expected;
    };
    const std::vector<Good> good = {
        {R"({"neu":{"files":[1,{"x":[{}]}],"folder":2},"files":[{"size":3,"path":"a/X.JPG","mehr":[1,{"a":null}]},)"
         R"({"path":"Y.MP4","size":4}],"folder":"/b","zuletzt":[[],{}]})",
         two},
        {R"({"folder":"/alt","files":[{"path":"z","size":1}],"folder":"/b","files":[{"path":"a/X.JPG","size":3},)"
         R"({"path":"Y.MP4","size":4}]})",
         two},
        {R"({"files":{"path":"a"},"folder":"/b","files":[]})", Snapshot{QStringLiteral("/b"), {}}},
        {" {\"folder\" : \"/b\" , \"files\" : [ ] } ", Snapshot{QStringLiteral("/b"), {}}},
    };
    // In the third text "files" is first an object and later an array. Only the last value of a
    // repeated key counts, so the wrong form before it must not cause a refusal.
    for (const Good& g : good)
        EXPECT_EQ(Snapshot::decode(g.text), g.expected) << g.text;
    // Each refusal with the sentence decoding the whole document gave.
    struct Bad {
        const char* text;
        const char* error;
    };
    // The rows fix which error wins when there are several. Broken syntax comes before a bad path,
    // so the text with ".." that breaks off says "Kein JSON"; a missing "folder" comes before a
    // bad file; among bad files the first one counts, here the 7 before the "..".
    const std::vector<Bad> bad = {
        {R"({"folder":"/b","files":[{"path":"a","size":1}]} x)", "Kein JSON"},
        {R"({"folder":"/b","files":[{"path":"..","size":1},)", "Kein JSON"},
        {"", "Kein JSON"},
        {"[]", "Objekt erwartet"},
        {R"("text")", "Objekt erwartet"},
        {R"({"files":[{"path":".."}]})", "Schlüssel fehlt: folder"},
        {R"({"folder":"/b"})", "Schlüssel fehlt: files"},
        {R"({"folder":"/b","files":{}})", "„folder“ oder „files“ hat die falsche Form"},
        {R"({"folder":"/b","files":3})", "„folder“ oder „files“ hat die falsche Form"},
        {R"({"folder":["/b"],"files":[]})", "„folder“ oder „files“ hat die falsche Form"},
        {R"({"folder":"/b","files":[{"path":"a","size":1},7,{"path":".."}]})", "Objekt erwartet"},
        {R"({"folder":"/b","files":[[{"path":"a","size":1}]]})", "Objekt erwartet"},
        {R"({"folder":"/b","files":[{"path":"a"}]})", "Schlüssel fehlt: size"},
    };
    for (const Bad& b : bad) {
        try {
            (void)Snapshot::decode(b.text);
            // Reached when nothing was thrown. ADD_FAILURE lets the loop go on, so one run names
            // every text that was wrongly accepted.
            ADD_FAILURE() << "read: " << b.text;
        } catch (const kelvast::DecodingError& error) {
            EXPECT_EQ(error.detail(), QString::fromUtf8(b.error)) << b.text;
        }
    }
    // The text written is the whole document's compact form.
    kelvast::Json files = kelvast::Json::array();
    const kelvast::json::DateCoding dates = kelvast::json::DateCoding::secondsSince2001();
    // Chosen for what is easy to get wrong in text: quotation marks that need escaping, umlauts, a
    // size of 0, and a date before 1970, which becomes -978,307,205 in seconds from 2001.
    const Snapshot dated{
        QStringLiteral("/m\"ü/"),
        {file(QStringLiteral("a/\"q\"/Ü.JPG"), 1, dateAt(1'700'000'000)), file(QStringLiteral("b"), 0, dateAt(-5))}};
    for (const kelvast::LibraryFile& f : dated.files)
        files.push_back(f.toJson(dates));
    kelvast::Json document = kelvast::Json::object();
    document["folder"] = dated.folder;
    document["files"] = std::move(files);
    // Compared byte by byte with the document built as a whole, so encode() may assemble its text
    // in any way as long as key order, escapes and numbers come out the same.
    EXPECT_EQ(dated.encode(), kelvast::json::compact(document));
    EXPECT_EQ(Snapshot{}.encode(), QByteArray(R"({"files":[],"folder":""})"));
    EXPECT_EQ(Snapshot::decode(dated.encode()), dated);
}

TEST_F(LibraryStoreTest, ALargeSnapshotKeepsItsOrderAndFailsOnABadFileAnywhere)
{
    LibraryStore::Snapshot large{QStringLiteral("/b"), {}};
    // Each size equals the running number and the folders rotate through seven years, so a lost or
    // swapped entry makes the lists unequal: number 3 is "2003/IMG_3.JPG" with size 3.
    for (int i = 0; i < 45'000; ++i)
        large.files.append(file(QStringLiteral("%1/IMG_%2.JPG").arg(2000 + i % 7).arg(i), i));
    const QByteArray bytes = large.encode();
    EXPECT_EQ(LibraryStore::Snapshot::decode(bytes), large);
    // Near the start, in the middle and at the very last entry, so a bad file is found wherever it
    // stands in a long text.
    for (const qsizetype at : {qsizetype(3), qsizetype(21'000), qsizetype(44'999)}) {
        QByteArray broken = bytes;
        const QByteArray name = "IMG_" + QByteArray::number(at) + ".JPG\"";
        const qsizetype where = broken.indexOf(name);
        ASSERT_GT(where, 0);
        // Turns "2003/IMG_3.JPG" into "2003/..", which is still valid JSON but no valid relative
        // path. The closing quotation mark is part of the search text and is put back.
        broken.replace(where, name.size(), "..\"");
        EXPECT_THROW(LibraryStore::Snapshot::decode(broken), kelvast::DecodingError) << at;
    }
}

TEST_F(LibraryStoreTest, AStartShowsTheLastCompleteScanWithItsCachedMetadata)
{
    const QString library = storedLibrary();
    {
        auto first = makeStore();
        first->refresh();
        settleAll(*first);
        ASSERT_TRUE(QFile::exists(LibraryStore::snapshotFile(library)));
    }
    // The cache knows the photo as it is; the video has changed since.
    kelvast::MetadataCache cache;
    kelvast::MediaMetadata known;
    known.make = QStringLiteral("SONY");
    known.captured = dateAt(1'750'000'000);
    // Size 10 and no date agree with the photo on the fake disk, so this entry may be shown.
    cache.entries.insert(QStringLiteral("2026/Alpen/A.JPG"), {10, std::nullopt, known});
    // The file has 10 bytes and the cache remembers 11, so the entry is out of date and must not
    // appear; this leaves one entry in metadata().
    cache.entries.insert(QStringLiteral("2026/Alpen/B.MP4"), {11, std::nullopt, known});
    cache.save(LibraryStore::metadataFile(library));

    auto store = makeStore();
    // Read on the pool: nothing of it is shown before it is whole.
    QSignalSpy reports(store.get(), &LibraryStore::changed);
    EXPECT_TRUE(store->isLoadingSnapshot());
    EXPECT_EQ(store->generation(), 0);
    EXPECT_TRUE(store->files().isEmpty());
    EXPECT_TRUE(store->trips().isEmpty());
    ASSERT_TRUE(waitFor([&] { return !store->isLoadingSnapshot(); }));
    QCoreApplication::processEvents();
    // Files, metadata and trips arrive together under a single report, so no listener sees a
    // half-filled store.
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(store->state(), State::ready);
    EXPECT_EQ(store->generation(), 1);
    // A snapshot says what was there at the last scan, not what is there now, so it is shown but
    // does not count as fresh.
    EXPECT_FALSE(store->isFresh());
    EXPECT_EQ(store->files(), disk.files);
    EXPECT_EQ(store->metadata().size(), 1);
    EXPECT_EQ(store->metadata().value(*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.JPG"))), known);
    ASSERT_EQ(store->trips().size(), 1);
    EXPECT_EQ(store->trips().first().folder, QStringLiteral("2026/Alpen"));

    // On an unplugged disk the same list shows offline.
    disk.plug(QString());
    auto away = makeStore();
    ASSERT_TRUE(waitFor([&] { return !away->isLoadingSnapshot(); }));
    EXPECT_EQ(away->state(), State::offline);
    EXPECT_EQ(away->generation(), 1);
    EXPECT_EQ(away->files().size(), 2);
}

TEST_F(LibraryStoreTest, ASnapshotStillBeingReadNeverHidesWhatCameMeanwhile)
{
    const QString library = storedLibrary();
    // Different from the fake disk's files, so every comparison below shows which source the list
    // came from.
    const QList<LibraryFile> stored{file(QStringLiteral("2025/Alt/C.JPG")), file(QStringLiteral("2025/Alt/D.JPG"))};
    // Written anew for each case, since a complete scan replaces the file. A failing ASSERT in
    // here leaves only the lambda, not the test.
    const auto writeSnapshot = [&] {
        ASSERT_TRUE(SupportFile::saveBytes(LibraryStore::Snapshot{library, stored}.encode(),
                                           LibraryStore::snapshotFile(library)));
    };
    enum class Meanwhile { nothing, scan, choice };
    const struct {
        const char* name;
        Meanwhile meanwhile;
    } cases[] = {{"the snapshot alone", Meanwhile::nothing},
                 {"a scan started at once", Meanwhile::scan},
                 {"another folder chosen", Meanwhile::choice}};
    const QString other = folder(QStringLiteral("Andere"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case stores another folder by its choice; setting the key here keeps the cases
        // independent of their order.
        defaults().setString(LibraryStore::folderKey(), library);
        writeSnapshot();
        auto store = makeStore();
        if (c.meanwhile == Meanwhile::scan) {
            // The listing waits, so the snapshot arrives while it runs.
            disk.hold();
            store->refresh();
            EXPECT_EQ(store->state(), State::scanning);
            ASSERT_TRUE(waitFor([&] { return !store->isLoadingSnapshot(); }));
            EXPECT_EQ(store->files(), stored);
            // The arriving snapshot turns scanning into ready although the listing is still held:
            // from now on the scan runs behind a shown list.
            EXPECT_EQ(store->state(), State::ready);
            EXPECT_TRUE(store->isRefreshing());
            disk.release();
        } else if (c.meanwhile == Meanwhile::choice) {
            store->choose(other);
        }
        ASSERT_TRUE(waitFor([&] { return !store->isLoadingSnapshot(); }));
        settle(*store);
        switch (c.meanwhile) {
        case Meanwhile::nothing:
            EXPECT_EQ(store->files(), stored);
            EXPECT_EQ(store->generation(), 1);
            EXPECT_EQ(store->state(), State::ready);
            break;
        case Meanwhile::scan:
            // Then the scan's list replaces it.
            EXPECT_EQ(store->files(), disk.files);
            EXPECT_TRUE(store->isFresh());
            EXPECT_EQ(store->state(), State::ready);
            // The snapshot made it 1 and the scan 2.
            EXPECT_EQ(store->generation(), 2);
            break;
        case Meanwhile::choice:
            EXPECT_EQ(store->folder(), other);
            EXPECT_EQ(store->files(), disk.files);
            // The snapshot belonged to the folder left behind, so it was dropped uncounted, and
            // the one generation comes from the new folder's scan.
            EXPECT_EQ(store->generation(), 1);
            break;
        }
        settleAll(*store);
    }
}

TEST_F(LibraryStoreTest, TheFirstScanFollowsTheSnapshotAndKeepsTheListsItFindsAgain)
{
    const QString library = storedLibrary();
    // Large enough that its reading outlasts the start of a listing begun
    // beside it.
    QList<LibraryFile> stored;
    // Each 400 files share a folder and each 4,000 a year, so the 20,000 files form 50 trips of
    // which none spans two years: from "2010/Reise 0" to "2014/Reise 49".
    for (int i = 0; i < 20'000; ++i)
        stored.append(file(QStringLiteral("20%1/Reise %2/DSC%3.JPG").arg(10 + i / 4000).arg(i / 400).arg(i), i));
    {
        std::lock_guard lock(disk.mutex);
        disk.files = stored;
    }
    ASSERT_TRUE(
        SupportFile::saveBytes(LibraryStore::Snapshot{library, stored}.encode(), LibraryStore::snapshotFile(library)));

    // Held before the store exists, so whenever the listing begins it cannot finish before the
    // snapshot has been looked at.
    disk.hold();
    auto store = makeStore();
    ASSERT_TRUE(store->isLoadingSnapshot());
    store->refresh();
    store->refresh(); // answered by the same scan
    EXPECT_EQ(store->state(), State::scanning);
    // Ends at whichever comes first, a listing or the end of the load. The check below then fails
    // if the listing was the first.
    ASSERT_TRUE(waitFor([&] { return disk.asked > 0 || !store->isLoadingSnapshot(); }));
    // No listing begins while the snapshot is read.
    EXPECT_FALSE(store->isLoadingSnapshot() && disk.asked > 0);
    ASSERT_TRUE(waitFor([&] { return !store->isLoadingSnapshot(); }));
    EXPECT_EQ(store->files(), stored);
    EXPECT_EQ(store->state(), State::ready);
    EXPECT_TRUE(store->isRefreshing());
    ASSERT_TRUE(waitFor([&] { return disk.asked > 0; }));
    // These copies share their data with the store's lists. As long as the store keeps its own
    // lists, isSharedWith() stays true, which a comparison of values could not tell.
    const QList<LibraryFile> shownFiles = store->files();
    const QList<kelvast::Trip> shownTrips = store->trips();
    ASSERT_EQ(shownTrips.size(), 50);
    QSignalSpy filesChanged(store.get(), &LibraryStore::filesChanged);
    QSignalSpy tripsChanged(store.get(), &LibraryStore::tripsChanged);
    disk.release();
    settleAll(*store);
    EXPECT_EQ(disk.listings, 1);
    // The generation counts the applied scan even though the files are the same; only the lists
    // and their signals stay untouched.
    EXPECT_EQ(store->generation(), 2);
    EXPECT_TRUE(store->isFresh());
    // The same files found again: the lists shown stay, nothing is told.
    EXPECT_TRUE(store->files().isSharedWith(shownFiles));
    EXPECT_TRUE(store->trips().isSharedWith(shownTrips));
    EXPECT_EQ(filesChanged.count(), 0);
    EXPECT_EQ(tripsChanged.count(), 0);

    // Files that differ: the scan's list and adventures replace them, no file lost.
    const LibraryFile added = file(QStringLiteral("2031/Neu/A.JPG"));
    {
        std::lock_guard lock(disk.mutex);
        disk.files.append(added);
    }
    store->refresh();
    settleAll(*store);
    EXPECT_EQ(store->generation(), 3);
    EXPECT_EQ(store->files().size(), stored.size() + 1);
    EXPECT_EQ(store->files().last(), added);
    // The new file lies in a folder of its own, which adds one trip to the 50.
    EXPECT_EQ(store->trips().size(), 51);
    EXPECT_TRUE(store->trip(QStringLiteral("2031/Neu")).has_value());
    EXPECT_EQ(filesChanged.count(), 1);
    EXPECT_EQ(tripsChanged.count(), 1);
    // However the store arrives at its trips, the result has to equal a catalogue built afresh
    // from its files and metadata.
    EXPECT_EQ(store->trips(), kelvast::TripCatalog::trips(store->files(), store->metadata()));
}

TEST_F(LibraryStoreTest, OnlyACompleteScanIsWrittenAndOnlyTheSameFolderTextIsRead)
{
    const QString library = storedLibrary();
    disk.set(FakeDisk::Outcome::incomplete);
    {
        auto first = makeStore();
        first->refresh();
        settleAll(*first);
    }
    // The incomplete list was shown, but storing it would pass it off at the next start as the
    // last complete state.
    EXPECT_FALSE(QFile::exists(LibraryStore::snapshotFile(library)));

    // A snapshot of the same folder written another way is not this folder's.
    ASSERT_TRUE(SupportFile::saveBytes(
        LibraryStore::Snapshot{library + QLatin1Char('/'), {file(QStringLiteral("2026/A.JPG"))}}.encode(),
        LibraryStore::snapshotFile(library)));
    auto store = makeStore();
    ASSERT_TRUE(waitFor([&] { return !store->isLoadingSnapshot(); }));
    // The differing folder text makes the snapshot count as absent. The state is notChosen
    // although a folder is set, because it only moves on with a scan.
    EXPECT_EQ(store->state(), State::notChosen);
    EXPECT_EQ(store->generation(), 0);
    EXPECT_TRUE(store->files().isEmpty());
}

TEST_F(LibraryStoreTest, ADamagedSnapshotIsSetAsideAndTheStoreWaitsForItsScan)
{
    const QString library = storedLibrary();
    const QString path = LibraryStore::snapshotFile(library);
    QDir().mkpath(QFileInfo(path).path());
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Text that breaks off in the middle of an object, as a partly written file would.
    damaged.write("{\"folder\":");
    damaged.close();
    auto store = makeStore();
    ASSERT_TRUE(waitFor([&] { return !store->isLoadingSnapshot(); }));
    EXPECT_EQ(store->state(), State::notChosen);
    EXPECT_EQ(store->generation(), 0);
    // The damaged file is kept under a new name beside the old place, so the next save cannot
    // overwrite it.
    const QStringList kept =
        QDir(QFileInfo(path).path()).entryList({QFileInfo(path).completeBaseName() + QStringLiteral(".defekt-*")});
    EXPECT_EQ(kept.size(), 1);
    QCoreApplication::processEvents();
    // The notice is delivered through the event loop, hence the round before. The size is asserted
    // because first() needs an entry.
    ASSERT_EQ(AppNotices::shared().messages().size(), 1);
    EXPECT_TRUE(AppNotices::shared().messages().first().contains(QStringLiteral("ließ sich nicht lesen")));
}

// ---- the metadata pass -------------------------------------------------------------

TEST_F(LibraryStoreTest, TheMetadataPassTellsItsProgressEveryHundredFilesThenEnds)
{
    storedLibrary();
    QList<LibraryFile> files;
    for (int i = 0; i < 250; ++i)
        files.append(file(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
    // Neither this file nor the one without a suffix is media, so the pass counts 250 files and
    // not 252.
    files.append(file(QStringLiteral("2026/Alpen/IMG_0000.XMP")));
    files.append(file(QStringLiteral("2026/Alpen/liesmich")));
    disk.files = files;
    LibraryStore::Environment environment = fakeEnvironment();
    std::atomic<int> read{0};
    environment.metadataOf = [&read](kelvast::MetadataCache&, const QString&, const LibraryFile& entry) {
        // Atomic because the pass runs on a thread of its own while the test reads the number
        // here.
        ++read;
        kelvast::MediaMetadata found;
        found.captured = dateAt(1'750'000'000 + entry.size);
        return std::optional(found);
    };
    LibraryStore store(environment);
    QList<std::optional<LibraryStore::Progress>> seen;
    // The progress is read at the moment of each signal, so the list holds what a listener would
    // have seen and not just the final value.
    QObject::connect(&store, &LibraryStore::metadataProgressChanged, [&] { seen.append(store.metadataProgress()); });
    store.refresh();
    settleAll(store);
    using Progress = LibraryStore::Progress;
    // The start is told twice as 0 of 250, then each full hundred. The remaining 50 files bring no
    // step of their own; the end shows as nullopt.
    EXPECT_EQ(seen,
              (QList<std::optional<Progress>>{Progress{0, 250}, Progress{0, 250}, Progress{100, 250},
                                              Progress{200, 250}, std::nullopt}));
    EXPECT_EQ(read, 250);
    EXPECT_EQ(store.metadata().size(), 250);
    ASSERT_EQ(store.trips().size(), 1);
    EXPECT_TRUE(store.trips().first().dateRange().has_value());
}

TEST_F(LibraryStoreTest, APassWithoutMediaStillEndsAndRebuildsTheAdventures)
{
    storedLibrary();
    disk.files = {file(QStringLiteral("2026/Alpen/notiz.txt"))};
    auto store = makeStore();
    QList<std::optional<LibraryStore::Progress>> seen;
    QObject::connect(store.get(), &LibraryStore::metadataProgressChanged,
                     [&] { seen.append(store->metadataProgress()); });
    store->refresh();
    settleAll(*store);
    // With nothing to read the pass still announces 0 of 0 and then its end, so a listener waiting
    // for the end is not left hanging.
    EXPECT_EQ(seen, (QList<std::optional<LibraryStore::Progress>>{LibraryStore::Progress{0, 0}, std::nullopt}));
}

TEST_F(LibraryStoreTest, AStoppedPassKeepsItsCacheAndChangesNothingHere)
{
    const QString library = storedLibrary();
    QList<LibraryFile> files;
    for (int i = 0; i < 120; ++i)
        files.append(file(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i)));
    disk.files = files;
    std::mutex mutex;
    std::condition_variable wake;
    bool reached = false;
    bool go = false;
    LibraryStore::Environment environment = fakeEnvironment();
    environment.metadataOf = [&](kelvast::MetadataCache& cache, const QString&, const LibraryFile& entry) {
        // The pass stops here at its 51st file, as the numbering starts at 0. The test can then
        // choose another folder at a known point in the middle of the pass.
        if (entry.path.name() == QStringLiteral("IMG_50.JPG")) {
            std::unique_lock lock(mutex);
            reached = true;
            wake.notify_all();
            // Waiting gives the mutex up, so the test can see reached and later set go.
            wake.wait(lock, [&] { return go; });
        }
        // What a read puts into the cache.
        kelvast::MediaMetadata found;
        found.make = QStringLiteral("SONY");
        // Inserted after the wait, so the file being read when the pass was stopped still gets its
        // entry.
        cache.entries.insert(entry.path.string(), {entry.size, std::nullopt, found});
        return std::optional(found);
    };
    // The pass's thread is the process's only one: it is let go whatever happens here.
    const auto letGo = [&] {
        {
            std::lock_guard lock(mutex);
            go = true;
        }
        wake.notify_all();
    };
    // A shared_ptr runs its deleter even for a null pointer, so this releases the pass on every
    // way out, including a failed ASSERT. Calling letGo a second time changes nothing, since go is
    // already set.
    const std::shared_ptr<void> finally(nullptr, [&](void*) { letGo(); });
    LibraryStore store(environment);
    store.refresh();
    settle(store);
    {
        std::unique_lock lock(mutex);
        // Limited to ten seconds, so a pass that never reaches the file fails the test instead of
        // blocking it.
        ASSERT_TRUE(wake.wait_for(lock, std::chrono::seconds(10), [&] { return reached; }));
    }
    QCoreApplication::processEvents();
    const std::optional<LibraryStore::Progress> progress = store.metadataProgress();
    ASSERT_TRUE(progress.has_value());
    QSignalSpy metadataChanges(&store, &LibraryStore::metadataChanged);
    QSignalSpy tripChanges(&store, &LibraryStore::tripsChanged);
    QSignalSpy progressChanges(&store, &LibraryStore::metadataProgressChanged);

    // Another folder, on no disk: the pass stops and no new one starts.
    store.choose(tempPath(QStringLiteral("fehlt")));
    // The choice itself empties the trips and may tell so. The count restarts here, so what
    // remains comes from the stopped pass; the other two spies are not cleared and have to stay
    // silent through the choice as well.
    tripChanges.clear();
    letGo();
    const QString cacheFile = LibraryStore::metadataFile(library);
    // IMG_0 to IMG_50: the file in progress is finished and saved, and the 69 after it are not
    // read. What was read is kept for the library it belongs to.
    EXPECT_TRUE(waitFor([&] { return kelvast::MetadataCache::load(cacheFile).entries.size() == 51; }));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(metadataChanges.count(), 0);
    EXPECT_EQ(tripChanges.count(), 0);
    EXPECT_EQ(progressChanges.count(), 0);
    // The stopped pass may no longer write to the store, not even to end its progress, so the last
    // value from before the choice remains.
    EXPECT_EQ(store.metadataProgress(), progress);
    EXPECT_TRUE(store.metadata().isEmpty());
}

// ---- the readings ------------------------------------------------------------------

TEST_F(LibraryStoreTest, TheReadingsShowTheStoreAndTellEachChangeOnlyWhileTheListenerLives)
{
    auto store = makeStore();
    // The readings are used through the interface and the changes made through the store, so the
    // test covers what a user of the interface alone gets to see.
    LibraryReadingsModel& readings = *store;
    EXPECT_EQ(readings.libraryReadingsObject(), store.get());
    const auto trip = [](const QString& folder, const QString& photo) {
        kelvast::Trip made;
        made.folder = folder;
        made.title = folder.section(QLatin1Char('/'), -1);
        made.photos = {file(photo)};
        return made;
    };
    const kelvast::Trip alpen = trip(QStringLiteral("2026/Alpen"), QStringLiteral("2026/Alpen/A.JPG"));
    const kelvast::Trip meer = trip(QStringLiteral("2026/Meer"), QStringLiteral("2026/Meer/B.JPG"));

    // One counter per change; each listener hears its own value only.
    enum Told { folderTold, stateTold, accessTold, filesTold, tripsTold, arrangementTold, toldKinds };
    std::array<int, toldKinds> told{};
    // The connections hang on this object: deleting it has to end them all while the store lives
    // on.
    auto context = std::make_unique<QObject>();
    readings.connectFolderChanges(context.get(), [&told] { ++told[folderTold]; });
    readings.connectStateChanges(context.get(), [&told] { ++told[stateTold]; });
    readings.connectNeedsAccessChanges(context.get(), [&told] { ++told[accessTold]; });
    readings.connectFilesChanges(context.get(), [&told] { ++told[filesTold]; });
    readings.connectTripsChanges(context.get(), [&told] { ++told[tripsTold]; });
    readings.connectArrangementChanges(context.get(), [&told] { ++told[arrangementTold]; });
    const auto expectTold = [&told](std::array<int, toldKinds> expected, const char* step) {
        EXPECT_EQ(told, expected) << step;
    };

    store->setFolder(QStringLiteral("/Bibliothek"));
    expectTold({1, 0, 0, 0, 0, 0}, "folder");
    EXPECT_EQ(readings.folder(), QStringLiteral("/Bibliothek"));
    store->setState(State::offline);
    expectTold({1, 1, 0, 0, 0, 0}, "state");
    EXPECT_EQ(readings.state(), LibraryReadingsModel::State::offline);
    store->setNeedsAccess(true);
    expectTold({1, 1, 1, 0, 0, 0}, "needs access");
    EXPECT_TRUE(readings.needsAccess());
    store->setFiles({file(QStringLiteral("2026/Alpen/A.JPG"))});
    // The generation has no counter of its own; it changes along with the files and tells nothing
    // separately.
    store->setGeneration(4);
    expectTold({1, 1, 1, 1, 0, 0}, "files");
    EXPECT_EQ(readings.files().size(), 1);
    EXPECT_EQ(readings.generation(), 4);
    store->setTrips({alpen, meer});
    expectTold({1, 1, 1, 1, 1, 0}, "trips");
    EXPECT_EQ(readings.trips().size(), 2);
    EXPECT_EQ(readings.trip(meer.folder), meer);
    EXPECT_EQ(readings.trip(QStringLiteral("2026")), std::nullopt) << "only the exact folder";
    // There is no setter for the arrangement here, so one of the store's real operations brings
    // about the change.
    store->setKind(kelvast::TripKind::shoot, alpen);
    expectTold({1, 1, 1, 1, 1, 1}, "arrangement");
    EXPECT_EQ(readings.arrangement().kinds.value(alpen.folder), kelvast::TripKind::shoot);
    // The same value again tells nobody.
    store->setFolder(QStringLiteral("/Bibliothek"));
    store->setState(State::offline);
    expectTold({1, 1, 1, 1, 1, 1}, "the same values");

    context.reset();
    // Each call from here on sets a value different from the current one, so unchanged counters
    // can only mean that the connections are gone.
    store->setFolder(QStringLiteral("/Anderswo"));
    store->setState(State::ready);
    store->setNeedsAccess(false);
    store->setFiles({});
    store->setTrips({});
    store->setKind(std::nullopt, alpen);
    expectTold({1, 1, 1, 1, 1, 1}, "after the listener is gone");

    const LibraryReadingsPointer held(store.get());
    EXPECT_EQ(held.data(), &readings);
    store.reset();
    // The pointer does not own the store and turns null when it is destroyed, so a holder has to
    // test it before each use.
    EXPECT_EQ(held.data(), nullptr);
}

// ---- the arrangement ---------------------------------------------------------------

TEST_F(LibraryStoreTest, ArrangementOperationsTellAndSaveExceptWhereNothingChanges)
{
    storedLibrary();
    auto store = makeStore();
    store->refresh();
    settleAll(*store);
    const QString file = tempPath(QStringLiteral("support/arrangement.json"));
    QSignalSpy told(store.get(), &LibraryStore::arrangementChanged);

    // No trip lies in this folder, and the section below is not collapsed anyway. Neither call
    // changes anything, so there must be no signal and no file.
    store->markUsed(QStringLiteral("2026/Nirgends"));
    store->setCollapsed(false, QStringLiteral("abenteuer"));
    // The saves go to the file writer: what it was handed has run.
    SupportFile::waitForWrites();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(told.count(), 0);

    store->markUsed(QStringLiteral("2026/Alpen"));
    SupportFile::waitForWrites();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(told.count(), 1);
    const std::optional<kelvast::TripGroup> group = store->addGroup(QStringLiteral("Familie"));
    ASSERT_TRUE(group.has_value());
    // A copy, so the trip stays usable whatever the store does to its own list in the following
    // calls.
    const kelvast::Trip alpen = *store->trip(QStringLiteral("2026/Alpen"));
    store->move(alpen.folder, group->id);
    store->setCover(kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.JPG")), alpen);
    store->setKind(kelvast::TripKind::shoot, alpen);
    store->setSort(kelvast::TripSort::name, group->id);
    store->setCollapsed(true, group->id);
    // One for each effective call: marking as used, adding the group, moving, cover, kind, sort
    // and collapsing.
    EXPECT_EQ(told.count(), 7);

    auto again = makeStore();
    // The second store compares equal although the test did not wait for the writer: one built
    // right after a change already has to see it.
    EXPECT_EQ(again->arrangement(), store->arrangement());
    EXPECT_EQ(again->arrangement().covers.value(alpen.folder), QStringLiteral("2026/Alpen/A.JPG"));
    EXPECT_TRUE(again->arrangement().lastUsed.contains(alpen.folder));
    store->setCover(std::nullopt, alpen);
    store->setKind(std::nullopt, alpen);
    store->removeGroup(group->id);
    EXPECT_TRUE(store->arrangement().covers.isEmpty());
    EXPECT_TRUE(store->arrangement().kinds.isEmpty());
    EXPECT_EQ(makeStore()->arrangement(), store->arrangement());
}

TEST_F(LibraryStoreTest, ARelocationCarriesTheArrangementTellsOnceAndSavesIt)
{
    storedLibrary();
    auto store = makeStore();
    store->refresh();
    settleAll(*store);
    const QString file = tempPath(QStringLiteral("support/arrangement.json"));
    const kelvast::Trip alpen = *store->trip(QStringLiteral("2026/Alpen"));
    store->setKind(kelvast::TripKind::shoot, alpen);
    store->setCover(kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.JPG")), alpen);
    // Created after kind and cover are set, so only the relocation is counted.
    QSignalSpy told(store.get(), &LibraryStore::arrangementChanged);

    const kelvast::OrganizeRelocation relocation({{QStringLiteral("2026/Alpen"), QStringLiteral("2026/Alpen-Tirol")}},
                                                 {{QStringLiteral("2026/Alpen"), QStringLiteral("2026/Alpen-Tirol")}});
    store->relocate(relocation);

    // Kind and cover both move to the new folder, but listeners hear of it once and never see just
    // one of them moved.
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(store->arrangement().kinds.value(QStringLiteral("2026/Alpen-Tirol")), kelvast::TripKind::shoot);
    EXPECT_FALSE(store->arrangement().kinds.contains(QStringLiteral("2026/Alpen")));
    // A cover is stored as a path, so it needs more than a new key: its folder part changes and
    // the file name A.JPG stays.
    EXPECT_EQ(store->arrangement().covers.value(QStringLiteral("2026/Alpen-Tirol")),
              QStringLiteral("2026/Alpen-Tirol/A.JPG"));
    SupportFile::waitForWrites();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_EQ(makeStore()->arrangement(), store->arrangement());
}

// ---- the location ------------------------------------------------------------------

TEST(LibraryLocationTest, TheDriveAndFolderFollowThePath)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* folder;
    };
    // The drive is the part below /media/<user>, /run/media/<user>, /mnt or /Volumes, or directly
    // below /media if nothing follows. A path that ends before such a part belongs to this
    // computer. ".." is resolved first: the three in "/media/anna/SSD/../../../home/x" lead back
    // to the root, so the folder is /home/x and no drive is named.
    const Case cases[] = {
        {"/media/anna/SSD/Fotos", "SSD", "Fotos"},
        {"/run/media/anna/Reise Platte/Bibliothek/", "Reise Platte", "Bibliothek"},
        {"/media/usb0", "usb0", "usb0"},
        {"/mnt/archiv/Bilder", "archiv", "Bilder"},
        {"/Volumes/SSD/Fotos", "SSD", "Fotos"},
        {"/Volumes/SSD", "SSD", "SSD"},
        {"/Volumes", "diesem Rechner", "Volumes"},
        {"/media", "diesem Rechner", "media"},
        {"/run/media/anna", "diesem Rechner", "anna"},
        {"/home/anna/Bilder/Bibliothek", "diesem Rechner", "Bibliothek"},
        {"/home/anna/../anna/Bilder", "diesem Rechner", "Bilder"},
        {"/media/anna/SSD/../../../home/x", "diesem Rechner", "x"},
        {"/", "diesem Rechner", "/"},
    };
    for (const Case& c : cases) {
        const LibraryLocation location(QString::fromUtf8(c.path));
        // The names come from the cleaned path, but the path itself is kept as it was given,
        // closing slash included.
        EXPECT_EQ(location.url, QString::fromUtf8(c.path));
        EXPECT_EQ(location.driveName, QString::fromUtf8(c.drive)) << c.path;
        EXPECT_EQ(location.folderName, QString::fromUtf8(c.folder)) << c.path;
    }
    EXPECT_EQ(LibraryLocation(QStringLiteral("/a/b")), LibraryLocation(QStringLiteral("/a/b")));
    // Equality goes by the text, so the same folder with a closing slash is a different location.
    // The snapshot's folder is compared just as strictly.
    EXPECT_NE(LibraryLocation(QStringLiteral("/a/b")), LibraryLocation(QStringLiteral("/a/b/")));
    EXPECT_EQ(qHash(LibraryLocation(QStringLiteral("/a/b"))), qHash(LibraryLocation(QStringLiteral("/a/b"))));
}

TEST(LibraryLocationTest, TheLabelsNameTheDriveWithThePlatformWords)
{
    // Without a location the label is the bare word, with no empty brackets behind it.
    EXPECT_EQ(LibraryLocation::libraryLabel(std::nullopt), QStringLiteral("Bibliothek"));
    EXPECT_EQ(LibraryLocation::backupLabel(std::nullopt), QStringLiteral("Backup"));
    const LibraryLocation home(QStringLiteral("/home/anna/Bibliothek"));
    // The label says "Dieser Rechner", whereas driveName is "diesem Rechner" to fit inside a
    // sentence, so the label cannot simply take over the drive name here.
    EXPECT_EQ(LibraryLocation::libraryLabel(home), QStringLiteral("Bibliothek (Dieser Rechner)"));
    EXPECT_EQ(LibraryLocation::backupLabel(home), QStringLiteral("Backup (Dieser Rechner)"));
    const LibraryLocation ssd(QStringLiteral("/media/anna/SSD/Fotos"));
    EXPECT_EQ(LibraryLocation::libraryLabel(ssd), QStringLiteral("Bibliothek (SSD)"));
    EXPECT_EQ(LibraryLocation::backupLabel(ssd), QStringLiteral("Backup (SSD)"));
}

} // namespace quorvel::testing
