#include "KelvastCloud/OAuthClient.h"

#include "KelvastCloud/OAuthError.h"
#include "core/Digest.h"
#include "core/Json.h"
#include "core/Unicode.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QUrl>

#include <openssl/rand.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvast {

namespace detail_oauthclient {

QString base64url(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QByteArray secureRandomBytes(int count)
{
    QByteArray bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1) {
        // The system's own secure source, should OpenSSL's fail.
        for (char& byte : bytes)
            byte = char(QRandomGenerator::system()->bounded(256));
    }
    return bytes;
}

QString joinedScopes(const QStringList& scopes)
{
    return scopes.join(u' ');
}

std::optional<QString> optionalString(const Json& object, const char* key)
{
    const Json* member = json::optionalMember(object, key);
    if (!member)
        return std::nullopt;
    if (!member->is_string())
        throw DecodingError(QString::fromLatin1(key));
    return QString::fromStdString(member->get<std::string>());
}

/// "error" and "error_description" of a refused token request; both none
/// when the body is not such JSON.
std::pair<std::optional<QString>, std::optional<QString>> errorResponse(const QByteArray& body)
{
    try {
        const Json object = json::parse(body);
        json::requireObject(object);
        return {optionalString(object, "error"), optionalString(object, "error_description")};
    } catch (const std::exception&) {
        return {std::nullopt, std::nullopt};
    }
}

} // namespace detail_oauthclient

QString OAuthConfiguration::defaultAuthority()
{
    return QStringLiteral("https://login.microsoftonline.com/common/oauth2/v2.0");
}

QStringList OAuthConfiguration::defaultScopes()
{
    return {QStringLiteral("Files.ReadWrite"), QStringLiteral("offline_access"), QStringLiteral("User.Read")};
}

QStringList OAuthConfiguration::teamScopes()
{
    return {QStringLiteral("Files.ReadWrite.All"), QStringLiteral("Sites.Read.All"), QStringLiteral("offline_access"),
            QStringLiteral("User.Read")};
}

OAuthConfiguration OAuthConfiguration::withAuthority(QString clientID, QString redirectURI, QStringList scopes,
                                                     const QString& authority)
{
    QString base = authority;
    while (base.endsWith(u'/'))
        base.chop(1);
    OAuthConfiguration configuration;
    configuration.clientID = std::move(clientID);
    configuration.redirectURI = std::move(redirectURI);
    configuration.scopes = std::move(scopes);
    configuration.authorizeURL = base + QStringLiteral("/authorize");
    configuration.tokenURL = base + QStringLiteral("/token");
    configuration.authorizeExtras = {{QStringLiteral("response_mode"), QStringLiteral("query")}};
    configuration.sendsScopeToTokenEndpoint = true;
    configuration.usesPKCE = true;
    return configuration;
}

PKCE PKCE::fromVerifier(QString verifier)
{
    PKCE pair;
    pair.challenge = detail_oauthclient::base64url(Digest::hash(Digest::Algorithm::sha256, verifier.toUtf8()));
    pair.verifier = std::move(verifier);
    return pair;
}

PKCE PKCE::generate()
{
    return fromVerifier(detail_oauthclient::base64url(detail_oauthclient::secureRandomBytes(32)));
}

OAuthClient::OAuthClient(OAuthConfiguration configuration, std::shared_ptr<const HTTPClient> http, Now now)
    : m_configuration(std::move(configuration)), m_http(std::move(http)), m_now(std::move(now))
{}

AuthorizationRequest OAuthClient::authorizationRequest(const std::optional<QString>& state, const PKCE& pkce) const
{
    using detail_oauthclient::joinedScopes;
    AuthorizationRequest request;
    request.state = state ? *state : detail_oauthclient::base64url(detail_oauthclient::secureRandomBytes(16));
    request.pkce = pkce;

    QList<std::pair<QString, QString>> items{
        {QStringLiteral("client_id"), m_configuration.clientID},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("redirect_uri"), m_configuration.redirectURI},
    };
    std::vector<std::pair<QString, QString>> extras(m_configuration.authorizeExtras.begin(),
                                                    m_configuration.authorizeExtras.end());
    std::stable_sort(extras.begin(), extras.end(),
                     [](const auto& a, const auto& b) { return unicode::compareCodePoints(a.first, b.first) < 0; });
    for (auto& extra : extras)
        items.append(std::move(extra));
    if (!m_configuration.scopes.isEmpty())
        items.append({QStringLiteral("scope"), joinedScopes(m_configuration.scopes)});
    items.append({QStringLiteral("state"), request.state});
    if (m_configuration.usesPKCE) {
        items.append({QStringLiteral("code_challenge"), pkce.challenge});
        items.append({QStringLiteral("code_challenge_method"), QStringLiteral("S256")});
    }

    // The query replaces whatever query the address had; a fragment stays.
    const QString& authorize = m_configuration.authorizeURL;
    request.url = authorize;
    const QUrl parsed(authorize, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return request;
    const qsizetype fragment = authorize.indexOf(u'#');
    const QString beforeFragment = fragment < 0 ? authorize : authorize.left(fragment);
    const QString fragmentPart = fragment < 0 ? QString() : authorize.mid(fragment);
    const qsizetype query = beforeFragment.indexOf(u'?');
    const QString base = query < 0 ? beforeFragment : beforeFragment.left(query);
    const QString url = base + u'?' + formURLEncoded(items) + fragmentPart;
    if (QUrl(url, QUrl::StrictMode).isValid())
        request.url = url;
    return request;
}

QString OAuthClient::authorizationCode(const QString& url, const QString& expectedState)
{
    const QList<QueryItem> items = queryItems(url).value_or(QList<QueryItem>());
    const std::optional<QString> state = queryValue(QStringLiteral("state"), items);
    if (!state || *state != expectedState)
        throw OAuthError::stateMismatch();
    if (const std::optional<QString> error = queryValue(QStringLiteral("error"), items))
        throw OAuthError::authorizationFailed(*error, queryValue(QStringLiteral("error_description"), items));
    const std::optional<QString> code = queryValue(QStringLiteral("code"), items);
    if (!code || code->isEmpty())
        throw OAuthError::missingCode();
    return *code;
}

QList<std::pair<QString, QString>> OAuthClient::commonFields() const
{
    QList<std::pair<QString, QString>> fields;
    if (m_configuration.sendsScopeToTokenEndpoint)
        fields.append({QStringLiteral("scope"), detail_oauthclient::joinedScopes(m_configuration.scopes)});
    if (!m_configuration.clientSecret.isEmpty())
        fields.append({QStringLiteral("client_secret"), m_configuration.clientSecret});
    return fields;
}

OAuthTokens OAuthClient::exchange(const QString& code, const PKCE& pkce, std::stop_token stop) const
{
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("client_id"), m_configuration.clientID},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), code},
        {QStringLiteral("redirect_uri"), m_configuration.redirectURI},
    };
    if (m_configuration.usesPKCE)
        fields.append({QStringLiteral("code_verifier"), pkce.verifier});
    fields.append(commonFields());
    return tokenRequest(fields, std::nullopt, std::move(stop));
}

OAuthTokens OAuthClient::refresh(const QString& refreshToken, std::stop_token stop) const
{
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("client_id"), m_configuration.clientID},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("refresh_token"), refreshToken},
    };
    fields.append(commonFields());
    return tokenRequest(fields, refreshToken, std::move(stop));
}

OAuthTokens OAuthClient::tokenRequest(const QList<std::pair<QString, QString>>& fields,
                                      const std::optional<QString>& earlierRefreshToken, std::stop_token stop) const
{
    HTTPRequest request;
    request.method = "POST";
    request.url = m_configuration.tokenURL;
    request.headers.set("Content-Type", "application/x-www-form-urlencoded");
    request.body = formURLEncoded(fields).toUtf8();
    request.timeout = std::chrono::seconds(60);

    const QDateTime issued = m_now();
    const HTTPReply reply = m_http->send(request, std::move(stop));

    if (reply.response.status != 200) {
        auto [error, description] = detail_oauthclient::errorResponse(reply.body);
        throw OAuthError::tokenRequestFailed(reply.response.status, std::move(error), std::move(description));
    }

    QString accessToken;
    std::optional<QString> refreshToken;
    double expiresIn = 0;
    try {
        const Json object = json::parse(reply.body);
        json::requireObject(object);
        const Json& access = json::required(object, "access_token");
        if (!access.is_string())
            throw DecodingError(QStringLiteral("access_token"));
        accessToken = QString::fromStdString(access.get<std::string>());
        refreshToken = detail_oauthclient::optionalString(object, "refresh_token");
        const Json& expires = json::required(object, "expires_in");
        if (!expires.is_number())
            throw DecodingError(QStringLiteral("expires_in"));
        expiresIn = expires.get<double>();
    } catch (const DecodingError&) {
        throw OAuthError::invalidTokenResponse();
    }
    if (!refreshToken)
        refreshToken = earlierRefreshToken;
    if (!refreshToken)
        throw OAuthError::invalidTokenResponse();
    // A lifetime that is no finite number, or that leads past the dates a
    // date can hold, is no usable answer.
    if (!std::isfinite(expiresIn))
        throw OAuthError::invalidTokenResponse();
    const std::optional<QDateTime> expiresAt = json::dateFromSeconds1970(json::secondsSince1970(issued) + expiresIn);
    if (!expiresAt)
        throw OAuthError::invalidTokenResponse();
    return OAuthTokens{accessToken, *refreshToken, *expiresAt};
}

QString OAuthClient::formURLEncoded(const QList<std::pair<QString, QString>>& pairs)
{
    QStringList parts;
    parts.reserve(pairs.size());
    for (const auto& [name, value] : pairs)
        parts.append(QString::fromLatin1(name.toUtf8().toPercentEncoding()) + u'='
                     + QString::fromLatin1(value.toUtf8().toPercentEncoding()));
    return parts.join(u'&');
}

std::optional<QString> OAuthClient::queryValue(const QString& name, const QList<QueryItem>& items)
{
    for (const QueryItem& item : items)
        if (item.name == name)
            return item.value;
    return std::nullopt;
}

std::optional<QList<QueryItem>> OAuthClient::queryItems(const QString& url)
{
    if (!QUrl(url).isValid())
        return std::nullopt;
    QList<QueryItem> items;
    const qsizetype fragment = url.indexOf(u'#');
    const QStringView beforeFragment = fragment < 0 ? QStringView(url) : QStringView(url).first(fragment);
    const qsizetype query = beforeFragment.indexOf(u'?');
    if (query < 0)
        return items;
    const auto decoded = [](QStringView part) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part.toUtf8()));
    };
    for (const QStringView item : beforeFragment.sliced(query + 1).split(u'&')) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals < 0)
            items.append({decoded(item), std::nullopt});
        else
            items.append({decoded(item.first(equals)), decoded(item.sliced(equals + 1))});
    }
    return items;
}

} // namespace kelvast
