#include "tasks/AssignmentRepository.h"
#include "tasks/LocalMetadataStore.h"

#include "StoreFolderTest.h"
#include "TasksTestSupport.h"

#include "team/TeamCodec.h"

#include "core/PosixError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include <functional>
#include <map>
#include <memory>

namespace kelvast::tasks {

using team::TeamStoreError;
using testing::utc;
using testing::uuid;

namespace detail_repositorytest {

const QUuid recordA = uuid("0F8FAD5B-D9CB-469F-A165-70867728950E");
const QUuid recordB = uuid("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const QUuid recordC = uuid("16FD2706-8BAF-433B-82EB-8C7FADA847DA");

Assignment assignment(const QUuid& id, const char* title, const QDateTime& created)
{
    return Assignment(id, QString::fromUtf8(title), AssignmentFormat::carousel, created);
}

ShotRequest wish(const QUuid& id, const char* text, const QDateTime& created)
{
    ShotRequest r;
    r.id = id;
    r.text = QString::fromUtf8(text);
    r.requestedBy = QStringLiteral("ich");
    r.created = created;
    return r;
}

/// The bytes with "schemaVersion" set to `schema`.
QByteArray withSchema(const QByteArray& bytes, qint64 schema)
{
    Json json = team::codec::parse(bytes);
    json["schemaVersion"] = schema;
    return team::codec::encodeJson(json);
}

QStringList titles(const AssignmentRepository::Snapshot& snapshot)
{
    QStringList result;
    for (const auto& a : snapshot.assignments)
        result << a.value.title;
    return result;
}

QStringList texts(const AssignmentRepository::Snapshot& snapshot)
{
    QStringList result;
    for (const auto& r : snapshot.shotRequests)
        result << r.value.text;
    return result;
}

/// A store in memory whose eTags count the versions of a file, as a server's
/// do. Before a write it can run what another writer does at that moment.
class MemoryStore : public team::TeamMetadataStore {
public:
    std::optional<team::VersionedData> read(const QString& path, std::stop_token = {}) const override
    {
        if (failRead == path)
            throw PosixError(EIO);
        const auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return team::VersionedData{it->second.first, QString::number(it->second.second)};
    }

    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token = {}) const override
    {
        ++writeCalls;
        if (beforeWrite)
            beforeWrite(path);
        if (failWrite)
            throw PosixError(ENOSPC);
        const auto it = files.find(path);
        if (ifMatch ? it == files.end() || QString::number(it->second.second) != *ifMatch : it != files.end())
            throw TeamStoreError::conflict(path);
        const int version = ++lastVersion;
        files[path] = {data, version};
        return QString::number(version);
    }

    QStringList fileNames(const QString& folder, std::stop_token = {}) const override
    {
        if (failListing)
            throw PosixError(EACCES);
        QStringList names;
        const QString prefix = folder.isEmpty() ? QString() : folder + QLatin1Char('/');
        for (const auto& [path, file] : files)
            if (path.startsWith(prefix) && !path.mid(prefix.size()).contains(QLatin1Char('/')))
                names << path.mid(prefix.size());
        return names;
    }

    /// What another writer changes in a file (its own write, a new version).
    void changeBehind(const QString& path, const std::function<void(Assignment&)>& change) const
    {
        Assignment a = Assignment::decode(files.at(path).first);
        change(a);
        files[path] = {a.encode(), ++lastVersion};
    }

    mutable std::map<QString, std::pair<QByteArray, int>> files;
    mutable int lastVersion = 0;
    mutable int writeCalls = 0;
    std::function<void(const QString&)> beforeWrite;
    QString failRead;
    bool failWrite = false;
    bool failListing = false;
};

class AssignmentRepositoryTest : public testing::StoreFolderTest {
protected:
    std::shared_ptr<LocalMetadataStore> m_store = std::make_shared<LocalMetadataStore>(m_dir.path());
    AssignmentRepository m_repository = AssignmentRepository::solo(m_store);
};

} // namespace detail_repositorytest

using namespace detail_repositorytest;

TEST(AssignmentRepositoryLayout, PathsOfPersonalAndTeamStores)
{
    const auto store = std::make_shared<MemoryStore>();
    const AssignmentRepository solo = AssignmentRepository::solo(store);
    EXPECT_EQ(solo.attempts, 5);
    EXPECT_EQ(solo.file(recordA), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E.json"));
    EXPECT_EQ(solo.shotFile(recordA), QStringLiteral("shotwuensche/0F8FAD5B-D9CB-469F-A165-70867728950E.json"));

    const team::ProjectLayout layout(QStringLiteral("/Projekte//Sommer/"));
    const AssignmentRepository team = AssignmentRepository::team(store, layout);
    EXPECT_EQ(team.attempts, 5);
    EXPECT_EQ(team.file(recordA),
              QStringLiteral("Projekte/Sommer/.kelvast/auftraege/0F8FAD5B-D9CB-469F-A165-70867728950E.json"));
    EXPECT_EQ(team.shotFile(recordA),
              QStringLiteral("Projekte/Sommer/.kelvast/shotwuensche/0F8FAD5B-D9CB-469F-A165-70867728950E.json"));
    const AssignmentRepository atRoot = AssignmentRepository::team(store, team::ProjectLayout());
    EXPECT_EQ(atRoot.assignmentsFolder(), QStringLiteral(".kelvast/auftraege"));
    EXPECT_EQ(atRoot.shotRequestsFolder(), QStringLiteral(".kelvast/shotwuensche"));

    Assignment a = assignment(recordA, "Gipfel", utc(2026, 3, 1));
    a.folder = QStringLiteral("Gipfel-Karussell");
    EXPECT_EQ(layout.assignmentEditedFolder(a), QStringLiteral("Projekte/Sommer/02 Bearbeitet/Gipfel-Karussell"));
    EXPECT_EQ(team::ProjectLayout().assignmentEditedFolder(a), QStringLiteral("02 Bearbeitet/Gipfel-Karussell"));
}

TEST_F(AssignmentRepositoryTest, EmptyAndMissingFoldersLoadNothing)
{
    EXPECT_EQ(m_repository.loadAll(), AssignmentRepository::Snapshot());
    QDir().mkpath(at(QStringLiteral("shotwuensche")));
    EXPECT_EQ(m_repository.loadAll(true), AssignmentRepository::Snapshot());
}

TEST_F(AssignmentRepositoryTest, LoadsRecordsAndNamesTheFilesItCannotRead)
{
    const QDateTime same = utc(2026, 3, 1);
    m_repository.create(assignment(recordA, "b", same));
    m_repository.create(assignment(recordB, "Ä", same));
    // Plain text order: U+FF5E before U+1F600, which UTF-16 order reverses.
    const QUuid upperId = uuid("3C9E6679-7425-40DE-944B-E07FC1F90AE7");
    const QString upperName = QStringLiteral("3C9E6679-7425-40DE-944B-E07FC1F90AE7.JSON");
    put(upperName, assignment(upperId, "\U0001F600", same).encode());
    m_repository.create(assignment(uuid("4C9E6679-7425-40DE-944B-E07FC1F90AE7"), "\uFF5E", same));
    m_repository.create(assignment(recordC, "früher", utc(2026, 2, 1)));
    put(QStringLiteral("notes.txt"), "kein Auftrag");
    put(QStringLiteral("kaputt.json"), "{\"id\": ");
    put(QStringLiteral("ohne-id.json"), "{\"title\": \"x\"}");
    put(QStringLiteral("steuer\x01zeichen.json"), assignment(QUuid::createUuid(), "x", same).encode());
    m_repository.create(wish(recordB, "Zweiter", same));
    m_repository.create(wish(recordA, "Erster", same));
    m_repository.create(wish(recordC, "Frühester", utc(2026, 1, 1)));
    put(QStringLiteral("shotwuensche/Defekt.json"), "[]");

    const AssignmentRepository::Snapshot snapshot = m_repository.loadAll();
    EXPECT_EQ(titles(snapshot),
              (QStringList{QStringLiteral("früher"), QStringLiteral("b"), QStringLiteral("Ä"), QStringLiteral("\uFF5E"),
                           QStringLiteral("\U0001F600")}));
    EXPECT_EQ(texts(snapshot),
              (QStringList{QStringLiteral("Frühester"), QStringLiteral("Erster"), QStringLiteral("Zweiter")}));
    EXPECT_EQ(snapshot.problems,
              (QStringList{QStringLiteral("Defekt.json"), QStringLiteral("kaputt.json"), QStringLiteral("ohne-id.json"),
                           QStringLiteral("steuer\x01zeichen.json")}));
    for (const auto& a : snapshot.assignments)
        EXPECT_EQ(a.eTag,
                  LocalMetadataStore::versionTag(
                      contents(a.value.id == upperId ? upperName : m_repository.file(a.value.id))));
}

TEST_F(AssignmentRepositoryTest, DeletedAssignmentsOnlyWhenAsked)
{
    m_repository.create(assignment(recordA, "bleibt", utc(2026, 3, 1)));
    m_repository.create(assignment(recordB, "weg", utc(2026, 3, 2)));
    m_repository.create(wish(recordA, "Wunsch", utc(2026, 3, 1)));
    const Assignment deleted = m_repository.markDeleted(recordB, utc(2026, 4, 1));
    EXPECT_EQ(deleted.deletedAt, utc(2026, 4, 1));
    EXPECT_TRUE(QFileInfo::exists(at(m_repository.file(recordB))));

    EXPECT_EQ(titles(m_repository.loadAll()), QStringList{QStringLiteral("bleibt")});
    EXPECT_EQ(titles(m_repository.loadAll(true)), (QStringList{QStringLiteral("bleibt"), QStringLiteral("weg")}));
    EXPECT_EQ(texts(m_repository.loadAll()), QStringList{QStringLiteral("Wunsch")});

    EXPECT_EQ(m_repository.restore(recordB).deletedAt, std::nullopt);
    EXPECT_EQ(titles(m_repository.loadAll()), (QStringList{QStringLiteral("bleibt"), QStringLiteral("weg")}));
}

TEST_F(AssignmentRepositoryTest, CreateNeverReplacesAFile)
{
    const auto created = m_repository.create(assignment(recordA, "erster", utc(2026, 3, 1)));
    EXPECT_EQ(created.value.title, QStringLiteral("erster"));
    EXPECT_EQ(created.eTag, m_store->read(m_repository.file(recordA))->eTag);
    const QByteArray first = contents(m_repository.file(recordA));
    EXPECT_THROW(m_repository.create(assignment(recordA, "zweiter", utc(2026, 3, 2))), TeamStoreError);
    EXPECT_EQ(contents(m_repository.file(recordA)), first);

    m_repository.create(wish(recordA, "Wunsch", utc(2026, 3, 1)));
    EXPECT_THROW(m_repository.create(wish(recordA, "anderer", utc(2026, 3, 1))), TeamStoreError);
}

TEST_F(AssignmentRepositoryTest, RefusalsComeBeforeTheChangeAndAnyWrite)
{
    Assignment released = assignment(recordB, "Freigegeben", utc(2026, 3, 1));
    released.release = PostRelease{
        QUuid::createUuid(), QStringLiteral("lena@x.de"), utc(2026, 3, 11), PostJobState::ready, {}, {}, {}};
    m_repository.create(released);
    put(m_repository.file(recordC), withSchema(assignment(recordC, "Neu", utc(2026, 3, 1)).encode(), 6));

    const struct {
        const char* name;
        QUuid id;
        std::function<Assignment(const AssignmentRepository&, const QUuid&, const AssignmentRepository::Change&)> call;
        AssignmentError expected;
        int changeRuns;
    } cases[] = {
        {"missing file", recordA, [](auto& r, auto& id, auto& change) { return r.update(id, change); },
         AssignmentError::notFound(recordA), 0},
        {"newer schema: update", recordC, [](auto& r, auto& id, auto& change) { return r.update(id, change); },
         AssignmentError::newerSchema(6), 0},
        {"newer schema: delete", recordC, [](auto& r, auto& id, auto&) { return r.markDeleted(id, utc(2026, 4, 1)); },
         AssignmentError::newerSchema(6), 0},
        {"newer schema: restore", recordC, [](auto& r, auto& id, auto&) { return r.restore(id); },
         AssignmentError::newerSchema(6), 0},
        {"released post: title", recordB,
         [](auto& r, auto& id, auto& change) {
             return r.update(id, [&change](Assignment& a) {
                 change(a);
                 a.title = QStringLiteral("Anders");
             });
         },
         AssignmentError::postLocked(), 1},
        {"released post: delete", recordB, [](auto& r, auto& id, auto&) { return r.markDeleted(id, utc(2026, 4, 1)); },
         AssignmentError::postLocked(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = m_store->read(m_repository.file(c.id));
        int runs = 0;
        try {
            c.call(m_repository, c.id, [&runs](Assignment&) { ++runs; });
            ADD_FAILURE() << "no refusal";
        } catch (const AssignmentError& error) {
            EXPECT_EQ(error, c.expected);
            EXPECT_EQ(error.message(), c.expected.message());
        }
        EXPECT_EQ(runs, c.changeRuns);
        EXPECT_EQ(m_store->read(m_repository.file(c.id)), before);
    }

    // The record of the newer schema is still part of the snapshot.
    const auto snapshot = m_repository.loadAll();
    ASSERT_EQ(snapshot.assignments.size(), 2);
    EXPECT_TRUE(snapshot.assignments[1].value.isNewerSchema());
    EXPECT_EQ(snapshot.assignments[1].value.schemaVersion(), 6);

    // What the lock allows is written.
    const Assignment changed =
        m_repository.update(recordB, [](Assignment& a) { a.briefing.notes = QStringLiteral("ok"); });
    EXPECT_EQ(changed.briefing.notes, QStringLiteral("ok"));
    EXPECT_EQ(Assignment::decode(m_store->read(m_repository.file(recordB))->data), changed);
}

TEST_F(AssignmentRepositoryTest, ShotWishesOfANewerSchemaAreNotChanged)
{
    put(m_repository.shotFile(recordA), withSchema(wish(recordA, "neu", utc(2026, 3, 1)).encode(), 2));
    m_repository.create(wish(recordB, "alt", utc(2026, 3, 1)));
    int runs = 0;
    try {
        m_repository.updateShotRequest(recordA, [&runs](ShotRequest&) { ++runs; });
        ADD_FAILURE() << "schema 2 changed";
    } catch (const AssignmentError& error) {
        EXPECT_EQ(error, AssignmentError::newerSchema(2));
    }
    EXPECT_EQ(runs, 0);
    EXPECT_THROW(m_repository.updateShotRequest(recordC, [](ShotRequest&) {}), AssignmentError);

    const ShotRequest fulfilled = m_repository.updateShotRequest(recordB, [](ShotRequest& r) {
        r.fulfilledAt = utc(2026, 3, 2);
        r.fulfilledBy = QStringLiteral("lena@x.de");
    });
    EXPECT_EQ(ShotRequest::decode(m_store->read(m_repository.shotFile(recordB))->data), fulfilled);
    EXPECT_EQ(fulfilled.fulfilledAt, utc(2026, 3, 2));
}

TEST(AssignmentRepositoryConflicts, RetriesOnTheNewestContentUpToItsAttempts)
{
    for (const int conflicts : {0, 1, 4, 5, 7}) {
        SCOPED_TRACE(conflicts);
        const auto store = std::make_shared<MemoryStore>();
        const AssignmentRepository repository = AssignmentRepository::solo(store);
        repository.create(assignment(recordA, "Gipfel", utc(2026, 3, 1)));
        const QString path = repository.file(recordA);
        int left = conflicts;
        store->beforeWrite = [&](const QString& written) {
            if (left > 0) {
                --left;
                store->changeBehind(written, [&](Assignment& a) {
                    a.log(QStringLiteral("andere %1").arg(left), QStringLiteral("kai@x.de"), utc(2026, 3, 2));
                });
            }
        };
        int runs = 0;
        const auto change = [&runs](Assignment& a) {
            ++runs;
            a.log(QStringLiteral("meine"), QStringLiteral("lena@x.de"), utc(2026, 3, 3));
        };
        if (conflicts < 5) {
            const Assignment written = repository.update(recordA, change);
            EXPECT_EQ(runs, conflicts + 1);
            EXPECT_EQ(written.activity.size(), conflicts + 1);
            EXPECT_EQ(Assignment::decode(store->files.at(path).first), written);
        } else {
            try {
                repository.update(recordA, change);
                ADD_FAILURE() << "no conflict";
            } catch (const TeamStoreError& error) {
                EXPECT_EQ(error.path(), path);
                EXPECT_EQ(error.message(),
                          QStringLiteral("Jemand anderes hat gerade geändert. Versuch es noch einmal."));
            }
            EXPECT_EQ(runs, 5);
            const Assignment stored = Assignment::decode(store->files.at(path).first);
            EXPECT_EQ(stored.activity.size(), 5); // only the other writer's lines
            EXPECT_FALSE(stored.activity.last().what == QStringLiteral("meine"));
        }
    }
}

TEST(AssignmentRepositoryConflicts, AtLeastOneAttempt)
{
    for (const int attempts : {0, 1, -1}) {
        SCOPED_TRACE(attempts);
        const auto store = std::make_shared<MemoryStore>();
        AssignmentRepository repository = AssignmentRepository::solo(store);
        repository.attempts = attempts;
        repository.create(assignment(recordA, "Gipfel", utc(2026, 3, 1)));
        store->beforeWrite = [&](const QString& path) { store->changeBehind(path, [](Assignment&) {}); };
        int runs = 0;
        EXPECT_THROW(repository.update(recordA, [&runs](Assignment&) { ++runs; }), TeamStoreError);
        EXPECT_EQ(runs, 1);
    }
}

TEST(AssignmentRepositoryConflicts, OtherStoreErrorsPassThrough)
{
    const auto store = std::make_shared<MemoryStore>();
    const AssignmentRepository repository = AssignmentRepository::solo(store);
    repository.create(assignment(recordA, "Gipfel", utc(2026, 3, 1)));
    repository.create(assignment(recordB, "Tal", utc(2026, 3, 1)));

    // An unchanged record is still written, under a new eTag.
    const QString before = store->read(repository.file(recordA))->eTag;
    const int writes = store->writeCalls;
    repository.update(recordA, [](Assignment&) {});
    EXPECT_EQ(store->writeCalls, writes + 1);
    EXPECT_NE(store->read(repository.file(recordA))->eTag, before);

    store->failWrite = true;
    int runs = 0;
    try {
        repository.update(recordA, [&runs](Assignment&) { ++runs; });
        ADD_FAILURE() << "write error lost";
    } catch (const PosixError& error) {
        EXPECT_EQ(error.code(), ENOSPC);
    }
    EXPECT_EQ(runs, 1);
    store->failWrite = false;

    // A failing change writes nothing.
    EXPECT_THROW(repository.update(recordA, [](Assignment&) { throw AssignmentError::needsVersion(); }),
                 AssignmentError);
    EXPECT_EQ(store->writeCalls, writes + 2);

    store->failRead = repository.file(recordB);
    EXPECT_THROW(repository.loadAll(), PosixError);
    EXPECT_THROW(repository.update(recordB, [](Assignment&) {}), PosixError);
    store->failRead.clear();
    store->failListing = true;
    EXPECT_THROW(repository.loadAll(), PosixError);
}

// Two processes add lines to the log of one record through the local store:
// the lock file and the tags keep every line.
TEST_F(AssignmentRepositoryTest, TwoProcessesLoseNoUpdate)
{
    m_repository.create(assignment(recordA, "Gipfel", utc(2026, 3, 1)));
    const QString id = recordA.toString(QUuid::WithoutBraces);
    QProcess first;
    QProcess second;
    first.start(kelvast::testing::buildPath(TASKS_STORE_WRITER),
                {m_dir.path(), id, QStringLiteral("lena@x.de"), QStringLiteral("200")});
    second.start(kelvast::testing::buildPath(TASKS_STORE_WRITER),
                 {m_dir.path(), id, QStringLiteral("kai@x.de"), QStringLiteral("200")});
    // Every update is put on the medium, which takes long on a busy disk:
    // wait for both to end, however long that takes. Two writers stuck on
    // each other's lock never end, and CTest's time-out reports the hang.
    while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
        first.waitForFinished(100);
        second.waitForFinished(100);
    }
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    const Assignment stored = Assignment::decode(m_store->read(m_repository.file(recordA))->data);
    ASSERT_EQ(stored.activity.size(), 400);
    int lena = 0;
    int kai = 0;
    for (const auto& line : stored.activity) {
        // Each writer's lines in its own order.
        if (line.who == QStringLiteral("lena@x.de"))
            EXPECT_EQ(line.what, QStringLiteral("lena@x.de %1").arg(lena++));
        else
            EXPECT_EQ(line.what, QStringLiteral("kai@x.de %1").arg(kai++));
    }
    EXPECT_EQ(lena, 200);
    EXPECT_EQ(kai, 200);
}

} // namespace kelvast::tasks
