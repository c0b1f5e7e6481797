#include "KelvastCloud/MorvaneAccountError.h"

namespace kelvast {

QString MorvaneAccountError::message() const
{
    switch (m_kind) {
    case Kind::invalidEmail:
        return QStringLiteral("Das sieht nicht nach einer E-Mail-Adresse aus.");
    case Kind::wrongCode:
        return QStringLiteral("Der Code passt nicht. Schau noch mal in die Mail.");
    case Kind::codeExpired:
        return QStringLiteral("Der Code ist abgelaufen. Lass dir einen neuen schicken.");
    case Kind::tooManyAttempts:
        return QStringLiteral("Zu viele Versuche. Lass dir einen neuen Code schicken.");
    case Kind::rateLimited:
        return QStringLiteral("Gerade zu viele Anfragen. Versuch es in einer Minute noch mal.");
    case Kind::signedOut:
        return QStringLiteral("Du bist nicht mehr angemeldet.");
    case Kind::offline:
        return QStringLiteral("Keine Verbindung. Versuch es gleich noch mal.");
    case Kind::server:
    case Kind::unexpectedReply:
        break;
    }
    return QStringLiteral("Das Quorvel-Konto antwortet gerade nicht. Versuch es später noch mal.");
}

} // namespace kelvast
