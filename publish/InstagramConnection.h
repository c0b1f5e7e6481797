#pragma once

// The connection of a brand's Instagram account through the publishing
// backend: the start record of one attempt and the address of Instagram's
// authorization page built from it, the code read back from the callback
// address, the result of a connect, and the wording of a connection.
//
// The backend keeps the grant; this program never sees an Instagram token.
// The callback address and the code carry the sign-in: they are never
// logged or shown.

#include "core/KelvastError.h"
#include "publish/PublishRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace kelvast::platform {
class Defaults;
}

namespace kelvast::publish {

/// One connection attempt as the backend issued it.
struct InstagramAuthStart {
    /// The backend's opaque value for this attempt; Instagram sends it back.
    QString state;
    /// The Instagram application under which the backend signs in.
    QString clientID;
    /// Where Instagram returns to; used unchanged.
    QString redirectURI;
    /// The permissions to ask for; may be empty.
    QStringList scopes;

    bool operator==(const InstagramAuthStart&) const = default;

    /// The address the web sign-in opens: `authorizeBase` (see
    /// InstagramAuth::authorizeURL) with the query "client_id",
    /// "redirect_uri", "response_type" ("code"), "scope" (the scopes, or the
    /// default ones when there are none, joined by ",") and "state", in this
    /// order. Names and values are percent-encoded except for the unreserved
    /// characters and ",", ":", "/", "@". Absent when the base is not an https
    /// address whose path is "/oauth/authorize".
    std::optional<QString> authorizeURL(const QString& authorizeBase) const;
};

/// What a successful connect reports.
struct InstagramLink {
    QString username;
    std::optional<QDateTime> expiresAt;

    bool operator==(const InstagramLink&) const = default;
};

class InstagramConnectError : public ErrorBase<InstagramConnectError> {
public:
    enum class Case { denied, stateMismatch, missingCode };

    explicit InstagramConnectError(Case kind) : m_case(kind) {}
    Case kind() const { return m_case; }
    QString message() const override;
    bool operator==(const InstagramConnectError& other) const { return m_case == other.m_case; }

private:
    Case m_case;
};

namespace InstagramAuth {

/// The user-defaults key that takes the place of the built-in address of
/// the authorization page: "instagramAuthorizeURL".
QString authorizeURLKey();
/// The address of Instagram's authorization page: the user-defaults text
/// when there is one, else the build's (empty unless the build sets it).
QString authorizeURL(const platform::Defaults& defaults);
/// Asked for when the start record names none.
QStringList defaultScopes();
/// The URL scheme under which the web sign-in waits for the return.
QString callbackScheme();

/// The code of the callback address. Fails with `denied` when the query has
/// an "error" item with a value, with `stateMismatch` unless the first
/// "state" item's value is exactly `expectedState`, and with `missingCode`
/// when the first "code" item's value (less one ending "#_") is empty.
QString code(const QString& callback, const QString& expectedState);

} // namespace InstagramAuth

namespace InstagramConnection {

/// "@name · verbunden", "@name · abgelaufen" or "@name · verbunden bis 3. Okt.".
QString label(const PublishAccess::Connection& connection, const QDateTime& now, const QTimeZone& timeZone);
/// The connection has an expiry at or before `now`.
bool isExpired(const PublishAccess::Connection& connection, const QDateTime& now);
/// The note shown when the connected account is not the one the brand names
/// (compared in lower case); absent for an absent or empty handle.
std::optional<QString> mismatch(const std::optional<QString>& brandHandle, const PublishAccess::Connection& connection);

} // namespace InstagramConnection

} // namespace kelvast::publish
