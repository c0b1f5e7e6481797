#pragma once

// The real transport: libcurl over a session that shares name lookups and
// TLS sessions between its requests and lends each request one of its easy
// handles, which keep their connections open for the next requests to the
// same host (libcurl cannot share one connection cache between threads that
// transfer at the same time, so a handle serves one request at a time).
//
// - TLS peer and host checks are always on; only http and https are spoken.
// - curl never follows a redirect itself. The client follows 301, 302, 303,
//   307 and 308 answers that carry a Location, at most `maxRedirects` in a
//   row: 301 and 302 turn a POST into a GET without body, 303 turns every
//   method but GET and HEAD into one, 307 and 308 keep method and body. Each
//   hop's headers pass through RedirectGuard.
// - A request that carries a sign-in goes only to https (or a loopback
//   host); otherwise nothing is sent.
// - The request's time-out is an idle time-out; cancellation through the
//   stop token ends a transfer within about a second.
// - Failures: CancelledError, TransportError (curl code and category),
//   NotHTTP, and for downloads the file system's PosixError.

#include "KelvastCloud/HTTPClient.h"
#include "core/KelvastError.h"

#include <memory>

namespace kelvast {

/// The shared state of a group of requests: name lookups, TLS sessions and
/// the easy handles with their open connections, closed when the session
/// ends. Thread-safe.
class HTTPSession {
public:
    HTTPSession();
    ~HTTPSession();
    HTTPSession(const HTTPSession&) = delete;
    HTTPSession& operator=(const HTTPSession&) = delete;

    /// The session of the whole program; it lives until the process ends.
    static const std::shared_ptr<HTTPSession>& shared();

    /// The curl share handle (a CURLSH*).
    void* handle() const;
    /// An easy handle (a CURL*) for one exchange, with this session's share
    /// and its defaults otherwise; null when none can be made. It goes back
    /// with returnHandle() when the exchange is done.
    void* borrowHandle() const;
    void returnHandle(void* easy) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

/// A transfer that failed below HTTP: no connection, the idle time-out, TLS,
/// a connection lost mid-answer, a body over its limit, too many redirects.
class TransportError : public ErrorBase<TransportError> {
public:
    enum class Category {
        /// The service could not be reached (no name, no connection).
        offline,
        timedOut,
        /// No secure connection came about, or a sign-in was to go without one.
        tls,
        other,
    };

    /// `curlCode`: the CURLcode that says what failed.
    explicit TransportError(int curlCode);

    int curlCode() const { return m_code; }
    Category category() const;
    /// A German sentence per category, and for `other` per kind of failure.
    QString message() const override;

    bool operator==(const TransportError& other) const { return m_code == other.m_code; }

private:
    int m_code;
};

class URLSessionHTTPClient : public HTTPClient {
public:
    /// The answer was not HTTP (no status came back).
    class NotHTTP : public ErrorBase<NotHTTP> {
    public:
        /// "Der Dienst hat nicht mit HTTP geantwortet."
        QString message() const override;
    };

    /// Redirects followed in a row; one more fails with TransportError.
    static constexpr int maxRedirects = 10;

    explicit URLSessionHTTPClient(std::shared_ptr<HTTPSession> session = HTTPSession::shared());

    /// The body is held in memory, at most `maxBodyInMemory` bytes (and at
    /// most the request's `bodyLimit`); a longer one fails with TransportError.
    HTTPReply send(const HTTPRequest& request, std::stop_token stop) const override;
    /// The body goes to a new file in the temporary folder, named
    /// "brevlin-download-" and an upper-case UUID, created exclusively with
    /// mode 0600. A body longer than the request's `bodyLimit` fails. On
    /// every failure the file is removed.
    HTTPDownload download(const HTTPRequest& request, std::stop_token stop) const override;

    const std::shared_ptr<HTTPSession>& session() const { return m_session; }

private:
    std::shared_ptr<HTTPSession> m_session;
};

} // namespace kelvast
