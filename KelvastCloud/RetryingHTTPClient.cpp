#include "KelvastCloud/RetryingHTTPClient.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/URLSessionHTTPClient.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <span>
#include <string_view>

namespace kelvast {

namespace detail_RetryingHTTPClient {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// A decimal number filling the whole text (digits, fraction, exponent,
/// or "inf" and "nan"), read without the user's locale. One leading "+" is
/// allowed, as the platform's number reading allows it.
std::optional<double> decimal(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Beyond a double: infinitely long, or as good as no wait at all.
        if (text.front() == '-')
            return 0.0;
        const std::size_t e = text.find_first_of("eE");
        const bool tiny = e != std::string_view::npos ? text.substr(e + 1).starts_with('-')
                                                      : (text.front() == '0' || text.front() == '.');
        return tiny ? 0.0 : HUGE_VAL;
    }
    if (error != std::errc())
        return std::nullopt;
    return value;
}

/// One of `names` (three lower-case letters; the text in any case) at the
/// front of `text`: its index, and the text moved past it.
std::optional<int> name(std::string_view& text, std::span<const char* const> names)
{
    if (text.size() < 3)
        return std::nullopt;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string_view candidate(names[i]);
        bool same = true;
        for (std::size_t k = 0; k < 3; ++k)
            same = same && std::tolower(static_cast<unsigned char>(text[k])) == candidate[k];
        if (same) {
            text.remove_prefix(3);
            return int(i);
        }
    }
    return std::nullopt;
}

/// One to `maxDigits` decimal digits at the front of `text`.
std::optional<int> number(std::string_view& text, std::size_t maxDigits)
{
    std::size_t digits = 0;
    while (digits < text.size() && digits < maxDigits && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0 || (digits < text.size() && text[digits] >= '0' && text[digits] <= '9'))
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    text.remove_prefix(digits);
    return value;
}

bool literal(std::string_view& text, std::string_view expected)
{
    if (text.substr(0, expected.size()) != expected)
        return false;
    text.remove_prefix(expected.size());
    return true;
}

/// "EEE, dd MMM yyyy HH:mm:ss zzz" in the C locale, the zone GMT (or UTC).
std::optional<QDateTime> httpDate(std::string_view text)
{
    static constexpr std::array<const char*, 7> weekdays{"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    static constexpr std::array<const char*, 12> months{"jan", "feb", "mar", "apr", "may", "jun",
                                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    if (!name(text, weekdays) || !literal(text, ", "))
        return std::nullopt;
    const std::optional<int> day = number(text, 2);
    if (!day || !literal(text, " "))
        return std::nullopt;
    const std::optional<int> month = name(text, months);
    if (!month || !literal(text, " "))
        return std::nullopt;
    const std::optional<int> year = number(text, 4);
    if (!year || !literal(text, " "))
        return std::nullopt;
    const std::optional<int> hour = number(text, 2);
    if (!hour || !literal(text, ":"))
        return std::nullopt;
    const std::optional<int> minute = number(text, 2);
    if (!minute || !literal(text, ":"))
        return std::nullopt;
    const std::optional<int> second = number(text, 2);
    if (!second || !literal(text, " "))
        return std::nullopt;
    if (text != "GMT" && text != "UTC")
        return std::nullopt;
    const QDate date(*year, *month + 1, *day);
    const QTime time(*hour, *minute, *second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace detail_RetryingHTTPClient

RetryPolicy RetryPolicy::standard()
{
    return RetryPolicy{3, std::chrono::seconds(1), std::chrono::seconds(120)};
}

const QSet<int>& RetryPolicy::retryableStatuses()
{
    static const QSet<int> statuses{429, 503, 504};
    return statuses;
}

RetryingHTTPClient::RetryingHTTPClient(std::shared_ptr<const HTTPClient> base, RetryPolicy policy, Sleep sleep)
    : m_base(std::move(base)), m_policy(policy), m_sleep(std::move(sleep))
{}

std::shared_ptr<const RetryingHTTPClient> RetryingHTTPClient::standard()
{
    return std::make_shared<const RetryingHTTPClient>(std::make_shared<const URLSessionHTTPClient>(),
                                                      RetryPolicy::standard(), &RetryingHTTPClient::steadyWait);
}

void RetryingHTTPClient::steadyWait(std::chrono::milliseconds duration, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    // condition_variable_any waits on the steady clock and wakes on a stop request.
    woken.wait_for(lock, stop, duration, [] { return false; });
    if (stop.stop_requested())
        throw CancelledError();
}

template <typename Answer, typename Attempt, typename Discard>
Answer RetryingHTTPClient::repeat(const Attempt& attempt, const Discard& discard, std::stop_token stop) const
{
    for (int count = 0;; ++count) {
        Answer answer = attempt();
        if (!RetryPolicy::retryableStatuses().contains(answer.response.status) || count >= m_policy.maxRetries)
            return answer;
        const std::chrono::milliseconds wait = delay(count, answer.response, QDateTime::currentDateTimeUtc());
        discard(answer);
        m_sleep(wait, stop);
    }
}

HTTPReply RetryingHTTPClient::send(const HTTPRequest& request, std::stop_token stop) const
{
    return repeat<HTTPReply>([&] { return m_base->send(request, stop); }, [](const HTTPReply&) {}, stop);
}

HTTPDownload RetryingHTTPClient::download(const HTTPRequest& request, std::stop_token stop) const
{
    return repeat<HTTPDownload>([&] { return m_base->download(request, stop); },
                                [](const HTTPDownload& answer) { QFile::remove(answer.file); }, stop);
}

std::chrono::milliseconds RetryingHTTPClient::delay(int attempt, const HTTPResponse& response,
                                                    const QDateTime& now) const
{
    const double capMilliseconds = double(m_policy.maxDelay.count());
    auto capped = [&](double milliseconds) {
        // Also an infinite wait, or one too long to represent, becomes the cap.
        if (!(milliseconds < capMilliseconds))
            return m_policy.maxDelay;
        return std::chrono::milliseconds(std::max<long long>(0, std::llround(std::ceil(milliseconds))));
    };
    if (const std::optional<QByteArray> value = response.headers.value("Retry-After")) {
        if (const std::optional<double> seconds = retryAfter(*value, now))
            return capped(*seconds * 1000.0);
    }
    const int exponent = std::clamp(attempt, 0, 30);
    return capped(double(m_policy.initialBackoff.count()) * std::ldexp(1.0, exponent));
}

std::optional<double> RetryingHTTPClient::retryAfter(const QByteArray& value, const QDateTime& now)
{
    using namespace detail_RetryingHTTPClient;
    std::string_view text(value.constData(), std::size_t(value.size()));
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (const std::optional<double> seconds = decimal(text)) {
        if (std::isnan(*seconds) || *seconds < 0)
            return 0.0;
        return *seconds;
    }
    if (const std::optional<QDateTime> date = httpDate(std::string_view(value.constData(), std::size_t(value.size()))))
        return std::max(0.0, double(now.msecsTo(*date)) / 1000.0);
    return std::nullopt;
}

} // namespace kelvast
