#include "publish/InstagramConnection.h"

#include "core/GermanFormat.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"

#include <QByteArray>
#include <QUrl>

#ifndef QUORVEL_INSTAGRAM_AUTHORIZE_URL
#define QUORVEL_INSTAGRAM_AUTHORIZE_URL ""
#endif

namespace kelvast::publish {

namespace detail_InstagramConnection {

const platform::DefaultsKeys::Registration registration({QStringLiteral("instagramAuthorizeURL")});

/// A query name or value: UTF-8, every byte but the unreserved characters
/// and ",", ":", "/", "@" percent-encoded (so "&", "=", "+", "#" and blanks
/// never break the query).
QString queryEncoded(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(",:/@"));
}

QString percentDecoded(QStringView text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}

/// The value of the first query item named exactly `name`; absent when
/// there is no such item or it was written without "=".
std::optional<QString> queryValue(const QString& url, const QString& name)
{
    const qsizetype mark = url.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return std::nullopt;
    QStringView query = QStringView(url).mid(mark + 1);
    const qsizetype fragment = query.indexOf(QLatin1Char('#'));
    if (fragment >= 0)
        query = query.left(fragment);
    for (QStringView item : query.split(QLatin1Char('&'))) {
        const qsizetype equals = item.indexOf(QLatin1Char('='));
        const QStringView itemName = equals < 0 ? item : item.left(equals);
        if (percentDecoded(itemName) != name)
            continue;
        if (equals < 0)
            return std::nullopt;
        return percentDecoded(item.mid(equals + 1));
    }
    return std::nullopt;
}

} // namespace detail_InstagramConnection

std::optional<QString> InstagramAuthStart::authorizeURL(const QString& authorizeBase) const
{
    using detail_InstagramConnection::queryEncoded;
    // The page's address without any query or fragment of its own.
    qsizetype end = authorizeBase.size();
    for (const QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = authorizeBase.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString page = authorizeBase.left(end);
    const QUrl parsed(page, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty()
        || parsed.path(QUrl::FullyEncoded) != QLatin1String("/oauth/authorize"))
        return std::nullopt;

    const QStringList asked = scopes.isEmpty() ? InstagramAuth::defaultScopes() : scopes;
    const std::pair<QString, QString> items[] = {
        {QStringLiteral("client_id"), clientID},
        {QStringLiteral("redirect_uri"), redirectURI},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), asked.join(QLatin1Char(','))},
        {QStringLiteral("state"), state},
    };
    QString url = page + QLatin1Char('?');
    bool first = true;
    for (const auto& [name, value] : items) {
        if (!first)
            url += QLatin1Char('&');
        first = false;
        url += queryEncoded(name) + QLatin1Char('=') + queryEncoded(value);
    }
    return url;
}

QString InstagramConnectError::message() const
{
    switch (m_case) {
    case Case::denied:
        return QStringLiteral("Du hast die Anmeldung bei Instagram abgebrochen.");
    case Case::stateMismatch:
        return QStringLiteral("Die Antwort von Instagram passt nicht zu diesem Versuch. Verbinde noch einmal.");
    case Case::missingCode:
        return QStringLiteral("Instagram hat keinen Code geschickt. Verbinde noch einmal.");
    }
    return {};
}

namespace InstagramAuth {

QString authorizeURLKey()
{
    return QStringLiteral("instagramAuthorizeURL");
}

QString authorizeURL(const platform::Defaults& defaults)
{
    const std::optional<QString> stored = defaults.string(authorizeURLKey());
    return stored && !stored->isEmpty() ? *stored : QStringLiteral(QUORVEL_INSTAGRAM_AUTHORIZE_URL);
}

QStringList defaultScopes()
{
    return {QStringLiteral("instagram_business_basic"), QStringLiteral("instagram_business_content_publish")};
}

QString callbackScheme()
{
    return QStringLiteral("brevlin");
}

QString code(const QString& callback, const QString& expectedState)
{
    using detail_InstagramConnection::queryValue;
    using Case = InstagramConnectError::Case;
    // A refusal is reported as one even when the state is wrong too.
    if (queryValue(callback, QStringLiteral("error")))
        throw InstagramConnectError(Case::denied);
    const std::optional<QString> state = queryValue(callback, QStringLiteral("state"));
    if (!state || *state != expectedState)
        throw InstagramConnectError(Case::stateMismatch);
    QString code = queryValue(callback, QStringLiteral("code")).value_or(QString());
    // Instagram ends its return address with "#_"; where that arrives as part
    // of the code, it is no part of it.
    if (code.endsWith(QLatin1String("#_")))
        code.chop(2);
    if (code.isEmpty())
        throw InstagramConnectError(Case::missingCode);
    return code;
}

} // namespace InstagramAuth

namespace InstagramConnection {

QString label(const PublishAccess::Connection& connection, const QDateTime& now, const QTimeZone& timeZone)
{
    const QString name = QLatin1Char('@') + connection.username;
    if (!connection.expiresAt)
        return name + QStringLiteral(" · verbunden");
    if (isExpired(connection, now))
        return name + QStringLiteral(" · abgelaufen");
    return name + QStringLiteral(" · verbunden bis ") + GermanFormat::dayMonthShort(*connection.expiresAt, timeZone);
}

bool isExpired(const PublishAccess::Connection& connection, const QDateTime& now)
{
    return connection.expiresAt && *connection.expiresAt <= now;
}

std::optional<QString> mismatch(const std::optional<QString>& brandHandle, const PublishAccess::Connection& connection)
{
    if (!brandHandle || brandHandle->isEmpty())
        return std::nullopt;
    if (brandHandle->toLower() == connection.username.toLower())
        return std::nullopt;
    return QStringLiteral("Verbunden ist @") + connection.username + QStringLiteral(", die Marke nennt @")
        + *brandHandle + QStringLiteral(". Freigeben geht erst, wenn beide gleich sind.");
}

} // namespace InstagramConnection

} // namespace kelvast::publish
