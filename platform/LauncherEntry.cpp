/*
 * Turns an optional count or progress fraction into a property map and broadcasts it as a D-Bus
 * signal tagged with the application's URI. The static builders hold values in range and set the
 * visibility flag; the setters hand the result to send(). A signal carries only the properties of
 * its own setter, so count and progress are updated apart.
 */
#include "platform/LauncherEntry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace kelvast::platform {

QString LauncherEntry::applicationUri(const QString& desktopId)
{
    const QString suffix = QStringLiteral(".desktop");
    QString id = desktopId.isEmpty() ? QStringLiteral("quorvel") : desktopId;
    if (!id.endsWith(suffix))
        id += suffix;
    return QStringLiteral("application://") + id;
}

// The desktop file name is read once here, so a name set on the application later does not change
// the URI.
LauncherEntry::LauncherEntry()
    : m_bus(std::make_unique<QDBusConnection>(QDBusConnection::sessionBus())),
      m_appUri(applicationUri(QGuiApplication::desktopFileName()))
{}

LauncherEntry::LauncherEntry(const QDBusConnection& bus, const QString& appUri)
    : m_bus(std::make_unique<QDBusConnection>(bus)), m_appUri(appUri)
{}

LauncherEntry::~LauncherEntry() = default;

QVariantMap LauncherEntry::countProperties(std::optional<qint64> count)
{
    QVariantMap properties;
    // A negative count goes out as 0, and an absent one as 0 with the flag false. The explicit
    // qint64 fixes the D-Bus type.
    properties.insert(QStringLiteral("count"), QVariant::fromValue<qint64>(count ? std::max<qint64>(*count, 0) : 0));
    properties.insert(QStringLiteral("count-visible"), count.has_value());
    return properties;
}

QVariantMap LauncherEntry::progressProperties(std::optional<double> fraction)
{
    QVariantMap properties;
    if (fraction) {
        // The finite test is needed because clamp would let NaN through: 1.7 is held to 1.0, while
        // NaN and both infinities become 0.0.
        const double held = std::isfinite(*fraction) ? std::clamp(*fraction, 0.0, 1.0) : 0.0;
        properties.insert(QStringLiteral("progress"), held);
    }
    properties.insert(QStringLiteral("progress-visible"), fraction.has_value());
    return properties;
}

void LauncherEntry::setCount(std::optional<qint64> count)
{
    send(countProperties(count));
}

void LauncherEntry::setProgress(std::optional<double> fraction)
{
    send(progressProperties(fraction));
}

void LauncherEntry::send(const QVariantMap& properties)
{
    ++m_sent;
    // Without a bus the signal has no one to reach; that is no error.
    if (!m_bus || !m_bus->isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, interfaceName, signalName);
    signal << m_appUri << properties;
    m_bus->send(signal);
}

} // namespace kelvast::platform
