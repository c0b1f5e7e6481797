#include "KelvastCloud/MorvaneAccountClient.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/RedirectGuard.h"
#include "KelvastCloud/URLSessionHTTPClient.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <chrono>

namespace kelvast {

namespace detail_MorvaneAccountClient {

using Error = MorvaneAccountError;

/// The request time-out the account's connection session allows at most.
constexpr std::chrono::milliseconds sessionTimeout = std::chrono::seconds(20);

/// A URLSessionHTTPClient whose requests wait at most `sessionTimeout`.
class AccountTransport final : public HTTPClient {
public:
    AccountTransport() : m_client(std::make_shared<HTTPSession>()) {}
    HTTPReply send(const HTTPRequest& request, std::stop_token stop) const override
    {
        return m_client.send(capped(request), std::move(stop));
    }
    HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override
    {
        return m_client.download(capped(request), std::move(stop));
    }

private:
    static HTTPRequest capped(HTTPRequest request)
    {
        request.timeout = std::min(request.timeout, sessionTimeout);
        return request;
    }
    URLSessionHTTPClient m_client;
};

QString text(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_string())
        throw DecodingError(QString::fromLatin1(key));
    return value.get<QString>();
}

std::optional<QDateTime> optionalDate(const Json& object, const char* key, const json::DateCoding& dates)
{
    if (const Json* value = json::optionalMember(object, key))
        return dates.decode(*value);
    return std::nullopt;
}

struct User {
    QString id;
    QString email;
};

User userOf(const Json& reply)
{
    const Json& user = json::required(reply, "user");
    json::requireObject(user);
    return {text(user, "id"), text(user, "email")};
}

/// Reads a reply body; anything that does not fit is `unexpectedReply`.
template <typename Read> auto readReply(const QByteArray& body, Read read)
{
    try {
        return read(json::parse(body));
    } catch (const DecodingError&) {
        throw Error(Error::Kind::unexpectedReply);
    } catch (const Json::exception&) {
        throw Error(Error::Kind::unexpectedReply);
    }
}

} // namespace detail_MorvaneAccountClient

Json MorvaneAccountSession::toJson(const json::DateCoding& dates) const
{
    Json object{{"cookieName", cookieName}, {"cookieValue", cookieValue}, {"userID", userID}, {"email", email}};
    if (expiresAt)
        object["expiresAt"] = dates.encode(*expiresAt);
    if (refreshedAt)
        object["refreshedAt"] = dates.encode(*refreshedAt);
    return object;
}

MorvaneAccountSession MorvaneAccountSession::fromJson(const Json& value, const json::DateCoding& dates)
{
    json::requireObject(value);
    MorvaneAccountSession session;
    session.cookieName = detail_MorvaneAccountClient::text(value, "cookieName");
    session.cookieValue = detail_MorvaneAccountClient::text(value, "cookieValue");
    session.userID = detail_MorvaneAccountClient::text(value, "userID");
    session.email = detail_MorvaneAccountClient::text(value, "email");
    session.expiresAt = detail_MorvaneAccountClient::optionalDate(value, "expiresAt", dates);
    session.refreshedAt = detail_MorvaneAccountClient::optionalDate(value, "refreshedAt", dates);
    return session;
}

MorvaneAccountClient::MorvaneAccountClient(MorvaneAccountEndpoint endpoint, std::shared_ptr<const HTTPClient> http)
    : m_endpoint(std::move(endpoint)), m_http(std::move(http))
{}

MorvaneAccountClient MorvaneAccountClient::live(MorvaneAccountEndpoint endpoint)
{
    return MorvaneAccountClient(std::move(endpoint), liveTransport());
}

std::shared_ptr<const HTTPClient> MorvaneAccountClient::liveTransport()
{
    return std::make_shared<detail_MorvaneAccountClient::AccountTransport>();
}

bool MorvaneAccountClient::mayCarrySession(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    return RedirectGuard::maySendSignIn(url);
}

HTTPReply MorvaneAccountClient::sendOrOffline(const HTTPClient& http, const HTTPRequest& request, std::stop_token stop)
{
    try {
        return http.send(request, std::move(stop));
    } catch (const TransportError&) {
        throw MorvaneAccountError(MorvaneAccountError::Kind::offline);
    } catch (const CancelledError&) {
        throw MorvaneAccountError(MorvaneAccountError::Kind::offline);
    }
}

HTTPReply MorvaneAccountClient::send(const QByteArray& method, const QString& path,
                                     const std::optional<QList<std::pair<QString, QString>>>& body,
                                     const MorvaneAccountSession* session, std::stop_token stop) const
{
    HTTPRequest request;
    request.method = method;
    request.url = m_endpoint.authBase + path;
    // Empty or broken settings, or an address without TLS: nothing goes out.
    if (!mayCarrySession(request.url) || !RedirectGuard::originOf(m_endpoint.origin))
        throw MorvaneAccountError(MorvaneAccountError::Kind::unexpectedReply);
    request.timeout = std::chrono::seconds(60);
    request.headers.set("Origin", m_endpoint.origin.toUtf8());
    request.headers.set("Accept", "application/json");
    if (body) {
        Json object = Json::object();
        for (const auto& [key, value] : *body)
            object[key.toStdString()] = value;
        request.headers.set("Content-Type", "application/json");
        request.body = json::compact(object);
    }
    if (session)
        request.headers.set("Cookie", (session->cookieName + u'=' + session->cookieValue).toUtf8());

    HTTPReply reply = sendOrOffline(*m_http, request, std::move(stop));
    if (!isSuccess(reply.response.status))
        throw errorOfReply(reply.response.status, reply.body);
    return reply;
}

void MorvaneAccountClient::requestCode(const QString& email, std::stop_token stop) const
{
    send("POST", QStringLiteral("/email-otp/send-verification-otp"),
         QList<std::pair<QString, QString>>{{QStringLiteral("email"), email},
                                            {QStringLiteral("type"), QStringLiteral("sign-in")}},
         nullptr, std::move(stop));
}

MorvaneAccountSession MorvaneAccountClient::signIn(const QString& email, const QString& code,
                                                   std::stop_token stop) const
{
    const HTTPReply reply =
        send("POST", QStringLiteral("/sign-in/email-otp"),
             QList<std::pair<QString, QString>>{{QStringLiteral("email"), email}, {QStringLiteral("otp"), code}},
             nullptr, std::move(stop));
    const std::optional<Cookie> cookie = sessionCookie(reply.response.headers);
    if (!cookie)
        throw MorvaneAccountError(MorvaneAccountError::Kind::unexpectedReply);
    const detail_MorvaneAccountClient::User user =
        detail_MorvaneAccountClient::readReply(reply.body, [](const Json& object) {
            json::requireObject(object);
            return detail_MorvaneAccountClient::userOf(object);
        });
    return MorvaneAccountSession{cookie->name, cookie->value, user.id, user.email, std::nullopt, std::nullopt};
}

std::optional<MorvaneAccountSession> MorvaneAccountClient::refresh(const MorvaneAccountSession& session,
                                                                   std::stop_token stop) const
{
    const HTTPReply reply = send("GET", QStringLiteral("/get-session"), std::nullopt, &session, std::move(stop));
    return detail_MorvaneAccountClient::readReply(
        reply.body, [&](const Json& object) -> std::optional<MorvaneAccountSession> {
            if (object.is_null())
                return std::nullopt;
            json::requireObject(object);
            const Json& reported = json::required(object, "session");
            json::requireObject(reported);
            std::optional<QDateTime> expiresAt;
            if (const Json* value = json::optionalMember(reported, "expiresAt")) {
                if (!value->is_string())
                    throw DecodingError(QStringLiteral("expiresAt"));
                expiresAt = serviceDate(value->get<QString>());
                if (!expiresAt)
                    throw DecodingError(QStringLiteral("expiresAt"));
            }
            const detail_MorvaneAccountClient::User user = detail_MorvaneAccountClient::userOf(object);

            MorvaneAccountSession merged = session;
            merged.userID = user.id;
            merged.email = user.email;
            if (expiresAt)
                merged.expiresAt = expiresAt;
            if (const std::optional<Cookie> cookie = sessionCookie(reply.response.headers)) {
                merged.cookieName = cookie->name;
                merged.cookieValue = cookie->value;
            }
            return merged;
        });
}

QString MorvaneAccountClient::token(const MorvaneAccountSession& session, std::stop_token stop) const
{
    const HTTPReply reply = send("GET", QStringLiteral("/token"), std::nullopt, &session, std::move(stop));
    return detail_MorvaneAccountClient::readReply(reply.body, [](const Json& object) {
        json::requireObject(object);
        return detail_MorvaneAccountClient::text(object, "token");
    });
}

void MorvaneAccountClient::signOut(const MorvaneAccountSession& session, std::stop_token stop) const
{
    send("POST", QStringLiteral("/sign-out"), QList<std::pair<QString, QString>>{}, &session, std::move(stop));
}

MorvaneAccountError MorvaneAccountClient::errorOfReply(int status, const QByteArray& body)
{
    std::optional<QString> code;
    try {
        const Json object = json::parse(body);
        json::requireObject(object);
        if (const Json* value = json::optionalMember(object, "code")) {
            if (!value->is_string())
                throw DecodingError(QStringLiteral("code"));
            code = value->get<QString>();
        }
    } catch (const DecodingError&) {
        code.reset();
    }
    if (code == QLatin1String("INVALID_OTP"))
        return MorvaneAccountError(MorvaneAccountError::Kind::wrongCode);
    if (code == QLatin1String("OTP_EXPIRED"))
        return MorvaneAccountError(MorvaneAccountError::Kind::codeExpired);
    if (code == QLatin1String("TOO_MANY_ATTEMPTS"))
        return MorvaneAccountError(MorvaneAccountError::Kind::tooManyAttempts);
    if (code == QLatin1String("INVALID_EMAIL"))
        return MorvaneAccountError(MorvaneAccountError::Kind::invalidEmail);
    if (status == 429)
        return MorvaneAccountError(MorvaneAccountError::Kind::rateLimited);
    if (status == 401)
        return MorvaneAccountError(MorvaneAccountError::Kind::signedOut);
    return MorvaneAccountError::server(status);
}

std::optional<MorvaneAccountClient::Cookie> MorvaneAccountClient::sessionCookie(const HTTPHeaders& headers)
{
    for (const QByteArray& line : headers.values("Set-Cookie")) {
        const QByteArray pair = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';'));
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        const QString name = QString::fromUtf8(pair.left(equals)).trimmed();
        const QString value = QString::fromUtf8(pair.mid(equals + 1)).trimmed();
        if (name.endsWith(QLatin1String("session_token")) && !value.isEmpty())
            return Cookie{name, value};
    }
    return std::nullopt;
}

std::optional<QDateTime> MorvaneAccountClient::serviceDate(const QString& text)
{
    std::optional<QDateTime> date = json::dateFromIso(text);
    if (!date)
        return std::nullopt;
    // The whole-second reader drops a fraction; keep its milliseconds.
    static const QRegularExpression fraction(QStringLiteral(R"(T\d{2}:\d{2}:\d{2}\.(\d+))"));
    const QRegularExpressionMatch match = fraction.match(text);
    if (match.hasMatch())
        date = date->addMSecs(match.captured(1).left(3).leftJustified(3, u'0').toInt());
    return date;
}

} // namespace kelvast
