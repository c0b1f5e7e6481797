#pragma once

// The one failure of the Unsplash client: a case, the HTTP status for
// `requestFailed`, and the German sentence the user sees. A failure of the
// HTTP client itself (no connection, a time-out) is not one of these; it
// reaches the caller as the transport threw it.

#include "core/KelvastError.h"

#include <QString>

namespace kelvast::unsplash {

class UnsplashError : public ErrorBase<UnsplashError> {
public:
    /// In this order.
    enum class Kind {
        /// Any unsuccessful answer that is neither a rate limit nor a 404: `status()`.
        requestFailed,
        /// Neither an access key nor a token: nothing was sent.
        missingAccessKey,
        /// The hour's request budget is used up.
        rateLimited,
        /// The API answered 404, whatever was asked for.
        notFound,
        /// A reply that does not read, or an address that cannot be built or must not be asked.
        invalidResponse,
    };

    static UnsplashError requestFailed(int status);
    static UnsplashError missingAccessKey();
    static UnsplashError rateLimited();
    static UnsplashError notFound();
    static UnsplashError invalidResponse();

    Kind kind() const { return m_kind; }
    /// The HTTP status of `requestFailed`, 0 otherwise.
    int status() const { return m_status; }

    /// "Unsplash hat mit Fehler 503 geantwortet.", "Ohne Access Key kann
    /// Quorvel Unsplash nicht fragen.", …
    QString message() const override;

    /// The case and, for `requestFailed`, the status.
    bool operator==(const UnsplashError& other) const
    {
        return m_kind == other.m_kind && (m_kind != Kind::requestFailed || m_status == other.m_status);
    }

private:
    UnsplashError(Kind kind, int status) : m_kind(kind), m_status(status) {}

    Kind m_kind;
    int m_status;
};

} // namespace kelvast::unsplash
