#pragma once

// The stateless client of the maker's account service: sign-in without a
// password (an e-mail address, then the six-digit code the service mails),
// the session cookie the service answers with, the check whether a session
// still holds, the short-lived bearer token the maker's other services
// accept, and signing out. It keeps nothing between calls; the account model
// holds the session.
//
// Every request blocks on the network: call it off the GUI thread. A client
// is an immutable value that may be copied and used from any thread.
//
// The requests carry the session cookie, so they go only to https (or a
// loopback host, which the tests' fake service uses): an address that is not
// one fails with `unexpectedReply` before anything is sent. The only cookie
// ever sent is the "Cookie" header set here; the transport keeps no cookies,
// and a redirect to another origin loses the cookie (RedirectGuard).
// Cookies and tokens are never logged.

#include "KelvastCloud/HTTPClient.h"
#include "KelvastCloud/MorvaneAccountError.h"
#include "core/DateCoding.h"
#include "core/Json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace kelvast {

struct MorvaneAccountEndpoint {
    /// Base address of the service's authentication interface, without a
    /// trailing "/"; the request paths are appended to it as text.
    QString authBase;
    /// The web origin sent as "Origin" with every request.
    QString origin;

    bool operator==(const MorvaneAccountEndpoint&) const = default;
};

struct MorvaneAccountSession {
    /// The whole name of the session cookie, with any prefix before its
    /// ending "session_token".
    QString cookieName;
    /// Never empty.
    QString cookieValue;
    QString userID;
    QString email;
    /// The end of the service's session as it last reported it; absent right
    /// after sign-in.
    std::optional<QDateTime> expiresAt;
    /// When the service last confirmed or issued the session; set by the
    /// account model, never by the client.
    std::optional<QDateTime> refreshedAt;

    bool operator==(const MorvaneAccountSession&) const = default;

    /// {"cookieName", "cookieValue", "userID", "email"} and, when present,
    /// "expiresAt" and "refreshedAt" in the given date form.
    Json toJson(const json::DateCoding& dates) const;
    /// The four texts are required; the dates are read when present.
    /// Throws DecodingError.
    static MorvaneAccountSession fromJson(const Json& value, const json::DateCoding& dates);
};

class MorvaneAccountClient {
public:
    /// A cookie of a response: name and value.
    struct Cookie {
        QString name;
        QString value;
        bool operator==(const Cookie&) const = default;
    };

    MorvaneAccountClient(MorvaneAccountEndpoint endpoint, std::shared_ptr<const HTTPClient> http);

    /// A client over a transport of its own (`liveTransport()`).
    static MorvaneAccountClient live(MorvaneAccountEndpoint endpoint);
    /// The transport of the account's live clients: a URLSessionHTTPClient
    /// over a connection session of its own, which keeps and sends no
    /// cookies and waits at most 20 seconds for a byte to move.
    static std::shared_ptr<const HTTPClient> liveTransport();

    const MorvaneAccountEndpoint& endpoint() const { return m_endpoint; }
    const std::shared_ptr<const HTTPClient>& http() const { return m_http; }

    /// Asks the service to mail a code to the (already normalised) address.
    void requestCode(const QString& email, std::stop_token stop = {}) const;
    /// A new session (both dates absent); `unexpectedReply` when the answer
    /// carries no usable session cookie or no user.
    MorvaneAccountSession signIn(const QString& email, const QString& code, std::stop_token stop = {}) const;
    /// The session merged with the service's answer; none when the service
    /// no longer knows it (JSON null).
    std::optional<MorvaneAccountSession> refresh(const MorvaneAccountSession& session, std::stop_token stop = {}) const;
    /// A bearer token for the maker's other services.
    QString token(const MorvaneAccountSession& session, std::stop_token stop = {}) const;
    void signOut(const MorvaneAccountSession& session, std::stop_token stop = {}) const;

    /// The error of an answer outside 200 to 299: a known "code" of the body
    /// ("INVALID_OTP", "OTP_EXPIRED", "TOO_MANY_ATTEMPTS", "INVALID_EMAIL")
    /// wins; otherwise 429 is `rateLimited`, 401 `signedOut` and any other
    /// status `server`.
    static MorvaneAccountError errorOfReply(int status, const QByteArray& body);
    /// The session cookie of a response: of every "Set-Cookie" line the name
    /// and value before the first ";", the first whose name ends in
    /// "session_token" and whose value is not empty.
    static std::optional<Cookie> sessionCookie(const HTTPHeaders& headers);
    /// A date of the service: ISO 8601 with "T", read in UTC, with or
    /// without fractional seconds; none for anything else (a date without
    /// its time).
    static std::optional<QDateTime> serviceDate(const QString& text);
    /// Whether the account's requests may go to `url`: an absolute http(s)
    /// address with a host that is https or a loopback host.
    static bool mayCarrySession(const QString& url);
    /// Whether `status` is a success (200 to 299).
    static bool isSuccess(int status) { return status >= 200 && status <= 299; }
    /// Sends through `http`; a failure of the transfer itself (no
    /// connection, a time-out, cancelled) becomes `offline`, any other
    /// failure of the HTTP client passes unchanged.
    static HTTPReply sendOrOffline(const HTTPClient& http, const HTTPRequest& request, std::stop_token stop);

private:
    /// The one step every request goes through: address, headers, body,
    /// cookie; an unsuccessful status becomes the error of the reply.
    HTTPReply send(const QByteArray& method, const QString& path,
                   const std::optional<QList<std::pair<QString, QString>>>& body, const MorvaneAccountSession* session,
                   std::stop_token stop) const;

    MorvaneAccountEndpoint m_endpoint;
    std::shared_ptr<const HTTPClient> m_http;
};

} // namespace kelvast
