#include "publish/PublishClient.h"

#include "KelvastCloud/MorvaneAccountClient.h"
#include "core/Json.h"

#include <QUrl>

#include <type_traits>
#include <utility>

namespace kelvast::publish {

namespace detail_PublishClient {

QString requiredText(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Text erwartet: ") + QString::fromUtf8(key));
    return value.get<QString>();
}

/// Absent when missing or null; a value of another type fails the reply.
std::optional<QString> optionalText(const Json& object, const char* key)
{
    json::requireObject(object);
    const Json* value = json::optionalMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw DecodingError(QStringLiteral("Text erwartet: ") + QString::fromUtf8(key));
    return value->get<QString>();
}

bool requiredBool(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: ") + QString::fromUtf8(key));
    return value.get<bool>();
}

std::optional<bool> optionalBool(const Json& object, const char* key)
{
    json::requireObject(object);
    const Json* value = json::optionalMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: ") + QString::fromUtf8(key));
    return value->get<bool>();
}

const Json& requiredArray(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: ") + QString::fromUtf8(key));
    return value;
}

/// A UUID in its 36-character form (any case); absent for anything else.
std::optional<QUuid> uuidOf(const QString& text)
{
    try {
        return json::decodeUuid(Json(text));
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

/// An address the backend sent; absent when it is not a valid one.
std::optional<QUrl> addressOf(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        return std::nullopt;
    return url;
}

Json jobBody(const NewPostJob& job)
{
    Json pages = Json::array();
    for (const NewPostJob::Page& page : job.pages) {
        Json entry = {{"bytes", page.bytes}};
        if (page.altText)
            entry["altText"] = *page.altText;
        if (page.userTags && !page.userTags->isEmpty()) {
            Json tags = Json::array();
            for (const tasks::PostUserTag& tag : *page.userTags)
                tags.push_back({{"username", tag.username}, {"x", tag.x}, {"y", tag.y}});
            entry["userTags"] = std::move(tags);
        }
        pages.push_back(std::move(entry));
    }
    Json body = {
        {"id", json::uuidText(job.id)},
        {"assignmentId", json::uuidText(job.assignmentId)},
        {"brandId", json::uuidText(job.brandId)},
        {"postAt", json::isoString(job.postAt)},
        {"kind", job.kind},
        {"caption", job.caption},
        {"pages", std::move(pages)},
    };
    // A job without collaborators or tags leaves their keys out.
    if (job.collaborators && !job.collaborators->isEmpty())
        body["collaborators"] = *job.collaborators;
    return body;
}

} // namespace detail_PublishClient

using namespace detail_PublishClient;

// ---------------------------------------------------------------------------
// The backend's replies: required keys strict, unknown keys ignored.

struct PublishClient::NoReply {};

struct PublishClient::AccessReply {
    struct Connection {
        QString brandId;
        QString username;
        QString host;
        std::optional<QString> expiresAt;
    };
    bool allowed = false;
    std::optional<bool> canConnect;
    QList<Connection> connections;

    static AccessReply decode(const Json& value)
    {
        AccessReply reply;
        reply.allowed = requiredBool(value, "allowed");
        reply.canConnect = optionalBool(value, "canConnect");
        for (const Json& entry : requiredArray(value, "connections"))
            reply.connections.push_back({requiredText(entry, "brandId"), requiredText(entry, "username"),
                                         requiredText(entry, "host"), optionalText(entry, "expiresAt")});
        return reply;
    }
};

struct PublishClient::CreateReply {
    QString state;
    QList<std::pair<QString, QString>> uploads;

    static CreateReply decode(const Json& value)
    {
        CreateReply reply;
        reply.state = requiredText(value, "state");
        for (const Json& entry : requiredArray(value, "uploads"))
            reply.uploads.push_back({requiredText(entry, "key"), requiredText(entry, "url")});
        return reply;
    }
};

struct PublishClient::StatusReply {
    QList<PostJobStatus> jobs;

    static StatusReply decode(const Json& value)
    {
        if (!value.is_array())
            throw DecodingError(QStringLiteral("Liste erwartet"));
        StatusReply reply;
        for (const Json& entry : value) {
            const QString id = requiredText(entry, "id");
            const QString assignmentId = requiredText(entry, "assignmentId");
            const QString brandId = requiredText(entry, "brandId");
            const QString state = requiredText(entry, "state");
            const QString postAt = requiredText(entry, "postAt");
            const std::optional<QString> mediaId = optionalText(entry, "mediaId");
            const std::optional<QString> permalink = optionalText(entry, "permalink");
            const std::optional<QString> error = optionalText(entry, "error");

            // An entry that names no job, an unknown state or no date is left out.
            const std::optional<QUuid> jobID = uuidOf(id);
            const std::optional<QUuid> assignmentID = uuidOf(assignmentId);
            const std::optional<QUuid> brandID = uuidOf(brandId);
            const std::optional<tasks::PostJobState> jobState = tasks::postJobStateFromString(state);
            const std::optional<QDateTime> date = backendDate(postAt);
            if (!jobID || !assignmentID || !brandID || !jobState || !date)
                continue;
            reply.jobs.push_back({*jobID, *assignmentID, *brandID, *jobState, *date, mediaId,
                                  permalink ? addressOf(*permalink) : std::nullopt, error});
        }
        return reply;
    }
};

struct PublishClient::StartReply {
    InstagramAuthStart start;

    static StartReply decode(const Json& value)
    {
        StartReply reply;
        reply.start.state = requiredText(value, "state");
        reply.start.clientID = requiredText(value, "clientId");
        reply.start.redirectURI = requiredText(value, "redirectUri");
        json::requireObject(value);
        if (const Json* scopes = json::optionalMember(value, "scopes")) {
            if (!scopes->is_array())
                throw DecodingError(QStringLiteral("Liste erwartet: scopes"));
            for (const Json& scope : *scopes) {
                if (!scope.is_string())
                    throw DecodingError(QStringLiteral("Text erwartet: scopes"));
                reply.start.scopes.push_back(scope.get<QString>());
            }
        }
        return reply;
    }
};

struct PublishClient::ConnectReply {
    InstagramLink link;

    static ConnectReply decode(const Json& value)
    {
        ConnectReply reply;
        reply.link.username = requiredText(value, "username");
        if (const std::optional<QString> expiresAt = optionalText(value, "expiresAt"))
            reply.link.expiresAt = backendDate(*expiresAt);
        return reply;
    }
};

struct PublishClient::DisconnectReply {
    qint64 withdrawn = 0;

    static DisconnectReply decode(const Json& value)
    {
        const std::optional<qint64> count = json::wholeNumber(json::required(value, "withdrawn"));
        if (!count)
            throw DecodingError(QStringLiteral("Ganze Zahl erwartet: withdrawn"));
        return {*count};
    }
};

// ---------------------------------------------------------------------------

PublishClient::PublishClient(std::shared_ptr<const HTTPClient> http, BackendEndpoint endpoint, TokenSource token)
    : m_http(std::move(http)), m_endpoint(std::move(endpoint)), m_token(std::move(token))
{}

template <typename Reply>
Reply PublishClient::send(const QByteArray& method, const QString& path, const std::optional<QByteArray>& body,
                          std::stop_token stop) const
{
    QString token;
    try {
        if (!m_token)
            throw PublishError(PublishError::Case::signedOut);
        token = m_token();
    } catch (...) {
        // Whatever kept the token back (signed out, no connection to the
        // account service, cancelled): nothing is sent.
        throw PublishError(PublishError::Case::signedOut);
    }

    HTTPRequest request;
    request.method = method;
    request.url = m_endpoint.base + path;
    // The request carries the account's token: a base that is no address,
    // or one without TLS outside this computer, gets nothing.
    if (!m_http || !MorvaneAccountClient::mayCarrySession(request.url))
        throw PublishError(PublishError::Case::offline);
    request.timeout = requestTimeout;
    request.headers.set("Accept", "application/json");
    request.headers.set("Authorization", "Bearer " + token.toUtf8());
    if (body) {
        request.headers.set("Content-Type", "application/json");
        request.body = *body;
    }

    HTTPReply reply;
    try {
        reply = m_http->send(request, std::move(stop));
    } catch (const std::exception&) {
        throw PublishError(PublishError::Case::offline);
    }
    if (reply.response.status < 200 || reply.response.status > 299)
        throw refusal(reply.response.status, reply.body);
    if constexpr (std::is_same_v<Reply, NoReply>)
        return {};
    else
        return Reply::decode(json::parse(reply.body));
}

PublishError PublishClient::refusal(int status, const QByteArray& body)
{
    using Case = PublishError::Case;
    std::optional<std::pair<QString, QString>> failure;
    try {
        const Json value = json::parse(body);
        failure = std::pair(requiredText(value, "code"), requiredText(value, "message"));
    } catch (const DecodingError&) {
    }

    if (status == 401)
        return PublishError(Case::signedOut);
    if (!failure) {
        if (status == 403)
            return PublishError(Case::notAllowed);
        return PublishError::server(
            QString::number(status),
            QStringLiteral("Das Quorvel-Konto antwortet gerade nicht. Versuch es später noch mal."));
    }
    const auto& [code, message] = *failure;
    if (status == 403 && code == QLatin1String("NOT_ALLOWED"))
        return PublishError(Case::notAllowed);
    if (code == QLatin1String("NOT_CONNECTED"))
        return PublishError(Case::notConnected);
    if (code == QLatin1String("RUNNING"))
        return PublishError(Case::running);
    if (code == QLatin1String("PUBLISHED"))
        return PublishError(Case::published);
    return PublishError::server(code, message);
}

std::optional<QDateTime> PublishClient::backendDate(const QString& text)
{
    return json::dateFromIso(text);
}

QString PublishClient::pathID(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

PublishAccess PublishClient::access(std::stop_token stop) const
{
    const AccessReply reply = send<AccessReply>("GET", QStringLiteral("/posten/access"), std::nullopt, std::move(stop));
    PublishAccess access;
    access.allowed = reply.allowed;
    access.canConnect = reply.canConnect.value_or(false);
    for (const AccessReply::Connection& entry : reply.connections) {
        const std::optional<QUuid> brandID = uuidOf(entry.brandId);
        if (!brandID)
            continue;
        access.connections.push_back(
            {*brandID, entry.username, entry.host, entry.expiresAt ? backendDate(*entry.expiresAt) : std::nullopt});
    }
    return access;
}

CreatedPostJob PublishClient::createJob(const NewPostJob& job, std::stop_token stop) const
{
    const QByteArray body = json::compact(jobBody(job));
    const CreateReply reply = send<CreateReply>("POST", QStringLiteral("/posten/jobs"), body, std::move(stop));
    CreatedPostJob created;
    created.state = tasks::postJobStateFromString(reply.state).value_or(tasks::PostJobState::uploading);
    for (const auto& [key, url] : reply.uploads) {
        if (addressOf(url))
            created.uploads.push_back({key, url});
    }
    return created;
}

void PublishClient::upload(const QByteArray& jpeg, const QString& url, std::stop_token stop) const
{
    HTTPRequest request;
    request.method = "PUT";
    request.url = url;
    request.timeout = uploadTimeout;
    request.headers.set("Content-Type", "image/jpeg");
    request.body = jpeg;
    if (!m_http)
        throw PublishError(PublishError::Case::offline);
    HTTPReply reply;
    try {
        reply = m_http->send(request, std::move(stop));
    } catch (const std::exception&) {
        throw PublishError(PublishError::Case::offline);
    }
    if (reply.response.status < 200 || reply.response.status > 299)
        throw PublishError::server(QStringLiteral("UPLOAD"), QStringLiteral("Ein Bild ließ sich nicht hochladen."));
}

void PublishClient::ready(const QUuid& jobID, std::stop_token stop) const
{
    send<NoReply>("POST", QStringLiteral("/posten/jobs/") + pathID(jobID) + QStringLiteral("/ready"), std::nullopt,
                  std::move(stop));
}

void PublishClient::withdraw(const QUuid& jobID, std::stop_token stop) const
{
    send<NoReply>("DELETE", QStringLiteral("/posten/jobs/") + pathID(jobID), std::nullopt, std::move(stop));
}

QList<PostJobStatus> PublishClient::jobs(const QList<QUuid>& assignments, std::stop_token stop) const
{
    QStringList ids;
    for (const QUuid& id : assignments)
        ids.push_back(pathID(id));
    return send<StatusReply>("GET", QStringLiteral("/posten/jobs?assignments=") + ids.join(QLatin1Char(',')),
                             std::nullopt, std::move(stop))
        .jobs;
}

QList<PostJobStatus> PublishClient::jobs(const QUuid& brand, std::stop_token stop) const
{
    return send<StatusReply>("GET", QStringLiteral("/posten/jobs?brand=") + pathID(brand), std::nullopt,
                             std::move(stop))
        .jobs;
}

InstagramAuthStart PublishClient::instagramStart(const QUuid& brand, std::stop_token stop) const
{
    return send<StartReply>("GET", QStringLiteral("/instagram/state?brand=") + pathID(brand), std::nullopt,
                            std::move(stop))
        .start;
}

InstagramLink PublishClient::connectInstagram(const QString& code, const InstagramAuthStart& start, const QUuid& brand,
                                              std::stop_token stop) const
{
    const Json body = {
        {"code", code},
        {"state", start.state},
        {"brand", pathID(brand)},
        {"redirectUri", start.redirectURI},
    };
    return send<ConnectReply>("POST", QStringLiteral("/instagram/connect"), json::compact(body), std::move(stop)).link;
}

qint64 PublishClient::disconnectInstagram(const QUuid& brand, std::stop_token stop) const
{
    return send<DisconnectReply>("DELETE", QStringLiteral("/instagram/connect?brand=") + pathID(brand), std::nullopt,
                                 std::move(stop))
        .withdrawn;
}

} // namespace kelvast::publish
