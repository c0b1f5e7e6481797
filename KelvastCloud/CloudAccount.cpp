#include "KelvastCloud/CloudAccount.h"

#include "KelvastCloud/OAuthClient.h"
#include "core/KelvastError.h"

#include <QUuid>

#include <algorithm>

namespace kelvast {

QString toString(CloudAccountKind kind)
{
    return kind == CloudAccountKind::work ? QStringLiteral("work") : QStringLiteral("personal");
}

namespace cloudAccountKind {

std::optional<CloudAccountKind> fromString(const QString& text)
{
    for (const CloudAccountKind kind : allCases())
        if (toString(kind) == text)
            return kind;
    return std::nullopt;
}

QList<CloudAccountKind> allCases()
{
    return {CloudAccountKind::personal, CloudAccountKind::work};
}

QStringList scopes(CloudAccountKind kind)
{
    return kind == CloudAccountKind::work ? OAuthConfiguration::teamScopes() : OAuthConfiguration::defaultScopes();
}

} // namespace cloudAccountKind

CloudAccount::CloudAccount(QString id, QString displayName, const QString& email, CloudAccountKind kind)
    : id(std::move(id)), displayName(std::move(displayName)), email(normalizedEmail(email)), kind(kind)
{}

QString CloudAccount::normalizedEmail(const QString& email)
{
    return email.trimmed().toLower();
}

Realm CloudAccount::realm() const
{
    return kind == CloudAccountKind::work ? Realm::work : Realm::personal;
}

QString CloudAccount::title() const
{
    if (!displayName.isEmpty())
        return displayName;
    if (!email.isEmpty())
        return email;
    return kind == CloudAccountKind::work ? QStringLiteral("Arbeit") : QStringLiteral("Privat");
}

size_t qHash(const CloudAccount& account, size_t seed)
{
    return qHashMulti(seed, account.id, account.displayName, account.email, toString(account.kind));
}

std::optional<CloudAccount> CloudAccountList::account(const QString& id) const
{
    for (const CloudAccount& account : accounts)
        if (account.id == id)
            return account;
    return std::nullopt;
}

std::optional<CloudAccount> CloudAccountList::primary() const
{
    return account(CloudAccount::primaryID());
}

std::optional<CloudAccount> CloudAccountList::work() const
{
    for (const CloudAccount& account : accounts)
        if (account.kind == CloudAccountKind::work)
            return account;
    return std::nullopt;
}

std::optional<CloudAccount> CloudAccountList::account(Realm realm) const
{
    if (realm == Realm::work)
        return work();
    if (std::optional<CloudAccount> found = primary())
        return found;
    for (const CloudAccount& account : accounts)
        if (account.kind == CloudAccountKind::personal)
            return account;
    return std::nullopt;
}

CloudAccountList CloudAccountList::adoptingLegacySignIn(bool isSignedIn) const
{
    if (!isSignedIn || primary())
        return *this;
    CloudAccountList adopted = *this;
    adopted.accounts.prepend(CloudAccount(CloudAccount::primaryID(), QString(), QString(), CloudAccountKind::personal));
    return adopted;
}

CloudAccount CloudAccountList::add(const QString& displayName, const QString& email, CloudAccountKind kind,
                                   bool isPrimary)
{
    const QString address = CloudAccount::normalizedEmail(email);
    if (isPrimary) {
        accounts.removeIf([&address](const CloudAccount& account) {
            return account.email == address && account.id != CloudAccount::primaryID();
        });
        const CloudAccount added(CloudAccount::primaryID(), displayName, address, kind);
        const auto existing = std::find_if(accounts.begin(), accounts.end(), [](const CloudAccount& account) {
            return account.id == CloudAccount::primaryID();
        });
        if (existing != accounts.end())
            *existing = added;
        else
            accounts.prepend(added);
        return added;
    }
    for (CloudAccount& account : accounts) {
        if (account.email != address)
            continue;
        account.displayName = displayName;
        if (account.id != CloudAccount::primaryID())
            account.kind = kind;
        return account;
    }
    const CloudAccount added(QStringLiteral("account-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(),
                             displayName, address, kind);
    accounts.append(added);
    return added;
}

void CloudAccountList::remove(const QString& id)
{
    accounts.removeIf([&id](const CloudAccount& account) { return account.id == id; });
}

QByteArray CloudAccountList::encode() const
{
    // The keys in field order, as the list was always stored.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const CloudAccount& account : accounts) {
        nlohmann::ordered_json element = nlohmann::ordered_json::object();
        element["id"] = account.id.toStdString();
        element["displayName"] = account.displayName.toStdString();
        element["email"] = account.email.toStdString();
        element["kind"] = toString(account.kind).toStdString();
        list.push_back(std::move(element));
    }
    nlohmann::ordered_json root = nlohmann::ordered_json::object();
    root["accounts"] = std::move(list);
    const std::string text = root.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

CloudAccountList CloudAccountList::decode(const QByteArray& bytes)
{
    try {
        const Json root = json::parse(bytes);
        json::requireObject(root);
        const Json& list = json::required(root, "accounts");
        if (!list.is_array())
            throw DecodingError(QStringLiteral("„accounts“: Liste erwartet"));
        CloudAccountList decoded;
        for (const Json& element : list)
            decoded.accounts.append(element.get<CloudAccount>());
        return decoded;
    } catch (const Json::exception&) {
        throw DecodingError(QStringLiteral("Die Kontenliste ist nicht lesbar."));
    }
}

size_t qHash(const CloudAccountList& list, size_t seed)
{
    return qHashRange(list.accounts.cbegin(), list.accounts.cend(), seed);
}

void to_json(Json& j, CloudAccountKind kind)
{
    j = toString(kind);
}

void from_json(const Json& j, CloudAccountKind& kind)
{
    const std::optional<CloudAccountKind> parsed = cloudAccountKind::fromString(j.get<QString>());
    if (!parsed)
        throw DecodingError(QStringLiteral("Unbekannte Kontoart"));
    kind = *parsed;
}

void to_json(Json& j, const CloudAccount& account)
{
    j = Json{
        {"id", account.id}, {"displayName", account.displayName}, {"email", account.email}, {"kind", account.kind}};
}

void from_json(const Json& j, CloudAccount& account)
{
    json::requireObject(j);
    // Taken as stored: the address is not normalised again.
    account.id = json::required(j, "id").get<QString>();
    account.displayName = json::required(j, "displayName").get<QString>();
    account.email = json::required(j, "email").get<QString>();
    account.kind = json::required(j, "kind").get<CloudAccountKind>();
}

} // namespace kelvast
