#include "unsplash/UnsplashClient.h"

#include "KelvastCloud/PercentEncoding.h"
#include "KelvastCloud/RedirectGuard.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "core/Unicode.h"
#include "unsplash/UnsplashConfig.h"

#include <QFile>

#include <curl/curl.h>

#include <charconv>
#include <limits>

namespace kelvast::unsplash {

namespace detail_UnsplashClient {

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

/// "name=value" pairs of percent-encoded texts, sorted by name, joined by "&".
QString encodedItems(const UnsplashClient::Items& items)
{
    QString text;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (!text.isEmpty())
            text += QLatin1Char('&');
        text += percentEncoded(it.key()) + QLatin1Char('=') + percentEncoded(it.value());
    }
    return text;
}

} // namespace detail_UnsplashClient

using namespace detail_UnsplashClient;

QString UnsplashClient::defaultEndpoint()
{
    return UnsplashConfig::builtInApiBase();
}

UnsplashClient::UnsplashClient(const QString& accessKey, std::optional<QString> token,
                               std::shared_ptr<const HTTPClient> http, QString endpoint, Clock now)
    : m_accessKey(unicode::trimmed(accessKey)), m_token(token && !token->isEmpty() ? std::move(token) : std::nullopt),
      m_http(std::move(http)), m_endpoint(std::move(endpoint)), m_origin([this] {
          const QUrl base(m_endpoint, QUrl::StrictMode);
          if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty())
              return QString();
          return base.scheme() + QStringLiteral("://") + base.authority(QUrl::FullyEncoded);
      }()),
      m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{}

UnsplashRateLimit UnsplashClient::rateLimit() const
{
    const std::lock_guard lock(m_mutex);
    return m_rateLimit;
}

// The request machinery.

QString UnsplashClient::pathSegment(const QString& text)
{
    // A segment of "." or ".." would climb out of the path the operation
    // means ("/users/../me"), with the user's token.
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        throw UnsplashError::invalidResponse();
    return percentEncoded(text);
}

QByteArray UnsplashClient::formBody(const Items& form)
{
    // The unreserved set already writes a blank as "%20" and "+" as "%2B".
    return encodedItems(form).toUtf8();
}

QString UnsplashClient::coordinate(double degrees)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, degrees, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return {};
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

std::optional<qint64> UnsplashClient::headerNumber(const QByteArray& value)
{
    qsizetype at = 0;
    bool negative = false;
    if (at < value.size() && (value.at(at) == '+' || value.at(at) == '-')) {
        negative = value.at(at) == '-';
        ++at;
    }
    if (at == value.size())
        return std::nullopt;
    // Collected as a negative number, which reaches the lowest value too.
    qint64 number = 0;
    for (; at < value.size(); ++at) {
        const char c = value.at(at);
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (number < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        number = number * 10 - digit;
    }
    if (!negative) {
        if (number == std::numeric_limits<qint64>::min())
            return std::nullopt;
        number = -number;
    }
    return number;
}

QString UnsplashClient::origin() const
{
    if (m_origin.isEmpty())
        throw UnsplashError::invalidResponse();
    return m_origin;
}

QString UnsplashClient::url(const QString& path, const Items& query) const
{
    QString address = origin() + path;
    if (!query.isEmpty())
        address += QLatin1Char('?') + encodedItems(query);
    return address;
}

HTTPRequest UnsplashClient::request(const QString& url) const
{
    HTTPRequest request;
    request.url = url;
    request.timeout = requestTimeout;
    request.headers.set("Accept", "application/json");
    request.headers.set("Accept-Version", "v1");
    if (m_token)
        request.headers.set("Authorization", "Bearer " + m_token->toUtf8());
    else
        request.headers.set("Authorization", "Client-ID " + m_accessKey.toUtf8());
    return request;
}

QByteArray UnsplashClient::get(const QString& path, const Items& query, std::stop_token stop)
{
    return perform(request(url(path, query)), stop);
}

QByteArray UnsplashClient::send(const QByteArray& method, const QString& path, const Items& form, std::stop_token stop)
{
    HTTPRequest prepared = request(url(path, {}));
    prepared.method = method;
    if (!form.isEmpty()) {
        prepared.headers.set("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
        prepared.body = formBody(form);
    }
    return perform(prepared, stop);
}

QByteArray UnsplashClient::perform(const HTTPRequest& request, std::stop_token stop)
{
    if (m_accessKey.isEmpty() && !m_token)
        throw UnsplashError::missingAccessKey();
    // The key or token never travels in the clear (the transport refuses it
    // too, but the HTTPClient is the owner's to choose).
    if (!RedirectGuard::maySendSignIn(request.url))
        throw TransportError(CURLE_USE_SSL_FAILED);
    {
        const std::lock_guard lock(m_mutex);
        if (m_rateLimit.isExhausted(m_now()))
            throw UnsplashError::rateLimited();
    }

    const HTTPReply reply = m_http->send(request, stop);
    const int status = reply.response.status;

    const std::lock_guard lock(m_mutex);
    noteRateLimitLocked(reply.response);
    if (isSuccess(status))
        return reply.body;
    if (status == 403) {
        if (m_rateLimit.remaining == 0 || QString::fromUtf8(reply.body).contains(QLatin1String("Rate Limit"))) {
            markUsedUpLocked();
            throw UnsplashError::rateLimited();
        }
        throw UnsplashError::requestFailed(403);
    }
    if (status == 429) {
        markUsedUpLocked();
        throw UnsplashError::rateLimited();
    }
    if (status == 404)
        throw UnsplashError::notFound();
    throw UnsplashError::requestFailed(status);
}

void UnsplashClient::noteRateLimit(const HTTPResponse& response)
{
    const std::lock_guard lock(m_mutex);
    noteRateLimitLocked(response);
}

void UnsplashClient::noteRateLimitLocked(const HTTPResponse& response)
{
    const auto number = [&](QByteArrayView name) -> std::optional<qint64> {
        const std::optional<QByteArray> value = response.headers.value(name);
        return value ? headerNumber(*value) : std::nullopt;
    };
    const std::optional<qint64> limit = number("X-Ratelimit-Limit");
    const std::optional<qint64> remaining = number("X-Ratelimit-Remaining");
    if (!limit && !remaining)
        return;
    m_rateLimit = {limit ? limit : m_rateLimit.limit, remaining, m_now()};
}

void UnsplashClient::markUsedUpLocked()
{
    m_rateLimit.remaining = 0;
    m_rateLimit.observedAt = m_now();
}

// Photos and statistics.

QList<UnsplashPhoto> UnsplashClient::photoPage(const QByteArray& body) const
{
    const QList<APIPhoto> page = decodeReply<QList<APIPhoto>>(body);
    QList<UnsplashPhoto> photos;
    photos.reserve(page.size());
    for (const APIPhoto& api : page)
        photos.push_back(UnsplashPhoto::fromAPI(api));
    return photos;
}

QList<UnsplashPhoto> UnsplashClient::photos(const QString& username, int page, std::stop_token stop)
{
    const Items query{{QStringLiteral("page"), QString::number(page)},
                      {QStringLiteral("per_page"), QString::number(pageSize)},
                      {QStringLiteral("order_by"), QStringLiteral("latest")},
                      {QStringLiteral("stats"), QStringLiteral("true")}};
    return photoPage(get(QStringLiteral("/users/") + pathSegment(username) + QStringLiteral("/photos"), query, stop));
}

void UnsplashClient::everyPage(const std::function<qsizetype(int page)>& fetch)
{
    for (int page = 1;; ++page) {
        if (fetch(page) < pageSize)
            return;
        if (page >= maxPages)
            throw UnsplashError::invalidResponse();
    }
}

QList<UnsplashPhoto> UnsplashClient::allPhotos(const QString& username, std::stop_token stop)
{
    QList<UnsplashPhoto> all;
    everyPage([&](int page) {
        const QList<UnsplashPhoto> items = photos(username, page, stop);
        all += items;
        return items.size();
    });
    return all;
}

UnsplashPhoto UnsplashClient::photo(const QString& id, std::stop_token stop)
{
    return UnsplashPhoto::fromAPI(decodeReply<APIPhoto>(get(QStringLiteral("/photos/") + pathSegment(id), {}, stop)));
}

UnsplashProfileStatistics UnsplashClient::profileStatistics(const QString& username, std::stop_token stop)
{
    const QByteArray body =
        get(QStringLiteral("/users/") + pathSegment(username) + QStringLiteral("/statistics"), {}, stop);
    return UnsplashProfileStatistics::fromAPI(decodeReply<APIUserStatistics>(body), username);
}

QUrl UnsplashClient::registerDownload(const UnsplashPhoto& photo, std::stop_token stop)
{
    // The address comes from a reply: the token goes there only when it is
    // the API's own origin, port included.
    const QString location = photo.downloadLocation.toString(QUrl::FullyEncoded);
    const std::optional<RedirectGuard::Origin> api = RedirectGuard::originOf(m_endpoint);
    const std::optional<RedirectGuard::Origin> target = RedirectGuard::originOf(location);
    if (!api || !target || *api != *target)
        throw UnsplashError::invalidResponse();
    return decodeReply<APIDownload>(perform(request(location), stop)).url;
}

QByteArray UnsplashClient::thumbnailData(const UnsplashPhoto& photo, std::stop_token stop)
{
    HTTPRequest plain;
    plain.url = photo.thumbURL.toString(QUrl::FullyEncoded);
    plain.timeout = requestTimeout;
    const HTTPReply reply = m_http->send(plain, stop);
    if (!isSuccess(reply.response.status))
        throw UnsplashError::requestFailed(reply.response.status);
    return reply.body;
}

QString UnsplashClient::downloadFile(const QUrl& url, std::stop_token stop)
{
    HTTPRequest plain;
    plain.url = url.toString(QUrl::FullyEncoded);
    plain.timeout = downloadTimeout;
    const HTTPDownload download = m_http->download(plain, stop);
    if (!isSuccess(download.response.status)) {
        QFile::remove(download.file);
        throw UnsplashError::requestFailed(download.response.status);
    }
    return download.file;
}

} // namespace kelvast::unsplash
