#include "KelvastCloud/CloudProviderConfig.h"

#include "KelvastCloud/KeychainItem.h"

#include <QUrl>

#include <algorithm>
#include <exception>

namespace kelvast {

namespace detail_cloudproviderconfig {

/// A text that forms an absolute URL with a scheme.
bool formsURL(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

/// The configuration when every address of it forms a URL.
std::optional<CloudProviderConfig::SignIn> checked(CloudProviderConfig::SignIn signIn)
{
    const OAuthConfiguration& configuration = signIn.configuration;
    if (!formsURL(configuration.redirectURI) || !formsURL(configuration.authorizeURL)
        || !formsURL(configuration.tokenURL))
        return std::nullopt;
    return signIn;
}

OAuthConfiguration providerConfiguration(QString clientID, QString redirectURI, QStringList scopes,
                                         QString authorizeURL, QString tokenURL)
{
    OAuthConfiguration configuration;
    configuration.clientID = std::move(clientID);
    configuration.redirectURI = std::move(redirectURI);
    configuration.scopes = std::move(scopes);
    configuration.authorizeURL = std::move(authorizeURL);
    configuration.tokenURL = std::move(tokenURL);
    configuration.sendsScopeToTokenEndpoint = false;
    configuration.usesPKCE = true;
    return configuration;
}

} // namespace detail_cloudproviderconfig

const ProviderEndpoints& ProviderEndpoints::published()
{
    static const ProviderEndpoints endpoints{
        OAuthConfiguration::defaultAuthority(),
        QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"),
        QStringLiteral("https://oauth2.googleapis.com/token"),
        QStringLiteral("https://www.googleapis.com/drive/v3"),
        QStringLiteral("https://www.googleapis.com/upload/drive/v3"),
        QStringLiteral("https://drive.google.com"),
        QStringLiteral("https://www.dropbox.com/oauth2/authorize"),
        QStringLiteral("https://api.dropboxapi.com/oauth2/token"),
        QStringLiteral("https://api.dropboxapi.com/2"),
        QStringLiteral("https://content.dropboxapi.com/2"),
        QStringLiteral("https://www.dropbox.com/home/"),
        QStringLiteral("https://account.box.com/api/oauth2/authorize"),
        QStringLiteral("https://api.box.com/oauth2/token"),
        QStringLiteral("https://api.box.com/2.0"),
        QStringLiteral("https://upload.box.com/api/2.0"),
        QStringLiteral("https://app.box.com"),
    };
    return endpoints;
}

namespace OneDriveConfig {

QString callbackScheme()
{
    return QStringLiteral("brevlin");
}

QString redirectURI()
{
    return QStringLiteral("brevlin://oauth");
}

OAuthConfiguration oauth(const QString& clientID, const QStringList& scopes, const ProviderEndpoints& endpoints)
{
    return OAuthConfiguration::withAuthority(clientID, redirectURI(), scopes, endpoints.microsoftAuthority);
}

} // namespace OneDriveConfig

namespace CloudProviderConfig {

QStringList googleScopes()
{
    return {QStringLiteral("https://www.googleapis.com/auth/drive.file")};
}

QString dropboxAppFolderName()
{
    return QStringLiteral("Morvane Kelvast");
}

QStringList dropboxScopes()
{
    return {QStringLiteral("account_info.read"), QStringLiteral("files.metadata.read"),
            QStringLiteral("files.content.read"), QStringLiteral("files.content.write")};
}

QString boxRedirectPath()
{
    return QStringLiteral("/oauth/box");
}

QStringList boxScopes()
{
    return {QStringLiteral("root_readwrite")};
}

QString googleClientSuffix()
{
    return QStringLiteral(".apps.googleusercontent.com");
}

std::optional<QString> googleScheme(const QString& clientID)
{
    const QString suffix = googleClientSuffix();
    QString leading = clientID;
    leading.remove(suffix);
    if (leading.isEmpty())
        return std::nullopt;
    // The suffix's labels in reverse order, each followed by ".".
    QStringList labels = suffix.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    std::reverse(labels.begin(), labels.end());
    return labels.join(QLatin1Char('.')) + QLatin1Char('.') + leading;
}

std::optional<SignIn> oauth(CloudProvider provider, const QString& google, const QString& dropbox, const QString& box,
                            const QString& boxSecret, const QString& boxHost, const ProviderEndpoints& endpoints)
{
    using detail_cloudproviderconfig::checked;
    using detail_cloudproviderconfig::providerConfiguration;
    switch (provider) {
    case CloudProvider::googleDrive: {
        const std::optional<QString> scheme = googleScheme(google);
        if (!scheme)
            return std::nullopt;
        return checked({providerConfiguration(google, *scheme + QStringLiteral(":/oauth2redirect"), googleScopes(),
                                              endpoints.googleAuthorize, endpoints.googleToken),
                        Callback::customSchemeCallback(*scheme)});
    }
    case CloudProvider::dropbox: {
        if (dropbox.isEmpty())
            return std::nullopt;
        const QString scheme = QStringLiteral("db-") + dropbox;
        OAuthConfiguration configuration =
            providerConfiguration(dropbox, scheme + QStringLiteral("://2/token"), dropboxScopes(),
                                  endpoints.dropboxAuthorize, endpoints.dropboxToken);
        configuration.authorizeExtras = {{QStringLiteral("token_access_type"), QStringLiteral("offline")}};
        return checked({std::move(configuration), Callback::customSchemeCallback(scheme)});
    }
    case CloudProvider::box: {
        if (box.isEmpty() || boxHost.isEmpty())
            return std::nullopt;
        OAuthConfiguration configuration =
            providerConfiguration(box, QStringLiteral("https://") + boxHost + boxRedirectPath(), boxScopes(),
                                  endpoints.boxAuthorize, endpoints.boxToken);
        configuration.usesPKCE = false;
        configuration.clientSecret = boxSecret;
        return checked({std::move(configuration), Callback::httpsCallback(boxHost, boxRedirectPath())});
    }
    case CloudProvider::oneDrive:
    case CloudProvider::folder:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<SignIn> oauth(CloudProvider provider, const Settings& settings, const QString& boxSecret,
                            const ProviderEndpoints& endpoints)
{
    return oauth(provider, settings.googleClientID, settings.dropboxAppKey, settings.boxClientID, boxSecret,
                 settings.boxRedirectHost, endpoints);
}

bool isConfigured(CloudProvider provider, const Settings& settings)
{
    if (provider == CloudProvider::oneDrive || provider == CloudProvider::folder)
        return true;
    const std::optional<SignIn> signIn = oauth(provider, settings);
    return signIn && signIn->callback.kind == Callback::Kind::customScheme;
}

QStringList callbackSchemes(const Settings& settings)
{
    QStringList schemes;
    for (const CloudProvider provider : allCloudProviders) {
        if (provider == CloudProvider::oneDrive || provider == CloudProvider::folder
            || !isConfigured(provider, settings))
            continue;
        if (const std::optional<SignIn> signIn = oauth(provider, settings))
            schemes.append(signIn->callback.scheme);
    }
    return schemes;
}

QString boxSecretService()
{
    return QStringLiteral("com.brevlin.box");
}

QString boxClientSecret(KeychainScope scope)
{
    const std::optional<KeychainItem> item =
        keychainScope::secretItem(scope, boxSecretService(), QStringLiteral("client"));
    if (!item)
        return {};
    try {
        return QString::fromUtf8(item->read().value_or(QByteArray()));
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace CloudProviderConfig
} // namespace kelvast
