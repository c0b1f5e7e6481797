// The maker account model with an injected clock against a fake account
// service on 127.0.0.1: restoring and checking the stored session, the
// sign-in flow, the shared token fetch and its cache, late answers for a
// session the model no longer holds, store failures, and account deletion.

#include "KelvastCloud/MorvaneAccountModel.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "testsupport/TestHelpers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

namespace kelvast {

using test::LocalServer;
using Kind = MorvaneAccountError::Kind;

namespace detail_MorvaneAccountModelTest {

// The injected clock stands here unless a test moves it, so margins can be tested to the second:
// the literal 1'800'000'000 is Unix seconds, and the token case with exp "1800003600" is this
// moment plus one hour.
const QDateTime start = test::utc(1'800'000'000);

// The arguments take refreshedAt before expiresAt, but the session's fields come in the opposite
// order, so a positional edit can swap the two dates without a compile error.
MorvaneAccountSession sessionOf(QString user, QString cookie, std::optional<QDateTime> refreshedAt = std::nullopt,
                                std::optional<QDateTime> expiresAt = std::nullopt)
{
    return {QStringLiteral("better-auth.session_token"), std::move(cookie), user,
            user + QStringLiteral("@example.de"),        expiresAt,         refreshedAt};
}

/// A JSON Web Token whose payload is `payload` (base64url, unpadded).
QString jwt(const std::string& payload)
{
    // Header and signature are fixed text whatever the payload. The cache tests still expect these
    // tokens to be kept, so the model goes by the payload's expiry and does not depend on a valid
    // signature.
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.")
        + QString::fromLatin1(QByteArray::fromStdString(payload).toBase64(QByteArray::Base64UrlEncoding
                                                                          | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".c2lnbmF0dXJl");
}
// exp is written as a whole number of seconds; a millisecond part of the time is dropped.
QString jwtExpiringAt(const QDateTime& at)
{
    return jwt("{\"sub\":\"u1\",\"exp\":" + std::to_string(at.toSecsSinceEpoch()) + "}");
}

// The token is pasted in without JSON escaping, which works for base64url text, dots and percent
// signs but would break on a quote or a backslash.
std::string tokenReply(const QString& token)
{
    return "{\"token\":\"" + token.toStdString() + "\"}";
}

// An empty expiresAt still leaves an empty "session" object: sessionReply("u1") starts with
// {"session":{},"user":…. The object has to be there, because the client treats a reply without it
// as unreadable.
std::string sessionReply(const std::string& user, const std::string& expiresAt = {})
{
    return R"({"session":{)" + (expiresAt.empty() ? std::string() : "\"expiresAt\":\"" + expiresAt + "\"")
        + R"(},"user":{"id":")" + user + R"(","email":")" + user + R"(@example.de"}})";
}

/// Holds a fake service's answer until the test opens it.
class Gate {
public:
    // May be called once per gate: a second set_value throws std::future_error. Opening before
    // anyone waits is fine, since a later wait then returns at once.
    void open() { m_open.set_value(); }
    // The wait is bounded and its result ignored, so a test that fails before opening the gate
    // delays the fake service by ten seconds at most instead of hanging it.
    void wait() const { m_opened.wait_for(std::chrono::seconds(10)); }

private:
    std::promise<void> m_open;
    // Has to stay below m_open, because members are initialised in declaration order and this one
    // takes its future from that promise. It is a shared_future so that several requests can wait
    // on the same gate.
    std::shared_future<void> m_opened = m_open.get_future().share();
};

/// A store whose every call fails, counting the calls.
class BrokenStore : public MorvaneAccountStore {
public:
    std::optional<MorvaneAccountSession> load() const override { fail(); }
    void save(const MorvaneAccountSession&) override { fail(); }
    void remove() override { fail(); }
    // Atomic because the test reads it while the model may be calling the store from another
    // thread, and mutable because load() is const but has to be counted as well.
    mutable std::atomic<int> calls{0};

private:
    // The noreturn attribute is what lets load() promise a value and have no return statement. The
    // call is counted before the throw, so a failed call is part of the total.
    [[noreturn]] void fail() const
    {
        ++calls;
        throw KeychainItem::Failure(-25308);
    }
};

// If the wait times out, the expectation is recorded as failed but result() still blocks until the
// future finishes. A failure stored in the future is rethrown here, so futures expected to fail go
// through tokenFailure instead.
template <typename T> T resultOf(QFuture<T> future)
{
    EXPECT_TRUE(testing::waitFor([&] { return future.isFinished(); }));
    return future.result();
}
// Only the end of the work is awaited. There is no call to result() or waitForFinished(), so an
// exception held by the future would not surface here.
void finish(QFuture<void> future)
{
    EXPECT_TRUE(testing::waitFor([&] { return future.isFinished(); }));
}

/// The failure of a token future.
std::optional<MorvaneAccountError> tokenFailure(QFuture<QString> future)
{
    // The wait comes first so that result() below finds a finished future and rethrows the stored
    // error in the test's own thread, where failure() can pick it up.
    EXPECT_TRUE(testing::waitFor([&] { return future.isFinished(); }));
    return test::failure<MorvaneAccountError>([&] { future.result(); });
}

class MorvaneAccountModelTest : public ::testing::Test {
protected:
    // A store passed in replaces the fixture's, so later checks on `store` look at the one the
    // model uses. Without an argument the present store is used again, including whatever an
    // earlier model left in it. The model keeps a clock that refers to this fixture and must not
    // outlive it.
    std::unique_ptr<MorvaneAccountModel> makeModel(std::shared_ptr<MorvaneAccountStore> with = nullptr)
    {
        if (with)
            store = std::move(with);
        // The account client talks to the server's root and the deletion client to "/maker", which
        // is why deletions are counted under "/maker/account/delete" while tokens are counted
        // under "/token".
        return std::make_unique<MorvaneAccountModel>(
            MorvaneAccountClient({server.url(""), QString::fromStdString(server.origin())}, test::ownClient()), store,
            [this] {
                // The model may ask for the time from a thread other than the one calling setNow,
                // so both sides take the lock.
                std::lock_guard lock(clockMutex);
                return now;
            },
            AccountDeletionClient(server.url("/maker"), test::ownClient()));
    }
    void setNow(const QDateTime& at)
    {
        std::lock_guard lock(clockMutex);
        now = at;
    }
    // Counts what the server has logged since the last clearLog, so a loop over cases has to clear
    // the log before it compares against a per-case number.
    std::size_t count(const std::string& method, const std::string& path) const
    {
        return server.requests(method, path).size();
    }
    /// Signs in as `user` through the flow (code, then confirm).
    void signIn(MorvaneAccountModel& model, const std::string& user, const std::string& cookie)
    {
        // Scripting a path again replaces its earlier answers, so this helper can be called twice
        // in one test, for example for "u1" with "k1" and then "u2" with "k2".
        server.script("POST", "/email-otp/send-verification-otp", {LocalServer::Answer::text(200, "")});
        server.script(
            "POST", "/sign-in/email-otp",
            {LocalServer::Answer::text(200, R"({"user":{"id":")" + user + R"(","email":")" + user + R"(@example.de"}})")
                 .header("Set-Cookie", "better-auth.session_token=" + cookie + "; Path=/")});
        // The assertions return from this helper only. After a failed sign-in the calling test
        // carries on, and its later expectations fail as a consequence.
        ASSERT_TRUE(resultOf(model.requestCode(QString::fromStdString(user) + QStringLiteral("@example.de"))));
        // The space is deliberate: the model reduces the typed text to its digits before sending,
        // so "123 456" is accepted as a six-digit code.
        ASSERT_TRUE(resultOf(model.confirm(QStringLiteral("123 456"))));
    }

    LocalServer server;
    std::shared_ptr<MorvaneAccountStore> store = std::make_shared<InMemoryMorvaneAccountStore>();
    std::mutex clockMutex;
    QDateTime now = start;
};

} // namespace detail_MorvaneAccountModelTest

using namespace detail_MorvaneAccountModelTest;

// Each case is checked twice, through the pure isFresh() and through the requests a real restore()
// makes, so the rule and its use cannot drift apart.
TEST_F(MorvaneAccountModelTest, RestoreAsksOnlyWhenTheSessionIsNotFresh)
{
    struct Case {
        const char* what;
        std::optional<QDateTime> refreshedAt;
        std::optional<QDateTime> expiresAt;
        bool asks;
    };
    // Fresh means confirmed less than 24 hours ago, not in the future, and not close to expiry.
    // The limit is exclusive: 23 h passes, exactly 24 h asks. A check one hour ago does not help a
    // session with 20 h left, whereas three days left is enough. A missing expiry does not force a
    // check, a missing check time does.
    const std::vector<Case> cases{
        {"23 h ago, three days left", start.addSecs(-23 * 3600), start.addDays(3), false},
        {"just signed in", start, std::nullopt, false},
        {"25 h ago", start.addSecs(-25 * 3600), start.addDays(3), true},
        {"exactly a day ago", start.addSecs(-24 * 3600), std::nullopt, true},
        {"expires in 20 h", start.addSecs(-3600), start.addSecs(20 * 3600), true},
        {"never confirmed", std::nullopt, start.addDays(3), true},
        {"confirmed in the future", start.addSecs(60), start.addDays(3), true},
    };
    // One scripted answer serves all the cases, since the last answer of a script is repeated and
    // clearLog removes only the logged requests.
    server.script("GET", "/get-session", {LocalServer::Answer::text(200, sessionReply("u1"))});
    for (const Case& c : cases) {
        server.clearLog();
        const MorvaneAccountSession stored =
            sessionOf(QStringLiteral("u1"), QStringLiteral("k1"), c.refreshedAt, c.expiresAt);
        EXPECT_EQ(MorvaneAccountModel::isFresh(stored, start), !c.asks) << c.what;
        auto model = makeModel(std::make_shared<InMemoryMorvaneAccountStore>(stored));
        // The future is kept rather than awaited at once, because the sign-in has to show from the
        // store alone; the number of requests is final only after finish().
        const QFuture<void> restored = model->restore();
        // Signed in from the store before any check answers.
        EXPECT_TRUE(testing::waitFor([&] { return model->isSignedIn(); })) << c.what;
        EXPECT_EQ(model->email(), QStringLiteral("u1@example.de"));
        finish(restored);
        EXPECT_EQ(count("GET", "/get-session"), c.asks ? 1u : 0u) << c.what;
        EXPECT_TRUE(model->isSignedIn()) << c.what;
    }
}

// Only a definite answer, JSON null or a 401, ends the session. A missing connection, a 503, a 429
// or an unreadable body says nothing about the session, so the user stays signed in and the stored
// copy is kept.
TEST_F(MorvaneAccountModelTest, RestoreFollowsTheCheck)
{
    struct Case {
        const char* what;
        // None stands for no service at all, which no scripted answer can express.
        std::optional<LocalServer::Answer> answer;
        bool signedIn;
    };
    const std::vector<Case> cases{
        {"offline", std::nullopt, true},
        {"server error", LocalServer::Answer::text(503, "<html/>"), true},
        {"rate limited", LocalServer::Answer::text(429, ""), true},
        {"unreadable", LocalServer::Answer::text(200, "{}"), true},
        {"null", LocalServer::Answer::text(200, "null"), false},
        {"401", LocalServer::Answer::text(401, R"({"code":"UNAUTHORIZED"})"), false},
    };
    // Last confirmed two days ago, so restore() has to ask; with five days left the session has
    // not expired by itself, and the outcome depends on the answer alone.
    const MorvaneAccountSession stale =
        sessionOf(QStringLiteral("u1"), QStringLiteral("k1"), start.addDays(-2), start.addDays(5));
    for (const Case& c : cases) {
        auto stored = std::make_shared<InMemoryMorvaneAccountStore>(stale);
        std::unique_ptr<MorvaneAccountModel> model;
        if (c.answer) {
            server.script("GET", "/get-session", {*c.answer});
            model = makeModel(stored);
        } else {
            QString gone;
            {
                // The server lives just long enough to hand out an address. When the scope ends
                // its port is closed, so the connection fails.
                LocalServer closed;
                gone = closed.url("");
            }
            // Built by hand because makeModel always points at the running server. The origin is
            // filled in, since an empty one would make the client refuse the address before trying
            // to connect.
            model = std::make_unique<MorvaneAccountModel>(
                MorvaneAccountClient({gone, QStringLiteral("https://app.example.de")}, test::ownClient()), stored,
                [] { return start; }, AccountDeletionClient(gone, test::ownClient()));
        }
        finish(model->restore());
        // The store may be updated after the restore future has finished, so its content is
        // awaited before the model's state is compared.
        EXPECT_TRUE(testing::waitFor([&] { return stored->load().has_value() == c.signedIn; })) << c.what;
        EXPECT_EQ(model->isSignedIn(), c.signedIn) << c.what;
        EXPECT_EQ(model->session().has_value(), c.signedIn) << c.what;
        if (c.signedIn) {
            // The stored copy is unchanged down to refreshedAt. A check that failed does not count
            // as one, so the next restore asks again.
            EXPECT_EQ(stored->load(), stale) << c.what;
        }
    }
}

// The check result is merged from three sources: the reply gives the new cookie and the expiry,
// the injected clock gives refreshedAt, and the rest stays as it was stored.
TEST_F(MorvaneAccountModelTest, AConfirmedSessionIsSavedWithItsCheckTime)
{
    const MorvaneAccountSession stale =
        sessionOf(QStringLiteral("u1"), QStringLiteral("k1"), start.addDays(-2), start.addDays(5));
    server.script("GET", "/get-session",
                  {LocalServer::Answer::text(200, sessionReply("u1", "2030-03-17T17:46:40.500Z"))
                       .header("Set-Cookie", "better-auth.session_token=k2; Path=/")});
    auto model = makeModel(std::make_shared<InMemoryMorvaneAccountStore>(stale));
    finish(model->restore());
    MorvaneAccountSession expected = stale;
    expected.cookieValue = QStringLiteral("k2");
    // The reply's 2030-03-17T17:46:40 is 1'900'000'000 s after the epoch; its .500 makes the last
    // three digits of the milliseconds.
    expected.expiresAt = QDateTime::fromMSecsSinceEpoch(1'900'000'000'500, QTimeZone::utc());
    expected.refreshedAt = start;
    EXPECT_EQ(model->session(), expected);
    // The model holds the new session before the store is certain to, hence the direct comparison
    // above and the wait here.
    EXPECT_TRUE(testing::waitFor([&] { return store->load() == expected; }));
}

// One model goes through the whole flow, so the steps build on each other: later counts, the
// pending address and the order of scripted answers depend on what ran before.
TEST_F(MorvaneAccountModelTest, SignInFlow)
{
    auto model = makeModel();
    // Both spies are attached before the first call, so the totals further down cover the complete
    // flow.
    QSignalSpy changes(model.get(), &MorvaneAccountModel::changed);
    QSignalSpy pending(model.get(), &MorvaneAccountModel::pendingEmailChanged);

    // An implausible address: a problem, nothing sent, not busy.
    EXPECT_FALSE(resultOf(model->requestCode(QStringLiteral("ana@beispiel"))));
    EXPECT_EQ(model->problem(), QStringLiteral("Das sieht nicht nach einer E-Mail-Adresse aus."));
    EXPECT_FALSE(model->isBusy());
    EXPECT_EQ(server.requests().size(), 0u);
    // No pending address: confirming does nothing, the problem stays.
    EXPECT_FALSE(resultOf(model->confirm(QStringLiteral("123456"))));
    EXPECT_EQ(model->problem(), QStringLiteral("Das sieht nicht nach einer E-Mail-Adresse aus."));

    // Answers are used in order: the request for ana gets the 200 and the one for bo the 429.
    server.script("POST", "/email-otp/send-verification-otp",
                  {LocalServer::Answer::text(200, ""), LocalServer::Answer::text(429, "")});
    QFuture<bool> sent = model->requestCode(QStringLiteral(" Ana@Example.DE "));
    // Checked before the future is awaited: busy is set and the old problem cleared inside the
    // call itself, not when the reply arrives.
    EXPECT_TRUE(model->isBusy());
    EXPECT_EQ(model->problem(), std::nullopt);
    EXPECT_TRUE(resultOf(sent));
    EXPECT_FALSE(model->isBusy());
    // The address is kept as it was sent, trimmed and in lower case. confirm() uses this value, so
    // both requests name the same address.
    EXPECT_EQ(model->pendingEmail(), QStringLiteral("ana@example.de"));

    // A failed second request keeps the earlier address.
    EXPECT_FALSE(resultOf(model->requestCode(QStringLiteral("bo@example.de"))));
    EXPECT_EQ(model->problem(), QStringLiteral("Gerade zu viele Anfragen. Versuch es in einer Minute noch mal."));
    EXPECT_EQ(model->pendingEmail(), QStringLiteral("ana@example.de"));

    // Five and seven digits are both refused locally; the count of zero below covers both
    // attempts. Seven digits are not cut down to the first six.
    EXPECT_FALSE(resultOf(model->confirm(QStringLiteral("12345"))));
    EXPECT_EQ(model->problem(), QStringLiteral("Der Code hat sechs Ziffern."));
    EXPECT_FALSE(resultOf(model->confirm(QStringLiteral("1234567"))));
    EXPECT_EQ(count("POST", "/sign-in/email-otp"), 0u);

    // The first confirmation is rejected and the second accepted, which shows that a wrong code
    // keeps the pending address and can be retried without a new mail.
    server.script("POST", "/sign-in/email-otp",
                  {LocalServer::Answer::text(400, R"({"code":"INVALID_OTP"})"),
                   LocalServer::Answer::text(200, R"({"user":{"id":"u1","email":"ana@example.de"}})")
                       .header("Set-Cookie", "better-auth.session_token=k1; Path=/")});
    EXPECT_FALSE(resultOf(model->confirm(QStringLiteral("111111"))));
    EXPECT_EQ(model->problem(), QStringLiteral("Der Code passt nicht. Schau noch mal in die Mail."));
    EXPECT_EQ(model->pendingEmail(), QStringLiteral("ana@example.de"));
    EXPECT_FALSE(model->isSignedIn());

    // The clock moves so that refreshedAt can be told apart from the start time: the expected
    // session carries start plus 5 s, the moment of the confirmation.
    setNow(start.addSecs(5));
    EXPECT_TRUE(resultOf(model->confirm(QStringLiteral("12 34 56"))));
    // back() picks the second attempt, as the first one sent 111111. The spaces of "12 34 56" must
    // be gone from the body.
    EXPECT_EQ(json::parse(QByteArray::fromStdString(server.requests("POST", "/sign-in/email-otp").back().body)),
              (Json{{"email", "ana@example.de"}, {"otp", "123456"}}));
    EXPECT_TRUE(model->isSignedIn());
    EXPECT_EQ(model->state(), MorvaneAccountModel::State::signedIn(QStringLiteral("ana@example.de")));
    EXPECT_EQ(model->accountID(), QStringLiteral("u1"));
    EXPECT_EQ(model->pendingEmail(), std::nullopt);
    EXPECT_EQ(model->problem(), std::nullopt);
    EXPECT_FALSE(model->isBusy());
    const MorvaneAccountSession expected{QStringLiteral("better-auth.session_token"),
                                         QStringLiteral("k1"),
                                         QStringLiteral("u1"),
                                         QStringLiteral("ana@example.de"),
                                         std::nullopt,
                                         start.addSecs(5)};
    EXPECT_EQ(model->session(), expected);
    EXPECT_TRUE(testing::waitFor([&] { return store->load() == expected; }));
    // One change sets ana's address and one clears it after the sign-in. The failed request for bo
    // and the wrong code leave the value alone and so add no signal.
    EXPECT_EQ(pending.count(), 2);

    // Setting a value it already has tells nobody.
    const qsizetype before = changes.count();
    model->startOver();
    model->startOver();
    EXPECT_EQ(changes.count(), before);

    // Signing out: at once, then the service is told; the pending address
    // is not touched.
    server.script("POST", "/sign-out", {LocalServer::Answer::text(500, "")});
    // The service answers 500, yet the user ends up signed out: the local session is dropped
    // before the request and does not come back when it fails.
    QFuture<void> out = model->signOut();
    EXPECT_FALSE(model->isSignedIn());
    EXPECT_EQ(model->accountID(), std::nullopt);
    EXPECT_TRUE(model->isBusy());
    finish(out);
    EXPECT_FALSE(model->isBusy());
    // The request still carries k1 although the model no longer reports a session, so signOut()
    // has to take the cookie before it clears its state.
    EXPECT_EQ(server.requests("POST", "/sign-out").at(0).header("Cookie"), "better-auth.session_token=k1");
    EXPECT_TRUE(testing::waitFor([&] { return !store->load(); }));

    // Signed out already: nothing is sent.
    finish(model->signOut());
    EXPECT_FALSE(model->isBusy());
    EXPECT_EQ(count("POST", "/sign-out"), 1u);
    EXPECT_EQ(tokenFailure(model->token()), MorvaneAccountError(Kind::signedOut));
}

TEST_F(MorvaneAccountModelTest, ConcurrentCallersShareOneTokenFetch)
{
    auto model = makeModel();
    signIn(*model, "u1", "k1");
    const QString token = jwtExpiringAt(start.addSecs(3600));
    auto gate = std::make_shared<Gate>();
    // The answer is held until both callers have asked. Otherwise the first could finish early and
    // the second be served from the cache, and a single request would not prove that they shared a
    // fetch. The captures are copies because the handler stays in the fixture's server after this
    // test's locals are gone.
    server.handle("GET", "/token", [gate, token](const LocalServer::Request&) {
        gate->wait();
        return LocalServer::Answer::text(200, tokenReply(token));
    });
    QFuture<QString> first = model->token();
    QFuture<QString> second = model->token();
    gate->open();
    EXPECT_EQ(resultOf(first), token);
    EXPECT_EQ(resultOf(second), token);
    EXPECT_EQ(count("GET", "/token"), 1u);
    // Cached now: no further request.
    EXPECT_EQ(resultOf(model->token()), token);
    EXPECT_EQ(count("GET", "/token"), 1u);

    // A failure reaches every caller alike, and nothing is cached by it.
    setNow(start.addSecs(3600));
    server.script("GET", "/token", {LocalServer::Answer::text(503, "")});
    QFuture<QString> third = model->token();
    QFuture<QString> fourth = model->token();
    EXPECT_EQ(tokenFailure(third), MorvaneAccountError::server(503));
    EXPECT_EQ(tokenFailure(fourth), MorvaneAccountError::server(503));
    // One request for the shared success and one for the shared failure. A 503 is no verdict on
    // the session, so the model stays signed in.
    EXPECT_EQ(count("GET", "/token"), 2u);
    EXPECT_TRUE(model->isSignedIn());
}

// A token is reused only while more than 60 s of it are left: with 61 s the second call needs no
// request, with 60 s it does. A token whose expiry cannot be read is still handed to the caller,
// just not cached.
TEST_F(MorvaneAccountModelTest, TheCacheAndItsMargin)
{
    struct Case {
        const char* what;
        QString token;
        /// Requests to "/token" after two calls.
        std::size_t requests;
    };
    // exp has to be a JSON number, and 1800003600.5 counts as one while the same digits in quotes
    // do not. The cases with two and four parts have a readable payload with a day left, so it is
    // the number of parts alone that keeps them out of the cache.
    const std::vector<Case> cases{
        {"61 s left", jwtExpiringAt(start.addSecs(61)), 1},
        {"60 s left", jwtExpiringAt(start.addSecs(60)), 2},
        {"fractional exp", jwt(R"({"exp":)" + std::to_string(start.toSecsSinceEpoch() + 3600) + ".5}"), 1},
        {"payload not base64", QStringLiteral("eyJhbGciOiJIUzI1NiJ9.%%%%.c2ln"), 2},
        {"payload without exp", jwt(R"({"sub":"u1"})"), 2},
        {"exp as text", jwt(R"({"exp":"1800003600"})"), 2},
        {"two parts", QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") + jwtExpiringAt(start.addDays(1)).section(u'.', 1, 1), 2},
        {"four parts", jwtExpiringAt(start.addDays(1)) + QStringLiteral(".mehr"), 2},
    };
    for (const Case& c : cases) {
        // A new model per case starts with an empty cache, so no token carries over from the case
        // before.
        auto model = makeModel();
        signIn(*model, "u1", "k1");
        server.clearLog();
        server.script("GET", "/token", {LocalServer::Answer::text(200, tokenReply(c.token))});
        EXPECT_EQ(resultOf(model->token()), c.token) << c.what;
        EXPECT_EQ(resultOf(model->token()), c.token) << c.what;
        EXPECT_EQ(count("GET", "/token"), c.requests) << c.what;
    }
    // An expiry equal to the current time is still read out; the margin is applied where the cache
    // is used, not in the parsing.
    EXPECT_EQ(MorvaneAccountModel::tokenExpiry(jwtExpiringAt(start)), start);
}

TEST_F(MorvaneAccountModelTest, AnotherSignInDuringAFetch)
{
    auto model = makeModel();
    signIn(*model, "u1", "k1");
    const QString firstToken = jwtExpiringAt(start.addSecs(3600));
    const QString secondToken = jwtExpiringAt(start.addSecs(7200));
    auto gate = std::make_shared<Gate>();
    // The cookie tells the two accounts apart: k1's request waits at the gate while k2's is
    // answered at once, so the later fetch finishes first.
    server.handle("GET", "/token", [gate, firstToken, secondToken](const LocalServer::Request& request) {
        if (request.header("Cookie") == "better-auth.session_token=k1") {
            gate->wait();
            return LocalServer::Answer::text(200, tokenReply(firstToken));
        }
        return LocalServer::Answer::text(200, tokenReply(secondToken));
    });
    QFuture<QString> early = model->token();
    // The first request must have reached the service before the second sign-in, so that its fetch
    // is really under way when the session changes.
    EXPECT_TRUE(testing::waitFor([&] { return count("GET", "/token") == 1; }));
    signIn(*model, "u2", "k2");
    // The new account does not join the first account's fetch.
    QFuture<QString> own = model->token();
    EXPECT_EQ(resultOf(own), secondToken);
    gate->open();
    EXPECT_EQ(resultOf(early), firstToken);
    // The first account's token went to its caller only.
    EXPECT_EQ(resultOf(model->token()), secondToken);
    EXPECT_EQ(count("GET", "/token"), 2u);
    EXPECT_EQ(model->accountID(), QStringLiteral("u2"));
}

TEST_F(MorvaneAccountModelTest, ASignedOutAnswerForgetsOnlyTheSessionItWasAbout)
{
    auto model = makeModel();
    signIn(*model, "u1", "k1");
    auto gate = std::make_shared<Gate>();
    // Both sessions are answered with 401 but only k1's answer is held back, so it arrives when
    // the model already holds k2.
    server.handle("GET", "/token", [gate](const LocalServer::Request& request) {
        if (request.header("Cookie") == "better-auth.session_token=k1")
            gate->wait();
        return LocalServer::Answer::text(401, "");
    });
    QFuture<QString> old = model->token();
    EXPECT_TRUE(testing::waitFor([&] { return count("GET", "/token") == 1; }));
    signIn(*model, "u2", "k2");
    gate->open();
    // The old caller is told that its session has ended even though the model is signed in as
    // someone else; the error describes the request, not the model's state.
    EXPECT_EQ(tokenFailure(old), MorvaneAccountError(Kind::signedOut));
    EXPECT_TRUE(model->isSignedIn());
    EXPECT_EQ(model->accountID(), QStringLiteral("u2"));
    EXPECT_TRUE(store->load().has_value());

    // About the session it holds: signed out, the item removed.
    EXPECT_EQ(tokenFailure(model->token()), MorvaneAccountError(Kind::signedOut));
    EXPECT_FALSE(model->isSignedIn());
    EXPECT_TRUE(testing::waitFor([&] { return !store->load(); }));
}

TEST_F(MorvaneAccountModelTest, ASignOutDuringTheRestoreCheckStands)
{
    const MorvaneAccountSession stale =
        sessionOf(QStringLiteral("u1"), QStringLiteral("k1"), start.addDays(-2), start.addDays(5));
    // Signing out and forgetting a deleted account both have to outlast a check already under way,
    // so the same sequence runs once for each.
    for (const bool deleteInstead : {false, true}) {
        auto gate = std::make_shared<Gate>();
        server.handle("GET", "/get-session", [gate](const LocalServer::Request&) {
            gate->wait();
            return LocalServer::Answer::text(200, sessionReply("u1", "2030-03-17T17:46:40Z"));
        });
        auto model = makeModel(std::make_shared<InMemoryMorvaneAccountStore>(stale));
        QFuture<void> restored = model->restore();
        // Waiting for the request makes sure the check is in flight. Without this the sign-out
        // could come first and no late answer would be tested.
        EXPECT_TRUE(testing::waitFor([&] { return count("GET", "/get-session") == 1; }));
        EXPECT_TRUE(model->isSignedIn());
        if (deleteInstead) {
            model->forgetDeletedAccount();
        } else {
            server.script("POST", "/sign-out", {LocalServer::Answer::text(200, "")});
            finish(model->signOut());
        }
        // Opened only after the session is gone. The answer is a valid confirmation, the kind that
        // would normally be saved.
        gate->open();
        finish(restored);
        // The late answer neither signs in again nor stores the session.
        EXPECT_FALSE(model->isSignedIn()) << deleteInstead;
        // That nothing gets saved cannot be waited for, so a condition that stays false gives a
        // wrongly started save 100 ms to show up before the store is read.
        testing::waitFor([] { return false; }, 100);
        EXPECT_EQ(store->load(), std::nullopt) << deleteInstead;
        // The next round waits for a count of exactly one, which this round's request would spoil.
        server.clearLog();
    }
}

TEST_F(MorvaneAccountModelTest, StoreFailuresAreIgnored)
{
    auto broken = std::make_shared<BrokenStore>();
    auto model = makeModel(broken);
    finish(model->restore());
    EXPECT_FALSE(model->isSignedIn());
    signIn(*model, "u1", "k1");
    EXPECT_TRUE(model->isSignedIn());
    server.script("POST", "/sign-out", {LocalServer::Answer::text(200, "")});
    finish(model->signOut());
    EXPECT_FALSE(model->isSignedIn());
    // The three calls are the load in restore(), the save after the sign-in and the remove after
    // the sign-out. Each one throws, and the model goes on as if the store were empty.
    EXPECT_TRUE(testing::waitFor([&] { return broken->calls == 3; }));
}

TEST_F(MorvaneAccountModelTest, Deletion)
{
    struct Case {
        const char* what;
        LocalServer::Answer answer;
        AccountDeletionOutcome outcome;
    };
    // Only a 200 whose body says "deleted":true counts as deleted; a 200 with an empty body or
    // another field is a failure, so the user is not told that the account is gone without proof.
    // A 401, or the code SESSION_EXPIRED, asks for a new sign-in.
    const std::vector<Case> cases{
        {"deleted false", LocalServer::Answer::text(200, R"({"deleted":false})"), AccountDeletionOutcome::failed},
        {"empty body", LocalServer::Answer::text(200, ""), AccountDeletionOutcome::failed},
        {"deleted missing", LocalServer::Answer::text(200, R"({"ok":true})"), AccountDeletionOutcome::failed},
        {"401 without code", LocalServer::Answer::text(401, ""), AccountDeletionOutcome::needsSignIn},
        {"session expired", LocalServer::Answer::text(403, R"({"code":"SESSION_EXPIRED"})"),
         AccountDeletionOutcome::needsSignIn},
        {"server error", LocalServer::Answer::text(500, R"({"code":"BOOM"})"), AccountDeletionOutcome::failed},
        {"deleted", LocalServer::Answer::text(200, R"({"deleted":true})"), AccountDeletionOutcome::deleted},
    };
    const QString token = jwtExpiringAt(start.addSecs(3600));
    for (const Case& c : cases) {
        auto model = makeModel();
        signIn(*model, "u1", "k1");
        server.clearLog();
        server.script("GET", "/token", {LocalServer::Answer::text(200, tokenReply(token))});
        server.script("POST", "/maker/account/delete", {c.answer});
        // deleteAccount() first gets a token from "/token" and then posts with it, so both paths
        // have to be scripted. Busy is set before either reply.
        QFuture<AccountDeletionOutcome> running = model->deleteAccount();
        EXPECT_TRUE(model->isBusy());
        EXPECT_EQ(resultOf(running), c.outcome) << c.what;
        EXPECT_FALSE(model->isBusy());
        const auto requests = server.requests("POST", "/maker/account/delete");
        ASSERT_EQ(requests.size(), 1u) << c.what;
        // The deletion service gets the short-lived token as a bearer header. The session cookie
        // belongs to the account service and must not travel to this one.
        EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + token.toStdString());
        EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
        EXPECT_FALSE(requests[0].hasHeader("Cookie"));
        EXPECT_EQ(json::parse(QByteArray::fromStdString(requests[0].body)), (Json{{"accountId", "u1"}}));
        const bool deleted = c.outcome == AccountDeletionOutcome::deleted;
        // Only a confirmed deletion changes the sign-in.
        EXPECT_EQ(model->isSignedIn(), !deleted) << c.what;
        if (deleted) {
            EXPECT_EQ(model->pendingEmail(), std::nullopt);
            EXPECT_EQ(model->problem(), std::nullopt);
            EXPECT_TRUE(testing::waitFor([&] { return !store->load(); }));
            EXPECT_EQ(tokenFailure(model->token()), MorvaneAccountError(Kind::signedOut));
        }
    }
}

// Goes through the ways a deletion ends before the deletion service has answered, in the order
// signed out, busy, token refused and no connection.
TEST_F(MorvaneAccountModelTest, DeletionThatCannotStart)
{
    auto model = makeModel();
    EXPECT_EQ(resultOf(model->deleteAccount()), AccountDeletionOutcome::needsSignIn);
    signIn(*model, "u1", "k1");
    server.clearLog();

    // While a code request runs.
    auto gate = std::make_shared<Gate>();
    server.handle("POST", "/email-otp/send-verification-otp", [gate](const LocalServer::Request&) {
        gate->wait();
        return LocalServer::Answer::text(200, "");
    });
    QFuture<bool> sending = model->requestCode(QStringLiteral("bo@example.de"));
    // Another request is still running, so the deletion is refused at once; the count of zero
    // tokens below shows that it did not even begin.
    EXPECT_EQ(resultOf(model->deleteAccount()), AccountDeletionOutcome::failed);
    gate->open();
    EXPECT_TRUE(resultOf(sending));
    EXPECT_EQ(count("GET", "/token"), 0u);

    // The token fetch answered 401: signed out here, and told so.
    server.script("GET", "/token", {LocalServer::Answer::text(401, "")});
    EXPECT_EQ(resultOf(model->deleteAccount()), AccountDeletionOutcome::needsSignIn);
    EXPECT_FALSE(model->isSignedIn());
    EXPECT_EQ(count("POST", "/maker/account/delete"), 0u);

    // No connection.
    QString gone;
    {
        LocalServer closed;
        gone = closed.url("");
    }
    // Only the deletion address is dead. Sign-in and token still work against the running server,
    // so the failure has to come from the last step.
    auto offline = std::make_unique<MorvaneAccountModel>(
        MorvaneAccountClient({server.url(""), QString::fromStdString(server.origin())}, test::ownClient()), store,
        [] { return start; }, AccountDeletionClient(gone, test::ownClient()));
    signIn(*offline, "u1", "k1");
    // 600 s are well above the 60 s margin, so the token is an ordinary usable one.
    server.script("GET", "/token", {LocalServer::Answer::text(200, tokenReply(jwtExpiringAt(start.addSecs(600))))});
    EXPECT_EQ(resultOf(offline->deleteAccount()), AccountDeletionOutcome::offline);
    EXPECT_TRUE(offline->isSignedIn());

    EXPECT_EQ(accountDeletionOutcome::message(AccountDeletionOutcome::deleted), std::nullopt);
    EXPECT_EQ(accountDeletionOutcome::message(AccountDeletionOutcome::offline),
              QStringLiteral("Keine Verbindung. Dein Konto ist noch da. Versuch es gleich noch mal."));
}

TEST_F(MorvaneAccountModelTest, SecretsNeverReachTheLog)
{
    // Static because the handler below is a plain function pointer and its lambda therefore cannot
    // capture locals. It is cleared first, since static content would survive a repeated run in
    // the same process.
    static QStringList captured;
    static std::mutex capturedMutex;
    captured.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            // Qt calls the message handler in whichever thread logs, so the list is guarded.
            std::lock_guard lock(capturedMutex);
            captured.append(message);
        });
    const QString token = jwtExpiringAt(start.addSecs(3600));
    {
        auto model = makeModel();
        // A distinctive cookie value is used because a short one such as k1 could turn up in an
        // unrelated message by chance.
        signIn(*model, "u1", "geheimer-keks");
        server.script("GET", "/token", {LocalServer::Answer::text(200, tokenReply(token))});
        server.script("GET", "/get-session", {LocalServer::Answer::text(401, "")});
        EXPECT_EQ(resultOf(model->token()), token);
        server.script("POST", "/maker/account/delete", {LocalServer::Answer::text(500, "")});
        EXPECT_EQ(resultOf(model->deleteAccount()), AccountDeletionOutcome::failed);
        finish(model->signOut());
        setNow(start.addDays(3));
        // This session has no check time, so restore() asks, gets the 401 and signs out, which
        // puts the rejection path under the capture as well.
        auto again = makeModel(std::make_shared<InMemoryMorvaneAccountStore>(
            sessionOf(QStringLiteral("u1"), QStringLiteral("geheimer-keks"))));
        finish(again->restore());
        EXPECT_FALSE(again->isSignedIn());
    }
    // Reinstalled after the block has ended, so messages logged while the models are destroyed are
    // captured too.
    qInstallMessageHandler(previous);
    std::lock_guard lock(capturedMutex);
    for (const QString& line : captured) {
        EXPECT_FALSE(line.contains(QStringLiteral("geheimer-keks"))) << line.toStdString();
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
    }
}

} // namespace kelvast
