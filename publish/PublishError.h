#pragma once

// The failures of the publishing backend's client, each with the German
// sentence the user sees.

#include "core/KelvastError.h"

#include <QString>

namespace kelvast::publish {

class PublishError : public ErrorBase<PublishError> {
public:
    enum class Case {
        signedOut,
        offline,
        notAllowed,
        notConnected,
        running,
        published,
        /// The backend refused with a code and a message of its own.
        server,
    };

    explicit PublishError(Case kind) : m_case(kind) {}
    static PublishError server(QString code, QString message);

    Case kind() const { return m_case; }
    /// The code of `server`: the backend's code word, the HTTP status in
    /// decimal, or "UPLOAD"; empty for every other case.
    const QString& code() const { return m_code; }
    /// The sentence of the case; for `server` the message it carries.
    QString message() const override;

    bool operator==(const PublishError& other) const
    {
        return m_case == other.m_case && m_code == other.m_code && m_serverMessage == other.m_serverMessage;
    }

private:
    Case m_case;
    QString m_code;
    QString m_serverMessage;
};

} // namespace kelvast::publish
