// The OneDrive connection service against the fake Graph and a fake token
// endpoint on 127.0.0.1, with tokens in memory, a temporary support folder
// and user defaults: restoring at start, an expired sign-in, the chosen
// folder, the snapshot file, the move queue, sign-out with a keychain that
// refuses, and the browser sign-in through the link router.

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/RetryingHTTPClient.h"
#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"
#include "platform/Defaults.h"
#include "platform/WebAuthSession.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace kelvast {

using platform::WebAuthSession;
using testing::waitFor;

namespace detail_OneDriveServiceTest {

// The service's clock stands still here: setup() hands it in as now, and tokens() lets a token
// expire 3600 seconds later. A stored token therefore has an hour left however long a test runs,
// and no refresh comes from expiry.
const QDateTime startTime = test::utc(1'800'000'000);

/// Tokens in memory whose removal can be refused, as a locked keychain would.
class RefusingTokenStore : public TokenStore {
public:
    explicit RefusingTokenStore(std::optional<OAuthTokens> tokens) : m_tokens(std::move(tokens)) {}
    std::optional<OAuthTokens> load() const override
    {
        const std::lock_guard lock(m_mutex);
        return m_tokens;
    }
    void save(const OAuthTokens& tokens) override
    {
        const std::lock_guard lock(m_mutex);
        m_tokens = tokens;
    }
    // Throws before the reset, so after a refused removal load() still returns the tokens. The
    // sign-out test depends on that order.
    void remove() override
    {
        const std::lock_guard lock(m_mutex);
        if (refuses)
            throw std::runtime_error("keychain locked");
        m_tokens.reset();
    }
    // Tests flip this without taking the mutex. Being atomic, it can be changed while remove()
    // runs on another thread without a data race.
    std::atomic<bool> refuses = false;

private:
    // Mutable so that the const load() can lock it too.
    mutable std::mutex m_mutex;
    std::optional<OAuthTokens> m_tokens;
};

// Fixture whose state outlives the services made in a test. A restart is played by building a
// second service over the same folder, defaults and token store, so whatever the second one knows
// must have come from one of these.
class OneDriveServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept in the temporary folder, so a test neither reads nor changes real user settings.
        defaults = std::make_unique<platform::Defaults>(folder.filePath(QStringLiteral("defaults.json")));
        // Records the address and reports success instead of opening a browser. The hook belongs
        // to WebAuthSession and not to a service, and it captures this fixture, so the earlier one
        // is kept and put back in TearDown().
        m_browserBefore = WebAuthSession::setBrowser([this](const QString& url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // Work still under way ends before the fake servers do.
        QThreadPool::globalInstance()->waitForDone();
        WebAuthSession::setBrowser(m_browserBefore);
    }

    OneDriveService::Setup setup()
    {
        OneDriveService::Setup setup;
        setup.supportFolder = folder.path();
        // Reads the member at the time of the call, so a test that changes mayWrite also reaches a
        // service that is already running.
        setup.mayWrite = [this] { return mayWrite; };
        // A plain pointer: the fixture owns the defaults, and services, being locals of the test
        // bodies, are gone before it.
        setup.defaults = defaults.get();
        setup.oauth = provider.configuration();
        // Shared, not copied: a save or a refused removal is seen by the test and by the next
        // service alike.
        setup.tokenStore = store;
        // Waits between attempts are skipped.
        setup.http = std::make_shared<RetryingHTTPClient>(std::make_shared<URLSessionHTTPClient>(session),
                                                          RetryPolicy::standard(),
                                                          [](std::chrono::milliseconds, std::stop_token) {});
        setup.graphBaseURL = graph.baseURL();
        setup.now = [] { return startTime; };
        return setup;
    }

    /// A service with the hooks counted; waits until its start has settled.
    std::unique_ptr<OneDriveService> make()
    {
        // Comes back without running the event loop, so the restore is still open when the caller
        // gets the service. Tests have to wait on connected, signedOut or the state themselves.
        auto service = std::make_unique<OneDriveService>(setup());
        // Set after the constructor has run. The counts are still complete because the hooks fire
        // later, out of the event loop.
        service->onConnected = [this] { ++connected; };
        service->onSignedOut = [this] { ++signedOut; };
        return service;
    }

    static OAuthTokens tokens(const QString& access)
    {
        return {access, QStringLiteral("refresh-1"), startTime.addSecs(3600)};
    }

    QString file(const QString& name) const { return folder.filePath(name); }

    // Declared first and so destroyed last among these members: the defaults, whose file lies in
    // this folder, go before it.
    QTemporaryDir folder;
    test::FakeGraph graph;
    test::FakeProvider provider;
    std::shared_ptr<HTTPSession> session = std::make_shared<HTTPSession>();
    std::unique_ptr<platform::Defaults> defaults;
    // Starts out signed in. A test that wants to begin without a sign-in has to call
    // store->remove() before make().
    std::shared_ptr<RefusingTokenStore> store = std::make_shared<RefusingTokenStore>(tokens(QStringLiteral("token-1")));
    bool mayWrite = true;
    // Counts across every service from make() in one test, not per service. To look at a later
    // service alone, reset it first.
    int connected = 0;
    int signedOut = 0;
    // Addresses given to the browser, oldest first. Tests read the pending state value out of
    // them.
    QStringList opened;

private:
    WebAuthSession::Browser m_browserBefore;
};

} // namespace detail_OneDriveServiceTest

using namespace detail_OneDriveServiceTest;

TEST_F(OneDriveServiceTest, AStoredSignInIsRestoredWithAccountQuotaAndFolders)
{
    graph.addFolder("Reisen");
    graph.addFolder("Kelvast");
    // A file in the root, there to show that rootFolders() leaves files out.
    graph.addFile("notiz.txt", "x");
    const auto service = make();
    // Checked before any events run: a stored token alone does not make the service connected, it
    // first has to be tried.
    EXPECT_EQ(service->state(), OneDriveService::State::signedOut);
    ASSERT_TRUE(waitFor([&] { return connected == 1; }));
    EXPECT_EQ(service->state(), OneDriveService::State::connected);
    ASSERT_TRUE(service->account());
    EXPECT_EQ(service->account()->displayName, QStringLiteral("Mara Sommer"));
    EXPECT_EQ(service->quota(), (DriveQuota{1000, 400, 12}));
    // Sorted by name, as Reisen was added to the fake before Kelvast.
    EXPECT_EQ(service->rootFolders(), QStringList({QStringLiteral("Kelvast"), QStringLiteral("Reisen")}));
    EXPECT_EQ(signedOut, 0);

    // Without stored tokens nothing is restored and Graph is never asked.
    store->remove();
    // Drops the requests of the first service, so the log checked below belongs to the second
    // start.
    graph.clearLog();
    const auto fresh = make();
    QCoreApplication::processEvents();
    // A wait that is meant to fail: the state gets 300 ms to leave signedOut and must not use
    // them.
    EXPECT_FALSE(waitFor([&] { return fresh->state() != OneDriveService::State::signedOut; }, 300));
    EXPECT_TRUE(graph.requests().empty());
}

TEST_F(OneDriveServiceTest, AnAccountRefusedTwiceSignsOutAndIsRememberedAsExpired)
{
    // The refresh gives a new token that Graph refuses as well.
    graph.setValidToken("niemand");
    // Neither token-1 nor token-2 is the one Graph accepts. The way is: token-1 refused, refreshed
    // to token-2, refused again, signed out.
    provider.scriptRefresh({test::LocalServer::Answer::text(
        200, R"({"access_token":"token-2","refresh_token":"refresh-2","expires_in":3600})")});
    // By the clock this token has an hour left, so it is Graph's refusal that sets off the
    // refresh, not its age.
    store->save({QStringLiteral("token-1"), QStringLiteral("refresh-1"), startTime.addSecs(3600)});
    const auto service = make();
    // Attached after construction, yet it misses nothing, because the expiry is found out later in
    // the event loop.
    QSignalSpy expiredChanges(service.get(), &OneDriveService::isExpiredChanged);
    ASSERT_TRUE(waitFor([&] { return signedOut == 1; }));
    EXPECT_EQ(service->state(), OneDriveService::State::signedOut);
    EXPECT_EQ(service->lastError(), QStringLiteral("Die Anmeldung bei OneDrive gilt nicht mehr."));
    EXPECT_TRUE(service->isExpired());
    EXPECT_EQ(expiredChanges.count(), 1);
    EXPECT_FALSE(service->account());
    EXPECT_EQ(connected, 0);
    // The mark lies in the defaults, apart from the tokens. That is what lets the next service
    // know of it.
    EXPECT_EQ(defaults->boolean(QStringLiteral("oneDriveExpired")), true);
    // The service does not remove the tokens itself, and the mark survives a restart.
    EXPECT_TRUE(store->load());
    graph.setValidToken("token-1");
    store->save(tokens(QStringLiteral("token-1")));
    const auto next = make();
    // Read right after construction, before a restore could finish. The mark therefore comes from
    // the defaults, even though the stored token would be accepted again by now.
    EXPECT_TRUE(next->isExpired());
}

TEST_F(OneDriveServiceTest, ChoosingAFolderStoresOnlyItsCleanedPieces)
{
    struct Row {
        QString typed;
        std::optional<QString> chosen;
    };
    // Pieces are split at slashes, trimmed, and dropped when empty. " Reisen//  Sommer 2024 /"
    // gives "Reisen", "", "Sommer 2024" and "", hence "Reisen/Sommer 2024"; the blank inside a
    // name stays. Input with no piece left is no choice at all.
    const QList<Row> rows{
        {QStringLiteral(" Reisen//  Sommer 2024 /"), QStringLiteral("Reisen/Sommer 2024")},
        {QStringLiteral("\tAlpen\t/ Hütten "), QStringLiteral("Alpen/Hütten")},
        {QStringLiteral("/ / \t/"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Row& row : rows) {
        // A new service starts from the stored folder. Without this the third row would find
        // "Alpen/Hütten" from the second and not an empty choice.
        defaults->remove(QStringLiteral("oneDriveFolder"));
        OneDriveService service(setup());
        QSignalSpy changes(&service, &OneDriveService::chosenFolderChanged);
        service.chooseFolder(row.typed);
        EXPECT_EQ(service.chosenFolder(), row.chosen) << row.typed.toStdString();
        EXPECT_EQ(defaults->string(QStringLiteral("oneDriveFolder")), row.chosen) << row.typed.toStdString();
        EXPECT_EQ(changes.count(), row.chosen ? 1 : 0);
        // The same choice again tells nobody.
        service.chooseFolder(row.typed);
        // The raw text still differs from the stored folder, for instance by its double slash. The
        // count stays at 1 only if the comparison is made on the cleaned path.
        EXPECT_EQ(changes.count(), row.chosen ? 1 : 0);
        if (row.chosen) {
            EXPECT_EQ(service.mirrorFolder(), *row.chosen);
        }
    }
    // Written past the service, as an earlier run would have left it.
    defaults->setString(QStringLiteral("oneDriveFolder"), QStringLiteral("Archiv"));
    OneDriveService stored(setup());
    EXPECT_EQ(stored.chosenFolder(), QStringLiteral("Archiv"));
    // A blank choice does not clear the folder; the earlier one stays in force.
    stored.chooseFolder(QStringLiteral("  "));
    EXPECT_EQ(stored.chosenFolder(), QStringLiteral("Archiv"));
}

TEST_F(OneDriveServiceTest, TheSnapshotFileIsReadOncePerRunAndWrittenOnlyUnderTheLock)
{
    graph.addFile("Kelvast/a.jpg", "aaa");
    const auto service = make();
    ASSERT_TRUE(waitFor([&] { return connected == 1; }));

    std::optional<OneDriveService::Result<DriveRefresh>> first;
    service->refreshSnapshot({}, [&](OneDriveService::Result<DriveRefresh> result) { first = std::move(result); });
    ASSERT_TRUE(waitFor([&] { return first.has_value(); }));
    ASSERT_TRUE(first->value);
    // With no earlier snapshot there is nothing to catch up from, so the first refresh has to list
    // the folder in full.
    EXPECT_TRUE(first->value->source.isListed());
    ASSERT_TRUE(QFile::exists(file(QStringLiteral("onedrive-bestand.json"))));

    // Gone from the disk, the snapshot is still known: the next refresh
    // catches up from it instead of reading the file again.
    QFile::remove(file(QStringLiteral("onedrive-bestand.json")));
    // Changed while the service runs: the permission must be asked for again at the write, as an
    // answer kept from the start would still be yes.
    mayWrite = false;
    graph.addFile("Kelvast/b.jpg", "bbb");
    std::optional<OneDriveService::Result<DriveRefresh>> second;
    service->refreshSnapshot({}, [&](OneDriveService::Result<DriveRefresh> result) { second = std::move(result); });
    ASSERT_TRUE(waitFor([&] { return second.has_value(); }));
    ASSERT_TRUE(second->value);
    // Not listed means the snapshot in memory was used. With its file gone, a service that
    // depended on the disk would have had to list again.
    EXPECT_FALSE(second->value->source.isListed());
    // a.jpg comes from the snapshot already held, b.jpg from the changes since.
    EXPECT_EQ(second->value->inventory.inventory.size(), 2);
    // Another instance owns the support folder: nothing is written.
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("onedrive-bestand.json"))));

    service->signOut();
    std::optional<OneDriveService::Result<DriveRefresh>> signedOutResult;
    service->refreshSnapshot({}, [&](OneDriveService::Result<DriveRefresh> result) { signedOutResult = result; });
    // No waiting here: signed out, the callback must have run by the time refreshSnapshot()
    // returns, with an error and without a value.
    ASSERT_TRUE(signedOutResult);
    EXPECT_FALSE(signedOutResult->value);
    EXPECT_TRUE(signedOutResult->error);
}

TEST_F(OneDriveServiceTest, MovesRunOneJobAtATimeAndAFailedJobIsRetriedByTheNextRun)
{
    graph.addFile("Kelvast/Alt/a.jpg", "aaa");
    graph.addFile("Kelvast/Zwei/b.jpg", "bbb");
    const auto service = make();
    ASSERT_TRUE(waitFor([&] { return connected == 1; }));
    const QString queueFile = file(QStringLiteral("onedrive-umzuege.json"));

    // The server refuses every move for now.
    std::atomic<bool> refuse = true;
    // Answers PATCH requests while refuse is set and leaves everything else to the fake. The flag
    // is atomic since the test changes it while the server may be reading it.
    graph.setIntercept([&refuse](const test::FakeGraph::Request& request) -> std::optional<test::FakeGraph::Answer> {
        if (refuse && request.method == "PATCH")
            return test::FakeGraph::Answer::error(500, "generalException");
        return std::nullopt;
    });
    // Queueing also starts a run; the test does not call runRelocations() until later. This job
    // moves a folder, the next one a single file.
    service->queueRelocation({{QStringLiteral("Alt"), QStringLiteral("Neu")}});
    service->queueRelocation({{QStringLiteral("Zwei/b.jpg"), QStringLiteral("Zwei/c.jpg")}});
    ASSERT_EQ(service->relocations().jobs.size(), 2);
    // Both conditions are needed. isRelocating() by itself could be false before the jobs were
    // tried, and a problem on the first job says nothing about the second.
    ASSERT_TRUE(waitFor([&] {
        const auto& jobs = service->relocations().jobs;
        return !service->isRelocating() && jobs[0].problem && jobs[1].problem;
    }));
    // A job with a problem still counts as pending, which is what gives the next run something to
    // retry.
    EXPECT_EQ(service->relocations().pending().size(), 2);
    // The file holds what the service holds, problems included.
    const auto stored = CloudRelocationQueue::load(queueFile, startTime);
    ASSERT_TRUE(stored.value());
    EXPECT_EQ(*stored.value(), service->relocations());

    refuse = false;
    bool ran = false;
    service->runRelocations([&] { ran = true; });
    ASSERT_TRUE(waitFor([&] { return ran; }));
    // Finished jobs leave pending() but stay in the list: jobs still has 2 entries at the end of
    // this test.
    EXPECT_TRUE(service->relocations().pending().isEmpty());
    // The folder was moved as a whole, so a.jpg now lies under Neu although no job names it.
    EXPECT_TRUE(graph.item("Kelvast/Neu/a.jpg"));
    EXPECT_TRUE(graph.item("Kelvast/Zwei/c.jpg"));
    EXPECT_FALSE(graph.item("Kelvast/Alt/a.jpg"));
    const auto after = CloudRelocationQueue::load(queueFile, startTime);
    ASSERT_TRUE(after.value());
    EXPECT_EQ(*after.value(), service->relocations());
    // A fresh start picks the queue up from its file.
    OneDriveService next(setup());
    // Compared without waiting, so the queue must be loaded by the end of the constructor.
    EXPECT_EQ(next.relocations(), service->relocations());

    // Signed out, nothing is queued and no file is touched.
    service->signOut();
    // With the file gone, any write by the call below would show. mayWrite is still true, so the
    // lock cannot be the reason for its absence.
    QFile::remove(queueFile);
    service->queueRelocation({{QStringLiteral("Neu"), QStringLiteral("Wieder")}});
    EXPECT_EQ(service->relocations().jobs.size(), 2);
    EXPECT_FALSE(QFile::exists(queueFile));
}

TEST_F(OneDriveServiceTest, ASignOutWhoseTokenRemovalFailedIsNeverUndoneByTheNextStart)
{
    graph.addFolder("Reisen");
    const auto service = make();
    ASSERT_TRUE(waitFor([&] { return connected == 1; }));
    service->chooseFolder(QStringLiteral("Reisen"));
    store->refuses = true;
    service->signOut();
    // State, hook and account are checked without waiting: the sign-out takes effect at once,
    // whatever becomes of the token removal.
    EXPECT_EQ(service->state(), OneDriveService::State::signedOut);
    EXPECT_EQ(signedOut, 1);
    EXPECT_FALSE(service->account());
    EXPECT_FALSE(service->quota());
    // Folder choice and root folders stay.
    EXPECT_EQ(service->chosenFolder(), QStringLiteral("Reisen"));
    EXPECT_EQ(service->rootFolders(), QStringList({QStringLiteral("Reisen")}));
    QCoreApplication::processEvents();
    // Waited for, since the mark need not be there yet when signOut() returns.
    EXPECT_TRUE(waitFor([&] { return defaults->boolean(QStringLiteral("oneDriveSignOutPending")) == true; }));
    // Makes sure the removal really failed; without tokens the next start would prove nothing.
    ASSERT_TRUE(store->load());

    // The tokens are still there, but the next start does not sign in again.
    connected = 0;
    // Graph would still accept the stored token, so it is the pending mark that has to keep this
    // start from connecting.
    const auto next = make();
    EXPECT_FALSE(waitFor([&] { return next->state() != OneDriveService::State::signedOut; }, 300));
    EXPECT_TRUE(store->load());

    // Once the keychain answers, the start finishes the removal.
    store->refuses = false;
    const auto third = make();
    ASSERT_TRUE(waitFor([&] { return !store->load(); }));
    // A missing mark and one set to false both count as cleared.
    EXPECT_TRUE(waitFor([&] { return !defaults->boolean(QStringLiteral("oneDriveSignOutPending")).value_or(false); }));
    EXPECT_EQ(third->state(), OneDriveService::State::signedOut);
    // Covers the second and third service together, as the count was reset before both.
    EXPECT_EQ(connected, 0);
}

TEST_F(OneDriveServiceTest, SignInThroughTheBrowserConnectsWithoutLoggingTheCode)
{
    // Emptied before make(), so that the start finds nothing to restore and the sign-in has to do
    // the work.
    store->remove();
    // The token the provider hands out for the code, as the store shows below. Connecting
    // therefore proves that the exchange took place.
    graph.setValidToken("access-1");
    const auto service = make();
    QCoreApplication::processEvents();

    // Static because a Qt message handler is a plain function pointer, so the lambda cannot
    // capture. Cleared because a static would keep lines from a repeated run.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { logged.append(message); });
    service->signIn();
    EXPECT_EQ(service->state(), OneDriveService::State::signingIn);
    // A second call during a running sign-in must not open a second browser window; one address is
    // expected below.
    service->signIn();
    ASSERT_EQ(opened.size(), 1);
    // The provider answers the authorize address with the callback link.
    const QString origin = QString::fromStdString(provider.server.origin());
    // The client takes the origin separately, so it is cut off the address. httplib does not
    // follow redirects by default, which leaves the callback link readable in the Location header.
    const auto answer = httplib::Client(provider.server.origin()).Get(opened[0].mid(origin.size()).toStdString());
    ASSERT_TRUE(answer);
    const QString callback = QString::fromStdString(answer->get_header_value("Location"));
    EXPECT_EQ(WebAuthSession::route(callback), WebAuthSession::Routing::delivered);
    ASSERT_TRUE(waitFor([&] { return connected == 1; }));
    qInstallMessageHandler(before);

    EXPECT_EQ(service->state(), OneDriveService::State::connected);
    EXPECT_FALSE(service->lastError());
    EXPECT_FALSE(service->isExpired());
    ASSERT_TRUE(store->load());
    EXPECT_EQ(store->load()->accessToken, QStringLiteral("access-1"));
    for (const QString& line : logged)
        EXPECT_FALSE(line.contains(QStringLiteral("code-"))) << line.toStdString();
}

TEST_F(OneDriveServiceTest, CallbacksThatCarryNoUsableCodeEndTheSignIn)
{
    store->remove();
    struct Row {
        const char* name;
        /// The query after "brevlin://oauth?", with STATE for the pending state.
        QString query;
        // What the router says about the link. A link with a foreign state is dropped before it
        // reaches the service, so the pending sign-in goes on and cannot be ended from outside.
        WebAuthSession::Routing routing;
        OneDriveService::State after;
    };
    const QList<Row> rows{
        {"error", QStringLiteral("error=access_denied&state=STATE"), WebAuthSession::Routing::delivered,
         OneDriveService::State::signedOut},
        {"no code", QStringLiteral("state=STATE"), WebAuthSession::Routing::delivered,
         OneDriveService::State::signedOut},
        {"wrong state", QStringLiteral("code=fremd&state=falsch"), WebAuthSession::Routing::dropped,
         OneDriveService::State::signingIn},
    };
    for (const Row& row : rows) {
        // The list belongs to the fixture; cleared so that opened[0] is the address of this row's
        // sign-in.
        opened.clear();
        const auto service = make();
        QCoreApplication::processEvents();
        service->signIn();
        ASSERT_EQ(opened.size(), 1);
        const auto fields = test::formFields(opened[0].mid(opened[0].indexOf(u'?') + 1).toStdString());
        const QString state = QString::fromStdString(test::fieldOf(fields, "state"));
        // A copy, as the row is const. The replacement is case-sensitive: "state=STATE" becomes
        // "state=" plus the real value, while "state=falsch" stays as it is.
        QString query = row.query;
        query.replace(QStringLiteral("STATE"), state);
        EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://oauth?") + query), row.routing) << row.name;
        // A change of state arrives later and has to be waited for. In the other case nothing may
        // change, so it is enough to run the events and look.
        if (row.after == OneDriveService::State::signedOut) {
            ASSERT_TRUE(waitFor([&] { return service->state() == row.after; })) << row.name;
            ASSERT_TRUE(service->lastError()) << row.name;
            EXPECT_TRUE(service->lastError()->startsWith(QStringLiteral("Anmeldung fehlgeschlagen: "))) << row.name;
        } else {
            QCoreApplication::processEvents();
            EXPECT_EQ(service->state(), row.after) << row.name;
        }
        EXPECT_FALSE(store->load()) << row.name;
    }
    // With no sign-in pending, a sign-in link is dropped.
    EXPECT_EQ(WebAuthSession::route(QStringLiteral("brevlin://oauth?code=x&state=y")),
              WebAuthSession::Routing::dropped);
}

TEST_F(OneDriveServiceTest, ASignInWithoutCallbackEndsSilentlyAfterTenMinutes)
{
    store->remove();
    // Seconds, moved by hand. The lambda holds a reference to this local, so the earlier clock
    // must be back before the test ends.
    double clock = 1000;
    const WebAuthSession::Clock clockBefore = WebAuthSession::setClock([&clock] { return clock; });
    const auto service = make();
    QCoreApplication::processEvents();
    // An earlier failure is cleared by the new attempt and stays cleared.
    service->signIn();
    const auto fields = test::formFields(opened[0].mid(opened[0].indexOf(u'?') + 1).toStdString());
    // The right state but no code: the link is delivered and the attempt fails with an error,
    // which the next attempt has to clear.
    WebAuthSession::route(QStringLiteral("brevlin://oauth?state=")
                          + QString::fromStdString(test::fieldOf(fields, "state")));
    ASSERT_TRUE(waitFor([&] { return service->lastError().has_value(); }));

    service->signIn();
    EXPECT_FALSE(service->lastError());
    // 599 seconds after the start, one short of ten minutes: the attempt is still open. Moving the
    // clock ends nothing by itself, expireOverdue() has to be called.
    clock += 599;
    WebAuthSession::expireOverdue();
    QCoreApplication::processEvents();
    EXPECT_EQ(service->state(), OneDriveService::State::signingIn);
    // Now 601 seconds, past the limit of 600. The exact limit is not tested.
    clock += 2;
    WebAuthSession::expireOverdue();
    ASSERT_TRUE(waitFor([&] { return service->state() == OneDriveService::State::signedOut; }));
    // Unlike a callback without a code, running out of time leaves no message.
    EXPECT_FALSE(service->lastError());
    WebAuthSession::setClock(clockBefore);
}

} // namespace kelvast
