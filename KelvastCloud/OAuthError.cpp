#include "KelvastCloud/OAuthError.h"

namespace kelvast {

OAuthError OAuthError::authorizationFailed(QString code, std::optional<QString> description)
{
    OAuthError error(Kind::authorizationFailed);
    error.m_code = std::move(code);
    error.m_description = std::move(description);
    return error;
}

OAuthError OAuthError::tokenRequestFailed(int status, std::optional<QString> code, std::optional<QString> description)
{
    OAuthError error(Kind::tokenRequestFailed);
    error.m_status = status;
    error.m_code = std::move(code);
    error.m_description = std::move(description);
    return error;
}

QString OAuthError::message() const
{
    switch (m_kind) {
    case Kind::authorizationFailed:
        return QStringLiteral("Der Anbieter hat die Anmeldung abgelehnt (%1).").arg(m_code.value_or(QString()));
    case Kind::tokenRequestFailed:
        if (m_code)
            return QStringLiteral("Der Anbieter hat die Anmeldedaten abgelehnt (%1, %2).")
                .arg(QString::number(m_status), *m_code);
        return QStringLiteral("Der Anbieter hat die Anmeldedaten abgelehnt (%1).").arg(m_status);
    case Kind::stateMismatch:
        return QStringLiteral("Die Antwort der Anmeldung gehört nicht zu dieser Anmeldung.");
    case Kind::missingCode:
        return QStringLiteral("Die Anmeldung kam ohne Bestätigung zurück.");
    case Kind::invalidTokenResponse:
        return QStringLiteral("Der Anbieter hat unerwartet geantwortet.");
    case Kind::notSignedIn:
        break;
    }
    return QStringLiteral("Nicht angemeldet.");
}

bool OAuthError::operator==(const OAuthError& other) const
{
    return m_kind == other.m_kind && m_status == other.m_status && m_code == other.m_code
        && m_description == other.m_description;
}

} // namespace kelvast
