// The team service against a fake Microsoft Graph on 127.0.0.1: its Graph
// clients with the account's keychain tokens, the reads of a project into
// its state, the collapsing of refreshes, the look-ups over what was read,
// and the web sign-in of a team account against a fake identity endpoint.

#include "Quorvel/Team/EditsTeamPublisher.h"
#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TeamUIError.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "core/Json.h"
#include "platform/Keychain.h"
#include "platform/WebAuthSession.h"
#include "team/ProjectLayout.h"
#include "team/TeamPost.h"
#include "testsupport/FakeGraph.h"
#include "testsupport/TestHelpers.h"

#include <QFile>
#include <QPromise>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace quorvel::testing {

namespace detail_teamrefreshtest {

using kelvast::team::TeamConnection;
using kelvast::team::TeamPost;
using kelvast::test::FakeGraph;

// Fixed instant that the fixture's clock, the posts and the token expiry are all based on, so a
// test can expect an exact `refreshed` value, such as this one plus 60 seconds.
const QDateTime refreshNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

/// Holds requests: the n-th one that arrives waits until n are released.
class Gates {
public:
    // Blocks the calling thread until its number is released. With release(1) in force the first
    // arrival sees 1 >= 1 and goes on, while the second sees 1 >= 2 and sleeps until release(2) or
    // openAll().
    void pass()
    {
        std::unique_lock lock(m_mutex);
        // The number is taken under the lock, so two requests arriving together can't get the same
        // one.
        const int mine = ++m_arrived;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_released >= mine; });
    }
    // Sets the highest number that may pass; it doesn't add to the earlier one. release(1)
    // followed by release(2) lets two requests through in total, not three.
    void release(int upTo)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = upTo;
        }
        // Notified after the inner scope has given up the mutex, so a woken thread can take it
        // straight away. All waiters have to wake, because each one compares its own number.
        m_changed.notify_all();
    }
    // A limit far above the number of requests a test makes and still within int, so later
    // arrivals pass as well. They are still counted: arrived() goes on from where it was.
    void openAll() { release(1 << 30); }
    int arrived() const
    {
        const std::lock_guard lock(m_mutex);
        return m_arrived;
    }

private:
    // Mutable so that arrived() can lock it although it is const.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
    int m_released = 0;
};

/// The personal OneDrive with a signed-in account the test names.
class NamedOneDrive : public kelvast::OneDriveService {
public:
    using kelvast::OneDriveService::setAccount;
};

} // namespace detail_teamrefreshtest

using namespace detail_teamrefreshtest;

// Fixture with one project on the fake Graph, one signed-in work account and one connection
// joining the two. A test puts files on the fake, builds a service with make(), and compares what
// the service then holds with the values the helpers returned.
class TeamRefreshTest : public KeychainAppTest {
protected:
    void SetUp() override
    {
        KeychainAppTest::SetUp();
        // The sign-in's browser is replaced by the test's `browser` function. While that is unset
        // the page counts as opened but nobody answers it. The lambda holds `this`, so TearDown
        // has to put the earlier browser back before the fixture goes.
        m_browserBefore = kelvast::platform::WebAuthSession::setBrowser([this](const QString& url) {
            ++pagesOpened;
            return browser ? browser(url) : true;
        });
        storeAccount();

        // The stored account has Anna's address, and Anna is only an editor here. The role and the
        // right to invite that the tests expect follow from this list.
        project = kelvast::team::TeamProject(
            QUuid::createUuid(), QStringLiteral("Alpen"), std::nullopt,
            {kelvast::team::TeamMember(QStringLiteral("chef@firma.de"), QStringLiteral("Chef"),
                                       kelvast::team::TeamRole::owner, kelvast::team::MemberStatus::joined),
             kelvast::team::TeamMember(QStringLiteral("anna@firma.de"), QStringLiteral("Anna"),
                                       kelvast::team::TeamRole::editor, kelvast::team::MemberStatus::joined)});
        // Written with the same codec and layout the team code uses, so a state read back can be
        // compared with `project` as a whole.
        graph.addFile(layout.projectFile().toStdString(), kelvast::team::codec::encode(project).toStdString());
        // The account id has to match the one storeAccount() lists, and the folder the one the
        // project file was put in; otherwise a refresh finds no tokens or no project.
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
        // The gates open first: a test that stopped at a failed ASSERT may have left a request
        // thread waiting in pass(), and shutting down the fake could then hang on it.
        gates.openAll();
        // Drops the interceptor, which may hold `this`, while the fixture is still whole.
        graph.setIntercept({});
        kelvast::platform::WebAuthSession::setBrowser(m_browserBefore);
        KeychainAppTest::TearDown();
    }

    /// The work account "account-1" listed, with tokens the fake Graph takes.
    void storeAccount()
    {
        kelvast::CloudAccountList list;
        list.accounts = {kelvast::CloudAccount(QStringLiteral("account-1"), QStringLiteral("Anna"),
                                               QStringLiteral("anna@firma.de"), kelvast::CloudAccountKind::work)};
        defaults().setData(QStringLiteral("teamAccounts"), list.encode());
        // Valid for a day on the fixture's clock, far longer than the 120 seconds by which a test
        // moves that clock at most.
        accountTokens()->save(
            kelvast::OAuthTokens{QStringLiteral("token-1"), QStringLiteral("erneuern"), refreshNow.addDays(1)});
    }
    // Opens the keychain entry of account-1 under the application's own scope, so a test sees the
    // same tokens as the service, including their removal on signing out.
    static std::shared_ptr<kelvast::TokenStore> accountTokens()
    {
        return kelvast::keychainScope::tokenStore(MakerServices::keychainScope(), QStringLiteral("account-1"));
    }

    // Builds a service whose clock, Graph address, HTTP client and identity endpoint all come from
    // the test. `personal` is handed over by reference and has to outlive the service.
    std::unique_ptr<TeamService> make(kelvast::OneDriveService& personal)
    {
        TeamService::Environment environment;
        // Reads the field at each call instead of copying it, so a test can move the clock after
        // the service has been built.
        environment.now = [this] { return now; };
        environment.primaryTokens = std::make_shared<kelvast::InMemoryTokenStore>();
        environment.graphBase = [this] { return graph.baseURL(); };
        environment.http = kelvast::test::ownClient();
        // Takes the fake provider's configuration but keeps the scopes the service asks for, which
        // lets a test find them again in the authorize address.
        environment.oauth = [this](const QStringList& scopes) {
            kelvast::OAuthConfiguration configuration = identity.configuration();
            configuration.scopes = scopes;
            return configuration;
        };
        auto team = std::make_unique<TeamService>(personal, environment);
        team->setConnections({connection});
        return team;
    }
    // Uses the fixture's own OneDrive, which was built without a token store and so has no token
    // manager to offer for the "default" account.
    std::unique_ptr<TeamService> make() { return make(oneDrive); }

    // Puts the post on the fake Graph only. A service learns of it through a refresh, or through
    // applyLocally() when the test plays the computer that saved it.
    TeamPost addPost(const QString& title)
    {
        const TeamPost post = TeamPost::share(
            project.id, title, kelvast::PostFormat::reel, {kelvast::team::TeamPlatform::instagram},
            {QStringLiteral("a.jpg")}, title, QStringLiteral("chef@firma.de"), refreshNow, QString(), std::nullopt);
        graph.addFile(layout.postFile(post.id).toStdString(), kelvast::team::codec::encode(post).toStdString());
        return post;
    }

    /// Holds the requests whose target contains `part` at the gates.
    void holdRequests(const std::string& part)
    {
        // `part` is captured by value because the interceptor outlives this call. Returning
        // nullopt after the wait lets the fake give its usual answer, so a held request is only
        // late and not changed.
        graph.setIntercept([this, part](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
            if (request.method == "GET" && request.target.find(part) != std::string::npos)
                gates.pass();
            return std::nullopt;
        });
    }
    // Counts the GET requests the fake has recorded for a target; the tests use the reads of
    // project.json as the number of loads.
    int reads(const std::string& part) const { return int(graph.requests("GET", part).size()); }

    static QStringList titles(const QList<TeamPost>& posts)
    {
        QStringList result;
        for (const TeamPost& post : posts)
            result.append(post.title);
        return result;
    }
    // Gives an empty state when the service has none yet, so a test can poll it before the first
    // load has finished without dereferencing an empty optional.
    kelvast::team::TeamProjectState stateOf(const TeamService& team) const
    {
        const auto state = team.state(connection);
        return state ? *state : kelvast::team::TeamProjectState{};
    }
    // False means the future was still unfinished when waitFor gave up, so callers wrap this in
    // ASSERT_TRUE before they look at the state.
    bool settle(const QFuture<void>& future)
    {
        return waitFor([&] { return future.isFinished(); });
    }

    /// The authorize page answered: its redirect goes to the link router.
    bool followAuthorize(const QString& url, const std::function<QString(QString)>& changeLocation = {})
    {
        const QString origin = QString::fromStdString(identity.server.origin());
        // An address that isn't the fake provider's is refused, which the sign-in sees as a
        // browser that could not be opened.
        if (!url.startsWith(origin))
            return false;
        // Plays the person's browser: it requests the path and query behind the origin. The client
        // doesn't follow redirects by default, so the 302 and its Location can be read here.
        const auto answer = httplib::Client(identity.server.origin()).Get(url.mid(origin.size()).toStdString());
        if (!answer || answer->status != 302)
            return false;
        QString location = QString::fromStdString(answer->get_header_value("Location"));
        // Lets a test alter the redirect before it is delivered, for example to swap the state or
        // turn the code into an error.
        if (changeLocation)
            location = changeLocation(location);
        // Queued, not called directly: the redirect arrives only after the browser function has
        // returned, as it would from a real browser. The address is copied into the lambda because
        // this function has ended by then.
        QMetaObject::invokeMethod(
            qApp, [location] { kelvast::platform::WebAuthSession::route(location); }, Qt::QueuedConnection);
        return true;
    }
    /// Graph's answer about the signed-in person.
    void answerMe(const std::string& body)
    {
        graph.setIntercept([body](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
            // rfind with position 0 tests for a prefix: "/me?..." matches, while "/me/drive..."
            // goes on to the fake's usual answer.
            if (request.target.rfind("/me?", 0) == 0)
                return FakeGraph::Answer::json(200, body);
            return std::nullopt;
        });
    }

    // Declared before `graph` and therefore destroyed after it, so a request still inside pass()
    // doesn't lose its mutex while the fake is shutting down.
    Gates gates;
    FakeGraph graph;
    kelvast::test::FakeProvider identity;
    kelvast::team::ProjectLayout layout{QStringLiteral("Team/Alpen")};
    kelvast::team::TeamProject project;
    TeamConnection connection;
    NamedOneDrive oneDrive;
    // Changed only between settled refreshes, since the service reads it through the lambda in
    // make().
    QDateTime now = refreshNow;
    // What the person does with the sign-in page. False means that no browser could be opened;
    // true alone leaves the sign-in waiting for a redirect.
    std::function<bool(const QString&)> browser;
    int pagesOpened = 0;

private:
    kelvast::platform::WebAuthSession::Browser m_browserBefore;
};

TEST_F(TeamRefreshTest, ARefreshReadsTheProjectAndItsPostsIntoTheState)
{
    const TeamPost berg = addPost(QStringLiteral("Berg"));
    const TeamPost see = addPost(QStringLiteral("See"));
    const std::unique_ptr<TeamService> team = make();
    // Set up before the refresh so that it catches every signal of the load; the single one
    // expected below means the project and both posts appear in one step.
    QSignalSpy states(team.get(), &TeamService::statesChanged);
    ASSERT_TRUE(settle(team->refresh(connection)));

    const kelvast::team::TeamProjectState state = stateOf(*team);
    EXPECT_EQ(state.project, project);
    EXPECT_EQ(state.posts, (QList<TeamPost>{berg, see}));
    EXPECT_EQ(state.problems, QStringList{});
    EXPECT_EQ(state.lastError, std::nullopt);
    EXPECT_EQ(state.refreshed, refreshNow);
    EXPECT_EQ(states.count(), 1);
    // Every request carried the account's own token.
    for (const FakeGraph::Request& request : graph.requests()) {
        // Transfer requests are left out of this check; all others must have the bearer token of
        // the connection's account.
        if (!request.transfer) {
            EXPECT_EQ(request.header("Authorization"), "Bearer token-1") << request.target;
        }
    }

    // The look-ups answer from it: my role, and may I invite.
    EXPECT_EQ(team->member(QStringLiteral("anna@firma.de"), connection)->role, kelvast::team::TeamRole::editor);
    EXPECT_FALSE(team->mayInvite(connection));
    // Without an address there is nobody to look up, and the answer is empty instead of some
    // default member.
    EXPECT_EQ(team->member(std::nullopt, connection), std::nullopt);
}

// Proves with held requests that three refreshes during a load cost one more load and not three.
// Each load reads project.json once, so the number of arrivals at the gates is the number of
// loads.
TEST_F(TeamRefreshTest, RefreshesThatArriveDuringALoadCollapseIntoOneMore)
{
    addPost(QStringLiteral("Berg"));
    const std::unique_ptr<TeamService> team = make();
    holdRequests("project.json");
    const QFuture<void> first = team->refresh(connection);
    // Waits until the first load is held at its project file; only then do the next three calls
    // surely arrive during a load.
    ASSERT_TRUE(waitFor([&] { return gates.arrived() == 1; }));
    const QList<QFuture<void>> later{team->refresh(connection), team->refresh(connection), team->refresh(connection)};

    gates.release(1);
    // These three settle although the second load can't end before release(2). A finished future
    // from a refresh that came during a load therefore doesn't say that the state is already up to
    // date; only the first caller's does.
    for (const QFuture<void>& waiting : later)
        ASSERT_TRUE(settle(waiting));
    // One further load follows, and the first caller waits for it.
    ASSERT_TRUE(waitFor([&] { return gates.arrived() == 2; }));
    EXPECT_FALSE(first.isFinished());
    gates.release(2);
    ASSERT_TRUE(settle(first));
    // Gives a third load, had one been queued by mistake, the chance to start before the arrivals
    // are counted again.
    QCoreApplication::processEvents();
    EXPECT_EQ(gates.arrived(), 2);
    EXPECT_EQ(titles(stateOf(*team).posts), QStringList{QStringLiteral("Berg")});

    // Nothing runs any more: the next refresh loads once.
    gates.openAll();
    ASSERT_TRUE(settle(team->refresh(connection)));
    EXPECT_EQ(gates.arrived(), 3);
}

TEST_F(TeamRefreshTest, APostSavedHereDuringALoadDropsThatLoadAndLoadsAgain)
{
    const TeamPost berg = addPost(QStringLiteral("Berg"));
    const std::unique_ptr<TeamService> team = make();
    // The load has listed the posts and reads the one there was.
    holdRequests(layout.postFile(berg.id).section(QLatin1Char('/'), -1).toStdString());
    const QFuture<void> refreshing = team->refresh(connection);
    ASSERT_TRUE(waitFor([&] { return gates.arrived() == 1; }));

    // Meanwhile this computer saves a new post and shows it at once.
    const TeamPost mine = addPost(QStringLiteral("Mein Post"));
    // No load has finished yet, so the state consists of this post alone. That is what the held
    // load would overwrite if its result were still accepted.
    team->applyLocally(mine, connection.id);
    EXPECT_EQ(titles(stateOf(*team).posts), QStringList{QStringLiteral("Mein Post")});
    // Opens for good instead of releasing one: the repeated load reads the same post file again
    // and would otherwise be held as number 2.
    gates.openAll();
    ASSERT_TRUE(settle(refreshing));

    // The older read never replaced the local post; the second read has both.
    EXPECT_EQ(reads("project.json"), 2);
    EXPECT_EQ(titles(stateOf(*team).posts), (QStringList{QStringLiteral("Berg"), QStringLiteral("Mein Post")}));
    EXPECT_EQ(stateOf(*team).refreshed, refreshNow);
}

// Each case first loads successfully, then breaks one thing and refreshes again. The error must
// appear while project, posts and the time of the last success stay as they were.
TEST_F(TeamRefreshTest, AFailedReadKeepsWhatWasKnownAndSaysWhy)
{
    const TeamPost berg = addPost(QStringLiteral("Berg"));
    struct Case {
        const char* name;
        /// Breaks something; gives the connection to refresh then.
        std::function<TeamConnection(TeamService&)> arrange;
        /// Exact sentence; empty: any sentence but the signed-out one.
        QString error;
    } cases[]{
        {"account signed out",
         [this](TeamService& team) {
             team.signOut(QStringLiteral("account-1"));
             // Waits for the tokens to be gone, since the refresh that follows must not find them
             // any more. EXPECT and not ASSERT, because a fatal assertion can't be used in a
             // function that returns a value.
             EXPECT_TRUE(waitFor([] { return !accountTokens()->load(); }));
             return connection;
         },
         QStringLiteral("Das Konto ist nicht angemeldet.")},
        {"account never listed",
         [this](TeamService& team) {
             // Only the account changes and the connection's id stays the same, so stateOf(),
             // which asks with the original connection, still finds the state loaded before.
             TeamConnection other = connection;
             other.accountID = QStringLiteral("account-unbekannt");
             team.setConnections({other});
             return other;
         },
         QStringLiteral("Das Konto ist nicht angemeldet.")},
        {"project file unreadable",
         [this](TeamService&) {
             graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
                 if (request.target.find("project.json") != std::string::npos)
                     return FakeGraph::Answer::error(500, "generalException");
                 return std::nullopt;
             });
             return connection;
         },
         QString()},
        {"token refused",
         [this](TeamService&) {
             // From here on the fake refuses token-1, although the account is listed and its
             // tokens haven't expired by the clock.
             graph.setValidToken("ein-anderes");
             return connection;
         },
         QString()},
    };
    for (const Case& c : cases) {
        // Takes back whatever the previous case broke, before the new service makes its first
        // load.
        graph.setIntercept({});
        graph.setValidToken("token-1");
        storeAccount();
        const std::unique_ptr<TeamService> team = make();
        ASSERT_TRUE(settle(team->refresh(connection))) << c.name;
        const kelvast::team::TeamProjectState before = stateOf(*team);
        ASSERT_EQ(before.posts, QList<TeamPost>{berg}) << c.name;

        // The clock moves on so that a failed refresh that stamped the state would show:
        // `refreshed` would then be 60 seconds later than the expected refreshNow.
        now = refreshNow.addSecs(60);
        const TeamConnection refreshed = c.arrange(*team);
        ASSERT_TRUE(settle(team->refresh(refreshed))) << c.name;
        const kelvast::team::TeamProjectState after = stateOf(*team);
        ASSERT_TRUE(after.lastError.has_value()) << c.name;
        // An empty expectation still rules out two things: an error without text, and a server
        // failure being reported as a missing sign-in.
        if (c.error.isEmpty()) {
            EXPECT_FALSE(after.lastError->isEmpty()) << c.name;
            EXPECT_NE(*after.lastError, QStringLiteral("Das Konto ist nicht angemeldet.")) << c.name;
        } else {
            EXPECT_EQ(*after.lastError, c.error) << c.name;
        }
        EXPECT_EQ(after.project, before.project) << c.name;
        EXPECT_EQ(after.posts, before.posts) << c.name;
        EXPECT_EQ(after.refreshed, refreshNow) << c.name;
        now = refreshNow;
    }
    // A refresh that succeeds again clears the sentence.
    graph.setValidToken("token-1");
    storeAccount();
    // Set before this service's first load, so here the error stands in a state that has never
    // been read: there is a sentence but no time of refresh.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.find("project.json") != std::string::npos)
            return FakeGraph::Answer::error(503, "serviceNotAvailable");
        return std::nullopt;
    });
    const std::unique_ptr<TeamService> team = make();
    ASSERT_TRUE(settle(team->refresh(connection)));
    ASSERT_TRUE(stateOf(*team).lastError.has_value());
    EXPECT_EQ(stateOf(*team).refreshed, std::nullopt);
    graph.setIntercept({});
    // Two minutes later, so the time expected below can only come from this successful load.
    now = refreshNow.addSecs(120);
    ASSERT_TRUE(settle(team->refresh(connection)));
    EXPECT_EQ(stateOf(*team).lastError, std::nullopt);
    EXPECT_EQ(stateOf(*team).posts, QList<TeamPost>{berg});
    EXPECT_EQ(stateOf(*team).refreshed, refreshNow.addSecs(120));
}

TEST_F(TeamRefreshTest, UndecodablePostFilesAreListedAsProblems)
{
    const TeamPost berg = addPost(QStringLiteral("Berg"));
    // Lies in the posts folder and is listed like a post but can't be decoded. The load still
    // succeeds: the other post arrives, `lastError` stays empty, and the problem is given as the
    // bare file name.
    graph.addFile((layout.postsFolder() + QStringLiteral("/kaputt.json")).toStdString(), "{nicht json");
    const std::unique_ptr<TeamService> team = make();
    ASSERT_TRUE(settle(team->refresh(connection)));
    EXPECT_EQ(stateOf(*team).posts, QList<TeamPost>{berg});
    EXPECT_EQ(stateOf(*team).problems, QStringList{QStringLiteral("kaputt.json")});
    EXPECT_EQ(stateOf(*team).lastError, std::nullopt);
}

TEST_F(TeamRefreshTest, ClientsAreBuiltPerCallWithTheAccountsTokens)
{
    const std::unique_ptr<TeamService> team = make();
    const auto client = team->oneDriveClient(QStringLiteral("account-1"), kelvast::DriveLocation::drive("b!x"));
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->baseURL(), graph.baseURL());
    // 10 MiB, which is 32 times 320 KiB; Graph wants the pieces of an upload session to be
    // multiples of 320 KiB, so another value here has to keep to that.
    EXPECT_EQ(client->uploadChunkSize(), 10485760);
    EXPECT_EQ(client->drive(), kelvast::DriveLocation::drive("b!x"));
    // Compares pointers. `client` is still alive, so the second call can't return an equal address
    // by chance.
    EXPECT_NE(team->oneDriveClient(QStringLiteral("account-1"), kelvast::DriveLocation::personal()), client);
    // One token manager per account and launch; none for an unlisted one,
    // and the personal OneDrive's for "default" even though it is not listed.
    EXPECT_EQ(team->tokenProvider(QStringLiteral("account-1")), team->tokenProvider(QStringLiteral("account-1")));
    EXPECT_EQ(team->tokenProvider(QStringLiteral("account-2")), nullptr);
    EXPECT_EQ(team->oneDriveClient(QStringLiteral("account-2"), kelvast::DriveLocation::personal()), nullptr);
    EXPECT_EQ(team->repository(TeamConnection{QUuid::createUuid(),
                                              QStringLiteral("account-2"),
                                              kelvast::DriveLocation::personal(),
                                              {},
                                              {},
                                              {},
                                              std::nullopt}),
              nullptr);

    // Unlike the fixture's OneDrive this one has a token store and hence a token manager, which
    // the service has to pass on unchanged.
    kelvast::OneDriveService::Setup setup;
    setup.tokenStore = std::make_shared<kelvast::InMemoryTokenStore>();
    setup.http = kelvast::test::ownClient();
    setup.graphBaseURL = graph.baseURL();
    kelvast::OneDriveService personal(setup);
    const std::unique_ptr<TeamService> withPersonal = make(personal);
    // Needed for the next comparison to mean anything: two null pointers would be equal too.
    ASSERT_NE(personal.tokenManager(), nullptr);
    EXPECT_EQ(withPersonal->tokenProvider(QStringLiteral("default")), personal.tokenManager());
    EXPECT_EQ(team->tokenProvider(QStringLiteral("default")), nullptr);
}

TEST_F(TeamRefreshTest, LookUpsByReferenceAddressAndAccountName)
{
    const TeamPost berg = addPost(QStringLiteral("Berg am Morgen"));
    const std::unique_ptr<TeamService> team = make();
    // Two projects with a post of the same title but different ids, so the id found shows which
    // connection answered.
    TeamConnection second = connection;
    second.id = QUuid::createUuid();
    second.projectName = QStringLiteral("Messe");
    TeamPost copy = berg;
    copy.id = QUuid::createUuid();
    // The order counts: a title found in both projects belongs to the connection that comes first.
    team->setConnections({connection, second});
    // The second connection gets its state from this call alone. Only the first is refreshed, so
    // the copy can't be replaced by what the fake has.
    team->applyLocally(copy, second.id);
    ASSERT_TRUE(settle(team->refresh(connection)));

    const QString lowerID = berg.id.toString(QUuid::WithoutBraces).toLower();
    struct Case {
        const char* name;
        QString reference;
        std::optional<QString> project;
        std::optional<QUuid> found;
    } cases[]{
        {"id in lower case", lowerID, std::nullopt, berg.id},
        {"id with a project in other case", lowerID, QStringLiteral("aLPEN"), berg.id},
        {"id in another project", lowerID, QStringLiteral("Messe"), std::nullopt},
        {"title ignoring case, first connection first", QStringLiteral("BERG AM MORGEN"), std::nullopt, berg.id},
        {"title in the second project", QStringLiteral("berg am morgen"), QStringLiteral("messe"), copy.id},
        {"nothing", QStringLiteral("Tal"), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // The result is a pair whose second part is the post; comparing ids is enough, since berg
        // and the copy differ in theirs.
        const auto found = team->teamPost(c.reference, c.project);
        EXPECT_EQ(found ? std::optional(found->second.id) : std::nullopt, c.found) << c.name;
    }

    // My address for "default" falls back to the OneDrive account's, lower-cased.
    TeamConnection primary = connection;
    primary.accountID = QStringLiteral("default");
    EXPECT_EQ(team->myEmail(primary), std::nullopt);
    EXPECT_EQ(team->accountName(primary), QString());
    // Set after the service was built and still seen by it, so the service asks the OneDrive each
    // time and keeps no copy from its start.
    oneDrive.setAccount(kelvast::OneDriveAccount{QStringLiteral("Ich"), QStringLiteral("Ich@Privat.DE")});
    EXPECT_EQ(team->myEmail(primary), QStringLiteral("ich@privat.de"));
    EXPECT_EQ(team->accountName(primary), QStringLiteral("Ich"));
    EXPECT_EQ(team->accountName(connection), QStringLiteral("Anna"));

    // Disconnecting an unknown id saves the list unchanged.
    defaults().remove(QStringLiteral("teamConnections"));
    team->disconnect(QUuid::createUuid());
    EXPECT_EQ(kelvast::team::decodeTeamConnections(*defaults().data(QStringLiteral("teamConnections"))),
              (QList<TeamConnection>{connection, second}));
}

// Starting twice must not double the work: one read of project.json is expected although
// startPolling() was called two times.
TEST_F(TeamRefreshTest, PollingLoadsEveryConnectionAtOnce)
{
    addPost(QStringLiteral("Berg"));
    const std::unique_ptr<TeamService> team = make();
    team->startPolling();
    team->startPolling();
    ASSERT_TRUE(waitFor([&] { return stateOf(*team).refreshed.has_value(); }));
    EXPECT_EQ(titles(stateOf(*team).posts), QStringList{QStringLiteral("Berg")});
    // Lets a second pass, if the second start had queued one, send its request before the reads
    // are counted.
    QCoreApplication::processEvents();
    // One pass; the next one waits its minute.
    EXPECT_EQ(reads("project.json"), 1);
}

// Follows a sign-in from the authorize page to the keychain, then signs the same address in again
// to show that it updates the entry instead of adding one.
TEST_F(TeamRefreshTest, SigningInAddsTheAccountAndKeepsItsTokensInTheKeychain)
{
    answerMe(R"({"displayName":"Bernd","mail":"Bernd@Firma.DE","userPrincipalName":"bernd@firma.onmicrosoft.com"})");
    identity.exchangeAccessToken = "token-neu";
    QString opened;
    browser = [&](const QString& url) {
        opened = url;
        return followAuthorize(url);
    };
    const std::unique_ptr<TeamService> team = make();
    QStringList order;
    // Notes the call and then the number of accounts stored at that moment. "told -" followed by
    // "2" proves both that there was one call, without an id, and that the list had been written
    // by then.
    team->onAccountsChange = [&](const std::optional<QString>& id) {
        order.append(QStringLiteral("told ") + id.value_or(QStringLiteral("-")));
        // The list is stored before anybody is told.
        const auto stored = kelvast::CloudAccountList::decode(*defaults().data(QStringLiteral("teamAccounts")));
        order.append(QString::number(stored.accounts.size()));
    };
    team->startSignIn(kelvast::CloudAccountKind::work);
    // A second start while one is running is ignored; the single opened page below is the proof.
    team->startSignIn(kelvast::CloudAccountKind::work);
    EXPECT_TRUE(team->isSigningIn());
    ASSERT_TRUE(waitFor([&] { return !team->isSigningIn(); }));
    EXPECT_EQ(pagesOpened, 1);
    // The account chooser has to be asked for, or a browser already signed in could go on with
    // that account without asking.
    EXPECT_TRUE(opened.endsWith(QStringLiteral("&prompt=select_account"))) << opened.toStdString();
    EXPECT_TRUE(opened.contains(QStringLiteral("Sites.Read.All")));

    EXPECT_EQ(team->signInError(), std::nullopt);
    ASSERT_EQ(team->accounts().accounts.size(), 2);
    // The new account is appended, so it comes behind account-1 from the fixture.
    const kelvast::CloudAccount added = team->accounts().accounts.at(1);
    EXPECT_TRUE(added.id.startsWith(QStringLiteral("account-")));
    EXPECT_EQ(added.email, QStringLiteral("bernd@firma.de"));
    EXPECT_EQ(added.kind, kelvast::CloudAccountKind::work);
    EXPECT_EQ(order, (QStringList{QStringLiteral("told -"), QStringLiteral("2")}));
    EXPECT_EQ(team->message(), QStringLiteral("Bernd (bernd@firma.de) ist angemeldet."));
    const auto stored = kelvast::keychainScope::tokenStore(MakerServices::keychainScope(), added.id)->load();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->accessToken, QStringLiteral("token-neu"));
    // No token reaches the stored settings.
    EXPECT_FALSE(QFile(defaults().filePath()).exists() && [&] {
        QFile file(defaults().filePath());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("token-neu");
    }());

    // The same address again, in a private account: one entry, renamed.
    answerMe(R"({"displayName":"Bernd B.","userPrincipalName":"BERND@firma.de"})");
    identity.exchangeAccessToken = "token-zwei";
    team->startSignIn(kelvast::CloudAccountKind::personal);
    ASSERT_TRUE(waitFor([&] { return !team->isSigningIn(); }));
    ASSERT_EQ(team->accounts().accounts.size(), 2);
    EXPECT_EQ(team->accounts().accounts.at(1).id, added.id);
    EXPECT_EQ(team->accounts().accounts.at(1).displayName, QStringLiteral("Bernd B."));
    EXPECT_EQ(team->accounts().accounts.at(1).kind, kelvast::CloudAccountKind::personal);
    EXPECT_EQ(kelvast::keychainScope::tokenStore(MakerServices::keychainScope(), added.id)->load()->accessToken,
              QStringLiteral("token-zwei"));
}

// Runs sign-ins that end without an account. In each case the stored list must stay the same byte
// for byte and nobody may be told.
TEST_F(TeamRefreshTest, AFailedSignInSaysWhyAndChangesNoAccount)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        /// Empty: no sentence at all.
        QString errorStart;
        /// The account stays in the list held in memory.
        bool listedInMemory;
    } cases[]{
        {"cancelled", [this] { browser = [](const QString&) { return true; }; }, QString(), false},
        {"browser missing", [this] { browser = [](const QString&) { return false; }; },
         QStringLiteral("Anmeldung nicht möglich: Der Browser konnte nicht geöffnet werden."), false},
        {"link of another state, then cancelled",
         [this] {
             browser = [this](const QString& url) {
                 return followAuthorize(url, [](QString location) {
                     // Such a link never reaches this sign-in; it waits on.
                     const qsizetype state = location.indexOf(QStringLiteral("&state="));
                     return location.left(state) + QStringLiteral("&state=fremd");
                 });
             };
         },
         QString(), false},
        {"error reply",
         [this] {
             browser = [this](const QString& url) {
                 return followAuthorize(url, [](QString location) {
                     // Only the code is replaced and the state stays, so unlike the case above
                     // this reply does reach the waiting sign-in and ends it.
                     return location.replace(QRegularExpression(QStringLiteral("code=[^&]*")),
                                             QStringLiteral("error=access_denied"));
                 });
             };
         },
         QStringLiteral("Anmeldung fehlgeschlagen: "), false},
        {"no address",
         [this] {
             // The person has neither `mail` nor `userPrincipalName`, so the sign-in fails only
             // after the tokens have been fetched.
             answerMe(R"({"displayName":"Niemand"})");
             browser = [this](const QString& url) { return followAuthorize(url); };
         },
         QStringLiteral("Anmeldung fehlgeschlagen: "), false},
        {"keychain refuses",
         [this] {
             answerMe(R"({"displayName":"Bernd","mail":"bernd@firma.de"})");
             browser = [this](const QString& url) { return followAuthorize(url); };
             // The writing of the new tokens fails at a point where the account is already in the
             // list in memory. That is why this case alone expects two accounts there, while the
             // stored list still has one.
             keychain->failWith(kelvast::platform::InMemorySecretStore::Operation::write, -25308);
         },
         QStringLiteral("Anmeldung fehlgeschlagen: "), true},
    };
    for (const Case& c : cases) {
        graph.setIntercept({});
        const QByteArray storedBefore = *defaults().data(QStringLiteral("teamAccounts"));
        const std::unique_ptr<TeamService> team = make();
        int told = 0;
        team->onAccountsChange = [&](const std::optional<QString>&) { ++told; };
        // Has to come before startSignIn(), which needs the browser and the answers to be in
        // place.
        c.arrange();
        team->startSignIn(kelvast::CloudAccountKind::work);
        // The case's name steers the test: only names containing "cancelled" take this branch, so
        // renaming such a case would leave it waiting for an end that doesn't come.
        if (QString::fromUtf8(c.name).contains(QStringLiteral("cancelled"))) {
            // Up to 20 rounds of at most 10 ms each, enough for a queued redirect to be routed.
            // The sign-in must still be waiting afterwards.
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_TRUE(team->isSigningIn()) << c.name;
            team->cancelSignIn();
        }
        ASSERT_TRUE(waitFor([&] { return !team->isSigningIn(); })) << c.name;
        // Cancelling is no failure, so no sentence is left behind.
        if (c.errorStart.isEmpty()) {
            EXPECT_EQ(team->signInError(), std::nullopt) << c.name;
        } else {
            ASSERT_TRUE(team->signInError().has_value()) << c.name;
            EXPECT_TRUE(team->signInError()->startsWith(c.errorStart)) << team->signInError()->toStdString();
            // The prefix alone is not enough: a reason has to follow the colon.
            EXPECT_FALSE(team->signInError()->endsWith(QStringLiteral(": "))) << c.name;
        }
        EXPECT_EQ(team->accounts().accounts.size(), c.listedInMemory ? 2 : 1) << c.name;
        EXPECT_EQ(*defaults().data(QStringLiteral("teamAccounts")), storedBefore) << c.name;
        EXPECT_EQ(told, 0) << c.name;
        EXPECT_EQ(team->message(), std::nullopt) << c.name;
        // Makes the keychain writable again for whatever runs next.
        keychain->failWith(kelvast::platform::InMemorySecretStore::Operation::write, 0);
    }
}

// The publisher is built from two functions, one that gets the files and one that hands them over,
// so it can be tested without a service or the Edits app.
TEST(EditsTeamPublisherTest, HandsTheFilesTitleAndCaptionToEditsAndNeverPosts)
{
    TeamPost post;
    post.title = QStringLiteral("Gipfel");
    post.caption = QStringLiteral("Oben.");
    QStringList handed;
    EditsTeamPublisher publisher(
        [](const TeamPost&, std::stop_token) { return QStringList{QStringLiteral("/tmp/a.jpg")}; },
        [&handed](const QStringList& files, const QString& title, const std::optional<QString>& caption) {
            handed = files;
            handed << title << caption.value_or(QStringLiteral("-"));
        });
    EXPECT_EQ(publisher.channel(), QStringLiteral("Edits"));
    // The result is `handedOver`, so a caller can tell it from a post that has really been
    // published.
    EXPECT_EQ(publisher.publish(post, {}), kelvast::team::PublishResult::handedOver);
    EXPECT_EQ(handed, (QStringList{QStringLiteral("/tmp/a.jpg"), QStringLiteral("Gipfel"), QStringLiteral("Oben.")}));

    // Files that cannot be had: nothing goes to Edits, the error is the failure.
    handed.clear();
    EditsTeamPublisher failing(
        [](const TeamPost&, std::stop_token) -> QStringList {
            throw kelvast::TeamUIError(QStringLiteral("Keine Dateien."));
        },
        [&handed](const QStringList& files, const QString&, const std::optional<QString>&) { handed = files; });
    // The error from fetching the files passes through publish() unchanged, with its type, so the
    // caller can show its text.
    EXPECT_THROW(failing.publish(post, {}), kelvast::TeamUIError);
    EXPECT_EQ(handed, QStringList{});

    // From a publishing thread, the hand-off runs on the GUI thread and is awaited.
    QObject context;
    QThread* ranOn = nullptr;
    // Shared between the hand-off, which starts it and returns its future, and the test, which
    // decides when it finishes.
    auto promise = std::make_shared<QPromise<QString>>();
    const EditsTeamPublisher::HandOff onGui = EditsTeamPublisher::onThreadOf(
        &context, [&ranOn, promise](const QStringList&, const QString&, const std::optional<QString>&) {
            // Written and read on the same thread, so a plain pointer will do; `returned` is set
            // by the publishing thread and has to be atomic.
            ranOn = QThread::currentThread();
            promise->start();
            return promise->future();
        });
    std::atomic<bool> returned = false;
    std::thread publishing([&] {
        onGui({}, QStringLiteral("Gipfel"), std::nullopt);
        returned = true;
    });
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return ranOn != nullptr; }));
    EXPECT_EQ(ranOn, QThread::currentThread());
    QCoreApplication::processEvents();
    // The hand-off has run but its future is unfinished, so the publishing thread must still be
    // inside onGui(). Only finish() below lets it return.
    EXPECT_FALSE(returned);
    promise->addResult(QStringLiteral("Übergeben."));
    promise->finish();
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return returned.load(); }));
    publishing.join();
}

} // namespace quorvel::testing
