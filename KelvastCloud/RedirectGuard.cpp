#include "KelvastCloud/RedirectGuard.h"

#include <QByteArray>

#include <curl/curl.h>

#include <array>
#include <memory>

namespace kelvast {

namespace detail_RedirectGuard {

constexpr std::array<const char*, 3> signInFields{"Authorization", "Cookie", "Proxy-Authorization"};

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

std::optional<QString> part(CURLU* handle, CURLUPart which, unsigned int flags = 0)
{
    char* text = nullptr;
    if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || !text)
        return std::nullopt;
    QString value = QString::fromUtf8(text);
    curl_free(text);
    return value;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("[::1]"))
        return true;
    // 127.0.0.0/8, written as four decimal numbers.
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127"))
        return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int n = p.toInt(&ok);
        if (!ok || n < 0 || n > 255 || p.isEmpty() || p.size() > 3 || !p.front().isDigit())
            return false;
    }
    return true;
}

} // namespace detail_RedirectGuard

std::optional<RedirectGuard::Origin> RedirectGuard::originOf(const QString& url)
{
    using namespace detail_RedirectGuard;
    std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.toUtf8().constData(), 0) != CURLUE_OK)
        return std::nullopt;
    Origin origin;
    origin.scheme = part(handle.get(), CURLUPART_SCHEME).value_or(QString()).toLower();
    origin.host = part(handle.get(), CURLUPART_HOST).value_or(QString());
    origin.port = part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or(QString()).toInt();
    return origin;
}

HTTPRequest RedirectGuard::redirected(const HTTPRequest& original, HTTPRequest proposed)
{
    const std::optional<Origin> from = originOf(original.url);
    const std::optional<Origin> to = originOf(proposed.url);
    if (from && to && *from == *to)
        return proposed;
    for (const char* name : detail_RedirectGuard::signInFields)
        proposed.headers.remove(name);
    return proposed;
}

bool RedirectGuard::carriesSignIn(const HTTPHeaders& headers)
{
    for (const char* name : detail_RedirectGuard::signInFields) {
        if (headers.contains(name))
            return true;
    }
    return false;
}

bool RedirectGuard::maySendSignIn(const QString& url)
{
    const std::optional<Origin> origin = originOf(url);
    if (!origin)
        return false;
    return origin->scheme == QLatin1String("https") || detail_RedirectGuard::isLoopbackHost(origin->host);
}

} // namespace kelvast
