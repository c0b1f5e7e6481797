// The team service's work on connected projects against a fake Microsoft
// Graph on 127.0.0.1: connecting to a project folder (create or join),
// inviting members under the project's roles, recording edited files found
// in the post folders, the notices about newly assigned posts, and the
// confirmation of a publication by hand.

#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TeamUIError.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "core/GermanFormat.h"
#include "core/Json.h"
#include "platform/Notifications.h"
#include "team/ProjectLayout.h"
#include "team/TeamPost.h"
#include "testsupport/FakeGraph.h"
#include "testsupport/FakeNotificationServer.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TestHelpers.h"

#include <QTimeZone>

#include <memory>
#include <string>

namespace quorvel::testing {

namespace detail_teamprojectworktest {

using kelvast::team::MemberStatus;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;
using kelvast::team::TeamProject;
using kelvast::team::TeamRole;
using kelvast::test::FakeGraph;

// Each test clock starts from this one fixed instant, so expected timestamps can be compared
// exactly instead of within a tolerance.
const QDateTime workNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

/// Keeps the team notices it is asked for.
class WorkNoticeRecorder : public Notifier {
public:
    // The base class still receives a real Notifications object, but the override below takes over
    // team notices, so they end up in the list instead of on the desktop.
    WorkNoticeRecorder() : Notifier(std::make_unique<kelvast::platform::Notifications>()) {}
    // Notices are appended in the order they come in and without dropping duplicates, so a post
    // announced twice would show up as an extra entry.
    void postTeamNotice(const QString& title, const QString& body) override { notices.append({title, body}); }
    QList<std::pair<QString, QString>> notices;
};

} // namespace detail_teamprojectworktest

using namespace detail_teamprojectworktest;

// Fixture that ties a TeamService to a fake Graph server, one signed-in account, one project
// folder and a recording notifier. A test first fills the fake with storeProject(), storePost()
// and putEdited(), then builds the service with make() and drives it. Results are read on both
// sides: what the service holds (state, connections, message) and what the fake holds (files,
// request log).
class TeamProjectWorkTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first because the lines below already write to defaults() and to
        // the token store under the keychain scope.
        KeychainAppTest::SetUp();
        // The shared pointer refers to a member of this fixture, so TearDown has to reset it
        // before the fixture is destroyed.
        Notifier::setShared(&notices);
        // My work account, its address in mixed case as the sign-in gave it.
        kelvast::CloudAccountList list;
        // One account goes into the list. Tests that need an account without a sign-in use other
        // identifiers, such as account-2 or account-x.
        list.accounts = {kelvast::CloudAccount(QStringLiteral("account-1"), QStringLiteral("Anna"),
                                               QStringLiteral("Anna@Firma.DE"), kelvast::CloudAccountKind::work)};
        defaults().setData(QStringLiteral("teamAccounts"), list.encode());
        // The token expires a day after workNow, while the service clock in these tests runs at
        // most 30 seconds past workNow, so by that clock it is still valid.
        kelvast::keychainScope::tokenStore(MakerServices::keychainScope(), QStringLiteral("account-1"))
            ->save(kelvast::OAuthTokens{QStringLiteral("token-1"), QStringLiteral("erneuern"), workNow.addDays(1)});
        // This connection belongs to no service until a test hands it to make(). Its root equals
        // layout.root(), so files stored through the layout helpers lie in the folder it points
        // to.
        connection = TeamConnection{QUuid::createUuid(),
                                    QStringLiteral("account-1"),
                                    kelvast::DriveLocation::personal(),
                                    QStringLiteral("OneDrive"),
                                    layout.root(),
                                    QStringLiteral("Alpen"),
                                    std::nullopt};
    }
    void TearDown() override
    {
        // Intercepts capture locals of a test body by reference, and those are gone by now.
        // Clearing the intercept first keeps a late request from calling into them.
        graph.setIntercept({});
        Notifier::setShared(nullptr);
        KeychainAppTest::TearDown();
    }

    // Builds a service wired to the fake server and the fixture's clock. It refers to oneDrive and
    // captures this, so it must not outlive the fixture; the tests hold it in a local unique_ptr.
    // The connections are set directly and do not pass through connect(), which lets a test start
    // from a state that is already connected.
    std::unique_ptr<TeamService> make(QList<TeamConnection> connections = {})
    {
        TeamService::Environment environment;
        // The clock reads the member on each call, so a test can move time by assigning to now,
        // even after the service has been built.
        environment.now = [this] { return now; };
        environment.primaryTokens = std::make_shared<kelvast::InMemoryTokenStore>();
        environment.graphBase = [this] { return graph.baseURL(); };
        environment.http = kelvast::test::ownClient();
        auto team = std::make_unique<TeamService>(oneDrive, environment);
        team->setConnections(connections);
        return team;
    }

    // Writes the project file and keeps the same value in project, so a test can later compare the
    // service's state or the stored file with exactly what it put there. A second call replaces
    // both, which the table-driven tests rely on for each row.
    void storeProject(const QList<TeamMember>& members, const QString& name = QStringLiteral("Alpen"))
    {
        project = TeamProject(projectID, name, std::nullopt, members);
        graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(project).toStdString());
    }
    // Parses the file the fake holds at this moment. It can differ from the project member once
    // the service or an intercept has written, and it is empty as long as no project file exists.
    std::optional<TeamProject> storedProject() const
    {
        const std::optional<FakeGraph::Item> file = graph.item(layout.projectFile().toStdString());
        if (!file)
            return std::nullopt;
        return TeamProject::read(kelvast::team::codec::parse(QByteArray::fromStdString(file->content))).value;
    }
    // Counts the logged attempts to write the project file, including one the server turned down.
    // The log runs until clearLog(), so a test that repeats its steps has to clear it before each
    // round.
    int projectWrites() const { return int(graph.requests("PUT", "project.json").size()); }

    // Stores a post and returns an equal copy. Whatever the status, the post is assigned to Anna
    // one day before workNow and was shared two days before it. Changing the returned copy does
    // not change the stored file: a test that edits it must add the file again.
    TeamPost storePost(const QString& title, TeamPostStatus status, const QStringList& edited = {})
    {
        TeamPost post = TeamPost::share(projectID, title, kelvast::PostFormat::reel,
                                        {kelvast::team::TeamPlatform::instagram}, {QStringLiteral("a.jpg")}, title,
                                        QStringLiteral("chef@firma.de"), workNow.addDays(-2), QString(), std::nullopt);
        // These fields are set directly and not through the steps that normally lead to them, so a
        // test can start from any status without matching entries in the activity list.
        post.status = status;
        post.assignee = QStringLiteral("anna@firma.de");
        post.assignedAt = workNow.addDays(-1);
        post.editedAssets = edited;
        graph.addFile(layout.postFile(post.id).toStdString(), kelvast::team::codec::encode(post).toStdString());
        return post;
    }
    // Filters the log by the last part of the post's path, which is derived from its id, so writes
    // to other posts are not counted.
    int postWrites(const TeamPost& post) const
    {
        return int(graph.requests("PUT", layout.postFile(post.id).section(u'/', -1).toStdString()).size());
    }
    // Puts a file into the folder for edited files of this post. For the post Berg and the name
    // final.jpg, the service is expected to record it as 02 Bearbeitet/Berg/final.jpg.
    void putEdited(const TeamPost& post, const QString& name)
    {
        graph.addFile((layout.editedFolder(post.folder) + u'/' + name).toStdString(), "bild");
    }
    // Looks the post up by id in the loaded state. If there is no state, or the post is not in it,
    // a default TeamPost comes back, so a comparison with the real post fails instead of crashing.
    TeamPost loaded(const TeamService& team, const TeamPost& post) const
    {
        if (const auto state = team.state(connection))
            for (const TeamPost& candidate : state->posts)
                if (candidate.id == post.id)
                    return candidate;
        return {};
    }
    // Returns false if the refresh does not finish in time. It says nothing about whether the
    // refresh succeeded, so callers check the state afterwards.
    bool refreshed(TeamService& team)
    {
        const QFuture<void> done = team.refresh(connection);
        return waitFor([&] { return done.isFinished(); });
    }
    // Connects with the project name Neu each time. Projects stored by storeProject() have other
    // names, so a test can tell whether a name came from this call or from the project file.
    QFuture<void> connectTo(TeamService& team, const QString& root,
                            const std::optional<QString>& adventure = std::nullopt)
    {
        return team.connect(QStringLiteral("account-1"), kelvast::DriveLocation::personal(), QStringLiteral("OneDrive"),
                            root, QStringLiteral("Neu"), adventure);
    }

    // Declared before oneDrive, and therefore destroyed after it, since members go in reverse
    // order.
    FakeGraph graph;
    kelvast::team::ProjectLayout layout{QStringLiteral("Team/Alpen")};
    // Shared by the stored project and the posts from storePost(), so the posts belong to that
    // project.
    QUuid projectID = QUuid::createUuid();
    TeamProject project;
    TeamConnection connection;
    kelvast::OneDriveService oneDrive;
    QDateTime now = workNow;
    WorkNoticeRecorder notices;
};

// ---- connecting ----------------------------------------------------------------

TEST_F(TeamProjectWorkTest, ConnectingToAnEmptyFolderCreatesTheProjectWithMeAsItsOwner)
{
    // Nothing has been stored in the fake, so connecting finds no project file and has to create
    // one.
    const std::unique_ptr<TeamService> team = make();
    ASSERT_EQ(futureError(connectTo(*team, layout.root())), std::nullopt);

    // Read back from the fake server, so the check covers what was really written and not just
    // what the service remembers.
    const std::optional<TeamProject> created = storedProject();
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(created->name, QStringLiteral("Neu"));
    EXPECT_EQ(created->schemaVersion, 1);
    EXPECT_EQ(created->members,
              (QList<TeamMember>{TeamMember(QStringLiteral("anna@firma.de"), QStringLiteral("Anna"), TeamRole::owner,
                                            MemberStatus::joined)}));
    for (const QString& folder :
         {QStringLiteral("01 Roh"), QStringLiteral("02 Bearbeitet"), QStringLiteral("03 Veröffentlicht")}) {
        // The three working folders must exist as real folders and not merely as path prefixes,
        // hence the check of the folder flag below.
        const std::optional<FakeGraph::Item> made = graph.item((layout.root() + u'/' + folder).toStdString());
        ASSERT_TRUE(made.has_value()) << folder.toStdString();
        EXPECT_TRUE(made->folder);
    }
    // Stored as the last connection, saved, and loaded.
    ASSERT_EQ(team->connections().size(), 1);
    const TeamConnection made = team->connections().constLast();
    EXPECT_EQ(made.root, layout.root());
    EXPECT_EQ(made.projectName, QStringLiteral("Neu"));
    // Decoding the saved list must give the list in memory, which covers both that it was saved
    // and that nothing was lost in encoding.
    EXPECT_EQ(kelvast::team::decodeTeamConnections(*defaults().data(QStringLiteral("teamConnections"))),
              team->connections());
    // The test never calls refresh(), so a state here shows that connect() loaded the project
    // itself. The pointer must be checked before the next line dereferences it.
    ASSERT_NE(team->state(made), nullptr);
    EXPECT_EQ(team->state(made)->project, created);
}

TEST_F(TeamProjectWorkTest, JoiningTakesTheProjectAsItIsAndOnlyInvitedPeopleJoin)
{
    // Chef is in every row, so a joined project has exactly two members: Chef and Anna.
    const TeamMember chef(QStringLiteral("chef@firma.de"), QStringLiteral("Chef"), TeamRole::owner,
                          MemberStatus::joined);
    struct Case {
        const char* name;
        // Anna's status in the project file before connecting; empty means she is not listed as a
        // member at all.
        std::optional<MemberStatus> mine;
        QString projectName;
        std::optional<QString> error;
        // Expected writes of the project file. Turning invited into joined costs one; someone who
        // has joined already, or who is turned away, causes none.
        int writes;
        // The name the connection should carry. It is normally the project's own, but a name with
        // a line break in it gives way to Neu, the name passed to connect().
        QString connectionName;
    } cases[]{
        {"invited", MemberStatus::invited, QStringLiteral("Alpen Team"), std::nullopt, 1, QStringLiteral("Alpen Team")},
        {"already joined", MemberStatus::joined, QStringLiteral("Alpen Team"), std::nullopt, 0,
         QStringLiteral("Alpen Team")},
        {"name not fit to show", MemberStatus::invited, QStringLiteral("Alpen\nTeam"), std::nullopt, 1,
         QStringLiteral("Neu")},
        {"not invited",
         std::nullopt,
         QStringLiteral("Alpen Team"),
         QStringLiteral("Du bist in diesem Projekt nicht eingeladen. Bitte den Inhaber, dich einzuladen."),
         0,
         {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        QList<TeamMember> members{chef};
        if (row.mine)
            members.append(TeamMember(QStringLiteral("anna@firma.de"), QString(), TeamRole::editor, *row.mine));
        storeProject(members, row.projectName);
        // Writes are counted per row, so the log must not carry over those of the row before.
        graph.clearLog();
        // Successful rows save their connection. Without this removal, the row that is refused
        // would find a saved list left over from an earlier one.
        defaults().remove(QStringLiteral("teamConnections"));
        const std::unique_ptr<TeamService> team = make();

        EXPECT_EQ(futureError(connectTo(*team, layout.root())), row.error);
        EXPECT_EQ(projectWrites(), row.writes);
        if (row.error) {
            // Nothing of the failed connect stays on this computer.
            EXPECT_TRUE(team->connections().isEmpty());
            EXPECT_FALSE(defaults().data(QStringLiteral("teamConnections")).has_value());
            continue;
        }
        ASSERT_EQ(team->connections().size(), 1);
        EXPECT_EQ(team->connections().constFirst().projectName, row.connectionName);
        const std::optional<TeamProject> joined = storedProject();
        ASSERT_TRUE(joined.has_value());
        // Looked up by the lower-case address, as it is stored in the member list.
        const TeamMember* me = joined->member(QStringLiteral("anna@firma.de"));
        ASSERT_NE(me, nullptr);
        // Holds for both successful rows: the invitation has become a membership, and an existing
        // membership is left as it was.
        EXPECT_EQ(me->status, MemberStatus::joined);
        // Joining never makes anybody else a member.
        EXPECT_EQ(joined->members.size(), 2);
    }
}

TEST_F(TeamProjectWorkTest, AFolderPathNotInItsNormalFormIsRefusedBeforeAnyRequest)
{
    const std::unique_ptr<TeamService> team = make();
    // Each path breaks the normal form in its own way: a leading slash, a parent step, an empty
    // part, a dot part, a trailing slash, nothing at all, and a control character. The last entry
    // is converted to QString explicitly so that all elements of the list have the same type.
    for (const QString& root :
         {QStringLiteral("/Team"), QStringLiteral("Team/../x"), QStringLiteral("Team//x"), QStringLiteral("Team/./x"),
          QStringLiteral("Team/"), QString(), QString(QStringLiteral("Team/") + QChar(7) + u'x')}) {
        SCOPED_TRACE(root.toStdString());
        EXPECT_EQ(futureError(connectTo(*team, root)), QStringLiteral("Der Ordner der Einladung taugt nicht."));
    }
    // One check after the loop covers all the paths, since the log is not cleared in between.
    EXPECT_TRUE(graph.requests().empty());
    EXPECT_TRUE(team->connections().isEmpty());

    // An account this computer has no tokens for.
    const QFuture<void> unknown =
        team->connect(QStringLiteral("account-x"), kelvast::DriveLocation::personal(), QStringLiteral("OneDrive"),
                      layout.root(), QStringLiteral("Neu"), std::nullopt);
    // The folder is fine here, so the missing sign-in alone causes the refusal, again before
    // anything is sent.
    EXPECT_EQ(futureError(unknown), QStringLiteral("Das Konto ist nicht angemeldet."));
    EXPECT_TRUE(graph.requests().empty());
}

TEST_F(TeamProjectWorkTest, AnAdventureBelongsToTheConnectionMadeLast)
{
    // An older connection to a different folder that already holds the adventure the new one is
    // about to take.
    TeamConnection earlier = connection;
    earlier.root = QStringLiteral("Team/Alt");
    earlier.adventureID = QStringLiteral("2026/Alpen");
    const std::unique_ptr<TeamService> team = make({earlier});

    ASSERT_EQ(futureError(connectTo(*team, layout.root(), QStringLiteral("2026/Alpen"))), std::nullopt);
    ASSERT_EQ(team->connections().size(), 2);
    // An adventure leads to at most one connection. Linking it to the new one takes it away from
    // the older one, which itself stays in the list.
    EXPECT_EQ(team->connections().at(0).adventureID, std::nullopt);
    EXPECT_EQ(team->connections().at(1).adventureID, QStringLiteral("2026/Alpen"));
    // Looking up by adventure has to lead to the new connection, which would be ambiguous if both
    // still carried the link.
    EXPECT_EQ(team->connection(QStringLiteral("2026/Alpen"))->id, team->connections().at(1).id);
    EXPECT_EQ(kelvast::team::decodeTeamConnections(*defaults().data(QStringLiteral("teamConnections"))),
              team->connections());
    // The link is also written into the project file, not just into the list on this computer.
    EXPECT_EQ(storedProject()->adventureID, QStringLiteral("2026/Alpen"));
}

TEST_F(TeamProjectWorkTest, AFolderConnectedAlreadyIsOpenedAgainNotConnectedASecondTime)
{
    storeProject(
        {TeamMember(QStringLiteral("anna@firma.de"), QStringLiteral("Anna"), TeamRole::owner, MemberStatus::joined)});
    struct Case {
        const char* name;
        QString accountID;
        QString root;
        std::optional<QString> error;
        // Connections expected afterwards, counted from the one each service starts with.
        qsizetype connections;
        // True where connect() should recognise the folder and load the connection it has.
        // TEAM/ALPEN counts as Team/Alpen, because OneDrive paths ignore letter case.
        bool opensExisting;
    } cases[]{
        {"the same folder", QStringLiteral("account-1"), layout.root(), std::nullopt, 1, true},
        {"in other letter case", QStringLiteral("account-1"), layout.root().toUpper(), std::nullopt, 1, true},
        {"another folder", QStringLiteral("account-1"), QStringLiteral("Team/Anders"), std::nullopt, 2, false},
        // The personal OneDrive of another account is another drive.
        {"another account's own OneDrive", QStringLiteral("account-2"), layout.root(),
         QStringLiteral("Das Konto ist nicht angemeldet."), 1, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        graph.clearLog();
        // A fresh service for each row, because lastConnected() and the connection list would
        // otherwise carry over.
        const std::unique_ptr<TeamService> team = make({connection});
        const QFuture<void> done = team->connect(row.accountID, kelvast::DriveLocation::personal(),
                                                 QStringLiteral("OneDrive"), row.root, QStringLiteral("Neu"), {});
        EXPECT_EQ(futureError(done), row.error);
        EXPECT_EQ(team->connections().size(), row.connections);
        // Whatever happens, the existing connection keeps its id and its place at the front.
        EXPECT_EQ(team->connections().constFirst().id, connection.id);
        if (!row.opensExisting) {
            EXPECT_NE(team->lastConnected(), std::optional<QUuid>(connection.id));
            continue;
        }
        // Although no connection was added, the reopened one counts as the last connected.
        EXPECT_EQ(team->lastConnected(), std::optional<QUuid>(connection.id));
        EXPECT_EQ(projectWrites(), 0) << "the project is only read";
        ASSERT_NE(team->state(connection), nullptr) << "the existing connection is loaded";
        EXPECT_EQ(team->state(connection)->project, project);
    }
}

TEST_F(TeamProjectWorkTest, AFolderConnectedAgainForAnAdventureBecomesItsProjectUnlessItBelongsToAnother)
{
    storeProject(
        {TeamMember(QStringLiteral("anna@firma.de"), QStringLiteral("Anna"), TeamRole::owner, MemberStatus::joined)});
    const QString alpen = QStringLiteral("2026/Alpen");
    const QString dolomiten = QStringLiteral("2025/Dolomiten");
    struct Case {
        const char* name;
        /// The adventure of the folder's connection, and of another connection.
        std::optional<QString> linked;
        // Belongs to a second connection with its own folder; it shows whether the link is taken
        // away from there.
        std::optional<QString> other;
        /// The adventure the folder is connected for.
        std::optional<QString> connectedFor;
        std::optional<QString> error;
        // In the fourth row the folder starts without a link and the other connection has
        // 2026/Alpen. Connecting the folder for 2026/Alpen moves the link: the folder ends with
        // it, the other connection with none, and the list is saved.
        std::optional<QString> linkedAfter;
        std::optional<QString> otherAfter;
        // The list is saved only if a link changed. Reopening without a change, or being refused,
        // leaves the stored value alone.
        bool saved;
    } cases[]{
        {"for no adventure, the link stays", alpen, std::nullopt, std::nullopt, std::nullopt, alpen, std::nullopt,
         false},
        {"for its own adventure", alpen, std::nullopt, alpen, std::nullopt, alpen, std::nullopt, false},
        {"without an adventure, it gets the one it is connected for", std::nullopt, std::nullopt, alpen, std::nullopt,
         alpen, std::nullopt, true},
        {"the adventure leaves the connection that had it", std::nullopt, alpen, alpen, std::nullopt, alpen,
         std::nullopt, true},
        {"another adventure's project stays that adventure's", dolomiten, std::nullopt, alpen,
         QStringLiteral("„Alpen“ gehört schon zum Abenteuer „Dolomiten“. Wähl für dieses Abenteuer einen "
                        "anderen Ordner."),
         dolomiten, std::nullopt, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        graph.clearLog();
        // Cleared for each row so that a stored list found afterwards must come from this row's
        // connect().
        defaults().remove(QStringLiteral("teamConnections"));
        TeamConnection folder = connection;
        folder.adventureID = row.linked;
        TeamConnection other = connection;
        // The copy needs its own id and, below, its own folder. Otherwise both entries would stand
        // for the same connection.
        other.id = QUuid::createUuid();
        other.root = QStringLiteral("Team/Alt");
        other.adventureID = row.other;
        // The order matters for the checks: index 0 is the other connection, index 1 the one for
        // the folder being connected.
        const std::unique_ptr<TeamService> team = make({other, folder});
        EXPECT_EQ(futureError(connectTo(*team, layout.root(), row.connectedFor)), row.error);
        ASSERT_EQ(team->connections().size(), 2) << "never a second connection of the folder";
        EXPECT_EQ(team->connections().at(0).adventureID, row.otherAfter);
        EXPECT_EQ(team->connections().at(1).id, folder.id);
        EXPECT_EQ(team->connections().at(1).adventureID, row.linkedAfter);
        const std::optional<QByteArray> stored = defaults().data(QStringLiteral("teamConnections"));
        EXPECT_EQ(stored.has_value(), row.saved);
        if (stored) {
            EXPECT_EQ(kelvast::team::decodeTeamConnections(*stored), team->connections());
        }
        EXPECT_EQ(projectWrites(), 0) << "the project file is never written";
        if (row.error) {
            EXPECT_TRUE(graph.requests().empty()) << "refused before any request";
            // The service is new, so an empty value shows that the refused call did not mark the
            // existing connection as opened.
            EXPECT_EQ(team->lastConnected(), std::nullopt);
            continue;
        }
        EXPECT_EQ(team->lastConnected(), std::optional<QUuid>(folder.id));
        if (row.connectedFor) {
            EXPECT_EQ(team->connection(*row.connectedFor)->id, folder.id);
        }
        // The list holds folder, a copy of connection with the same id, so its state is found
        // through connection even where the two differ in their adventure.
        ASSERT_NE(team->state(connection), nullptr) << "the existing connection is loaded";
        EXPECT_EQ(team->state(connection)->project, project);
    }
}

// ---- members -------------------------------------------------------------------

TEST_F(TeamProjectWorkTest, AJoinedOwnerInvitesAndTheStateAndMessageFollow)
{
    storeProject(
        {TeamMember(QStringLiteral("anna@firma.de"), QStringLiteral("Anna"), TeamRole::owner, MemberStatus::joined)});
    const std::unique_ptr<TeamService> team = make({connection});
    // Loads the state first, so that the comparison further down shows it following the change
    // rather than being loaded for the first time.
    ASSERT_TRUE(refreshed(*team));

    const QFuture<void> invited =
        team->addMember(QStringLiteral(" Bernd@Firma.DE "), QStringLiteral("Bernd"), TeamRole::editor, connection);
    ASSERT_TRUE(waitFor([&] { return invited.isFinished(); }));
    EXPECT_EQ(team->message(), QStringLiteral("Bernd ist zu Alpen eingeladen."));
    const std::optional<TeamProject> stored = storedProject();
    ASSERT_TRUE(stored.has_value());
    // The address was typed with spaces around it and in mixed case. Finding it under the trimmed
    // lower-case form shows that it is normalised before it is stored.
    const TeamMember* bernd = stored->member(QStringLiteral("bernd@firma.de"));
    ASSERT_NE(bernd, nullptr);
    // Adding someone makes them invited, not joined; joining happens when that person connects to
    // the folder.
    EXPECT_EQ(bernd->status, MemberStatus::invited);
    EXPECT_EQ(bernd->role, TeamRole::editor);
    // No second refresh was made, so addMember() itself must have put the written project into the
    // state.
    EXPECT_EQ(team->state(connection)->project, storedProject());

    // Without a name the address stands in front.
    const QFuture<void> unnamed =
        team->addMember(QStringLiteral("carla@firma.de"), QString(), TeamRole::owner, connection);
    ASSERT_TRUE(waitFor([&] { return unnamed.isFinished(); }));
    EXPECT_EQ(team->message(), QStringLiteral("carla@firma.de ist zu Alpen eingeladen."));
}

TEST_F(TeamProjectWorkTest, OnlyAJoinedOwnerOfTheProjectAsReadNowMayInvite)
{
    struct Case {
        const char* name;
        // Anna's entry in the file: one row has the wrong role, the other the right role without
        // having joined. Both conditions are needed to invite.
        TeamMember me;
    } cases[]{
        {"editor", TeamMember(QStringLiteral("anna@firma.de"), QString(), TeamRole::editor, MemberStatus::joined)},
        {"owner still invited",
         TeamMember(QStringLiteral("anna@firma.de"), QString(), TeamRole::owner, MemberStatus::invited)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        storeProject(
            {TeamMember(QStringLiteral("chef@firma.de"), QString(), TeamRole::owner, MemberStatus::joined), row.me});
        graph.clearLog();
        // No refresh comes before the invitation, so there is no loaded state to judge by; the
        // role has to come from the project file read during the call.
        const std::unique_ptr<TeamService> team = make({connection});
        // Not even herself an owner: the role change would come with the invitation.
        const QFuture<void> done =
            team->addMember(QStringLiteral("anna@firma.de"), QString(), TeamRole::owner, connection);
        ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
        EXPECT_EQ(team->message(),
                  QStringLiteral("Mitglied nicht gespeichert: Einladen darf nur, wer das Projekt leitet."));
        EXPECT_EQ(projectWrites(), 0);
        // Comparing the whole project shows that neither the member list nor Anna's own role
        // changed.
        EXPECT_EQ(storedProject(), project);
    }
}

TEST_F(TeamProjectWorkTest, TwoComputersInvitingAtOnceKeepBothMembers)
{
    storeProject({TeamMember(QStringLiteral("anna@firma.de"), QString(), TeamRole::owner, MemberStatus::joined)});
    // Just before this computer writes, the other one saves its invitation.
    bool otherWrote = false;
    // Replaces the project file at the moment the service's PUT arrives, then returns nullopt so
    // the fake handles the request as usual. The service's copy is out of date by then, so it has
    // to read again and apply its invitation to the new content.
    graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.method == "PUT" && request.target.find("project.json") != std::string::npos && !otherWrote) {
            // Limits the interference to the first write. Without the flag, the second attempt
            // would run into a changed file as well.
            otherWrote = true;
            TeamProject other = project;
            other.invite(QStringLiteral("dora@firma.de"), QStringLiteral("Dora"), TeamRole::editor);
            graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(other).toStdString());
        }
        return std::nullopt;
    });
    const std::unique_ptr<TeamService> team = make({connection});
    const QFuture<void> done =
        team->addMember(QStringLiteral("bernd@firma.de"), QString(), TeamRole::editor, connection);
    ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));

    EXPECT_TRUE(otherWrote);
    // The first attempt collides with the other computer's file, the second goes through with Dora
    // already in the list.
    EXPECT_EQ(projectWrites(), 2);
    const std::optional<TeamProject> stored = storedProject();
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(stored->member(QStringLiteral("dora@firma.de")), nullptr);
    EXPECT_NE(stored->member(QStringLiteral("bernd@firma.de")), nullptr);
    EXPECT_EQ(team->message(), QStringLiteral("bernd@firma.de ist zu Alpen eingeladen."));
}

TEST_F(TeamProjectWorkTest, AFailedInvitationSaysWhyAndWithoutAnAccountNothingHappens)
{
    // No project file: the update has nothing to change.
    const std::unique_ptr<TeamService> team = make({connection});
    const QFuture<void> done =
        team->addMember(QStringLiteral("bernd@firma.de"), QString(), TeamRole::editor, connection);
    ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
    ASSERT_TRUE(team->message().has_value());
    // Only the start of the message is compared, because the reason after it depends on the
    // failure the read reports.
    EXPECT_TRUE(team->message()->startsWith(QStringLiteral("Mitglied nicht gespeichert: ")))
        << team->message()->toStdString();

    // Clears the message of the failed attempt; otherwise the check for silence below would find
    // the old text.
    team->setMessage(std::nullopt);
    TeamConnection foreign = connection;
    foreign.accountID = QStringLiteral("account-x");
    // The attempt above did send requests, so the log has to be empty before the check that this
    // one sends none.
    graph.clearLog();
    const QFuture<void> quiet = team->addMember(QStringLiteral("bernd@firma.de"), QString(), TeamRole::editor, foreign);
    ASSERT_TRUE(waitFor([&] { return quiet.isFinished(); }));
    // Unlike connect(), which reports a missing sign-in as an error, addMember() finishes here
    // without any message.
    EXPECT_EQ(team->message(), std::nullopt);
    EXPECT_TRUE(graph.requests().empty());
}

// ---- edited files --------------------------------------------------------------

TEST_F(TeamProjectWorkTest, NewEditedFilesOfPostsNotYetPlannedAreRecordedOnThePost)
{
    storeProject({TeamMember(QStringLiteral("anna@firma.de"), QString(), TeamRole::owner, MemberStatus::joined)});
    const TeamPost berg = storePost(QStringLiteral("Berg"), TeamPostStatus::assigned);
    putEdited(berg, QStringLiteral("final.jpg"));
    // This file and the two after it must be passed over: a hidden file, a document that is no
    // picture or video, and the lock file Office leaves beside an open document. That leaves one
    // real edited file.
    putEdited(berg, QStringLiteral(".final.jpg"));
    putEdited(berg, QStringLiteral("Notizen.docx"));
    putEdited(berg, QStringLiteral("~$final.jpg"));
    // Scheduled and published posts are past the point where edited files matter, so the file
    // placed here must go unnoticed.
    const TeamPost see = storePost(QStringLiteral("See"), TeamPostStatus::scheduled);
    putEdited(see, QStringLiteral("neu.jpg"));
    const TeamPost tal = storePost(QStringLiteral("Tal"), TeamPostStatus::published);
    putEdited(tal, QStringLiteral("neu.jpg"));
    // Known already, in another case.
    const TeamPost hang =
        storePost(QStringLiteral("Hang"), TeamPostStatus::edited, {QStringLiteral("02 Bearbeitet/Hang/FINAL.JPG")});
    // Differs from the recorded FINAL.JPG in letter case alone. OneDrive treats both as the same
    // file, so it must not count as new.
    putEdited(hang, QStringLiteral("final.jpg"));
    // No folder for edited files at all.
    const TeamPost wald = storePost(QStringLiteral("Wald"), TeamPostStatus::inEdit);
    // Moves the clock away from workNow, so the time of the new activity entry can be told from
    // the dates storePost() sets.
    now = workNow.addSecs(30);

    const std::unique_ptr<TeamService> team = make({connection});
    ASSERT_TRUE(refreshed(*team));

    const TeamPost recorded = loaded(*team, berg);
    // Finding the file moves the post from assigned to edited, without anyone setting the status
    // by hand.
    EXPECT_EQ(recorded.status, TeamPostStatus::edited);
    EXPECT_EQ(recorded.editedAssets, QStringList{QStringLiteral("02 Bearbeitet/Berg/final.jpg")});
    ASSERT_FALSE(recorded.activity.isEmpty());
    EXPECT_EQ(recorded.activity.constLast().what, QStringLiteral("1 bearbeitete Datei gefunden, Stand: bearbeitet"));
    // The entry is made in the name of the signed-in account, with its address in lower case.
    EXPECT_EQ(recorded.activity.constLast().who, QStringLiteral("anna@firma.de"));
    EXPECT_EQ(recorded.activity.constLast().at, now);
    // The file, the status and the activity entry go out in a single write.
    EXPECT_EQ(postWrites(berg), 1);
    // The stored record says the same.
    const std::optional<FakeGraph::Item> file = graph.item(layout.postFile(berg.id).toStdString());
    EXPECT_EQ(TeamPost::read(kelvast::team::codec::parse(QByteArray::fromStdString(file->content))).value, recorded);

    for (const TeamPost& untouched : {see, tal, hang, wald}) {
        SCOPED_TRACE(untouched.title.toStdString());
        // Checks the server side; the comparison below does the same for the loaded state, field
        // by field.
        EXPECT_EQ(postWrites(untouched), 0);
        EXPECT_EQ(loaded(*team, untouched), untouched);
    }
    // Planned and published posts were not even looked into.
    EXPECT_TRUE(graph.requests("GET", "See").empty());
    // A title shows up in folder paths, while a post's file is named after its id. No request with
    // the title therefore means the folder was never listed.
    EXPECT_TRUE(graph.requests("GET", "Tal").empty());

    // A second refresh finds nothing new and writes nothing.
    ASSERT_TRUE(refreshed(*team));
    // The log was not cleared, so a total of still one means the second refresh added no write.
    EXPECT_EQ(postWrites(berg), 1);
}

TEST_F(TeamProjectWorkTest, APostSavedHereWhileEditedFilesAreRecordedIsNotOverwrittenByTheRead)
{
    storeProject({TeamMember(QStringLiteral("anna@firma.de"), QString(), TeamRole::owner, MemberStatus::joined)});
    const TeamPost berg = storePost(QStringLiteral("Berg"), TeamPostStatus::assigned);
    putEdited(berg, QStringLiteral("final.jpg"));
    const std::unique_ptr<TeamService> team = make({connection});
    // While the edited folder is listed, this computer saves a post of its own.
    TeamPost mine = storePost(QStringLiteral("Mein Post"), TeamPostStatus::shared);
    bool savedMeanwhile = false;
    graph.setIntercept([&](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        // Listing the folder for edited files happens after the posts have been read, which is the
        // gap this test aims at. The flag lets it happen once, since a save on each listing would
        // invalidate the repeated read too.
        if (request.method == "GET" && request.target.find("Bearbeitet") != std::string::npos && !savedMeanwhile) {
            savedMeanwhile = true;
            // The save has to run on the main thread, which is processing events inside
            // refreshed(). Blocking until it has run makes sure the save comes before the listing
            // is answered. A blocking call from the main thread itself would deadlock, so this
            // relies on the intercept running on another thread.
            QMetaObject::invokeMethod(
                qApp, [&] { team->applyLocally(mine, connection.id); }, Qt::BlockingQueuedConnection);
        }
        return std::nullopt;
    });
    ASSERT_TRUE(refreshed(*team));
    EXPECT_TRUE(savedMeanwhile);
    // The first read was dropped and made again: both posts, the edited one recorded.
    EXPECT_EQ(graph.requests("GET", "project.json").size(), 2u);
    // The repeated read must still record the edited file, so dropping the first one loses no
    // work.
    EXPECT_EQ(loaded(*team, berg).status, TeamPostStatus::edited);
    EXPECT_EQ(loaded(*team, mine).id, mine.id);
}

// ---- notices -------------------------------------------------------------------

TEST_F(TeamProjectWorkTest, EachNewlyAssignedPostIsAnnouncedOncePerRun)
{
    storeProject({TeamMember(QStringLiteral("anna@firma.de"), QString(), TeamRole::owner, MemberStatus::joined)});
    const TeamPost berg = storePost(QStringLiteral("Berg"), TeamPostStatus::assigned);
    TeamPost see = storePost(QStringLiteral("See"), TeamPostStatus::assigned);
    see.due = workNow.addDays(3);
    // storePost() has already written the post without a due date; storing it again replaces that
    // version.
    graph.addFile(layout.postFile(see.id).toStdString(), kelvast::team::codec::encode(see).toStdString());
    TeamPost other = storePost(QStringLiteral("Fremd"), TeamPostStatus::assigned);
    // Assigned to someone else, so it must appear neither among the notices nor among Anna's new
    // posts.
    other.assignee = QStringLiteral("chef@firma.de");
    graph.addFile(layout.postFile(other.id).toStdString(), kelvast::team::codec::encode(other).toStdString());

    const std::unique_ptr<TeamService> team = make({connection});
    ASSERT_TRUE(refreshed(*team));
    ASSERT_TRUE(refreshed(*team));
    const QString title = QStringLiteral("Neu für dich in Alpen");
    // Two refreshes ran, yet each post is listed once. A due date adds the weekday and date to the
    // text, and the post for Chef is absent.
    EXPECT_EQ(notices.notices,
              (QList<std::pair<QString, QString>>{
                  {title, QStringLiteral("„Berg“ wartet auf dich.")},
                  {title,
                   QStringLiteral("„See“ wartet auf dich, fällig ")
                       + kelvast::GermanFormat::weekdayDayMonth(*see.due, QTimeZone::systemTimeZone()) + u'.'}}))
        << notices.notices.size();
    // Announcing a post does not mark it as seen; both stay new until markSeen() is called.
    EXPECT_EQ(team->newlyAssigned(connection).size(), 2);

    // After a look at the project, a post assigned before it is not new.
    team->markSeen(connection.id);
    // The look is taken at workNow and both posts were assigned a day earlier, so neither is new
    // any more.
    EXPECT_TRUE(team->newlyAssigned(connection).isEmpty());
    // A new service has no memory of what was announced before. Silence after its refresh can
    // therefore only come from the stored record of the last look.
    const std::unique_ptr<TeamService> restarted = make({connection});
    notices.notices.clear();
    ASSERT_TRUE(refreshed(*restarted));
    EXPECT_TRUE(notices.notices.isEmpty());
    // With an address given, the question is asked for that member instead; Chef's post was also
    // assigned before the last look.
    EXPECT_TRUE(restarted->newlyAssigned(connection, QStringLiteral("chef@firma.de")).isEmpty());
}

TEST_F(TeamProjectWorkTest, AnUnreadableSeenRecordAnnouncesEveryAssignment)
{
    storeProject({TeamMember(QStringLiteral("anna@firma.de"), QString(), TeamRole::owner, MemberStatus::joined)});
    storePost(QStringLiteral("Berg"), TeamPostStatus::assigned);
    // A value that cannot be read as the record counts as nothing seen, so the post is announced
    // rather than silently skipped.
    defaults().setString(QStringLiteral("teamSeen"), QStringLiteral("kaputt"));
    const std::unique_ptr<TeamService> team = make({connection});
    ASSERT_TRUE(refreshed(*team));
    ASSERT_EQ(notices.notices.size(), 1);
    EXPECT_EQ(notices.notices.constFirst().second, QStringLiteral("„Berg“ wartet auf dich."));
}

TEST_F(TeamProjectWorkTest, APostTitleReachesTheNoticeUnchangedAndIsEscapedOnceForMarkup)
{
    // A message bus of its own keeps the test away from the desktop's notification service.
    // Without a daemon to start, the test is skipped rather than failed.
    kelvast::testing::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection services = bus.connect(QStringLiteral("services"));
    // The server and the notifier use separate connections, so the notice really travels over the
    // bus as it would between two programs.
    QDBusConnection client = bus.connect(QStringLiteral("client"));
    kelvast::testing::FakeNotificationServer server;
    ASSERT_TRUE(server.offer(services));
    // Replaces the recorder with a notifier that really delivers, because the escaping happens on
    // the way to the server and the recorder would never show it.
    Notifier notifier(std::make_unique<kelvast::platform::Notifications>(client));
    // With the app reported as inactive and no delivery delay, the notice goes out straight away.
    notifier.isActive = [] { return false; };
    notifier.deliveryDelayMs = 0;
    Notifier::setShared(&notifier);

    storeProject({TeamMember(QStringLiteral("anna@firma.de"), QString(), TeamRole::owner, MemberStatus::joined)});
    storePost(QStringLiteral("<b>x</b> & y"), TeamPostStatus::assigned);
    const std::unique_ptr<TeamService> team = make({connection});
    ASSERT_TRUE(refreshed(*team));
    // The notice arrives through the bus after the refresh has finished, so it has to be waited
    // for.
    ASSERT_TRUE(waitFor([&] { return !server.notified.isEmpty(); }));
    EXPECT_EQ(server.notified.constFirst().summary, QStringLiteral("Neu für dich in Alpen"));
    // Escaping once turns <b> into &lt;b&gt;. Escaping a second time would give &amp;lt;b&amp;gt;
    // and show the entities to the reader.
    EXPECT_EQ(server.notified.constFirst().body, QStringLiteral("„&lt;b&gt;x&lt;/b&gt; &amp; y“ wartet auf dich."));
    // The shared pointer must leave the local notifier before that goes out of scope.
    Notifier::setShared(&notices);
}

// ---- confirming by hand --------------------------------------------------------

TEST_F(TeamProjectWorkTest, ConfirmingByHandPlansAnEditedPostForNowAndPublishesThroughTheRightChannel)
{
    // No connections are needed: confirmPublished() changes the post passed to it, and the checks
    // look at that object.
    const std::unique_ptr<TeamService> team = make();
    const QString me = QStringLiteral("anna@firma.de");

    TeamPost edited = storePost(QStringLiteral("Berg"), TeamPostStatus::edited);
    team->confirmPublished(edited, me, QStringLiteral("Instagram"));
    EXPECT_EQ(edited.status, TeamPostStatus::published);
    // The edited post had no planned time, so it is planned for the current moment and published
    // at the same one.
    EXPECT_EQ(edited.scheduled, workNow);
    EXPECT_EQ(edited.publishedAt, workNow);
    EXPECT_EQ(edited.activity.constLast().what, QStringLiteral("Veröffentlicht über Instagram"));

    TeamPost handed = storePost(QStringLiteral("See"), TeamPostStatus::scheduled);
    // Already due for a minute and handed over 30 seconds ago, so this post needs no planning
    // before it is confirmed.
    handed.scheduled = workNow.addSecs(-60);
    handed.handover =
        kelvast::team::TeamHandover{QStringLiteral("Edits"), QStringLiteral("chef@firma.de"), workNow.addSecs(-30)};
    team->confirmPublished(handed, me, QStringLiteral("Instagram"));
    EXPECT_EQ(handed.status, TeamPostStatus::published);
    // The app the post was handed to takes precedence over the channel passed in, so Edits appears
    // here and not Instagram.
    EXPECT_EQ(handed.activity.constLast().what, QStringLiteral("Veröffentlicht über Edits"));

    // An edited post without platforms cannot be planned: it stays as it was.
    TeamPost bare = storePost(QStringLiteral("Tal"), TeamPostStatus::edited);
    bare.platforms.clear();
    // Kept to show that a failed confirmation leaves no half-made change behind, such as a planned
    // time without a publication.
    const TeamPost before = bare;
    EXPECT_THROW(team->confirmPublished(bare, me, QStringLiteral("Instagram")), kelvast::team::TeamError);
    EXPECT_EQ(bare, before);
    TeamPost assigned = storePost(QStringLiteral("Wald"), TeamPostStatus::assigned);
    // Confirming works from edited or scheduled; a post that is merely assigned has no finished
    // work to publish and is refused.
    EXPECT_THROW(team->confirmPublished(assigned, me, QStringLiteral("Instagram")), kelvast::team::TeamError);
}

} // namespace quorvel::testing
