/*
 * Runs folder repositories of brands and drafts against real files in a temporary folder and
 * checks loading, creating and updating. Each record is one JSON file whose version tag guards its
 * writes: an update reads, applies the change, writes with the tag it read and starts over on a
 * conflict. Wrapper stores pass calls on to a local store and add interruptions, stamps, read
 * counts or errors, so that retries, the memo and parallel reading can be observed. The last test
 * leaves the repository aside and lets two processes compete for the same file.
 */
#include "tasks/FolderRepository.h"
#include "tasks/Brand.h"
#include "tasks/ContentDraft.h"
#include "tasks/LocalMetadataStore.h"

#include "StoreFolderTest.h"
#include "TasksTestSupport.h"

#include "team/ProjectLayout.h"

#include "KelvastCloud/CancelledError.h"
#include "core/PosixError.h"
#include "files/Posix.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>

#include <sys/wait.h>
#include <unistd.h>

namespace kelvast::tasks {

using testing::utc;

namespace detail_folderrepositorytest {

// This one is written in lower case and still has to yield an upper-case file name.
const QUuid brandA = testing::uuid("0f8fad5b-d9cb-469f-a165-70867728950e");
const QUuid brandB = testing::uuid("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const QUuid brandC = testing::uuid("9B2E4F1A-3C5D-4E6F-8A7B-1C2D3E4F5A6B");

/// A local store that lets another writer change a file right before the
/// next writes of the repository, as often as `interruptions` says.
class InterruptedStore : public team::TeamMetadataStore {
public:
    explicit InterruptedStore(const QString& root) : inner(root) {}

    std::optional<team::VersionedData> read(const QString& path, std::stop_token stop = {}) const override
    {
        return inner.read(path, stop);
    }
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop = {}) const override
    {
        if (interruptions > 0) {
            // Counting down first gives each foreign change its own text: two interruptions append
            // "andere 1" and then "andere 0".
            --interruptions;
            // The file must already exist, since the result is used unchecked. A test therefore
            // creates the record before it sets interruptions.
            const auto current = inner.read(path);
            BrandProfile other = BrandProfile::decode(current->data);
            other.pillars.append(QStringLiteral("andere %1").arg(interruptions));
            // Goes to the inner store, so it does not trigger another interruption. Afterwards the
            // tag held by the caller is stale, and the write below meets a conflict.
            inner.write(other.encode(), path, current->eTag);
        }
        return inner.write(data, path, ifMatch, stop);
    }
    QStringList fileNames(const QString& folder, std::stop_token stop = {}) const override
    {
        return inner.fileNames(folder, stop);
    }

    LocalMetadataStore inner;
    mutable int interruptions = 0;
};

/// A local store with stamps the test sets (none where it set none),
/// counting its reads.
class StampedStore : public team::TeamMetadataStore {
public:
    explicit StampedStore(const QString& root) : inner(root) {}

    std::optional<team::VersionedData> read(const QString& path, std::stop_token stop = {}) const override
    {
        ++reads;
        return inner.read(path, stop);
    }
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop = {}) const override
    {
        return inner.write(data, path, ifMatch, stop);
    }
    QStringList fileNames(const QString& folder, std::stop_token stop = {}) const override
    {
        return inner.fileNames(folder, stop);
    }
    std::optional<QByteArray> stamp(const QString& path) const override
    {
        const auto found = stamps.find(path);
        // No stamp means that nothing is known about the file's state, so a load has to read it
        // each time.
        return found == stamps.end() ? std::nullopt : std::optional<QByteArray>(*found);
    }

    LocalMetadataStore inner;
    QHash<QString, QByteArray> stamps;
    // Mutable because read is const in the interface.
    mutable int reads = 0;
};

/// A local store that says whether its reads may run at once, with stamps
/// the test sets, counting its reads, and throwing a conflict for the paths
/// the test names.
class ConcurrentStore : public team::TeamMetadataStore {
public:
    ConcurrentStore(const QString& root, bool concurrent) : inner(root), concurrent(concurrent) {}

    std::optional<team::VersionedData> read(const QString& path, std::stop_token stop = {}) const override
    {
        // Going through readInto keeps the counting and the named failures in one place, and a
        // read is counted once whichever way it is made.
        QByteArray bytes;
        std::optional<QString> tag = readInto(path, bytes, stop);
        return tag ? std::optional<team::VersionedData>({std::move(bytes), std::move(*tag)}) : std::nullopt;
    }
    std::optional<QString> readInto(const QString& path, QByteArray& buffer, std::stop_token stop = {}) const override
    {
        ++reads;
        // Several threads may look this up during a load. The tests change the set only between
        // loads, so it needs no lock.
        if (failing.contains(path))
            throw team::TeamStoreError::conflict(path);
        return inner.readInto(path, buffer, stop);
    }
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop = {}) const override
    {
        return inner.write(data, path, ifMatch, stop);
    }
    /// Lists even after a stop request, so that the reads meet it.
    QStringList fileNames(const QString& folder, std::stop_token = {}) const override
    {
        return inner.fileNames(folder);
    }
    std::optional<QByteArray> stamp(const QString& path) const override
    {
        const auto found = stamps.find(path);
        return found == stamps.end() ? std::nullopt : std::optional<QByteArray>(*found);
    }
    // This answer decides whether a large folder may be read on several threads; the two stores
    // compared below differ only in it.
    bool readsConcurrently() const override { return concurrent; }

    LocalMetadataStore inner;
    bool concurrent;
    QHash<QString, QByteArray> stamps;
    QSet<QString> failing;
    // Atomic, since parallel reads increment it at the same time and a plain int would be a data
    // race.
    mutable std::atomic<int> reads{0};
};

// Members are initialised in order of declaration after the base class: the folder exists before
// the store, and the store before the repository that shares it. Reordering the two members would
// hand the repository an empty pointer.
class FolderRepositoryTest : public testing::StoreFolderTest {
protected:
    std::shared_ptr<LocalMetadataStore> m_store = std::make_shared<LocalMetadataStore>(m_dir.path());
    FolderRepository<BrandProfile> m_brands = FolderRepository<BrandProfile>::solo(m_store);
};

} // namespace detail_folderrepositorytest

using namespace detail_folderrepositorytest;

TEST(FolderRepositoryLayout, FoldersAndFiles)
{
    // The folder need not exist, because this test only derives names and reads or writes no file.
    const auto store = std::make_shared<LocalMetadataStore>(QStringLiteral("/tmp/nirgends"));
    const team::ProjectLayout layout(QStringLiteral("Projekte/Herbst"));
    const auto soloBrands = FolderRepository<BrandProfile>::solo(store);
    const auto soloDrafts = FolderRepository<ContentDraft>::solo(store);
    const auto teamBrands = FolderRepository<BrandProfile>::team(store, layout);
    const auto teamDrafts = FolderRepository<ContentDraft>::team(store, layout);
    EXPECT_EQ(soloBrands.file(brandA), QStringLiteral("marken/0F8FAD5B-D9CB-469F-A165-70867728950E.json"));
    EXPECT_EQ(soloDrafts.file(brandA), QStringLiteral("entwuerfe/0F8FAD5B-D9CB-469F-A165-70867728950E.json"));
    EXPECT_EQ(teamBrands.folder(), layout.brandsFolder());
    EXPECT_EQ(teamDrafts.folder(), layout.draftsFolder());
    EXPECT_EQ(soloBrands.attempts, 5);
    EXPECT_EQ(teamDrafts.attempts, 5);
    // An empty folder gives the bare file name without a leading slash.
    EXPECT_EQ(FolderRepository<BrandProfile>(store, QString()).file(brandB),
              QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7.json"));

    const FolderRepositoryFailure failure = FolderRepositoryFailure::notFound(brandA);
    EXPECT_EQ(failure.message(), QStringLiteral("Das gibt es nicht (mehr)."));
    EXPECT_EQ(failure, FolderRepositoryFailure::notFound(brandA));
    // The id is part of the comparison, and equal failures must also have equal hashes.
    EXPECT_FALSE(failure == FolderRepositoryFailure::notFound(brandB));
    EXPECT_EQ(qHash(failure), qHash(FolderRepositoryFailure::notFound(brandA)));
}

TEST_F(FolderRepositoryTest, LoadsEveryReadableRecordAndNamesTheOthers)
{
    const BrandProfile a(brandA, QStringLiteral("Nordlicht"), utc(2026, 1, 1));
    const BrandProfile b(brandB, QStringLiteral("Südwind"), utc(2026, 1, 2));
    // The extension counts in any case. The name sorts by code point, "B" (66) before "a" (97),
    // which is why this record is expected first.
    put(QStringLiteral("marken/B.JSON"), b.encode());
    put(QStringLiteral("marken/a.json"), a.encode());
    // A file with another extension is skipped silently and is not listed as a problem.
    put(QStringLiteral("marken/notes.txt"), "keine Marke");
    // This makes x.json a folder: it is neither read as a record nor searched for further ones.
    put(QStringLiteral("marken/x.json/inner.json"), a.encode());
    // One file is cut off and the other is valid JSON without the required id. Both are named as
    // problems and neither stops the load.
    put(QStringLiteral("marken/kaputt.json"), "{\"id\":");
    put(QStringLiteral("marken/ohne-id.json"), "{\"name\":\"x\"}");

    const auto snapshot = m_brands.loadAll();
    ASSERT_EQ(snapshot.values.size(), 2);
    EXPECT_EQ(snapshot.values[0].value, b);
    EXPECT_EQ(snapshot.values[1].value, a);
    // The tag follows from the stored bytes alone, so it can be computed here without asking the
    // store.
    EXPECT_EQ(snapshot.values[1].eTag, LocalMetadataStore::versionTag(a.encode()));
    EXPECT_EQ(snapshot.problems, (QStringList{QStringLiteral("kaputt.json"), QStringLiteral("ohne-id.json")}));

    // A folder that was never created loads as empty and is not an error.
    const auto missing = FolderRepository<ContentDraft>::solo(m_store).loadAll();
    EXPECT_TRUE(missing.values.isEmpty());
    EXPECT_TRUE(missing.problems.isEmpty());
}

// A record above the store's limit (a small one here, in place of tens of
// megabytes) is not read: the load names it among the files it could not
// read, as one that does not decode, and it stays as it is, never written
// over by a change or a create. A record above the limit is not written.
TEST_F(FolderRepositoryTest, ARecordAboveTheStoresLimitIsNamedAndLeftAsItIs)
{
    const auto store = std::make_shared<LocalMetadataStore>(m_dir.path(), 2048);
    const auto brands = FolderRepository<BrandProfile>::solo(store);
    const BrandProfile small(brandA, QStringLiteral("Nordlicht"), utc(2026, 1, 1));
    const BrandProfile large(brandB, QString(3000, QLatin1Char('S')), utc(2026, 1, 2));
    // The two checks secure the premise: 3000 letters alone exceed the limit, while the small
    // record must stay below it.
    ASSERT_GT(large.encode().size(), 2048);
    ASSERT_LT(small.encode().size(), 2048);
    put(brands.file(brandA), small.encode());
    // This does not pass through the limited store, which would refuse a record of this size.
    put(brands.file(brandB), large.encode());
    put(QStringLiteral("marken/kaputt.json"), "{\"id\":");

    const auto snapshot = brands.loadAll();
    ASSERT_EQ(snapshot.values.size(), 1);
    EXPECT_EQ(snapshot.values[0].value, small);
    // The problems come in name order, and the digit that starts the brand's file name sorts
    // before "k".
    EXPECT_EQ(snapshot.problems,
              (QStringList{QFileInfo(brands.file(brandB)).fileName(), QStringLiteral("kaputt.json")}));
    // The store at its standard limit reads it.
    EXPECT_EQ(m_brands.loadAll().values.size(), 2);

    // An unreadable record makes update fail with the repository's own failure, the type a missing
    // one gives too. Create fails with a store error instead, because the file is there.
    EXPECT_THROW(brands.update(brandB, [](BrandProfile& b) { b.name = QStringLiteral("kurz"); }),
                 FolderRepositoryFailure);
    EXPECT_THROW(brands.create(BrandProfile(brandB, QStringLiteral("neu"), utc(2026, 1, 3))), team::TeamStoreError);
    EXPECT_EQ(contents(brands.file(brandB)), large.encode());

    // No file exists for this id, so the refusal can only come from the size and not from a
    // conflict.
    const BrandProfile tooLarge(brandC, QString(3000, QLatin1Char('T')), utc(2026, 1, 4));
    try {
        brands.create(tooLarge);
        ADD_FAILURE() << "a record above the limit was written";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), posix::kTooLarge);
    }
    EXPECT_FALSE(QFileInfo::exists(at(brands.file(brandC))));
}

TEST_F(FolderRepositoryTest, AMemoSparesOnlyFilesWhoseStampStayed)
{
    const QString a = QStringLiteral("marken/a.json");
    const QString b = QStringLiteral("marken/b.json");
    const QString broken = QStringLiteral("marken/kaputt.json");
    put(a, BrandProfile(brandA, QStringLiteral("Nordlicht"), utc(2026, 1, 1)).encode());
    put(b, BrandProfile(brandB, QStringLiteral("Südwind"), utc(2026, 1, 2)).encode());
    put(broken, "{\"id\":");
    StampedStore store(m_dir.path());
    store.stamps = {{a, "1"}, {b, "1"}, {broken, "1"}};
    records::RecordMemo<BrandProfile> memo;
    // Checks the problem list on each call, so a load with a filled memo must still name the
    // broken file. The returned names keep the order of the load.
    auto load = [&] {
        QStringList problems;
        auto loaded = records::loadFolder<BrandProfile>(store, QStringLiteral("marken"), problems, {}, &memo);
        EXPECT_EQ(problems, QStringList{QStringLiteral("kaputt.json")});
        QStringList names;
        for (const auto& record : loaded)
            names.append(record.value.name);
        return names;
    };

    const QStringList first = load();
    EXPECT_EQ(store.reads, 3);
    EXPECT_EQ(memo.size(), 2); // an undecodable file is never kept
    EXPECT_EQ(load(), first);
    EXPECT_EQ(store.reads, 4); // only the undecodable one again

    // A changed stamp reads the file again; a file without one is read
    // every time and forgotten.
    put(a, BrandProfile(brandA, QStringLiteral("Polarlicht"), utc(2026, 1, 1)).encode());
    store.stamps[a] = "2";
    store.stamps.remove(b);
    const QStringList changed = load();
    EXPECT_TRUE(changed.contains(QStringLiteral("Polarlicht")));
    EXPECT_TRUE(changed.contains(QStringLiteral("Südwind")));
    // Four reads so far plus three: the file with the new stamp, the one without a stamp and the
    // broken one. Only the first is then in the memo.
    EXPECT_EQ(store.reads, 7);
    EXPECT_EQ(memo.size(), 1);
    load();
    // Two more reads, for the file without a stamp and the broken one.
    EXPECT_EQ(store.reads, 9);

    // A file that is gone is neither returned nor kept.
    ASSERT_TRUE(QFile::remove(at(a)));
    // The stamp of the removed file is still set in the store, so it is the folder listing that
    // decides what the memo keeps.
    EXPECT_EQ(load(), QStringList{QStringLiteral("Südwind")});
    EXPECT_EQ(memo.size(), 0);
}

// A large folder of a store whose reads may run at once is read on several
// threads: the records, their order and tags, the problems, the memo and
// the error that ends a load are those of one thread reading in turn.
TEST_F(FolderRepositoryTest, AFolderReadSideBySideGivesWhatOneThreadReads)
{
    const QString folder = ContentDraft::storeFolder();
    QStringList paths;
    for (int i = 0; i < 700; ++i) {
        // Four digits with leading zeros make the name order equal to the index order, on which
        // the checks of the first, last and failing file rely.
        const QString name = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        const QString path =
            folder + QLatin1Char('/') + name + (i % 97 == 5 ? QStringLiteral(".JSON") : QStringLiteral(".json"));
        QByteArray bytes;
        // Cut-off files are 7, 120, 233, 346, 459, 572 and 685, seven in all. The files without an
        // id are 9, 140, 271, 402, 533 and 664. The two sets do not overlap, so 687 records decode
        // and 13 files are problems.
        if (i % 113 == 7) {
            bytes = "{\"title\":";
        } else if (i % 131 == 9) {
            bytes = "{\"title\":\"ohne id\"}";
        } else {
            ContentDraft draft(QUuid::createUuid(), QStringLiteral("Entwurf ") + name, AssignmentFormat::reel,
                               utc(2026, 3, 1 + i % 28));
            // The length varies from empty to 39 repetitions, so the files differ in size and take
            // different amounts of work.
            draft.body = QString(QStringLiteral("Text %1 ").arg(i)).repeated(i % 40);
            if (i % 3 == 0)
                draft.material = {*RelativePath::make(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i))};
            bytes = draft.encode();
        }
        put(path, bytes);
        paths.append(path);
    }
    // Neither the text file nor the folder named like a record may appear among the problems, or
    // the count of 13 would be off.
    put(folder + QStringLiteral("/notizen.txt"), "keine Datei eines Entwurfs");
    put(folder + QStringLiteral("/ordner.json/innen.json"), "{}");

    const auto load = [&folder](const team::TeamMetadataStore& store, QStringList& problems,
                                records::RecordMemo<ContentDraft>* memo) {
        return records::loadFolder<ContentDraft>(store, folder, problems, {}, memo);
    };
    ConcurrentStore inTurn(m_dir.path(), false);
    ConcurrentStore sideBySide(m_dir.path(), true);
    QStringList expectedProblems;
    const auto expected = load(inTurn, expectedProblems, nullptr);
    ASSERT_EQ(expected.size(), 700 - 7 - 6);
    ASSERT_EQ(expectedProblems.size(), 7 + 6);
    EXPECT_EQ(expected.first().value.title, QStringLiteral("Entwurf 0000"));
    EXPECT_EQ(expected.last().value.title, QStringLiteral("Entwurf 0699"));
    // Thread timing differs from run to run, so repeated rounds are more likely to reveal a result
    // that depends on it.
    for (int round = 0; round < 3; ++round) {
        QStringList problems;
        EXPECT_EQ(load(sideBySide, problems, nullptr), expected);
        EXPECT_EQ(problems, expectedProblems);
    }

    // With a memo: every stamped file read once, then only the broken ones.
    for (qsizetype i = 0; i < paths.size(); i += 2)
        sideBySide.stamps.insert(paths[i], "1");
    records::RecordMemo<ContentDraft> memo;
    // The three rounds above have already counted their reads, so the sum below has to start from
    // zero.
    sideBySide.reads = 0;
    for (int round = 0; round < 2; ++round) {
        QStringList problems;
        EXPECT_EQ(load(sideBySide, problems, &memo), expected);
        EXPECT_EQ(problems, expectedProblems);
    }
    // The 350 files with even numbers have stamps. Of the broken ones these are 120, 346, 572,
    // 140, 402 and 664, which leaves 344 records in the memo.
    EXPECT_EQ(memo.size(), 350 - 6); // six of the broken files are stamped
    // The first round reads all 700 files. The second reads the 350 without a stamp and the six
    // stamped but broken ones, 1056 reads together.
    EXPECT_EQ(sideBySide.reads, 700 + 350 + 6);

    // A store error ends the load with the error of the first failing file,
    // in one thread as side by side; a stop request ends it too.
    for (ConcurrentStore* store : {&inTurn, &sideBySide}) {
        // With several threads file 300 or 650 may fail earlier in time, yet the error reported
        // must be that of file 20, the first in folder order.
        store->failing = {paths[650], paths[20], paths[300]};
        QStringList problems;
        try {
            load(*store, problems, nullptr);
            ADD_FAILURE() << "no error";
        } catch (const team::TeamStoreError& error) {
            EXPECT_EQ(error.path(), paths[20]);
        }
        // Cleared first, so that a conflict cannot end the load in place of the stop request.
        store->failing.clear();
        std::stop_source stopped;
        // The request is made before the load begins. As the listing ignores the token in this
        // store, it is the reading that has to notice it.
        stopped.request_stop();
        EXPECT_THROW(records::loadFolder<ContentDraft>(*store, folder, problems, stopped.get_token()), CancelledError);
    }
}

TEST_F(FolderRepositoryTest, CreatesOnceAndUpdatesOnlyWhatExists)
{
    const BrandProfile a(brandA, QStringLiteral("Nordlicht"), utc(2026, 1, 1));
    // The returned tag must match the bytes on disk, so that a caller can use it for a later write
    // without reading again.
    const auto created = m_brands.create(a);
    EXPECT_EQ(created.value, a);
    EXPECT_EQ(
        created.eTag,
        LocalMetadataStore::versionTag(contents(
            QStringLiteral("marken/") + brandA.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json"))));

    BrandProfile renamed = a;
    // The id stays the same and with it the file name, so this create meets an existing file and
    // must leave it untouched.
    renamed.name = QStringLiteral("Anders");
    EXPECT_THROW(m_brands.create(renamed), team::TeamStoreError);
    EXPECT_EQ(BrandProfile::decode(m_store->read(m_brands.file(brandA))->data), a);

    const BrandProfile written =
        m_brands.update(brandA, [](BrandProfile& b) { b.setHandle(QStringLiteral("@nord"), Platform::instagram); });
    // The handle was set as "@nord" and is kept without the leading sign.
    EXPECT_EQ(written.handle(Platform::instagram), QStringLiteral("nord"));
    EXPECT_EQ(BrandProfile::decode(m_store->read(m_brands.file(brandA))->data), written);

    // The counter shows that the change is not even called when there is no record to apply it to.
    int runs = 0;
    try {
        m_brands.update(brandB, [&runs](BrandProfile&) { ++runs; });
        ADD_FAILURE() << "no failure";
    } catch (const FolderRepositoryFailure& failure) {
        EXPECT_EQ(failure.id(), brandB);
    }
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(QFileInfo::exists(at(m_brands.file(brandB))));

    // A change that throws writes nothing.
    const QString before = m_store->read(m_brands.file(brandA))->eTag;
    // The exception reaches the caller with its own type. The unchanged tag below shows that the
    // file was not rewritten.
    EXPECT_THROW(m_brands.update(brandA, [](BrandProfile&) { throw DecodingError(QStringLiteral("nein")); }),
                 DecodingError);
    EXPECT_EQ(m_store->read(m_brands.file(brandA))->eTag, before);
    // Only the records and the lock file are in the store.
    EXPECT_EQ(QDir(at(QStringLiteral("marken"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // Listing the root yields no names although it holds the folder "marken": folders are not
    // reported as files.
    EXPECT_EQ(m_store->fileNames(QString()), QStringList());
}

TEST_F(FolderRepositoryTest, RetriesOnTheNewestContentUpToItsAttempts)
{
    // The change runs once per attempt, and at least one attempt is made even for 0 or -3. An
    // update succeeds if the interruptions are fewer than the attempts: with five attempts, four
    // interruptions still leave the fifth write undisturbed, while five use them all up.
    const struct {
        int attempts;
        int interruptions;
        int runs;
        bool succeeds;
    } cases[] = {
        {5, 0, 1, true},  {5, 1, 2, true},  {5, 4, 5, true},   {5, 5, 5, false},
        {5, 9, 5, false}, {0, 1, 1, false}, {-3, 1, 1, false}, {0, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 Versuche, %2 Störungen").arg(c.attempts).arg(c.interruptions).toStdString());
        QTemporaryDir dir;
        const auto store = std::make_shared<InterruptedStore>(dir.path());
        FolderRepository<BrandProfile> brands = FolderRepository<BrandProfile>::solo(store);
        brands.attempts = c.attempts;
        brands.create(BrandProfile(brandA, QStringLiteral("Nordlicht"), utc(2026, 1, 1)));
        // Set only after the create, because an interruption decodes the existing file and would
        // find none.
        store->interruptions = c.interruptions;
        int runs = 0;
        // Each attempt gets the newly read record, so an entry appended in a failed attempt does
        // not pile up in the next one.
        const auto change = [&runs](BrandProfile& b) {
            ++runs;
            b.pillars.append(QStringLiteral("meine"));
        };
        const QString path = brands.file(brandA);
        if (c.succeeds) {
            const BrandProfile written = brands.update(brandA, change);
            // The other writer's changes survive, mine comes last.
            EXPECT_EQ(written.pillars.size(), c.interruptions + 1);
            EXPECT_EQ(written.pillars.last(), QStringLiteral("meine"));
            EXPECT_EQ(BrandProfile::decode(store->read(path)->data), written);
        } else {
            try {
                brands.update(brandA, change);
                ADD_FAILURE() << "no conflict";
            } catch (const team::TeamStoreError& error) {
                EXPECT_EQ(error.path(), path);
                EXPECT_EQ(error.message(),
                          QStringLiteral("Jemand anderes hat gerade geändert. Versuch es noch einmal."));
            }
            // Reading back is undisturbed even if interruptions remain, as four do in the case of
            // nine, because only writes trigger them.
            EXPECT_FALSE(BrandProfile::decode(store->read(path)->data).pillars.contains(QStringLiteral("meine")));
        }
        EXPECT_EQ(runs, c.runs);
    }
}

// Two processes that read the same tag and write at the same moment: the
// store lock makes the tag check and the write one step, so exactly one
// write succeeds and the file holds that one's bytes.
TEST_F(FolderRepositoryTest, OfTwoProcessesWithTheSameTagOneWins)
{
    for (int round = 0; round < 5; ++round) {
        const QString path = QStringLiteral("marken/wettlauf-%1.json").arg(round);
        // A new path per round lets this write create the file. Both children then start from the
        // same valid tag.
        const QString tag = m_store->write("{\"n\":0}", path, std::nullopt);
        // The pipe is the starting gate: the children block in read until the parent has forked
        // both, which brings their writes close together.
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        pid_t children[2];
        for (int child = 0; child < 2; ++child) {
            children[child] = ::fork();
            ASSERT_GE(children[child], 0);
            if (children[child] == 0) {
                ::close(gate[1]);
                // With its own write end closed, a child sees the end of the pipe if the parent
                // fails, instead of waiting for ever.
                char go = 0;
                if (::read(gate[0], &go, 1) != 1)
                    ::_exit(3);
                // The exit code carries the outcome: 0 for a successful write, 1 for a store
                // error, 2 for another exception and 3 if the gate gave no byte. Leaving through
                // _exit skips the destructors of the copied process, which must not clean up the
                // test folder still used by the parent.
                try {
                    m_store->write(QByteArray("{\"n\":") + QByteArray::number(child + 1) + "}", path, tag);
                    ::_exit(0);
                } catch (const team::TeamStoreError&) {
                    ::_exit(1);
                } catch (...) {
                    ::_exit(2);
                }
            }
        }
        ::close(gate[0]);
        // One byte for each child. With a single byte the second would read the end of the pipe
        // and leave with code 3.
        ASSERT_EQ(::write(gate[1], "gg", 2), 2);
        ::close(gate[1]);
        int winners = 0;
        int winner = -1;
        for (int child = 0; child < 2; ++child) {
            int status = 0;
            // Both children are collected before the file is examined, so no write can still be
            // under way.
            ASSERT_EQ(::waitpid(children[child], &status, 0), children[child]);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_LE(WEXITSTATUS(status), 1) << "child " << child;
            if (WEXITSTATUS(status) == 0) {
                ++winners;
                winner = child;
            }
        }
        EXPECT_EQ(winners, 1);
        // The children write 1 and 2, so the content tells whose write took effect; it must be the
        // one that reported success.
        EXPECT_EQ(contents(path), QByteArray("{\"n\":") + QByteArray::number(winner + 1) + "}");
    }
}

} // namespace kelvast::tasks
