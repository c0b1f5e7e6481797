#pragma once

// The Microsoft accounts the program is signed in to: the primary private
// account behind the personal OneDrive connection ("default") and any
// further private or work accounts. Pure values: no tokens (they lie in the
// keychain under the account's identifier) and no network. The team service
// owns the list and saves it under "teamAccounts".

#include "core/Json.h"
#include "core/Realm.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

enum class CloudAccountKind { personal, work };

/// "personal" or "work".
QString toString(CloudAccountKind kind);

namespace cloudAccountKind {
/// Exactly "personal" or "work"; absent otherwise.
std::optional<CloudAccountKind> fromString(const QString& text);
/// `personal`, `work`.
QList<CloudAccountKind> allCases();
/// The permissions asked for at sign-in, in this order.
QStringList scopes(CloudAccountKind kind);
} // namespace cloudAccountKind

struct CloudAccount {
    /// The identifier of the primary account.
    static QString primaryID() { return QStringLiteral("default"); }

    QString id;
    QString displayName;
    /// Trimmed and lower-cased when built (kept as stored when read back).
    QString email;
    CloudAccountKind kind = CloudAccountKind::personal;

    CloudAccount() = default;
    /// Keeps `id` and `displayName`; trims and lower-cases `email`.
    CloudAccount(QString id, QString displayName, const QString& email, CloudAccountKind kind);

    /// `work` for a work account, else `personal`.
    Realm realm() const;
    /// The name, else the address, else "Arbeit" or "Privat".
    QString title() const;

    bool operator==(const CloudAccount&) const = default;

    /// An address as accounts store it: trimmed at both ends, lower case.
    static QString normalizedEmail(const QString& email);
};

size_t qHash(const CloudAccount& account, size_t seed = 0);

struct CloudAccountList {
    QList<CloudAccount> accounts;

    /// The first account with exactly this identifier.
    std::optional<CloudAccount> account(const QString& id) const;
    /// The account "default".
    std::optional<CloudAccount> primary() const;
    /// The first work account.
    std::optional<CloudAccount> work() const;
    bool hasWork() const { return work().has_value(); }
    /// `work`: the work account; `personal`: the primary account, else the
    /// first private one.
    std::optional<CloudAccount> account(Realm realm) const;

    /// The list with an empty private "default" account in front when
    /// `isSignedIn` and no "default" exists; otherwise the list unchanged.
    CloudAccountList adoptingLegacySignIn(bool isSignedIn) const;

    /// Adds or refreshes the account of an address. As primary: drops the
    /// other accounts of the address and replaces (or puts in front) the
    /// "default" account. Otherwise: refreshes the first account of the
    /// address (the primary one keeps its kind) or appends a new one named
    /// "account-" + a lower-case UUID.
    CloudAccount add(const QString& displayName, const QString& email, CloudAccountKind kind, bool isPrimary);
    /// Removes every account with the identifier.
    void remove(const QString& id);

    bool operator==(const CloudAccountList&) const = default;

    /// {"accounts":[{"id","displayName","email","kind"}…]}, compact, keys in this order.
    QByteArray encode() const;
    /// Every key required, "kind" one of the two texts; texts as stored.
    /// Throws DecodingError.
    static CloudAccountList decode(const QByteArray& bytes);
};

size_t qHash(const CloudAccountList& list, size_t seed = 0);

void to_json(Json& j, CloudAccountKind kind);
void from_json(const Json& j, CloudAccountKind& kind);
void to_json(Json& j, const CloudAccount& account);
void from_json(const Json& j, CloudAccount& account);

} // namespace kelvast
