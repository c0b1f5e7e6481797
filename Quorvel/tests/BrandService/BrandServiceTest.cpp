/*
 * Checks BrandService end to end on real files under the fixture's m_dir: binding a library,
 * reading brands, drafts and adventure notes, looking them up, changing them and turning drafts
 * into assignments. The service under test gets its stores from a map shared with the test, so a
 * test can count, delay or fail folder listings while the data still comes from disk. Tests put
 * records on disk through separate repositories, bind the library, wait for the reload and then
 * compare lists, messages, signals and files. Order matters: signal spies and held stores have to
 * be in place before useLibrary starts reading, and results are compared only after a future or a
 * condition has been waited for.
 */
#include "Quorvel/BrandService/BrandService.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "tasks/AssignmentTemplate.h"
#include "tasks/LocalMetadataStore.h"

#include "core/Json.h"
#include "core/PosixError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <map>

namespace quorvel::testing {

namespace detail_brandservicetest {

using kelvast::tasks::BrandProfile;
using kelvast::tasks::ContentDraft;
using kelvast::tasks::DraftState;
using kelvast::tasks::FolderRepository;
using kelvast::tasks::LocalMetadataStore;

// A fixed instant, so that creation times depend on the minute a test passes and not on the clock.
// Minute 5, for example, is 300 seconds after this.
const QDateTime brandTestStart = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

/// A local store that counts its listings, can refuse to list one folder and
/// can hold every listing until it is let go.
class WatchedStore : public kelvast::team::TeamMetadataStore {
public:
    explicit WatchedStore(const QString& root) : m_local(root) {}
    std::optional<kelvast::team::VersionedData> read(const QString& path, std::stop_token stop) const override
    {
        return m_local.read(path, stop);
    }
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop) const override
    {
        return m_local.write(data, path, ifMatch, stop);
    }
    // The order inside matters: wait, count, then fail. A listing that is still held is not in the
    // counters yet, while one that throws is. Whatever folder is not "marken" counts as a draft
    // listing.
    QStringList fileNames(const QString& folder, std::stop_token stop) const override
    {
        // Each round sleeps 5 ms and adds 5, so the wait ends after 2000 rounds, roughly ten
        // seconds, even when a failed test never lets go. It blocks the calling thread, so a held
        // listing must not run on the thread that is to clear the flag.
        for (int waited = 0; held && waited < 10'000; waited += 5)
            QThread::msleep(5);
        (folder == QStringLiteral("marken") ? brandListings : draftListings)++;
        // Compared with the bare folder name, so one kind of record can fail while the other still
        // loads. An empty name, the initial state, refuses neither of the two folders used here.
        if (folder == failing)
            throw kelvast::PosixError(EIO);
        return m_local.fileNames(folder, stop);
    }

    // Mutable because fileNames is const, and atomic because the test reads the counters while a
    // reload may be listing on another thread.
    mutable std::atomic<int> brandListings = 0;
    mutable std::atomic<int> draftListings = 0;
    // Atomic for the same reason: the test clears it while a listing is polling it.
    std::atomic<bool> held = false;
    // A plain string without a lock, so it is set between reloads, after the earlier one has been
    // waited for.
    QString failing;

private:
    LocalMetadataStore m_local;
};

/// The service over the test's stores and assignment service.
class BrandServiceUnderTest : public BrandService {
public:
    AssignmentService* assignmentService() const override { return assignments; }
    // One store for each root, made on first use and handed out again afterwards. The service and
    // the test thereby look at the same counters and switches, even when the test asks before the
    // library is bound.
    std::shared_ptr<const kelvast::team::TeamMetadataStore> makeStore(const QString& root) const override
    {
        // The subscript inserts a null pointer for a new root, which the check below fills in.
        // Being a reference, the assignment lands in the map itself.
        auto& store = stores[root];
        if (!store)
            store = std::make_shared<WatchedStore>(root);
        return store;
    }
    // Goes through makeStore first, so the pointer is set before it is dereferenced. The reference
    // stays good as long as the map keeps its shared pointer.
    WatchedStore& store(const QString& root) const
    {
        makeStore(root);
        return *stores[root];
    }

    // Null until a test sets it; accepting a draft then ends with an error. The service does not
    // own what it points to.
    AssignmentService* assignments = nullptr;
    // Mutable because makeStore is const in the interface yet has to remember the stores it made.
    mutable std::map<QString, std::shared_ptr<WatchedStore>> stores;
};

// The minute sets the creation time and with it the place in the sorted list. Each call draws a
// new id, so two brands of the same name are still different records.
BrandProfile testBrand(const QString& name, int minute, bool archived = false)
{
    BrandProfile brand(QUuid::createUuid(), name, brandTestStart.addSecs(60 * minute));
    brand.archived = archived;
    return brand;
}

// Builds the draft open and then decides it through its own methods, so state and decision date
// fit together. The decision falls one second after creation: minute 2 gives creation at 120
// seconds and acceptance at 121.
ContentDraft testDraft(const QString& title, int minute, DraftState state = DraftState::open)
{
    ContentDraft draft(QUuid::createUuid(), title, kelvast::tasks::AssignmentFormat::reel,
                       brandTestStart.addSecs(60 * minute));
    if (state == DraftState::rejected)
        draft.reject(brandTestStart.addSecs(60 * minute + 1));
    // Accepting needs an assignment id. This one is random and belongs to no stored assignment,
    // which is enough for lookups.
    if (state == DraftState::accepted)
        draft.accept(QUuid::createUuid(), brandTestStart.addSecs(60 * minute + 1));
    return draft;
}

// Keeps the order of the list, so comparing the names checks the sorting as well as the contents.
QStringList brandNames(const QList<BrandProfile>& brands)
{
    QStringList names;
    for (const BrandProfile& brand : brands)
        names.append(brand.name);
    return names;
}

QStringList draftTitles(const QList<ContentDraft>& drafts)
{
    QStringList titles;
    for (const ContentDraft& draft : drafts)
        titles.append(draft.title);
    return titles;
}

// Gives each test an empty library folder and a service that is not bound to it yet. Tests without
// a library rely on that; the others call bind or useLibrary once their files are in place.
class BrandServiceTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // Only the path and the folder are prepared here. Nothing is stored, so a test decides
        // itself what the first reload finds.
        library = m_dir.filePath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
    }

    // Works on a store of its own over the same root instead of the watched one. Files a test
    // writes or checks here leave the listing counters alone and are not stopped by a held or
    // failing store.
    FolderRepository<BrandProfile> brandFiles(const QString& folder) const
    {
        return FolderRepository<BrandProfile>::solo(
            std::make_shared<LocalMetadataStore>(BrandService::brandRootFor(folder)));
    }
    // Shares its root with brandFiles. The two kinds do not mix, since brands lie in "marken" and
    // drafts in "entwuerfe" below it.
    FolderRepository<ContentDraft> draftFiles(const QString& folder) const
    {
        return FolderRepository<ContentDraft>::solo(
            std::make_shared<LocalMetadataStore>(BrandService::brandRootFor(folder)));
    }
    /// Binds the service to the library and waits for its first reload.
    void bind(const QString& folder)
    {
        WatchedStore& store = service.store(BrandService::brandRootFor(folder));
        // Taken before useLibrary, because the store may have been listed by an earlier binding.
        // Waiting for more than this number, not for 1, keeps bind usable in that case.
        const int before = store.draftListings;
        service.useLibrary(folder);
        // A rising count shows that a reading has reached the drafts, not that its result is
        // applied. A failed assertion leaves bind alone and not the calling test, so tests check
        // the list sizes themselves where they depend on them.
        ASSERT_TRUE(waitFor([&store, before] { return store.draftListings > before; }));
        // Lets results that are already queued for this thread arrive before the next reload is
        // asked for.
        QCoreApplication::processEvents();
        futureError(service.reload()); // the same state again, so the first is surely applied
    }

    QString library;
    BrandServiceUnderTest service;
};

// --- Binding and reading ---------------------------------------------------------

TEST_F(BrandServiceTest, BindingTheSameLibraryAgainReadsNothingNew)
{
    // Stored before the library is bound, so a single reading is enough to find it.
    brandFiles(library).create(testBrand(QStringLiteral("Nordlicht"), 0));
    QFile notes(BrandService::notesFileFor(library));
    QDir().mkpath(QFileInfo(notes).path());
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(R"({"2026/Alpen":"Früh los."})");
    notes.close();

    // Set up before useLibrary, so the change made by the first reload is counted too.
    QSignalSpy brandsChanged(&service, &BrandService::brandsChanged);
    service.useLibrary(library);
    EXPECT_EQ(service.root(), BrandService::brandRootFor(library));
    // Spells the path out as well as asking brandRootFor. If both sides used the same helper, a
    // changed storage place would go unnoticed and existing files would no longer be found.
    EXPECT_EQ(service.root(),
              SupportFile::supportFolder() + QStringLiteral("/auftraege/") + SupportFile::libraryDigest(library));
    EXPECT_EQ(service.notesFile(), SupportFile::url(QStringLiteral("abenteuer-wissen"), library));
    // The notes are there at once; the brands follow with the reload.
    EXPECT_EQ(service.adventureNotes().value(QStringLiteral("2026/Alpen")), QStringLiteral("Früh los."));
    // Waiting for the list, not for the store's counter, makes sure the reload has been applied
    // before the notes file is changed.
    ASSERT_TRUE(waitFor([this] { return service.brands().size() == 1; }));

    // The same folder written with "." components is the same library.
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // Different text on disk makes a second reading visible: had the file been read again, the
    // note would be "Anders.".
    notes.write(R"({"2026/Alpen":"Anders."})");
    notes.close();
    service.useLibrary(library + QStringLiteral("/./"));
    // The condition is never true, so this is a plain pause of 200 ms. It gives a reload that
    // should not happen the time to show up in the counters.
    waitFor([] { return false; }, 200);
    WatchedStore& store = service.store(BrandService::brandRootFor(library));
    // Both listings stem from the first useLibrary. A path compared as written would have looked
    // like another library and made it 2.
    EXPECT_EQ(store.brandListings, 1);
    EXPECT_EQ(store.draftListings, 1);
    EXPECT_EQ(brandsChanged.size(), 1);
    EXPECT_EQ(service.adventureNotes().value(QStringLiteral("2026/Alpen")), QStringLiteral("Früh los."));
}

TEST_F(BrandServiceTest, ALibraryWithoutFilesHasEmptyListsAndNoMessage)
{
    // Nothing is read without a library.
    EXPECT_FALSE(service.repository<BrandProfile>());
    // Without a library a reload still gives a future that ends without an error, so callers need
    // not check for a library first.
    EXPECT_FALSE(futureError(service.reload()));
    bind(library);
    EXPECT_TRUE(service.brands().isEmpty());
    EXPECT_TRUE(service.drafts().isEmpty());
    EXPECT_TRUE(service.problems().isEmpty());
    EXPECT_TRUE(service.adventureNotes().isEmpty());
    EXPECT_FALSE(service.message());
    // Reading alone must not create folders. The missing root counts as empty lists and not as a
    // failed read.
    EXPECT_FALSE(QFileInfo::exists(BrandService::brandRootFor(library)));
}

TEST_F(BrandServiceTest, ADamagedDraftIsAProblemAndTheOthersLoad)
{
    // Creating drafts through the repository also makes the "entwuerfe" folder, which the damaged
    // file below needs, since opening a file does not create its folder.
    draftFiles(library).create(testDraft(QStringLiteral("Erster"), 0));
    draftFiles(library).create(testDraft(QStringLiteral("Zweiter"), 1));
    // The name is a UUID with the ending .json, so the file is taken for a draft and fails by its
    // content, not by its name.
    const QString damaged = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json");
    QFile file(BrandService::brandRootFor(library) + QStringLiteral("/entwuerfe/") + damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Breaks off before the closing brace, so it is not valid JSON.
    file.write("{\"id\": 42");
    file.close();

    bind(library);
    EXPECT_EQ(service.drafts().size(), 2);
    // A problem is listed by its bare file name, without the folder. One damaged file is no failed
    // read, hence no message.
    EXPECT_EQ(service.problems(), QStringList{damaged});
    EXPECT_FALSE(service.message());
}

TEST_F(BrandServiceTest, AFailedReadKeepsEverythingAndSaysSo)
{
    // Each name serves twice: as the kind whose listing fails and as the name of this round's
    // library folder. The rounds therefore share neither files nor stores.
    for (const QString& folder : {QStringLiteral("marken"), QStringLiteral("entwuerfe")}) {
        SCOPED_TRACE(folder.toStdString());
        const QString here = m_dir.filePath(folder);
        brandFiles(here).create(testBrand(QStringLiteral("Alt"), 0));
        draftFiles(here).create(testDraft(QStringLiteral("Alt"), 0));
        bind(here);
        ASSERT_EQ(service.brands().size(), 1);

        // New records of both kinds are on disk before the failing reload. If the kind that could
        // be read were applied on its own, "Neu" would show in one of the lists.
        brandFiles(here).create(testBrand(QStringLiteral("Neu"), 1));
        draftFiles(here).create(testDraft(QStringLiteral("Neu"), 1));
        service.store(BrandService::brandRootFor(here)).failing = folder;
        // The failure does not come through the future, which ends normally. It is reported in the
        // message checked next.
        EXPECT_FALSE(futureError(service.reload()));
        EXPECT_EQ(service.message(), QStringLiteral("Marken nicht lesbar: ") + kelvast::PosixError(EIO).message());
        EXPECT_EQ(brandNames(service.brands()), QStringList{QStringLiteral("Alt")});
        EXPECT_EQ(draftTitles(service.drafts()), QStringList{QStringLiteral("Alt")});
        // Cleared so that the next round cannot pass on the message left by this one.
        service.setMessage(std::nullopt);
    }
}

TEST_F(BrandServiceTest, AReloadOfTheLibraryBoundBeforeEndsWithoutEffect)
{
    const QString first = m_dir.filePath(QStringLiteral("Erste"));
    const QString second = m_dir.filePath(QStringLiteral("Zweite"));
    brandFiles(first).create(testBrand(QStringLiteral("Von der ersten"), 0));
    brandFiles(second).create(testBrand(QStringLiteral("Von der zweiten"), 0));
    // The service reads one library after the other: the first library's
    // readings are held until the second is bound, and the second's until
    // the first's have ended.
    WatchedStore& earlier = service.store(BrandService::brandRootFor(first));
    WatchedStore& later = service.store(BrandService::brandRootFor(second));
    // Both are held before the first useLibrary. Set later, a quick reading could get through and
    // the order of events would be left to chance.
    earlier.held = true;
    later.held = true;
    service.useLibrary(first);
    // The second reading of the first library, after the one useLibrary starts. Its future shows
    // when the readings of that library are over.
    const QFuture<void> firstRead = service.reload();
    service.useLibrary(second);
    // Taken as the yardstick for later: whatever is shown at the switch must still be shown after
    // the first library's readings have ended.
    const QStringList shown = brandNames(service.brands());
    EXPECT_FALSE(shown.contains(QStringLiteral("Von der ersten")));

    earlier.held = false;
    // An outdated reading still finishes its future, so nobody who waits for it hangs after a
    // switch of library.
    ASSERT_TRUE(waitFor([&firstRead] { return firstRead.isFinished(); }));
    // One listing from useLibrary and one from the explicit reload. Both really ran to the drafts,
    // so the unchanged list below is not due to a reading that never took place.
    EXPECT_EQ(earlier.draftListings, 2);
    EXPECT_EQ(brandNames(service.brands()), shown) << "a reading of the library bound before was applied";

    later.held = false;
    // The second library's reading was held until now, so its brand can appear only after the
    // outdated readings are through.
    ASSERT_TRUE(
        waitFor([this] { return brandNames(service.brands()) == QStringList{QStringLiteral("Von der zweiten")}; }));
    EXPECT_EQ(service.root(), BrandService::brandRootFor(second));
}

TEST_F(BrandServiceTest, NotesFilesThatCannotBeUsedGiveEmptyNotesAndTheirNotice)
{
    // Named by what they hold, never by the digest their file is named by.
    const QString notesFile = BrandService::notesFileFor(library);
    // The full text for a file that cannot be opened. It gives the whole path, and nothing is set
    // aside or started anew in this case.
    const QString unreadable =
        QStringLiteral("Die Notizen zu den Abenteuern ließen sich nicht lesen. Quorvel schreibt sie nicht, bis „")
        + notesFile + QStringLiteral("“ wieder lesbar ist.");
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // none: a folder in the file's place; empty: no file
        // Empty means that no notice may appear. Otherwise only the beginning is given, because a
        // changing part follows ".defekt-" in the name of the old version.
        QString noticeStart;
    };
    // An empty byte array and no value are different cases here: the first leaves the place free,
    // the second puts a folder there.
    const QList<Case> cases{
        {"missing", QByteArray(), QString()},
        {"no JSON", QByteArray("{\"2026/Alpen\": "),
         QStringLiteral("Die Notizen zu den Abenteuern ließen sich nicht lesen. Die alte Fassung liegt unverändert "
                        "als „")
             + SupportFile::libraryDigest(library) + QStringLiteral(".defekt-")},
        {"a note that is no text", QByteArray(R"({"2026/Alpen": 3})"),
         QStringLiteral("Die Notizen zu den Abenteuern ließen sich nicht lesen. Die alte Fassung")},
        {"a folder in its place", std::nullopt, unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The notices are shared by the whole process. Without clearing, those of the round before
        // would count in the size check below.
        AppNotices::shared().clearForTesting();
        const QString notes = BrandService::notesFileFor(library);
        // Removes the old version set aside by an earlier round along with the notes file, so each
        // round starts from an empty folder.
        QDir(QFileInfo(notes).path()).removeRecursively();
        QDir().mkpath(QFileInfo(notes).path());
        if (!c.content)
            QDir().mkpath(notes);
        else if (!c.content->isEmpty()) {
            QFile file(notes);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.content);
        }
        // A new service for each round, because one that is already bound to this library would
        // not read the notes again.
        BrandServiceUnderTest fresh;
        fresh.useLibrary(library);
        EXPECT_TRUE(fresh.adventureNotes().isEmpty());
        if (c.noticeStart.isEmpty()) {
            // The absence of a notice cannot be waited for, so a short pause gives a late one the
            // chance to arrive.
            waitFor([] { return false; }, 100);
            EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
            continue;
        }
        ASSERT_TRUE(waitFor([] { return AppNotices::shared().messages().size() == 1; }));
        const QString notice = AppNotices::shared().messages().constFirst();
        EXPECT_TRUE(notice.startsWith(c.noticeStart)) << notice.toStdString();
        // The end is compared apart from the beginning, leaving out the variable part of the file
        // name between them. The unreadable case has no such part and is compared as a whole.
        if (c.content)
            EXPECT_TRUE(notice.endsWith(QStringLiteral("“ in „") + QFileInfo(notesFile).absolutePath()
                                        + QStringLiteral("“, Quorvel fängt sie neu an.")));
        else
            EXPECT_EQ(notice, unreadable);
    }
}

// --- Order and lookups -------------------------------------------------------------

/// The notes file of the library as JSON; null when there is none.
kelvast::Json storedNotes(const QString& library)
{
    (void)SupportFile::waitForWrite(BrandService::notesFileFor(library));
    // Opened after the wait above, since notes are written in the background and an earlier look
    // could find the previous text.
    QFile file(BrandService::notesFileFor(library));
    // Null is not an object, so callers can tell a missing file from one that holds an empty map.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return kelvast::json::parse(file.readAll());
}

TEST_F(BrandServiceTest, ANoteIsKeptAsWrittenAndBlankTextRemovesIt)
{
    service.useLibrary(library);
    // The cases build on each other, all for the same adventure: the blank text removes the note
    // of the case before it, "again" sets a new one and the empty text removes that.
    const struct {
        const char* name;
        QString text;
        /// What the adventure holds afterwards; empty: no note.
        QString kept;
    } cases[]{
        {"plain", QStringLiteral("Früh los, Pass ab 7 Uhr zu."), QStringLiteral("Früh los, Pass ab 7 Uhr zu.")},
        {"leading line break and trailing blank", QStringLiteral("\nHütte reservieren. "),
         QStringLiteral("\nHütte reservieren. ")},
        {"blanks and line breaks only", QStringLiteral(" \n\t\r\n "), QString()},
        {"again", QStringLiteral("Zweiter Anlauf"), QStringLiteral("Zweiter Anlauf")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.setAdventureNote(c.text, QStringLiteral("2026/Alpen"));
        EXPECT_EQ(service.adventureNote(QStringLiteral("2026/Alpen")), c.kept);
        // Checked besides the text, because adventureNote gives an empty string both for no entry
        // and for an empty entry. A removed note must leave no key behind.
        EXPECT_EQ(service.adventureNotes().contains(QStringLiteral("2026/Alpen")), !c.kept.isEmpty());
        // The whole map is written each time, exactly as it is in memory.
        const kelvast::Json stored = storedNotes(library);
        // After the last note is removed the file is still there and holds an empty object.
        ASSERT_TRUE(stored.is_object());
        if (c.kept.isEmpty())
            EXPECT_TRUE(stored.empty()) << stored.dump();
        else
            EXPECT_EQ(stored, (kelvast::Json{{"2026/Alpen", c.kept.toStdString()}}));
    }
    // A fresh service of the same library reads what was written.
    service.setAdventureNote(QStringLiteral("\nHütte reservieren. "), QStringLiteral("2026/Alpen"));
    BrandServiceUnderTest fresh;
    fresh.useLibrary(library);
    EXPECT_EQ(fresh.adventureNote(QStringLiteral("2026/Alpen")), QStringLiteral("\nHütte reservieren. "));
    // An adventure without a note gives an empty string and no error.
    EXPECT_EQ(fresh.adventureNote(QStringLiteral("2025/See")), QString());
}

TEST_F(BrandServiceTest, MovedAdventureFoldersTakeTheirNotesAlong)
{
    service.useLibrary(library);
    service.setAdventureNote(QStringLiteral("Früh los."), QStringLiteral("2026/Alpen"));
    service.setAdventureNote(QStringLiteral("Regenjacke!"), QStringLiteral("2026/Rom"));
    // The target of the second move already has a note, so two notes compete for one key.
    service.setAdventureNote(QStringLiteral("Schon da"), QStringLiteral("2027/Rom"));
    service.setAdventureNote(QStringLiteral("Bleibt"), QStringLiteral("2025/See"));
    QSignalSpy changed(&service, &BrandService::adventureNotesChanged);

    kelvast::OrganizeRelocation relocation;
    // The notes are keyed by adventure folder, so a move changes keys. "2026/Alpen" becomes
    // "Reisen", the adventure folder its new place lies in. "Regenjacke!" finds "2027/Rom" taken
    // and is dropped, leaving three of the four notes.
    relocation.moves = {{QStringLiteral("2026/Alpen"), QStringLiteral("Reisen/2026/Alpen")},
                        {QStringLiteral("2026/Rom"), QStringLiteral("2027/Rom")}};
    service.applyRelocation(relocation);
    // "Reisen/2026/Alpen" lies in the adventure folder "Reisen"; "2027/Rom"
    // has a note of its own, which stays.
    const QHash<QString, QString> expected{{QStringLiteral("Reisen"), QStringLiteral("Früh los.")},
                                           {QStringLiteral("2027/Rom"), QStringLiteral("Schon da")},
                                           {QStringLiteral("2025/See"), QStringLiteral("Bleibt")}};
    EXPECT_EQ(service.adventureNotes(), expected);
    // One signal for the whole relocation, however many notes it touches.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(storedNotes(library),
              (kelvast::Json{{"Reisen", "Früh los."}, {"2027/Rom", "Schon da"}, {"2025/See", "Bleibt"}}));

    // A relocation that moves no adventure changes nothing.
    kelvast::OrganizeRelocation elsewhere;
    // A file renamed inside a folder that has no note: no key changes, so there is no second
    // signal.
    elsewhere.moves = {{QStringLiteral("2024/Wald/a.jpg"), QStringLiteral("2024/Wald/b.jpg")}};
    service.applyRelocation(elsewhere);
    EXPECT_EQ(service.adventureNotes(), expected);
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(BrandServiceTest, WithoutALibraryANoteLivesInMemoryOnly)
{
    // useLibrary is not called in this test, so the service has no place to write to.
    QSignalSpy changed(&service, &BrandService::adventureNotesChanged);
    service.setAdventureNote(QStringLiteral("Früh los."), QStringLiteral("2026/Alpen"));
    EXPECT_EQ(service.adventureNote(QStringLiteral("2026/Alpen")), QStringLiteral("Früh los."));
    EXPECT_EQ(changed.size(), 1);
    kelvast::OrganizeRelocation relocation;
    relocation.moves = {{QStringLiteral("2026/Alpen"), QStringLiteral("2027/Alpen")}};
    service.applyRelocation(relocation);
    // Moving notes works on the map in memory and needs no file.
    EXPECT_EQ(service.adventureNotes(),
              (QHash<QString, QString>{{QStringLiteral("2027/Alpen"), QStringLiteral("Früh los.")}}));
    EXPECT_FALSE(service.notesFile());
    // Looks at the path the fixture's library would use, to show that nothing was written there
    // either.
    EXPECT_FALSE(QFileInfo::exists(BrandService::notesFileFor(library)));
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
}

// The second process of the test below: another opening of the lock file
// holds the instance lock before this process asks for it, as a first
// window would, so this process is the read-only second instance. Runs
// only when started by that test.
TEST_F(BrandServiceTest, SecondInstanceKeepsNotesInMemory)
{
    // In a normal run no lock is taken and the test is skipped. The variable is set by the test
    // that starts the second process.
    if (!qEnvironmentVariableIsSet("QUORVEL_TEST_SECOND_INSTANCE"))
        GTEST_SKIP() << "runs as the second process of ASecondInstanceWritesNoNotes";
    const LockAttempt firstWindow =
        SupportFile::tryLock(SupportFile::supportFolder() + QLatin1Char('/') + kelvast::InstanceLock::fileName());
    ASSERT_EQ(firstWindow.state, LockState::held);
    // Both lock states are preconditions. If this process held the instance lock itself, it would
    // be allowed to write, and the unchanged file below would prove nothing.
    ASSERT_EQ(SupportFile::instanceLockState(), LockState::heldElsewhere);

    // The notes as the first window wrote them.
    const QByteArray written = R"({"2025/See":"Bleibt","2026/Alpen":"Vom ersten Fenster"})";
    // Written directly and not through the service, which does not write notes in this process.
    QFile file(BrandService::notesFileFor(library));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(written);
    file.close();
    service.useLibrary(library);
    ASSERT_EQ(service.adventureNote(QStringLiteral("2026/Alpen")), QStringLiteral("Vom ersten Fenster"));

    // Changing, removing and moving are each tried once, because each of them would normally write
    // the file.
    service.setAdventureNote(QStringLiteral("Vom zweiten Fenster"), QStringLiteral("2026/Alpen"));
    service.setAdventureNote(QString(), QStringLiteral("2025/See"));
    kelvast::OrganizeRelocation relocation;
    relocation.moves = {{QStringLiteral("2026/Alpen"), QStringLiteral("2027/Alpen")}};
    service.applyRelocation(relocation);
    // In memory all three took effect: "2025/See" is gone and the changed text has moved to
    // "2027/Alpen".
    EXPECT_EQ(service.adventureNotes(),
              (QHash<QString, QString>{{QStringLiteral("2027/Alpen"), QStringLiteral("Vom zweiten Fenster")}}));
    (void)SupportFile::waitForWrite(BrandService::notesFileFor(library));
    // Read after the wait above, so a write that was started against the rule would be finished
    // and visible here.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte by byte: even the same notes written in another layout would count as a write.
    EXPECT_EQ(file.readAll(), written);
    // Not writing is silent here; the user gets no notice about it.
    EXPECT_TRUE(AppNotices::shared().messages().isEmpty());
}

TEST_F(BrandServiceTest, ASecondInstanceWritesNoNotes)
{
    // The second process must not start a further one, which would go on without end.
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_SECOND_INSTANCE"))
        GTEST_SKIP() << "the second process runs its own half";
    expectSecondProcessPasses(QStringLiteral("BrandServiceTest.SecondInstanceKeepsNotesInMemory"),
                              QStringLiteral("QUORVEL_TEST_SECOND_INSTANCE"));
}

TEST_F(BrandServiceTest, BrandsComeByCreationThenByNameInPlainTextOrder)
{
    // Created in an order that differs from the expected one, so the result cannot come from the
    // order of creation in this test.
    brandFiles(library).create(testBrand(QStringLiteral("alpha"), 5));
    brandFiles(library).create(testBrand(QStringLiteral("Zeta"), 5));
    brandFiles(library).create(testBrand(QStringLiteral("später"), 9));
    brandFiles(library).create(testBrand(QStringLiteral("zuerst"), 1));
    bind(library);
    // Minute 1 comes first and minute 9 last. At minute 5 the name decides by character code: "Z"
    // is 0x5A and "a" is 0x61, so "Zeta" precedes "alpha", where a dictionary order would turn
    // them round.
    EXPECT_EQ(brandNames(service.brands()), (QStringList{"zuerst", "Zeta", "alpha", "später"}));
}

TEST_F(BrandServiceTest, BrandsAreFoundByIdAnywhereAndByNameWhenActive)
{
    const BrandProfile north = testBrand(QStringLiteral("Nordlicht"), 0);
    const BrandProfile old = testBrand(QStringLiteral("Archiv"), 1, true);
    brandFiles(library).create(north);
    brandFiles(library).create(old);
    bind(library);
    ASSERT_EQ(service.brands().size(), 2);
    // An archived brand stays in brands() and is left out of activeBrands().
    EXPECT_EQ(brandNames(service.activeBrands()), QStringList{QStringLiteral("Nordlicht")});

    // A reference may be a name or an id. Blanks and tabs around it are dropped and letter case
    // does not count, so "  nordLICHT" with a trailing tab finds "Nordlicht". The id also finds an
    // archived brand.
    const std::map<QString, std::optional<QUuid>> cases{
        {QStringLiteral("  nordLICHT\t"), north.id},
        {QStringLiteral("nordlicht\n"), std::nullopt}, // line breaks are not trimmed
        {QStringLiteral(" archiv "), std::nullopt}, // archived: not by name
        {QStringLiteral(" ") + old.id.toString(QUuid::WithoutBraces).toLower(), old.id},
        {QStringLiteral("Sonstwer"), std::nullopt},
    };
    for (const auto& [reference, expected] : cases) {
        SCOPED_TRACE(reference.toStdString());
        const std::optional<BrandProfile> found = service.brandMatching(reference);
        // Compares ids as optionals, so no match, a wrong match and an unwanted match all fail
        // with one check.
        EXPECT_EQ(found ? std::optional<QUuid>(found->id) : std::nullopt, expected);
    }
    EXPECT_FALSE(service.brand(std::nullopt));
    ASSERT_TRUE(service.brand(old.id));
    EXPECT_EQ(service.brand(old.id)->name, QStringLiteral("Archiv"));
    EXPECT_FALSE(service.brand(QUuid::createUuid()));
}

TEST_F(BrandServiceTest, DraftsAreFoundByIdThenOpenTitlesThenAnyTitle)
{
    // Same title as the open draft apart from letter case, and older. A lookup that took the first
    // fitting title could end up here.
    const ContentDraft rejected = testDraft(QStringLiteral("Gipfel"), 0, DraftState::rejected);
    const ContentDraft open = testDraft(QStringLiteral("gipfel"), 1);
    const ContentDraft accepted = testDraft(QStringLiteral("Tal"), 2, DraftState::accepted);
    BrandServiceUnderTest& s = service;
    bind(library);
    // Waits until the drafts are stored and listed. Its return value is dropped, since the size
    // check below shows whether all three arrived.
    futureError(s.addDrafts({rejected, open, accepted}));
    ASSERT_EQ(s.drafts().size(), 3);

    // " GIPFEL " fits a rejected and an open draft, and the open one wins. "tal" fits no open
    // draft, so the accepted one is taken. The id finds the rejected draft directly.
    const std::map<QString, QUuid> cases{
        {QStringLiteral(" GIPFEL "), open.id},
        {QStringLiteral("tal"), accepted.id},
        {QStringLiteral("\t") + rejected.id.toString(QUuid::WithoutBraces).toLower(), rejected.id},
    };
    for (const auto& [reference, expected] : cases) {
        SCOPED_TRACE(reference.toStdString());
        ASSERT_TRUE(s.draftMatching(reference));
        EXPECT_EQ(s.draftMatching(reference)->id, expected);
    }
    EXPECT_FALSE(s.draftMatching(QStringLiteral("Meer")));
    // Compares the whole draft, not only the id, so decision and dates have to survive storing
    // too.
    EXPECT_EQ(s.draft(accepted.id), accepted);
    EXPECT_FALSE(s.draft(QUuid::createUuid()));
}

// --- Creating and changing brands ---------------------------------------------------

TEST_F(BrandServiceTest, CreatingWithoutALibrarySaysSoAndStoresNothing)
{
    // result() blocks without running the event loop, so this works only because the future ends
    // without needing this thread's loop when there is no library.
    const std::optional<BrandProfile> made = service.createBrand(QStringLiteral("Nordlicht")).result();
    EXPECT_FALSE(made);
    EXPECT_EQ(service.message(), QStringLiteral("Erst eine Bibliothek wählen, Marken gehören zu ihr."));
    EXPECT_TRUE(service.brands().isEmpty());
}

TEST_F(BrandServiceTest, ANewBrandIsNamedColouredStoredAndAppended)
{
    bind(library);
    // The map is walked in key order, and a tab sorts before a blank, so "Herbst" is made first,
    // then "Neue Marke", then "Nordlicht". Only blanks and tabs are trimmed: the line break after
    // "Herbst" stays, and a name with nothing left gets the default.
    const std::map<QString, QString> names{
        {QStringLiteral(" \t "), QStringLiteral("Neue Marke")},
        {QStringLiteral("\tHerbst\n"), QStringLiteral("Herbst\n")},
        {QStringLiteral("  Nordlicht "), QStringLiteral("Nordlicht")},
    };
    for (const auto& [asked, expected] : names) {
        SCOPED_TRACE(asked.toStdString());
        QFuture<std::optional<BrandProfile>> future = service.createBrand(asked);
        ASSERT_FALSE(futureError(future));
        const std::optional<BrandProfile> made = future.result();
        ASSERT_TRUE(made);
        EXPECT_EQ(made->name, expected);
        // Appended to the list and equal to the returned brand, so callers can use either without
        // a reload.
        EXPECT_EQ(service.brands().constLast(), *made);
        EXPECT_EQ(made->updated, made->created);
        EXPECT_EQ(made->goals, QList<kelvast::tasks::RhythmGoal>{kelvast::tasks::RhythmGoal(std::nullopt, 3)});
        // The file is named by the id as uuidText writes it, not by the brand's name. Renaming a
        // brand therefore needs no other file.
        EXPECT_TRUE(QFileInfo::exists(BrandService::brandRootFor(library) + QStringLiteral("/marken/")
                                      + kelvast::json::uuidText(made->id) + QStringLiteral(".json")));
    }
    // The colours go round the palette in turn.
    EXPECT_EQ(*service.brands()[0].colorHex, QStringLiteral("#2E6B47"));
    // The colour follows from the number of brands already listed: none gives the first of the
    // palette, one the second, two the third.
    EXPECT_EQ(*service.brands()[1].colorHex, QStringLiteral("#003E1F"));
    EXPECT_EQ(*service.brands()[2].colorHex, QStringLiteral("#D95D39"));
    EXPECT_FALSE(service.message());
}

TEST_F(BrandServiceTest, TheEighthBrandIsForestAgainArchivedOnesCounting)
{
    // One archived and six active brands make seven. The archived one is there to tell the two
    // ways of counting apart.
    brandFiles(library).create(testBrand(QStringLiteral("Weggelegt"), 0, true));
    for (int i = 1; i < 7; ++i)
        brandFiles(library).create(testBrand(QStringLiteral("Marke %1").arg(i), i));
    bind(library);
    ASSERT_EQ(service.brands().size(), 7);
    QFuture<std::optional<BrandProfile>> future = service.createBrand(QStringLiteral("Achte"));
    ASSERT_FALSE(futureError(future));
    ASSERT_TRUE(future.result());
    // The palette has seven colours, so seven listed brands lead back to the first: 7 modulo 7 is
    // 0. Counting active brands alone would give 6 and the last colour.
    EXPECT_EQ(future.result()->colorHex, QStringLiteral("#2E6B47"));
    EXPECT_EQ(BrandService::colorName(*future.result()->colorHex), QStringLiteral("Forest"));
    EXPECT_EQ(service.brands().size(), 8);
}

TEST_F(BrandServiceTest, ColoursAreNamedFromThePaletteInAnyLetterCase)
{
    // Only the letter case is forgiven. A value without "#", with five digits or outside the
    // palette gets the general name "Farbe".
    const std::map<QString, QString> cases{
        {QStringLiteral("#2e6b47"), QStringLiteral("Forest")}, {QStringLiteral("#6B2E5B"), QStringLiteral("Berry")},
        {QStringLiteral("#123456"), QStringLiteral("Farbe")},  {QStringLiteral("2E6B47"), QStringLiteral("Farbe")},
        {QStringLiteral("#2E6B4"), QStringLiteral("Farbe")},
    };
    for (const auto& [hex, name] : cases)
        EXPECT_EQ(BrandService::colorName(hex), name) << hex.toStdString();
    // The test of the eighth brand depends on this number; a longer palette would move the point
    // where the colours start again.
    EXPECT_EQ(BrandService::colorNames().size(), 7);
}

TEST_F(BrandServiceTest, AChangeIsStoredWithItsTimeAndReplacesTheListedBrand)
{
    EXPECT_FALSE(service.updateBrand(QUuid::createUuid(), {}).result()); // no library
    EXPECT_FALSE(service.message());

    const BrandProfile listed = testBrand(QStringLiteral("Nordlicht"), 0);
    brandFiles(library).create(listed);
    brandFiles(library).create(testBrand(QStringLiteral("Zweite"), 1));
    bind(library);
    // Taken before the call as the lower bound for the time the service enters.
    const QDateTime asked = QDateTime::currentDateTimeUtc();
    // The change deliberately sets the time back to 1970. The service enters its own time after
    // running the change, so a caller can neither forget nor falsify it.
    QFuture<bool> future = service.updateBrand(listed.id, [](BrandProfile& brand) {
        brand.name = QStringLiteral("Ostlicht");
        brand.updated = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    });
    ASSERT_FALSE(futureError(future));
    EXPECT_TRUE(future.result());
    // Renamed in place, not sorted again.
    EXPECT_EQ(brandNames(service.brands()), (QStringList{"Ostlicht", "Zweite"}));
    EXPECT_GE(service.brands()[0].updated, asked);
    // The list shows what was written.
    for (const auto& record : brandFiles(library).loadAll().values)
        if (record.value.id == listed.id) {
            EXPECT_EQ(record.value.name, QStringLiteral("Ostlicht"));
            // The file keeps less than the milliseconds of the clock, so the bound is cut to the
            // full second: asked at 12:00:03.450 is compared as 12:00:03.000.
            EXPECT_GE(record.value.updated, asked.addMSecs(-asked.time().msec()));
        }

    // On disk but not listed: stored, and the list stays.
    const BrandProfile unlisted = testBrand(QStringLiteral("Nachzügler"), 2);
    // Stored after the binding and without a reload, so the service's list does not know it.
    brandFiles(library).create(unlisted);
    QFuture<bool> late =
        service.updateBrand(unlisted.id, [](BrandProfile& brand) { brand.knowledge = QStringLiteral("# Neu"); });
    ASSERT_FALSE(futureError(late));
    EXPECT_TRUE(late.result());
    EXPECT_EQ(service.brands().size(), 2);
    bool stored = false;
    // Read back from disk, because the list cannot show whether a brand missing from it was
    // changed.
    for (const auto& record : brandFiles(library).loadAll().values)
        stored = stored || (record.value.id == unlisted.id && record.value.knowledge == QStringLiteral("# Neu"));
    EXPECT_TRUE(stored);

    // No such file: false and the repository's sentence.
    QFuture<bool> gone = service.updateBrand(QUuid::createUuid(), {});
    ASSERT_FALSE(futureError(gone));
    // A missing record is an ordinary result: false and a message, while the future itself carries
    // no error.
    EXPECT_FALSE(gone.result());
    EXPECT_EQ(service.message(), QStringLiteral("Das gibt es nicht (mehr)."));
}

// --- Drafts -------------------------------------------------------------------------

TEST_F(BrandServiceTest, DraftsAreStoredOneByOneAndAFailureLeavesTheOthers)
{
    EXPECT_TRUE(service.addDrafts({testDraft(QStringLiteral("Ohne"), 0)}).result().isEmpty());
    EXPECT_EQ(service.message(), QStringLiteral("Erst eine Bibliothek wählen, Entwürfe gehören zu ihr."));
    service.setMessage(std::nullopt);

    bind(library);
    // An empty list needs no work and says nothing.
    EXPECT_TRUE(service.addDrafts({}).result().isEmpty());
    EXPECT_FALSE(service.message());

    const ContentDraft first = testDraft(QStringLiteral("Eins"), 0);
    ContentDraft second = testDraft(QStringLiteral("Zwei"), 1);
    const ContentDraft third = testDraft(QStringLiteral("Drei"), 2);
    // A copy of the second draft keeps its id and so its file name. Creating the second draft then
    // meets an existing file and must not overwrite it.
    ContentDraft taken = second;
    taken.title = QStringLiteral("Schon da");
    draftFiles(library).create(taken);

    // The conflicting draft stands in the middle, so the third shows that the work goes on after a
    // failure.
    QFuture<QList<ContentDraft>> future = service.addDrafts({first, second, third});
    ASSERT_FALSE(futureError(future));
    // The result holds just the drafts that were stored. A caller that needs to know which one
    // failed compares it with what it passed in.
    EXPECT_EQ(future.result(), (QList<ContentDraft>{first, third}));
    EXPECT_EQ(service.drafts(), (QList<ContentDraft>{first, third}));
    ASSERT_TRUE(service.message());
    // The expected sentence is built from the same file path, so the message has to concern the
    // second draft and not another one.
    EXPECT_EQ(service.message(),
              kelvast::team::TeamStoreError::conflict(draftFiles(library).file(second.id)).message());
    // The file that was there stays as it was.
    bool kept = false;
    for (const auto& record : draftFiles(library).loadAll().values)
        kept = kept || (record.value.id == second.id && record.value.title == QStringLiteral("Schon da"));
    EXPECT_TRUE(kept);
}

// Adds an assignment service on the same library, since accepting a draft writes in two places:
// the assignment there and the decision in the draft.
class BrandDraftAcceptTest : public BrandServiceTest {
protected:
    // The base comes first because it sets the library path the other steps use. The assignment
    // service is bound and handed over before the brand service reads, so tests can accept drafts
    // straight away.
    void SetUp() override
    {
        BrandServiceTest::SetUp();
        assignments.setLibrary(library);
        service.assignments = &assignments;
        bind(library);
    }
    // Waits until the draft is stored and returns the value it was given. Whether storing worked
    // shows when the test uses the id.
    ContentDraft added(ContentDraft draft)
    {
        futureError(service.addDrafts({draft}));
        return draft;
    }

    AssignmentService assignments;
};

TEST_F(BrandDraftAcceptTest, AnAcceptedDraftBecomesOneIdeaAndCannotBeAcceptedAgain)
{
    ContentDraft draft = added(testDraft(QStringLiteral("Reel vom Grat"), 0));
    // The caller chooses the id of the new assignment, so the test knows it in advance and can
    // look for it in both places.
    const QUuid assignmentID = QUuid::createUuid();
    QFuture<kelvast::tasks::Assignment> future = service.accept(draft.id, assignmentID);
    ASSERT_FALSE(futureError(future));
    EXPECT_EQ(future.result().id, assignmentID);
    EXPECT_EQ(future.result().status, kelvast::tasks::AssignmentStatus::idea);
    EXPECT_EQ(service.message(), QStringLiteral("„Reel vom Grat“ ist jetzt ein Auftrag (Idee)."));
    ASSERT_EQ(assignments.entries().size(), 1);
    // An assignment made from a draft goes into the solo scope.
    EXPECT_EQ(assignments.entries()[0].scope, AssignmentScope::solo());
    EXPECT_EQ(assignments.entries()[0].assignment.title, QStringLiteral("Reel vom Grat"));
    ASSERT_TRUE(service.draft(draft.id));
    EXPECT_EQ(service.draft(draft.id)->state(), DraftState::accepted);
    EXPECT_EQ(service.draft(draft.id)->assignmentID(), assignmentID);
    EXPECT_TRUE(service.draft(draft.id)->decided());

    // Unlike creating a brand, accepting reports failure through the future. A decided draft and
    // an unknown id give the same sentence.
    EXPECT_EQ(futureError(service.accept(draft.id, QUuid::createUuid())),
              QStringLiteral("Der Entwurf ist nicht mehr offen."));
    EXPECT_EQ(futureError(service.accept(QUuid::createUuid(), QUuid::createUuid())),
              QStringLiteral("Der Entwurf ist nicht mehr offen."));
    // Gives an assignment stored by one of the refused calls time to appear before the entries are
    // counted again.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(assignments.entries().size(), 1);
}

TEST_F(BrandDraftAcceptTest, TheTemplateIsUsedWhileItExists)
{
    const kelvast::tasks::AssignmentTemplate& builtIn = kelvast::tasks::AssignmentTemplate::builtIns().constFirst();
    // With no steps the existing and the missing template would both give zero, and the cases
    // could not be told apart.
    ASSERT_FALSE(builtIn.steps.isEmpty());
    // The id of a built-in template brings its steps along; "weg" names no template and gives
    // none.
    const std::map<QString, qsizetype> cases{{builtIn.id(), builtIn.steps.size()}, {QStringLiteral("weg"), 0}};
    for (const auto& [templateID, steps] : cases) {
        SCOPED_TRACE(templateID.toStdString());
        ContentDraft draft = testDraft(QStringLiteral("Mit Vorlage ") + templateID, 0);
        draft.templateID = templateID;
        added(draft);
        QFuture<kelvast::tasks::Assignment> future = service.accept(draft.id, QUuid::createUuid());
        ASSERT_FALSE(futureError(future));
        EXPECT_EQ(future.result().steps.size(), steps);
        // The id is carried over even when no template answers to it, and accepting does not fail
        // because of that.
        EXPECT_EQ(future.result().templateID, templateID);
    }
}

TEST_F(BrandDraftAcceptTest, AFailureToStoreTheAssignmentLeavesTheDraftOpen)
{
    const ContentDraft draft = added(testDraft(QStringLiteral("Ohne Auftragsspeicher"), 0));
    // A service that was given no library, so it refuses to store. It replaces the fixture's bound
    // one for this test.
    AssignmentService unbound;
    service.assignments = &unbound;
    EXPECT_EQ(futureError(service.accept(draft.id, QUuid::createUuid())),
              QStringLiteral("Erst eine Bibliothek wählen, Aufträge gehören zu ihr."));
    // The draft is marked as accepted only once its assignment is stored. In the other order a
    // failure would leave an accepted draft without an assignment.
    EXPECT_EQ(service.draft(draft.id)->state(), DraftState::open);
    EXPECT_FALSE(service.message());

    // Without the model nothing is accepted.
    service.assignments = nullptr;
    // The same sentence as for a decided draft, although this one is still open.
    EXPECT_EQ(futureError(service.accept(draft.id, QUuid::createUuid())),
              QStringLiteral("Der Entwurf ist nicht mehr offen."));
}

TEST_F(BrandDraftAcceptTest, RejectingAndBringingBack)
{
    const ContentDraft draft = added(testDraft(QStringLiteral("Tal im Nebel"), 0));
    const QUuid assignmentID = QUuid::createUuid();
    ASSERT_FALSE(futureError(service.accept(draft.id, assignmentID)));

    // An accepted draft can be rejected; its assignment stays noted.
    ASSERT_FALSE(futureError(service.reject(draft.id)));
    EXPECT_EQ(service.draft(draft.id)->state(), DraftState::rejected);
    // Rejecting changes the state but does not drop the link to the assignment made earlier.
    EXPECT_EQ(service.draft(draft.id)->assignmentID(), assignmentID);
    EXPECT_EQ(service.message(), QStringLiteral("„Tal im Nebel“ abgelehnt. Zurückholen geht unter „Abgelehnt“."));

    // Brought back it is open again without a decision date.
    service.setMessage(std::nullopt);
    // restore is passed as the change to apply, and the future gives the draft as it is
    // afterwards.
    QFuture<ContentDraft> back = service.updateDraft(draft.id, BrandService::restore);
    ASSERT_FALSE(futureError(back));
    EXPECT_EQ(back.result().state(), DraftState::open);
    EXPECT_FALSE(back.result().decided());
    EXPECT_EQ(service.draft(draft.id), back.result());

    // An open draft is written back unchanged and nothing is said.
    QFuture<ContentDraft> again = service.updateDraft(draft.id, BrandService::restore);
    ASSERT_FALSE(futureError(again));
    // Equality covers the whole draft, so bringing back one that is open already alters none of
    // its fields.
    EXPECT_EQ(again.result(), back.result());
    EXPECT_FALSE(service.message());

    // A draft that is gone: the repository's sentence.
    ASSERT_FALSE(futureError(service.reject(QUuid::createUuid())));
    // reject puts its failure into the message and its future ends normally. updateDraft on its
    // own hands the error to the caller.
    EXPECT_EQ(service.message(), QStringLiteral("Das gibt es nicht (mehr)."));
}

TEST_F(BrandServiceTest, ChangingDraftsWithoutALibraryAsksForOne)
{
    // The same missing library is reported by two routes: as the future's error here and as the
    // service's message by reject below.
    EXPECT_EQ(futureError(service.updateDraft(QUuid::createUuid(), BrandService::restore)),
              QStringLiteral("Erst eine Bibliothek wählen."));
    ASSERT_FALSE(futureError(service.reject(QUuid::createUuid())));
    EXPECT_EQ(service.message(), QStringLiteral("Erst eine Bibliothek wählen."));
}

TEST_F(BrandServiceTest, EqualValuesNotifyNobody)
{
    QSignalSpy message(&service, &BrandService::messageChanged);
    QSignalSpy sheet(&service, &BrandService::sheetChanged);
    QSignalSpy shows(&service, &BrandService::showsSheetChanged);
    const QUuid id = QUuid::createUuid();
    // The second round sets the values of the first again. Each setter compares before it
    // notifies, so one signal each is left.
    for (int i = 0; i < 2; ++i) {
        service.setMessage(QStringLiteral("Hallo"));
        service.setSheet(id);
        service.setShowsSheet(true);
    }
    EXPECT_EQ(message.size(), 1);
    EXPECT_EQ(sheet.size(), 1);
    EXPECT_EQ(shows.size(), 1);

    brandFiles(library).create(testBrand(QStringLiteral("Nordlicht"), 0));
    // The list spies are connected before the library is bound, so they see the first reload as
    // well as the repeated one.
    QSignalSpy brands(&service, &BrandService::brandsChanged);
    QSignalSpy drafts(&service, &BrandService::draftsChanged);
    QSignalSpy problems(&service, &BrandService::problemsChanged);
    bind(library); // two reloads of the same files
    // The first reload takes the list from empty to one brand, the second finds it equal. Drafts
    // and problems are empty before and after, so they give no signal at all.
    EXPECT_EQ(brands.size(), 1);
    EXPECT_EQ(drafts.size(), 0);
    EXPECT_EQ(problems.size(), 0);
}

} // namespace detail_brandservicetest
} // namespace quorvel::testing
