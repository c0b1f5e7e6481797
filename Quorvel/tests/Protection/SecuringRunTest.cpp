/*
 * Runs the securing controller against real folders and checks what it copies, uploads, reports
 * and remembers. A test builds a controller with make(), gives it plans in place of a compare
 * pass, calls startSecuring() and then waits until the run has ended. Copies go to a real backup
 * folder and uploads to a real folder behind the cloud runner, so results can be read back from
 * disk as well as from the reports. The controllers share the fixture's library, OneDrive service
 * and settings, and they write to its counters through callbacks. Callbacks that must pause or
 * hold a run come from a copy thread and hop to the GUI thread first.
 */
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/CloudSyncRunner.h"
#include "KelvastCloud/FolderDestination.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/NetworkMonitor/NetworkMonitor.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/QuickXorHash.h"
#include "files/FingerprintCache.h"
#include "files/LibraryScanner.h"
#include "platform/Defaults.h"
#include "platform/VolumeIdentity.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quorvel;
using namespace quorvel::testing;
using kelvast::Fingerprint;
using kelvast::RelativePath;
using kelvast::Transfer;

namespace detail_securingruntest {

// The result of make() is dereferenced without a check, so pass only texts that it accepts as a
// relative path.
RelativePath relative(const QString& text)
{
    return *RelativePath::make(text);
}

// Size and hash are computed from the bytes in memory, not from a file, so they can serve as the
// expected value for what a copy left on disk. For "aaaa" the size part is 4.
Fingerprint printOf(const QByteArray& bytes)
{
    return Fingerprint(bytes.size(), kelvast::QuickXorHash::hash(bytes));
}

/// A library store over a real folder; counts the refreshes a run asks for.
class RunLibrary : public LibraryStore {
public:
    // The scan runs at once on the calling thread and lists what is in the folder at that moment.
    // A file written after open() is not in this listing until open() is called again, so tests
    // that rely on the compare pass write their files before make().
    void open(const QString& folder)
    {
        setFolder(folder);
        setFiles(kelvast::LibraryScanner::scan(folder));
        setState(State::ready);
        setFresh(true);
    }
    // Takes away the folder alone; the files, the state and the fresh mark stay as open() left
    // them. A controller must therefore look at the folder itself to see that there is no library.
    void close() { setFolder(std::nullopt); }
    // Counts and does nothing else: the listing is not scanned again after a run.
    void refresh() override { ++refreshes; }
    void recheckAccess() override {}
    int refreshes = 0;
};

// An OneDrive service whose connection state and pending moves are set by the test.
class RunOneDrive : public kelvast::OneDriveService {
public:
    void setState(State state) { m_state = state; }
    // Compares whole paths. Listing a folder in heldBack does not hold back the files below it;
    // each file has to be named.
    bool relocationHoldsBack(const RelativePath& destination) const override { return heldBack.contains(destination); }
    QList<RelativePath> heldBack;
};

/// The controller with its plans set as a compare pass would set them.
class RunProtection : public Protection {
public:
    using Protection::applyCopyingProgress;
    using Protection::beginCopying;
    using Protection::Protection;
    using Protection::reorderUploads;
    using Protection::setCloudPlan;
    using Protection::setCloudWaitsForWiFi;
    using Protection::setLastCloudReport;
    using Protection::setLastReport;
    using Protection::setPauseRequested;
    using Protection::setPhase;
    using Protection::setPlan;
    using Protection::setPlannedLibrary;
    using Protection::setRemote;

    // Overrides the virtual method, so starts that the controller makes by itself are counted
    // along with those a test makes. The count rises even when the base class then refuses to run.
    void startSecuring(const std::optional<kelvast::SyncScope>& backupScope,
                       const std::optional<kelvast::SyncScope>& cloudScope) override
    {
        ++securingStarts;
        if (runs)
            Protection::startSecuring(backupScope, cloudScope);
    }
    int securingStarts = 0;
    /// False: starts are only counted.
    bool runs = true;
};

/// Runs `action` on the GUI thread and waits for it (from a copy thread).
void onGuiThreadAndWait(const std::function<void()>& action)
{
    // BlockingQueuedConnection deadlocks when the caller is already on the thread of the
    // application object, so call this from a copy thread only. The GUI thread must be handling
    // events meanwhile, or the action is not reached and the copy thread stays blocked.
    QMetaObject::invokeMethod(QCoreApplication::instance(), action, Qt::BlockingQueuedConnection);
}

// Lists files at any depth with paths relative to the folder. Hidden files are included, so a
// leftover with a dot name would show up too. Links to folders are not followed, and a folder that
// does not exist gives an empty list.
QStringList filesBelow(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order; sorting lets tests compare with a fixed list.
    found.sort();
    return found;
}

} // namespace detail_securingruntest

using namespace detail_securingruntest;

// Holds everything a controller refers to, together with the counters its callbacks write. One
// test may make several controllers in turn, which then see the same settings, library and
// OneDrive state.
class SecuringRunTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        libraryFolder = tempPath(QStringLiteral("Bibliothek"));
        backupFolder = tempPath(QStringLiteral("Sicherung"));
        ASSERT_TRUE(QDir().mkpath(libraryFolder));
        ASSERT_TRUE(QDir().mkpath(backupFolder));
        // The runner uploads below this folder name, so uploads are later looked for in
        // "OneDrive/Bibliothek".
        oneDrive.setDefaultFolder(QStringLiteral("Bibliothek"));
    }
    void TearDown() override
    {
        // The order matters. Controllers go first because they refer to the library, the service
        // and the fixture's callbacks. Then the pools finish their work, and the events those
        // threads queued are delivered while the application support still stands.
        protections.clear();
        kelvast::testing::waitForPools();
        QCoreApplication::processEvents();
        AppCoreTest::TearDown();
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        // A failed ASSERT returns from this helper only; the calling test is marked as failed but
        // goes on.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile out(file);
        // WriteOnly empties an existing file, so writing the same name again replaces its content.
        // The bytes are flushed when `out` is destroyed at the end of the method.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    /// A library file with its content, and the transfer that copies it to
    /// the backup (or uploads it).
    Transfer libraryFile(const QString& name, const QByteArray& bytes)
    {
        // Each call really writes the file, below whatever libraryFolder names at that moment.
        // Tests that move the library must set libraryFolder first.
        write(libraryFolder + QLatin1Char('/') + name, bytes);
        Transfer transfer;
        transfer.from = kelvast::Side::local;
        transfer.source = relative(name);
        transfer.destination = relative(name);
        // This is the value the copy is proven against. A test that wants a failing copy changes
        // it and leaves the file alone.
        transfer.fingerprint = printOf(bytes);
        return transfer;
    }
    /// The controller; with a backup folder stored when one is given.
    RunProtection& make(const std::optional<QString>& backup)
    {
        // Without a backup argument the stored keys stay untouched, so a later controller in the
        // same test still finds the folder an earlier one stored. If the folder yields no volume
        // identity, a fixed text is stored in its place, which keeps the folder key and the volume
        // key a pair.
        if (backup) {
            defaults().setString(Protection::backupFolderKey, *backup);
            defaults().setString(Protection::backupVolumeKey,
                                 kelvast::platform::volumeIdentity(*backup).value_or(QStringLiteral("uuid:weg")));
        }
        // The library is chosen on the disk it lies on, as a library in use is.
        if (!defaults().contains(LibraryStore::volumeKey()))
            defaults().setString(LibraryStore::volumeKey(),
                                 kelvast::platform::volumeIdentity(libraryFolder).value_or(QStringLiteral("uuid:weg")));
        // Opened before the controller is built, so the controller finds a library that is ready
        // and fresh. The folder is scanned again on each call of make().
        library.open(libraryFolder);
        // The controllers are held by pointer, so the returned reference stays valid when a later
        // make() grows the vector. It ends with protections.clear().
        protections.push_back(std::make_unique<RunProtection>(library, oneDrive, new NetworkSource));
        RunProtection& made = *protections.back();
        // The library and the backup folder stand for two disks.
        made.sameDisk = foldersAsDisks(tempPath(QString()));
        // The guard holds a null pointer with a deleter of its own. A shared_ptr runs that deleter
        // even for null once its last copy is gone, so guardsHeld falls back exactly when the run
        // lets go of the guard. Such a guard tests as false in a condition although it is held.
        made.preventSleep = [this](const QString& reason) -> std::shared_ptr<void> {
            reasons << reason;
            ++guardsHeld;
            return std::shared_ptr<void>(nullptr, [this](void*) { --guardsHeld; });
        };
        made.onSecured = [this](int files, int failed) { secured << std::pair(files, failed); };
        // Looks up onCopied at each call instead of storing it, so a test can set, replace or
        // clear its action after the controller was made. It is called from a copy thread.
        made.copied = [this](const kelvast::BatchProgress& progress) {
            if (onCopied)
                onCopied(progress);
        };
        return made;
    }
    /// Plans as a compare pass of this library leaves them.
    void plan(RunProtection& protection, const QList<Transfer>& backup, const QList<Transfer>& cloud = {})
    {
        // The setters take the plans as listings, so the hand-made transfers go through
        // ListingPlan::of first. An omitted cloud list replaces any earlier cloud plan with an
        // empty one.
        kelvast::SyncPlan backupPlan;
        backupPlan.transfers = backup;
        protection.setPlan(kelvast::ListingPlan::of(backupPlan));
        kelvast::SyncPlan cloudPlan;
        cloudPlan.transfers = cloud;
        protection.setCloudPlan(kelvast::ListingPlan::of(cloudPlan));
        // Marks the plans as belonging to this library. Without this mark a start would run a
        // compare pass first and replace the transfers the test has chosen.
        protection.setPlannedLibrary(libraryFolder);
    }
    /// OneDrive connected, its folder a real folder that the runner uploads into.
    void connectOneDrive(RunProtection& protection)
    {
        oneDrive.setState(kelvast::OneDriveService::State::connected);
        // An empty inventory: OneDrive has been listed and holds nothing.
        protection.setRemote(kelvast::RemoteInventory{});
        const QString cloudRoot = tempPath(QStringLiteral("OneDrive"));
        EXPECT_TRUE(QDir().mkpath(cloudRoot));
        // The root is captured by value because the controller calls this factory later, when
        // connectOneDrive() has long returned. The default folder is read at that later moment.
        protection.cloudSyncRunner = [this, cloudRoot](const QString& folder, const kelvast::RemoteInventory& remote) {
            ++runnersMade;
            auto destination =
                std::make_shared<kelvast::FolderDestination>(cloudRoot, QStringLiteral("OneDrive"), std::nullopt);
            return std::make_shared<const kelvast::CloudSyncRunner>(destination, folder, oneDrive.defaultFolder(),
                                                                    remote);
        };
    }
    static bool finished(const Protection& protection)
    {
        // Both flags are needed: during a compare pass that leads to a run the controller is busy
        // but not yet securing. A test that expects such a follow-up also waits for the report,
        // since both flags could be down between the two.
        return waitFor([&] { return !protection.isSecuring() && !protection.isBusy(); });
    }

    QString libraryFolder;
    QString backupFolder;
    RunLibrary library;
    RunOneDrive oneDrive;
    // Declared after the library and the service, so the controllers are destroyed before them
    // even without TearDown. The callback targets below are declared later still, which is why
    // TearDown clears this list itself.
    std::vector<std::unique_ptr<RunProtection>> protections;
    // The reason texts given with each sleep guard. An empty list shows that no run got as far as
    // taking one.
    QStringList reasons;
    // Guards taken and not yet released; it has to be 0 again after each run, however the run
    // ended.
    int guardsHeld = 0;
    // One entry per notice, as handled files and failed files. It grows over all controllers of a
    // test, so tests with several runs look at the last entry.
    QList<std::pair<int, int>> secured;
    int runnersMade = 0;
    // May be empty, in which case progress is ignored. Actions that capture locals by reference
    // must be cleared before those locals go.
    std::function<void(const kelvast::BatchProgress&)> onCopied;
};

// ---- a whole run ------------------------------------------------------------------------------

TEST_F(SecuringRunTest, ARunOverRealFoldersCopiesWithProofAndRecordsBothCaches)
{
    // Written before make(), because the library is scanned there. Two files are missing from the
    // backup and one exists only in the backup.
    write(libraryFolder + QStringLiteral("/a.jpg"), "aaaa");
    write(libraryFolder + QStringLiteral("/2026/Alpen/b.mov"), "bbbbbb");
    write(backupFolder + QStringLiteral("/nur-hier.jpg"), "nnn");
    RunProtection& protection = make(backupFolder);
    int furtherTargets = 0;
    // The run counts as securing until `done` is called, so the work has to call it for the run to
    // end.
    protection.secureWork = [&](const SecuringValues& values, std::function<void(double)>, std::function<void()> done) {
        ++furtherTargets;
        EXPECT_EQ(values.libraryFolder, libraryFolder);
        done();
    };

    // Nothing was planned for this library: the compare pass comes first and
    // the run follows its end by itself.
    protection.startSecuring(std::nullopt, std::nullopt);
    EXPECT_TRUE(protection.secureAfterCheck());
    EXPECT_EQ(protection.phase(), Protection::Phase::hashing);
    ASSERT_TRUE(finished(protection));
    // The report exists only once the follow-up run is through, so this wait covers a gap between
    // the compare pass and the run.
    ASSERT_TRUE(waitFor([&] { return protection.lastReport().has_value() && !protection.isSecuring(); }));

    EXPECT_FALSE(protection.secureAfterCheck());
    // One start came from the test and was turned into a compare pass; the other came from the
    // controller when that pass ended.
    EXPECT_EQ(protection.securingStarts, 2);
    const kelvast::BatchCopyReport& report = *protection.lastReport();
    EXPECT_EQ(report.copied.size(), 2);
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_TRUE(report.notStarted.isEmpty());
    // The file that only the backup held is still there: a run without a given scope adds files
    // and deletes none.
    EXPECT_EQ(
        filesBelow(backupFolder),
        (QStringList{QStringLiteral("2026/Alpen/b.mov"), QStringLiteral("a.jpg"), QStringLiteral("nur-hier.jpg")}));
    // Loaded from the cache file on disk, so this proves that the fingerprints were saved and not
    // merely kept in memory.
    const kelvast::FingerprintCache backupCache = kelvast::FingerprintCache::load(
        kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), backupFolder));
    EXPECT_EQ(backupCache.entries.value(QStringLiteral("a.jpg")).digest, printOf("aaaa").digest);
    EXPECT_EQ(backupCache.entries.value(QStringLiteral("2026/Alpen/b.mov")).digest, printOf("bbbbbb").digest);
    EXPECT_EQ(secured, (QList<std::pair<int, int>>{{2, 0}}));
    EXPECT_FALSE(protection.interruption());
    // A run that ends well leaves no record, neither in the controller nor in the settings.
    EXPECT_FALSE(defaults().contains(Protection::interruptionKey));
    EXPECT_EQ(furtherTargets, 1);
    EXPECT_GE(library.refreshes, 1);
    EXPECT_EQ(protection.phase(), Protection::Phase::idle);
    EXPECT_FALSE(protection.speed());
    EXPECT_EQ(guardsHeld, 0);
    EXPECT_TRUE(reasons.contains(QStringLiteral("Quorvel sichert Fotos und Videos")));

    // With both directions, what only the backup holds comes into the
    // library and is recorded in the library's cache.
    protection.startCompare();
    ASSERT_TRUE(finished(protection));
    ASSERT_TRUE(waitFor([&] { return !protection.isCounting(); }));
    protection.startSecuring(kelvast::SyncScope(kelvast::SyncScope::Direction::both), std::nullopt);
    ASSERT_TRUE(finished(protection));
    ASSERT_TRUE(protection.lastReport());
    // The two files from the first run are equal on both sides by now, so only "nur-hier.jpg" is
    // left to move, this time from the backup into the library.
    EXPECT_EQ(protection.lastReport()->copied.size(), 1);
    QFile arrived(libraryFolder + QStringLiteral("/nur-hier.jpg"));
    ASSERT_TRUE(arrived.open(QIODevice::ReadOnly));
    EXPECT_EQ(arrived.readAll(), QByteArray("nnn"));
    const kelvast::FingerprintCache libraryCache = kelvast::FingerprintCache::load(
        kelvast::FingerprintStore::cacheFile(SupportFile::supportFolder(), libraryFolder));
    EXPECT_EQ(libraryCache.entries.value(QStringLiteral("nur-hier.jpg")).digest, printOf("nnn").digest);
    EXPECT_EQ(secured.last(), std::pair(1, 0));
}

// Covers the two conditions for a start, no other phase in progress and a library folder, and then
// a run that has nothing to copy.
TEST_F(SecuringRunTest, ARunStartsOnlyWhileIdleAndWithALibraryFolder)
{
    RunProtection& protection = make(backupFolder);
    plan(protection, {libraryFile(QStringLiteral("a.jpg"), "aaaa")});
    // The phase is set by hand and no compare pass is behind it. The start must be refused before
    // a sleep guard is taken, so no reason is recorded.
    protection.setPhase(Protection::Phase::hashing, QStringLiteral("Bibliothek"));
    protection.startSecuring(std::nullopt, std::nullopt);
    EXPECT_FALSE(protection.isSecuring());
    EXPECT_TRUE(reasons.isEmpty());
    protection.setPhase(Protection::Phase::idle);
    library.close();
    protection.startSecuring(std::nullopt, std::nullopt);
    EXPECT_FALSE(protection.isSecuring());
    // Without a folder there is nothing to compare either, so the start is not kept for later.
    EXPECT_FALSE(protection.secureAfterCheck());

    library.open(libraryFolder);
    protection.startSecuring(std::nullopt, std::nullopt);
    ASSERT_TRUE(finished(protection));
    EXPECT_EQ(protection.lastReport()->copied.size(), 1);
    // Nothing left to do: the run still ends its guard and refreshes.
    const int refreshes = library.refreshes;
    plan(protection, {});
    protection.startSecuring(std::nullopt, std::nullopt);
    ASSERT_TRUE(finished(protection));
    // Exactly one refresh more: an empty run goes through its normal end, though it posts no
    // notice.
    EXPECT_EQ(library.refreshes, refreshes + 1);
    EXPECT_EQ(guardsHeld, 0);
    EXPECT_EQ(secured.size(), 1); // the empty run handled no file
    EXPECT_FALSE(protection.interruption());
}

// ---- pause, unplug and relaunch ---------------------------------------------------------------

TEST_F(SecuringRunTest, APauseStopsAfterTheCopiesInFlightAndSurvivesARelaunch)
{
    QList<Transfer> transfers;
    for (int i = 0; i < 40; ++i) {
        // Sizes run from 100 to 139 bytes. The letters repeat after 26 files, but the sizes
        // differ, so no two files have the same content: file 0 is 100 times "a" and file 26 is
        // 126 times "a".
        Transfer transfer = libraryFile(QStringLiteral("IMG_%1.JPG").arg(i), QByteArray(100 + i, char('a' + i % 26)));
        // The size stays right and the digest is wrong, so the failure comes from comparing the
        // hash. Both files stand early in the plan and are tried before the pause at ten.
        if (i == 1 || i == 4)
            transfer.fingerprint = Fingerprint(transfer.fingerprint.size, QStringLiteral("AAAA")); // fails its proof
        transfers << transfer;
    }
    RunProtection* protection = &make(backupFolder);
    plan(*protection, transfers);
    // The copy thread waits until pause() has returned on the GUI thread, so it cannot start
    // another file in between. Other copies already in flight may still finish, hence the lower
    // bounds below instead of exact counts.
    onCopied = [&](const kelvast::BatchProgress& progress) {
        if (progress.doneFiles == 10)
            onGuiThreadAndWait([&] { protection->pause(); });
    };
    protection->startSecuring(std::nullopt, std::nullopt);
    ASSERT_TRUE(finished(*protection));

    const kelvast::BatchCopyReport& report = *protection->lastReport();
    EXPECT_EQ(report.failed.size(), 2);
    EXPECT_GE(report.copied.size() + report.failed.size(), 10);
    EXPECT_FALSE(report.notStarted.isEmpty());
    ASSERT_TRUE(protection->interruption());
    // A copy, because the controller it came from is destroyed before the comparison with the
    // relaunched one.
    const Protection::Interruption stopped = *protection->interruption();
    EXPECT_EQ(stopped.reason, Protection::Interruption::Reason(Protection::Interruption::Paused{}));
    // Failed copies do not count as done but are part of the total. With 8 copied, 2 failed and 30
    // not started, the record says 8 of 40.
    EXPECT_EQ(stopped.doneFiles, report.copied.size());
    EXPECT_EQ(stopped.totalFiles, 40);
    // A paused run posts no notice, even though it copied files.
    EXPECT_TRUE(secured.isEmpty());
    EXPECT_TRUE(protection->pauseRequested());
    EXPECT_EQ(guardsHeld, 0);

    // The next launch reads the same record from the settings file; a new
    // run clears it and removes the key.
    protections.clear();
    // The second settings object reads the same file, so the values have to be on disk before it
    // is opened.
    defaults().sync();
    {
        kelvast::platform::Defaults relaunched(tempPath(QStringLiteral("defaults.json")));
        kelvast::platform::Defaults::setStandard(&relaunched);
        onCopied = {};
        // No backup is passed, so the folder and the record can only come from the settings file
        // that was read again.
        protection = &make(std::nullopt);
        EXPECT_EQ(protection->interruption(), stopped);
        plan(*protection, {});
        protection->startSecuring(std::nullopt, std::nullopt);
        ASSERT_TRUE(finished(*protection));
        EXPECT_FALSE(protection->interruption());
        EXPECT_FALSE(relaunched.contains(Protection::interruptionKey));
        EXPECT_FALSE(protection->pauseRequested());
        // The controller must go while `relaunched` still lives, and the fixture's settings must
        // become the standard again before the block ends; otherwise the standard would point at a
        // destroyed object.
        protections.clear();
        kelvast::platform::Defaults::setStandard(&defaults());
    }
}

// The further targets run outside the controller's own copying, so a pause can reach them only
// through the isCancelled test handed over with the values. The test keeps their work open to look
// at that moment.
TEST_F(SecuringRunTest, APauseWhileTheFurtherTargetsRunReachesThemThroughTheirCancelTest)
{
    const Transfer file = libraryFile(QStringLiteral("a.jpg"), "aaaa");
    RunProtection& protection = make(backupFolder);
    plan(protection, {file});
    std::function<bool()> cancelTest;
    std::function<void()> workDone;
    protection.secureWork = [&](const SecuringValues& values, std::function<void(double)>, std::function<void()> done) {
        // Both functions are kept and `done` is not called yet, so the run stays open for as long
        // as the test needs.
        cancelTest = values.isCancelled;
        workDone = std::move(done);
    };
    protection.startSecuring(std::nullopt, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return bool(workDone); }));
    ASSERT_TRUE(cancelTest);
    EXPECT_FALSE(cancelTest());
    EXPECT_TRUE(protection.isSecuring()); // waits for the further targets

    protection.pause();
    // The same function object that said false before now says true: it reads the pause live and
    // not as it was at the start.
    EXPECT_TRUE(cancelTest());
    workDone();
    ASSERT_TRUE(finished(protection));
    EXPECT_TRUE(secured.isEmpty()); // a paused run posts no notice
    // The backup copy had finished: nothing is left to resume.
    EXPECT_FALSE(protection.interruption());
    EXPECT_EQ(protection.lastReport()->copied.size(), 1);
}

// The four rows take away either the backup or the library, and either remove the path or leave an
// empty folder in its place. A swapped path still exists, so a check for existence alone would let
// copies land on the wrong disk.
TEST_F(SecuringRunTest, ADiskThatGoesMidRunStopsItAndNothingLandsOnTheSystemDisk)
{
    struct Row {
        const char* name;
        bool libraryDisk;
        bool swapped;
    };
    const QList<Row> rows = {
        {"backup disk removed", false, false},
        {"backup disk swapped for an empty mount point", false, true},
        {"library disk removed", true, false},
        {"library disk swapped for an empty mount point", true, true},
    };
    const QString ownLibrary = libraryFolder;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Made anew for each row and destroyed at its end, so whatever refers to its folders has
        // to go earlier.
        const TwoDisks disks;
        if (const std::string why = disks.unusable(); !why.empty())
            GTEST_SKIP() << why;
        // The folder on the disk is reached through a link on the system
        // disk; unplugging removes the link, or points it at the empty mount
        // point the disk left behind.
        const QString name = row.libraryDisk ? QStringLiteral("Bibliothek") : QStringLiteral("Sicherung");
        const QString onDisk = disks.libraryDisk.filePath(name);
        const QString mountPoint = disks.systemDisk.filePath(QStringLiteral("mnt/") + name);
        const QString link = disks.systemDisk.filePath(name);
        ASSERT_TRUE(QDir().mkpath(onDisk));
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        ASSERT_EQ(::symlink(QFile::encodeName(onDisk).constData(), QFile::encodeName(link).constData()), 0);
        // Starts each row with an empty backup folder, so files from the row before cannot be
        // counted as copies.
        QDir(backupFolder).removeRecursively();
        QDir().mkpath(backupFolder);
        // make() and libraryFile() both read this member, so it has to point at the link before
        // either is called.
        libraryFolder = row.libraryDisk ? link : ownLibrary;
        // make() stores the library's volume only when no key exists. Removing the key lets it
        // record the own library's disk again; for a library on the extra disk the right volume is
        // set here.
        defaults().remove(LibraryStore::volumeKey());
        if (row.libraryDisk)
            defaults().setString(LibraryStore::volumeKey(), *disks.libraryVolume);
        QList<Transfer> transfers;
        for (int i = 0; i < 12; ++i)
            transfers << libraryFile(QStringLiteral("IMG_%1.JPG").arg(i), QByteArray(64, char('a' + i)));
        const QString backup = row.libraryDisk ? backupFolder : link;
        RunProtection& protection = make(backup);
        plan(protection, transfers);
        // Acts at the third finished file only, directly on the copy thread, so the disk goes
        // while other copies are waiting.
        onCopied = [&](const kelvast::BatchProgress& progress) {
            if (progress.doneFiles != 3)
                return;
            const QByteArray native = QFile::encodeName(link);
            EXPECT_EQ(::unlink(native.constData()), 0);
            // In a swapped row the link leads to an empty folder on the system disk. The path
            // opens and can be written to, and just the volume identity shows that the disk is
            // gone.
            if (row.swapped) {
                EXPECT_EQ(::symlink(QFile::encodeName(mountPoint).constData(), native.constData()), 0);
            }
        };
        protection.startSecuring(std::nullopt, std::nullopt);
        ASSERT_TRUE(finished(protection));

        // The copies stop; what was not started waits for the disk.
        const kelvast::BatchCopyReport& report = *protection.lastReport();
        EXPECT_GE(report.copied.size(), 3);
        EXPECT_LE(report.failed.size(), 1); // at most the copy in flight
        EXPECT_FALSE(report.notStarted.isEmpty());
        ASSERT_TRUE(protection.interruption());
        // The drive name is derived from the link in all rows, as the link is the path the
        // controller was given.
        EXPECT_EQ(protection.interruption()->reason,
                  Protection::Interruption::Reason(
                      Protection::Interruption::DrivesMissing{{LibraryLocation(link).driveName}}));
        EXPECT_EQ(protection.interruption()->totalFiles, 12);
        EXPECT_TRUE(filesBelow(mountPoint).isEmpty()) << filesBelow(mountPoint).join(QLatin1Char(' ')).toStdString();
        // The link itself is not followed, so files on the extra disk do not count here. Anything
        // found would be a copy that went to the system disk.
        EXPECT_EQ(filesBelow(disks.systemDisk.path()), QStringList{});
        // At least, not exactly: a copy in flight may have left its file without being reported as
        // copied.
        EXPECT_GE(filesBelow(row.libraryDisk ? backupFolder : onDisk).size(), report.copied.size());
        EXPECT_EQ(guardsHeld, 0);
        // The controller goes before `disks` does, and the action is emptied because it captured
        // this row's locals by reference.
        protections.clear();
        onCopied = {};
    }
    libraryFolder = ownLibrary;
    defaults().remove(LibraryStore::volumeKey());
}

// The backup folder is never created, so the start already finds the disk missing. The record is
// made within the call itself, which is why the test looks at it without waiting.
TEST_F(SecuringRunTest, ADiskMissingBeforeTheCallKeepsTheCountsAndRenewsOnlyTheTime)
{
    RunProtection& protection = make(tempPath(QStringLiteral("Abgesteckt")));
    plan(protection,
         {libraryFile(QStringLiteral("a.jpg"), "a"), libraryFile(QStringLiteral("b.jpg"), "bb"),
          libraryFile(QStringLiteral("c.jpg"), "ccc")});
    const QString drive = LibraryLocation(tempPath(QStringLiteral("Abgesteckt"))).driveName;

    protection.startSecuring(std::nullopt, std::nullopt);
    ASSERT_TRUE(protection.interruption());
    const Protection::Interruption first = *protection.interruption();
    EXPECT_EQ(first.reason, Protection::Interruption::Reason(Protection::Interruption::DrivesMissing{{drive}}));
    EXPECT_EQ(first.doneFiles, 0);
    EXPECT_EQ(first.totalFiles, 3); // the copies the disk would have taken
    EXPECT_TRUE(defaults().contains(Protection::interruptionKey));
    EXPECT_FALSE(protection.isSecuring());
    // No guard and no report: the start ended before a run began.
    EXPECT_TRUE(reasons.isEmpty());
    EXPECT_FALSE(protection.lastReport());

    // The new plan has one file, yet the total must stay at 3. A repeated try without the disk
    // keeps the counts of the first record and renews its time.
    plan(protection, {libraryFile(QStringLiteral("d.jpg"), "d")});
    // Lets the clock move on, since the second time has to be strictly later than the first.
    QTest::qWait(20);
    protection.startSecuring(std::nullopt, std::nullopt);
    ASSERT_TRUE(protection.interruption());
    EXPECT_EQ(protection.interruption()->reason, first.reason);
    EXPECT_EQ(protection.interruption()->doneFiles, 0);
    EXPECT_EQ(protection.interruption()->totalFiles, 3);
    EXPECT_GT(protection.interruption()->at, first.at);
}

// ---- the record of an interruption --------------------------------------------------------------

TEST_F(SecuringRunTest, TheInterruptionFollowsWhatTheReportsLeftUndone)
{
    // These paths are never opened. recordInterruption() works on the reports alone, so the test
    // needs the right number of jobs and no real files.
    const auto jobs = [](int count) {
        QList<kelvast::CopyJob> list;
        for (int i = 0; i < count; ++i)
            list << kelvast::CopyJob{QStringLiteral("/q/%1").arg(i), QStringLiteral("/z/%1").arg(i), 1, {}, {}};
        return list;
    };
    const auto failures = [&](int count) {
        QList<kelvast::CopyFailure> list;
        for (const kelvast::CopyJob& job : jobs(count))
            list << kelvast::CopyFailure{job, QStringLiteral("kaputt")};
        return list;
    };
    const auto transfers = [](int count) {
        QList<Transfer> list;
        for (int i = 0; i < count; ++i) {
            Transfer transfer;
            transfer.source = transfer.destination = relative(QStringLiteral("t%1.jpg").arg(i));
            list << transfer;
        }
        return list;
    };
    const auto problems = [&](int count) {
        QList<kelvast::CloudTransferProblem> list;
        for (const Transfer& transfer : transfers(count))
            list << kelvast::CloudTransferProblem{transfer, QStringLiteral("kaputt")};
        return list;
    };
    using Reason = Protection::Interruption::Reason;
    // `expected` holds the reason, the done files and the total; no value means that no record may
    // be made.
    struct Row {
        const char* name;
        std::optional<kelvast::BatchCopyReport> copies;
        std::optional<kelvast::CloudSyncReport> uploads;
        bool paused;
        bool backupMissing;
        std::optional<std::tuple<Reason, qint64, qint64>> expected;
    };
    const QString drive = LibraryLocation(tempPath(QStringLiteral("Weg"))).driveName;
    // The order of the reasons: a requested pause wins even if a disk is missing, then comes the
    // missing disk. Work left over with neither of the two is recorded as paused as well, as the
    // rows for uploads and for both steps show.
    const Reason paused = Protection::Interruption::Paused{};
    const Reason missing = Protection::Interruption::DrivesMissing{{drive}};
    // A record needs something not started; failures alone make none. The total is done, failed
    // and not started. For the uploads row that is 3 + 1 + 4 = 8, with the 2 skipped ones left
    // out. For both steps it is 2 + 1 copies and 1 + 2 uploads, so 3 of 6 are done.
    const QList<Row> rows = {
        {"no reports", std::nullopt, std::nullopt, false, false, std::nullopt},
        {"nothing left, with failures", kelvast::BatchCopyReport{jobs(3), failures(2), {}, {}},
         kelvast::CloudSyncReport{transfers(1), problems(1), {}, {}, {}}, false, false, std::nullopt},
        {"paused after 10 of 40 with 2 failures", kelvast::BatchCopyReport{jobs(8), failures(2), jobs(30), {}},
         std::nullopt, true, false, std::tuple(paused, 8, 40)},
        {"uploads: skipped ones are not counted", std::nullopt,
         kelvast::CloudSyncReport{transfers(3), problems(1), problems(2), transfers(4), {}}, false, false,
         std::tuple(paused, 3, 8)},
        {"both steps", kelvast::BatchCopyReport{jobs(2), {}, jobs(1), {}},
         kelvast::CloudSyncReport{transfers(1), {}, {}, transfers(2), {}}, false, false, std::tuple(paused, 3, 6)},
        {"a disk went", kelvast::BatchCopyReport{jobs(1), {}, jobs(5), {}}, std::nullopt, false, true,
         std::tuple(missing, 1, 6)},
        {"a disk went while paused", kelvast::BatchCopyReport{jobs(1), {}, jobs(5), {}}, std::nullopt, true, true,
         std::tuple(paused, 1, 6)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunProtection& protection = make(row.backupMissing ? tempPath(QStringLiteral("Weg")) : backupFolder);
        // One file is open in the plan in each row, so the expected totals show that the counts
        // come from the reports and not from the plan.
        plan(protection, {libraryFile(QStringLiteral("offen.jpg"), "o")});
        protection.setLastReport(row.copies);
        protection.setLastCloudReport(row.uploads);
        protection.setPauseRequested(row.paused);
        protection.recordInterruption();
        if (!row.expected) {
            EXPECT_FALSE(protection.interruption());
        } else {
            ASSERT_TRUE(protection.interruption());
            EXPECT_EQ(protection.interruption()->reason, std::get<0>(*row.expected));
            EXPECT_EQ(protection.interruption()->doneFiles, std::get<1>(*row.expected));
            EXPECT_EQ(protection.interruption()->totalFiles, std::get<2>(*row.expected));
            EXPECT_TRUE(defaults().contains(Protection::interruptionKey));
        }
        // The record is kept in the settings and a new controller reads it, so it has to be
        // removed or the next row would start with it.
        protections.clear();
        defaults().remove(Protection::interruptionKey);
    }
}

// ---- OneDrive under the metered policy ----------------------------------------------------------

TEST_F(SecuringRunTest, TheMeteredPolicyDecidesWhatGoesUpAndWhetherOneDriveWaits)
{
    // `policy` is the stored text. `uploaded` is in the order of upload, and `waits` says whether
    // the controller marks OneDrive as waiting for a better network.
    struct Row {
        const char* policy;
        bool metered;
        bool online;
        QStringList uploaded;
        bool waits;
    };
    const QStringList both = {QStringLiteral("bald.jpg"), QStringLiteral("rest.jpg")};
    const QStringList none;
    // On an unmetered connection each policy uploads both files. On a metered one "urgentOnly"
    // sends the due file and still waits because of the other. Offline nothing goes, whatever the
    // policy allows.
    const QList<Row> rows = {
        {"wait", false, true, both, false},
        {"urgentOnly", false, true, both, false},
        {"everything", false, true, both, false},
        {"wait", true, true, none, true},
        {"urgentOnly", true, true, {QStringLiteral("bald.jpg")}, true},
        {"everything", true, true, both, false},
        {"Alles", true, true, none, true}, // unknown text waits
        {"wait", false, false, none, true},
        {"everything", true, false, none, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.policy) + (row.metered ? " metered" : "") + (row.online ? "" : " offline"));
        // Empties the cloud folder of the row before, so the files counted below are this row's.
        QDir(tempPath(QStringLiteral("OneDrive"))).removeRecursively();
        defaults().setString(QStringLiteral("cloudMeteredUploads"), QString::fromLatin1(row.policy));
        RunProtection& protection = make(std::nullopt);
        connectOneDrive(protection);
        protection.network().apply(row.online, row.metered, false);
        // "rest" first in the plan; the due file goes first.
        plan(protection, {},
             {libraryFile(QStringLiteral("rest.jpg"), "rrrr"), libraryFile(QStringLiteral("bald.jpg"), "bb")});
        protection.uploadSignals = [] {
            UploadSignals wanted;
            // A deadline two days ahead makes the file urgent. That moves it to the front and lets
            // it pass on a metered connection under "urgentOnly".
            wanted.deadlines.insert(relative(QStringLiteral("bald.jpg")), QDateTime::currentDateTimeUtc().addDays(2));
            return wanted;
        };
        protection.startSecuring(std::nullopt, std::nullopt);
        ASSERT_TRUE(finished(protection));
        QStringList uploaded;
        if (protection.lastCloudReport())
            for (const Transfer& transfer : protection.lastCloudReport()->done)
                uploaded << transfer.source.string();
        EXPECT_EQ(uploaded, row.uploaded);
        // When nothing may go up there is no cloud report at all, not an empty one.
        EXPECT_EQ(protection.lastCloudReport().has_value(), !row.uploaded.isEmpty());
        EXPECT_EQ(protection.cloudWaitsForWiFi(), row.waits);
        EXPECT_EQ(filesBelow(tempPath(QStringLiteral("OneDrive/Bibliothek"))).size(), row.uploaded.size());
        // `secured` keeps the entries of earlier rows, and last() needs a list that is not empty,
        // so it is read only when this row uploaded something.
        if (!row.uploaded.isEmpty()) {
            EXPECT_EQ(secured.last(), std::pair(int(row.uploaded.size()), 0));
        }
        protections.clear();
        oneDrive.setState(kelvast::OneDriveService::State::signedOut);
    }
}

// Two uploads are planned and the destination of one is held back. The run takes the other and
// leaves the held one out of its done list.
TEST_F(SecuringRunTest, UploadsIntoAFolderWithAPendingMoveStayOutDownloadsDoNot)
{
    RunProtection& protection = make(std::nullopt);
    connectOneDrive(protection);
    oneDrive.heldBack = {relative(QStringLiteral("2026/wandert.jpg"))};
    Transfer held = libraryFile(QStringLiteral("2026/wandert.jpg"), "ww");
    Transfer free = libraryFile(QStringLiteral("frei.jpg"), "ff");
    plan(protection, {}, {held, free});
    protection.startSecuring(std::nullopt, std::nullopt);
    ASSERT_TRUE(finished(protection));
    ASSERT_TRUE(protection.lastCloudReport());
    EXPECT_EQ(protection.lastCloudReport()->done, QList<Transfer>{free});
    oneDrive.heldBack.clear();
}

// Each of three files is kept out by a different rule: a pending move, the year scope and the
// routing. The list shown as open and the files a run uploads must come out the same, or users
// would see uploads that never happen.
TEST_F(SecuringRunTest, TheOpenUploadsAreExactlyWhatARunUploads)
{
    RunProtection& protection = make(std::nullopt);
    connectOneDrive(protection);
    oneDrive.heldBack = {relative(QStringLiteral("2026/wandert/a.jpg"))};
    const Transfer held = libraryFile(QStringLiteral("2026/wandert/a.jpg"), "ww");
    const Transfer free = libraryFile(QStringLiteral("2026/frei.jpg"), "ff");
    const Transfer outside = libraryFile(QStringLiteral("2025/alt.jpg"), "aa");
    const Transfer work = libraryFile(QStringLiteral("2026/Arbeit/w.jpg"), "wk");
    plan(protection, {}, {held, free, outside, work});
    protection.setCloudScope(
        kelvast::SyncScope(kelvast::SyncScope::Direction::uploadOnly, QSet<QString>{QStringLiteral("2026")}));
    // The routing sends that adventure to the work side only.
    kelvast::CloudRouting routing = kelvast::CloudRouting::standard();
    routing.setAdventure(QStringLiteral("2026/Arbeit"), kelvast::RealmSet{kelvast::Realm::work});
    // The lambda owns a copy of the routing, so it answers the same whenever the controller asks.
    protection.cloudUploadAdmission = [routing] { return Protection::UploadAdmission::of(routing, {}); };

    // Read before the run, because the run works the plan off; the same list is then compared with
    // what was uploaded.
    const QList<Transfer> open = protection.openUploads().toSyncPlan().transfers;
    EXPECT_EQ(open, QList<Transfer>{free});
    protection.startSecuring(std::nullopt, std::nullopt);
    ASSERT_TRUE(finished(protection));
    ASSERT_TRUE(protection.lastCloudReport());
    EXPECT_EQ(protection.lastCloudReport()->done, open);
    EXPECT_TRUE(protection.lastCloudReport()->failed.isEmpty());
    oneDrive.heldBack.clear();
}

// A start needs all of these at once: OneDrive is waiting, the network is online, the policy lets
// everything go on it, the controller is idle and no hold is running. Each refused row breaks one
// of them.
TEST_F(SecuringRunTest, ANetworkChangeStartsARunOnlyWhenOneDriveWaitsAndMayGo)
{
    struct Row {
        const char* name;
        bool waits;
        bool online;
        bool metered;
        const char* policy;
        bool busy;
        bool held;
        bool starts;
    };
    const QList<Row> rows = {
        {"waiting, now unmetered", true, true, false, "wait", false, false, true},
        {"waiting, metered but everything allowed", true, true, true, "everything", false, false, true},
        {"waiting, metered, urgent only", true, true, true, "urgentOnly", false, false, false},
        {"not waiting", false, true, false, "wait", false, false, false},
        {"offline", true, false, false, "wait", false, false, false},
        {"busy", true, true, false, "wait", true, false, false},
        {"held", true, true, false, "wait", false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        defaults().setString(QStringLiteral("cloudMeteredUploads"), QString::fromLatin1(row.policy));
        RunProtection& protection = make(std::nullopt);
        // Set before the network is touched, so a start is merely counted and no real run changes
        // the phase.
        protection.runs = false;
        // Comes before the waiting mark is set. The monitor also reports its change to the
        // controller, and with the mark already there that report could count as a start before
        // networkChanged() is called below.
        protection.network().apply(row.online, row.metered, false);
        protection.setCloudWaitsForWiFi(row.waits);
        if (row.busy)
            protection.setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"));
        if (row.held)
            protection.setCloudHeldUntil(QDateTime::currentDateTimeUtc().addSecs(3600));
        protection.networkChanged();
        EXPECT_EQ(protection.securingStarts, row.starts ? 1 : 0);
        protection.setCloudHeldUntil(std::nullopt);
        protections.clear();
    }
    // The monitor's change reaches the controller by itself.
    RunProtection& protection = make(std::nullopt);
    protection.runs = false;
    // Goes offline first and sets the mark while offline, so that the next apply() is a real
    // change with something waiting. Exactly one start must follow without a call of
    // networkChanged().
    protection.network().apply(false, false, false);
    protection.setCloudWaitsForWiFi(true);
    protection.network().apply(true, false, false);
    EXPECT_EQ(protection.securingStarts, 1);
}

// ---- the hold -----------------------------------------------------------------------------------

TEST_F(SecuringRunTest, AHoldKeepsOneDriveAndTheFurtherTargetsBackButNotTheBackup)
{
    // Taken once for all rows. An hour either way is far more than the test needs, so no hold runs
    // out or begins while it runs.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Row {
        const char* name;
        std::optional<QDateTime> until;
        bool uploads;
    };
    const QList<Row> rows = {
        {"held for an hour", now.addSecs(3600), false},
        {"the hold's time has passed", now.addSecs(-3600), true},
        {"no hold", std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(tempPath(QStringLiteral("OneDrive"))).removeRecursively();
        QDir(backupFolder).removeRecursively();
        QDir().mkpath(backupFolder);
        RunProtection& protection = make(backupFolder);
        connectOneDrive(protection);
        int furtherTargets = 0;
        protection.secureWork = [&](const SecuringValues&, std::function<void(double)>, std::function<void()> done) {
            ++furtherTargets;
            done();
        };
        protection.holdCloud(row.until);
        EXPECT_FALSE(protection.pauseRequested()); // idle: only stored
        // A time that has passed is stored like any other; it simply holds nothing back. Without a
        // time the key is absent.
        EXPECT_EQ(defaults().date(Protection::cloudHeldUntilKey).has_value(), row.until.has_value());
        const Transfer file = libraryFile(QStringLiteral("a.jpg"), "aaaa");
        // The same file is planned for the backup and for OneDrive. The notice counts each step,
        // so a free run reports 2 handled files and a held one reports 1.
        plan(protection, {file}, {file});
        protection.startSecuring(std::nullopt, std::nullopt);
        ASSERT_TRUE(finished(protection));
        ASSERT_TRUE(protection.lastReport());
        EXPECT_EQ(protection.lastReport()->copied.size(), 1);
        EXPECT_EQ(protection.lastCloudReport().has_value(), row.uploads);
        EXPECT_EQ(furtherTargets, row.uploads ? 1 : 0);
        EXPECT_EQ(secured.last(), std::pair(row.uploads ? 2 : 1, 0));
        protections.clear();
    }
}

// A new hold set while copies run pauses the whole run, backup included, whereas lifting a hold
// leaves it alone. Compare the idle case above, where a hold stops no copies.
TEST_F(SecuringRunTest, AHoldDuringARunEndsItAsPausedAndLiftingOneNeverPauses)
{
    for (const bool lifting : {false, true}) {
        SCOPED_TRACE(lifting ? "lifted" : "held");
        QDir(backupFolder).removeRecursively();
        QDir().mkpath(backupFolder);
        QList<Transfer> transfers;
        for (int i = 0; i < 12; ++i)
            transfers << libraryFile(QStringLiteral("IMG_%1.JPG").arg(i), QByteArray(50, char('a' + i)));
        RunProtection* protection = &make(backupFolder);
        plan(*protection, transfers);
        // At the second finished file ten are still open, which leaves files for the pause to keep
        // from starting.
        onCopied = [&](const kelvast::BatchProgress& progress) {
            if (progress.doneFiles == 2)
                onGuiThreadAndWait([&] {
                    protection->holdCloud(lifting ? std::nullopt
                                                  : std::optional(QDateTime::currentDateTimeUtc().addSecs(3600)));
                });
        };
        protection->startSecuring(std::nullopt, std::nullopt);
        ASSERT_TRUE(finished(*protection));
        EXPECT_EQ(protection->pauseRequested(), !lifting);
        if (lifting) {
            EXPECT_EQ(protection->lastReport()->copied.size(), 12);
            EXPECT_FALSE(protection->interruption());
        } else {
            EXPECT_FALSE(protection->lastReport()->notStarted.isEmpty());
            ASSERT_TRUE(protection->interruption());
            EXPECT_EQ(protection->interruption()->reason,
                      Protection::Interruption::Reason(Protection::Interruption::Paused{}));
            EXPECT_TRUE(protection->cloudHeldUntil());
        }
        // The action refers to this pass's locals, and the hold is stored in the settings. Both
        // are cleared, or the next pass would begin with them.
        onCopied = {};
        protections.clear();
        defaults().remove(Protection::cloudHeldUntilKey);
    }
}

// ---- progress and order -------------------------------------------------------------------------

TEST_F(SecuringRunTest, ProgressCountsOnlyForItsStepAndTheRateWaitsThreeSeconds)
{
    RunProtection& protection = make(backupFolder);
    // A clock set by hand, captured by reference, so the seconds between two progress values are
    // exact and the test does not have to wait.
    double clock = 100;
    protection.monotonicSeconds = [&clock] { return clock; };
    const QString place = QStringLiteral("Sicherung");
    protection.beginCopying(place, 10, 1000);
    EXPECT_EQ(protection.phase(), Protection::Phase::copying);
    EXPECT_EQ(protection.phaseTotal(), 10);

    clock = 102.5;
    // The values are done files, all files, done bytes and all bytes. The clock stands 2.5 seconds
    // after the start of the step, too early for a rate.
    protection.applyCopyingProgress(place, {2, 10, 200, 1000});
    EXPECT_EQ(protection.phaseDone(), 2);
    EXPECT_FALSE(protection.speed());
    clock = 103;
    protection.applyCopyingProgress(place, {3, 10, 300, 1000});
    EXPECT_FALSE(protection.speed()); // exactly three seconds is not more
    clock = 104;
    protection.applyCopyingProgress(place, {4, 10, 0, 1000});
    EXPECT_FALSE(protection.speed()); // no byte yet
    protection.applyCopyingProgress(place, {4, 10, 400, 1000});
    ASSERT_TRUE(protection.speed());
    // 400 bytes in the 4 seconds since 100 make 100 bytes per second; the 600 bytes left then take
    // 6 seconds.
    EXPECT_DOUBLE_EQ(*protection.speed(), 100);
    EXPECT_DOUBLE_EQ(*protection.remaining(), 6);

    // A late value of another step, and one after the step ended, change nothing.
    protection.applyCopyingProgress(QStringLiteral("OneDrive"), {9, 10, 900, 1000});
    EXPECT_EQ(protection.phaseDone(), 4);
    EXPECT_EQ(protection.phasePlace(), place);
    protection.setPhase(Protection::Phase::idle);
    protection.applyCopyingProgress(place, {9, 10, 900, 1000});
    EXPECT_EQ(protection.phase(), Protection::Phase::idle);
    // Going idle has reset the count, and the late value must not bring it back.
    EXPECT_EQ(protection.phaseDone(), 0);

    // A new step starts its rate anew.
    protection.beginCopying(QStringLiteral("OneDrive"), 2, 10);
    // The start time is taken again: the clock still says 104, so no time has passed for this
    // step.
    EXPECT_FALSE(protection.speed());
    EXPECT_FALSE(protection.remaining());
}

// No value means that the running upload keeps its order. The first call does return a list, even
// an unchanged one, because no signals had been applied before it.
TEST_F(SecuringRunTest, UploadsAreReorderedOnlyAfterTheSignalsChanged)
{
    RunProtection& protection = make(std::nullopt);
    UploadSignals current;
    // Captured by reference, so the rating added further down is seen at the next call.
    protection.uploadSignals = [&current] { return current; };
    const QList<Transfer> remaining = {libraryFile(QStringLiteral("a.jpg"), "a"),
                                       libraryFile(QStringLiteral("b.jpg"), "b")};
    EXPECT_EQ(protection.reorderUploads(remaining), remaining);
    EXPECT_EQ(protection.reorderUploads(remaining), std::nullopt);
    current.ratings.insert(relative(QStringLiteral("b.jpg")), 5);
    // The rating of 5 moves "b.jpg" ahead of the unrated "a.jpg". The same question asked again
    // gives no value, since nothing changed in between.
    EXPECT_EQ(protection.reorderUploads(remaining), (QList<Transfer>{remaining[1], remaining[0]}));
    EXPECT_EQ(protection.reorderUploads(remaining), std::nullopt);
}

// ---- the metered setting ------------------------------------------------------------------------

TEST_F(SecuringRunTest, TheOlderMeteredSettingIsMovedOverOnceAndReadAsThePolicy)
{
    // `older` is the former yes-or-no setting and `stored` the policy text; either can be absent.
    // `read` is the policy that must come out of the two.
    struct Row {
        const char* name;
        std::optional<bool> older;
        std::optional<QString> stored;
        kelvast::MeteredUploads read;
    };
    // A valid text wins over the older setting. Otherwise a yes becomes "everything" and a no
    // becomes "wait". An unknown text counts as absent, so the older yes decides; with neither of
    // them the policy is "wait".
    const QList<Row> rows = {
        {"valid text kept", true, QStringLiteral("urgentOnly"), kelvast::MeteredUploads::urgentOnly},
        {"only the older yes", true, std::nullopt, kelvast::MeteredUploads::everything},
        {"only the older no", false, std::nullopt, kelvast::MeteredUploads::wait},
        {"neither", std::nullopt, std::nullopt, kelvast::MeteredUploads::wait},
        {"unknown text, older yes", true, QStringLiteral("immer"), kelvast::MeteredUploads::everything},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows use the same file name, so the file of the row before must go before the
        // settings are opened.
        QFile::remove(tempPath(QStringLiteral("metered.json")));
        kelvast::platform::Defaults stored(tempPath(QStringLiteral("metered.json")));
        if (row.older)
            stored.setBool(QStringLiteral("cloudOverExpensiveNetwork"), *row.older);
        if (row.stored)
            stored.setString(QStringLiteral("cloudMeteredUploads"), *row.stored);
        Protection::migrateMeteredSetting(stored);
        Protection::migrateMeteredSetting(stored); // a second time changes nothing
        EXPECT_FALSE(stored.contains(QStringLiteral("cloudOverExpensiveNetwork")));
        // meteredUploadSetting() takes no settings object and reads the standard one, so `stored`
        // is put there for the call. The fixture's settings return right after, before `stored` is
        // destroyed at the end of the row.
        kelvast::platform::Defaults::setStandard(&stored);
        EXPECT_EQ(meteredUploadSetting(), row.read);
        kelvast::platform::Defaults::setStandard(&defaults());
        // Asks whether the values are present, not what they say: an older "no" also has to leave
        // a policy text behind. With neither value, nothing is written and the default stays
        // implicit.
        EXPECT_EQ(stored.contains(QStringLiteral("cloudMeteredUploads")), row.older || row.stored);
    }
}
