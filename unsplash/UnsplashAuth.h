#pragma once

// Connecting the user's Unsplash account: the permission scopes asked for,
// the address of the Unsplash authorization page, the check of the answer
// that comes back to "brevlin://unsplash", and the token that results.
//
// The application's Unsplash area runs a sign-in in this order: a state
// text from the maker's service (UnsplashTokenExchange::state), `request`
// for the address to open, the web sign-in, `code` on the callback, the
// exchange of that code for a token, and the token store.

#include "core/Json.h"
#include "core/KelvastError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <array>
#include <optional>

namespace kelvast::unsplash {

/// The permission scopes of the Unsplash API, in the order of `allScopes`.
enum class UnsplashScope {
    publicData,
    readUser,
    writeUser,
    readPhotos,
    writePhotos,
    readCollections,
    writeCollections,
};

namespace unsplashScope {

inline constexpr std::array<UnsplashScope, 7> allCases{
    UnsplashScope::publicData,       UnsplashScope::readUser,    UnsplashScope::writeUser,
    UnsplashScope::readPhotos,       UnsplashScope::writePhotos, UnsplashScope::readCollections,
    UnsplashScope::writeCollections,
};

/// The five scopes the application asks for: public, read_user,
/// write_user, write_photos, write_collections.
QList<UnsplashScope> needed();

/// The scope's name on the wire ("public", "read_user", …).
QString rawValue(UnsplashScope scope);
/// The scope of a wire name; none for a name outside the table.
std::optional<UnsplashScope> fromRawValue(const QString& raw);
/// What the scope lets the application do, in German.
QString explanation(UnsplashScope scope);

} // namespace unsplashScope

/// The result of a sign-in.
struct UnsplashToken {
    QString accessToken{};
    /// As Unsplash granted them, in the order of the exchange reply.
    QList<UnsplashScope> scopes{};
    QDateTime createdAt{};

    bool operator==(const UnsplashToken& other) const
    {
        return accessToken == other.accessToken && scopes == other.scopes && createdAt == other.createdAt;
    }

    bool allows(UnsplashScope scope) const { return scopes.contains(scope); }

    /// The stored form: {"accessToken", "scopes" (raw values), "createdAt"
    /// (seconds since 2001 as a floating-point number)}.
    Json toJson() const;
    /// All three keys are required; an unknown scope name makes the whole
    /// record unreadable. Throws DecodingError.
    static UnsplashToken fromJson(const Json& json);
};

/// One prepared sign-in.
struct UnsplashAuthRequest {
    QUrl url{};
    QString state{};
    QString redirectURI{};
    /// The scopes actually requested ("public" always among them).
    QList<UnsplashScope> scopes{};

    bool operator==(const UnsplashAuthRequest&) const = default;
};

/// The failures of the sign-in, each with the German sentence the user sees.
class UnsplashAuthError : public ErrorBase<UnsplashAuthError> {
public:
    /// In declaration order.
    enum class Kind { stateMismatch, missingCode, denied, exchangeFailed, offline, accountRequired };

    static UnsplashAuthError stateMismatch() { return UnsplashAuthError(Kind::stateMismatch); }
    static UnsplashAuthError missingCode() { return UnsplashAuthError(Kind::missingCode); }
    /// Unsplash's description of the refusal (may be empty).
    static UnsplashAuthError denied(QString description);
    static UnsplashAuthError exchangeFailed(QString code, QString message);
    static UnsplashAuthError offline() { return UnsplashAuthError(Kind::offline); }
    static UnsplashAuthError accountRequired() { return UnsplashAuthError(Kind::accountRequired); }

    Kind kind() const { return m_kind; }
    /// The description of `denied`, the code of `exchangeFailed`.
    const QString& first() const { return m_first; }
    /// The message of `exchangeFailed`.
    const QString& second() const { return m_second; }

    QString message() const override;

    bool operator==(const UnsplashAuthError& other) const
    {
        return m_kind == other.m_kind && m_first == other.m_first && m_second == other.m_second;
    }

private:
    explicit UnsplashAuthError(Kind kind, QString first = {}, QString second = {})
        : m_kind(kind), m_first(std::move(first)), m_second(std::move(second))
    {}

    Kind m_kind;
    QString m_first;
    QString m_second;
};

namespace UnsplashAuth {

/// The Unsplash authorization page: the web site base (build setting
/// QUORVEL_UNSPLASH_WEB_BASE) + "/oauth/authorize". The application passes
/// its configured web site base to the overload.
QString authorizeURL();
QString authorizeURL(const QString& webBase);
/// "brevlin://unsplash".
QString redirectURI();

/// 24 bytes from the system's secure random source in URL-safe Base64
/// without padding: 32 characters of A-Z, a-z, 0-9, "-" and "_".
QString makeState();

/// The address to open: the five query items "client_id", "redirect_uri",
/// "response_type" ("code"), "scope" and "state" in this order, with
/// "public" put in front of the scopes when missing and the scope names
/// joined by "+". None when no valid address can be formed.
std::optional<UnsplashAuthRequest> request(const QString& accessKey, const QList<UnsplashScope>& scopes,
                                           const QString& redirectURI, const QString& state,
                                           const QString& authorizeAddress = authorizeURL());

/// The one-time code of the callback address. Throws UnsplashAuthError:
/// `denied` when "error" has a value, `stateMismatch` for a missing or other
/// state, `missingCode` for a missing or empty code.
QString code(const QUrl& callback, const QString& expectedState);

} // namespace UnsplashAuth

} // namespace kelvast::unsplash
