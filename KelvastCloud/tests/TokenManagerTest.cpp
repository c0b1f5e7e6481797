// The token manager over a fake provider: when it refreshes, that concurrent
// callers share one refresh, and what sign-in and sign-out do to a refresh
// under way.

#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/KeychainItem.h"
#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OAuthError.h"
#include "KelvastCloud/tests/CloudTestSupport.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "platform/Keychain.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

namespace kelvast {

using test::failure;
using test::FakeProvider;
using test::LocalServer;

namespace detail_TokenManagerTest {

const QDateTime now = test::utc(1'800'000'000);

/// An in-memory store that counts its writes.
class CountingStore : public InMemoryTokenStore {
public:
    using InMemoryTokenStore::InMemoryTokenStore;
    void save(const OAuthTokens& tokens) override
    {
        ++saves;
        InMemoryTokenStore::save(tokens);
    }
    std::atomic<int> saves{0};
};

OAuthTokens tokensLeft(double seconds, QString access = QStringLiteral("alt"))
{
    return {std::move(access), QStringLiteral("refresh-alt"), now.addMSecs(qint64(seconds * 1000))};
}

LocalServer::Answer refreshed(const std::string& access, std::chrono::milliseconds pause = {})
{
    LocalServer::Answer answer =
        LocalServer::Answer::text(200, R"({"access_token":")" + access + R"(","expires_in":3600})");
    if (pause.count() > 0) {
        answer.pauseEvery = 1;
        answer.pause = pause;
    }
    return answer;
}

class TokenManagerTest : public ::testing::Test {
protected:
    TokenManager manager(std::shared_ptr<TokenStore> store)
    {
        return TokenManager(OAuthClient(provider.configuration(), test::ownClient(), [] { return now; }),
                            std::move(store), [] { return now; });
    }
    std::size_t refreshRequests() const
    {
        std::size_t count = 0;
        for (const auto& request : provider.tokenRequests())
            if (test::fieldOf(test::formFields(request.body), "grant_type") == "refresh_token")
                ++count;
        return count;
    }

    FakeProvider provider;
};

} // namespace detail_TokenManagerTest

using namespace detail_TokenManagerTest;

TEST_F(TokenManagerTest, MoreThanAMinuteLeftIsHandedOutAsIsAMinuteOrLessIsRefreshed)
{
    provider.scriptRefresh({refreshed("neu")});
    auto store = std::make_shared<CountingStore>(tokensLeft(61));
    TokenManager tokens = manager(store);
    EXPECT_EQ(tokens.accessToken(), QStringLiteral("alt"));
    EXPECT_EQ(refreshRequests(), 0u);

    store->InMemoryTokenStore::save(tokensLeft(60));
    EXPECT_EQ(tokens.accessToken(), QStringLiteral("neu"));
    EXPECT_EQ(refreshRequests(), 1u);
    // The reply had no refresh token: the old one stays, with the new expiry.
    EXPECT_EQ(store->load(), (OAuthTokens{QStringLiteral("neu"), QStringLiteral("refresh-alt"), now.addSecs(3600)}));
    const auto sent = test::formFields(provider.tokenRequests().back().body);
    EXPECT_EQ(test::fieldOf(sent, "refresh_token"), "refresh-alt");

    // Forced, even with an hour left.
    provider.scriptRefresh({refreshed("erzwungen")});
    EXPECT_EQ(tokens.refreshedAccessToken(), QStringLiteral("erzwungen"));
    EXPECT_EQ(refreshRequests(), 2u);
}

TEST_F(TokenManagerTest, SixteenCallersOnExpiredTokensShareOneRefresh)
{
    provider.scriptRefresh({refreshed("gemeinsam", std::chrono::milliseconds(5))});
    auto store = std::make_shared<CountingStore>(tokensLeft(-30));
    TokenManager tokens = manager(store);
    std::vector<std::future<QString>> callers;
    for (int i = 0; i < 16; ++i)
        callers.push_back(std::async(std::launch::async, [&tokens, i] {
            return i % 4 == 0 ? tokens.refreshedAccessToken() : tokens.accessToken();
        }));
    for (auto& caller : callers)
        EXPECT_EQ(caller.get(), QStringLiteral("gemeinsam"));
    EXPECT_EQ(refreshRequests(), 1u);
    EXPECT_EQ(store->saves, 1);
}

TEST_F(TokenManagerTest, ARevokedRefreshTokenFailsEveryWaiterAndKeepsTheTokens)
{
    LocalServer::Answer revoked = LocalServer::Answer::text(400, R"({"error":"invalid_grant"})");
    revoked.pauseEvery = 1;
    revoked.pause = std::chrono::milliseconds(5);
    provider.scriptRefresh({revoked});
    auto store = std::make_shared<CountingStore>(tokensLeft(0));
    TokenManager tokens = manager(store);
    std::vector<std::future<std::optional<OAuthError>>> callers;
    for (int i = 0; i < 6; ++i)
        callers.push_back(
            std::async(std::launch::async, [&tokens] { return failure<OAuthError>([&] { tokens.accessToken(); }); }));
    for (auto& caller : callers)
        EXPECT_EQ(caller.get(), OAuthError::tokenRequestFailed(400, QStringLiteral("invalid_grant"), std::nullopt));
    EXPECT_EQ(refreshRequests(), 1u);
    EXPECT_EQ(store->saves, 0);
    EXPECT_EQ(store->load(), tokensLeft(0));
    // The next call tries again.
    provider.scriptRefresh({refreshed("wieder")});
    EXPECT_EQ(tokens.accessToken(), QStringLiteral("wieder"));
}

TEST_F(TokenManagerTest, SigningOutDuringARefreshKeepsTheAccountSignedOut)
{
    provider.scriptRefresh({refreshed("zu-spaet", std::chrono::milliseconds(20))});
    auto store = std::make_shared<CountingStore>(tokensLeft(-1));
    TokenManager tokens = manager(store);
    auto waiting =
        std::async(std::launch::async, [&tokens] { return failure<OAuthError>([&] { tokens.accessToken(); }); });
    auto joined = std::async(std::launch::async, [&tokens] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return failure<OAuthError>([&] { tokens.accessToken(); });
    });
    while (refreshRequests() == 0 && provider.server.requests().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tokens.signOut();
    EXPECT_EQ(waiting.get(), OAuthError::notSignedIn());
    EXPECT_EQ(joined.get(), OAuthError::notSignedIn());
    EXPECT_EQ(store->load(), std::nullopt);
    EXPECT_FALSE(tokens.isSignedIn());
    EXPECT_EQ(store->saves, 0);
}

TEST_F(TokenManagerTest, SigningInDuringARefreshKeepsTheNewAccountsTokens)
{
    provider.scriptRefresh({refreshed("altes-konto", std::chrono::milliseconds(20))});
    auto store = std::make_shared<CountingStore>(tokensLeft(-1));
    TokenManager tokens = manager(store);
    auto waiting = std::async(std::launch::async, [&tokens] { return tokens.accessToken(); });
    while (provider.server.requests().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // A new sign-in while the slow refresh runs.
    const PKCE pkce = PKCE::generate();
    const AuthorizationRequest request =
        OAuthClient(provider.configuration(), nullptr, [] { return now; }).authorizationRequest(std::nullopt, pkce);
    const auto redirect = httplib::Client(provider.server.origin())
                              .Get(request.url.toStdString().substr(provider.server.origin().size()));
    ASSERT_TRUE(redirect);
    provider.exchangeAccessToken = "neues-konto";
    tokens.signIn(
        OAuthClient::authorizationCode(QString::fromStdString(redirect->get_header_value("Location")), request.state),
        pkce);

    EXPECT_EQ(waiting.get(), QStringLiteral("neues-konto"));
    EXPECT_EQ(store->load()->accessToken, QStringLiteral("neues-konto"));
    EXPECT_EQ(store->saves, 1);
    EXPECT_EQ(tokens.accessToken(), QStringLiteral("neues-konto"));
}

TEST_F(TokenManagerTest, SignInThatFailsKeepsTheEarlierTokensAndSignOutOfNothingSucceeds)
{
    auto store = std::make_shared<CountingStore>(tokensLeft(500));
    TokenManager tokens = manager(store);
    EXPECT_TRUE(tokens.isSignedIn());
    EXPECT_EQ(failure<OAuthError>([&] { tokens.signIn(QStringLiteral("unbekannt"), PKCE::generate()); }),
              OAuthError::tokenRequestFailed(400, QStringLiteral("invalid_grant"), std::nullopt));
    EXPECT_EQ(store->load(), tokensLeft(500));
    tokens.signOut();
    tokens.signOut();
    EXPECT_FALSE(tokens.isSignedIn());
    EXPECT_EQ(failure<OAuthError>([&] { tokens.accessToken(); }), OAuthError::notSignedIn());
    EXPECT_EQ(failure<OAuthError>([&] { tokens.refreshedAccessToken(); }), OAuthError::notSignedIn());
    EXPECT_TRUE(provider.server.requests("POST", "/token").size() == 1u);
}

TEST_F(TokenManagerTest, AWaiterThatIsCancelledStopsWaiting)
{
    provider.scriptRefresh({refreshed("langsam", std::chrono::milliseconds(30))});
    auto store = std::make_shared<CountingStore>(tokensLeft(-1));
    TokenManager tokens = manager(store);
    auto starter = std::async(std::launch::async, [&tokens] { return tokens.accessToken(); });
    while (provider.server.requests().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::stop_source stop;
    auto waiter = std::async(std::launch::async, [&tokens, token = stop.get_token()] {
        return failure<CancelledError>([&] { tokens.accessToken(token); }).has_value();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
    EXPECT_TRUE(waiter.get());
    EXPECT_EQ(starter.get(), QStringLiteral("langsam"));
    EXPECT_EQ(refreshRequests(), 1u);
}

TEST_F(TokenManagerTest, KeychainStoredTokensAndTheirStoredForm)
{
    const test::InstalledKeychain installed;
    const auto& keychain = installed.store;

    KeychainTokenStore store(QStringLiteral("com.brevlin.onedrive"), QStringLiteral("default"), true);
    EXPECT_EQ(store.load(), std::nullopt);
    store.save(tokensLeft(90, QStringLiteral("a\"b")));
    const QByteArray stored = keychain->peek(QStringLiteral("com.brevlin.onedrive"), QStringLiteral("default")).value();
    const Json object = json::parse(stored);
    EXPECT_EQ(object.at("accessToken"), "a\"b");
    EXPECT_EQ(object.at("refreshToken"), "refresh-alt");
    EXPECT_DOUBLE_EQ(object.at("expiresAt").get<double>(), 1'800'000'090.0 - json::referenceDateOffset);
    EXPECT_EQ(store.load(), tokensLeft(90, QStringLiteral("a\"b")));

    // Data that is not the stored form: a decoding error, and signed out.
    const auto bad = {QByteArrayLiteral("kein json"), QByteArrayLiteral(R"({"accessToken":"a","refreshToken":"r"})"),
                      QByteArrayLiteral(R"({"accessToken":1,"refreshToken":"r","expiresAt":0})")};
    TokenManager tokens = manager(std::make_shared<KeychainTokenStore>(store));
    for (const QByteArray& data : bad) {
        keychain->write({QStringLiteral("com.brevlin.onedrive"), QStringLiteral("default"), true}, data);
        EXPECT_TRUE(failure<DecodingError>([&] { tokens.accessToken(); })) << data.toStdString();
        EXPECT_FALSE(tokens.isSignedIn());
    }

    // "expiresAt" 0 is 2001-01-01: long expired, so it is refreshed.
    keychain->write({QStringLiteral("com.brevlin.onedrive"), QStringLiteral("default"), true},
                    R"({"accessToken":"a","refreshToken":"r0","expiresAt":0})");
    provider.scriptRefresh({refreshed("frisch")});
    EXPECT_EQ(tokens.accessToken(), QStringLiteral("frisch"));
    EXPECT_EQ(store.load()->refreshToken, QStringLiteral("r0"));

    // A keychain failure reaches the caller with its status.
    keychain->failWith(platform::InMemorySecretStore::Operation::read, -25308);
    EXPECT_EQ(failure<KeychainItem::Failure>([&] { tokens.accessToken(); }), KeychainItem::Failure(-25308));
    EXPECT_FALSE(tokens.isSignedIn());
    keychain->failWith(platform::InMemorySecretStore::Operation::read, 0);
    keychain->failWith(platform::InMemorySecretStore::Operation::remove, -128);
    EXPECT_EQ(failure<KeychainItem::Failure>([&] { tokens.signOut(); }), KeychainItem::Failure(-128));
}

} // namespace kelvast
