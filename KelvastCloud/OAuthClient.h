#pragma once

// OAuth 2.0 for a native program: the authorization-code flow with PKCE
// (S256) where the provider supports it. The client builds the address the
// browser opens, reads the code out of the redirect, exchanges it for
// tokens and refreshes them later. It holds no state and stores nothing: the
// token manager keeps the tokens. Each provider is one OAuthConfiguration.
//
// A sign-in: PKCE::generate(); authorizationRequest(none, pkce); open the
// address (platform/WebAuthSession); authorizationCode(from the callback,
// the request's state); TokenManager::signIn(code, the request's pkce).
//
// `exchange` and `refresh` block on the network: call them off the GUI
// thread. Codes, tokens, verifiers and callback addresses are never logged.

#include "KelvastCloud/HTTPClient.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace kelvast {

struct OAuthConfiguration {
    QString clientID;
    /// Sent exactly as written ("brevlin://oauth").
    QString redirectURI;
    QStringList scopes;
    QString authorizeURL;
    QString tokenURL;
    /// Further query parameters of the authorization address (sent ordered by name).
    std::map<QString, QString> authorizeExtras;
    bool sendsScopeToTokenEndpoint = false;
    bool usesPKCE = true;
    /// Sent to the token endpoint when not empty; never in the authorization address.
    QString clientSecret;

    bool operator==(const OAuthConfiguration&) const = default;

    /// For an identity-platform authority: "<authority>/authorize" and
    /// "<authority>/token", {"response_mode": "query"}, scopes to the token
    /// endpoint, PKCE, no secret.
    static OAuthConfiguration withAuthority(QString clientID, QString redirectURI, QStringList scopes,
                                            const QString& authority);

    /// The Microsoft identity platform's authority for the "common" tenant
    /// with the v2.0 endpoints.
    static QString defaultAuthority();
    /// Private accounts: "Files.ReadWrite", "offline_access", "User.Read".
    static QStringList defaultScopes();
    /// Work accounts: "Files.ReadWrite.All", "Sites.Read.All",
    /// "offline_access", "User.Read".
    static QStringList teamScopes();
};

struct PKCE {
    QString verifier;
    /// The SHA-256 of the verifier's UTF-8 bytes, base64url without padding.
    QString challenge;

    bool operator==(const PKCE&) const = default;

    static PKCE fromVerifier(QString verifier);
    /// A verifier of 32 secure random bytes in base64url (43 characters).
    static PKCE generate();
};

struct AuthorizationRequest {
    /// The complete authorization address to open.
    QString url;
    QString state;
    /// The pair whose challenge was sent (kept also when PKCE is off).
    PKCE pkce;

    bool operator==(const AuthorizationRequest&) const = default;
};

struct OAuthTokens {
    QString accessToken;
    QString refreshToken;
    /// UTC.
    QDateTime expiresAt;

    bool operator==(const OAuthTokens&) const = default;
};

/// One item of a query: a name, and its value unless it had no "=".
struct QueryItem {
    QString name;
    std::optional<QString> value;

    bool operator==(const QueryItem&) const = default;
};

class OAuthClient {
public:
    using Now = std::function<QDateTime()>;

    OAuthClient(OAuthConfiguration configuration, std::shared_ptr<const HTTPClient> http, Now now);

    const OAuthConfiguration& configuration() const { return m_configuration; }

    /// The authorization address: client_id, response_type=code,
    /// redirect_uri, the extras by name, scope (when there are scopes),
    /// state (the given one or 16 secure random bytes in base64url), and
    /// with PKCE code_challenge and code_challenge_method=S256; form-encoded
    /// as the whole query of `authorizeURL`. An authorize address that is no
    /// address is returned unchanged.
    AuthorizationRequest authorizationRequest(const std::optional<QString>& state, const PKCE& pkce) const;

    /// The code of a redirect: stateMismatch (checked first), then
    /// authorizationFailed for an "error", then missingCode. Scheme, host
    /// and path are not examined.
    static QString authorizationCode(const QString& url, const QString& expectedState);

    /// Exchanges a code. Fails with OAuthError or the HTTP client's errors.
    OAuthTokens exchange(const QString& code, const PKCE& pkce, std::stop_token stop = {}) const;
    /// A reply without "refresh_token" keeps `refreshToken`.
    OAuthTokens refresh(const QString& refreshToken, std::stop_token stop = {}) const;

    /// name=value pairs joined with "&", each side percent-encoded as UTF-8
    /// leaving only A–Z, a–z, 0–9, "-", ".", "_" and "~".
    static QString formURLEncoded(const QList<std::pair<QString, QString>>& pairs);
    /// The value of the first item named `name`; none when there is none or
    /// it has no value.
    static std::optional<QString> queryValue(const QString& name, const QList<QueryItem>& items);
    /// The percent-decoded query items of an address; none when the text is
    /// no address, an empty list when it has no query.
    static std::optional<QList<QueryItem>> queryItems(const QString& url);

private:
    OAuthTokens tokenRequest(const QList<std::pair<QString, QString>>& fields,
                             const std::optional<QString>& earlierRefreshToken, std::stop_token stop) const;
    QList<std::pair<QString, QString>> commonFields() const;

    OAuthConfiguration m_configuration;
    std::shared_ptr<const HTTPClient> m_http;
    Now m_now;
};

} // namespace kelvast
