/*
 * Drives the assignment service through its public methods and checks entries, problems, messages
 * and signals against real files in a temporary folder. Tests write assignments and shots with a
 * repository over the same store root the service reads, then load through the service and compare
 * what comes back. The team side is replaced by connections, project state and a drive client that
 * each test sets by hand, and a store switch makes listing fail on demand. Loads and creates
 * finish asynchronously, so results are compared after waiting for the returned future or for the
 * first load of the personal scope. The later tests that create through the service also use a
 * fake drive.
 */
#include "Quorvel/Assignments/AssignmentService.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TeamService.h"
#include "KelvastCloud/TeamUIError.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"
#include "tasks/LocalMetadataStore.h"
#include "team/TeamProjectState.h"
#include "team/TeamRepository.h"

#include "core/PosixError.h"
#include "core/QuickXorHash.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <list>

namespace quorvel::testing {

namespace detail_assignmentservicetest {

using kelvast::testing::waitFor;

using kelvast::TeamConnection;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentRepository;
using kelvast::tasks::LocalMetadataStore;
using kelvast::tasks::ShotRequest;
using kelvast::team::TeamMember;

// Fixed base for the times the helpers build, so orderings by time do not depend on the clock.
// Minute 2, for example, gives 1'780'000'120 seconds since the epoch.
const QDateTime serviceTestStart = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

// Each call makes a new id, so two assignments with equal titles are still different ones. To test
// the same assignment twice, keep the returned value and pass it again. An empty folder is the
// default; the team create test relies on it to have a folder name chosen.
Assignment serviceTestAssignment(const QString& title, int minute, const QString& folder = {})
{
    Assignment made;
    made.id = QUuid::createUuid();
    made.title = title;
    made.folder = folder;
    made.created = serviceTestStart.addSecs(60 * minute);
    return made;
}

// Counterpart for shots, with the same time scale. The requester is the fixed word the service
// also uses as the personal address when no account is known.
ShotRequest serviceTestShot(const QString& text, int minute)
{
    ShotRequest made;
    made.id = QUuid::createUuid();
    made.text = text;
    made.requestedBy = QStringLiteral("ich");
    made.created = serviceTestStart.addSecs(60 * minute);
    return made;
}

/// A local store that can be made unreadable as a whole.
class BreakableStore : public kelvast::team::TeamMetadataStore {
public:
    // Everything is delegated to a real local store under this root, so the data lies on disk and
    // is shared by each repository made over this object.
    explicit BreakableStore(const QString& root) : m_local(root) {}
    std::optional<kelvast::team::VersionedData> read(const QString& path, std::stop_token stop) const override
    {
        return m_local.read(path, stop);
    }
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop) const override
    {
        return m_local.write(data, path, ifMatch, stop);
    }
    QStringList fileNames(const QString& folder, std::stop_token stop) const override
    {
        // Only listing fails while the switch is on; read and write still reach the disk. This
        // lets a test store a new assignment during the outage and then see that a reload did not
        // pick it up.
        if (broken)
            throw kelvast::PosixError(EIO);
        return m_local.fileNames(folder, stop);
    }
    // Atomic, so the test can flip it even while a listing runs on another thread. It is tested at
    // the start of each listing and so takes effect from the next call.
    std::atomic<bool> broken = false;

private:
    LocalMetadataStore m_local;
};

/// One connected project with its own store in a temporary folder.
struct ServiceTestProject {
    TeamConnection connection;
    // Null until the team's add function fills it in. The pointer is shared, so copies of the
    // struct still reach the same files and the same switch.
    std::shared_ptr<BreakableStore> store;
    // Created with the struct, so a test can fill in the project or its posts after adding it.
    // Copies share this object too.
    std::shared_ptr<kelvast::team::TeamProjectState> state = std::make_shared<kelvast::team::TeamProjectState>();
    // Held by value, unlike the store and the state: setting it on a copy has no effect on the
    // team. Change it through the reference that add returns.
    std::optional<QString> myEmail;
};

/// Team connections, repositories and drive clients as the test sets them.
class ServiceTestTeam : public kelvast::TeamService {
public:
    explicit ServiceTestTeam(kelvast::OneDriveService& oneDrive) : TeamService(oneDrive) {}

    // Registers the project twice, in the test's own list and in the inherited connection list;
    // lookups need both. The id is written without braces, a form QUuid::fromString can turn back
    // into the same UUID for the scope. Account and drive are the same for all projects, so they
    // are told apart by id and root: "Sommer" gets the root "Team/Sommer".
    ServiceTestProject& add(const QString& name, const QString& storeRoot)
    {
        ServiceTestProject project;
        project.connection.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        project.connection.accountID = QStringLiteral("konto-1");
        project.connection.drive = QStringLiteral("drive-1");
        project.connection.root = QStringLiteral("Team/") + name;
        project.connection.projectName = name;
        project.store = std::make_shared<BreakableStore>(storeRoot);
        projects.push_back(project);
        m_connections.append(project.connection);
        return projects.back();
    }
    // Removes the connection but keeps the project in the list. References held by the test, and
    // the files in the store, stay usable, while the lookups below now answer null or empty.
    void drop(const TeamConnection& connection) { m_connections.removeAll(connection); }
    std::shared_ptr<const kelvast::team::TeamRepository> repository(const TeamConnection& connection) const override
    {
        // A new repository for each call is enough, because the stored data lives in the shared
        // store. The layout is built from the connection's root, as in the fixture's own team
        // repository, so both address the same paths.
        if (const ServiceTestProject* project = find(connection))
            return std::make_shared<kelvast::team::TeamRepository>(project->store,
                                                                   kelvast::team::ProjectLayout(connection.root));
        return nullptr;
    }
    std::shared_ptr<const kelvast::team::TeamProjectState> state(const TeamConnection& connection) const override
    {
        const ServiceTestProject* project = find(connection);
        return project ? project->state : nullptr;
    }
    std::optional<QString> myEmail(const TeamConnection& connection) const override
    {
        const ServiceTestProject* project = find(connection);
        return project ? project->myEmail : std::nullopt;
    }
    // Answers with the one client the test has set, whatever account or drive is asked for. It
    // does not look at the connection list, so dropping a connection leaves the client available.
    std::shared_ptr<const kelvast::OneDriveClient> driveClient(const QString& accountID,
                                                               const QString& drive) const override
    {
        Q_UNUSED(accountID);
        Q_UNUSED(drive);
        return client;
    }

    /// A list, so references to earlier projects stay valid.
    std::list<ServiceTestProject> projects;
    // Null unless a test sets it, so a test that creates in a team scope has to assign it first.
    std::shared_ptr<const kelvast::OneDriveClient> client;

private:
    // A project counts as found only if its connection is equal and still listed. The second
    // condition is what makes a dropped connection vanish although its project is kept. The
    // pointer leads into a list node and stays valid when more projects are added.
    const ServiceTestProject* find(const TeamConnection& connection) const
    {
        for (const ServiceTestProject& project : projects)
            if (project.connection == connection && m_connections.contains(connection))
                return &project;
        return nullptr;
    }
};

/// The service over the test's team service; counts the reloads it starts.
class ServiceUnderTest : public AssignmentService {
public:
    kelvast::TeamService* teamService() const override { return team; }
    // Records the scope before delegating, so a reload is counted as soon as it is started,
    // whether or not it has finished. Reloads that the base class starts through this virtual
    // method are counted as well.
    QFuture<void> reload(AssignmentScope scope) override
    {
        reloads.append(scope);
        return AssignmentService::reload(scope);
    }
    // Set by the fixture before each test. Tests put null here to act as if there were no team
    // service at all.
    kelvast::TeamService* team = nullptr;
    QList<AssignmentScope> reloads;
};

/// Waits (serving events) until the future is done; its error, if any.
std::optional<QString> serviceTestWait(QFuture<void> future)
{
    // Uses EXPECT because ASSERT needs a function returning void. If the wait runs out, the test
    // is marked as failed and the blocking wait below follows.
    EXPECT_TRUE(waitFor([&future] { return future.isFinished(); }));
    try {
        // The future is normally finished here, so this does not block; it is called because it
        // rethrows an exception stored in the future.
        future.waitForFinished();
    } catch (const kelvast::KelvastError& error) {
        // Handlers are tried in order, so the library's own error type comes before the general
        // one. Its message is the text the tests compare.
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    // No value means success, which is why the tests compare the result with std::nullopt.
    return std::nullopt;
}

// Keeps the order of the entries, so a comparison of titles checks the order as well as the
// content.
QStringList serviceTestTitles(const QList<AssignmentEntry>& entries)
{
    QStringList titles;
    for (const AssignmentEntry& entry : entries)
        titles.append(entry.assignment.title);
    return titles;
}

} // namespace detail_assignmentservicetest

using namespace detail_assignmentservicetest;
using kelvast::testing::waitFor;

class AssignmentServiceTest : public ::testing::Test {
protected:
    // Creates the library folder but does not hand it to the service. Tests can therefore check
    // the state without a library, or fill the store before the first load.
    void SetUp() override
    {
        service.team = &team;
        library = dir.path() + QStringLiteral("/Bibliothek");
        QDir().mkpath(library);
    }

    /// A repository over the personal store of the test's library.
    AssignmentRepository soloRepository() const
    {
        // The root comes from the same static function that names the service's personal store, so
        // files written here are the ones the service loads. The object can be created before the
        // service knows the library.
        return AssignmentRepository::solo(
            std::make_shared<LocalMetadataStore>(AssignmentService::soloRootFor(library)));
    }
    /// A repository over a team project's store.
    AssignmentRepository teamRepository(const ServiceTestProject& project) const
    {
        return AssignmentRepository::team(project.store, kelvast::team::ProjectLayout(project.connection.root));
    }
    static AssignmentScope scopeOf(const ServiceTestProject& project)
    {
        // Reverses the id text written when the project was added. It needs just the connection,
        // so it still works after the connection was dropped.
        return AssignmentScope::team(QUuid::fromString(project.connection.id));
    }
    /// Points the service at the library and waits for its first load.
    void openLibrary()
    {
        service.setLibrary(library);
        // Setting the library gives no future to wait for, so the sign of completion is that the
        // personal scope is listed as read. This suits the first load only, since the scope may
        // already be listed later. A failed ASSERT leaves this helper but not the test that called
        // it.
        ASSERT_TRUE(waitFor([this] { return service.readScopes().contains(AssignmentScope::solo()); }));
    }

    // Members are destroyed in reverse order: the service goes first, then the team it points to,
    // then the drive service the team was built on, and the temporary folder last.
    QTemporaryDir dir;
    QString library;
    kelvast::OneDriveService oneDrive;
    ServiceTestTeam team{oneDrive};
    ServiceUnderTest service;
};

// The hash has to agree with equality: a personal scope mixes in the kind 0 alone, a team scope
// the kind 1 and its identifier.
TEST_F(AssignmentServiceTest, ScopesAreEqualAndHashedByKindThenIdentifier)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    EXPECT_EQ(AssignmentScope::solo(), AssignmentScope::solo());
    EXPECT_EQ(AssignmentScope::team(a), AssignmentScope::team(a));
    EXPECT_NE(AssignmentScope::team(a), AssignmentScope::team(b));
    // A team scope with a null identifier must still differ from the personal one, so the kind
    // itself has to be compared.
    EXPECT_NE(AssignmentScope::solo(), AssignmentScope::team(QUuid()));
    EXPECT_EQ(qHash(AssignmentScope::solo(), 7), qHashMulti(7, 0));
    EXPECT_EQ(qHash(AssignmentScope::team(a), 7), qHashMulti(7, 1, a));
    // Three values go in and two remain, because the repeated team scope is found as a duplicate.
    EXPECT_EQ(
        (QSet<AssignmentScope>{AssignmentScope::solo(), AssignmentScope::team(a), AssignmentScope::team(a)}).size(), 2);

    // An empty draft has neither cover nor crop. A cover without a crop is already enough to turn
    // the answer to true.
    AssignmentDraft draft;
    EXPECT_FALSE(draft.hasCoverOrCrop());
    draft.cover = kelvast::tasks::BriefingCover{*kelvast::RelativePath::make(QStringLiteral("a.jpg")), std::nullopt};
    EXPECT_TRUE(draft.hasCoverOrCrop());
}

// The cases run in sequence on one service, so the expected reload counts are running totals. Four
// spellings of the same folder leave the total at 1, another folder raises it to 2, and returning
// to the first makes it 3: the comparison is with the current folder, not with all earlier ones.
TEST_F(AssignmentServiceTest, SetLibraryReloadsOncePerStandardizedFolder)
{
    const QString other = dir.path() + QStringLiteral("/Andere");
    // The inner folder exists so that the dot-dot case is a real path. From "Andere/sub", two
    // steps up lead to the temporary folder, and "Bibliothek" then names the library again.
    QDir().mkpath(other + QStringLiteral("/sub"));
    struct Case {
        const char* name;
        QString folder;
        qsizetype reloads;
        QString root;
    } cases[]{
        {"plain", library, 1, library},
        {"with dot", library + QStringLiteral("/./"), 1, library},
        {"with dot-dot", other + QStringLiteral("/sub/../../Bibliothek"), 1, library},
        {"trailing slash", library + QStringLiteral("/"), 1, library},
        {"another folder", other, 2, other},
        {"back again", library, 3, library},
    };
    for (const Case& c : cases) {
        service.setLibrary(c.folder);
        QCoreApplication::processEvents();
        ASSERT_TRUE(service.soloRoot()) << c.name;
        // The store folder is named by the hash of the cleaned path, not of the text passed in.
        // Otherwise the spelling with a trailing slash would lead to a different, empty store. The
        // hash has 160 bits, hence 40 hex digits.
        const QString digest = kelvast::QuickXorHash::hash(c.root.toUtf8()).hex();
        EXPECT_EQ(digest.size(), 40) << c.name;
        EXPECT_EQ(*service.soloRoot(), SupportFile::supportFolder() + QStringLiteral("/auftraege/") + digest) << c.name;
        EXPECT_EQ(service.reloads.size(), c.reloads) << c.name;
    }
    // Changing the library concerns the personal scope; no team scope may be reloaded because of
    // it.
    for (const AssignmentScope& scope : service.reloads)
        EXPECT_TRUE(scope.isSolo());
}

TEST_F(AssignmentServiceTest, ReloadReadsTheStoreInOrderAndKeepsOldEntriesWhenItCannotBeRead)
{
    // Before any library the personal scope stays as it is.
    QSignalSpy entriesSpy(&service, &AssignmentService::entriesChanged);
    // Without a library a personal reload is neither an error nor a change: the future ends
    // normally, no message is set and no signal is sent.
    EXPECT_EQ(serviceTestWait(service.reload(AssignmentScope::solo())), std::nullopt);
    EXPECT_TRUE(service.entries().isEmpty());
    EXPECT_FALSE(service.message());
    EXPECT_EQ(entriesSpy.count(), 0);

    const AssignmentRepository solo = soloRepository();
    // Stored in the opposite order to the one expected below, so the order of writing cannot
    // produce the right result by chance.
    solo.create(serviceTestAssignment(QStringLiteral("Zweiter"), 2));
    solo.create(serviceTestAssignment(QStringLiteral("Erster"), 1));
    solo.create(serviceTestShot(QStringLiteral("Gipfelkreuz"), 1));
    // One unreadable file must not stop the others from loading; its name is reported as a problem
    // instead. QFile does not create missing folders, so the store is written to before this file
    // is opened.
    QFile damaged(AssignmentService::soloRootFor(library) + QStringLiteral("/kaputt.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ nicht json");
    // Closed before the library is opened, so the content is on disk when the load reads it.
    damaged.close();
    openLibrary();
    EXPECT_EQ(serviceTestTitles(service.entries()), (QStringList{QStringLiteral("Erster"), QStringLiteral("Zweiter")}));
    ASSERT_EQ(service.shots().size(), 1);
    EXPECT_EQ(service.shots()[0].request.text, QStringLiteral("Gipfelkreuz"));
    EXPECT_EQ(service.problems(), QStringList{QStringLiteral("kaputt.json")});

    // A team store that cannot be read as a whole keeps what the scope had.
    ServiceTestProject& project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    teamRepository(project).create(serviceTestAssignment(QStringLiteral("Team alt"), 3));
    EXPECT_EQ(serviceTestWait(service.reload(scopeOf(project))), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Erster"), QStringLiteral("Zweiter"), QStringLiteral("Team alt")}));
    project.store->broken = true;
    // Writing works during the outage. The new title must be missing from the entries afterwards,
    // which shows that the old ones were kept rather than read again.
    teamRepository(project).create(serviceTestAssignment(QStringLiteral("Team neu"), 4));
    // The future ends without an error even though the store could not be listed; the failure is
    // reported through the message, with the project's name in it.
    EXPECT_EQ(serviceTestWait(service.reload(scopeOf(project))), std::nullopt);
    EXPECT_EQ(service.message(),
              QStringLiteral("Aufträge in Sommer nicht lesbar: ") + kelvast::PosixError(EIO).message());
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Erster"), QStringLiteral("Zweiter"), QStringLiteral("Team alt")}));

    // A later good load replaces the entries and the problems.
    project.store->broken = false;
    // The damaged file has to go before the reload, since problems are found again on each good
    // load and its name would otherwise come back.
    QFile::remove(damaged.fileName());
    EXPECT_EQ(serviceTestWait(service.reload(AssignmentScope::solo())), std::nullopt);
    EXPECT_TRUE(service.problems().isEmpty());
    EXPECT_TRUE(service.problemsByScope().isEmpty());
    // The earlier personal reload had put the team entry first. This one moves the team scope
    // behind the personal entries again and brings in "Team neu"; the personal reload after it
    // turns the order round once more.
    EXPECT_EQ(serviceTestWait(service.reload(scopeOf(project))), std::nullopt);
    // The reloaded scope moved to the end each time.
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Erster"), QStringLiteral("Zweiter"), QStringLiteral("Team alt"),
                           QStringLiteral("Team neu")}));
    EXPECT_EQ(serviceTestWait(service.reload(AssignmentScope::solo())), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Team alt"), QStringLiteral("Team neu"), QStringLiteral("Erster"),
                           QStringLiteral("Zweiter")}));
}

// Both projects and the personal scope get an assignment and a shot, and both projects a damaged
// file. Removing too much or too little would therefore show in entries, shots or problems.
TEST_F(AssignmentServiceTest, ATeamScopeWhoseConnectionVanishedLosesExactlyItsOwnEntries)
{
    soloRepository().create(serviceTestAssignment(QStringLiteral("Privat"), 1));
    soloRepository().create(serviceTestShot(QStringLiteral("Privater Wunsch"), 1));
    openLibrary();
    ServiceTestProject& gone = team.add(QStringLiteral("Herbst"), dir.path() + QStringLiteral("/herbst"));
    ServiceTestProject& kept = team.add(QStringLiteral("Winter"), dir.path() + QStringLiteral("/winter"));
    // Each title is the project's name, so the expected lists show directly whose entries are
    // left.
    for (const ServiceTestProject* project : {&gone, &kept}) {
        teamRepository(*project).create(serviceTestAssignment(project->connection.projectName, 2));
        teamRepository(*project).create(serviceTestShot(project->connection.projectName, 2));
    }
    // One damaged file in each project.
    for (const ServiceTestProject* project : {&gone, &kept})
        project->store->write("{",
                              project->connection.root + QStringLiteral("/.kelvast/auftraege/kaputt-")
                                  + project->connection.projectName + QStringLiteral(".json"),
                              std::nullopt, {});
    EXPECT_EQ(serviceTestWait(service.reloadAll()), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()),
              (QStringList{QStringLiteral("Privat"), QStringLiteral("Herbst"), QStringLiteral("Winter")}));
    EXPECT_EQ(service.shots().size(), 3);
    EXPECT_EQ(service.problems(),
              (QStringList{QStringLiteral("kaputt-Herbst.json"), QStringLiteral("kaputt-Winter.json")}));

    // Dropping tells the service nothing; its entries change with the reload that follows. The
    // reference stays valid because the project itself is kept.
    team.drop(gone.connection);
    EXPECT_EQ(serviceTestWait(service.reload(scopeOf(gone))), std::nullopt);
    EXPECT_EQ(serviceTestTitles(service.entries()), (QStringList{QStringLiteral("Privat"), QStringLiteral("Winter")}));
    QStringList shotTexts;
    for (const ShotEntry& shot : service.shots())
        shotTexts.append(shot.request.text);
    EXPECT_EQ(shotTexts, (QStringList{QStringLiteral("Privater Wunsch"), QStringLiteral("Winter")}));
    EXPECT_EQ(service.problems(), QStringList{QStringLiteral("kaputt-Winter.json")});
    // A vanished connection is a normal outcome that clears the scope, unlike an unreadable store,
    // which sets a message and keeps the entries.
    EXPECT_FALSE(service.message());
}

// Two kinds of notice are told apart: signals are sent for real changes, while the callback runs
// on each assignment of the list.
TEST_F(AssignmentServiceTest, EntriesSetterCountsUsageAndCallsBackEvenForAnEqualList)
{
    int callbacks = 0;
    service.onEntriesChange = [&callbacks] { ++callbacks; };
    QSignalSpy entriesSpy(&service, &AssignmentService::entriesChanged);
    QSignalSpy usageSpy(&service, &AssignmentService::usageCountsChanged);
    AssignmentEntry one{AssignmentScope::solo(), serviceTestAssignment(QStringLiteral("Reel"), 1)};
    const kelvast::RelativePath a = *kelvast::RelativePath::make(QStringLiteral("2026/a.jpg"));
    // Both entries use the same picture and differ by id, so its usage count is 2 and must fall to
    // 1 when one entry goes.
    one.assignment.material = {a};
    AssignmentEntry two = one;
    two.assignment.id = QUuid::createUuid();

    service.setEntries({one, two});
    EXPECT_EQ(entriesSpy.count(), 1);
    EXPECT_EQ(usageSpy.count(), 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(service.usageCounts().value(a), 2);

    // Setting an equal list leaves both signal counts at 1 but raises the callback count to 2.
    service.setEntries({one, two});
    EXPECT_EQ(entriesSpy.count(), 1);
    EXPECT_EQ(usageSpy.count(), 1);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(service.usageCounts().value(a), 2);

    service.setEntries({one});
    EXPECT_EQ(service.usageCounts().value(a), 1);
    EXPECT_EQ(callbacks, 3);

    QSignalSpy draftSpy(&service, &AssignmentService::draftChanged);
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    service.setDraft(draft);
    // The draft signal is sent for each set, even with an equal draft: three calls give three
    // signals. The adventure below behaves differently, with one signal for two equal values.
    service.setDraft(draft);
    service.setDraft(std::nullopt);
    EXPECT_EQ(draftSpy.count(), 3);

    QSignalSpy adventureSpy(&service, &AssignmentService::openWithAdventureChanged);
    service.setOpenWithAdventure(QStringLiteral("2026/Alpen"));
    service.setOpenWithAdventure(QStringLiteral("2026/Alpen"));
    EXPECT_EQ(adventureSpy.count(), 1);
}

TEST_F(AssignmentServiceTest, QueriesAnswerOverScopesAndConnections)
{
    // A copy is enough here, since the lookups compare connections by value and this test changes
    // nothing on the project.
    const ServiceTestProject project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    const AssignmentScope sommer = scopeOf(project);
    // A team scope whose id belongs to no connection, standing for a project that has been
    // removed.
    const AssignmentScope removed = AssignmentScope::team(QUuid::createUuid());

    // teamActive: team entries without a connection, a connection without entries, neither.
    struct ActiveCase {
        const char* name;
        bool connected;
        QList<AssignmentEntry> entries;
        bool active;
    } activeCases[]{
        {"team entry, no connection", false, {{removed, serviceTestAssignment(QStringLiteral("x"), 1)}}, true},
        {"connection, no entries", true, {}, true},
        {"neither", false, {{AssignmentScope::solo(), serviceTestAssignment(QStringLiteral("x"), 1)}}, false},
    };
    for (const ActiveCase& c : activeCases) {
        // The team already has one connection, so the unconnected cases take away the whole team
        // service. Either a team entry or a connection is enough for an active team; personal
        // entries alone are not.
        service.team = c.connected ? &team : nullptr;
        service.setEntries(c.entries);
        EXPECT_EQ(service.teamActive(), c.active) << c.name;
    }

    // title(of:).
    service.team = &team;
    // A team title comes from the connection. If the connection is not found or there is no team
    // service, the general word is used instead of failing.
    struct TitleCase {
        const char* name;
        AssignmentScope scope;
        bool withTeam;
        QString title;
    } titleCases[]{
        {"solo", AssignmentScope::solo(), true, QStringLiteral("Nur ich")},
        {"connected", sommer, true, QStringLiteral("Sommer")},
        {"removed connection", removed, true, QStringLiteral("Projekt")},
        {"model gone", sommer, false, QStringLiteral("Projekt")},
    };
    for (const TitleCase& c : titleCases) {
        service.team = c.withTeam ? &team : nullptr;
        EXPECT_EQ(service.title(c.scope), c.title) << c.name;
    }
    // The last case left this null; the checks below need the team again.
    service.team = &team;
    EXPECT_EQ(service.teamScopes(), QList<AssignmentScope>{sommer});

    // entries(forAdventure:): board order, archived left out, first of equal ids.
    Assignment late = serviceTestAssignment(QStringLiteral("Spät"), 1);
    late.adventureID = QStringLiteral("2026/Alpen");
    late.due = serviceTestStart.addDays(9);
    Assignment early = serviceTestAssignment(QStringLiteral("Früh"), 2);
    early.adventureID = late.adventureID;
    early.due = serviceTestStart.addDays(2);
    Assignment archived = serviceTestAssignment(QStringLiteral("Archiv"), 3);
    archived.adventureID = late.adventureID;
    archived.archived = true;
    Assignment elsewhere = serviceTestAssignment(QStringLiteral("Anderswo"), 4);
    elsewhere.adventureID = QStringLiteral("2026/Meer");
    // The same assignment appears in two scopes, first under the connected project and last under
    // the removed one. The archived entry and the one of another adventure must be left out.
    service.setEntries({{AssignmentScope::solo(), late},
                        {sommer, early},
                        {AssignmentScope::solo(), archived},
                        {AssignmentScope::solo(), elsewhere},
                        {removed, early}});
    // Each assignment of the board maps back to the first entry of its id.
    const QList<AssignmentEntry> alpen = service.entries(QStringLiteral("2026/Alpen"));
    EXPECT_EQ(serviceTestTitles(alpen),
              (QStringList{QStringLiteral("Früh"), QStringLiteral("Früh"), QStringLiteral("Spät")}));
    ASSERT_EQ(alpen.size(), 3);
    // Both results carry the first scope, although the second came from the removed one: entries
    // are looked up again by id, and the first match wins.
    EXPECT_EQ(alpen[0].scope, sommer);
    EXPECT_EQ(alpen[1].scope, sommer);
    EXPECT_TRUE(service.entries(QStringLiteral("2026/Nirgends")).isEmpty());
    EXPECT_EQ(service.entry(early.id)->scope, sommer);
    EXPECT_FALSE(service.entry(QUuid::createUuid()));
    EXPECT_EQ(service.board(sommer).assignments().size(), 1);
    EXPECT_TRUE(service.board(sommer).team());
    EXPECT_FALSE(service.board(AssignmentScope::solo()).team());
    // The review status is offered for an assignment in a team scope. A personal one does not get
    // it, and neither does an id that matches no entry.
    EXPECT_TRUE(service.availableStatuses(early.id).contains(AssignmentStatus::review));
    EXPECT_FALSE(service.availableStatuses(late.id).contains(AssignmentStatus::review));
    EXPECT_FALSE(service.availableStatuses(QUuid::createUuid()).contains(AssignmentStatus::review));
}

// Names are chosen to interleave: b and m belong to the personal scope, a and z to the team.
// Joining two lists, even sorted ones, would not give the expected order.
TEST_F(AssignmentServiceTest, ProblemsOfTwoScopesComeBackAsOneSortedList)
{
    // Writing through the repository first means the store folder exists when the damaged files
    // are opened in it.
    soloRepository().create(serviceTestAssignment(QStringLiteral("Privat"), 1));
    const QString soloRoot = AssignmentService::soloRootFor(library);
    for (const char* name : {"m.json", "b.json"}) {
        // The file object ends with each pass, which closes it and writes its content before the
        // library is loaded.
        QFile file(soloRoot + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[");
    }
    openLibrary();
    ServiceTestProject& project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    for (const char* name : {"z.json", "a.json"})
        project.store->write("[",
                             project.connection.root + QStringLiteral("/.kelvast/auftraege/") + QLatin1String(name),
                             std::nullopt, {});
    // Adding a project to the test's team starts no load, so its scope is reloaded explicitly.
    EXPECT_EQ(serviceTestWait(service.reload(scopeOf(project))), std::nullopt);
    EXPECT_EQ(service.problems(),
              (QStringList{QStringLiteral("a.json"), QStringLiteral("b.json"), QStringLiteral("m.json"),
                           QStringLiteral("z.json")}));
}

TEST_F(AssignmentServiceTest, PeopleFollowTheExactAddresses)
{
    ServiceTestProject& project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    project.myEmail = QStringLiteral("ich@example.com");
    // Members belong to the project, which is optional in the state, so it has to be given a value
    // before they can be set.
    project.state->project = kelvast::team::TeamProject{};
    // The second member has an empty name, which makes the service fall back to the address. The
    // account's own address is in neither entry, so the checks on it do not depend on the member
    // list.
    project.state->project->members = {TeamMember(QStringLiteral("anna@example.com"), QStringLiteral("Anna"),
                                                  kelvast::team::TeamRole::owner, kelvast::team::MemberStatus::joined),
                                       TeamMember(QStringLiteral("ben@example.com"), QString(),
                                                  kelvast::team::TeamRole::editor,
                                                  kelvast::team::MemberStatus::joined)};
    const AssignmentScope sommer = scopeOf(project);
    const AssignmentScope solo = AssignmentScope::solo();
    const auto address = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };

    // The shown name and the label follow different rules. In the personal scope there is no label
    // at all; in a team the word "ich" is shown unchanged, yet labelled as meant for the user. An
    // address in other letter case finds no member and is shown as written, so the comparison is
    // exact.
    struct NameCase {
        const char* name;
        std::optional<QString> address;
        AssignmentScope scope;
        QString shown;
        std::optional<QString> label;
    } nameCases[]{
        {"nobody, solo", std::nullopt, solo, QStringLiteral("Du"), std::nullopt},
        {"nobody, team", std::nullopt, sommer, QStringLiteral("Noch niemand"), QStringLiteral("noch für niemanden")},
        {"me in team", address("ich@example.com"), sommer, QStringLiteral("Du"), QStringLiteral("für dich")},
        {"ich in team", address("ich"), sommer, QStringLiteral("ich"), QStringLiteral("für dich")},
        {"ich in solo without account", address("ich"), solo, QStringLiteral("Du"), std::nullopt},
        {"member", address("anna@example.com"), sommer, QStringLiteral("Anna"), QStringLiteral("für Anna")},
        {"member without name", address("ben@example.com"), sommer, QStringLiteral("ben@example.com"),
         QStringLiteral("für ben@example.com")},
        {"other letter case", address("Anna@Example.com"), sommer, QStringLiteral("Anna@Example.com"),
         QStringLiteral("für Anna@Example.com")},
        {"stranger", address("cara@example.com"), sommer, QStringLiteral("cara@example.com"),
         QStringLiteral("für cara@example.com")},
    };
    for (const NameCase& c : nameCases) {
        EXPECT_EQ(service.personName(c.address, c.scope), c.shown) << c.name;
        EXPECT_EQ(service.assigneeLabel(c.address, c.scope), c.label) << c.name;
    }

    EXPECT_EQ(service.myAddress(solo), QStringLiteral("ich"));
    EXPECT_EQ(service.myAddress(sommer), QStringLiteral("ich@example.com"));
    // An unknown team has no account address, so the answer falls back to the same word as in the
    // personal scope.
    EXPECT_EQ(service.myAddress(AssignmentScope::team(QUuid::createUuid())), QStringLiteral("ich"));
    EXPECT_TRUE(service.members(solo).isEmpty());
    EXPECT_EQ(service.members(sommer).size(), 2);

    // Nobody means different things by scope: in a team there is no such member, while in the
    // personal scope it is the user, who appears as an owner.
    EXPECT_EQ(service.member(std::nullopt, sommer), std::nullopt);
    const std::optional<TeamMember> me = service.member(std::nullopt, solo);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->email, QStringLiteral("ich"));
    EXPECT_EQ(me->displayName, QStringLiteral("Du"));
    EXPECT_EQ(me->role, kelvast::team::TeamRole::owner);
    EXPECT_EQ(service.member(address("anna@example.com"), sommer), project.state->project->members[0]);
    const std::optional<TeamMember> upper = service.member(address(" Anna@Example.com "), sommer);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->email, QStringLiteral("anna@example.com"));
    EXPECT_EQ(upper->displayName, QString());
    EXPECT_EQ(upper->role, kelvast::team::TeamRole::editor);
    EXPECT_EQ(service.member(address("ich@example.com"), sommer)->displayName, QStringLiteral("Du"));

    // Without a project read yet there are no members.
    project.state->project.reset();
    // With the project reset the member list is empty rather than the earlier one, so it follows
    // the current state.
    EXPECT_TRUE(service.members(sommer).isEmpty());
}

// Adds the fake drive and its client, which the team create test uses to see which folders are
// made and to refuse requests.
class AssignmentCreateTest : public AssignmentServiceTest, protected kelvast::test::GraphClientFixture {};

TEST_F(AssignmentCreateTest, PersonalAssignmentsNeedALibraryAndKeepTheirFolder)
{
    EXPECT_EQ(
        serviceTestWait(service.create(serviceTestAssignment(QStringLiteral("Reel"), 1), AssignmentScope::solo())),
        QStringLiteral("Erst eine Bibliothek wählen, Aufträge gehören zu ihr."));
    // A refused create must leave no entry behind in the list.
    EXPECT_TRUE(service.entries().isEmpty());

    openLibrary();
    int callbacks = 0;
    service.onEntriesChange = [&callbacks] { ++callbacks; };
    // Both assignments name the same folder. In the personal scope it is kept as given, with no
    // number added, unlike in a team.
    const Assignment first = serviceTestAssignment(QStringLiteral("Reel"), 1, QStringLiteral("Reel"));
    const Assignment second = serviceTestAssignment(QStringLiteral("Reel"), 2, QStringLiteral("Reel"));
    EXPECT_EQ(serviceTestWait(service.create(first, AssignmentScope::solo())), std::nullopt);
    EXPECT_EQ(serviceTestWait(service.create(second, AssignmentScope::solo())), std::nullopt);
    ASSERT_EQ(service.entries().size(), 2);
    EXPECT_EQ(service.entries()[1].assignment, second);
    EXPECT_EQ(service.entries()[1].assignment.folder, QStringLiteral("Reel"));
    EXPECT_EQ(callbacks, 2);
    // Counted through a separate repository, so this checks the files on disk and not just the
    // service's list.
    EXPECT_EQ(soloRepository().loadAll().assignments.size(), 2);

    // A file with that UUID already there: the store's conflict, no entry.
    EXPECT_EQ(serviceTestWait(service.create(first, AssignmentScope::solo())),
              kelvast::team::TeamStoreError::conflict(soloRepository().file(first.id)).message());
    EXPECT_EQ(service.entries().size(), 2);
}

TEST_F(AssignmentCreateTest, TeamAssignmentsGetUniqueFoldersAndTheirEditedFolder)
{
    ServiceTestProject& project = team.add(QStringLiteral("Sommer"), dir.path() + QStringLiteral("/team"));
    // The post's folder differs from the new title in letter case alone. It still counts as taken,
    // so "Reel" becomes "Reel (2)" for the first assignment; the second finds that taken too and
    // gets "Reel (3)".
    kelvast::team::TeamPost post;
    post.id = QUuid::createUuid();
    post.title = QStringLiteral("Post");
    post.folder = QStringLiteral("reel");
    project.state->posts = {post};
    // Has to be set before the first create, which makes the edited folder on the drive through
    // this client.
    team.client = std::make_shared<kelvast::OneDriveClient>(client());
    const AssignmentScope sommer = scopeOf(project);

    EXPECT_EQ(serviceTestWait(service.create(serviceTestAssignment(QStringLiteral("Reel"), 1), sommer)), std::nullopt);
    // The drive refuses the second folder; the assignment is stored all the same.
    graph.setIntercept(
        [](const kelvast::test::FakeGraph::Request& request) -> std::optional<kelvast::test::FakeGraph::Answer> {
            // Reads still pass, because no value lets the fake drive answer itself; every other
            // method gets error 403. The service can thus look at the drive but not create a
            // folder there.
            if (request.method != "GET")
                return kelvast::test::FakeGraph::Answer::error(403, "accessDenied");
            return std::nullopt;
        });
    // The refused folder is not reported as an error: the future ends normally and the assignment
    // is stored with its folder name.
    EXPECT_EQ(serviceTestWait(service.create(serviceTestAssignment(QStringLiteral("Reel"), 2), sommer)), std::nullopt);

    QStringList folders;
    for (const AssignmentEntry& entry : service.entries())
        folders.append(entry.assignment.folder);
    EXPECT_EQ(folders, (QStringList{QStringLiteral("Reel (2)"), QStringLiteral("Reel (3)")}));
    EXPECT_EQ(service.entries().last().scope, sommer);
    // The first folder was made before the refusal was set up, the second after it. Only the first
    // exists on the drive, while the store below holds both assignments.
    EXPECT_TRUE(graph.item("Team/Sommer/02 Bearbeitet/Reel (2)"));
    EXPECT_FALSE(graph.item("Team/Sommer/02 Bearbeitet/Reel (3)"));
    EXPECT_EQ(teamRepository(project).loadAll().assignments.size(), 2);

    // Once the connection is gone the account counts as not signed in.
    team.drop(project.connection);
    EXPECT_EQ(serviceTestWait(service.create(serviceTestAssignment(QStringLiteral("Reel"), 3), sommer)),
              QStringLiteral("Das Konto ist nicht angemeldet."));
    // The failed create adds nothing, and the entries already loaded for the vanished connection
    // remain, since no reload has run.
    EXPECT_EQ(service.entries().size(), 2);
}

} // namespace quorvel::testing
