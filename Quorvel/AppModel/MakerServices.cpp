/*
 * Turns stored texts and build values into the configured clients for the account, OneDrive and
 * the further cloud targets. Addresses and client ids are looked up through one helper, which
 * prefers the stored text and otherwise takes the build's value. The make functions combine these
 * answers with the installation's keychain scope, a UTC clock and, for the cloud services, HTTP
 * clients. Both cloud factories pass on the address of the defaults they are given, so that object
 * has to outlive the service built from it.
 */
#include "Quorvel/AppModel/MakerServices.h"

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/RedirectGuard.h"
#include "KelvastCloud/RetryingHTTPClient.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "Quorvel/SupportFile/DefaultsRecords.h"
#include "Quorvel/SupportFile/Keychain.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "platform/DesktopHandoff.h"

#ifndef QUORVEL_ACCOUNT_AUTH_BASE
// The guards let a build pass its own values. Each has to be a quoted string literal, because
// QStringLiteral is applied to it further down.
#define QUORVEL_ACCOUNT_AUTH_BASE ""
#endif
#ifndef QUORVEL_ACCOUNT_ORIGIN
#define QUORVEL_ACCOUNT_ORIGIN ""
#endif
#ifndef QUORVEL_MICROSOFT_CLIENT_ID
#define QUORVEL_MICROSOFT_CLIENT_ID ""
#endif
#ifndef QUORVEL_GOOGLE_CLIENT_ID
#define QUORVEL_GOOGLE_CLIENT_ID ""
#endif
#ifndef QUORVEL_DROPBOX_APP_KEY
#define QUORVEL_DROPBOX_APP_KEY ""
#endif
#ifndef QUORVEL_BOX_CLIENT_ID
#define QUORVEL_BOX_CLIENT_ID ""
#endif
#ifndef QUORVEL_BOX_REDIRECT_HOST
#define QUORVEL_BOX_REDIRECT_HOST ""
#endif
#ifndef QUORVEL_MAKER_SERVICE_BASE
#define QUORVEL_MAKER_SERVICE_BASE ""
#endif

namespace quorvel::MakerServices {

namespace detail_makerservices {

// A constant at namespace scope, so the names are registered during static initialization. They
// are spelled out here and again in the key functions below, so renaming a key means changing both
// places.
const kelvast::platform::DefaultsKeys::Registration registration({
    QStringLiteral("accountAuthBase"),
    QStringLiteral("accountOrigin"),
    QStringLiteral("makerServiceBase"),
    QStringLiteral("microsoftClientID"),
    QStringLiteral("googleClientID"),
    QStringLiteral("dropboxAppKey"),
    QStringLiteral("boxClientID"),
    QStringLiteral("boxRedirectHost"),
    QStringLiteral("graphBaseURL"),
    QStringLiteral("microsoftAuthority"),
    QStringLiteral("oneDriveExpired"),
    QStringLiteral("oneDriveFolder"),
    QStringLiteral("oneDriveSignOutPending"),
});

/// The stored text when there is one, else the build's value.
QString setting(const kelvast::platform::Defaults& defaults, const QString& key, const QString& built)
{
    // A stored empty text counts as not set: with "" stored under graphBaseURL, the lookup still
    // gives the address passed as `built`.
    const std::optional<QString> stored = defaults.string(key);
    return stored && !stored->isEmpty() ? *stored : built;
}

} // namespace detail_makerservices

// The same scope that the account, token and Box secret lookups in this file use, so a caller that
// goes through it reaches the same entries.
kelvast::KeychainScope keychainScope()
{
    return installationKeychain();
}

QString authBaseKey()
{
    return QStringLiteral("accountAuthBase");
}
QString originKey()
{
    return QStringLiteral("accountOrigin");
}
QString serviceBaseKey()
{
    return QStringLiteral("makerServiceBase");
}

QStringList providerKeys()
{
    // The order is a contract: providerSettings() reads keys[0] to keys[4] and pairs each with its
    // own build value. With the first two swapped, a stored Google id would end up as the
    // Microsoft client id.
    return {QStringLiteral("microsoftClientID"), QStringLiteral("googleClientID"), QStringLiteral("dropboxAppKey"),
            QStringLiteral("boxClientID"), QStringLiteral("boxRedirectHost")};
}

kelvast::CloudProviderConfig::Settings providerSettings(const kelvast::platform::Defaults& defaults)
{
    using detail_makerservices::setting;
    const QStringList keys = providerKeys();
    // The braces fill the fields by position, and each value falls back on its own. If only
    // googleClientID is stored, the second value is the stored text and the other four come from
    // the build.
    return {setting(defaults, keys[0], QStringLiteral(QUORVEL_MICROSOFT_CLIENT_ID)),
            setting(defaults, keys[1], QStringLiteral(QUORVEL_GOOGLE_CLIENT_ID)),
            setting(defaults, keys[2], QStringLiteral(QUORVEL_DROPBOX_APP_KEY)),
            setting(defaults, keys[3], QStringLiteral(QUORVEL_BOX_CLIENT_ID)),
            setting(defaults, keys[4], QStringLiteral(QUORVEL_BOX_REDIRECT_HOST))};
}

std::optional<kelvast::CloudProviderConfig::SignIn> providerSignIn(kelvast::CloudProvider provider,
                                                                   const kelvast::platform::Defaults& defaults)
{
    const kelvast::CloudProviderConfig::Settings settings = providerSettings(defaults);
    // Leaving here first means the keychain is asked for the Box secret only when Box is set up.
    if (!kelvast::CloudProviderConfig::isConfigured(provider, settings))
        return std::nullopt;
    // Only Box takes a secret; for the other providers an empty text is passed on.
    const QString boxSecret = provider == kelvast::CloudProvider::box
        ? kelvast::CloudProviderConfig::boxClientSecret(installationKeychain())
        : QString();
    return kelvast::CloudProviderConfig::oauth(provider, settings, boxSecret);
}

QStringList callbackSchemes(const kelvast::platform::Defaults& defaults)
{
    // Worked out from the settings at each call, so a client id stored in the meantime is taken
    // into account.
    return kelvast::CloudProviderConfig::callbackSchemes(providerSettings(defaults));
}

QStringList callbackSchemes()
{
    return callbackSchemes(kelvast::platform::Defaults::standard());
}

kelvast::CloudProviderConfig::Settings providerSettings()
{
    return providerSettings(kelvast::platform::Defaults::standard());
}

kelvast::MorvaneAccountEndpoint accountEndpoint(const kelvast::platform::Defaults& defaults)
{
    // The two halves fall back separately: a stored accountAuthBase without a stored accountOrigin
    // gives the stored base with the build's origin. Whoever overrides one for a test has to think
    // of the other.
    return {detail_makerservices::setting(defaults, authBaseKey(), QStringLiteral(QUORVEL_ACCOUNT_AUTH_BASE)),
            detail_makerservices::setting(defaults, originKey(), QStringLiteral(QUORVEL_ACCOUNT_ORIGIN))};
}

QString serviceBase(const kelvast::platform::Defaults& defaults)
{
    return detail_makerservices::setting(defaults, serviceBaseKey(), QStringLiteral(QUORVEL_MAKER_SERVICE_BASE));
}

std::unique_ptr<kelvast::MorvaneAccountModel> makeAccountModel(const kelvast::platform::Defaults& defaults)
{
    const kelvast::KeychainScope scope = installationKeychain();
    // The endpoint and the service base are read from the settings once, while the model is being
    // built, and go in as values.
    return std::make_unique<kelvast::MorvaneAccountModel>(
        kelvast::MorvaneAccountClient::live(accountEndpoint(defaults)),
        kelvast::keychainScope::accountStore(scope, QStringLiteral("default")),
        [] { return QDateTime::currentDateTimeUtc(); }, kelvast::AccountDeletionClient::live(serviceBase(defaults)));
}

QString graphBaseKey()
{
    return QStringLiteral("graphBaseURL");
}

QString graphBase(const kelvast::platform::Defaults& defaults)
{
    // The fallback is written into the code and not set by a build macro, so only a stored text
    // changes this address.
    return detail_makerservices::setting(defaults, graphBaseKey(), QStringLiteral("https://graph.microsoft.com/v1.0"));
}

QString microsoftAuthorityKey()
{
    return QStringLiteral("microsoftAuthority");
}

QString microsoftAuthority(const kelvast::platform::Defaults& defaults)
{
    // Serves twice: as the fallback when nothing is stored, and as the answer when the stored
    // address is turned down below.
    const QString published = kelvast::OAuthConfiguration::defaultAuthority();
    const QString authority = detail_makerservices::setting(defaults, microsoftAuthorityKey(), published);
    // The code, its verifier and the refresh tokens go to this address:
    // only over https, or to this computer itself.
    const std::optional<kelvast::RedirectGuard::Origin> origin = kelvast::RedirectGuard::originOf(authority);
    const bool web = origin && (origin->scheme == QLatin1String("https") || origin->scheme == QLatin1String("http"));
    // A refused address is replaced without a message, so a stored authority that seems to have no
    // effect may have been turned down here.
    return web && kelvast::RedirectGuard::maySendSignIn(authority) ? authority : published;
}

kelvast::OAuthConfiguration microsoftSignIn(const kelvast::platform::Defaults& defaults, const QStringList& scopes)
{
    // Starts from the published endpoints and replaces only the Microsoft authority; the others
    // stay as published.
    kelvast::ProviderEndpoints endpoints = kelvast::ProviderEndpoints::published();
    endpoints.microsoftAuthority = microsoftAuthority(defaults);
    return kelvast::OneDriveConfig::oauth(providerSettings(defaults).microsoftClientID, scopes, endpoints);
}

std::unique_ptr<kelvast::OneDriveService> makeOneDrive(kelvast::platform::Defaults& defaults)
{
    kelvast::OneDriveService::Setup setup;
    setup.supportFolder = SupportFile::supportFolder();
    // A callback and not a fixed answer, so each call sees the lock state of that moment. It says
    // yes only while this instance holds the lock.
    setup.mayWrite = [] { return SupportFile::instanceLockState() == LockState::held; };
    setup.defaults = &defaults;
    // Client id and authority are read now and stay fixed for this service, whereas
    // makeCloudTargets() hands over a callback that reads them at each call.
    setup.oauth = microsoftSignIn(defaults, kelvast::OAuthConfiguration::defaultScopes());
    setup.tokenStore = kelvast::keychainScope::tokenStore(installationKeychain(), QStringLiteral("default"));
    setup.http = kelvast::RetryingHTTPClient::standard();
    setup.graphBaseURL = graphBase(defaults);
    setup.now = [] { return QDateTime::currentDateTimeUtc(); };
    // With `keptAs` the file is noted as set aside under that text, without it as unreadable.
    setup.unreadable = [](const QString& path, const std::optional<QString>& keptAs) {
        if (keptAs)
            SupportFile::detail::noteSetAside(path, *keptAs);
        else
            SupportFile::detail::noteUnreadable(path);
    };
    return std::make_unique<kelvast::OneDriveService>(std::move(setup));
}

std::unique_ptr<kelvast::CloudTargetsService> makeCloudTargets(kelvast::platform::Defaults& defaults)
{
    kelvast::CloudTargetsService::Setup setup;
    setup.supportFolder = SupportFile::supportFolder();
    setup.cachesFolder = SupportFile::cachesFolder();
    setup.defaults = &defaults;
    setup.keepDamaged = [&defaults](const QString& key) {
        DefaultsRecords::keepDamaged(key, defaults, QDateTime::currentDateTimeUtc());
    };
    // Builds the sign-in on demand, so a client id or Box secret stored later counts at the next
    // call. The result is empty for a provider that is not set up.
    setup.signInConfig = [&defaults](kelvast::CloudProvider provider) { return providerSignIn(provider, defaults); };
    // The store is chosen by id, where makeOneDrive() uses the one name "default".
    setup.tokenStore = [](const QString& id) {
        return kelvast::keychainScope::cloudTokenStore(installationKeychain(), id);
    };
    // `http` is the standard retrying client, while `base` and `signInHTTP` are two plain clients,
    // each an object of its own.
    setup.http = kelvast::RetryingHTTPClient::standard();
    setup.base = std::make_shared<kelvast::URLSessionHTTPClient>();
    setup.signInHTTP = std::make_shared<kelvast::URLSessionHTTPClient>();
    setup.now = [] { return QDateTime::currentDateTimeUtc(); };
    // A folder the file manager does not show, or a page no browser opens,
    // is told with its path or address.
    setup.openURL = [](const QUrl& url) { kelvast::platform::DesktopHandoff::openOrTell(url); };
    return std::make_unique<kelvast::CloudTargetsService>(std::move(setup));
}

} // namespace quorvel::MakerServices
