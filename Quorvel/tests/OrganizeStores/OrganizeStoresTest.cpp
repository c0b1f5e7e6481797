#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "files/PixelSizeCache.h"
#include "files/VolumeCheck.h"
#include "library/LibraryDocument.h"
#include "platform/Posix.h"
#include "workflow/FileStamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <mutex>
#include <semaphore>

namespace quorvel::testing {

using kelvast::LibraryFile;
using kelvast::RelativePath;

namespace {

// Takes only texts that form a valid relative path: the result of make is dereferenced without a
// check, so a text such as "../c.jpg" must not be passed here.
RelativePath organizeRel(const QString& text)
{
    return *RelativePath::make(text);
}

// Size and time are fixed, so two calls with the same path describe the same unchanged file. The
// cache tests depend on this: a later read finds the entry of an earlier one because neither value
// moved.
LibraryFile libraryFile(const QString& path, qint64 size = 100)
{
    return LibraryFile{organizeRel(path), size, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)};
}

// The ASSERT inside leaves only this helper when the file can't be opened; the calling test runs
// on. The file is closed on return, so a store built next sees all the bytes.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    // What a store handed to the file writer is on the disk first.
    (void)SupportFile::waitForWrite(path);
    // A missing or unreadable file gives empty bytes, the same as an empty file. Tests for which
    // the difference matters check QFile::exists as well.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each call draws a new id, so two collections made with the same name are still two entries for
// upsert.
kelvast::SmartCollection smart(const QString& name, QList<kelvast::CollectionRule> rules = {})
{
    kelvast::SmartCollection c;
    c.id = QUuid::createUuid();
    c.name = name;
    // Without rules the groups stay as the default constructor left them, instead of becoming one
    // group with no rules.
    if (!rules.isEmpty())
        c.groups = {kelvast::RuleGroup(std::move(rules))};
    return c;
}

} // namespace

/// Every test starts with a support folder that holds none of the stores'
/// files and no recorded library volume.
class OrganizeStoresTest : public AppCoreTest {
protected:
    // The base class goes first here and last in TearDown, so the support folder is cleared while
    // the base fixture is set up.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        clearSupport();
    }
    void TearDown() override
    {
        clearSupport();
        AppCoreTest::TearDown();
    }
    static void clearSupport()
    {
        // Writes still with the file writer land before the files go.
        SupportFile::waitForWrites();
        // The patterns end in a star so that they also catch the damaged files set aside under the
        // same stem. One left behind would spoil the counts made with setAside in the next test.
        QDir support(SupportFile::supportFolder());
        for (const QString& name :
             support.entryList({QStringLiteral("sammlungen*"), QStringLiteral("ordner*"), QStringLiteral("abenteuer*")},
                               QDir::Files | QDir::Hidden))
            support.remove(name);
        // These two folders hold the caches of pixel sizes and durations. Entries surviving from
        // another test would answer reads that the counting readers expect to be asked for.
        QDir(support.filePath(QStringLiteral("pixelmasse"))).removeRecursively();
        QDir(support.filePath(QStringLiteral("videolaengen"))).removeRecursively();
    }
    // Lists the damaged files kept for one store. The stem is followed directly by ".defekt-", so
    // "sammlungen" does not match those of "sammlungen-hand".
    static QStringList setAside(const QString& stem)
    {
        return QDir(SupportFile::supportFolder())
            .entryList({stem + QStringLiteral(".defekt-*.json")}, QDir::Files | QDir::Hidden);
    }
    // Can be called repeatedly in a test: the path stays the same and mkpath also succeeds when
    // the folder is already there.
    QString library()
    {
        const QString folder = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(folder);
        return folder;
    }
    /// The library's volume recorded as one that is not attached.
    void unplugLibrary() { defaults().setString(LibraryStore::volumeKey(), QStringLiteral("nicht-angesteckt")); }
};

// ---- lookups --------------------------------------------------------------------

TEST_F(OrganizeStoresTest, IdOrNameFindsByIdThenByNameIgnoringCase)
{
    CollectionStore collections;
    FolderStore folders;
    const QString deletedText = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // In both stores: "Alpen", one named by the id of a deleted entry,
    // "Straße" and "STRASSE" (equal when case is ignored).
    const QStringList names{QStringLiteral("Alpen"), deletedText, QStringLiteral("Straße"), QStringLiteral("STRASSE")};
    // Both lists are filled in the order of the names, so one index stands for the matching entry
    // in either store and a single table of cases serves both.
    QList<QUuid> collectionIds, folderIds;
    for (const QString& name : names) {
        const kelvast::SmartCollection made = smart(name);
        collections.upsert(made);
        collectionIds << made.id;
        folderIds << folders.create(name, std::nullopt).id;
    }
    const kelvast::SmartCollection gone = smart(QStringLiteral("weg"));
    collections.upsert(gone);
    // The id of this entry was in the collection store for a moment and never in the folder store,
    // so it must find nothing in either.
    collections.remove(gone.id);

    // "#i" stands for the id of entry i in the store asked, "#I" for it in upper case.
    const struct {
        QString text;
        int expected; // -1: none
    } cases[] = {
        {QStringLiteral("#0"), 0},
        {QStringLiteral("#I3"), 3},
        {QStringLiteral("aLPEN"), 0},
        {deletedText, 1}, // no such id: the name decides
        {gone.id.toString(QUuid::WithoutBraces), -1},
        {QStringLiteral("strasse"), 2}, // the first of two equal names
        {QStringLiteral("Alp"), -1},
        {QString(), -1},
    };
    // "#I" has to be tested before "#", since both match "#I3". That text becomes the id at index
    // 3 in upper case; the second branch would try to read "I3" as a number, get 0 and pick the
    // wrong entry.
    const auto textFor = [](const QString& text, const QList<QUuid>& ids) {
        if (text.startsWith(QStringLiteral("#I")))
            return ids.at(text.mid(2).toInt()).toString(QUuid::WithoutBraces).toUpper();
        if (text.startsWith(QLatin1Char('#')))
            return ids.at(text.mid(1).toInt()).toString(QUuid::WithoutBraces);
        return text;
    };
    for (const auto& c : cases) {
        const auto found = collections.collection(textFor(c.text, collectionIds));
        const auto folder = folders.folder(textFor(c.text, folderIds));
        if (c.expected < 0) {
            EXPECT_FALSE(found) << c.text.toStdString();
            EXPECT_FALSE(folder) << c.text.toStdString();
            // Nothing was found, so there is no entry to compare; the checks below dereference
            // both results.
            continue;
        }
        ASSERT_TRUE(found && folder) << c.text.toStdString();
        EXPECT_EQ(found->id, collectionIds[c.expected]) << c.text.toStdString();
        EXPECT_EQ(folder->id, folderIds[c.expected]) << c.text.toStdString();
    }
}

// ---- save rules -------------------------------------------------------------------

TEST_F(OrganizeStoresTest, StartWritesNothingAndAnEmptyFileIsSetAside)
{
    {
        // The inner block destroys the stores before the files are looked for, so a write on
        // destruction would count as well.
        CollectionStore collections;
        FolderStore folders;
        PlannedAdventureStore planned;
        EXPECT_TRUE(collections.list().collections.isEmpty());
        EXPECT_EQ(collections.list().schemaVersion, 1);
    }
    EXPECT_FALSE(QFile::exists(CollectionStore::file()));
    EXPECT_FALSE(QFile::exists(FolderStore::file()));
    EXPECT_FALSE(QFile::exists(PlannedAdventureStore::file()));

    // A file of zero bytes is not taken for an empty list: the store treats it as damaged, which
    // is different from having no file at all.
    writeBytes(CollectionStore::file(), QByteArray());
    CollectionStore damaged;
    EXPECT_TRUE(damaged.list().collections.isEmpty());
    EXPECT_EQ(setAside(QStringLiteral("sammlungen")).size(), 1);
    // The notice is waited for, because it need not have arrived when the constructor returns.
    ASSERT_TRUE(waitFor([] { return !AppNotices::shared().messages().isEmpty(); }));
    EXPECT_TRUE(AppNotices::shared().messages().first().startsWith(
        QStringLiteral("Die Sammlungen mit Regeln ließen sich nicht lesen.")));
    // The next edit writes over the damaged file.
    damaged.upsert(smart(QStringLiteral("Neu")));
    EXPECT_TRUE(readBytes(CollectionStore::file()).contains("\"Neu\""));
}

// Smart collections have no edit that is skipped as a no-op: an equal upsert, an unknown id and an
// empty relocation each emit listChanged once and save the file, just as a real change does.
TEST_F(OrganizeStoresTest, SmartCollectionEditsSaveEveryTime)
{
    CollectionStore store;
    const kelvast::SmartCollection a = smart(QStringLiteral("A"));
    store.upsert(a);
    store.upsert(smart(QStringLiteral("B")));
    const struct {
        const char* operation;
        std::function<void()> run;
    } cases[] = {
        {"upsert changing the name",
         [&] {
             // The copy keeps the id, and upsert goes by it: the entry is replaced and the list
             // does not grow.
             kelvast::SmartCollection renamed = a;
             renamed.name = QStringLiteral("A2");
             store.upsert(renamed);
         }},
        {"upsert of an equal collection", [&] { store.upsert(store.list().collections.first()); }},
        {"remove of an unknown id", [&] { store.remove(QUuid::createUuid()); }},
        {"relocate without moves", [&] { store.relocate(kelvast::OrganizeRelocation{}); }},
        {"remove", [&] { store.remove(a.id); }},
    };
    for (const auto& c : cases) {
        // With the file gone beforehand, an edit that leaves the list as it was can still be seen
        // to write.
        QFile::remove(CollectionStore::file());
        // A new spy for each case starts counting at zero.
        QSignalSpy listChanged(&store, &CollectionStore::listChanged);
        c.run();
        EXPECT_EQ(listChanged.count(), 1) << c.operation;
        (void)SupportFile::waitForWrite(CollectionStore::file());
        ASSERT_TRUE(QFile::exists(CollectionStore::file())) << c.operation;
        // Decoding the file and comparing lists checks the content without depending on how the
        // JSON is laid out.
        EXPECT_EQ(kelvast::SmartCollectionList::fromJson(
                      kelvast::LibraryDocument::decode(readBytes(CollectionStore::file()))),
                  store.list())
            << c.operation;
    }
    // The upsert kept the collection's place; the remove took it out.
    ASSERT_EQ(store.list().collections.size(), 1);
    EXPECT_EQ(store.list().collections.first().name, QStringLiteral("B"));
}

// Three outcomes are checked separately. listChanged comes once for each row, even when nothing
// changed. The file is skipped when add or remove changes no path, while the other edits write
// even for an unknown id. usageChanged comes only when the paths held by collections change. The
// rows build on each other: removing "x/b.jpg" needs the first row to have added it.
TEST_F(OrganizeStoresTest, ManualCollectionEditsSaveAsTheirRulesSay)
{
    FolderStore store;
    const QUuid id = store.create(QStringLiteral("Auswahl"), std::nullopt).id;
    const QUuid unknown = QUuid::createUuid();
    const struct {
        const char* operation;
        std::function<int()> run; // the count an operation returns, else 0
        bool writes;
        int result;
        bool usageChanges;
    } cases[] = {
        {"add new paths",
         [&] {
             // Three texts give a count of 2: "x/./b.jpg" is normalised to "x/b.jpg", under which
             // a later row removes it, and the second "a.jpg" is a repeat.
             return store.add({QStringLiteral("a.jpg"), QStringLiteral("x/./b.jpg"), QStringLiteral("a.jpg")}, id);
         },
         true, 2, true},
        {"add held paths", [&] { return store.add({QStringLiteral("a.jpg")}, id); }, false, 0, false},
        {"add invalid texts",
         [&] {
             // An absolute path, one that climbs out of the library and an empty text are all
             // passed over without an error, so the count is 0 and nothing is saved.
             return store.add({QStringLiteral("/abs.jpg"), QStringLiteral("../c.jpg"), QString()}, id);
         },
         false, 0, false},
        {"add to an unknown id", [&] { return store.add({QStringLiteral("c.jpg")}, unknown); }, false, 0, false},
        {"remove held path", [&] { return store.remove({QStringLiteral("x/b.jpg")}, id); }, true, 1, true},
        {"remove absent path", [&] { return store.remove({QStringLiteral("x/b.jpg")}, id); }, false, 0, false},
        {"remove from an unknown id", [&] { return store.remove({QStringLiteral("a.jpg")}, unknown); }, false, 0,
         false},
        {"rename to spaces",
         [&] {
             // A name of spaces still counts as an edit and is saved, though no path moves and
             // usage stays as it was.
             store.rename(id, QStringLiteral("  "));
             return 0;
         },
         true, 0, false},
        {"rename an unknown id",
         [&] {
             store.rename(unknown, QStringLiteral("X"));
             return 0;
         },
         true, 0, false},
        {"set the adventure",
         [&] {
             store.setAdventure(id, QStringLiteral("2026/Alpen"));
             return 0;
         },
         true, 0, false},
        {"restore an unknown id",
         [&] {
             // The valid path has no collection to go to, so usage does not change, yet the list
             // is saved. This differs from add with an unknown id, which writes nothing.
             store.restore({organizeRel(QStringLiteral("z.jpg"))}, unknown);
             return 0;
         },
         true, 0, false},
        {"restore with a repeat",
         [&] {
             // Even with the path given twice, usageChanged comes once, and the counts must agree
             // with those worked out afresh from the list.
             store.restore({organizeRel(QStringLiteral("z.jpg")), organizeRel(QStringLiteral("z.jpg"))}, id);
             return 0;
         },
         true, 0, true},
        {"relocate without moves",
         [&] {
             store.relocate(kelvast::OrganizeRelocation{});
             return 0;
         },
         true, 0, false},
        {"delete an unknown id",
         [&] {
             store.delete_(unknown);
             return 0;
         },
         true, 0, false},
        {"create with spaces",
         [&] { return int(store.create(QStringLiteral(" \n"), std::nullopt).name == QStringLiteral("Neue Sammlung")); },
         true, 1, false},
        {"delete",
         [&] {
             // The collection still holds files at this point, so deleting it changes usage,
             // unlike the unknown id above. This row has to stay last because the others need the
             // collection.
             store.delete_(id);
             return 0;
         },
         true, 0, true},
    };
    for (const auto& c : cases) {
        QFile::remove(FolderStore::file());
        QSignalSpy listChanged(&store, &FolderStore::listChanged);
        QSignalSpy usageChanged(&store, &FolderStore::usageChanged);
        // For most rows the result is a count or a plain 0; in "create with spaces" the 1 means
        // that the blank name was replaced by the default one.
        EXPECT_EQ(c.run(), c.result) << c.operation;
        EXPECT_EQ(listChanged.count(), 1) << c.operation;
        EXPECT_EQ(usageChanged.count(), c.usageChanges ? 1 : 0) << c.operation;
        // The store keeps its usage counts between edits. Comparing them with a fresh count from
        // the list shows that they have not drifted, also after edits that announce no change of
        // usage.
        EXPECT_EQ(store.usage(), store.list().usageCounts()) << c.operation;
        (void)SupportFile::waitForWrite(FolderStore::file());
        // The wait comes first, so an absent file means that no write was handed over, not that
        // one is still on its way.
        EXPECT_EQ(QFile::exists(FolderStore::file()), c.writes) << c.operation;
        if (c.writes) {
            EXPECT_EQ(
                kelvast::LogicalFolderList::fromJson(kelvast::LibraryDocument::decode(readBytes(FolderStore::file()))),
                store.list())
                << c.operation;
        }
    }
    // A text that is not a valid relative path gives an empty answer instead of a failure.
    EXPECT_TRUE(store.folders(QStringLiteral("../z.jpg")).isEmpty());
}

// The user makes and edits a collection and removes a planned adventure in
// the window: the GUI thread hands the lists over and never flushes or
// renames a file itself; once the writer has run, each file holds the list
// as it is in the store.
TEST_F(OrganizeStoresTest, TheManualCollectionsSurfaceChangesTheStoreAndTellsOnlyWhileTheListenerLives)
{
    // Held by pointer so that the test can destroy the store at the end while something still
    // refers to it.
    auto store = std::make_unique<FolderStore>();
    ManualCollectionsModel& collections = *store;
    int told = 0;
    auto context = std::make_unique<QObject>();
    // The context object bounds the life of the connection: the callback runs for as long as the
    // context exists, whatever happens to the store.
    collections.connectListChanges(context.get(), [&told] { ++told; });

    const kelvast::LogicalFolder made = collections.create(QStringLiteral("Auswahl"), std::nullopt);
    EXPECT_EQ(told, 1);
    ASSERT_NE(collections.list().folder(made.id), nullptr);
    // Equal addresses mean that the interface hands out the store's own list and not a copy, so
    // readers of either see an edit at once.
    EXPECT_EQ(&collections.list(), &store->list());
    collections.rename(made.id, QStringLiteral("Beste"));
    collections.setAdventure(made.id, QStringLiteral("2024-05-Island"));
    EXPECT_EQ(told, 3);
    // Looked up again after the edits, since a pointer into the list is not meant to be kept
    // across changes.
    const kelvast::LogicalFolder* now = store->list().folder(made.id);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->name, QStringLiteral("Beste"));
    EXPECT_EQ(now->adventureID, std::optional<QString>(QStringLiteral("2024-05-Island")));

    // With the context gone the delete still reaches the store, but the count stays at 3: one for
    // create, one for rename and one for setAdventure.
    context.reset();
    collections.delete_(made.id);
    EXPECT_EQ(told, 3);
    EXPECT_EQ(store->list().folder(made.id), nullptr);

    // The pointer does not own the store. It has to turn null when the store is destroyed, so that
    // a view holding it can notice.
    const ManualCollectionsPointer held(store.get());
    EXPECT_EQ(held.data(), &collections);
    store.reset();
    EXPECT_EQ(held.data(), nullptr);
}

// Observers on the flush and rename calls note those made on the GUI thread. The same calls are
// expected from the writer's thread and are let through.
TEST_F(OrganizeStoresTest, EditsInTheWindowNeverFlushNorRenameAFileOnTheGuiThread)
{
    using kelvast::posix::faults::Call;
    kelvast::posix::faults::Scope faults;
    std::mutex lock;
    QStringList onGuiThread;
    const QThread* gui = QCoreApplication::instance()->thread();
    ASSERT_EQ(QThread::currentThread(), gui);
    // Both rename calls and all three flush calls are watched, since a file can be put in place or
    // forced to disk by more than one of them.
    for (const auto& [call, name] :
         {std::pair{Call::fsync, "fsync"}, std::pair{Call::fdatasync, "fdatasync"}, std::pair{Call::syncfs, "syncfs"},
          std::pair{Call::rename, "rename"}, std::pair{Call::renameat2, "renameat2"}}) {
        // The init capture copies the name into the observer, which runs long after the loop's
        // pair is gone. always() keeps the observer active beyond the first call.
        kelvast::posix::faults::add(
            kelvast::posix::faults::observe(call, [&lock, &onGuiThread, gui, name = name](long) {
                if (QThread::currentThread() != gui)
                    return;
                std::lock_guard guard(lock);
                onGuiThread << QString::fromLatin1(name);
            }).always());
    }
    FolderStore folders;
    PlannedAdventureStore planned;
    QUuid folder;
    // readBytes waits for the writer itself, so this compares the finished file with the list as
    // it is now.
    const auto foldersOnDisk = [&] {
        return kelvast::LogicalFolderList::fromJson(kelvast::LibraryDocument::decode(readBytes(FolderStore::file())))
            == folders.list();
    };
    const struct {
        const char* action;
        std::function<void()> run;
        QString file;
        std::function<bool()> onDisk;
    } cases[] = {
        {"a new collection", [&] { folder = folders.create(QStringLiteral("Auswahl"), std::nullopt).id; },
         FolderStore::file(), foldersOnDisk},
        {"recordings put into it",
         [&] {
             // This row depends on the first one, which stores the id of the new collection in the
             // shared variable.
             EXPECT_EQ(folders.add({QStringLiteral("a.jpg"), QStringLiteral("b.mov")}, folder), 2);
         },
         FolderStore::file(), foldersOnDisk},
        {"the collection renamed", [&] { folders.rename(folder, QStringLiteral("Beste")); }, FolderStore::file(),
         foldersOnDisk},
        {"a planned adventure removed", [&] { planned.remove(QStringLiteral("2026/Alpen")); },
         PlannedAdventureStore::file(),
         [&] {
             return kelvast::PlannedAdventureList::fromJson(
                        kelvast::LibraryDocument::decode(readBytes(PlannedAdventureStore::file())))
                 == planned.list();
         }},
    };
    for (const auto& c : cases) {
        c.run();
        {
            std::lock_guard guard(lock);
            // Looked at right after the edit and before the wait, so what is judged is the edit
            // itself. The list is then emptied, so that one failing case does not repeat its calls
            // in the message of the next.
            EXPECT_TRUE(onGuiThread.isEmpty()) << c.action << ": " << onGuiThread.join(QLatin1Char(' ')).toStdString();
            onGuiThread.clear();
        }
        // Here the result of the wait matters: it must report that the write succeeded, not merely
        // that it is over.
        EXPECT_TRUE(SupportFile::waitForWrite(c.file)) << c.action;
        EXPECT_TRUE(c.onDisk()) << c.action;
    }
}

// ---- take-over of the earlier files --------------------------------------------------

TEST_F(OrganizeStoresTest, EarlierManualCollectionsAreTakenOverOnce)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), d = QUuid::createUuid();
    kelvast::LogicalFolderList older;
    // B lies in A and carries an adventure, which shows what becomes of a nested entry. C and D
    // test that following parents comes to an end.
    older.folders = {kelvast::LogicalFolder(a, QStringLiteral("A"), std::nullopt, std::nullopt,
                                            {organizeRel(QStringLiteral("1.jpg"))}),
                     kelvast::LogicalFolder(b, QStringLiteral("B"), QStringLiteral("2026/Alpen"), a,
                                            {organizeRel(QStringLiteral("2.jpg"))}),
                     // C and D are each other's parents.
                     kelvast::LogicalFolder(c, QStringLiteral("C"), std::nullopt, d, {}),
                     kelvast::LogicalFolder(d, QStringLiteral("D"), std::nullopt, c, {})};
    const QByteArray olderBytes = kelvast::LibraryDocument::encode(older.toJson());
    writeBytes(FolderStore::legacyFile(), olderBytes);

    {
        // The take-over happens in the constructor, so the list can be checked without a further
        // call.
        FolderStore store;
        QStringList names;
        for (const kelvast::LogicalFolder& f : store.list().folders) {
            names << f.name;
            EXPECT_FALSE(f.parentID);
        }
        // Nesting is turned into names. B has the parent A and becomes "A / B". C has the parent
        // D, whose parent is C again, so the walk stops there with "D / C"; D gives "C / D" in the
        // same way.
        EXPECT_EQ(names,
                  (QStringList{QStringLiteral("A"), QStringLiteral("A / B"), QStringLiteral("D / C"),
                               QStringLiteral("C / D")}));
        EXPECT_EQ(store.list().folders[1].adventureID, QStringLiteral("2026/Alpen"));
        // The ids of the entries taken over are kept in the new list. They tell a later start what
        // has been taken over already, even after the user has deleted an entry.
        EXPECT_EQ(store.list().importedFolders, (QSet<QUuid>{a, b, c, d}));
        // Usage is built from the taken-over entries too, not just from later edits.
        EXPECT_EQ(store.usage().value(organizeRel(QStringLiteral("2.jpg"))), 1);
        // Written at once.
        (void)SupportFile::waitForWrite(FolderStore::file());
        ASSERT_TRUE(QFile::exists(FolderStore::file()));
        EXPECT_EQ(
            kelvast::LogicalFolderList::fromJson(kelvast::LibraryDocument::decode(readBytes(FolderStore::file()))),
            store.list());
    }
    // A second start takes nothing over and writes nothing.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-2);
    {
        QFile file(FolderStore::file());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The modification time is set two days back, so a write by the next start would show as a
        // recent time.
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    {
        FolderStore store;
        EXPECT_EQ(store.list().folders.size(), 4);
        // Compared in whole seconds, because a file system may keep times more coarsely than
        // QDateTime does.
        EXPECT_EQ(QFileInfo(FolderStore::file()).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
        // The id of B stays among the imported ones, which is why the next start finds three
        // entries and does not fetch B from the earlier file.
        store.delete_(b);
    }
    {
        // What the user deleted does not come back.
        FolderStore store;
        EXPECT_FALSE(store.list().folder(b));
        EXPECT_EQ(store.list().folders.size(), 3);
    }
    // A damaged current file is set aside and the take-over written anew at once.
    writeBytes(FolderStore::file(), "{\"folders\": ");
    {
        FolderStore store;
        // Four again, with B among them: the record of what had been taken over was in the damaged
        // file, so everything in the earlier file counts as new.
        EXPECT_EQ(store.list().folders.size(), 4);
        EXPECT_EQ(setAside(QStringLiteral("sammlungen-hand")).size(), 1);
        EXPECT_EQ(
            kelvast::LogicalFolderList::fromJson(kelvast::LibraryDocument::decode(readBytes(FolderStore::file()))),
            store.list());
    }
    // After two take-overs the earlier file still holds the very same bytes; the store only reads
    // it.
    EXPECT_EQ(readBytes(FolderStore::legacyFile()), olderBytes);
}

// Unlike the manual collections, these are not merged. The earlier file is read just when the
// newer one is missing; a damaged newer file gives an empty list and does not bring the earlier
// one back.
TEST_F(OrganizeStoresTest, EarlierPlannedAdventuresCountOnlyWhileTheNewerFileIsMissing)
{
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    const kelvast::PlannedAdventureList older(
        {kelvast::PlannedAdventure{QStringLiteral("2026/Alpen"), QStringLiteral("alt"), created, {}, {}, false},
         kelvast::PlannedAdventure{QStringLiteral("2025/Rom"), QStringLiteral("Rom"), created, {}, {}, true}});
    const kelvast::PlannedAdventureList current(
        {kelvast::PlannedAdventure{QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), created, {}, {}, false}});
    const QByteArray olderBytes = kelvast::LibraryDocument::encode(older.toJson());
    // The value is also printed with a failing check, as its number: 0 for missing, 1 for
    // readable, 2 for damaged.
    enum class Newer { missing, readable, damaged };
    const struct {
        Newer newer;
        QStringList titles;
    } cases[] = {
        {Newer::missing, {QStringLiteral("alt"), QStringLiteral("Rom")}},
        {Newer::readable, {QStringLiteral("Alpen")}},
        {Newer::damaged, {}},
    };
    for (const auto& c : cases) {
        // The cases share one support folder, so the newer file written by one case has to go
        // before the next starts.
        clearSupport();
        writeBytes(PlannedAdventureStore::legacyFile(), olderBytes);
        if (c.newer == Newer::readable)
            writeBytes(PlannedAdventureStore::file(), kelvast::LibraryDocument::encode(current.toJson()));
        if (c.newer == Newer::damaged)
            writeBytes(PlannedAdventureStore::file(), "[");
        PlannedAdventureStore store;
        QStringList titles;
        for (const kelvast::PlannedAdventure& a : store.list().adventures)
            titles << a.title;
        EXPECT_EQ(titles, c.titles) << int(c.newer);
        (void)SupportFile::waitForWrite(PlannedAdventureStore::file());
        // Reading the earlier file does not write the newer one by itself, again unlike the manual
        // collections, which are written at once.
        EXPECT_EQ(QFile::exists(PlannedAdventureStore::file()), c.newer != Newer::missing) << int(c.newer);
        // The first save writes the newer file; the earlier one stays as it was.
        store.remove(QStringLiteral("nicht/geplant"));
        // The folder removed was not planned, yet the list is saved. In the missing case this puts
        // "alt" and "Rom" into the newer file, which is the one that counts from then on.
        EXPECT_EQ(kelvast::PlannedAdventureList::fromJson(
                      kelvast::LibraryDocument::decode(readBytes(PlannedAdventureStore::file()))),
                  store.list());
        EXPECT_EQ(readBytes(PlannedAdventureStore::legacyFile()), olderBytes);
    }
}

// ---- planning ----------------------------------------------------------------------

TEST_F(OrganizeStoresTest, PlanningIntoAMissingLibraryMakesAndRecordsNothing)
{
    const QString root = library();
    // The plan is worked out while the library can still be reached; the check for a missing
    // library belongs to the store's own plan call.
    const auto plan = kelvast::AdventurePlanner::plan(QStringLiteral("Alpen"), 2026, root);
    ASSERT_TRUE(plan);
    PlannedAdventureStore store;
    // An empty mount point: the folder is there, its disk is not.
    unplugLibrary();
    // A library folder that is not there at all, with no volume recorded.
    const QString gone = tempPath(QStringLiteral("Weg"));
    // The first round has a folder whose recorded volume is not the attached one, the second has
    // no recorded volume and a folder that does not exist. Both must end in the same error.
    for (bool recorded : {true, false}) {
        if (!recorded)
            defaults().remove(LibraryStore::volumeKey());
        QSignalSpy listChanged(&store, &PlannedAdventureStore::listChanged);
        try {
            store.plan(*plan, kelvast::NewAdventure{QStringLiteral("Alpen"), {}, {}, false}, recorded ? root : gone);
            // Reached only if plan did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "planned into a missing library";
        } catch (const kelvast::AdventurePlannerError& error) {
            EXPECT_EQ(error.errorCase(), kelvast::AdventurePlannerError::Case::libraryMissing);
        }
        EXPECT_EQ(listChanged.count(), 0);
    }
    // No folder may appear in the empty mount point: it would lie on the wrong disk and be hidden
    // once the right one is mounted over it.
    EXPECT_TRUE(QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(store.list().adventures.isEmpty());
    (void)SupportFile::waitForWrite(PlannedAdventureStore::file());
    EXPECT_FALSE(QFile::exists(PlannedAdventureStore::file()));
}

TEST_F(OrganizeStoresTest, PlanningMakesTheFoldersAndKeepsOneRecordPerFolder)
{
    const QString root = library();
    // A volume identity is not available everywhere. Without one nothing is recorded, and the test
    // goes on with the key unset.
    if (const std::optional<QString> volume = kelvast::VolumeCheck::identityOf(root))
        defaults().setString(LibraryStore::volumeKey(), *volume);
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    PlannedAdventureStore store;
    // Rom takes index 0, so Alpen is expected at index 1 in the checks below.
    store.plan(*kelvast::AdventurePlanner::plan(QStringLiteral("Rom"), 2025, root),
               kelvast::NewAdventure{QStringLiteral("Rom"), {}, {}, false}, root, first);

    // A file lies where the adventure folder belongs.
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/2026")));
    writeBytes(root + QStringLiteral("/2026/Alpen"), "kein Ordner");
    const auto plan = kelvast::AdventurePlanner::plan(QStringLiteral("Alpen"), 2026, root);
    ASSERT_TRUE(plan);
    // A file in the way is no error: the path is reported as skipped, nothing is created below it
    // and the file stays. The adventure is recorded all the same, which makes two records.
    const kelvast::AdventurePlanner::Result blocked =
        store.plan(*plan, kelvast::NewAdventure{QStringLiteral("Alpen"), first, {}, false}, root, first);
    EXPECT_TRUE(blocked.skipped.contains(QStringLiteral("2026/Alpen")));
    EXPECT_TRUE(blocked.created.isEmpty());
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/2026/Alpen")).isFile());
    ASSERT_EQ(store.list().adventures.size(), 2);

    // Planned again: one record, in the first one's place, with the new values.
    QFile::remove(root + QStringLiteral("/2026/Alpen"));
    const QDateTime later = first.addDays(1);
    const kelvast::AdventurePlanner::Result made =
        store.plan(*kelvast::AdventurePlanner::plan(QStringLiteral("Alpen"), 2026, root),
                   kelvast::NewAdventure{QStringLiteral("Alpen"), first, later, true}, root, later);
    // Only folders made by this call are listed. "2026" was there before, so the list starts with
    // the adventure folder, followed by its two subfolders.
    EXPECT_EQ(made.created,
              (QStringList{QStringLiteral("2026/Alpen"), QStringLiteral("2026/Alpen/fotos"),
                           QStringLiteral("2026/Alpen/videos")}));
    ASSERT_EQ(store.list().adventures.size(), 2);
    const kelvast::PlannedAdventure& alpen = store.list().adventures.at(1);
    EXPECT_EQ(alpen.folder, QStringLiteral("2026/Alpen"));
    EXPECT_TRUE(alpen.team);
    // The second plan replaces the values of the first: team goes from false to true, the end date
    // is now set and the creation time moves on by one day.
    EXPECT_EQ(alpen.created, later);
    EXPECT_EQ(alpen.end, later);
    EXPECT_EQ(kelvast::PlannedAdventureList::fromJson(
                  kelvast::LibraryDocument::decode(readBytes(PlannedAdventureStore::file()))),
              store.list());
}

// ---- background reads ------------------------------------------------------------

namespace {

/// Readers that count what they were asked and can hold the first call
/// until the test lets it go.
struct CountingStoreReaders {
    // The readers are called from background threads while the test's thread looks at the counts,
    // hence the atomics here and the mutex for the list of names.
    std::atomic<int> measured{0};
    std::atomic<int> timed{0};
    std::atomic<bool> holdFirst{false};
    std::atomic<bool> entered{false};
    // Starts at zero, so the held call blocks until the test releases it.
    std::binary_semaphore release{0};
    std::mutex mutex;
    QStringList askedDurations;

    // The lambdas keep a pointer to this object, so it has to outlive the store. The tests declare
    // the readers before the store, which destroys them after it.
    CollectionStore::Environment environment()
    {
        CollectionStore::Environment env = CollectionStore::Environment::standard();
        env.measure = [this](const QString& file) {
            // exchange lets exactly one call see true, even if several arrive together; later
            // calls run through. entered is set before blocking, so the test can tell that a read
            // is really under way.
            if (holdFirst.exchange(false)) {
                entered = true;
                release.acquire();
            }
            ++measured;
            // The size is derived from the name, so that each photo has its own: "p0041.jpg" gives
            // 41 and a width of 42.
            const int number = QFileInfo(file).completeBaseName().mid(1).toInt();
            return kelvast::PixelSizeReader::Measurement{kelvast::PixelSize{number + 1, 10}, true};
        };
        env.duration = [this](const QString& file) -> std::optional<double> {
            ++timed;
            {
                std::lock_guard lock(mutex);
                askedDurations << QFileInfo(file).fileName();
            }
            // Stands for a video whose duration can't be found out; the call has been counted by
            // then.
            if (file.endsWith(QStringLiteral("leer.mov")))
                return std::nullopt;
            return 12.5;
        };
        return env;
    }
};

QList<LibraryFile> photos(int count)
{
    QList<LibraryFile> files;
    for (int i = 0; i < count; ++i)
        files << libraryFile(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    return files;
}

} // namespace

// With 1200 photos the sizes are published after 500 and after 1000, so a view fills up while the
// read goes on, and at the end the complete result replaces them, giving 1200.
TEST_F(OrganizeStoresTest, PixelSizesArriveInStepsOf500AndAreReplacedAtTheEnd)
{
    recordLibraryDisk(library());
    CountingStoreReaders readers;
    CollectionStore store(readers.environment());
    QList<qsizetype> seen;
    // Notes how many sizes were there at each signal, which shows the steps and not just the final
    // state.
    QObject::connect(&store, &CollectionStore::pixelSizesChanged, &store, [&] { seen << store.pixelSizes().size(); });
    QSignalSpy reading(&store, &CollectionStore::isReadingSizesChanged);
    QList<LibraryFile> files = photos(1200);
    // Neither the sidecar file nor the one without an extension is an image, so neither is
    // measured and the count stays at 1200.
    files << libraryFile(QStringLiteral("p0001.xmp")) << libraryFile(QStringLiteral("LIESMICH"));
    store.readPixelSizes(library(), files, 1, true);
    EXPECT_TRUE(store.isReadingSizes());
    ASSERT_TRUE(waitFor([&] { return !store.isReadingSizes(); }));
    EXPECT_EQ(seen, (QList<qsizetype>{500, 1000, 1200}));
    // One change to true and one to false; the steps in between do not touch the flag.
    EXPECT_EQ(reading.count(), 2);
    EXPECT_EQ(readers.measured.load(), 1200);
    EXPECT_EQ(store.pixelSizes().value(organizeRel(QStringLiteral("p0041.jpg"))), (kelvast::PixelSize{42, 10}));

    // The same library state is read once, even when forced; the cache
    // written at the end answers a new generation without opening a file.
    store.readPixelSizes(library(), files, 1, true);
    // Generation 1 of this library has been read, so the call returns without starting, force or
    // not.
    EXPECT_FALSE(store.isReadingSizes());
    store.readPixelSizes(library(), files.mid(0, 10), 2, true);
    ASSERT_TRUE(waitFor([&] { return !store.isReadingSizes(); }));
    EXPECT_EQ(readers.measured.load(), 1200);
    // The new result replaces the old map and is not merged into it: of 1200 sizes the ten asked
    // for remain.
    EXPECT_EQ(store.pixelSizes().size(), 10);
}

TEST_F(OrganizeStoresTest, ANewGenerationCancelsTheRunningReadWhoseResultNeverLands)
{
    recordLibraryDisk(library());
    CountingStoreReaders readers;
    readers.holdFirst = true;
    CollectionStore store(readers.environment());
    QSignalSpy reading(&store, &CollectionStore::isReadingSizesChanged);
    QSignalSpy sizes(&store, &CollectionStore::pixelSizesChanged);
    store.readPixelSizes(library(), photos(3), 1, true);
    // Goes on only when the first read is inside a measurement, so the second call surely meets a
    // running read.
    ASSERT_TRUE(waitFor([&] { return readers.entered.load(); }));
    // Starts while the first read is still blocked; releasing afterwards lets that one return from
    // its measurement and find itself cancelled.
    store.readPixelSizes(library(), photos(2), 2, true);
    readers.release.release();
    ASSERT_TRUE(waitFor([&] { return !store.isReadingSizes(); }));
    // True from the first start to the end of the second read.
    EXPECT_EQ(reading.count(), 2);
    // The only signal comes from the second read. p0002 was in the first list alone, so its
    // absence below shows that nothing of the cancelled result got in.
    EXPECT_EQ(sizes.count(), 1);
    EXPECT_EQ(store.pixelSizes().keys().size(), 2);
    EXPECT_FALSE(store.pixelSizes().contains(organizeRel(QStringLiteral("p0002.jpg"))));
    // The cancelled read wrote its cache: the second one found p0000 there.
    EXPECT_EQ(readers.measured.load(), 2);
}

TEST_F(OrganizeStoresTest, ReadsWaitForACollectionThatNeedsThemUnlessForced)
{
    recordLibraryDisk(library());
    CountingStoreReaders readers;
    CollectionStore store(readers.environment());
    // There is no collection yet, so nothing needs the sizes or durations and neither read starts.
    // The third call is forced but has no library folder, which also starts nothing.
    store.readPixelSizes(library(), photos(2), 1, false);
    store.readDurations(library(), {libraryFile(QStringLiteral("a.mov"))}, 1, false);
    store.readPixelSizes(std::nullopt, photos(2), 1, true);
    EXPECT_FALSE(store.isReadingSizes());
    EXPECT_FALSE(store.isReadingDurations());
    // The key was left alone, so the same state is read once it is needed.
    store.upsert(smart(QStringLiteral("Hochkant"),
                       {kelvast::CollectionRule::orientation(kelvast::PixelSize::Orientation::portrait)}));
    // The rule on orientation needs pixel sizes, so the same unforced call with the same
    // generation now starts.
    store.readPixelSizes(library(), photos(2), 1, false);
    EXPECT_TRUE(store.isReadingSizes());
    // The rule does not need durations, so this read still waits; the need is judged separately
    // for the two kinds. Forcing it below starts it for generation 1 all the same.
    store.readDurations(library(), {libraryFile(QStringLiteral("a.mov"))}, 1, false);
    EXPECT_FALSE(store.isReadingDurations());
    store.readDurations(library(), {libraryFile(QStringLiteral("a.mov"))}, 1, true);
    EXPECT_TRUE(store.isReadingDurations());
    ASSERT_TRUE(waitFor([&] { return !store.isReadingSizes() && !store.isReadingDurations(); }));
    EXPECT_EQ(store.pixelSizes().size(), 2);
    EXPECT_EQ(store.durations().value(organizeRel(QStringLiteral("a.mov"))), 12.5);
}

TEST_F(OrganizeStoresTest, AVideoWithoutDurationIsReadAgainOnlyAfterItChanged)
{
    recordLibraryDisk(library());
    CountingStoreReaders readers;
    CollectionStore store(readers.environment());
    const QList<LibraryFile> files{libraryFile(QStringLiteral("a.mov")), libraryFile(QStringLiteral("leer.mov")),
                                   libraryFile(QStringLiteral("bild.jpg"))};
    // Forces a read and waits for its end. A new generation is needed for each call, because a
    // state already read would not start again.
    const auto readGeneration = [&](const QList<LibraryFile>& list, qint64 generation) {
        store.readDurations(library(), list, generation, true);
        return waitFor([&] { return !store.isReadingDurations(); });
    };
    ASSERT_TRUE(readGeneration(files, 1));
    EXPECT_EQ(store.durations(), (CollectionStore::Durations{{organizeRel(QStringLiteral("a.mov")), 12.5}}));
    // Two calls for three files: the photo is not asked for a duration. "leer.mov" was asked but
    // is left out of the durations.
    EXPECT_EQ(readers.timed.load(), 2);
    ASSERT_TRUE(readGeneration(files, 2));
    // The failed attempt is remembered along with the file's size and time, so the unchanged
    // "leer.mov" is not opened again.
    EXPECT_EQ(readers.timed.load(), 2);
    EXPECT_EQ(store.durations().size(), 1);
    QList<LibraryFile> changed = files;
    // A new size is enough to make the cached entry out of date. "a.mov" keeps its stamp, so the
    // third read asks for one file only.
    changed[1].size = 200;
    ASSERT_TRUE(readGeneration(changed, 3));
    EXPECT_EQ(readers.timed.load(), 3);
    EXPECT_EQ(readers.askedDurations.last(), QStringLiteral("leer.mov"));
    // The cache holds 0 for the video without a duration.
    const auto cache = kelvast::FileStampNumbers::fromJson(
        kelvast::json::parse(readBytes(SupportFile::url(QStringLiteral("videolaengen"), library()))));
    // The entry has to be found under the new size of 200. The 0 marks a file that was tried
    // without success, which an absent entry could not tell from one not tried yet.
    EXPECT_EQ(cache.value(QStringLiteral("leer.mov"), kelvast::FileStamp(200, changed[1].modified)), 0.0);
}

TEST_F(OrganizeStoresTest, AnUnpluggedLibraryGivesOnlyCachedValuesAndRecordsNothing)
{
    recordLibraryDisk(library());
    CountingStoreReaders readers;
    CollectionStore store(readers.environment());
    QList<LibraryFile> files = photos(1);
    // Fills both caches while the library is attached: one photo and one video, hence the counts
    // of 1 further down.
    store.readPixelSizes(library(), files, 1, true);
    store.readDurations(library(), {libraryFile(QStringLiteral("a.mov"))}, 1, true);
    ASSERT_TRUE(waitFor([&] { return !store.isReadingSizes() && !store.isReadingDurations(); }));

    // The disk is gone; its empty mount point stays.
    unplugLibrary();
    // A file without a cache entry. With the disk away it can't be measured, and that must not be
    // taken for a damaged image.
    files << libraryFile(QStringLiteral("p0001.jpg"));
    store.readPixelSizes(library(), files, 2, true);
    store.readDurations(library(), {libraryFile(QStringLiteral("a.mov")), libraryFile(QStringLiteral("b.mov"))}, 2,
                        true);
    ASSERT_TRUE(waitFor([&] { return !store.isReadingSizes() && !store.isReadingDurations(); }));
    EXPECT_EQ(readers.measured.load(), 1);
    EXPECT_EQ(readers.timed.load(), 1);
    // The cached photo keeps its size while the new one is simply absent from the result.
    EXPECT_EQ(store.pixelSizes().keys(), QList<RelativePath>{organizeRel(QStringLiteral("p0000.jpg"))});
    EXPECT_EQ(store.durations().keys(), QList<RelativePath>{organizeRel(QStringLiteral("a.mov"))});
    const kelvast::PixelSizeCache sizes =
        kelvast::PixelSizeCache::load(SupportFile::url(QStringLiteral("pixelmasse"), library()));
    // No entry was written for p0001. An entry for a failed attempt would keep the file from being
    // read once the disk is back.
    EXPECT_EQ(sizes.entries.keys(), QStringList{QStringLiteral("p0000.jpg")});
    const auto durations = kelvast::FileStampNumbers::fromJson(
        kelvast::json::parse(readBytes(SupportFile::url(QStringLiteral("videolaengen"), library()))));
    EXPECT_EQ(durations.entries.keys(), QStringList{QStringLiteral("a.mov")});
    // Read once per state: the same key does not read again.
    QSignalSpy reading(&store, &CollectionStore::isReadingSizesChanged);
    store.readPixelSizes(library(), files, 2, true);
    // The state counts as read although the library was away, so the reading flag is not raised
    // again.
    EXPECT_EQ(reading.count(), 0);
}

TEST_F(OrganizeStoresTest, PixelSizesOfRealFilesAreReadAndCached)
{
    const QString root = library();
    recordLibraryDisk(root);
    QImage wide(40, 30, QImage::Format_RGB32);
    wide.fill(Qt::gray);
    ASSERT_TRUE(wide.save(root + QStringLiteral("/quer.png")));
    // Turning the picture by 90 degrees swaps the sides, so 40 by 30 becomes 30 by 40, and the
    // second format is covered as well.
    ASSERT_TRUE(wide.transformed(QTransform().rotate(90)).save(root + QStringLiteral("/hoch.jpg")));
    writeBytes(root + QStringLiteral("/kaputt.jpg"), "kein Bild");
    QList<LibraryFile> files;
    for (const QString& name : {QStringLiteral("quer.png"), QStringLiteral("hoch.jpg"), QStringLiteral("kaputt.jpg")}) {
        const QFileInfo info(root + QLatin1Char('/') + name);
        // Size and time come from the disk, so the stamps describe the files as they really are.
        files << LibraryFile{organizeRel(name), info.size(), info.lastModified().toUTC()};
    }
    // Built without an environment, so the store's standard readers do the work here.
    CollectionStore store;
    store.readPixelSizes(root, files, 1, true);
    ASSERT_TRUE(waitFor([&] { return !store.isReadingSizes(); }));
    EXPECT_EQ(store.pixelSizes(),
              (CollectionStore::PixelSizes{{organizeRel(QStringLiteral("quer.png")), {40, 30}},
                                           {organizeRel(QStringLiteral("hoch.jpg")), {30, 40}}}));
    const kelvast::PixelSizeCache cache =
        kelvast::PixelSizeCache::load(SupportFile::url(QStringLiteral("pixelmasse"), root));
    // The unreadable image has an entry too, without pixels. This count has to come first: value()
    // returns a default entry for a missing key, so the check below would not notice that it was
    // absent.
    ASSERT_EQ(cache.entries.size(), 3);
    EXPECT_FALSE(cache.entries.value(QStringLiteral("kaputt.jpg")).pixels);
}

} // namespace quorvel::testing
