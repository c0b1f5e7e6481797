// The Unsplash sign-in: the authorization address, the callback check, the
// exchange with the maker's service on 127.0.0.1 through the real transport,
// and the token store on an in-memory keychain.

#include "unsplash/UnsplashAuth.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "unsplash/UnsplashTokenExchange.h"
#include "unsplash/UnsplashTokenStore.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::unsplash {

namespace detail_UnsplashAuthTest {

using kelvast::test::LocalServer;

// Turns a thrown sign-in error into a value that can be compared. A call that returns normally
// gives nullopt, and an exception of another type is not caught here, so it fails the test.
std::optional<UnsplashAuthError> authFailure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const UnsplashAuthError& error) {
        return error;
    }
    return std::nullopt;
}

// Splits the query while it is still encoded, so an escaped "&" or "=" stays inside its piece and
// the order of the items can be checked. Everything after the first "=" is the value: "a=b=c"
// gives "a" and "b=c".
QList<std::pair<QString, QString>> encodedItems(const QUrl& url)
{
    QList<std::pair<QString, QString>> items;
    for (const QString& piece : url.query(QUrl::FullyEncoded).split(u'&'))
        items.append({piece.section(u'=', 0, 0), piece.section(u'=', 1)});
    return items;
}

} // namespace detail_UnsplashAuthTest

using namespace detail_UnsplashAuthTest;

// The public scope is put in front only when the caller left it out. A list that already names it
// is passed on as given, even with a scope listed twice, because the last row expects
// "write_user+public+write_user".
TEST(UnsplashAuthTest, TheRequestPutsPublicFirstAndJoinsTheScopesWithPlus)
{
    struct Case {
        QList<UnsplashScope> scopes;
        QString scopeItem;
        QList<UnsplashScope> requested;
    };
    const Case cases[] = {
        {{UnsplashScope::readUser}, "public+read_user", {UnsplashScope::publicData, UnsplashScope::readUser}},
        {{}, "public", {UnsplashScope::publicData}},
        {unsplashScope::needed(), "public+read_user+write_user+write_photos+write_collections",
         unsplashScope::needed()},
        // Already there: order and repetitions stay.
        {{UnsplashScope::writeUser, UnsplashScope::publicData, UnsplashScope::writeUser},
         "write_user+public+write_user",
         {UnsplashScope::writeUser, UnsplashScope::publicData, UnsplashScope::writeUser}},
    };
    for (const Case& c : cases) {
        // The two adjacent literals form one string. This argument is the complete authorization
        // address, unlike the argument of authorizeURL(), which is only the root of the site.
        const auto request =
            UnsplashAuth::request(QStringLiteral("key"), c.scopes, UnsplashAuth::redirectURI(), QStringLiteral("st"),
                                  QStringLiteral("https://unsplash.com"
                                                 "/oauth/authorize"));
        ASSERT_TRUE(request) << c.scopeItem.toStdString();
        // The items are read in encoded form because the "+" between scopes and the "%3A%2F%2F" of
        // the redirect address would no longer be visible after decoding.
        const auto items = encodedItems(request->url);
        // Fatal on a mismatch, since the lines below index the list by position.
        ASSERT_EQ(items.size(), 5);
        EXPECT_EQ(items[0].first, "client_id");
        EXPECT_EQ(items[1], std::pair(QStringLiteral("redirect_uri"), QStringLiteral("brevlin%3A%2F%2Funsplash")));
        EXPECT_EQ(items[2], std::pair(QStringLiteral("response_type"), QStringLiteral("code")));
        EXPECT_EQ(items[3], std::pair(QStringLiteral("scope"), c.scopeItem));
        EXPECT_EQ(items[4], std::pair(QStringLiteral("state"), QStringLiteral("st")));
        // The caller gets back the scopes really asked for, with the added public one, rather than
        // the list it passed in.
        EXPECT_EQ(request->scopes, c.requested);
        EXPECT_EQ(request->state, "st");
        EXPECT_EQ(request->redirectURI, "brevlin://unsplash");
        EXPECT_EQ(request->url.toString(QUrl::RemoveQuery), "https://unsplash.com/oauth/authorize");
    }
}

TEST(UnsplashAuthTest, AnEmptyKeyStillGivesAnAddressAndOddCharactersCannotReshapeTheQuery)
{
    // A missing key is not an error at this stage: "client_id" is still sent, with an empty value,
    // and the address falls back to the default of authorizeURL().
    const auto empty = UnsplashAuth::request({}, {}, UnsplashAuth::redirectURI(), QStringLiteral("s"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->url.query(QUrl::FullyEncoded).startsWith("client_id=&redirect_uri="));
    EXPECT_EQ(empty->url.toString(QUrl::RemoveQuery), UnsplashAuth::authorizeURL());

    // The key holds characters that have a meaning in a query. Traced through, "a+b&c=d #" must
    // become "a%2Bb%26c%3Dd+%23": a blank turns into "+", which is why a real "+" has to be
    // escaped.
    const auto odd =
        UnsplashAuth::request(QStringLiteral("a+b&c=d #"), {}, UnsplashAuth::redirectURI(), QStringLiteral("s"));
    ASSERT_TRUE(odd);
    EXPECT_EQ(encodedItems(odd->url)[0].second, "a%2Bb%26c%3Dd+%23");
    // A bare "#" would start the fragment and cut the redirect address, the scope and the state
    // off the query.
    EXPECT_FALSE(odd->url.hasFragment());

    // An address that cannot be parsed gives no request at all, so callers have to test the result
    // before they use it.
    EXPECT_FALSE(UnsplashAuth::request(QStringLiteral("k"), {}, UnsplashAuth::redirectURI(), QStringLiteral("s"),
                                       QStringLiteral("not an address")));
    // The slash at the end of the base is not doubled when the path is appended.
    EXPECT_EQ(UnsplashAuth::authorizeURL(QStringLiteral("http://127.0.0.1:9/")), "http://127.0.0.1:9/oauth/authorize");
}

// Thirty-two characters from an alphabet of 64 can carry 192 bits, and none of them needs escaping
// in a query.
TEST(UnsplashAuthTest, TheLocalStateIsThirtyTwoUrlSafeCharactersAndNeverRepeats)
{
    const QString first = UnsplashAuth::makeState();
    const QString second = UnsplashAuth::makeState();
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{32}$"));
    EXPECT_TRUE(form.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(form.match(second).hasMatch());
    EXPECT_NE(first, second);
}

// The order of the checks decides which error the user sees. A refusal is reported even without a
// state, as in "error=access_denied", and a wrong state wins over a code that is present.
TEST(UnsplashAuthTest, TheCallbackIsJudgedByErrorThenStateThenCode)
{
    // A row expects either a code or an error. An empty message means that the text is not
    // compared for that row.
    struct Case {
        const char* query;
        std::optional<QString> code;
        std::optional<UnsplashAuthError> error;
        QString message;
    };
    // The description replaces the bare error name when there is one. "error=" has a value, though
    // an empty one, and counts as a refusal, while "error" without "=" is passed over. In
    // "a+b%2Bc" the "+" stays a plus and "%2B" is decoded to one, giving "a+b+c".
    const Case cases[] = {
        {"error=access_denied", {}, UnsplashAuthError::denied("access_denied"), "Unsplash sagt: access_denied"},
        {"error=access_denied&error_description=Nutzer%20lehnte%20ab&state=s1",
         {},
         UnsplashAuthError::denied("Nutzer lehnte ab"),
         "Unsplash sagt: Nutzer lehnte ab"},
        {"error=", {}, UnsplashAuthError::denied(""), "Die Anmeldung wurde abgebrochen."},
        // An "error" item without any value is no error.
        {"error&state=s1&code=abc", QStringLiteral("abc"), {}, {}},
        {"code=abc",
         {},
         UnsplashAuthError::stateMismatch(),
         "Die Antwort von Unsplash passt nicht zu diesem Anmeldeversuch. Versuch es noch einmal."},
        {"state=other&code=abc", {}, UnsplashAuthError::stateMismatch(), {}},
        {"state=s1&code=", {}, UnsplashAuthError::missingCode(), "Unsplash hat keinen Code geschickt."},
        {"state=s1", {}, UnsplashAuthError::missingCode(), {}},
        {"state=s1&code=a+b%2Bc", QStringLiteral("a+b+c"), {}, {}},
        // The first item of a name counts.
        {"state=s1&code=first&code=second&state=s2", QStringLiteral("first"), {}, {}},
        {"", {}, UnsplashAuthError::stateMismatch(), {}},
    };
    for (const Case& c : cases) {
        QUrl callback(QStringLiteral("brevlin://unsplash"));
        // For the empty row the query is left unset, so the callback has no "?" at all instead of
        // one followed by nothing.
        if (*c.query)
            callback.setQuery(QString::fromLatin1(c.query), QUrl::StrictMode);
        std::optional<QString> code;
        // When code() throws, the assignment never happens and the outer variable stays nullopt.
        // That is how the next line also proves that a rejected callback yields no code.
        const auto error = authFailure([&] { code = UnsplashAuth::code(callback, QStringLiteral("s1")); });
        EXPECT_EQ(code, c.code) << c.query;
        EXPECT_EQ(error, c.error) << c.query;
        if (error && !c.message.isEmpty()) {
            EXPECT_EQ(error->message(), c.message) << c.query;
        }
    }
}

TEST(UnsplashAuthTest, ScopesHaveTheirWireNamesAndExplanations)
{
    EXPECT_EQ(unsplashScope::rawValue(UnsplashScope::publicData), "public");
    EXPECT_EQ(unsplashScope::fromRawValue("write_collections"), UnsplashScope::writeCollections);
    // Names are matched with their exact case.
    EXPECT_EQ(unsplashScope::fromRawValue("Public"), std::nullopt);
    EXPECT_EQ(unsplashScope::explanation(UnsplashScope::readUser), "Dein Profil lesen, auch die E-Mail-Adresse");
    // The round trip over the list of cases catches a scope whose name is missing from the table
    // or shared with another scope.
    for (UnsplashScope scope : unsplashScope::allCases)
        EXPECT_EQ(unsplashScope::fromRawValue(unsplashScope::rawValue(scope)), scope);
    EXPECT_FALSE(unsplashScope::needed().contains(UnsplashScope::readPhotos));
    EXPECT_FALSE(unsplashScope::needed().contains(UnsplashScope::readCollections));
    const UnsplashToken token{"t", {UnsplashScope::publicData}, {}};
    EXPECT_TRUE(token.allows(UnsplashScope::publicData));
    EXPECT_FALSE(token.allows(UnsplashScope::writeUser));
}

// Each test talks to a server of its own on this computer. The exchange is built anew for each
// call, so tests vary the account token and the base address without carrying anything over from
// an earlier call.
class UnsplashTokenExchangeTest : public ::testing::Test {
protected:
    // Without a base the exchange points at the test server. The account token is captured by
    // value, because the provider is called after this function has returned; nullopt stands for
    // nobody being signed in.
    MorvaneUnsplashTokenExchange exchange(std::optional<QString> accountToken = QStringLiteral("acct"),
                                          std::optional<QString> base = std::nullopt) const
    {
        return MorvaneUnsplashTokenExchange(base.value_or(QString::fromStdString(server.origin())), http,
                                            [accountToken] { return accountToken; });
    }
    // Status and body are copied into the handler, which runs later, when the request arrives.
    // Answering the same route again replaces the earlier reply, and the tests with several cases
    // depend on that.
    void answer(const char* method, const char* path, int status, const std::string& body)
    {
        server.handle(method, path, [status, body](const LocalServer::Request&) {
            LocalServer::Answer reply = LocalServer::Answer::text(status, body);
            reply.header("Content-Type", "application/json");
            return reply;
        });
    }
    // Runs one complete exchange with fixed arguments, so that a test needs to supply only the
    // reply it wants to have read.
    UnsplashToken tokenFor(const std::string& reply)
    {
        answer("POST", "/unsplash/token", 200, reply);
        return exchange().exchange(QStringLiteral("c"), UnsplashAuth::redirectURI(), QStringLiteral("s"));
    }

    // Declared first: the server outlives the session's connections.
    LocalServer server;
    std::shared_ptr<HTTPSession> session = std::make_shared<HTTPSession>();
    std::shared_ptr<const HTTPClient> http = std::make_shared<URLSessionHTTPClient>(session);
};

// Scope names in the reply that are unknown, here "bogus", are dropped without failing the
// sign-in. A "created_at" of 0 is a valid time, the start of 1970, and not a missing one.
TEST_F(UnsplashTokenExchangeTest, TheTokenRequestCarriesTheAccountTokenAndExactlyThreeMembers)
{
    const UnsplashToken token = tokenFor(R"({"access_token":"tok","scope":"public read_user write_photos bogus",)"
                                         R"("created_at":0,"token_type":"bearer"})");
    EXPECT_EQ(token.accessToken, "tok");
    EXPECT_EQ(token.scopes,
              (QList<UnsplashScope>{UnsplashScope::publicData, UnsplashScope::readUser, UnsplashScope::writePhotos}));
    EXPECT_EQ(token.createdAt, QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc()));

    // One exchange is one request; the log is counted before its first entry is read.
    ASSERT_EQ(server.requests().size(), 1u);
    const LocalServer::Request sent = server.requests()[0];
    EXPECT_EQ(sent.header("Authorization"), "Bearer acct");
    EXPECT_EQ(sent.header("Accept"), "application/json");
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    // Comparing the whole object makes an additional member fail the test as well as a missing
    // one.
    EXPECT_EQ(Json::parse(sent.body), (Json{{"code", "c"}, {"redirect_uri", "brevlin://unsplash"}, {"state", "s"}}));

    // The scopes may also be separated by "+", and "created_at" may arrive as a floating-point
    // number such as 1.5e9.
    EXPECT_EQ(tokenFor(R"({"access_token":"t","scope":"public+write_user","created_at":1.5e9})").scopes,
              (QList<UnsplashScope>{UnsplashScope::publicData, UnsplashScope::writeUser}));
}

// The service's own code and message reach the user when the body can be read. A body that is
// HTML, empty, or without these members falls back to the generic error. The 401 row becomes
// accountRequired, and neither its code nor its message is carried along.
TEST_F(UnsplashTokenExchangeTest, FailuresMapOntoTheSignInErrors)
{
    struct Case {
        int status;
        std::string body;
        UnsplashAuthError error;
    };
    const UnsplashAuthError generic = UnsplashAuthError::exchangeFailed("SERVER", "Die Anmeldung hat nicht geklappt.");
    const Case cases[] = {
        {401, R"({"code":"SESSION_EXPIRED","message":"x"})", UnsplashAuthError::accountRequired()},
        {500, R"({"code":"UNSPLASH_DOWN","message":"Unsplash antwortet gerade nicht."})",
         UnsplashAuthError::exchangeFailed("UNSPLASH_DOWN", "Unsplash antwortet gerade nicht.")},
        {502, "<html><body>Bad Gateway</body></html>", generic},
        {500, "", generic},
        // A 200 without "state" is judged like any other answer.
        {200, R"({"code":"NO_STATE","message":"Kein Zustand."})",
         UnsplashAuthError::exchangeFailed("NO_STATE", "Kein Zustand.")},
        {200, R"({"other":1})", generic},
    };
    for (const Case& c : cases) {
        // The route is given a new reply on each pass, before the call that reads it.
        answer("GET", "/unsplash/state", c.status, c.body);
        EXPECT_EQ(authFailure([&] { exchange().state(); }), c.error) << c.status << " " << c.body;
    }
    EXPECT_EQ(generic.message(), "Die Anmeldung hat nicht geklappt.");

    answer("GET", "/unsplash/state", 200, R"({"state":"abc"})");
    EXPECT_EQ(exchange().state(), "abc");
}

// The route is set up to succeed, so a request that slipped out would show both in the result and
// in the server's log.
TEST_F(UnsplashTokenExchangeTest, NothingIsSentWithoutAnAccountOrToAPlainAddressOutsideThisComputer)
{
    answer("GET", "/unsplash/state", 200, R"({"state":"abc"})");
    // A null token and an empty one are treated alike: both mean that no account is signed in.
    EXPECT_EQ(authFailure([&] { exchange(std::nullopt).state(); }), UnsplashAuthError::accountRequired());
    EXPECT_EQ(authFailure([&] { exchange(QString()).state(); }), UnsplashAuthError::accountRequired());
    // Plain http to a host outside this computer is refused, and so is text that is no address.
    // The caller sees both as being offline.
    EXPECT_EQ(authFailure([&] { exchange(QStringLiteral("acct"), QStringLiteral("http://example.org")).state(); }),
              UnsplashAuthError::offline());
    EXPECT_EQ(authFailure([&] { exchange(QStringLiteral("acct"), QStringLiteral("kein Ort")).state(); }),
              UnsplashAuthError::offline());
    // Checked before the next case, which is the first in this test whose failure comes from a
    // real attempt to connect.
    EXPECT_TRUE(server.requests().empty());

    // Nobody listens on the port: no connection.
    EXPECT_EQ(authFailure([&] { exchange(QStringLiteral("acct"), QStringLiteral("http://127.0.0.1:1")).state(); }),
              UnsplashAuthError::offline());
    EXPECT_EQ(UnsplashAuthError::offline().message(), "Keine Verbindung. Versuch es gleich noch mal.");
    EXPECT_EQ(UnsplashAuthError::accountRequired().message(),
              "Melde dich zuerst mit deinem Quorvel-Konto an, dann mit Unsplash.");
}

TEST(UnsplashTokenStoreTest, TheKeychainKeepsTheStoredFormAndForgetsWhatNoLongerReads)
{
    // The token store is never handed this object, yet its records turn up in keychain.store, so
    // the object has to live through the whole test.
    const kelvast::test::InstalledKeychain keychain;
    const UnsplashTokenStore store(UnsplashTokenStore::service());
    EXPECT_TRUE(store.usesDataProtection());
    EXPECT_EQ(store.load(), std::nullopt);

    // The time carries 250 milliseconds on purpose: a stored form cut to whole seconds would fail
    // the comparison after loading.
    const UnsplashToken token{"geheim",
                              {UnsplashScope::publicData, UnsplashScope::writePhotos},
                              QDateTime(QDate(2026, 3, 1), QTime(9, 30, 15, 250), QTimeZone::utc())};
    store.save(token);
    EXPECT_EQ(store.load(), token);
    // Looks past the token store at the raw record, because the stored form has to stay readable
    // for tokens saved earlier. Scopes are kept by their wire names and the time as a number of
    // seconds since 2001.
    const auto stored = keychain.store->peek(UnsplashTokenStore::service(), QStringLiteral("token"));
    ASSERT_TRUE(stored);
    const Json form = Json::parse(stored->toStdString());
    EXPECT_EQ(form["scopes"], (Json{"public", "write_photos"}));
    EXPECT_DOUBLE_EQ(form["createdAt"].get<double>(), json::secondsSince2001(token.createdAt));

    // A scope outside the table makes the whole record unreadable.
    keychain.store->write({UnsplashTokenStore::service(), QStringLiteral("token")},
                          R"({"accessToken":"x","scopes":["public","delete_everything"],"createdAt":1})");
    // The record is well formed apart from the one scope. Reading from the keychain is stricter
    // than reading a reply of the service, where an unknown scope is merely dropped.
    EXPECT_EQ(store.load(), std::nullopt);

    store.save(token);
    keychain.store->failWith(platform::InMemorySecretStore::Operation::write, -128);
    // A plain try block is used because the status inside the failure is checked too. Saving must
    // report a refused write, or the caller would believe the token was kept.
    try {
        store.save(token);
        ADD_FAILURE() << "the refused write must fail";
    } catch (const KeychainItem::Failure& failure) {
        EXPECT_EQ(failure.status(), -128);
    }
    // Clearing does not report a refused removal: this call must come back without throwing.
    // Setting the status to 0 lifts the refusal, and the second clear() then really removes the
    // record.
    keychain.store->failWith(platform::InMemorySecretStore::Operation::remove, -128);
    store.clear();
    keychain.store->failWith(platform::InMemorySecretStore::Operation::remove, 0);
    store.clear();
    EXPECT_EQ(store.load(), std::nullopt);
}

// A store without a service keeps its token in memory that its copies share: saved through one, it
// is read through the other, and clearing either one clears both. A store constructed separately
// starts empty.
TEST(UnsplashTokenStoreTest, WithoutAServiceCopiesShareOneTokenInMemory)
{
    const kelvast::test::InstalledKeychain keychain;
    const UnsplashTokenStore store;
    const UnsplashTokenStore copy = store;
    EXPECT_FALSE(store.usesDataProtection());
    copy.save({"t", {UnsplashScope::publicData}, QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc())});
    EXPECT_EQ(store.load()->accessToken, "t");
    EXPECT_EQ(UnsplashTokenStore().load(), std::nullopt);
    store.clear();
    EXPECT_EQ(copy.load(), std::nullopt);
    // The keychain is installed only to show that it is not written to.
    EXPECT_EQ(keychain.store->calls(platform::InMemorySecretStore::Operation::write), 0);

    // The sealed scope has no keychain names; the debug scope its own.
    EXPECT_FALSE(UnsplashTokenStore::forScope(KeychainScope::sealed).item());
    EXPECT_EQ(UnsplashTokenStore::forScope(KeychainScope::debug).item()->service, "com.brevlin.Brevlin.unsplash.debug");
}

} // namespace kelvast::unsplash
