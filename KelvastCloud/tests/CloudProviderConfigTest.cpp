// The providers' sign-in configurations: the exact authorization addresses,
// what goes to the token endpoint, what counts as set up, and the Box
// client secret, which only the keychain holds.

#include "KelvastCloud/CloudProviderConfig.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast {

namespace detail_CloudProviderConfigTest {

using ProviderCallback = CloudProviderConfig::Callback;
using ProviderSettings = CloudProviderConfig::Settings;

QString signInAddress(const OAuthConfiguration& configuration)
{
    const OAuthClient client(configuration, test::ownClient(), [] { return test::utc(0); });
    return client.authorizationRequest(QStringLiteral("STATE"), PKCE::fromVerifier(QStringLiteral("v"))).url;
}

std::vector<std::string> queryNames(const QString& url)
{
    return test::namesOf(test::formFields(url.mid(url.indexOf(QLatin1Char('?')) + 1).toStdString()));
}

const QString configTestChallenge = PKCE::fromVerifier(QStringLiteral("v")).challenge;

} // namespace detail_CloudProviderConfigTest

using namespace detail_CloudProviderConfigTest;

TEST(CloudProviderConfig, MicrosoftSignInAddress)
{
    const OAuthConfiguration configuration =
        OneDriveConfig::oauth(QStringLiteral("0000-ms"), OAuthConfiguration::defaultScopes());
    EXPECT_EQ(configuration.tokenURL, "https://login.microsoftonline.com/common/oauth2/v2.0/token");
    EXPECT_TRUE(configuration.sendsScopeToTokenEndpoint);
    EXPECT_TRUE(configuration.usesPKCE);
    EXPECT_TRUE(configuration.clientSecret.isEmpty());
    EXPECT_EQ(signInAddress(configuration),
              "https://login.microsoftonline.com/common/oauth2/v2.0/authorize?client_id=0000-ms&response_type=code"
              "&redirect_uri=brevlin%3A%2F%2Foauth&response_mode=query&scope=Files.ReadWrite%20offline_access%20User."
              "Read&state=STATE&code_challenge="
                  + configTestChallenge + "&code_challenge_method=S256");
    EXPECT_EQ(OneDriveConfig::callbackScheme(), "brevlin");
    EXPECT_EQ(OneDriveConfig::oauth(QStringLiteral("x"), OAuthConfiguration::teamScopes()).scopes,
              OAuthConfiguration::teamScopes());
}

TEST(CloudProviderConfig, GoogleSchemeFromTheClientIdentifier)
{
    struct Row {
        QString clientID;
        std::optional<QString> scheme;
    };
    const QList<Row> rows{
        {"123-abc.apps.googleusercontent.com", "com.googleusercontent.apps.123-abc"},
        {"123-abc", "com.googleusercontent.apps.123-abc"},
        {".apps.googleusercontent.com", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(CloudProviderConfig::googleScheme(row.clientID), row.scheme) << row.clientID.toStdString();
        const auto signIn =
            CloudProviderConfig::oauth(CloudProvider::googleDrive, ProviderSettings{{}, row.clientID, {}, {}, {}});
        ASSERT_EQ(signIn.has_value(), row.scheme.has_value()) << row.clientID.toStdString();
        if (!signIn)
            continue;
        EXPECT_EQ(signIn->callback, ProviderCallback::customSchemeCallback(*row.scheme));
        EXPECT_EQ(signIn->configuration.clientID, row.clientID);
        EXPECT_EQ(signIn->configuration.redirectURI, *row.scheme + ":/oauth2redirect");
        EXPECT_EQ(signIn->configuration.tokenURL, "https://oauth2.googleapis.com/token");
        EXPECT_FALSE(signIn->configuration.sendsScopeToTokenEndpoint);
        EXPECT_EQ(signInAddress(signIn->configuration),
                  "https://accounts.google.com/o/oauth2/v2/auth?client_id="
                      + QString::fromLatin1(row.clientID.toUtf8().toPercentEncoding())
                      + "&response_type=code&redirect_uri="
                      + QString::fromLatin1(signIn->configuration.redirectURI.toUtf8().toPercentEncoding())
                      + "&scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fdrive.file&state=STATE&code_challenge="
                      + configTestChallenge + "&code_challenge_method=S256");
    }
}

TEST(CloudProviderConfig, DropboxAskesForOfflineAccessBeforeTheScopes)
{
    const auto signIn = CloudProviderConfig::oauth(CloudProvider::dropbox, ProviderSettings{{}, {}, "k3y", {}, {}});
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->callback, ProviderCallback::customSchemeCallback("db-k3y"));
    EXPECT_EQ(signIn->configuration.redirectURI, "db-k3y://2/token");
    EXPECT_EQ(signIn->configuration.tokenURL, "https://api.dropboxapi.com/oauth2/token");
    const QString url = signInAddress(signIn->configuration);
    EXPECT_TRUE(url.startsWith("https://www.dropbox.com/oauth2/authorize?")) << url.toStdString();
    EXPECT_EQ(queryNames(url),
              (std::vector<std::string>{"client_id", "response_type", "redirect_uri", "token_access_type", "scope",
                                        "state", "code_challenge", "code_challenge_method"}));
    EXPECT_TRUE(url.contains("token_access_type=offline&scope=account_info.read%20files.metadata.read%20files."
                             "content.read%20files.content.write"));
    EXPECT_EQ(CloudProviderConfig::dropboxAppFolderName(), "Morvane Kelvast");

    // A key that cannot form a scheme gives no configuration.
    EXPECT_FALSE(CloudProviderConfig::oauth(CloudProvider::dropbox, ProviderSettings{{}, {}, "k y", {}, {}}));
}

TEST(CloudProviderConfig, BoxSendsItsSecretOnlyToTheTokenEndpointAndUsesNoPKCE)
{
    EXPECT_FALSE(CloudProviderConfig::oauth(CloudProvider::box, ProviderSettings{{}, {}, {}, "box-id", {}}, "s"));
    EXPECT_FALSE(CloudProviderConfig::oauth(CloudProvider::box, ProviderSettings{{}, {}, {}, {}, "web.example"}, "s"));

    test::LocalServer server;
    server.script(
        "POST", "/token",
        {test::LocalServer::Answer::text(200, R"({"access_token":"a","refresh_token":"r","expires_in":60})")});
    ProviderEndpoints endpoints = ProviderEndpoints::published();
    endpoints.boxToken = server.url("/token");
    const auto signIn = CloudProviderConfig::oauth(
        CloudProvider::box, ProviderSettings{{}, {}, {}, "box-id", "web.example"}, QStringLiteral("geheim"), endpoints);
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->callback, ProviderCallback::httpsCallback("web.example", "/oauth/box"));
    EXPECT_EQ(signIn->configuration.redirectURI, "https://web.example/oauth/box");
    const QString url = signInAddress(signIn->configuration);
    EXPECT_EQ(url,
              "https://account.box.com/api/oauth2/authorize?client_id=box-id&response_type=code&redirect_uri="
              "https%3A%2F%2Fweb.example%2Foauth%2Fbox&scope=root_readwrite&state=STATE");

    const OAuthClient client(signIn->configuration, test::ownClient(), [] { return test::utc(0); });
    client.exchange(QStringLiteral("code"), PKCE::fromVerifier(QStringLiteral("v")));
    const auto sent = server.requests("POST", "/token");
    ASSERT_EQ(sent.size(), 1u);
    const test::FormFields fields = test::formFields(sent[0].body);
    EXPECT_EQ(test::namesOf(fields),
              (std::vector<std::string>{"client_id", "grant_type", "code", "redirect_uri", "client_secret"}));
    EXPECT_EQ(test::fieldOf(fields, "client_secret"), "geheim");
}

TEST(CloudProviderConfig, WhatCountsAsSetUp)
{
    const QList<CloudProvider> providers{CloudProvider::oneDrive, CloudProvider::googleDrive, CloudProvider::dropbox,
                                         CloudProvider::box, CloudProvider::folder};
    const ProviderSettings empty;
    const ProviderSettings full{"ms", "g.apps.googleusercontent.com", "k", "box-id", "web.example"};
    struct Row {
        CloudProvider provider;
        bool withEmpty;
        bool withFull;
    };
    // Box ends its sign-in on an https page the system browser keeps to
    // itself, so it is never set up here.
    const QList<Row> rows{{CloudProvider::oneDrive, true, true},
                          {CloudProvider::googleDrive, false, true},
                          {CloudProvider::dropbox, false, true},
                          {CloudProvider::box, false, false},
                          {CloudProvider::folder, true, true}};
    for (const Row& row : rows) {
        EXPECT_EQ(CloudProviderConfig::isConfigured(row.provider, empty), row.withEmpty)
            << toString(row.provider).toStdString();
        EXPECT_EQ(CloudProviderConfig::isConfigured(row.provider, full), row.withFull)
            << toString(row.provider).toStdString();
    }
    for (const CloudProvider provider : {CloudProvider::oneDrive, CloudProvider::folder})
        EXPECT_FALSE(CloudProviderConfig::oauth(provider, full, QStringLiteral("s")));
    EXPECT_EQ(CloudProviderConfig::callbackSchemes(empty), QStringList());
    EXPECT_EQ(CloudProviderConfig::callbackSchemes(full), (QStringList{"com.googleusercontent.apps.g", "db-k"}));
}

TEST(CloudProviderConfig, TheBoxSecretComesFromTheKeychainOnly)
{
    test::InstalledKeychain keychain;
    EXPECT_EQ(CloudProviderConfig::boxClientSecret(KeychainScope::release), "");
    ASSERT_EQ(keychain.store->write({QStringLiteral("com.brevlin.box"), QStringLiteral("client")}, "geheim"), 0);
    EXPECT_EQ(CloudProviderConfig::boxClientSecret(KeychainScope::release), "geheim");
    // Another installation's names, and none at all in the sealed scope.
    EXPECT_EQ(CloudProviderConfig::boxClientSecret(KeychainScope::debug), "");
    EXPECT_EQ(CloudProviderConfig::boxClientSecret(KeychainScope::sealed), "");
    keychain.store->failWith(platform::InMemorySecretStore::Operation::read, -25293);
    EXPECT_EQ(CloudProviderConfig::boxClientSecret(KeychainScope::release), "");
}

} // namespace kelvast
