#pragma once

// The authorised requests of the Google Drive, Dropbox and Box clients: the
// account's bearer token on every request, one token refresh when the
// provider answers 401, and the provider's error body read into
// CloudServiceError::requestFailed.

#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/HTTPClient.h"
#include "KelvastCloud/TokenManager.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace kelvast {

class CloudHTTP {
public:
    /// The error body of the three providers; every member optional.
    struct Body {
        /// Google: {"error": {"status": …, "message": …}}.
        struct Google {
            std::optional<QString> status;
            std::optional<QString> message;
            bool operator==(const Google&) const = default;
        };
        std::optional<Google> error;
        /// Dropbox: "error_summary".
        std::optional<QString> errorSummary;
        /// Box: "code" and "message".
        std::optional<QString> code;
        std::optional<QString> message;

        bool operator==(const Body&) const = default;

        /// Absent when the bytes are no JSON object, a known member has
        /// another type (a text under "error", a number under "code"), or
        /// "error" holds a member of the wrong type. Null counts as absent.
        static std::optional<Body> decode(const QByteArray& bytes);
    };

    CloudHTTP(std::shared_ptr<const HTTPClient> http, std::shared_ptr<AccessTokenProvider> tokens);

    /// Sends `request` with "Authorization: Bearer <token>". On a 401 the
    /// token is refreshed once and the request sent again; a second 401
    /// throws CloudServiceError::unauthorized (no third request). Any other
    /// answer is returned whatever its status. Token and transport failures
    /// pass through unchanged.
    HTTPReply send(const HTTPRequest& request, std::stop_token stop) const;
    /// `send` of a request to `url` with a 60 s idle time-out, whatever the
    /// answer's status. Throws CloudServiceError::invalidResponse before
    /// sending when `url` is no absolute address, CancelledError when the
    /// stop token is requested already.
    HTTPReply send(const QByteArray& method, const QString& url, HTTPHeaders headers, QByteArray body,
                   std::stop_token stop) const;

    /// The error to raise for an unsuccessful answer: requestFailed with its
    /// status, the code (Dropbox's summary, else "code", else Google's
    /// status) and the message ("message", else Google's message); neither
    /// when the body cannot be read.
    static CloudServiceError failure(const QByteArray& data, const HTTPResponse& response);

    const HTTPClient& http() const { return *m_http; }
    AccessTokenProvider& tokens() const { return *m_tokens; }

private:
    std::shared_ptr<const HTTPClient> m_http;
    std::shared_ptr<AccessTokenProvider> m_tokens;
};

} // namespace kelvast
