#pragma once

// What the OAuth client needs to sign in at each provider: the Microsoft
// identity platform (personal OneDrive and the team accounts) and Google
// Drive, Dropbox and Box (further cloud targets). Constants and pure
// functions; nothing here sends a request.
//
// Client identifiers, the Dropbox app key and the Box redirect host are
// settings (delivered empty, so a provider is not set up); the application
// reads them from the user defaults and its build options. The Box client
// secret is read only from the keychain, never from the build or a file.
//
// On Linux the browser's arrival at an https address cannot be observed, so
// a provider whose sign-in ends at an https callback (Box) counts as not set
// up here even when its settings are complete.

#include "KelvastCloud/CloudProvider.h"
#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OAuthClient.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

/// The providers' published addresses. Tests point them at 127.0.0.1.
struct ProviderEndpoints {
    /// The Microsoft identity platform's "common" authority (v2.0).
    QString microsoftAuthority;
    QString googleAuthorize;
    QString googleToken;
    QString googleAPI;
    QString googleUpload;
    /// The Google Drive web application; folder links start with it.
    QString googleWeb;
    QString dropboxAuthorize;
    QString dropboxToken;
    QString dropboxAPI;
    QString dropboxContent;
    /// Dropbox's web view of the home folder (path "/home/"); folder links
    /// start with it.
    QString dropboxWeb;
    QString boxAuthorize;
    QString boxToken;
    QString boxAPI;
    QString boxUpload;
    /// The Box web application; folder links start with it.
    QString boxWeb;

    bool operator==(const ProviderEndpoints&) const = default;

    static const ProviderEndpoints& published();
};

namespace OneDriveConfig {

/// "brevlin".
QString callbackScheme();
/// "brevlin://oauth".
QString redirectURI();
/// The Microsoft sign-in for the given client identifier and scopes, at
/// the authority of `endpoints`.
OAuthConfiguration oauth(const QString& clientID, const QStringList& scopes,
                         const ProviderEndpoints& endpoints = ProviderEndpoints::published());

} // namespace OneDriveConfig

namespace CloudProviderConfig {

/// The settings a sign-in configuration is made of (the Box secret apart).
struct Settings {
    QString microsoftClientID;
    QString googleClientID;
    QString dropboxAppKey;
    QString boxClientID;
    QString boxRedirectHost;

    bool operator==(const Settings&) const = default;
};

/// How the end of a sign-in is recognised.
struct Callback {
    enum class Kind { customScheme, https };
    Kind kind = Kind::customScheme;
    /// customScheme: the URL scheme that ends the sign-in.
    QString scheme;
    /// https: the host and path the browser reaches.
    QString host;
    QString path;

    static Callback customSchemeCallback(QString scheme) { return {Kind::customScheme, std::move(scheme), {}, {}}; }
    static Callback httpsCallback(QString host, QString path)
    {
        return {Kind::https, {}, std::move(host), std::move(path)};
    }

    bool operator==(const Callback&) const = default;
};

struct SignIn {
    OAuthConfiguration configuration;
    Callback callback;

    bool operator==(const SignIn&) const = default;
};

/// Google's per-file Drive scope.
QStringList googleScopes();
/// "Morvane Kelvast".
QString dropboxAppFolderName();
QStringList dropboxScopes();
/// "/oauth/box".
QString boxRedirectPath();
QStringList boxScopes();
/// The fixed suffix of Google's installed-application client identifiers.
QString googleClientSuffix();
/// The reversed-client-identifier scheme; none when the identifier without
/// the suffix is empty.
std::optional<QString> googleScheme(const QString& clientID);

/// The sign-in of a provider; none for OneDrive and folders, for missing
/// settings, or when an address cannot be formed.
std::optional<SignIn> oauth(CloudProvider provider, const QString& google, const QString& dropbox, const QString& box,
                            const QString& boxSecret, const QString& boxHost,
                            const ProviderEndpoints& endpoints = ProviderEndpoints::published());
std::optional<SignIn> oauth(CloudProvider provider, const Settings& settings, const QString& boxSecret = {},
                            const ProviderEndpoints& endpoints = ProviderEndpoints::published());

/// True for OneDrive and folders; for the others whether a sign-in exists
/// and its callback can be observed here (a custom scheme).
bool isConfigured(CloudProvider provider, const Settings& settings);

/// The custom schemes whose links end a sign-in of a set-up provider, in
/// provider order.
QStringList callbackSchemes(const Settings& settings);

/// "com.brevlin.box": the keychain service of the Box client secret.
QString boxSecretService();
/// The Box client secret from the keychain (service "com.brevlin.box",
/// account "client"); empty when there is none or the keychain fails.
QString boxClientSecret(KeychainScope scope);

} // namespace CloudProviderConfig
} // namespace kelvast
