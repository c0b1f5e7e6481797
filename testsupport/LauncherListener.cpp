#include "testsupport/LauncherListener.h"

namespace kelvast::testing {

LauncherListener::LauncherListener(const QDBusConnection& bus, QObject* parent) : QObject(parent), m_bus(bus)
{
    m_listening = m_bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                QStringLiteral("Update"), this, SLOT(received(QString, QVariantMap)));
}

void LauncherListener::received(const QString& appUri, const QVariantMap& properties)
{
    m_updates.append(Update{appUri, properties});
}

QList<LauncherListener::Update> LauncherListener::with(const QString& key) const
{
    QList<Update> found;
    for (const Update& update : m_updates)
        if (update.properties.contains(key))
            found.append(update);
    return found;
}

} // namespace kelvast::testing
