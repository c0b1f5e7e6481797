#include "Quorvel/Brand/Motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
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
    // A plain call with a short timeout: no introspection, never blocks start.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                      QStringLiteral("/org/freedesktop/portal/desktop"),
                                                      QStringLiteral("org.freedesktop.portal.Settings"),
                                                      QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    QVariant value = reply.arguments().first();
    // The portal wraps the value in one or two variants.
    for (int i = 0; i < 2 && value.canConvert<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    if (value.typeId() == QMetaType::Bool)
        setOn(!value.toBool());
}

} // namespace quorvel
