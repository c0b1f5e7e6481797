#include "unsplash/UnsplashAuth.h"

#include "KelvastCloud/PercentEncoding.h"
#include "unsplash/UnsplashConfig.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/rand.h>

namespace kelvast::unsplash {

namespace detail_UnsplashAuth {

struct ScopeRow {
    UnsplashScope scope;
    const char* raw;
    const char* explanation;
};

constexpr ScopeRow scopeRows[] = {
    {UnsplashScope::publicData, "public", "Öffentliche Daten lesen"},
    {UnsplashScope::readUser, "read_user", "Dein Profil lesen, auch die E-Mail-Adresse"},
    {UnsplashScope::writeUser, "write_user", "Bio, Ort und Portfolio-Link ändern"},
    {UnsplashScope::readPhotos, "read_photos", "Private Daten deiner Fotos lesen"},
    {UnsplashScope::writePhotos, "write_photos", "Titel, Beschreibung, Ort und Stichworte deiner Fotos ändern"},
    {UnsplashScope::readCollections, "read_collections", "Private Sammlungen sehen"},
    {UnsplashScope::writeCollections, "write_collections", "Sammlungen anlegen und Fotos hineinlegen"},
};

const ScopeRow& row(UnsplashScope scope)
{
    for (const ScopeRow& row : scopeRows) {
        if (row.scope == scope)
            return row;
    }
    return scopeRows[0];
}

/// The query items of an address in order, percent-decoded ("+" stays "+");
/// an item without "=" has no value.
QList<std::pair<QString, std::optional<QString>>> queryItems(const QUrl& url)
{
    QList<std::pair<QString, std::optional<QString>>> items;
    if (!url.isValid() || !url.hasQuery())
        return items;
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString& piece : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(u'=');
        const auto decode = [](const QString& text) {
            return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
        };
        if (equals < 0)
            items.append({decode(piece), std::nullopt});
        else
            items.append({decode(piece.left(equals)), decode(piece.mid(equals + 1))});
    }
    return items;
}

/// The value of the first item named `name`; none when there is no such
/// item or it has no value.
std::optional<QString> value(const QList<std::pair<QString, std::optional<QString>>>& items, const QString& name)
{
    for (const auto& [itemName, itemValue] : items) {
        if (itemName == name)
            return itemValue;
    }
    return std::nullopt;
}

} // namespace detail_UnsplashAuth

namespace unsplashScope {

QList<UnsplashScope> needed()
{
    return {UnsplashScope::publicData, UnsplashScope::readUser, UnsplashScope::writeUser, UnsplashScope::writePhotos,
            UnsplashScope::writeCollections};
}

QString rawValue(UnsplashScope scope)
{
    return QString::fromLatin1(detail_UnsplashAuth::row(scope).raw);
}

std::optional<UnsplashScope> fromRawValue(const QString& raw)
{
    for (const auto& row : detail_UnsplashAuth::scopeRows) {
        if (raw == QLatin1String(row.raw))
            return row.scope;
    }
    return std::nullopt;
}

QString explanation(UnsplashScope scope)
{
    return QString::fromUtf8(detail_UnsplashAuth::row(scope).explanation);
}

} // namespace unsplashScope

Json UnsplashToken::toJson() const
{
    QStringList raw;
    for (UnsplashScope scope : scopes)
        raw.append(unsplashScope::rawValue(scope));
    return Json{{"accessToken", accessToken}, {"scopes", raw}, {"createdAt", json::secondsSince2001(createdAt)}};
}

UnsplashToken UnsplashToken::fromJson(const Json& json)
{
    json::requireObject(json);
    UnsplashToken token;
    token.accessToken = json::required(json, "accessToken").get<QString>();
    for (const QString& raw : json::required(json, "scopes").get<QStringList>()) {
        const auto scope = unsplashScope::fromRawValue(raw);
        if (!scope)
            throw DecodingError(QStringLiteral("Unbekannter Unsplash-Bereich: ") + raw);
        token.scopes.append(*scope);
    }
    token.createdAt = json::decodeSeconds2001(json::required(json, "createdAt"));
    return token;
}

UnsplashAuthError UnsplashAuthError::denied(QString description)
{
    return UnsplashAuthError(Kind::denied, std::move(description));
}

UnsplashAuthError UnsplashAuthError::exchangeFailed(QString code, QString message)
{
    return UnsplashAuthError(Kind::exchangeFailed, std::move(code), std::move(message));
}

QString UnsplashAuthError::message() const
{
    switch (m_kind) {
    case Kind::stateMismatch:
        return QStringLiteral("Die Antwort von Unsplash passt nicht zu diesem Anmeldeversuch. Versuch es noch einmal.");
    case Kind::missingCode:
        return QStringLiteral("Unsplash hat keinen Code geschickt.");
    case Kind::denied:
        return m_first.isEmpty() ? QStringLiteral("Die Anmeldung wurde abgebrochen.")
                                 : QStringLiteral("Unsplash sagt: ") + m_first;
    case Kind::exchangeFailed:
        return m_second;
    case Kind::offline:
        return QStringLiteral("Keine Verbindung. Versuch es gleich noch mal.");
    case Kind::accountRequired:
        break;
    }
    return QStringLiteral("Melde dich zuerst mit deinem Quorvel-Konto an, dann mit Unsplash.");
}

namespace UnsplashAuth {

QString authorizeURL()
{
    return authorizeURL(UnsplashConfig::builtInWebBase());
}

QString authorizeURL(const QString& webBase)
{
    return UnsplashConfig::webAddress(webBase, QStringLiteral("/oauth/authorize"));
}

QString redirectURI()
{
    return QStringLiteral("brevlin://unsplash");
}

QString makeState()
{
    QByteArray bytes(24, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) != 1) {
        // The system's own secure source, should OpenSSL's fail.
        for (char& byte : bytes)
            byte = char(QRandomGenerator::system()->bounded(256));
    }
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<UnsplashAuthRequest> request(const QString& accessKey, const QList<UnsplashScope>& scopes,
                                           const QString& redirectURI, const QString& state,
                                           const QString& authorizeAddress)
{
    QUrl url(authorizeAddress, QUrl::StrictMode);
    if (authorizeAddress.isEmpty() || !url.isValid() || url.isRelative())
        return std::nullopt;

    QList<UnsplashScope> requested = scopes;
    if (!requested.contains(UnsplashScope::publicData))
        requested.prepend(UnsplashScope::publicData);
    QStringList raw;
    for (UnsplashScope scope : requested)
        raw.append(unsplashScope::rawValue(scope));

    // Every name and value keeps only the unreserved characters, so "&",
    // "=", "+" and "#" inside a value never change the query's shape; the
    // blanks between the scope names then become "+".
    QString query = formEncoded({
        {QStringLiteral("client_id"), accessKey},
        {QStringLiteral("redirect_uri"), redirectURI},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), raw.join(u' ')},
        {QStringLiteral("state"), state},
    });
    query.replace(QStringLiteral("%20"), QStringLiteral("+"));

    url.setQuery(query, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return UnsplashAuthRequest{url, state, redirectURI, requested};
}

QString code(const QUrl& callback, const QString& expectedState)
{
    const auto items = detail_UnsplashAuth::queryItems(callback);
    const auto value = [&](const char* name) { return detail_UnsplashAuth::value(items, QLatin1String(name)); };
    if (const auto error = value("error")) {
        const auto description = value("error_description");
        throw UnsplashAuthError::denied(description ? *description : *error);
    }
    const auto state = value("state");
    if (!state || *state != expectedState)
        throw UnsplashAuthError::stateMismatch();
    const auto code = value("code");
    if (code && !code->isEmpty())
        return *code;
    throw UnsplashAuthError::missingCode();
}

} // namespace UnsplashAuth

} // namespace kelvast::unsplash
