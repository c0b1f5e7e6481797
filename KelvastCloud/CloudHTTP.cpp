#include "KelvastCloud/CloudHTTP.h"

#include "KelvastCloud/CancelledError.h"
#include "core/Json.h"

#include <QUrl>

namespace kelvast {

namespace detail_cloudhttp {

// Reads the text member `key` into `out` (left absent when missing or
// null); false when the member holds anything but a text.
bool readText(const Json& object, const char* key, std::optional<QString>& out)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return true;
    if (!found->is_string())
        return false;
    out = found->get<QString>();
    return true;
}

} // namespace detail_cloudhttp

std::optional<CloudHTTP::Body> CloudHTTP::Body::decode(const QByteArray& bytes)
{
    const Json value = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    Body body;
    if (!detail_cloudhttp::readText(value, "error_summary", body.errorSummary)
        || !detail_cloudhttp::readText(value, "code", body.code)
        || !detail_cloudhttp::readText(value, "message", body.message))
        return std::nullopt;
    const auto error = value.find("error");
    if (error != value.end() && !error->is_null()) {
        if (!error->is_object())
            return std::nullopt;
        Google google;
        if (!detail_cloudhttp::readText(*error, "status", google.status)
            || !detail_cloudhttp::readText(*error, "message", google.message))
            return std::nullopt;
        body.error = google;
    }
    return body;
}

CloudHTTP::CloudHTTP(std::shared_ptr<const HTTPClient> http, std::shared_ptr<AccessTokenProvider> tokens)
    : m_http(std::move(http)), m_tokens(std::move(tokens))
{}

HTTPReply CloudHTTP::send(const HTTPRequest& request, std::stop_token stop) const
{
    HTTPRequest authorised = request;
    authorised.headers.set("Authorization", "Bearer " + m_tokens->accessToken(stop).toUtf8());
    HTTPReply reply = m_http->send(authorised, stop);
    if (reply.response.status != 401)
        return reply;
    authorised.headers.set("Authorization", "Bearer " + m_tokens->refreshedAccessToken(stop).toUtf8());
    reply = m_http->send(authorised, stop);
    if (reply.response.status == 401)
        throw CloudServiceError::unauthorized();
    return reply;
}

CloudServiceError CloudHTTP::failure(const QByteArray& data, const HTTPResponse& response)
{
    const std::optional<Body> body = Body::decode(data);
    if (!body)
        return CloudServiceError::requestFailed(response.status);
    std::optional<QString> code = body->errorSummary;
    if (!code)
        code = body->code;
    if (!code && body->error)
        code = body->error->status;
    std::optional<QString> message = body->message;
    if (!message && body->error)
        message = body->error->message;
    return CloudServiceError::requestFailed(response.status, code, message);
}

HTTPReply CloudHTTP::send(const QByteArray& method, const QString& url, HTTPHeaders headers, QByteArray body,
                          std::stop_token stop) const
{
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty())
        throw CloudServiceError::invalidResponse();
    if (stop.stop_requested())
        throw CancelledError();
    HTTPRequest request;
    request.method = method;
    request.url = url;
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.timeout = std::chrono::seconds(60);
    return send(request, stop);
}

} // namespace kelvast
