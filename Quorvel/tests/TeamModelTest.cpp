// The team service as the running model builds it: the personal OneDrive
// signed in against a fake Microsoft Graph, a team connection stored from an
// earlier start, and the polling started as the main window does. The
// project's posts arrive in the team state and the assignment look-ups see
// them.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/AppServices.h"
#include "Quorvel/AppModel/MakerServices.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "testsupport/FakeGraph.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "team/ProjectLayout.h"
#include "tasks/Assignment.h"
#include "team/TeamPost.h"

#include <memory>

namespace quorvel::testing {

namespace detail_teammodeltest {

using kelvast::test::FakeGraph;

// A fixed instant, 15 January 2027 08:00 UTC, used for sharing and assigning the post and as the
// base of the token's expiry. It has no fraction of a second, so comparing the stored post with
// the loaded one does not hinge on sub-second precision.
const QDateTime sharedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

/// Real services, but no disks are scanned and the personal OneDrive
/// talks to the fake Graph with tokens only this test knows.
class TeamModelServices : public AppServices {
public:
    // Keeps only a reference, so the graph must outlive this object. The test declares the graph
    // first, which means it is destroyed last.
    explicit TeamModelServices(const FakeGraph& graph) : m_graph(graph) {}

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override { return std::make_unique<ReadyLibrary>(); }
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override
    {
        kelvast::OneDriveService::Setup setup;
        setup.defaults = &kelvast::platform::Defaults::standard();
        // The access token expires ten years after sharedAt, in January 2037. Until then it counts
        // as unexpired by date, which matters because the check at the end of the test accepts no
        // bearer token but token-1.
        setup.tokenStore = std::make_shared<kelvast::InMemoryTokenStore>(
            kelvast::OAuthTokens{QStringLiteral("token-1"), QStringLiteral("erneuern"), sharedAt.addYears(10)});
        setup.http = kelvast::test::ownClient();
        setup.graphBaseURL = m_graph.baseURL();
        return std::make_unique<kelvast::OneDriveService>(std::move(setup));
    }

private:
    const FakeGraph& m_graph;
};

} // namespace detail_teammodeltest

using namespace detail_teammodeltest;

// Adds nothing to KeychainAppTest; it only gives these tests a suite name of their own.
class TeamModelTest : public KeychainAppTest {};

TEST_F(TeamModelTest, AStoredConnectionIsLoadedByPollingAndSeenByTheAssignmentLookUps)
{
    FakeGraph graph;
    // Answers only targets that begin with "/me?", since rfind with position 0 can match nowhere
    // but at the start. A target such as "/me/drive" gets nullopt and is left to the fake's own
    // handling. The mixed case in the mail address is deliberate input for the lower-case
    // comparison further down.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.rfind("/me?", 0) == 0)
            return FakeGraph::Answer::json(200, R"({"displayName":"Ich","mail":"Ich@Privat.DE"})");
        return std::nullopt;
    });
    const kelvast::team::ProjectLayout layout(QStringLiteral("Team/Alpen"));
    const kelvast::team::TeamProject project(
        QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt,
        {kelvast::team::TeamMember(QStringLiteral("ich@privat.de"), QStringLiteral("Ich"),
                                   kelvast::team::TeamRole::owner, kelvast::team::MemberStatus::joined)});
    graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(project).toStdString());
    kelvast::team::TeamPost post = kelvast::team::TeamPost::share(
        project.id, QStringLiteral("Gipfel"), kelvast::PostFormat::reel, {kelvast::team::TeamPlatform::instagram},
        {QStringLiteral("a.jpg")}, QStringLiteral("Gipfel"), QStringLiteral("ich@privat.de"), sharedAt, QString(),
        std::nullopt);
    // The assignment has to come before the post is encoded below, because the file holds the post
    // as it was at that moment. Without it the look-up for posts assigned to me would have nothing
    // to find.
    post.assign(kelvast::team::TeamMember(QStringLiteral("ich@privat.de"), QStringLiteral("Ich"),
                                          kelvast::team::TeamRole::owner, kelvast::team::MemberStatus::joined),
                std::nullopt, QStringLiteral("ich@privat.de"), sharedAt);
    graph.addFile(layout.postFile(post.id).toStdString(), kelvast::team::codec::encode(post).toStdString());

    // The root comes from the same layout that placed the project and post files, so the
    // connection points at the folder that holds them.
    const kelvast::team::TeamConnection connection{QUuid::createUuid(),
                                                   QStringLiteral("default"),
                                                   kelvast::DriveLocation::personal(),
                                                   QStringLiteral("OneDrive"),
                                                   layout.root(),
                                                   QStringLiteral("Alpen"),
                                                   std::nullopt};
    // Must be stored before the model is built: the test expects the connection right after
    // construction, without waiting.
    defaults().setData(QStringLiteral("teamConnections"), kelvast::team::encodeTeamConnections({connection}));
    defaults().setString(MakerServices::graphBaseKey(), graph.baseURL());

    TeamModelServices services(graph);
    {
        // The model gets a plain pointer and the services stay owned by the test. The inner block
        // ends the model's life before that of the services and the graph.
        AppModel model(&services);
        TeamService& team = model.team();
        ASSERT_EQ(team.connections(), QList<kelvast::team::TeamConnection>{connection});
        // A connection that is known but not yet polled has no state, so callers must expect null
        // here.
        EXPECT_EQ(team.state(connection), nullptr);

        team.startPolling();
        // Waits for the refreshed time and not just for a state object. The null check is needed
        // because the first calls may come before any state exists, and the assertion guards the
        // dereferences that follow.
        ASSERT_TRUE(waitFor([&] {
            const auto state = team.state(connection);
            return state && state->refreshed.has_value();
        }));
        const auto state = team.state(connection);
        EXPECT_EQ(state->project, project);
        // Compares whole posts, so the assignment must survive encoding, loading and decoding too.
        EXPECT_EQ(state->posts, QList<kelvast::team::TeamPost>{post});
        EXPECT_EQ(state->lastError, std::nullopt);

        // The OneDrive account became the primary team account, and the
        // assignment look-ups find the post assigned to me.
        ASSERT_TRUE(waitFor([&] { return team.accounts().primary().has_value(); }));
        EXPECT_EQ(team.accounts().primary()->email, QStringLiteral("ich@privat.de"));
        const QList<AssignmentService::TeamPostPair> mine = model.assignments().teamPosts();
        // Stops the test on an empty list, where calling front() would be undefined.
        ASSERT_EQ(mine.size(), 1);
        EXPECT_EQ(mine.front().first, connection);
        EXPECT_EQ(mine.front().second.id, post.id);
        // The assignment has a fresh id and only teamPostID ties it to the post, so a hit shows
        // that the look-up goes by that field.
        kelvast::tasks::Assignment shared;
        shared.id = QUuid::createUuid();
        shared.teamPostID = post.id;
        ASSERT_TRUE(team.teamPost(shared).has_value());
        EXPECT_EQ(team.teamPost(shared)->second.title, QStringLiteral("Gipfel"));
        // Only the one token of the personal sign-in went to Graph.
        for (const FakeGraph::Request& request : graph.requests()) {
            // Requests marked as transfers are left out of the token check; a failure prints the
            // target of the request concerned.
            if (!request.transfer) {
                EXPECT_EQ(request.header("Authorization"), "Bearer token-1") << request.target;
            }
        }
    }
}

} // namespace quorvel::testing
