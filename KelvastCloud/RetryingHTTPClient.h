#pragma once

// Repeats a request whose answer says the server is busy (429, 503, 504),
// waiting by the server's Retry-After or else by exponential backoff, within
// the limits of a RetryPolicy. Only answers are retried, never transport
// failures, and the last busy answer is returned like any other.

#include "KelvastCloud/HTTPClient.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kelvast {

struct RetryPolicy {
    /// Repetitions after the first attempt.
    int maxRetries = 0;
    /// The first wait when the server names none.
    std::chrono::milliseconds initialBackoff{0};
    /// The cap of every single wait.
    std::chrono::milliseconds maxDelay{0};

    bool operator==(const RetryPolicy&) const = default;

    /// What every client of the system uses: 3 retries, 1 s first wait,
    /// 120 s cap (waits of 1, 2 and 4 s without Retry-After).
    static RetryPolicy standard();
    /// The statuses that are retried: 429, 503 and 504 (not 500 or 502).
    static const QSet<int>& retryableStatuses();
};

class RetryingHTTPClient : public HTTPClient {
public:
    /// Waits for the given time; throws CancelledError when the stop token
    /// is requested meanwhile.
    using Sleep = std::function<void(std::chrono::milliseconds, std::stop_token)>;

    RetryingHTTPClient(std::shared_ptr<const HTTPClient> base, RetryPolicy policy, Sleep sleep);

    /// The client every cloud service builds: the transport on the shared
    /// session, the standard policy, waits on the steady clock.
    static std::shared_ptr<const RetryingHTTPClient> standard();

    /// A wait on the steady clock that ends early with CancelledError when
    /// the stop token is requested.
    static void steadyWait(std::chrono::milliseconds duration, std::stop_token stop);

    /// The last attempt's body and response. A failure of the wrapped
    /// client or of the wait ends the call at once.
    HTTPReply send(const HTTPRequest& request, std::stop_token stop) const override;
    /// As `send`; the file of an answer that is retried is deleted before
    /// the wait, the file of the last answer is returned.
    HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override;

    /// The wait before repetition `attempt` + 1 (`attempt` counts from 0):
    /// the Retry-After of the response when it reads, else `initialBackoff`
    /// times 2 to the power of `attempt` (the exponent capped at 30), each
    /// capped at `maxDelay`. No jitter.
    std::chrono::milliseconds delay(int attempt, const HTTPResponse& response, const QDateTime& now) const;

    /// Seconds to wait read from a Retry-After value: a decimal number
    /// (blanks and tabs around it allowed; negative and not-a-number values
    /// give 0, an infinite one stays infinite), else an HTTP date
    /// ("Sun, 06 Nov 1994 08:49:37 GMT", C locale) as the seconds from `now`
    /// until then (0 when it has passed). Absent when it is neither.
    static std::optional<double> retryAfter(const QByteArray& value, const QDateTime& now);

    const RetryPolicy& policy() const { return m_policy; }
    const HTTPClient& base() const { return *m_base; }

private:
    template <typename Answer, typename Attempt, typename Discard>
    Answer repeat(const Attempt& attempt, const Discard& discard, std::stop_token stop) const;

    std::shared_ptr<const HTTPClient> m_base;
    RetryPolicy m_policy;
    Sleep m_sleep;
};

} // namespace kelvast
