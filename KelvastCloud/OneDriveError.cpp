#include "KelvastCloud/OneDriveError.h"

#include "KelvastCloud/RetryingHTTPClient.h"

namespace kelvast {

OneDriveError OneDriveError::unauthorized()
{
    return OneDriveError(Kind::unauthorized);
}

OneDriveError OneDriveError::requestFailed(int status, std::optional<QString> code, std::optional<QString> message)
{
    OneDriveError error(Kind::requestFailed);
    error.m_status = status;
    error.m_code = std::move(code);
    error.m_serviceMessage = std::move(message);
    return error;
}

OneDriveError OneDriveError::invalidResponse()
{
    return OneDriveError(Kind::invalidResponse);
}

OneDriveError OneDriveError::withPath(Kind kind, QString path)
{
    OneDriveError error(kind);
    error.m_path = std::move(path);
    return error;
}

OneDriveError OneDriveError::remoteRootIsNotAFolder(QString path)
{
    return withPath(Kind::remoteRootIsNotAFolder, std::move(path));
}

OneDriveError OneDriveError::notMetadata(QString path)
{
    return withPath(Kind::notMetadata, std::move(path));
}

OneDriveError OneDriveError::metadataTooLarge(QString path)
{
    return withPath(Kind::metadataTooLarge, std::move(path));
}

OneDriveError OneDriveError::unsafePath(QString path)
{
    return withPath(Kind::unsafePath, std::move(path));
}

QString OneDriveError::message() const
{
    switch (m_kind) {
    case Kind::unauthorized:
        return QStringLiteral("Die Anmeldung bei OneDrive gilt nicht mehr.");
    case Kind::requestFailed:
        if (RetryPolicy::retryableStatuses().contains(m_status))
            return QStringLiteral("OneDrive ist gerade überlastet. Versuch es in ein paar Minuten noch einmal.");
        if (m_code)
            return QStringLiteral("OneDrive hat die Anfrage abgelehnt (%1, %2).").arg(m_status).arg(*m_code);
        return QStringLiteral("OneDrive hat die Anfrage abgelehnt (%1).").arg(m_status);
    case Kind::invalidResponse:
        return QStringLiteral("OneDrive hat unerwartet geantwortet.");
    case Kind::remoteRootIsNotAFolder:
        return QStringLiteral("„%1“ ist in OneDrive kein Ordner.").arg(m_path);
    case Kind::notMetadata:
        return QStringLiteral("„%1“ gehört nicht zu den Projektdaten.").arg(m_path);
    case Kind::metadataTooLarge:
        return QStringLiteral("„%1“ ist für Projektdaten zu groß.").arg(m_path);
    case Kind::unsafePath:
        return QStringLiteral("Der Pfad in OneDrive enthält „.“ oder „..“ und wurde abgelehnt. Es wurde nichts "
                              "hochgeladen.");
    }
    return {};
}

bool OneDriveError::operator==(const OneDriveError& other) const
{
    return m_kind == other.m_kind && m_status == other.m_status && m_code == other.m_code
        && m_serviceMessage == other.m_serviceMessage && m_path == other.m_path;
}

size_t qHash(const OneDriveError& error, size_t seed)
{
    return qHashMulti(seed, int(error.kind()), error.status(), error.code().value_or(QString()),
                      error.serviceMessage().value_or(QString()), error.path());
}

} // namespace kelvast
