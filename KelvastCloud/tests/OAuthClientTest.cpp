// The OAuth client: the authorization address as exact text, reading the
// redirect, and the token requests against a fake provider on 127.0.0.1.

#include "KelvastCloud/OAuthClient.h"
#include "KelvastCloud/OAuthError.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace kelvast {

using test::failure;
using test::FakeProvider;
using test::LocalServer;

namespace detail_OAuthClientTest {

OAuthConfiguration microsoftLike()
{
    return OAuthConfiguration::withAuthority(
        QStringLiteral("c1d2"), QStringLiteral("brevlin://oauth"),
        {QStringLiteral("Files.ReadWrite"), QStringLiteral("offline_access"), QStringLiteral("User.Read")},
        QStringLiteral("https://login.example.com/common/oauth2/v2.0"));
}

/// A client of the fake provider whose clock stands at `issued`.
OAuthClient clientOf(const OAuthConfiguration& configuration, QDateTime issued = test::utc(1'800'000'000))
{
    return OAuthClient(configuration, test::ownClient(), [issued] { return issued; });
}

OAuthError oauthFailure(const std::function<void()>& call)
{
    return failure<OAuthError>(call).value_or(OAuthError::notSignedIn());
}

// RFC 7636, appendix B.
const QString knownVerifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
const QString knownChallenge = QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");

} // namespace detail_OAuthClientTest

using namespace detail_OAuthClientTest;

TEST(OAuthClientTest, PKCEAndStateAreBase64urlOfSecureRandomBytes)
{
    EXPECT_EQ(PKCE::fromVerifier(knownVerifier).challenge, knownChallenge);
    const QRegularExpression alphabet(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const PKCE first = PKCE::generate();
    const PKCE second = PKCE::generate();
    EXPECT_EQ(first.verifier.size(), 43);
    EXPECT_TRUE(alphabet.match(first.verifier).hasMatch());
    EXPECT_EQ(first.challenge, PKCE::fromVerifier(first.verifier).challenge);
    EXPECT_NE(first.verifier, second.verifier);

    const OAuthClient client(microsoftLike(), nullptr, [] { return QDateTime(); });
    const AuthorizationRequest request = client.authorizationRequest(std::nullopt, first);
    EXPECT_EQ(request.state.size(), 22);
    EXPECT_TRUE(alphabet.match(request.state).hasMatch());
    EXPECT_NE(request.state, client.authorizationRequest(std::nullopt, first).state);
    EXPECT_EQ(request.pkce, first);
}

TEST(OAuthClientTest, TheAuthorizationAddressIsExactText)
{
    const PKCE pkce = PKCE::fromVerifier(knownVerifier);
    const OAuthClient client(microsoftLike(), nullptr, [] { return QDateTime(); });
    EXPECT_EQ(client.authorizationRequest(QStringLiteral("st-1"), pkce).url,
              QStringLiteral("https://login.example.com/common/oauth2/v2.0/authorize?client_id=c1d2&response_type=code"
                             "&redirect_uri=brevlin%3A%2F%2Foauth&response_mode=query"
                             "&scope=Files.ReadWrite%20offline_access%20User.Read&state=st-1"
                             "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"
                             "&code_challenge_method=S256"));

    // No scopes, no PKCE, a secret, extras in name order, an old query replaced.
    OAuthConfiguration box;
    box.clientID = QStringLiteral("box id");
    box.redirectURI = QStringLiteral("https://web.example/oauth/box");
    box.authorizeURL = QStringLiteral("https://account.box.example/api/oauth2/authorize?alt=1#oben");
    box.tokenURL = QStringLiteral("https://api.box.example/oauth2/token");
    box.authorizeExtras = {{QStringLiteral("zeta"), QStringLiteral("ä")},
                           {QStringLiteral("alpha"), QStringLiteral("~")}};
    box.usesPKCE = false;
    box.clientSecret = QStringLiteral("geheim");
    const QString url =
        OAuthClient(box, nullptr, [] { return QDateTime(); }).authorizationRequest(QStringLiteral("s"), pkce).url;
    EXPECT_EQ(url,
              QStringLiteral("https://account.box.example/api/oauth2/authorize?client_id=box%20id&response_type=code"
                             "&redirect_uri=https%3A%2F%2Fweb.example%2Foauth%2Fbox&alpha=~&zeta=%C3%A4&state=s#oben"));

    // An authorize address that is none is given back unchanged.
    box.authorizeURL = QStringLiteral("kein adresse%zz");
    EXPECT_EQ(OAuthClient(box, nullptr, [] { return QDateTime(); }).authorizationRequest(QStringLiteral("s"), pkce).url,
              box.authorizeURL);
}

TEST(OAuthClientTest, TheRedirectGivesItsCodeOnlyWithTheRightState)
{
    struct Case {
        QString url;
        std::optional<QString> code;
        std::optional<OAuthError> error;
    };
    const std::vector<Case> cases{
        {QStringLiteral("brevlin://oauth?code=abc&state=s"), QStringLiteral("abc"), std::nullopt},
        {QStringLiteral("anything://else/path?state=s&code=a%2Fb"), QStringLiteral("a/b"), std::nullopt},
        {QStringLiteral("brevlin://oauth?code=abc&state=t"), std::nullopt, OAuthError::stateMismatch()},
        {QStringLiteral("brevlin://oauth?code=abc"), std::nullopt, OAuthError::stateMismatch()},
        {QStringLiteral("brevlin://oauth?code=abc&state"), std::nullopt, OAuthError::stateMismatch()},
        {QStringLiteral("brevlin://oauth?error=access_denied"), std::nullopt, OAuthError::stateMismatch()},
        {QStringLiteral("brevlin://oauth?error=access_denied&error_description=Nein%20danke&state=s"), std::nullopt,
         OAuthError::authorizationFailed(QStringLiteral("access_denied"), QStringLiteral("Nein danke"))},
        {QStringLiteral("brevlin://oauth?state=s&error=x"), std::nullopt,
         OAuthError::authorizationFailed(QStringLiteral("x"), std::nullopt)},
        {QStringLiteral("brevlin://oauth?state=s&code="), std::nullopt, OAuthError::missingCode()},
        {QStringLiteral("brevlin://oauth?state=s&code"), std::nullopt, OAuthError::missingCode()},
        {QStringLiteral("brevlin://oauth?state=s"), std::nullopt, OAuthError::missingCode()},
        {QStringLiteral("brevlin://oauth?state=s&code=erst&code=zweit"), QStringLiteral("erst"), std::nullopt},
    };
    for (const Case& entry : cases) {
        const std::string label = entry.url.toStdString();
        try {
            const QString code = OAuthClient::authorizationCode(entry.url, QStringLiteral("s"));
            EXPECT_EQ(std::optional(code), entry.code) << label;
        } catch (const OAuthError& error) {
            EXPECT_EQ(std::optional(error), entry.error) << label;
        }
    }
}

TEST(OAuthClientTest, FormEncodingAndQueryValues)
{
    EXPECT_EQ(OAuthClient::formURLEncoded(
                  {{QStringLiteral("a b"), QStringLiteral("x+y/z=ü~.-_")}, {QStringLiteral("leer"), QString()}}),
              QStringLiteral("a%20b=x%2By%2Fz%3D%C3%BC~.-_&leer="));
    const QList<QueryItem> items = OAuthClient::queryItems(QStringLiteral("x://h/p?a=1&b&a=2&c=%C3%A4#f")).value();
    EXPECT_EQ(OAuthClient::queryValue(QStringLiteral("a"), items), QStringLiteral("1"));
    EXPECT_EQ(OAuthClient::queryValue(QStringLiteral("b"), items), std::nullopt);
    EXPECT_EQ(OAuthClient::queryValue(QStringLiteral("c"), items), QStringLiteral("ä"));
    EXPECT_EQ(OAuthClient::queryValue(QStringLiteral("f"), items), std::nullopt);
    EXPECT_TRUE(OAuthClient::queryItems(QStringLiteral("x://h/p"))->isEmpty());
}

TEST(OAuthClientTest, TheExchangeSendsTheVerifierOfTheChallengeInOrder)
{
    FakeProvider provider;
    OAuthConfiguration configuration = provider.configuration();
    const OAuthClient client = clientOf(configuration);
    const PKCE pkce = PKCE::generate();
    const AuthorizationRequest request = client.authorizationRequest(std::nullopt, pkce);

    // What the browser would do: follow the authorize address to the redirect.
    const std::string target = request.url.toStdString().substr(provider.server.origin().size());
    httplib::Client browser(provider.server.origin());
    const auto redirect = browser.Get(target);
    ASSERT_TRUE(redirect);
    ASSERT_EQ(redirect->status, 302);
    const QString location = QString::fromStdString(redirect->get_header_value("Location"));
    const QString code = OAuthClient::authorizationCode(location, request.state);

    const OAuthTokens tokens = client.exchange(code, pkce);
    EXPECT_EQ(tokens, (OAuthTokens{QStringLiteral("access-1"), QStringLiteral("refresh-1"), test::utc(1'800'003'600)}));

    const auto sent = provider.tokenRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Content-Type"), "application/x-www-form-urlencoded");
    const test::FormFields fields = test::formFields(sent[0].body);
    EXPECT_EQ(test::namesOf(fields),
              (std::vector<std::string>{"client_id", "grant_type", "code", "redirect_uri", "code_verifier", "scope"}));
    EXPECT_EQ(test::fieldOf(fields, "redirect_uri"), "brevlin://oauth");
    EXPECT_EQ(test::fieldOf(fields, "scope"), "Files.ReadWrite offline_access");
    EXPECT_NE(sent[0].body.find("redirect_uri=brevlin%3A%2F%2Foauth"), std::string::npos);

    // A verifier that is not the challenge's is refused by the provider.
    const AuthorizationRequest again = client.authorizationRequest(std::nullopt, PKCE::generate());
    const auto second =
        httplib::Client(provider.server.origin()).Get(again.url.toStdString().substr(provider.server.origin().size()));
    ASSERT_TRUE(second);
    const QString secondCode =
        OAuthClient::authorizationCode(QString::fromStdString(second->get_header_value("Location")), again.state);
    EXPECT_EQ(oauthFailure([&] { client.exchange(secondCode, pkce); }),
              OAuthError::tokenRequestFailed(400, QStringLiteral("invalid_grant"), std::nullopt));
}

TEST(OAuthClientTest, TokenAnswersAndTheirFailures)
{
    const QDateTime issued = test::utc(1'800'000'000);
    struct Case {
        const char* label;
        LocalServer::Answer answer;
        bool refresh;
        std::optional<OAuthTokens> tokens;
        std::optional<OAuthError> error;
    };
    const auto tokens = [&](const char* access, const char* refresh, qint64 msecs) {
        return std::optional(
            OAuthTokens{QString::fromLatin1(access), QString::fromLatin1(refresh), issued.addMSecs(msecs)});
    };
    const std::vector<Case> cases{
        {"refresh keeps the old refresh token",
         LocalServer::Answer::text(200, R"({"access_token":"a2","expires_in":3599})"), true,
         tokens("a2", "alt", 3'599'000), std::nullopt},
        {"refresh takes a new one",
         LocalServer::Answer::text(200, R"({"access_token":"a2","refresh_token":"r2","expires_in":1.5})"), true,
         tokens("a2", "r2", 1500), std::nullopt},
        {"exchange without refresh token", LocalServer::Answer::text(200, R"({"access_token":"a2","expires_in":3599})"),
         false, std::nullopt, OAuthError::invalidTokenResponse()},
        {"no expires_in", LocalServer::Answer::text(200, R"({"access_token":"a2","refresh_token":"r"})"), true,
         std::nullopt, OAuthError::invalidTokenResponse()},
        {"expires_in as text",
         LocalServer::Answer::text(200, R"({"access_token":"a2","refresh_token":"r","expires_in":"3600"})"), true,
         std::nullopt, OAuthError::invalidTokenResponse()},
        {"expires_in beyond every number",
         LocalServer::Answer::text(200, R"({"access_token":"a","refresh_token":"r","expires_in":1e999})"), true,
         std::nullopt, OAuthError::invalidTokenResponse()},
        {"expires_in beyond every date",
         LocalServer::Answer::text(200, R"({"access_token":"a","refresh_token":"r","expires_in":1e300})"), true,
         std::nullopt, OAuthError::invalidTokenResponse()},
        {"not JSON", LocalServer::Answer::text(200, "<html>"), true, std::nullopt, OAuthError::invalidTokenResponse()},
        {"201", LocalServer::Answer::text(201, R"({"access_token":"a","refresh_token":"r","expires_in":60})"), true,
         std::nullopt, OAuthError::tokenRequestFailed(201, std::nullopt, std::nullopt)},
        {"400 with error",
         LocalServer::Answer::text(400, R"({"error":"invalid_grant","error_description":"AADSTS70000 abgelaufen"})"),
         true, std::nullopt,
         OAuthError::tokenRequestFailed(400, QStringLiteral("invalid_grant"),
                                        QStringLiteral("AADSTS70000 abgelaufen"))},
        {"400 with odd JSON", LocalServer::Answer::text(400, R"({"error":7,"error_description":"x"})"), true,
         std::nullopt, OAuthError::tokenRequestFailed(400, std::nullopt, std::nullopt)},
        {"500 without body", LocalServer::Answer::text(500, ""), true, std::nullopt,
         OAuthError::tokenRequestFailed(500, std::nullopt, std::nullopt)},
    };
    for (const Case& entry : cases) {
        LocalServer server;
        server.script("POST", "/token", {entry.answer});
        OAuthConfiguration configuration;
        configuration.clientID = QStringLiteral("c");
        configuration.redirectURI = QStringLiteral("brevlin://oauth");
        configuration.tokenURL = server.url("/token");
        const OAuthClient client = clientOf(configuration, issued);
        try {
            const OAuthTokens got = entry.refresh ? client.refresh(QStringLiteral("alt"))
                                                  : client.exchange(QStringLiteral("code"), PKCE::generate());
            EXPECT_EQ(std::optional(got), entry.tokens) << entry.label;
        } catch (const OAuthError& error) {
            EXPECT_EQ(std::optional(error), entry.error) << entry.label;
        }
    }
}

TEST(OAuthClientTest, TheSecretAndTheScopesGoOnlyWhereConfigured)
{
    LocalServer server;
    server.script("POST", "/token",
                  {LocalServer::Answer::text(200, R"({"access_token":"a","refresh_token":"r","expires_in":60})")});
    OAuthConfiguration configuration;
    configuration.clientID = QStringLiteral("c");
    configuration.redirectURI = QStringLiteral("https://web.example/oauth/box");
    configuration.scopes = {QStringLiteral("root_readwrite")};
    configuration.authorizeURL = server.url("/authorize");
    configuration.tokenURL = server.url("/token");
    configuration.usesPKCE = false;
    configuration.clientSecret = QStringLiteral("s&cret");
    const OAuthClient client = clientOf(configuration);
    const QString url = client.authorizationRequest(QStringLiteral("st"), PKCE::generate()).url;
    EXPECT_FALSE(url.contains(QStringLiteral("secret")));
    EXPECT_FALSE(url.contains(QStringLiteral("code_challenge")));
    client.exchange(QStringLiteral("k"), PKCE::generate());
    client.refresh(QStringLiteral("r0"));
    const auto sent = server.requests("POST", "/token");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(test::namesOf(test::formFields(sent[0].body)),
              (std::vector<std::string>{"client_id", "grant_type", "code", "redirect_uri", "client_secret"}));
    EXPECT_EQ(test::namesOf(test::formFields(sent[1].body)),
              (std::vector<std::string>{"client_id", "grant_type", "refresh_token", "client_secret"}));
    EXPECT_EQ(test::fieldOf(test::formFields(sent[1].body), "client_secret"), "s&cret");
}

} // namespace kelvast
