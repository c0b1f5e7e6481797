// The OneDrive stand-in that the running application signs in to (the fake
// Graph with its identity endpoints), driven by the product's own OAuth and
// Graph clients: the sign-in with PKCE, refusals of a wrong verifier and of
// unsafe writes, expiring tokens and the faults it can be told to produce.

#include "KelvastCloud/OAuthClient.h"
#include "KelvastCloud/OAuthError.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/QuickXorHash.h"
#include "testsupport/FakeGraph.h"

#include <QDateTime>
#include <QUrl>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <httplib.h>

namespace kelvast {

namespace detail_FakeOneDriveTest {

/// The client of a signed-in Quorvel against the stand-in's authority.
OAuthClient standInClient(const test::FakeGraph& graph, std::shared_ptr<const HTTPClient> http)
{
    return OAuthClient(OAuthConfiguration::withAuthority(QStringLiteral("fake-onedrive"),
                                                         QStringLiteral("brevlin://oauth"),
                                                         OAuthConfiguration::defaultScopes(), graph.authority()),
                       std::move(http), [] { return QDateTime::currentDateTimeUtc(); });
}

/// What a browser does with the authorize address: the stand-in's answer
/// and the link it redirects to.
std::pair<int, std::string> browse(const test::FakeGraph& graph, const QString& url)
{
    httplib::Client client(graph.graphOrigin());
    const QUrl parsed(url);
    // The client already knows the origin, so only path and query are sent. Both stay fully
    // percent-encoded: decoded, the `://` of the redirect link and any `&` within a value would
    // change the query.
    const auto answer = client.Get(parsed.path(QUrl::FullyEncoded).toStdString() + "?"
                                   + parsed.query(QUrl::FullyEncoded).toStdString());
    // Status 0 stands for a request without any answer. No HTTP status has that value, so an
    // expectation of 302 or 400 fails plainly.
    if (!answer)
        return {0, {}};
    return {answer->status, answer->get_header_value("Location")};
}

// Sends one request with the bearer token and gives back only its status, or 0 when no answer
// came. Any method other than DELETE and PUT goes out as GET, and `body` is used by PUT alone.
int statusOf(const test::FakeGraph& graph, const std::string& method, const std::string& path, const std::string& token,
             const std::string& body = {})
{
    httplib::Client client(graph.graphOrigin());
    const httplib::Headers headers{{"Authorization", "Bearer " + token}};
    httplib::Result result = method == "DELETE" ? client.Delete(path, headers)
        : method == "PUT"                       ? client.Put(path, headers, body, "application/octet-stream")
                                                : client.Get(path, headers);
    return result ? result->status : 0;
}

// GoogleTest builds this fixture anew for every test, so counters such as `codeExchanges()` start
// over and no file or token is carried into the next one.
class FakeOneDriveTest : public ::testing::Test {
protected:
    void SetUp() override { graph.setValidToken(std::string()); }

    /// Signs in as the application does; the tokens.
    OAuthTokens signIn()
    {
        const OAuthClient client = standInClient(graph, http);
        // The same PKCE pair has to serve both steps: its challenge goes out with the authorize
        // address, its verifier with the exchange. A second `generate()` at the exchange would be
        // refused.
        const PKCE pkce = PKCE::generate();
        const AuthorizationRequest request = client.authorizationRequest(std::nullopt, pkce);
        const auto [status, link] = browse(graph, request.url);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns tokens.
        EXPECT_EQ(status, 302);
        return client.exchange(OAuthClient::authorizationCode(QString::fromStdString(link), request.state), pkce);
    }

    test::FakeGraph graph;
    std::shared_ptr<const HTTPClient> http = std::make_shared<URLSessionHTTPClient>();
};

} // namespace detail_FakeOneDriveTest

using namespace detail_FakeOneDriveTest;

TEST_F(FakeOneDriveTest, SignsInWithPKCEAndRefusesAWrongVerifierOrAUsedCode)
{
    const OAuthClient client = standInClient(graph, http);
    // The steps of `signIn()` are written out here because the test needs the code and the PKCE
    // pair separately, to present the code with the wrong verifier first.
    const PKCE pkce = PKCE::generate();
    const AuthorizationRequest request = client.authorizationRequest(std::nullopt, pkce);
    const auto [status, link] = browse(graph, request.url);
    ASSERT_EQ(status, 302);
    // The redirect goes to the application's link with the code and the state.
    const QUrl redirect(QString::fromStdString(link));
    EXPECT_EQ(redirect.scheme(), QStringLiteral("brevlin"));
    EXPECT_EQ(redirect.host(), QStringLiteral("oauth"));
    const QString code = OAuthClient::authorizationCode(redirect.toString(), request.state);

    // Another verifier than the one whose challenge was sent: refused.
    EXPECT_THROW(client.exchange(code, PKCE::generate()), OAuthError);
    // The code is used up by that attempt, as the real platform does it.
    EXPECT_THROW(client.exchange(code, pkce), OAuthError);
    // Only successful exchanges count: after the two refusals above it is still 0, and the
    // complete sign-in below makes it 1.
    EXPECT_EQ(graph.codeExchanges(), 0);

    // A whole new sign-in, since the first code can no longer be exchanged.
    const OAuthTokens tokens = signIn();
    EXPECT_FALSE(tokens.accessToken.isEmpty());
    EXPECT_FALSE(tokens.refreshToken.isEmpty());
    EXPECT_GT(tokens.expiresAt, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(graph.codeExchanges(), 1);
    EXPECT_EQ(statusOf(graph, "GET", "/v1.0/me/drive", tokens.accessToken.toStdString()), 200);
    // The same address answered 200 to the issued token just before, so this 401 is due to the
    // token and not to the path.
    EXPECT_EQ(statusOf(graph, "GET", "/v1.0/me/drive", "made-up"), 401);

    // An authorize address without a challenge gets no code.
    const QString withoutChallenge = request.url.section(QLatin1Char('?'), 0, 0) + QStringLiteral("?client_id=x&")
        + QStringLiteral("response_type=code&redirect_uri=brevlin%3A%2F%2Foauth&state=s");
    // The part before the `?` is the real authorize address; only the query was replaced. The
    // request therefore reaches the right endpoint and is turned down there.
    EXPECT_EQ(browse(graph, withoutChallenge).first, 400);
}

TEST_F(FakeOneDriveTest, ExpiredTokensAreRefusedAndARefreshGivesWorkingOnes)
{
    // Has to be set before the sign-in that issues the tokens. With 600 seconds they would not run
    // out during the test, so the 401 below comes from `expireTokens()` and nobody has to wait.
    graph.setTokenLifetime(std::chrono::seconds(600));
    const OAuthTokens first = signIn();
    graph.expireTokens();
    EXPECT_EQ(statusOf(graph, "GET", "/v1.0/me/drive", first.accessToken.toStdString()), 401);
    // The refresh token still works after `expireTokens()`; only the access token is refused. The
    // token issued now is accepted again, so the call affects those handed out before it and not
    // later ones.
    const OAuthTokens refreshed = standInClient(graph, http).refresh(first.refreshToken);
    EXPECT_NE(refreshed.accessToken, first.accessToken);
    EXPECT_EQ(graph.refreshes(), 1);
    EXPECT_EQ(statusOf(graph, "GET", "/v1.0/me/drive", refreshed.accessToken.toStdString()), 200);
    // Stands after the check of `refreshes()`, so that count covers the one successful refresh
    // only.
    EXPECT_THROW(standInClient(graph, http).refresh(QStringLiteral("refresh-made-up")), OAuthError);
}

TEST_F(FakeOneDriveTest, RefusesEveryRequestThatWouldOverwriteOrDeleteAnItemAndFailsTheTest)
{
    const std::string token = signIn().accessToken.toStdString();
    // Put into the graph directly and not by a request, so the drive holds an item to protect
    // before the first row runs. Its id is needed for the paths by id below.
    graph.addFile("Bibliothek/IMG_0001.JPG", "original");
    const std::string id = graph.item("Bibliothek/IMG_0001.JPG")->id;
    struct Row {
        const char* method;
        std::string path;
        int status;
    };
    // The conflict behaviour decides the PUT rows: `replace` and a missing parameter are both
    // refused with 400, even before it matters what the upload holds. With `fail` the request is
    // permitted and merely meets the existing name, hence 409.
    const std::vector<Row> rows{
        {"DELETE", "/v1.0/me/drive/items/" + id, 405},
        {"PUT", "/v1.0/me/drive/items/" + id + "/content?@microsoft.graph.conflictBehavior=replace", 400},
        {"PUT", "/v1.0/me/drive/root:/Bibliothek/IMG_0001.JPG:/content", 400},
        {"PUT", "/v1.0/me/drive/root:/Bibliothek/IMG_0001.JPG:/content?@microsoft.graph.conflictBehavior=fail", 409},
    };
    for (const Row& row : rows) {
        // The inner parentheses are needed: `" " + row.path` makes a std::string first, to which
        // the `const char*` can then be joined.
        SCOPED_TRACE(row.method + (" " + row.path));
        // Declared outside the macro, which runs its statement in a scope of its own; the value
        // has to outlive it for the check below.
        int status = 0;
        if (row.status == 409)
            status = statusOf(graph, row.method, row.path, token, "changed");
        else
            EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(status = statusOf(graph, row.method, row.path, token, "changed"),
                                                   "");
        EXPECT_EQ(status, row.status);
    }
    // Three of the four rows count as violations; the 409 does not. The content is still
    // "original", so none of the "changed" bodies was stored.
    EXPECT_EQ(graph.violations().size(), 3u);
    EXPECT_EQ(graph.files(), (std::map<std::string, std::string>{{"Bibliothek/IMG_0001.JPG", "original"}}));
}

TEST_F(FakeOneDriveTest, AFullDriveRefusesTheUploadAndReportsItsQuota)
{
    const std::string token = signIn().accessToken.toStdString();
    graph.addFile("a.bin", std::string(600, 'a'));
    // 600 of 1000 bytes are taken, which leaves the 400 that the drive has to report as remaining.
    graph.setQuota(1000);
    httplib::Client client(graph.graphOrigin());
    const httplib::Headers headers{{"Authorization", "Bearer " + token}};
    const auto drive = client.Get("/v1.0/me/drive", headers);
    ASSERT_TRUE(drive);
    EXPECT_NE(drive->body.find(R"("remaining":400)"), std::string::npos) << drive->body;
    const auto tooBig = client.Put("/v1.0/me/drive/root:/b.bin:/content?@microsoft.graph.conflictBehavior=fail",
                                   headers, std::string(500, 'b'), "application/octet-stream");
    ASSERT_TRUE(tooBig);
    // 500 bytes do not fit into 400. The refused upload must not use up any space either, or the
    // next one would fail.
    EXPECT_EQ(tooBig->status, 507);
    EXPECT_NE(tooBig->body.find("quotaLimitReached"), std::string::npos);
    const auto fits = client.Put("/v1.0/me/drive/root:/c.bin:/content?@microsoft.graph.conflictBehavior=fail", headers,
                                 std::string(400, 'c'), "application/octet-stream");
    ASSERT_TRUE(fits);
    // Exactly the remaining 400 bytes: the limit itself is still allowed.
    EXPECT_EQ(fits->status, 201);
    // The item carries the QuickXorHash of what it holds.
    const std::string hash = QuickXorHash::hash(std::string(400, 'c').data(), 400).base64().toStdString();
    // The hash is computed here from the same 400 bytes, and its base64 form is looked for in the
    // answer, whatever the order of the JSON fields.
    EXPECT_NE(fits->body.find(hash), std::string::npos) << fits->body;
}

} // namespace kelvast
