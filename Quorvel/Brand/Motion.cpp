#include "Quorvel/Brand/Motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QVariantAnimation>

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

void Motion::run(QVariantAnimation& animation, const Curve& curve, const QVariant& from, const QVariant& to)
{
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.setDuration(curve.durationMs);
    animation.setEasingCurve(curve.curve);
    animation.start();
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

namespace detail_motion {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString animationGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationKey = QStringLiteral("enable-animations");
} // namespace detail_motion

void ReduceMotion::followPortal()
{
    followPortal(QDBusConnection::sessionBus());
}

void ReduceMotion::followPortal(const QDBusConnection& bus)
{
    using namespace detail_motion;
    if (!bus.isConnected())
        return;
    QDBusConnection connection = bus;
    // QtDBus matches the slot by its normalised signature (no blanks) and
    // only once the variant type is known to the meta-type system.
    qRegisterMetaType<QDBusVariant>();
    static const char* const slot = SLOT(portalSettingChanged(QString, QString, QDBusVariant));
    connection.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), &instance(),
                       slot);
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    call << animationGroup << animationKey;
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, 2000), &instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &instance(), [](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        const QDBusMessage reply = done->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            takePortalValue(reply.arguments().first());
    });
}

void ReduceMotion::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == detail_motion::animationGroup && key == detail_motion::animationKey)
        takePortalValue(value.variant());
}

void ReduceMotion::takePortalValue(QVariant value)
{
    // The portal wraps the value in one or two variants.
    for (int i = 0; i < 3 && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    if (value.typeId() == QMetaType::Bool)
        setOn(!value.toBool());
}

} // namespace quorvel
