#include "KelvastCloud/CloudServiceError.h"

#include "KelvastCloud/RetryingHTTPClient.h"

namespace kelvast {

CloudServiceError CloudServiceError::unauthorized()
{
    return CloudServiceError(Kind::unauthorized);
}

CloudServiceError CloudServiceError::requestFailed(int status, std::optional<QString> code,
                                                   std::optional<QString> message)
{
    CloudServiceError error(Kind::requestFailed);
    error.m_status = status;
    error.m_code = std::move(code);
    error.m_serviceMessage = std::move(message);
    return error;
}

CloudServiceError CloudServiceError::invalidResponse()
{
    return CloudServiceError(Kind::invalidResponse);
}

CloudServiceError CloudServiceError::unsafePath(QString path)
{
    CloudServiceError error(Kind::unsafePath);
    error.m_path = std::move(path);
    return error;
}

CloudServiceError CloudServiceError::remoteRootIsNotAFolder(QString path)
{
    CloudServiceError error(Kind::remoteRootIsNotAFolder);
    error.m_path = std::move(path);
    return error;
}

CloudServiceError CloudServiceError::notConfigured(CloudProvider provider)
{
    CloudServiceError error(Kind::notConfigured);
    error.m_provider = provider;
    return error;
}

QString CloudServiceError::message() const
{
    switch (m_kind) {
    case Kind::unauthorized:
        return QStringLiteral("Die Anmeldung ist abgelaufen. Melde dich in den Einstellungen neu an.");
    case Kind::requestFailed:
        if (RetryPolicy::retryableStatuses().contains(m_status))
            return QStringLiteral("Der Dienst ist gerade überlastet. Versuch es in ein paar Minuten noch einmal.");
        if (m_code)
            return QStringLiteral("Der Dienst hat die Anfrage abgelehnt (%1, %2).").arg(m_status).arg(*m_code);
        return QStringLiteral("Der Dienst hat die Anfrage abgelehnt (%1).").arg(m_status);
    case Kind::invalidResponse:
        return QStringLiteral("Der Dienst hat unerwartet geantwortet.");
    case Kind::unsafePath:
        return QStringLiteral("Der Pfad „%1“ enthält „.“ oder „..“ und wurde abgelehnt.").arg(m_path);
    case Kind::remoteRootIsNotAFolder:
        return QStringLiteral("„%1“ ist kein Ordner.").arg(m_path);
    case Kind::notConfigured:
        if (m_provider == CloudProvider::folder)
            return QStringLiteral("Der Ordner ist nicht da.");
        return cloudprovider::title(m_provider) + QStringLiteral(" ist in dieser Fassung nicht eingerichtet.");
    }
    return {};
}

bool CloudServiceError::operator==(const CloudServiceError& other) const
{
    // Fields a case does not use keep their defaults, so comparing all is comparing case and data.
    return m_kind == other.m_kind && m_status == other.m_status && m_code == other.m_code
        && m_serviceMessage == other.m_serviceMessage && m_path == other.m_path && m_provider == other.m_provider;
}

size_t qHash(const CloudServiceError& error, size_t seed)
{
    return qHashMulti(seed, int(error.kind()), error.status(), error.code().value_or(QString()),
                      error.serviceMessage().value_or(QString()), error.path(), error.provider());
}

} // namespace kelvast
