// The team service's polling loop and its unattended publishing: the order
// of one pass, the publishing switch, the quarter of an hour a failed post
// is left alone, what an outcome calls for (notices, a refresh), projects
// connected while a pass runs, and a pause timed on the clock that keeps
// counting through suspend. The refreshes and the publishing runs are
// recorded instead of run; the repository is real (a fake Graph's tokens).

#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/Team/TeamFutures.h"
#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "team/TeamPost.h"
#include "team/TeamPublishRunner.h"
#include "testsupport/FakeGraph.h"
#include "testsupport/TestHelpers.h"

#include <memory>

namespace quorvel::testing {

namespace detail_teampollingtest {

using kelvast::team::PublishOutcome;
using kelvast::team::TeamConnection;
using kelvast::team::TeamPost;

// Where the tests' wall clock starts. UTC keeps the second counts free of time zones and clock
// changes.
const QDateTime tenOClock(QDate(2027, 3, 1), QTime(10, 0, 0), Qt::UTC);

/// Keeps the team notices it is asked for.
class PollingNoticeRecorder : public Notifier {
public:
    // The base class needs its own Notifications object, though the team notices end in the list
    // below.
    PollingNoticeRecorder() : Notifier(std::make_unique<kelvast::platform::Notifications>()) {}
    void postTeamNotice(const QString& title, const QString& body) override { notices << title + " | " + body; }
    QStringList notices;
};

/// What one publishing run was given.
struct PollingRun {
    // The drive folder, which tells the projects apart in the recorded runs.
    QString root;
    QDateTime at;
    // Ids of the posts the service told the run to leave alone, because they failed recently.
    QSet<QUuid> excluding;
    double othersWait = 0;
    QString who;
};

/// A team service whose refreshes and publishing runs are written down;
/// each run answers with the outcome the test gives for the project folder.
class PollingTeam : public TeamService {
public:
    using TeamService::pollOnce;
    using TeamService::TeamService;

    // Loads nothing. The event is noted before onRefresh is called, and the hook runs inside the
    // refresh step, so a test can change the connections in the middle of a pass.
    QFuture<void> refresh(const TeamConnection& connection) override
    {
        events << QStringLiteral("refresh ") + connection.root;
        // Calling an empty std::function throws, so a hook that was not set is passed over.
        if (onRefresh)
            onRefresh(connection);
        return team_futures::finished();
    }
    // Publishes nothing and ignores the publisher. What the service decided is read from the
    // arguments and the runner, and the given outcome then goes back through the service's own
    // handling.
    QFuture<PublishOutcome> runPublishing(std::shared_ptr<const kelvast::team::TeamPublishRunner> runner, QDateTime at,
                                          std::shared_ptr<kelvast::team::TeamPostPublisher>,
                                          QSet<QUuid> excluding) override
    {
        const QString root = runner->repository().layout().root();
        events << QStringLiteral("publish ") + root;
        // Recorded before the outcome function is called, since that function may move the clock
        // or change other state.
        runs.append({root, at, excluding, runner->othersWait(), runner->who()});
        // Without an outcome function the run reports that nothing was due.
        return team_futures::finished(outcome ? outcome(root) : PublishOutcome{});
    }
    // The polling loop reaches this override too, so each pass is counted however it was started.
    // With countPassesOnly the pass ends at once, which leaves just the pause between passes to be
    // tested.
    QFuture<void> pollOnce() override
    {
        ++passes;
        return countPassesOnly ? team_futures::finished() : TeamService::pollOnce();
    }

    // One list for refreshes, reloads and publishing runs, so that their order relative to each
    // other can be compared. The reload entries come from the hook set in make().
    QStringList events;
    QList<PollingRun> runs;
    std::function<void(const TeamConnection&)> onRefresh;
    std::function<PublishOutcome(const QString& root)> outcome;
    int passes = 0;
    bool countPassesOnly = false;
};

// The post belongs to no project and is never assigned or planned. That is enough here, because
// the recorded runs do not look for due posts; the tests put this one into outcomes themselves.
TeamPost pollingPost(const QString& title)
{
    return TeamPost::share(std::nullopt, title, kelvast::PostFormat::reel, {kelvast::team::TeamPlatform::instagram},
                           {QStringLiteral("a.jpg")}, title, QStringLiteral("chef@firma.de"), tenOClock, QString(),
                           std::nullopt);
}

} // namespace detail_teampollingtest

using namespace detail_teampollingtest;

// The account list, the stored token and the connections from project() all use "account-1"; a
// connection with another id finds no account. Tests steer time through now and bootSeconds, which
// the service reads through functions.
class TeamPollingTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        Notifier::setShared(&notices);
        kelvast::CloudAccountList list;
        list.accounts = {kelvast::CloudAccount(QStringLiteral("account-1"), QStringLiteral("Anna"),
                                               QStringLiteral("anna@firma.de"), kelvast::CloudAccountKind::work)};
        // Written before make() builds a service, so the service can find the account.
        defaults().setData(QStringLiteral("teamAccounts"), list.encode());
        // The token expires a day after the start, while the tests move the clock by an hour at
        // most, so it stays valid throughout.
        kelvast::keychainScope::tokenStore(MakerServices::keychainScope(), QStringLiteral("account-1"))
            ->save(kelvast::OAuthTokens{QStringLiteral("token-1"), QStringLiteral("erneuern"), tenOClock.addDays(1)});
    }
    // The shared pointer is cleared while the recorder, a member of the fixture, still exists.
    void TearDown() override
    {
        Notifier::setShared(nullptr);
        KeychainAppTest::TearDown();
    }

    // Each call creates a new id, so two calls with the same name give two different connections.
    // Tests therefore keep the returned value.
    static TeamConnection project(const QString& name)
    {
        return TeamConnection{QUuid::createUuid(),
                              QStringLiteral("account-1"),
                              kelvast::DriveLocation::personal(),
                              QStringLiteral("OneDrive"),
                              QStringLiteral("Team/") + name,
                              name,
                              std::nullopt};
    }
    // The environment's functions capture the fixture, so a changed now or bootSeconds counts from
    // the service's next look, without building a new one.
    std::unique_ptr<PollingTeam> make(const QList<TeamConnection>& connections)
    {
        TeamService::Environment environment;
        environment.now = [this] { return now; };
        // An empty store: the tokens come from "account-1", not from the primary sign-in.
        environment.primaryTokens = std::make_shared<kelvast::InMemoryTokenStore>();
        environment.graphBase = [this] { return graph.baseURL(); };
        environment.http = kelvast::test::ownClient();
        environment.computerName = [] { return std::optional<QString>(QStringLiteral("Atelier")); };
        // Kept apart from now, so a test can move one clock while the other stands still.
        environment.pollingClock = [this] { return bootSeconds; };
        // The pause is checked every 5 milliseconds, so a wait of 100 milliseconds leaves room for
        // many checks.
        environment.pollingCheckMilliseconds = 5;
        auto team = std::make_unique<PollingTeam>(oneDrive, environment);
        team->setConnections(connections);
        // The hook is stored in the team itself, so it holds a plain pointer; an owning one would
        // keep the team alive forever. It looks the id up, so the id has to belong to a connected
        // project.
        team->reloadTeamAssignments = [raw = team.get()](const QUuid& id) {
            raw->events << QStringLiteral("reload ") + raw->connection(id)->root;
            return team_futures::finished();
        };
        return team;
    }
    // Runs one whole pass and waits for its end. False means the wait ran out, which is why
    // callers assert on it.
    bool passed(PollingTeam& team)
    {
        const QFuture<void> pass = team.pollOnce();
        return waitFor([&] { return pass.isFinished(); });
    }
    // Starts the publishing of one project directly, without the refresh and reload steps of a
    // pass.
    bool published(PollingTeam& team, const TeamConnection& connection)
    {
        const QFuture<void> run = team.publishDue(connection);
        return waitFor([&] { return run.isFinished(); });
    }

    kelvast::test::FakeGraph graph;
    kelvast::OneDriveService oneDrive;
    QDateTime now = tenOClock;
    // The starting value is arbitrary; only the difference to a later reading matters.
    double bootSeconds = 1000;
    PollingNoticeRecorder notices;
};

TEST_F(TeamPollingTest, APassRefreshesThenReloadsThenPublishesEveryProjectInTurn)
{
    const TeamConnection a = project(QStringLiteral("A"));
    const TeamConnection b = project(QStringLiteral("B"));
    const std::unique_ptr<PollingTeam> team = make({a, b});
    ASSERT_TRUE(passed(*team));
    // Each step covers all projects before the next step begins, rather than one project being
    // finished before the other.
    EXPECT_EQ(team->events,
              (QStringList{"refresh Team/A", "refresh Team/B", "reload Team/A", "reload Team/B", "publish Team/A",
                           "publish Team/B"}));
    ASSERT_EQ(team->runs.size(), 2);
    EXPECT_EQ(team->runs.at(0).at, tenOClock);
    EXPECT_EQ(team->runs.at(0).othersWait, 600);
    // The address stored in SetUp for the account id that the connection names.
    EXPECT_EQ(team->runs.at(0).who, QStringLiteral("anna@firma.de"));
    EXPECT_TRUE(team->runs.at(0).excluding.isEmpty());

    // A project whose account is gone is refreshed, but nothing is published.
    TeamConnection foreign = project(QStringLiteral("C"));
    // No account with this id is in the stored list.
    foreign.accountID = QStringLiteral("account-x");
    // Replaces the whole list, so A and B no longer take part.
    team->setConnections({foreign});
    team->events.clear();
    ASSERT_TRUE(passed(*team));
    EXPECT_EQ(team->events, (QStringList{"refresh Team/C", "reload Team/C"}));
}

TEST_F(TeamPollingTest, WithThePublishingSwitchOffNothingIsPublishedAndNoFailureNoted)
{
    const TeamConnection a = project(QStringLiteral("A"));
    const std::unique_ptr<PollingTeam> team = make({a});
    const TeamPost failing = pollingPost(QStringLiteral("Berg"));
    // Any run would report a failure, so the empty failure set below also shows that no run took
    // place.
    team->outcome = [&](const QString&) {
        PublishOutcome outcome;
        outcome.failed.append({failing, QStringLiteral("kaputt")});
        return outcome;
    };
    team->setPublishesHere(false);
    ASSERT_TRUE(passed(*team));
    EXPECT_EQ(team->events, (QStringList{"refresh Team/A", "reload Team/A"}));
    EXPECT_TRUE(team->recentPublishFailures().isEmpty());

    // The next pass honours the switch turned on again.
    team->setPublishesHere(true);
    ASSERT_TRUE(passed(*team));
    // With the switch on again, the same outcome function is reached and its failure is noted.
    EXPECT_EQ(team->recentPublishFailures(), QSet<QUuid>{failing.id});
}

TEST_F(TeamPollingTest, APostThatFailedIsLeftOutForAQuarterOfAnHourFromTheEndOfItsRun)
{
    const TeamConnection a = project(QStringLiteral("A"));
    const std::unique_ptr<PollingTeam> team = make({a});
    const TeamPost failing = pollingPost(QStringLiteral("Berg"));
    bool fails = true;
    // The clock moves from 9:59 to 10:00 during the run. Counted from the start, the quarter of an
    // hour would end at 10:14:00 and the row at 10:14:59 would no longer be excluded. Later runs
    // set the clock back to ten as well, so each row sets its own start.
    team->outcome = [&](const QString&) {
        PublishOutcome outcome;
        if (fails)
            outcome.failed.append({failing, QStringLiteral("kaputt")});
        // The run took a minute; the failure counts from its end.
        now = tenOClock;
        return outcome;
    };
    now = tenOClock.addSecs(-60);
    ASSERT_TRUE(published(*team, a));
    // From here on the runs succeed. Another failure would begin a new quarter of an hour and
    // spoil the rows after it.
    fails = false;

    // The limit itself is already free: 899 seconds after the failure the post is still left out,
    // at 900 it is taken again.
    struct Case {
        QDateTime start;
        bool excluded;
    } cases[]{{tenOClock.addSecs(60), true},
              {tenOClock.addSecs(899), true},
              {tenOClock.addSecs(900), false},
              {tenOClock.addSecs(3600), false}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.start.toString(Qt::ISODate).toStdString());
        now = row.start;
        team->runs.clear();
        ASSERT_TRUE(published(*team, a));
        ASSERT_EQ(team->runs.size(), 1);
        // The run is given the time at which it started, not the one the outcome function sets.
        EXPECT_EQ(team->runs.constFirst().at, row.start);
        EXPECT_EQ(team->runs.constFirst().excluding.contains(failing.id), row.excluded);
    }
}

TEST_F(TeamPollingTest, HandedOverPostsAreToldAndAnythingButUnsavedRefreshesTheProject)
{
    const TeamConnection a = project(QStringLiteral("A"));
    const TeamPost berg = pollingPost(QStringLiteral("Berg"));
    const TeamPost see = pollingPost(QStringLiteral("See"));
    // Begins with the separator the recorder puts between title and body.
    const QString handedBody =
        QStringLiteral(" | Dateien und Text liegen in Edits. Nach dem Posten in Quorvel bestätigen.");
    struct Case {
        const char* name;
        // The rows fill the lists in the order published, handed over, failed, unsaved.
        PublishOutcome outcome;
        QStringList notices;
        // Refreshes are counted per run, not per post: two posts handed over still call for one.
        int refreshes;
    } cases[]{
        {"nothing due", {}, {}, 0},
        {"only unsaved", {{}, {}, {}, {berg}}, {}, 0},
        {"two handed over",
         {{}, {berg, see}, {}, {}},
         {QStringLiteral("„Berg“ ist dran") + handedBody, QStringLiteral("„See“ ist dran") + handedBody},
         1},
        {"published", {{berg}, {}, {}, {}}, {}, 1},
        {"failed", {{}, {}, {{see, QStringLiteral("kaputt")}}, {}}, {}, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new team for each row starts with no events. The notices belong to the fixture and
        // have to be cleared by hand.
        const std::unique_ptr<PollingTeam> team = make({a});
        team->outcome = [&](const QString&) { return row.outcome; };
        notices.notices.clear();
        ASSERT_TRUE(published(*team, a));
        EXPECT_EQ(notices.notices, row.notices);
        EXPECT_EQ(team->events.count(QStringLiteral("refresh Team/A")), row.refreshes);
    }
}

TEST_F(TeamPollingTest, AProjectConnectedDuringAPassJoinsFromTheNextStep)
{
    const TeamConnection a = project(QStringLiteral("A"));
    const TeamConnection b = project(QStringLiteral("B"));
    const TeamConnection c = project(QStringLiteral("C"));
    const std::unique_ptr<PollingTeam> team = make({a, b});
    team->onRefresh = [&](const TeamConnection& refreshed) {
        // Only the refresh of A adds the project, so C appears while the refresh step is still
        // under way.
        if (refreshed.id == a.id)
            team->setConnections({a, b, c});
    };
    ASSERT_TRUE(passed(*team));
    // The refresh step keeps the projects it began with, so C is not refreshed in this pass. The
    // reload and publishing steps each take the list as it then stands and include C.
    EXPECT_EQ(team->events,
              (QStringList{"refresh Team/A", "refresh Team/B", "reload Team/A", "reload Team/B", "reload Team/C",
                           "publish Team/A", "publish Team/B", "publish Team/C"}));
}

TEST_F(TeamPollingTest, TheNextPassFollowsSixtySecondsOnTheClockThatCountsThroughSuspend)
{
    const std::unique_ptr<PollingTeam> team = make({});
    team->countPassesOnly = true;
    // The first pass begins within the call, so it is counted without waiting. The second call
    // must start neither another pass nor a second loop.
    team->startPolling();
    team->startPolling();
    EXPECT_EQ(team->passes, 1);
    // The wall clock and the pause's clock stand still: no further pass.
    waitFor([] { return false; }, 150);
    EXPECT_EQ(team->passes, 1);
    // The pause's clock now reads 1059, one second short of the 60 that are due.
    bootSeconds += 59;
    waitFor([] { return false; }, 100);
    EXPECT_EQ(team->passes, 1);
    // A suspend moved only the pause's clock on.
    bootSeconds += 1;
    // At 1060 the pause is over, and the next check starts the second pass.
    ASSERT_TRUE(waitFor([&] { return team->passes == 2; }));
    // A further pass is due only at 1120, so the count has to stay at two.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(team->passes, 2);
    // The wall clock never moved, so the pause cannot have been measured on it.
    EXPECT_EQ(now, tenOClock);
}

} // namespace quorvel::testing
