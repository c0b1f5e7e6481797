// The export watch over real temporary folders: what a check takes as new,
// when a file being written is left alone, the ledger and the seen book,
// paused folders, references, and the filing into the adventure (copies,
// assignment lines, notices, summary and toast).

#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/ExportWatch/PostExports.h"

#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/AssignmentServiceTestSupport.h"
#include "core/Json.h"
#include "files/FileFingerprinter.h"
#include "platform/DefaultsKeys.h"
#include "platform/Notifications.h"
#include "tasks/AssignmentRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>

#include <algorithm>

#include <atomic>
#include <memory>

namespace quorvel::testing {

namespace detail_exportwatchtest {

using kelvast::EditSignals;
using kelvast::RelativePath;
using kelvast::Trip;
using kelvast::tasks::ExportLedger;

// Runs ExportWatchStore against real temporary folders and real file contents, while the clues,
// the clock and the surrounding application are controlled by the test. SetUp builds a library
// with two adventures, watch() writes the folder list to the defaults and starts a store, and
// runCheck() drives one check to its end. A test writes files, registers their clues by file name,
// runs a check and then looks at the ledger, the seen book, the notices and the library folder.
// Clues must be registered before the check that reads the file, because an unchanged file is not
// read a second time.
const QDateTime watchCaptured(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);

// For paths known to be valid: the optional is dereferenced without a test. RelativePath::make
// returns nothing for a path such as "../Gipfel.jpg", so such a text must not come through here.
RelativePath watchRel(const QString& text)
{
    return *RelativePath::make(text);
}

// Counts refreshes instead of rescanning, so a test can tell whether a check changed the library,
// and its trips stay the ones set by hand. notReady() puts the state to scanning, and calling
// ready() again undoes it.
class WatchLibrary : public ReadyLibrary {
public:
    using ReadyLibrary::setTrips;
    void refresh() override { ++refreshes; }
    void notReady() { m_state = State::scanning; }
    int refreshes = 0;
};

// The empty refresh() keeps the store from building anything by itself, so the ready flag is
// whatever the test last set.
class WatchEdited : public EditedStore {
public:
    void refresh(const QString&, const QList<kelvast::LibraryFile>&, const QList<kelvast::Trip>&, qint64) override {}
    void setReadyForTest(bool ready) { m_isReady = ready; }
};

// Makes setBackupFolder public so that a test can move the backup onto a watched folder and away
// again.
class WatchProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setBackupFolder;
};

/// Records the notices of new versions.
class VersionsNotifier : public Notifier {
public:
    VersionsNotifier() : Notifier(std::make_unique<kelvast::platform::Notifications>()) {}
    void postVersionsNotice(const QString& title, const QString& body, const QString& path) override
    {
        // Title, body and path are joined into one string, so a single comparison covers the texts
        // as well as the adventure the notice leads to.
        notices << title + QStringLiteral(" | ") + body + QStringLiteral(" | ") + path;
    }
    QStringList notices;
};

/// The parts of the application the watch uses, each a test stand-in.
class WatchModel : public QObject, public ExportWatchModel {
public:
    QObject* exportWatchModelObject() override { return this; }
    LibraryStore& library() override { return libraryStore; }
    Protection& protection() override { return protectionStore; }
    EditedStore& edited() override { return editedStore; }
    WorkflowStore& workflow() override { return workflowStore; }
    AssignmentService& assignments() override { return service; }
    void showToast(const QString& text, const QString& symbol, bool undoable) override
    {
        // The symbol comes first and " (undo)" is added for an undoable toast, so an expected text
        // without that ending also proves that no undo was offered.
        toasts << symbol + QStringLiteral(" ") + text + (undoable ? QStringLiteral(" (undo)") : QString());
    }

    // The order of these members matters. protectionStore is built from libraryStore and oneDrive,
    // and team from oneDrive, so those two must be declared first; destruction then runs the other
    // way round.
    WatchLibrary libraryStore;
    kelvast::OneDriveService oneDrive;
    WatchProtection protectionStore{libraryStore, oneDrive};
    WatchEdited editedStore;
    WorkflowStore workflowStore;
    ServiceTestTeam team{oneDrive};
    ServiceUnderTest service;
    QStringList toasts;
};

/// A library photo of the adventure, captured at `captured`.
void addPhoto(Trip& trip, const QString& path, const QDateTime& captured)
{
    trip.photos.append(kelvast::LibraryFile{watchRel(path), 100, captured});
    kelvast::MediaFacts facts;
    facts.captured = captured;
    // The capture time is entered twice, on the library file and in the facts, and the facts are
    // keyed by the same relative path. Both have to agree for the photo to be one consistent
    // record.
    trip.facts.insert(watchRel(path), facts);
}

/// Clues of a Lightroom export of the named camera file.
EditSignals lightroomExport(const QString& original)
{
    // Sets just the program and the camera file's name. No capture time or camera serial is given,
    // so the original has to be found by its name.
    EditSignals clues;
    clues.software = QStringLiteral("Adobe Photoshop Lightroom Classic 13.1");
    clues.originalFileName = original;
    return clues;
}

} // namespace detail_exportwatchtest

using namespace detail_exportwatchtest;

// Owns the whole scene of a test. The notifier is a plain member and outlives the model and the
// watcher, which TearDown destroys by hand in the order they need.
class ExportWatchTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        Notifier::setShared(&notifier);
        // Writes still queued from an earlier test must be finished before the files are removed.
        // Otherwise one could land afterwards and the new store would start with a foreign ledger
        // or seen book.
        SupportFile::waitForWrites();
        QFile::remove(ExportWatchStore::seenFile());
        QFile::remove(ExportWatchStore::ledgerFile());
        library = tempPath(QStringLiteral("Bibliothek"));
        exports = tempPath(QStringLiteral("Exporte"));
        QDir().mkpath(library + QStringLiteral("/2026/Alpen"));
        QDir().mkpath(library + QStringLiteral("/2026/Rom"));
        QDir().mkpath(exports);
        model = std::make_unique<WatchModel>();
        // Kept as the chosen library, with its disk: copies go only into that one.
        defaults().setString(LibraryStore::folderKey(), library);
        // The disk is recorded for the folder just stored as the chosen library. Without this step
        // the tests that expect copies in "bearbeitet" would find none.
        recordLibraryDisk(library);
        model->libraryStore.ready(library, 1);
        Trip alpen;
        alpen.folder = QStringLiteral("2026/Alpen");
        alpen.title = QStringLiteral("Alpen");
        // Gives captures at 12:10, 12:20 and 12:30 UTC on 1 July 2026, from 600, 1200 and 1800
        // seconds after watchCaptured. Tests that place an export by its moment rely on these
        // distances.
        for (int i = 1; i <= 3; ++i)
            addPhoto(alpen, QStringLiteral("2026/Alpen/DSC0000%1.JPG").arg(i), watchCaptured.addSecs(600 * i));
        Trip rom;
        rom.folder = QStringLiteral("2026/Rom");
        rom.title = QStringLiteral("Rom");
        // Captured thirty days later, on 31 July, so no moment on the Alpen day comes near this
        // photo.
        addPhoto(rom, QStringLiteral("2026/Rom/IMG_0001.JPG"), watchCaptured.addDays(30));
        model->libraryStore.setTrips({alpen, rom});
        model->editedStore.setReadyForTest(true);
        model->service.team = &model->team;
        model->service.soloStore = std::make_shared<BreakableStore>(tempPath(QStringLiteral("auftraege")));
        // One hour ahead of the real clock, so that files a test writes now already count as
        // settled. A test about files still being written moves this value back to just after the
        // modification time.
        now = QDateTime::currentDateTimeUtc().addSecs(3600);
    }
    void TearDown() override
    {
        // The watcher goes before the model because it was started with a pointer to it. Its
        // queued writes are waited for before the base class tears down, so that none of them runs
        // into the next test.
        watcher.reset();
        model.reset();
        Notifier::setShared(nullptr);
        SupportFile::waitForWrites();
        AppCoreTest::TearDown();
    }

    /// The store over `watched`, started with the model (its first check has
    /// run when this returns).
    ExportWatchStore& watch(const QStringList& watched)
    {
        // The folder list has to be in the defaults before the store is made and started, because
        // it is not passed in any other way. A second call replaces the earlier store, so a
        // reference returned before must not be used any more.
        QVariantList paths;
        for (const QString& folder : watched)
            paths.append(folder);
        defaults().setArray(ExportWatchStore::foldersKey(), paths);
        ExportWatchStore::Readers readers;
        readers.signals_ = [this](const QString& file) {
            const QString name = QFileInfo(file).fileName();
            // The hook runs before the mutex is taken. A hook that blocks, as the one with the
            // semaphore does, would otherwise hold the lock and stall readNames() on the test's
            // thread.
            if (beforeSignals)
                beforeSignals(file);
            QMutexLocker lock(&mutex);
            read.append(name);
            // A name without registered clues yields empty ones, so the file is still read and
            // recorded in `read`, but carries nothing except its name.
            EditSignals found = clues.value(name);
            found.fileName = name;
            return found;
        };
        // No perceptual hash is ever available, so an export is matched by its clues and never by
        // how it looks.
        readers.hash = [](const QString&) { return std::optional<kelvast::PerceptualHash>(); };
        // The digest comes from the real bytes, which lets tests compare the ledger with a
        // fingerprint of their own. A failure becomes an empty result, so no exception leaves the
        // reader.
        readers.digest = [](const QString& file) -> std::optional<QString> {
            try {
                return kelvast::FileFingerprinter::fingerprint(file).digest;
            } catch (...) {
                return std::nullopt;
            }
        };
        // A fixed size whatever the file holds: the test files are short texts, not images, and
        // have no dimensions to read.
        readers.pixels = [](const QString&) {
            return std::optional<kelvast::PixelSize>(kelvast::PixelSize{4000, 3000});
        };
        readers.captured = [](const QString&) { return std::optional<QDateTime>(); };
        readers.duration = [](const QString&) { return std::optional<double>(12.5); };
        // The clock is a lambda over the member, so a test can change `now` between checks without
        // building a new store.
        watcher = std::make_unique<ExportWatchStore>(readers, [this] { return now; });
        watcher->start(model.get());
        // The first check (there may be nothing to find yet).
        QCoreApplication::processEvents();
        // Waits until the store is idle after pending events have been handled. A test that starts
        // its own check while the first one still ran would get a finished future at once and look
        // at results that are not there yet.
        EXPECT_TRUE(kelvast::testing::waitFor([this] { return !watcher->isChecking(); }));
        return *watcher;
    }

    void runCheck()
    {
        const QFuture<void> done = watcher->check();
        // The assertion leaves just this helper. After a timeout the failure is recorded, but the
        // calling test goes on with its next line.
        ASSERT_TRUE(kelvast::testing::waitFor([&] { return done.isFinished(); }));
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // Truncates, so writing to an existing path replaces its content. The bytes are flushed
        // and the file is closed when the local QFile is destroyed at the end of the function.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QStringList readNames()
    {
        // Taking the names also empties the list, so a call returns what was read since the
        // previous call. An empty answer therefore means that nothing was read in between, not
        // that nothing ever was.
        QMutexLocker lock(&mutex);
        const QStringList names = read;
        read.clear();
        return names;
    }

    QStringList edited(const QString& adventure) const
    {
        // Hidden files are included, so a temporary file left behind by a copy would show up in
        // the comparison. If the folder does not exist the list is empty, which is what tests
        // without copies expect.
        QStringList names = QDir(library + QLatin1Char('/') + adventure + QStringLiteral("/bearbeitet"))
                                .entryList(QDir::Files | QDir::Hidden, QDir::NoSort);
        names.sort();
        return names;
    }

    /// A personal assignment with the material, stored and in the service.
    kelvast::tasks::Assignment personal(const QString& title, const QList<RelativePath>& material)
    {
        kelvast::tasks::Assignment made = serviceTestAssignment(title, 1);
        made.material = material;
        // The assignment must exist in both places, in the solo repository, which holds the stored
        // form, and in the service's entries, where stored() looks it up. The existing entries are
        // kept and the new one is appended.
        kelvast::tasks::AssignmentRepository::solo(model->service.soloStore).create(made);
        QList<AssignmentEntry> entries = model->service.entries();
        entries.append(AssignmentEntry{AssignmentScope::solo(), made});
        model->service.setEntries(entries);
        return made;
    }

    std::optional<kelvast::tasks::Assignment> stored(const QUuid& id) const
    {
        // Asks the service's entries, not the file, and hands back a copy. An unknown id gives
        // nothing, so tests assert the result before they dereference it.
        const std::optional<AssignmentEntry> entry = model->service.entry(id);
        return entry ? std::optional(entry->assignment) : std::nullopt;
    }

    VersionsNotifier notifier;
    std::unique_ptr<WatchModel> model;
    std::unique_ptr<ExportWatchStore> watcher;
    QString library;
    QString exports;
    QDateTime now;
    // Guards `read` and the reader's lookup in `clues`, since the reader runs on a pool thread.
    // Tests insert clues without the lock, which is why they do it between checks and not during
    // one.
    QMutex mutex;
    // Keyed by the bare file name, so two files of the same name in different folders get the same
    // clues.
    QHash<QString, EditSignals> clues;
    QStringList read;
    /// Runs on the pool thread before the clues of a file are read.
    std::function<void(const QString&)> beforeSignals;
};

TEST_F(ExportWatchTest, KeysAreRegisteredAndTheStoreStartsFromTheDefaultsAndFiles)
{
    // Checks the literal key names, so that renaming a key in the store without registering it is
    // noticed here.
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(QStringLiteral("watchedExportFolders")));
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(QStringLiteral("exportCopyIntoLibrary")));
    ExportWatchStore& store = watch({exports});
    EXPECT_EQ(store.folders(), QStringList{exports});
    // A missing key reads as false; every assignment writes it.
    EXPECT_FALSE(store.copiesIntoLibrary());
    store.setCopiesIntoLibrary(true);
    EXPECT_EQ(defaults().boolean(ExportWatchStore::copyKey()), true);

    // The seen book and the ledger come back from their files.
    write(exports + QStringLiteral("/Gipfel-Bearbeitet.jpg"), "gipfel");
    clues.insert(QStringLiteral("Gipfel-Bearbeitet.jpg"), lightroomExport(QStringLiteral("DSC00001.JPG")));
    runCheck();
    ASSERT_EQ(watcher->ledger().entries.size(), 1);
    const ExportLedger ledger = watcher->ledger();
    const ExportWatchStore::Seen seen = watcher->seen();
    watcher.reset();
    // Built without start() or a model, so whatever it knows can come from the files and defaults
    // alone. The first store is destroyed before, after its ledger and seen book have been copied
    // for the comparison.
    ExportWatchStore again;
    EXPECT_EQ(again.ledger(), ledger);
    EXPECT_EQ(again.seen(), seen);
    EXPECT_TRUE(again.copiesIntoLibrary());
    // The write of the seen book may still be queued, so it is waited for before the file is
    // opened. An unreadable file gives empty bytes and fails in the parsing.
    const kelvast::Json book = kelvast::json::parse([] {
        (void)SupportFile::waitForWrite(ExportWatchStore::seenFile());
        QFile file(ExportWatchStore::seenFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    const std::string key = (exports + QStringLiteral("/Gipfel-Bearbeitet.jpg")).toStdString();
    // The book is keyed by the absolute path of the export. The size of 6 is the byte count of
    // "gipfel".
    ASSERT_TRUE(book.at("files").contains(key));
    EXPECT_EQ(book.at("files").at(key).at("size"), 6);
    EXPECT_TRUE(book.at("files").at(key).at("modified").is_number());
}

TEST_F(ExportWatchTest, AFailedPreconditionChangesNothing)
{
    write(exports + QStringLiteral("/Gipfel-Bearbeitet.jpg"), "gipfel");
    clues.insert(QStringLiteral("Gipfel-Bearbeitet.jpg"), lightroomExport(QStringLiteral("DSC00001.JPG")));
    struct Case {
        const char* name;
        std::function<void()> spoil;
        bool watched;
    };
    const QList<Case> cases{
        {"no folder watched", [] {}, false},
        {"library not ready", [this] { model->libraryStore.notReady(); }, true},
        {"edited versions not ready", [this] { model->editedStore.setReadyForTest(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Spoiled before the store exists, so that the first check on starting already meets the
        // failed precondition. Done afterwards, that check would read the export and fill the
        // ledger.
        c.spoil();
        ExportWatchStore& store = watch(c.watched ? QStringList{exports} : QStringList{});
        QSignalSpy checking(&store, &ExportWatchStore::isCheckingChanged);
        runCheck();
        // Not even the checking flag may flicker: a check that cannot run ends before it announces
        // itself.
        EXPECT_EQ(checking.count(), 0);
        EXPECT_FALSE(store.isChecking());
        EXPECT_TRUE(store.ledger().entries.isEmpty());
        EXPECT_TRUE(store.seen().files.isEmpty());
        EXPECT_TRUE(readNames().isEmpty());
        // Without this wait a write still in the queue could create the files after the test had
        // found them missing.
        SupportFile::waitForWrites();
        EXPECT_FALSE(QFileInfo::exists(ExportWatchStore::ledgerFile()));
        EXPECT_FALSE(QFileInfo::exists(ExportWatchStore::seenFile()));
        // Both flags are restored, whichever was spoiled, so that the next case differs from a
        // working setup in its own point alone.
        model->libraryStore.ready(library, 1);
        model->editedStore.setReadyForTest(true);
    }
}

TEST_F(ExportWatchTest, ACheckDuringACheckReturnsAtOnce)
{
    ExportWatchStore& store = watch({exports});
    write(exports + QStringLiteral("/Gipfel-Bearbeitet.jpg"), "gipfel");
    QSemaphore gate;
    std::atomic<bool> waiting = false;
    // Holds the first check inside the reader on the pool thread. `waiting` tells the test that
    // the check has really got there, and the semaphore starts at zero, so the reader stays
    // blocked until release().
    beforeSignals = [&](const QString&) {
        waiting = true;
        gate.acquire();
    };
    const QFuture<void> first = store.check();
    EXPECT_TRUE(store.isChecking());
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return waiting.load(); }));
    const QFuture<void> second = store.check();
    // The second future is finished immediately, while the flag still belongs to the first check.
    // A caller must not take a finished future as proof that the files have been looked at.
    EXPECT_TRUE(second.isFinished());
    EXPECT_TRUE(store.isChecking());
    gate.release();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return first.isFinished(); }));
    EXPECT_FALSE(store.isChecking());
    // The file was read once, by the first check.
    EXPECT_EQ(readNames(), QStringList{QStringLiteral("Gipfel-Bearbeitet.jpg")});
}

TEST_F(ExportWatchTest, AnUnchangedExportIsNotReadAgainATouchedOneIs)
{
    ExportWatchStore& store = watch({exports});
    const QString file = exports + QStringLiteral("/Lightroom/Gipfel-Bearbeitet.jpg");
    write(file, "gipfel");
    write(exports + QStringLiteral("/Notiz.txt"), "keine Aufnahme");
    runCheck();
    // The export is found in a subfolder, and the text file beside it is never handed to the
    // reader because it is no picture or film.
    EXPECT_EQ(readNames(), QStringList{QStringLiteral("Gipfel-Bearbeitet.jpg")});
    runCheck();
    EXPECT_EQ(readNames(), QStringList{});
    // Same size, another modification time.
    QFile touched(file);
    // ReadWrite opens the file without truncating it, so the size stays at 6 bytes and the
    // modification time is the one thing that differs.
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-100), QFileDevice::FileModificationTime));
    touched.close();
    runCheck();
    EXPECT_EQ(readNames(), QStringList{QStringLiteral("Gipfel-Bearbeitet.jpg")});
    // Still one record: the touched file replaced its own entry under the same path, and the note
    // was never entered.
    EXPECT_EQ(store.seen().files.size(), 1);
}

TEST_F(ExportWatchTest, AFileStillBeingWrittenIsTakenOnlyOnceItHasSettled)
{
    ExportWatchStore& store = watch({exports});
    const QString young = exports + QStringLiteral("/Gipfel-Bearbeitet.jpg");
    write(young, "gipfel");
    clues.insert(QStringLiteral("Gipfel-Bearbeitet.jpg"), lightroomExport(QStringLiteral("DSC00001.JPG")));
    // Modified 2 s ago: not read, not seen, not recorded.
    now = QFileInfo(young).lastModified().toUTC().addSecs(2);
    // The clock stands 2 seconds after the modification. The file must not enter the seen book
    // either, because a seen file that does not change again would never be read.
    runCheck();
    EXPECT_EQ(readNames(), QStringList{});
    EXPECT_TRUE(store.seen().files.isEmpty());
    EXPECT_TRUE(store.ledger().entries.isEmpty());
    // Ten seconds later it is taken.
    now = now.addSecs(9);
    // The clock is now 2 + 9 = 11 seconds past the modification. Nothing about the file itself has
    // changed, so its age alone decides.
    runCheck();
    EXPECT_EQ(readNames(), QStringList{QStringLiteral("Gipfel-Bearbeitet.jpg")});
    EXPECT_TRUE(store.seen().files.contains(young));
    EXPECT_EQ(store.ledger().entries.size(), 1);

    // A render that grows while its facts are read: left for the next check.
    now = QDateTime::currentDateTimeUtc().addSecs(3600);
    const QString render = exports + QStringLiteral("/Film-Bearbeitet.mp4");
    write(render, "erster Teil");
    clues.insert(QStringLiteral("Film-Bearbeitet.mp4"), lightroomExport(QStringLiteral("DSC00002.JPG")));
    std::atomic<bool> grown = false;
    beforeSignals = [&](const QString& file) {
        // exchange() lets the file grow the first time it is read and leaves it alone afterwards.
        // Without that it would change during the second check too and never be taken.
        if (file == render && !grown.exchange(true)) {
            QFile more(file);
            if (more.open(QIODevice::Append))
                more.write(" und der Rest");
        }
    };
    runCheck();
    // Facts read from a file that has since changed belong to no complete version, so neither the
    // seen book nor the ledger takes them. Being unseen is what brings the file back in the next
    // check.
    EXPECT_FALSE(store.seen().files.contains(render));
    EXPECT_EQ(store.ledger().entries.size(), 1);
    runCheck();
    ASSERT_TRUE(store.seen().files.contains(render));
    // The size of the finished file: 11 bytes from the first write and 13 from the appended rest
    // make 24.
    EXPECT_EQ(store.seen().files.value(render).size, qint64(qstrlen("erster Teil und der Rest")));
    ASSERT_EQ(store.ledger().entries.size(), 2);
    EXPECT_EQ(store.ledger().entries.last().ref.contentHash, kelvast::FileFingerprinter::fingerprint(render).digest);
    EXPECT_EQ(store.ledger().entries.last().duration, 12.5);
}

TEST_F(ExportWatchTest, TheLedgerHoldsOneEntryPerContentAndPlace)
{
    const QString other = tempPath(QStringLiteral("Resolve"));
    QDir().mkpath(other);
    ExportWatchStore& store = watch({exports, other});
    const QString file = exports + QStringLiteral("/Gipfel-Bearbeitet.jpg");
    clues.insert(QStringLiteral("Gipfel-Bearbeitet.jpg"), lightroomExport(QStringLiteral("DSC00001.JPG")));
    write(file, "erste Fassung");
    runCheck();
    ASSERT_EQ(store.ledger().entries.size(), 1);
    const ExportLedger::Entry first = store.ledger().entries.first();
    // The entry names its place by the id of the watched root and a path relative to it, while
    // `original` is relative to the library. The two paths must not be resolved against the same
    // folder.
    EXPECT_EQ(first.ref.root, ExportLedger::rootID(exports));
    EXPECT_EQ(first.ref.path, watchRel(QStringLiteral("Gipfel-Bearbeitet.jpg")));
    EXPECT_EQ(first.original, watchRel(QStringLiteral("2026/Alpen/DSC00001.JPG")));
    EXPECT_EQ(first.adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_EQ(first.pixelWidth, 4000);
    // Comes from the injected clock, not from the file's modification time.
    EXPECT_EQ(first.firstSeen, now);

    // The same content in the other folder: the ledger stays as it is.
    QSignalSpy changed(&store, &ExportWatchStore::ledgerChanged);
    write(other + QStringLiteral("/Gipfel-Bearbeitet.jpg"), "erste Fassung");
    runCheck();
    EXPECT_EQ(changed.count(), 0);
    // The whole entry is compared, so neither its place nor its first sighting may move to the
    // second copy.
    EXPECT_EQ(store.ledger().entries, QList<ExportLedger::Entry>{first});

    // A re-export with new content at the same place replaces the entry.
    write(file, "zweite, längere Fassung");
    runCheck();
    // The path is the same and the digest is new, so the old entry makes way instead of staying
    // beside the new one. The count of 1 below covers both checks since the spy was made: none for
    // the duplicate, one for the re-export.
    ASSERT_EQ(store.ledger().entries.size(), 1);
    EXPECT_EQ(store.ledger().entries.first().ref.contentHash, kelvast::FileFingerprinter::fingerprint(file).digest);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ExportWatchTest, NestedFoldersUseTheFirstListedRoot)
{
    const QString inner = exports + QStringLiteral("/Innen");
    QDir().mkpath(inner);
    // The file lies under both roots. With `exports` listed first its path would be
    // "Innen/Gipfel-Bearbeitet.jpg" under another root id, so the order of the list decides how it
    // is recorded.
    ExportWatchStore& store = watch({inner, exports});
    clues.insert(QStringLiteral("Gipfel-Bearbeitet.jpg"), lightroomExport(QStringLiteral("DSC00001.JPG")));
    write(inner + QStringLiteral("/Gipfel-Bearbeitet.jpg"), "gipfel");
    runCheck();
    ASSERT_EQ(store.ledger().entries.size(), 1);
    EXPECT_EQ(store.ledger().entries.first().ref.root, ExportLedger::rootID(inner));
    EXPECT_EQ(store.ledger().entries.first().ref.path, watchRel(QStringLiteral("Gipfel-Bearbeitet.jpg")));
    // Turning the reference back into a path must lead to the very same file.
    EXPECT_EQ(store.url(store.ledger().entries.first().ref), inner + QStringLiteral("/Gipfel-Bearbeitet.jpg"));
}

TEST_F(ExportWatchTest, AnUnclearExportPlacedByTheMatcherIsFiledAsEdited)
{
    ExportWatchStore& store = watch({exports});
    store.setCopiesIntoLibrary(true);
    const kelvast::tasks::Assignment reel =
        personal(QStringLiteral("Reel"), {watchRel(QStringLiteral("2026/Alpen/DSC00002.JPG"))});
    // No program named: only the moment and the camera tell.
    EditSignals unclear;
    // 1200 seconds after watchCaptured is 12:20, exactly the capture time of DSC00002.JPG. Its
    // neighbours are ten minutes away on either side.
    unclear.captured = watchCaptured.addSecs(1200);
    unclear.cameraSerial = QStringLiteral("4711");
    clues.insert(QStringLiteral("Gipfelblick.jpg"), unclear);
    write(exports + QStringLiteral("/Gipfelblick.jpg"), "gipfelblick");
    runCheck();
    ASSERT_EQ(store.ledger().entries.size(), 1);
    EXPECT_EQ(store.ledger().entries.first().original, watchRel(QStringLiteral("2026/Alpen/DSC00002.JPG")));
    EXPECT_EQ(edited(QStringLiteral("2026/Alpen")), QStringList{QStringLiteral("Gipfelblick.jpg")});
    ASSERT_TRUE(stored(reel.id));
    ASSERT_FALSE(stored(reel.id)->activity.isEmpty());
    // With no program named in the clues, the line ends in "bearbeitet", where a Lightroom export
    // would show "Lightroom Classic".
    EXPECT_EQ(stored(reel.id)->activity.last().what,
              QStringLiteral("Fassung „Gipfelblick.jpg“ zu DSC00002.JPG: bearbeitet"));
    EXPECT_EQ(model->libraryStore.refreshes, 1);

    // Nothing that places it: recorded, not filed.
    EditSignals lost;
    // 1 July 2023, years away from any photo in the library, and the serial alone does not name an
    // original.
    lost.captured = watchCaptured.addYears(-3);
    lost.cameraSerial = QStringLiteral("4711");
    clues.insert(QStringLiteral("Irgendwas.jpg"), lost);
    write(exports + QStringLiteral("/Irgendwas.jpg"), "irgendwas");
    // Drops the notice of the first export, so that an empty list after the next check speaks for
    // the second one.
    notifier.notices.clear();
    runCheck();
    EXPECT_EQ(store.ledger().entries.size(), 2);
    EXPECT_EQ(store.ledger().entries.last().original, std::nullopt);
    EXPECT_TRUE(notifier.notices.isEmpty());
}

TEST_F(ExportWatchTest, AnOriginalOutsideTheTripsIsRecordedButNotFiled)
{
    ExportWatchStore& store = watch({exports});
    store.setCopiesIntoLibrary(true);
    // The camera file lies beside its export in the export folder, not in the library.
    write(exports + QStringLiteral("/DSC09999.JPG"), "kamera");
    write(exports + QStringLiteral("/DSC09999-Bearbeitet.jpg"), "bearbeitet");
    clues.insert(QStringLiteral("DSC09999-Bearbeitet.jpg"), lightroomExport(QStringLiteral("DSC09999.JPG")));
    runCheck();
    // The camera file gets an entry of its own, beside the one for its edited version.
    ASSERT_EQ(store.ledger().entries.size(), 2);
    // Looked up by path, so the test does not depend on the order in which the two files were
    // taken.
    const auto version = std::find_if(store.ledger().entries.cbegin(), store.ledger().entries.cend(),
                                      [](const ExportLedger::Entry& entry) {
                                          return entry.ref.path == watchRel(QStringLiteral("DSC09999-Bearbeitet.jpg"));
                                      });
    ASSERT_NE(version, store.ledger().entries.cend());
    // Relative to the export folder, since that is where the original was found. No adventure goes
    // with it, and without one there is no copy, no notice and no report.
    EXPECT_EQ(version->original, watchRel(QStringLiteral("DSC09999.JPG")));
    EXPECT_EQ(version->adventureID, std::nullopt);
    EXPECT_TRUE(notifier.notices.isEmpty());
    EXPECT_EQ(store.lastReport(), std::nullopt);
    EXPECT_TRUE(edited(QStringLiteral("2026/Alpen")).isEmpty());
}

TEST_F(ExportWatchTest, AFolderOverlappingTheBackupIsPausedAndAnnouncedOncePerOverlap)
{
    ExportWatchStore& store = watch({exports});
    write(exports + QStringLiteral("/Gipfel-Bearbeitet.jpg"), "gipfel");
    const QString notice = QStringLiteral("Der Export-Ordner „Exporte“ überschneidet sich mit der Bibliothek oder dem "
                                          "Backup. Quorvel liest dort nicht, bis du ihn entfernst oder die Bibliothek "
                                          "woanders liegt.");
    model->protectionStore.setBackupFolder(tempPath(QString()));
    runCheck();
    EXPECT_EQ(AppNotices::shared().messages(), QStringList{notice});
    // Told once while the overlap lasts, also after the user dismissed it.
    AppNotices::shared().dismiss(notice);
    // The overlap still stands, but dismissing the notice must not bring it back with the next
    // check.
    runCheck();
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
    // A paused folder stays in the list of watched folders; it is merely skipped. Nothing in it is
    // marked as seen, which is why the export is picked up as soon as the overlap ends.
    EXPECT_EQ(store.paused(), QStringList{exports});
    EXPECT_EQ(store.folders(), QStringList{exports});
    EXPECT_TRUE(readNames().isEmpty());
    EXPECT_TRUE(store.seen().files.isEmpty());

    // The overlap ends: the folder is read again, and a new overlap is told anew.
    model->protectionStore.setBackupFolder(tempPath(QStringLiteral("Backup")));
    runCheck();
    EXPECT_TRUE(store.paused().isEmpty());
    EXPECT_EQ(readNames(), QStringList{QStringLiteral("Gipfel-Bearbeitet.jpg")});
    // This time the backup lies inside the export folder. The folder counts as overlapping in this
    // direction too, and the pause in between makes it a new overlap that is announced again.
    model->protectionStore.setBackupFolder(exports + QStringLiteral("/Backup"));
    runCheck();
    EXPECT_EQ(AppNotices::shared().messages(), QStringList{notice});
    EXPECT_EQ(store.problem(exports), ExportWatchStore::overlapMessage());
}

TEST_F(ExportWatchTest, AddingAndRemovingFolders)
{
    ExportWatchStore& store = watch({exports});
    write(exports + QStringLiteral("/Gipfel-Bearbeitet.jpg"), "gipfel");
    // Both spies are attached after watch() has returned, so the signals of the first check are
    // not counted.
    QSignalSpy checking(&store, &ExportWatchStore::isCheckingChanged);
    QSignalSpy folders(&store, &ExportWatchStore::foldersChanged);
    // Already watched (also written another way): no change, no check.
    store.add(exports + QStringLiteral("/./"));
    QCoreApplication::processEvents();
    EXPECT_EQ(folders.count(), 0);
    EXPECT_EQ(checking.count(), 0);
    // Inside the library: refused with the notice.
    store.add(library + QStringLiteral("/2026"));
    // The refusal is told through the notice, and the list stays as it was; nothing is saved that
    // a later start would have to reject.
    EXPECT_EQ(AppNotices::shared().messages(), QStringList{ExportWatchStore::overlapMessage()});
    EXPECT_EQ(store.folders(), QStringList{exports});
    // A new folder is appended, saved and checked.
    const QString other = tempPath(QStringLiteral("Resolve"));
    QDir().mkpath(other);
    store.add(other);
    EXPECT_EQ(store.folders(), (QStringList{exports, other}));
    EXPECT_EQ(defaults().array(ExportWatchStore::foldersKey()), (QVariantList{exports, other}));
    // A complete check signals twice, once when it begins and once when it ends, so a count of 2
    // means that the check started by add() is over.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return checking.count() == 2; }));
    EXPECT_EQ(readNames(), QStringList{QStringLiteral("Gipfel-Bearbeitet.jpg")});
    store.remove(exports);
    EXPECT_EQ(store.folders(), QStringList{other});
    EXPECT_EQ(defaults().array(ExportWatchStore::foldersKey()), QVariantList{other});
    // Removing a folder leaves the record of its files in the seen book; the list and the defaults
    // are what change.
    EXPECT_EQ(store.seen().files.size(), 1);
}

TEST_F(ExportWatchTest, ChoosingFoldersGoesThroughThePanel)
{
    ExportWatchStore& store = watch({});
    QList<ExportWatchStore::FolderPanel> shown;
    const QString other = tempPath(QStringLiteral("Resolve"));
    QDir().mkpath(other);
    // One acceptable folder and one inside the library, to show that a refused folder does not
    // hold back the others of the same choice.
    QStringList answer{exports, library + QStringLiteral("/2026")};
    // The picker stands in for the dialog. It captures `answer` by reference, so assigning to it
    // later changes what the next panel returns.
    store.setPicker([&](const ExportWatchStore::FolderPanel& panel) {
        shown.append(panel);
        return answer;
    });
    store.chooseFolders();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].startFolder, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    EXPECT_EQ(shown[0].prompt, QStringLiteral("Beobachten"));
    EXPECT_EQ(shown[0].message,
              QStringLiteral("Wähl den Ordner, in den Lightroom, DaVinci oder Capture One "
                             "exportieren. Quorvel liest dort nur."));
    EXPECT_EQ(store.folders(), QStringList{exports});
    EXPECT_EQ(AppNotices::shared().messages(), QStringList{ExportWatchStore::overlapMessage()});
    // The next panel opens at the last watched folder; cancelling adds nothing.
    answer = {};
    store.chooseFolders();
    ASSERT_EQ(shown.size(), 2);
    // The start folder follows the list, which now ends with `exports`; with an empty list it was
    // the pictures folder.
    EXPECT_EQ(shown[1].startFolder, exports);
    EXPECT_EQ(store.folders(), QStringList{exports});
}

TEST_F(ExportWatchTest, PostingStartsOnceAndReferencesResolveInsideTheirFolder)
{
    ExportWatchStore& store = watch({exports});
    const QDateTime first(QDate(2026, 8, 15), QTime(9, 0), Qt::UTC);
    store.startPosting(first);
    store.startPosting(first.addDays(10));
    // Posting counts from 14 days before the first start: 15 August gives 1 August 2026, 9:00. The
    // second call, for 25 August, changes nothing, or the date would have moved to 11 August.
    EXPECT_EQ(store.ledger().postingSince, first.addDays(-14));
    ExportWatchStore again;
    EXPECT_EQ(again.ledger().postingSince, first.addDays(-14));

    using kelvast::tasks::ExportRef;
    const RelativePath name = watchRel(QStringLiteral("Reise/Gipfel.jpg"));
    // The file was never written, so a reference is resolved by its root and path alone and does
    // not promise that anything exists there.
    EXPECT_EQ(store.url(ExportRef{ExportLedger::rootID(exports), name, QStringLiteral("ab")}),
              exports + QStringLiteral("/Reise/Gipfel.jpg"));
    // The root "library" stands for the library folder instead of a watched one. An id that
    // matches neither gives nothing, and so does a reference asked for after the model is gone.
    EXPECT_EQ(store.url(ExportRef{QStringLiteral("library"), name, QStringLiteral("ab")}),
              library + QStringLiteral("/Reise/Gipfel.jpg"));
    EXPECT_EQ(store.url(ExportRef{QStringLiteral("0123456789ab"), name, QStringLiteral("ab")}), std::nullopt);
    // A path that would leave the folder never becomes a reference.
    EXPECT_EQ(RelativePath::make(QStringLiteral("../Gipfel.jpg")), std::nullopt);
    model.reset();
    EXPECT_EQ(store.url(ExportRef{ExportLedger::rootID(exports), name, QStringLiteral("ab")}), std::nullopt);
}

TEST_F(ExportWatchTest, ThePostsChangeAndFollowTheLedgerThroughThePostExportsWhileTheirContextLives)
{
    ExportWatchStore& store = watch({exports});
    PostExports posts(store);
    auto context = std::make_unique<QObject>();
    int changes = 0;
    // The callback is tied to the context object, not to `posts`. The changes must reach it
    // without an event loop, since the count is checked right after each call.
    posts.connectLedgerChanges(context.get(), [&changes] { ++changes; });

    const QDateTime first(QDate(2026, 8, 15), QTime(9, 0), Qt::UTC);
    posts.startPosting(first);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(posts.ledger().postingSince, first.addDays(-14));
    posts.markNeverPost({QStringLiteral("ab")});
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(posts.ledger().neverPost.contains(QStringLiteral("ab")));

    using kelvast::tasks::ExportRef;
    const ExportRef ref{ExportLedger::rootID(exports), watchRel(QStringLiteral("Reise/Gipfel.jpg")),
                        QStringLiteral("ab")};
    EXPECT_EQ(posts.exportURL(ref), exports + QStringLiteral("/Reise/Gipfel.jpg"));

    // Destroying the context ends the connection. The ledger still takes the new mark, but the
    // count stays at 2, so nothing calls into a receiver that no longer exists.
    context.reset();
    posts.markNeverPost({QStringLiteral("cd")});
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(posts.ledger().neverPost.contains(QStringLiteral("cd")));
}

// ---- filing -------------------------------------------------------------------------------

TEST_F(ExportWatchTest, WithCopiesOffNothingIsWrittenAndTheUserIsStillTold)
{
    ExportWatchStore& store = watch({exports});
    clues.insert(QStringLiteral("DSC00001-Bearbeitet.jpg"), lightroomExport(QStringLiteral("DSC00001.JPG")));
    write(exports + QStringLiteral("/DSC00001-Bearbeitet.jpg"), "eins");
    runCheck();
    EXPECT_TRUE(edited(QStringLiteral("2026/Alpen")).isEmpty());
    // No file was added to the library, so there is no reason to refresh it. The export is still
    // placed, and the notice, the report and the toast come as they would with copies.
    EXPECT_EQ(model->libraryStore.refreshes, 0);
    EXPECT_EQ(notifier.notices,
              QStringList{QStringLiteral("Eine neue Fassung für Alpen | Dem Original zugeordnet. Im Export-Ordner "
                                         "bleibt alles, wie es ist. | 2026/Alpen")});
    EXPECT_EQ(store.lastReport(), QStringLiteral("Eine neue Fassung für Alpen"));
    EXPECT_EQ(model->toasts, QStringList{QStringLiteral("wand.and.stars Eine neue Fassung für Alpen")});
    // The export itself stays as it was.
    QFile kept(exports + QStringLiteral("/DSC00001-Bearbeitet.jpg"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("eins"));
}

TEST_F(ExportWatchTest, CopiesGoIntoTheAdventureOnceAndNeverOverAnotherFile)
{
    ExportWatchStore& store = watch({exports});
    store.setCopiesIntoLibrary(true);
    const QString target = library + QStringLiteral("/2026/Alpen/bearbeitet/");
    // The same content lies there already under its name; another content holds the second name.
    write(target + QStringLiteral("DSC00001-Bearbeitet.jpg"), "eins");
    // Here the name is taken by different content, so the copy may neither overwrite it nor be
    // dropped.
    write(target + QStringLiteral("DSC00002-Bearbeitet.jpg"), "etwas anderes");
    clues.insert(QStringLiteral("DSC00001-Bearbeitet.jpg"), lightroomExport(QStringLiteral("DSC00001.JPG")));
    clues.insert(QStringLiteral("DSC00002-Bearbeitet.jpg"), lightroomExport(QStringLiteral("DSC00002.JPG")));
    write(exports + QStringLiteral("/DSC00001-Bearbeitet.jpg"), "eins");
    runCheck();
    EXPECT_EQ(edited(QStringLiteral("2026/Alpen")),
              (QStringList{QStringLiteral("DSC00001-Bearbeitet.jpg"), QStringLiteral("DSC00002-Bearbeitet.jpg")}));
    // The matching file was already there, so nothing was copied and no refresh is due. The notice
    // accordingly speaks of placing alone and not of a copy.
    EXPECT_EQ(model->libraryStore.refreshes, 0);
    EXPECT_TRUE(notifier.notices.last().contains(QStringLiteral("Dem Original zugeordnet.")));

    write(exports + QStringLiteral("/DSC00002-Bearbeitet.jpg"), "zwei");
    runCheck();
    // The copy gets the first eight characters of its content's digest in brackets before the
    // extension. The name therefore depends on the content and not on a counter.
    const QString digest =
        kelvast::FileFingerprinter::fingerprint(exports + QStringLiteral("/DSC00002-Bearbeitet.jpg")).digest.left(8);
    // In the sorted list the name with the digest comes before the plain one, because the space
    // ahead of the bracket sorts before the dot of ".jpg".
    EXPECT_EQ(edited(QStringLiteral("2026/Alpen")),
              (QStringList{QStringLiteral("DSC00001-Bearbeitet.jpg"),
                           QStringLiteral("DSC00002-Bearbeitet (") + digest + QStringLiteral(").jpg"),
                           QStringLiteral("DSC00002-Bearbeitet.jpg")}));
    EXPECT_EQ(model->libraryStore.refreshes, 1);
    EXPECT_EQ(notifier.notices.last(),
              QStringLiteral("Eine neue Fassung für Alpen | Zugeordnet und nach „Alpen/bearbeitet“ kopiert. Der "
                             "Export bleibt, wo er ist. | 2026/Alpen"));
}

TEST_F(ExportWatchTest, OneNoticePerAdventureInTheOrderOfTheirIds)
{
    ExportWatchStore& store = watch({exports});
    store.setCopiesIntoLibrary(true);
    // The Rom picture is listed first on purpose, so that the expected order below cannot come
    // from the order of writing.
    for (const QString& name : {QStringLiteral("IMG_0001-Bearbeitet.jpg"), QStringLiteral("DSC00001-Bearbeitet.jpg"),
                                QStringLiteral("DSC00002-Bearbeitet.jpg"), QStringLiteral("DSC00003-Bearbeitet.jpg")}) {
        // Cuts the name at the hyphen to get the camera file, so "IMG_0001-Bearbeitet.jpg" leads
        // to "IMG_0001.JPG". The name also serves as the content, which makes the four files
        // differ; equal contents would share one ledger entry.
        clues.insert(name, lightroomExport(name.left(name.indexOf(QLatin1Char('-'))) + QStringLiteral(".JPG")));
        write(exports + QLatin1Char('/') + name, name.toUtf8());
    }
    runCheck();
    const QString body =
        QStringLiteral(" | Zugeordnet und nach „%1/bearbeitet“ kopiert. Der Export bleibt, wo er ist. | ");
    // Sorted by id, "2026/Alpen" comes before "2026/Rom". The texts use the adventure's title,
    // while the path at the end is its id.
    EXPECT_EQ(notifier.notices,
              (QStringList{QStringLiteral("3 neue Fassungen für Alpen") + body.arg(QStringLiteral("Alpen"))
                               + QStringLiteral("2026/Alpen"),
                           QStringLiteral("Eine neue Fassung für Rom") + body.arg(QStringLiteral("Rom"))
                               + QStringLiteral("2026/Rom")}));
    EXPECT_EQ(store.lastReport(), QStringLiteral("3 neue Fassungen für Alpen · Eine neue Fassung für Rom"));
    EXPECT_EQ(model->toasts,
              QStringList{QStringLiteral("wand.and.stars 3 neue Fassungen für Alpen · Eine neue Fassung für Rom")});
    EXPECT_EQ(edited(QStringLiteral("2026/Alpen")).size(), 3);
    EXPECT_EQ(edited(QStringLiteral("2026/Rom")), QStringList{QStringLiteral("IMG_0001-Bearbeitet.jpg")});
    // Four copies in two adventures still lead to one refresh at the end of the check.
    EXPECT_EQ(model->libraryStore.refreshes, 1);
}

TEST_F(ExportWatchTest, OnlyPersonalAssignmentsAreNotedAndTheExportPathOnlyUnderTheExportFolder)
{
    const RelativePath original = watchRel(QStringLiteral("2026/Alpen/DSC00001.JPG"));
    const kelvast::tasks::Assignment mine = personal(QStringLiteral("Reel"), {original});
    kelvast::tasks::Assignment theirs = serviceTestAssignment(QStringLiteral("Team-Reel"), 2);
    theirs.material = {original};
    QList<AssignmentEntry> entries = model->service.entries();
    entries.append(AssignmentEntry{AssignmentScope::team(QUuid::createUuid()), theirs});
    model->service.setEntries(entries);
    // Narrower than the watched folder: one export will lie inside it and one beside it, though
    // both are found by the same watch.
    model->workflowStore.setExportFolder(exports + QStringLiteral("/Lightroom"));

    ExportWatchStore& store = watch({exports});
    clues.insert(QStringLiteral("DSC00001-Bearbeitet.jpg"), lightroomExport(QStringLiteral("DSC00001.JPG")));
    clues.insert(QStringLiteral("DSC00001-Quadrat.jpg"), lightroomExport(QStringLiteral("DSC00001.JPG")));
    write(exports + QStringLiteral("/Lightroom/DSC00001-Bearbeitet.jpg"), "im Export-Ordner");
    write(exports + QStringLiteral("/DSC00001-Quadrat.jpg"), "daneben");
    runCheck();
    ASSERT_TRUE(stored(mine.id));
    // The path is relative to the export folder of the workflow, not to the watched root, which
    // would give "Lightroom/DSC00001-Bearbeitet.jpg". The export lying beside that folder gets a
    // line but no path.
    EXPECT_EQ(stored(mine.id)->exports, QList<RelativePath>{watchRel(QStringLiteral("DSC00001-Bearbeitet.jpg"))});
    const std::optional<kelvast::tasks::Assignment> noted = stored(mine.id);
    QStringList lines;
    for (const auto& line : noted->activity)
        lines.append(line.what);
    // Sorted because the order in which the two exports are noted is not part of what is tested.
    lines.sort();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("Fassung „DSC00001-Bearbeitet.jpg“ zu DSC00001.JPG: Lightroom Classic"),
                           QStringLiteral("Fassung „DSC00001-Quadrat.jpg“ zu DSC00001.JPG: Lightroom Classic")}));
    // The team's assignment has the same photo as its material, so its scope is the one reason it
    // stays untouched.
    EXPECT_EQ(stored(theirs.id)->activity, theirs.activity);
    EXPECT_EQ(stored(theirs.id)->exports, theirs.exports);
    EXPECT_EQ(model->service.message(), std::nullopt);
    EXPECT_EQ(store.lastReport(), QStringLiteral("2 neue Fassungen für Alpen"));

    // Filed again (the file changed): the path is not added twice, the line is.
    write(exports + QStringLiteral("/Lightroom/DSC00001-Bearbeitet.jpg"), "im Export-Ordner, neu");
    runCheck();
    // The path is held once however often the export is filed, while the activity keeps a line for
    // each filing: two from the first check and one from this one make three.
    EXPECT_EQ(stored(mine.id)->exports.size(), 1);
    EXPECT_EQ(stored(mine.id)->activity.size(), 3);
}

TEST_F(ExportWatchTest, UnplannedExportsCountTheLedgersUnplannedEntries)
{
    ExportWatchStore& store = watch({exports});
    for (int i = 1; i <= 3; ++i) {
        const QString name = QStringLiteral("DSC0000%1-Bearbeitet.jpg").arg(i);
        clues.insert(name, lightroomExport(QStringLiteral("DSC0000%1.JPG").arg(i)));
        write(exports + QLatin1Char('/') + name, name.toUtf8());
    }
    runCheck();
    ASSERT_EQ(store.ledger().entries.size(), 3);
    // Nothing is offered before posting starts.
    EXPECT_EQ(store.unplannedExports(), 0);
    // The start is set back 14 days from `now`, and the three entries were first seen at `now`, so
    // they all fall within the time that counts.
    store.startPosting(now);
    EXPECT_EQ(store.unplannedExports(), 3);
    // One on a post page of an assignment is planned.
    kelvast::tasks::Assignment post = serviceTestAssignment(QStringLiteral("Post"), 1);
    kelvast::tasks::PostPage page;
    // The page item refers to the export by the ledger's own reference, which is how a planned one
    // is recognised. One of three is planned, so two remain.
    page.items.append(kelvast::tasks::PostItem{store.ledger().entries[1].ref, {}});
    post.postPages.append(page);
    model->service.setEntries({AssignmentEntry{AssignmentScope::solo(), post}});
    EXPECT_EQ(store.unplannedExports(), 2);
}

} // namespace quorvel::testing
