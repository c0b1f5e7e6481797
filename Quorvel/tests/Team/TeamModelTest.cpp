// The team service as the running model builds it: the personal OneDrive
// signed in against a fake Microsoft Graph, a team connection stored from an
// earlier start, and the polling started as the main window does. The
// project's posts arrive in the team state and the assignment look-ups see
// them.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/AppServices.h"
#include "Quorvel/AppModel/MakerServices.h"

#include "Quorvel/Notifier/Notifier.h"

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/GraphTeamServices.h"
#include "core/Json.h"
#include "tasks/Assignment.h"
#include "team/ProjectLayout.h"
#include "team/TeamPost.h"
#include "testsupport/FakeGraph.h"

#include <memory>

namespace quorvel::testing {

namespace detail_teammodeltest {

using kelvast::test::FakeGraph;

// The instant is 15 January 2027, 08:00:00 UTC. It is fixed and has no fraction of a second, so
// the times in the post put on the fake drive can equal those read back.
const QDateTime sharedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

/// Keeps the team notices it is asked for.
class TeamModelNoticeRecorder : public Notifier {
public:
    // The base class needs a Notifications object of its own; only the team notice is overridden
    // here.
    TeamModelNoticeRecorder() : Notifier(std::make_unique<kelvast::platform::Notifications>()) {}
    // Title and body are joined into one string, so a single list comparison checks the texts,
    // their number and their order.
    void postTeamNotice(const QString& title, const QString& body) override { notices << title + " | " + body; }
    QStringList notices;
};

} // namespace detail_teammodeltest

using namespace detail_teammodeltest;

class TeamModelTest : public KeychainAppTest {};

TEST_F(TeamModelTest, AStoredConnectionIsLoadedByPollingAndSeenByTheAssignmentLookUps)
{
    // Declared first, so it is destroyed last: the services below refer to it.
    FakeGraph graph;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // "/me?$select=mail" would be answered here, while "/me/drive" gets nullopt and is left to the
    // fake's own handling.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.rfind("/me?", 0) == 0)
            return FakeGraph::Answer::json(200, R"({"displayName":"Ich","mail":"Ich@Privat.DE"})");
        return std::nullopt;
    });
    // The connection below takes its root from the same layout, so the service looks for the files
    // where the test puts them.
    const kelvast::team::ProjectLayout layout(QStringLiteral("Team/Alpen"));
    const kelvast::team::TeamProject project(
        QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt,
        {kelvast::team::TeamMember(QStringLiteral("ich@privat.de"), QStringLiteral("Ich"),
                                   kelvast::team::TeamRole::owner, kelvast::team::MemberStatus::joined)});
    // The project is written with the codec of the team library, so the comparison with the loaded
    // state also covers the way through encoding and decoding.
    graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(project).toStdString());
    kelvast::team::TeamPost post = kelvast::team::TeamPost::share(
        project.id, QStringLiteral("Gipfel"), kelvast::PostFormat::reel, {kelvast::team::TeamPlatform::instagram},
        {QStringLiteral("a.jpg")}, QStringLiteral("Gipfel"), QStringLiteral("ich@privat.de"), sharedAt, QString(),
        std::nullopt);
    // Assigning has to precede the encoding below. The file on the drive is a snapshot, and a
    // later change to the post would appear only in the expected value.
    post.assign(kelvast::team::TeamMember(QStringLiteral("ich@privat.de"), QStringLiteral("Ich"),
                                          kelvast::team::TeamRole::owner, kelvast::team::MemberStatus::joined),
                std::nullopt, QStringLiteral("ich@privat.de"), sharedAt);
    graph.addFile(layout.postFile(post.id).toStdString(), kelvast::team::codec::encode(post).toStdString());

    const kelvast::team::TeamConnection connection{QUuid::createUuid(),
                                                   QStringLiteral("default"),
                                                   kelvast::DriveLocation::personal(),
                                                   QStringLiteral("OneDrive"),
                                                   layout.root(),
                                                   QStringLiteral("Alpen"),
                                                   std::nullopt};
    // Stored before the model is built, because the connections are expected straight after
    // construction, without any waiting.
    defaults().setData(QStringLiteral("teamConnections"), kelvast::team::encodeTeamConnections({connection}));
    // Sends the Graph calls to the fake instead of the public service.
    defaults().setString(MakerServices::graphBaseKey(), graph.baseURL());

    // The model receives only a pointer to the services, so they have to outlive it; the inner
    // block ends the model first.
    GraphTeamServices services(graph);
    {
        AppModel model(&services);
        TeamService& team = model.team();
        ASSERT_EQ(team.connections(), QList<kelvast::team::TeamConnection>{connection});
        // Loading the connection does not load the project: there is no state until a refresh has
        // run.
        EXPECT_EQ(team.state(connection), nullptr);

        // The sign-in is restored in the background. Polling is started only afterwards, so that
        // the first pass finds an account.
        ASSERT_TRUE(waitFor([&] { return model.oneDrive().isConnected(); }));
        team.startPolling();
        // The state may still be null on early tries, hence the null test before its refresh time
        // is read.
        ASSERT_TRUE(waitFor([&] {
            const auto state = team.state(connection);
            return state && state->refreshed.has_value();
        }));
        const auto state = team.state(connection);
        // Whole values are compared, so a field lost on the way through the drive would fail here
        // too.
        EXPECT_EQ(state->project, project);
        EXPECT_EQ(state->posts, QList<kelvast::team::TeamPost>{post});
        EXPECT_EQ(state->lastError, std::nullopt);

        // The OneDrive account became the primary team account, and the
        // assignment look-ups find the post assigned to me.
        ASSERT_TRUE(waitFor([&] { return team.accounts().primary().has_value(); }));
        EXPECT_EQ(team.accounts().primary()->email, QStringLiteral("ich@privat.de"));
        const QList<AssignmentService::TeamPostPair> mine = model.assignments().teamPosts();
        // An assertion rather than an expectation, since front() on an empty list is undefined.
        ASSERT_EQ(mine.size(), 1);
        EXPECT_EQ(mine.front().first, connection);
        EXPECT_EQ(mine.front().second.id, post.id);
        // This assignment is not stored anywhere. Its teamPostID is the only link to the post,
        // which shows that the look-up works from that id.
        kelvast::tasks::Assignment shared;
        shared.id = QUuid::createUuid();
        shared.teamPostID = post.id;
        // The optional has to hold a value before the next line dereferences it.
        ASSERT_TRUE(team.teamPost(shared).has_value());
        EXPECT_EQ(team.teamPost(shared)->second.title, QStringLiteral("Gipfel"));
        // Only the one token of the personal sign-in went to Graph.
        for (const FakeGraph::Request& request : graph.requests()) {
            // Requests marked as transfers are left out; the others must carry the token of the
            // personal sign-in.
            if (!request.transfer) {
                EXPECT_EQ(request.header("Authorization"), "Bearer token-1") << request.target;
            }
        }
    }
}

TEST_F(TeamModelTest, PollingAnnouncesANewlyAssignedPostAndHandsADuePostToEditsOnce)
{
    FakeGraph graph;
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.rfind("/me?", 0) == 0)
            return FakeGraph::Answer::json(200, R"({"displayName":"Ich","mail":"Ich@Privat.DE"})");
        return std::nullopt;
    });
    const kelvast::team::ProjectLayout layout(QStringLiteral("Team/Alpen"));
    // The same member shares, is assigned, edits and plans both posts, so the posts differ only in
    // their times and progress.
    const kelvast::team::TeamMember me(QStringLiteral("ich@privat.de"), QStringLiteral("Ich"),
                                       kelvast::team::TeamRole::owner, kelvast::team::MemberStatus::joined);
    const kelvast::team::TeamProject project(QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt, {me});
    graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(project).toStdString());
    // Times are relative to the real clock, as this test gives the model none of its own. Seen
    // from now, "See" is assigned 60 minutes ago, the project was last looked at 30 minutes ago,
    // and "Gipfel" is assigned 10 minutes ago.
    const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Newly assigned to me.
    kelvast::team::TeamPost gipfel = kelvast::team::TeamPost::share(
        project.id, QStringLiteral("Gipfel"), kelvast::PostFormat::reel, {kelvast::team::TeamPlatform::instagram},
        {QStringLiteral("a.jpg")}, QStringLiteral("Gipfel"), me.email, earlier, QString(), std::nullopt);
    // 3000 seconds after the start lies beyond the last look at 1800, so this assignment counts as
    // new.
    gipfel.assign(me, std::nullopt, me.email, earlier.addSecs(3000));
    graph.addFile(layout.postFile(gipfel.id).toStdString(), kelvast::team::codec::encode(gipfel).toStdString());
    // Edited, planned a minute ago, its file in the folder of edited files.
    kelvast::team::TeamPost see = kelvast::team::TeamPost::share(
        project.id, QStringLiteral("See"), kelvast::PostFormat::reel, {kelvast::team::TeamPlatform::instagram},
        {QStringLiteral("a.jpg")}, QStringLiteral("See"), me.email, earlier, QString(), std::nullopt);
    // Assigned to me before I last looked at the project: nothing new.
    see.assign(me, std::nullopt, me.email, earlier);
    // The recorded path leaves out the project root. It has to name the same file that is added to
    // the edited folder below, or the hand-off would have nothing to fetch.
    see.recordEdited({QStringLiteral("02 Bearbeitet/See/see.jpg")}, me.email, earlier);
    // A planned time 60 seconds in the past makes the post due in the very first pass.
    see.schedule(QDateTime::currentDateTimeUtc().addSecs(-60), see.platforms, me.email, earlier);
    // Encoded only after the last change, so the drive holds the post as assigned, edited and
    // planned.
    graph.addFile(layout.postFile(see.id).toStdString(), kelvast::team::codec::encode(see).toStdString());
    graph.addFile((layout.editedFolder(see.folder) + QStringLiteral("/see.jpg")).toStdString(), "fertiges Bild");

    const kelvast::team::TeamConnection connection{QUuid::createUuid(),
                                                   QStringLiteral("default"),
                                                   kelvast::DriveLocation::personal(),
                                                   QStringLiteral("OneDrive"),
                                                   layout.root(),
                                                   QStringLiteral("Alpen"),
                                                   std::nullopt};
    defaults().setData(QStringLiteral("teamConnections"), kelvast::team::encodeTeamConnections({connection}));
    defaults().setString(MakerServices::graphBaseKey(), graph.baseURL());
    // The marks are kept by connection id, as seconds since 1970, so the key has to be the id of
    // the connection stored above.
    defaults().setDictionary(
        QStringLiteral("teamSeen"),
        QVariantMap{{kelvast::json::uuidText(connection.id), kelvast::json::secondsSince1970(earlier.addSecs(1800))}});

    TeamModelNoticeRecorder notices;
    // Set before the model exists, so that no team notice can slip past the recorder.
    Notifier::setShared(&notices);
    // A failed ASSERT leaves the test early, so the reset sits in a destructor. Being declared
    // after the recorder, the guard runs before the recorder is destroyed, and the shared pointer
    // is not left dangling.
    struct SharedNotifierBack {
        ~SharedNotifierBack() { Notifier::setShared(nullptr); }
    } back;
    GraphTeamServices services(graph);
    {
        AppModel model(&services);
        // The unchecked cast relies on the services above supplying a ReadyLibrary. The library is
        // given its folder before polling starts.
        static_cast<ReadyLibrary&>(model.library()).ready(tempPath(QStringLiteral("Bibliothek")), 1);
        TeamService& team = model.team();
        QList<QStringList> handedToEdits;
        // Stands in for the real hand-off and has to be set before polling. It notes the title
        // first and the files after it, then answers with a finished future so the pass can go on
        // at once.
        team.handOffToEdits = [&handedToEdits](const QStringList& files, const QString& title,
                                               const std::optional<QString>&) {
            handedToEdits.append(QStringList{title} + files);
            return QtFuture::makeReadyFuture(QString());
        };

        // The personal OneDrive's account is read back in the background; a
        // pass that began before it would find nobody signed in and wait a
        // whole polling pause for the next.
        ASSERT_TRUE(waitFor([&] { return model.oneDrive().isConnected(); }));
        team.startPolling();
        // On a timeout the notices received so far are printed, which tells which of the two is
        // absent.
        ASSERT_TRUE(waitFor([&] { return notices.notices.size() >= 2; })) << notices.notices.join(u'\n').toStdString();
        // The condition never holds, so this simply lets 200 milliseconds pass. A surplus notice
        // or a second hand-off arriving in that time would fail the exact checks below.
        waitFor([] { return false; }, 200);
        // The new post and the hand-off are told by two answers of the
        // drive, which may come in either order.
        QStringList told = notices.notices;
        told.sort();
        QStringList expected{QStringLiteral("Neu für dich in Alpen | „Gipfel“ wartet auf dich."),
                             QStringLiteral("„See“ ist dran | Dateien und Text liegen in Edits. Nach dem Posten in "
                                            "Quorvel bestätigen.")};
        // Both lists are sorted by the same rule, so the comparison does not depend on the order
        // of arrival.
        expected.sort();
        EXPECT_EQ(told, expected);
        ASSERT_EQ(handedToEdits.size(), 1);
        EXPECT_EQ(handedToEdits.constFirst().constFirst(), QStringLiteral("See"));
        // Two entries mean the title and exactly one file; index 1 may be read only once this
        // holds.
        ASSERT_EQ(handedToEdits.constFirst().size(), 2);
        // The file handed over lies in a folder named "Bearbeitet", not in the drive's "02
        // Bearbeitet/See", so Edits gets a path other than the recorded one.
        EXPECT_TRUE(handedToEdits.constFirst().at(1).endsWith(QStringLiteral("/Bearbeitet/see.jpg")))
            << handedToEdits.constFirst().at(1).toStdString();
        // The refresh after the run shows the hand-over in the project's state.
        ASSERT_TRUE(waitFor([&] {
            // The state is asked for anew on each try, so that a later refresh is noticed.
            const auto state = team.state(connection);
            for (const kelvast::team::TeamPost& post : state->posts)
                if (post.id == see.id)
                    return post.handover.has_value();
            return false;
        }));
        // The assignments of the team project were reloaded by the pass.
        EXPECT_TRUE(model.assignments().readScopes().contains(AssignmentScope::team(connection.id)));
    }
}

} // namespace quorvel::testing
