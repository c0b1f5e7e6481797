#pragma once

// What can go wrong when talking to the maker's account service, each case
// with the German sentence the sign-in screens show.

#include "core/KelvastError.h"

#include <QString>

namespace kelvast {

class MorvaneAccountError : public ErrorBase<MorvaneAccountError> {
public:
    enum class Kind {
        invalidEmail,
        wrongCode,
        codeExpired,
        tooManyAttempts,
        rateLimited,
        signedOut,
        offline,
        /// The service answered with an error status (`status()`).
        server,
        unexpectedReply,
    };

    explicit MorvaneAccountError(Kind kind) : m_kind(kind) {}
    static MorvaneAccountError server(int status)
    {
        MorvaneAccountError error(Kind::server);
        error.m_status = status;
        return error;
    }

    Kind kind() const { return m_kind; }
    /// The HTTP status of `server`; 0 for every other case.
    int status() const { return m_status; }

    QString message() const override;

    bool operator==(const MorvaneAccountError& other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status;
    }

private:
    Kind m_kind;
    int m_status = 0;
};

} // namespace kelvast
