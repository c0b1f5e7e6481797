#include "publish/PublishError.h"

namespace kelvast::publish {

PublishError PublishError::server(QString code, QString message)
{
    PublishError error(Case::server);
    error.m_code = std::move(code);
    error.m_serverMessage = std::move(message);
    return error;
}

QString PublishError::message() const
{
    switch (m_case) {
    case Case::signedOut:
        return QStringLiteral("Melde dich in den Einstellungen mit deinem Quorvel-Konto an.");
    case Case::offline:
        return QStringLiteral("Keine Verbindung. Versuch es gleich noch mal.");
    case Case::notAllowed:
        return QStringLiteral("Posten ist für dieses Konto noch nicht eingerichtet.");
    case Case::notConnected:
        return QStringLiteral("Diese Marke ist nicht mit Instagram verbunden.");
    case Case::running:
        return QStringLiteral("Wird gerade gepostet.");
    case Case::published:
        return QStringLiteral("Ist schon online.");
    case Case::server:
        return m_serverMessage;
    }
    return m_serverMessage;
}

} // namespace kelvast::publish
