// The maker account's client against a fake account service on 127.0.0.1:
// the input rules, the requests as sent, the error replies, the session
// cookie, the session check's merge and dates, addresses that must not carry
// a session, and the session stores.

#include "KelvastCloud/MorvaneAccountClient.h"
#include "KelvastCloud/MorvaneAccountInput.h"
#include "KelvastCloud/MorvaneAccountStore.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace kelvast {

using test::failure;
using test::LocalServer;
using Kind = MorvaneAccountError::Kind;

namespace detail_MorvaneAccountTest {

// The server's own origin is passed along because the client refuses to send anything with an
// empty one.
MorvaneAccountClient accountClientOf(const LocalServer& server)
{
    return MorvaneAccountClient({server.url(""), QString::fromStdString(server.origin())}, test::ownClient());
}

// Both dates are empty, as right after client.signIn(). Tests that need dates set them on the
// returned copy.
MorvaneAccountSession session(QString cookieName = QStringLiteral("__Secure-better-auth.session_token"))
{
    return {std::move(cookieName), QStringLiteral("keks.wert"),
            QStringLiteral("u1"),  QStringLiteral("ana@example.de"),
            std::nullopt,          std::nullopt};
}

/// A transport that must never be reached.
class NothingSent : public HTTPClient {
public:
    // An empty reply is returned instead of a thrown error, so an unwanted call shows up in the
    // counter and cannot be mistaken for the client's own refusal.
    HTTPReply send(const HTTPRequest&, std::stop_token) const override
    {
        ++calls;
        return {};
    }
    HTTPDownload download(const HTTPRequest&, std::stop_token) const override
    {
        ++calls;
        return {};
    }
    // Mutable because both transport methods are const and still have to count.
    mutable std::atomic<int> calls{0};
};

std::optional<MorvaneAccountError> accountFailure(const std::function<void()>& call)
{
    return failure<MorvaneAccountError>(call);
}

// The name field is more than the client needs; it shows that unknown fields are ignored.
const std::string userReply = R"({"user":{"id":"u1","email":"ana@example.de","name":"Ana"}})";

} // namespace detail_MorvaneAccountTest

using namespace detail_MorvaneAccountTest;

TEST(MorvaneAccountInput, Addresses)
{
    const std::vector<std::pair<const char*, std::optional<QString>>> cases{
        {"ana@example.de", QStringLiteral("ana@example.de")},
        {"  Ana.Berg@Example.DE \n", QStringLiteral("ana.berg@example.de")},
        {"a@b.c.d", QStringLiteral("a@b.c.d")},
        {"ana@@example.de", std::nullopt},
        {"ana@ex@ample.de", std::nullopt},
        {"@example.de", std::nullopt},
        {"ana berg@example.de", std::nullopt},
        {"ana@example", std::nullopt},
        {"ana@example.de.", std::nullopt},
        {"ana@example..de", std::nullopt},
        {"ana@.example.de", std::nullopt},
        {"", std::nullopt},
        {"ana\t@example.de", std::nullopt},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(MorvaneAccountInput::email(QString::fromUtf8(typed)), expected) << typed;
}

// digits() is lenient and cuts at its limit, code() is strict and sees the whole input: "1234567"
// yields the digits 123456 but no code, so a digit too many is never silently dropped from a
// submitted code.
TEST(MorvaneAccountInput, DigitsAndCodes)
{
    struct Case {
        const char* typed;
        const char* digits;
        std::optional<QString> code;
    };
    // Only ASCII digits count, and a digit joined with combining marks counts as one non-digit:
    // the keycap 1 disappears and 23456 remains. Going through the text one code unit at a time
    // would wrongly keep that 1. Its literal is split in two because a hex escape takes in every
    // hex digit after it, so \xA3 directly before 23456 would be read as one number.
    const Case cases[] = {
        {"123456", "123456", QStringLiteral("123456")},
        {"1 2 3 4 5 6", "123456", QStringLiteral("123456")},
        {"123-456\n", "123456", QStringLiteral("123456")},
        {"1234567", "123456", std::nullopt},
        {"12345", "12345", std::nullopt},
        // Arabic-Indic and full-width digits are no ASCII digits.
        {"١٢٣٤٥٦", "", std::nullopt},
        {"１２３４５６", "", std::nullopt},
        {"１２３456", "456", std::nullopt},
        // A keycap is a digit with marks: not a plain digit.
        {"1\xEF\xB8\x8F\xE2\x83\xA3"
         "23456",
         "23456", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(MorvaneAccountInput::digits(typed, MorvaneAccountInput::codeLength), QString::fromUtf8(c.digits))
            << c.typed;
        EXPECT_EQ(MorvaneAccountInput::code(typed), c.code) << c.typed;
    }
    // The limit is an argument and not tied to the code length, so three of eight digits are kept.
    EXPECT_EQ(MorvaneAccountInput::digits(QStringLiteral("12345678"), 3), QStringLiteral("123"));
}

TEST(MorvaneAccountClient, RequestsAsSent)
{
    LocalServer server;
    server.script("POST", "/email-otp/send-verification-otp", {LocalServer::Answer::text(200, "")});
    // The first cookie whose name ends in .session_token wins, so theme is passed over and the
    // later zweite.session_token ignored. The value runs from the first equals sign to the
    // semicolon: abc.def-Z9= keeps its trailing equals sign.
    server.script("POST", "/sign-in/email-otp",
                  {LocalServer::Answer::text(200, userReply)
                       .header("Set-Cookie", "theme=dunkel; Path=/")
                       .header("Set-Cookie", "__Secure-better-auth.session_token=abc.def-Z9=; Path=/; HttpOnly; Secure")
                       .header("Set-Cookie", "zweite.session_token=nicht-die")});
    server.script("GET", "/token", {LocalServer::Answer::text(200, R"({"token":"ey.jwt.sig"})")});
    // A 204 without a body is a success for the sign-out, which reads nothing from the reply.
    server.script("POST", "/sign-out", {LocalServer::Answer::text(204, "")});
    const MorvaneAccountClient client = accountClientOf(server);

    // The client's calls return when they are done, so the log holds them in exactly this order
    // and the checks below can go by index.
    client.requestCode(QStringLiteral("ana@example.de"));
    const MorvaneAccountSession signedIn = client.signIn(QStringLiteral("ana@example.de"), QStringLiteral("123456"));
    EXPECT_EQ(
        signedIn,
        (MorvaneAccountSession{QStringLiteral("__Secure-better-auth.session_token"), QStringLiteral("abc.def-Z9="),
                               QStringLiteral("u1"), QStringLiteral("ana@example.de"), std::nullopt, std::nullopt}));
    EXPECT_EQ(client.token(signedIn), QStringLiteral("ey.jwt.sig"));
    client.signOut(signedIn);

    const auto requests = server.requests();
    // An assertion rather than an expectation, because the indexes up to 3 would run past the end
    // of a shorter list.
    ASSERT_EQ(requests.size(), 4u);
    const std::string origin = server.origin();
    // Origin and Accept go out with every one of the four requests, with or without a session.
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Origin"), origin) << request.path;
        EXPECT_EQ(request.header("Accept"), "application/json") << request.path;
    }
    EXPECT_EQ(json::parse(QByteArray::fromStdString(requests[0].body)),
              (Json{{"email", "ana@example.de"}, {"type", "sign-in"}}));
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(json::parse(QByteArray::fromStdString(requests[1].body)),
              (Json{{"email", "ana@example.de"}, {"otp", "123456"}}));
    // No session exists before the sign-in has been answered, so neither of the first two requests
    // may carry a cookie.
    EXPECT_FALSE(requests[0].hasHeader("Cookie"));
    EXPECT_FALSE(requests[1].hasHeader("Cookie"));
    // The cookie goes back under its whole name, and only it.
    EXPECT_EQ(requests[2].method, "GET");
    EXPECT_EQ(requests[2].header("Cookie"), "__Secure-better-auth.session_token=abc.def-Z9=");
    EXPECT_TRUE(requests[2].body.empty());
    EXPECT_FALSE(requests[2].hasHeader("Content-Type"));
    // The sign-out is a POST with an empty JSON object as its body, whereas the token request is a
    // GET with no body and no content type.
    EXPECT_EQ(requests[3].body, "{}");
    EXPECT_EQ(requests[3].header("Cookie"), "__Secure-better-auth.session_token=abc.def-Z9=");
}

// A known code in the body decides before the status does: INVALID_OTP means a wrong code even
// with a 500, and INVALID_EMAIL wins over its 401. Without a known code, 429 and 401 have meanings
// of their own, and other statuses are reported as server errors with their number.
TEST(MorvaneAccountClient, ErrorReplies)
{
    struct Case {
        int status;
        std::string body;
        MorvaneAccountError expected;
    };
    // A code that is not text, such as 7, is treated as absent, and so is one inside an array: the
    // 404 case stays a server error although INVALID_OTP appears in it. A body that is no JSON at
    // all must not hide the status either.
    const std::vector<Case> cases{
        {500, R"({"code":"INVALID_OTP","message":"x"})", MorvaneAccountError(Kind::wrongCode)},
        {401, R"({"code":"INVALID_EMAIL"})", MorvaneAccountError(Kind::invalidEmail)},
        {400, R"({"code":"OTP_EXPIRED"})", MorvaneAccountError(Kind::codeExpired)},
        {403, R"({"code":"TOO_MANY_ATTEMPTS"})", MorvaneAccountError(Kind::tooManyAttempts)},
        {429, "", MorvaneAccountError(Kind::rateLimited)},
        {401, R"({"code":"SOMETHING_ELSE"})", MorvaneAccountError(Kind::signedOut)},
        {401, R"({"code":7})", MorvaneAccountError(Kind::signedOut)},
        {503, "<html>Wartung</html>", MorvaneAccountError::server(503)},
        {404, R"(["INVALID_OTP"])", MorvaneAccountError::server(404)},
        {302, "", MorvaneAccountError::server(302)},
    };
    LocalServer server;
    const MorvaneAccountClient client = accountClientOf(server);
    for (const Case& c : cases) {
        server.script("POST", "/email-otp/send-verification-otp", {LocalServer::Answer::text(c.status, c.body)});
        const auto error = accountFailure([&] { client.requestCode(QStringLiteral("ana@example.de")); });
        EXPECT_EQ(error, c.expected) << c.status << " " << c.body;
    }
    // The status is kept in the error for comparison, but the user sees the same sentence as for
    // an unreadable reply.
    EXPECT_EQ(MorvaneAccountError::server(503).message(), MorvaneAccountError(Kind::unexpectedReply).message());
    EXPECT_EQ(MorvaneAccountError(Kind::wrongCode).message(),
              QStringLiteral("Der Code passt nicht. Schau noch mal in die Mail."));
}

// A sign-in is complete only with both halves, a cookie to send later and a user with an id. If
// either is missing the call fails with unexpectedReply, even though the status was 200.
TEST(MorvaneAccountClient, SignInNeedsASessionCookieAndAUser)
{
    struct Case {
        const char* what;
        std::vector<std::string> cookies;
        std::string body;
        // The cookie name expected in the session; none means that the sign-in has to fail.
        std::optional<QString> cookieName;
    };
    // The name has to end in .session_token, with any prefix before it, so session and
    // session_token_alt do not qualify. A matching cookie with an empty value is skipped and the
    // search goes on: a.session_token is passed over and b.session_token taken.
    const std::vector<Case> cases{
        {"prefixed name", {"__Host-x.session_token=wert; Path=/"}, userReply, QStringLiteral("__Host-x.session_token")},
        {"all named otherwise", {"session=wert", "session_token_alt=wert"}, userReply, std::nullopt},
        {"empty value first",
         {"a.session_token=; Path=/", "b.session_token=wert"},
         userReply,
         QStringLiteral("b.session_token")},
        {"only an empty value", {"better-auth.session_token=; Max-Age=0"}, userReply, std::nullopt},
        {"none", {}, userReply, std::nullopt},
        {"no user", {"better-auth.session_token=wert"}, R"({"token":"x"})", std::nullopt},
        {"user without id", {"better-auth.session_token=wert"}, R"({"user":{"email":"a@b.de"}})", std::nullopt},
        {"no JSON", {"better-auth.session_token=wert"}, "ok", std::nullopt},
    };
    LocalServer server;
    const MorvaneAccountClient client = accountClientOf(server);
    for (const Case& c : cases) {
        LocalServer::Answer answer = LocalServer::Answer::text(200, c.body);
        // Each value becomes a header of its own, in the order listed, which the case with the
        // empty value first depends on.
        for (const std::string& cookie : c.cookies)
            answer.header("Set-Cookie", cookie);
        server.script("POST", "/sign-in/email-otp", {answer});
        if (c.cookieName) {
            const MorvaneAccountSession signedIn =
                client.signIn(QStringLiteral("ana@example.de"), QStringLiteral("123456"));
            EXPECT_EQ(signedIn.cookieName, *c.cookieName) << c.what;
            EXPECT_EQ(signedIn.cookieValue, QStringLiteral("wert")) << c.what;
            // The client leaves both dates empty after a sign-in; it has no clock, and the model
            // is the one that fills in the check time.
            EXPECT_EQ(signedIn.expiresAt, std::nullopt);
            EXPECT_EQ(signedIn.refreshedAt, std::nullopt);
        } else {
            EXPECT_EQ(
                accountFailure([&] { client.signIn(QStringLiteral("ana@example.de"), QStringLiteral("123456")); }),
                MorvaneAccountError(Kind::unexpectedReply))
                << c.what;
        }
    }
}

// refresh() returns a merged copy. The email comes from the reply, the cookie and the expiry
// change only if the reply brings new ones, and refreshedAt is left as it was, because the model
// sets the check time itself.
TEST(MorvaneAccountClient, SessionCheckMergesTheReply)
{
    MorvaneAccountSession stored = session();
    // An address and dates that differ from the reply's, so each expected session shows which
    // fields were replaced and which were kept.
    stored.email = QStringLiteral("alt@example.de");
    stored.expiresAt = test::utc(1'800'000'000);
    stored.refreshedAt = test::utc(1'799'000'000);

    struct Case {
        const char* what;
        std::string body;
        std::optional<std::string> cookie;
        /// The merged session; none for JSON null.
        std::optional<MorvaneAccountSession> expected;
        // Needed beside expected, because an empty expected session already means JSON null: a
        // clear answer that the session is over, as opposed to a reply that cannot be understood.
        bool unreadable = false;
    };
    MorvaneAccountSession sameDates = stored;
    sameDates.email = QStringLiteral("ana@example.de");
    // A new cookie replaces the name as well as the value: the stored name starts with __Secure-
    // and the new one does not.
    MorvaneAccountSession newCookie = sameDates;
    newCookie.cookieName = QStringLiteral("better-auth.session_token");
    newCookie.cookieValue = QStringLiteral("neu");
    MorvaneAccountSession withFraction = sameDates;
    withFraction.expiresAt = QDateTime::fromMSecsSinceEpoch(1'900'000'000'123, QTimeZone::utc());
    MorvaneAccountSession withoutFraction = sameDates;
    withoutFraction.expiresAt = test::utc(1'900'000'000);

    const std::string user = R"("user":{"id":"u1","email":"ana@example.de"})";
    // An absent expiresAt and a null one both keep the stored date, but one that is present and
    // malformed makes the whole reply unreadable. An empty cookie value counts as no new cookie,
    // so it cannot wipe the stored one.
    const std::vector<Case> cases{
        {"no expiresAt, no cookie", "{\"session\":{}," + user + "}", std::nullopt, sameDates},
        {"expiresAt null", "{\"session\":{\"expiresAt\":null}," + user + "}", std::nullopt, sameDates},
        {"new cookie", "{\"session\":{}," + user + "}", "better-auth.session_token=neu; Path=/", newCookie},
        {"empty cookie is none", "{\"session\":{}," + user + "}", "better-auth.session_token=", sameDates},
        {"fraction", "{\"session\":{\"expiresAt\":\"2030-03-17T17:46:40.123Z\"}," + user + "}", std::nullopt,
         withFraction},
        {"whole seconds", "{\"session\":{\"expiresAt\":\"2030-03-17T17:46:40Z\"}," + user + "}", std::nullopt,
         withoutFraction},
        {"JSON null", "null", std::nullopt, std::nullopt},
        {"no time part", "{\"session\":{\"expiresAt\":\"2030-03-17\"}," + user + "}", std::nullopt, std::nullopt, true},
        {"no session", "{" + user + "}", std::nullopt, std::nullopt, true},
        {"empty body", "", std::nullopt, std::nullopt, true},
    };
    LocalServer server;
    const MorvaneAccountClient client = accountClientOf(server);
    for (const Case& c : cases) {
        LocalServer::Answer answer = LocalServer::Answer::text(200, c.body);
        if (c.cookie)
            answer.header("Set-Cookie", *c.cookie);
        server.script("GET", "/get-session", {answer});
        if (c.unreadable) {
            EXPECT_EQ(accountFailure([&] { client.refresh(stored); }), MorvaneAccountError(Kind::unexpectedReply))
                << c.what;
            continue;
        }
        EXPECT_EQ(client.refresh(stored), c.expected) << c.what;
    }
    // The last request still sends the original cookie although an earlier case delivered a new
    // one: the client remembers nothing between calls and uses the session it is given.
    EXPECT_EQ(server.requests("GET", "/get-session").back().header("Cookie"),
              "__Secure-better-auth.session_token=keks.wert");
}

TEST(MorvaneAccountClient, AddressesThatMustNotCarryASession)
{
    const auto transport = std::make_shared<NothingSent>();
    // These are refused in turn for an empty address, plain http to a host that is not local, a
    // scheme other than http or https, a missing host, an empty origin and a space in the host
    // name.
    const std::vector<MorvaneAccountEndpoint> endpoints{
        {QString(), QString()},
        {QString(), QStringLiteral("https://app.example.de")},
        {QStringLiteral("http://auth.example.de/api/auth"), QStringLiteral("https://app.example.de")},
        {QStringLiteral("ftp://auth.example.de"), QStringLiteral("https://app.example.de")},
        {QStringLiteral("https://"), QStringLiteral("https://app.example.de")},
        {QStringLiteral("https://auth.example.de/api/auth"), QString()},
        {QStringLiteral("https://auth example.de"), QStringLiteral("https://app.example.de")},
    };
    for (const MorvaneAccountEndpoint& endpoint : endpoints) {
        const MorvaneAccountClient client(endpoint, transport);
        const std::string what = (endpoint.authBase + u' ' + endpoint.origin).toStdString();
        // The code request is refused as well, although it carries no cookie, so a bad address
        // already shows at the first step of a sign-in.
        EXPECT_EQ(accountFailure([&] { client.requestCode(QStringLiteral("ana@example.de")); }),
                  MorvaneAccountError(Kind::unexpectedReply))
            << what;
        EXPECT_EQ(accountFailure([&] { client.token(session()); }), MorvaneAccountError(Kind::unexpectedReply)) << what;
    }
    // The error alone would not prove that nothing left the client, since an empty reply might end
    // in the same error; the counter does.
    EXPECT_EQ(transport->calls, 0);
    EXPECT_TRUE(MorvaneAccountClient::mayCarrySession(QStringLiteral("https://auth.example.de/api/auth/token")));
    // Plain http is allowed for the loopback address. The other tests here rely on this, as their
    // servers are reached without TLS.
    EXPECT_TRUE(MorvaneAccountClient::mayCarrySession(QStringLiteral("http://127.0.0.1:8080/token")));
}

// A failed connection has its own error, distinct from a refused address or an unreadable reply,
// so callers can tell that the session has not been judged.
TEST(MorvaneAccountClient, NoConnectionIsOffline)
{
    QString base;
    {
        // The address outlives the server: at the end of the scope the port is closed and nobody
        // answers there.
        LocalServer gone;
        base = gone.url("");
    }
    const MorvaneAccountClient client({base, QStringLiteral("https://app.example.de")}, test::ownClient());
    EXPECT_EQ(accountFailure([&] { client.token(session()); }), MorvaneAccountError(Kind::offline));
    EXPECT_EQ(accountFailure([&] { client.requestCode(QStringLiteral("ana@example.de")); }),
              MorvaneAccountError(Kind::offline));
}

TEST(MorvaneAccountClient, ARedirectToAnotherOriginLosesTheCookie)
{
    LocalServer elsewhere;
    elsewhere.script("GET", "/token", {LocalServer::Answer::text(200, R"({"token":"fremd"})")});
    LocalServer server;
    // Both servers run on the same host and differ in their port. The port is part of an origin,
    // so this already counts as a redirect to another one.
    server.script("GET", "/token", {LocalServer::Answer::redirect(307, elsewhere.url("/token").toStdString())});

    const MorvaneAccountClient client = accountClientOf(server);
    // The redirect is followed and its reply used; what must not happen is that the cookie goes
    // along.
    EXPECT_EQ(client.token(session()), QStringLiteral("fremd"));
    ASSERT_EQ(elsewhere.requests().size(), 1u);
    EXPECT_FALSE(elsewhere.requests()[0].hasHeader("Cookie"));
    EXPECT_EQ(server.requests("GET", "/token")[0].header("Cookie"), "__Secure-better-auth.session_token=keks.wert");
}

TEST(MorvaneAccountClient, ServiceDates)
{
    // Fractions of any length shown here are read to the millisecond, so .5 is 500 ms and .123456
    // is 123 ms. An offset is applied: 18:46:40+0100 is 17:46:40 UTC. A date without a time, a
    // space in place of the T and the day-first form give no date rather than a guess.
    const std::vector<std::pair<const char*, std::optional<QDateTime>>> cases{
        {"2030-03-17T17:46:40Z", test::utc(1'900'000'000)},
        {"2030-03-17T17:46:40.5Z", QDateTime::fromMSecsSinceEpoch(1'900'000'000'500, QTimeZone::utc())},
        {"2030-03-17T17:46:40.123456Z", QDateTime::fromMSecsSinceEpoch(1'900'000'000'123, QTimeZone::utc())},
        {"2030-03-17T18:46:40+0100", test::utc(1'900'000'000)},
        {"2030-03-17", std::nullopt},
        {"2030-03-17 17:46:40Z", std::nullopt},
        {"17.03.2030", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(MorvaneAccountClient::serviceDate(QString::fromLatin1(text)), expected) << text;
}

TEST(MorvaneAccountStore, KeychainFormAndScopes)
{
    // Puts an in-memory secret store in the keychain's place. It has to exist before the first
    // store call, and it also lets the test look at the raw item and provoke failures.
    test::InstalledKeychain installed;
    MorvaneAccountSession stored = session();
    stored.expiresAt = QDateTime::fromMSecsSinceEpoch(1'900'000'000'250, QTimeZone::utc());
    // 978'307'200 is 2001-01-01 00:00 UTC in Unix seconds. The stored JSON counts from there, so
    // this date has to appear as 100.0 below.
    stored.refreshedAt = test::utc(978'307'200 + 100);

    const auto store = keychainScope::accountStore(KeychainScope::release, QStringLiteral("default"));
    const auto* keychain = dynamic_cast<const KeychainMorvaneAccountStore*>(store.get());
    // An assertion, because the lines after it read through the pointer, which is null if the
    // factory returned another kind of store.
    ASSERT_NE(keychain, nullptr);
    EXPECT_EQ(keychain->service(), QStringLiteral("com.brevlin.account"));
    EXPECT_EQ(keychain->account(), QStringLiteral("default"));
    EXPECT_TRUE(keychain->dataProtection());
    EXPECT_EQ(store->load(), std::nullopt);
    // Removing an item that does not exist is no error, so a sign-out need not check first.
    store->remove();
    store->save(stored);
    EXPECT_EQ(store->load(), stored);

    const Json raw =
        json::parse(*installed.store->peek(QStringLiteral("com.brevlin.account"), QStringLiteral("default")));
    EXPECT_EQ(raw["refreshedAt"], Json(100.0));
    // The quarter second has to survive: 1'900'000'000.25 minus 978'307'200 is 921'692'800.25.
    // Writing whole seconds would make the loaded session differ from the saved one.
    EXPECT_DOUBLE_EQ(raw["expiresAt"].get<double>(), 1'900'000'000.25 - 978'307'200);
    EXPECT_EQ(raw["cookieName"], "__Secure-better-auth.session_token");
    EXPECT_EQ(raw["userID"], "u1");

    // Without dates the keys are left out; a damaged item is no session.
    MorvaneAccountSession fresh = session();
    // Saved over the earlier item, so the missing key also shows that the old content is replaced
    // and not merged.
    store->save(fresh);
    EXPECT_FALSE(json::parse(*installed.store->peek(QStringLiteral("com.brevlin.account"), QStringLiteral("default")))
                     .contains("expiresAt"));
    EXPECT_EQ(store->load(), fresh);
    // The item lacks cookieValue. load() reports that with a DecodingError instead of returning
    // none, so the caller can tell a damaged item from an absent one.
    KeychainItem{QStringLiteral("com.brevlin.account"), QStringLiteral("default"), false, true}.write(
        R"({"cookieName":"a","userID":"u1","email":"e"})", KeychainItem::Access::afterFirstUnlock);
    EXPECT_TRUE(failure<DecodingError>([&] { store->load(); }));
    store->remove();
    EXPECT_EQ(store->load(), std::nullopt);

    // The debug scope has a service name of its own, so its session and the release one cannot
    // overwrite each other under the same account name.
    const auto debug = keychainScope::accountStore(KeychainScope::debug, QStringLiteral("default"));
    EXPECT_EQ(dynamic_cast<const KeychainMorvaneAccountStore*>(debug.get())->service(),
              QStringLiteral("com.brevlin.account.debug"));

    // A real failure is passed on with its status unchanged, in contrast to the missing item
    // above, which is ignored.
    installed.store->failWith(platform::InMemorySecretStore::Operation::remove, -128);
    EXPECT_EQ(failure<KeychainItem::Failure>([&] { store->remove(); })->status(), -128);
}

TEST(MorvaneAccountStore, TheSealedScopeNeverReachesTheKeychain)
{
    test::InstalledKeychain installed;
    using Operation = platform::InMemorySecretStore::Operation;
    const auto sealed = keychainScope::accountStore(KeychainScope::sealed, QStringLiteral("default"));
    ASSERT_NE(dynamic_cast<const InMemoryMorvaneAccountStore*>(sealed.get()), nullptr);
    sealed->save(session());
    EXPECT_EQ(sealed->load(), session());
    sealed->remove();
    // Saved again after the removal, so that the store holds a session while the next one is
    // built; otherwise finding nothing there would prove little.
    sealed->save(session());
    // A restart builds a new store: signed out.
    EXPECT_EQ(keychainScope::accountStore(KeychainScope::sealed, QStringLiteral("default"))->load(), std::nullopt);
    // Reads, writes and removals are counted separately, so even a mere lookup in the keychain
    // would make this fail.
    for (const Operation operation : {Operation::read, Operation::write, Operation::remove})
        EXPECT_EQ(installed.store->calls(operation), 0);
}

} // namespace kelvast
