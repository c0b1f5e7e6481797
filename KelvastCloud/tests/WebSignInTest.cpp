// A whole sign-in: the authorization address opens in a test "browser" that
// follows the provider's authorize redirect and hands the callback link to
// the link router, as the single-instance channel does; the code is then
// exchanged and the tokens land in the keychain.

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OAuthError.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "platform/Keychain.h"
#include "platform/WebAuthSession.h"
#include "testsupport/TestHelpers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace kelvast {

using platform::WebAuthSession;
using test::FakeProvider;
using test::LocalServer;

namespace detail_WebSignInTest {

class WebSignInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_browserBefore = WebAuthSession::setBrowser([this](const QString& url) { return browse(url); });
    }
    void TearDown() override { WebAuthSession::setBrowser(m_browserBefore); }

    /// Follows the authorize address to its redirect and hands the Location
    /// over later, through the router, after any links queued before it.
    bool browse(const QString& url)
    {
        const QString origin = QString::fromStdString(server->origin());
        if (!url.startsWith(origin))
            return false;
        const auto answer = httplib::Client(server->origin()).Get(url.mid(origin.size()).toStdString());
        if (!answer || answer->status != 302)
            return false;
        for (const QString& link : before)
            QMetaObject::invokeMethod(
                qApp, [this, link] { routings.push_back(WebAuthSession::route(link)); }, Qt::QueuedConnection);
        const QString location = QString::fromStdString(answer->get_header_value("Location"));
        QMetaObject::invokeMethod(
            qApp, [this, location] { routings.push_back(WebAuthSession::route(location)); }, Qt::QueuedConnection);
        return true;
    }

    /// Runs the event loop until the session has ended.
    std::optional<WebAuthSession::Outcome> signIn(const QString& url, const QString& state)
    {
        std::optional<WebAuthSession::Outcome> outcome;
        WebAuthSession session(url, QStringLiteral("brevlin"), state,
                               [&outcome](const WebAuthSession::Outcome& done) { outcome = done; });
        if (!session.start())
            return std::nullopt;
        kelvast::testing::waitFor([&outcome] { return outcome.has_value(); });
        return outcome;
    }

    test::InstalledKeychain installed;
    const std::shared_ptr<platform::InMemorySecretStore>& keychain = installed.store;
    LocalServer* server = nullptr;
    /// Links that arrive while the sign-in waits, before the callback.
    QStringList before;
    std::vector<WebAuthSession::Routing> routings;

private:
    WebAuthSession::Browser m_browserBefore;
};

} // namespace detail_WebSignInTest

using namespace detail_WebSignInTest;

TEST_F(WebSignInTest, SignsInThroughTheBrowserAndKeepsTheTokensInTheKeychain)
{
    FakeProvider provider;
    server = &provider.server;
    const QDateTime now = test::utc(1'800'000'000);
    const OAuthClient oauth(provider.configuration(), test::ownClient(), [now] { return now; });
    TokenManager tokens(oauth, keychainScope::tokenStore(KeychainScope::release, QStringLiteral("default")),
                        [now] { return now; });

    const PKCE pkce = PKCE::generate();
    const AuthorizationRequest request = oauth.authorizationRequest(std::nullopt, pkce);
    // A foreign sign-in link while waiting is ignored.
    before = {QStringLiteral("brevlin://oauth?code=fremd&state=fremd"), QStringLiteral("brevlin://oauth?code=fremd")};
    const auto outcome = signIn(request.url, request.state);
    ASSERT_TRUE(outcome);
    ASSERT_TRUE(outcome->callbackURL);
    EXPECT_EQ(routings,
              (std::vector{WebAuthSession::Routing::dropped, WebAuthSession::Routing::dropped,
                           WebAuthSession::Routing::delivered}));

    tokens.signIn(OAuthClient::authorizationCode(*outcome->callbackURL, request.state), pkce);
    EXPECT_TRUE(tokens.isSignedIn());
    EXPECT_EQ(tokens.accessToken(), QStringLiteral("access-1"));
    const auto stored = keychain->peek(QStringLiteral("com.brevlin.onedrive"), QStringLiteral("default"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(KeychainTokenStore::decode(*stored).refreshToken, QStringLiteral("refresh-1"));
}

TEST_F(WebSignInTest, AnErrorRedirectEndsTheSignInWithTheProvidersError)
{
    LocalServer provider;
    server = &provider;
    provider.handle("GET", "/authorize", [](const LocalServer::Request& request) {
        const auto fields = test::formFields(request.target.substr(request.target.find('?') + 1));
        return LocalServer::Answer::redirect(302,
                                             "brevlin://oauth?error=access_denied&error_description=abgelehnt&state="
                                                 + test::fieldOf(fields, "state"));
    });
    OAuthConfiguration configuration;
    configuration.clientID = QStringLiteral("c");
    configuration.redirectURI = QStringLiteral("brevlin://oauth");
    configuration.authorizeURL = provider.url("/authorize");
    configuration.tokenURL = provider.url("/token");
    const OAuthClient oauth(configuration, test::ownClient(), [] { return QDateTime(); });
    const AuthorizationRequest request = oauth.authorizationRequest(std::nullopt, PKCE::generate());
    const auto outcome = signIn(request.url, request.state);
    ASSERT_TRUE(outcome && outcome->callbackURL);
    EXPECT_EQ(test::failure<OAuthError>([&] { OAuthClient::authorizationCode(*outcome->callbackURL, request.state); }),
              OAuthError::authorizationFailed(QStringLiteral("access_denied"), QStringLiteral("abgelehnt")));
    EXPECT_TRUE(provider.requests("POST", "/token").empty());
}

} // namespace kelvast
