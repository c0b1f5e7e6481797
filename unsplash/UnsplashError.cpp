/*
 * Builds the Unsplash error values and words them in German. The named functions pair a kind with
 * a status, and message() picks its text by kind, adding the status only for a failed request.
 */
#include "unsplash/UnsplashError.h"

namespace kelvast::unsplash {

UnsplashError UnsplashError::requestFailed(int status)
{
    return UnsplashError(Kind::requestFailed, status);
}

UnsplashError UnsplashError::missingAccessKey()
{
    // No HTTP status belongs to this kind; the 0 only fills the field, and message() ignores it
    // here.
    return UnsplashError(Kind::missingAccessKey, 0);
}

UnsplashError UnsplashError::rateLimited()
{
    return UnsplashError(Kind::rateLimited, 0);
}

UnsplashError UnsplashError::notFound()
{
    return UnsplashError(Kind::notFound, 0);
}

UnsplashError UnsplashError::invalidResponse()
{
    return UnsplashError(Kind::invalidResponse, 0);
}

QString UnsplashError::message() const
{
    switch (m_kind) {
    case Kind::requestFailed:
        // Plain digits: a status is a code, not a quantity.
        return QStringLiteral("Unsplash hat mit Fehler ") + QString::number(m_status) + QStringLiteral(" geantwortet.");
    case Kind::missingAccessKey:
        return QStringLiteral("Ohne Access Key kann Quorvel Unsplash nicht fragen.");
    case Kind::rateLimited:
        return QStringLiteral("Unsplash lässt diese Stunde keine weiteren Anfragen zu. Quorvel macht später weiter.");
    case Kind::notFound:
        return QStringLiteral("Diesen Benutzernamen kennt Unsplash nicht.");
    case Kind::invalidResponse:
        return QStringLiteral("Die Antwort von Unsplash war nicht lesbar.");
    }
    // Reached when no case matches; without a default label, compilers can warn about a kind that
    // has none.
    return {};
}

} // namespace kelvast::unsplash
