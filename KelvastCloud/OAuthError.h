#pragma once

// The failure of a sign-in and of the token manager: a case and its data.
// The screens that start a sign-in word it for their place; `message()` is
// the plain sentence for a place that shows any error. A provider's own
// description is kept as data and never put into the sentence.

#include "core/KelvastError.h"

#include <QString>

#include <optional>

namespace kelvast {

class OAuthError : public ErrorBase<OAuthError> {
public:
    enum class Kind {
        /// The redirect reported an error: `code()`, `description()`.
        authorizationFailed,
        /// The token endpoint answered other than 200: `status()`, `code()`, `description()`.
        tokenRequestFailed,
        /// The redirect carried no state or another one.
        stateMismatch,
        /// The redirect carried neither an error nor a code.
        missingCode,
        /// A 200 answer that cannot be read as tokens.
        invalidTokenResponse,
        /// No tokens are stored.
        notSignedIn,
    };

    static OAuthError authorizationFailed(QString code, std::optional<QString> description);
    static OAuthError tokenRequestFailed(int status, std::optional<QString> code, std::optional<QString> description);
    static OAuthError stateMismatch() { return OAuthError(Kind::stateMismatch); }
    static OAuthError missingCode() { return OAuthError(Kind::missingCode); }
    static OAuthError invalidTokenResponse() { return OAuthError(Kind::invalidTokenResponse); }
    static OAuthError notSignedIn() { return OAuthError(Kind::notSignedIn); }

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const std::optional<QString>& code() const { return m_code; }
    const std::optional<QString>& description() const { return m_description; }

    QString message() const override;

    /// Case and data.
    bool operator==(const OAuthError& other) const;

private:
    explicit OAuthError(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    int m_status = 0;
    std::optional<QString> m_code;
    std::optional<QString> m_description;
};

} // namespace kelvast
