#include "Quorvel/Brand/Motion.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

#include <cmath>

namespace quorvel {

int Spring::durationMs() const
{
    // A critically damped spring settles in about 1.5 responses; lighter
    // damping rings a little longer.
    const double settle = response * (dampingFraction >= 1.0 ? 1.5 : 1.8);
    return int(std::lround(settle * 1000));
}

QEasingCurve Spring::curve() const
{
    return dampingFraction >= 1.0 ? QEasingCurve(QEasingCurve::OutCubic) : QEasingCurve(QEasingCurve::OutBack);
}

Curve Motion::animationFor(const Spring& spring)
{
    if (ReduceMotion::isOn())
        return {reducedMs, QEasingCurve(QEasingCurve::InOutQuad)};
    return {spring.durationMs(), spring.curve()};
}

ReduceMotion& ReduceMotion::instance()
{
    static ReduceMotion* motion = new ReduceMotion;
    return *motion;
}

bool ReduceMotion::isOn()
{
    return instance().m_on;
}

void ReduceMotion::setOn(bool on)
{
    auto& self = instance();
    if (self.m_on == on)
        return;
    self.m_on = on;
    emit self.changed(on);
}

void ReduceMotion::followPortal()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusInterface portal(QStringLiteral("org.freedesktop.portal.Desktop"),
                          QStringLiteral("/org/freedesktop/portal/desktop"),
                          QStringLiteral("org.freedesktop.portal.Settings"), bus);
    portal.setTimeout(500);
    if (!portal.isValid())
        return;
    QDBusReply<QDBusVariant> reply = portal.call(QStringLiteral("Read"), QStringLiteral("org.gnome.desktop.interface"),
                                                 QStringLiteral("enable-animations"));
    if (!reply.isValid())
        return;
    QVariant value = reply.value().variant();
    // The portal wraps the value once more.
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    if (value.typeId() == QMetaType::Bool)
        setOn(!value.toBool());
}

} // namespace quorvel
