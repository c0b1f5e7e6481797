#include "Quorvel/Design/Motion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMetaObject>
#include <QPointF>
#include <QPropertyAnimation>
#include <QThreadPool>
#include <QVariantAnimation>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace quorvel {

namespace detail_motion_curve {

/// Damping fractions the curves are made for, in thousandths: a spring
/// takes the nearest one (0.5 … 1 in steps of 0.05).
constexpr int dampingSteps = 11;
constexpr int dampingStep(int index)
{
    return 500 + 50 * index;
}

int dampingIndex(double dampingFraction)
{
    const double clamped = std::clamp(dampingFraction, 0.5, 1.0);
    return int(std::lround((clamped - 0.5) / 0.05));
}

/// Distance to the target (starting at 1, at rest) of a damped oscillator
/// with damping fraction `zeta`, at `phase` = ω·t.
double springDistance(double zeta, double phase)
{
    if (zeta >= 1.0)
        return std::exp(-phase) * (1.0 + phase);
    const double damped = std::sqrt(1.0 - zeta * zeta);
    return std::exp(-zeta * phase) * (std::cos(damped * phase) + zeta / damped * std::sin(damped * phase));
}

/// A bound of the distance's size from `phase` on: e^-phase (1 + phase)
/// falls from 0 on, and below critical damping the oscillation stays under
/// e^-ζ·phase / √(1 - ζ²).
double distanceBound(double zeta, double phase)
{
    if (zeta >= 1.0)
        return springDistance(zeta, phase);
    return std::exp(-zeta * phase) / std::sqrt(1.0 - zeta * zeta);
}

/// The phase after which the distance stays below 0.001: the step after the
/// last one in 0 … 60 where it reaches 0.001. Past the phase where the
/// bound falls under that no step reaches it, so the walk ends there (with
/// room for rounding: the bound must be under 0.0009).
double settlePhase(int index)
{
    static std::array<double, dampingSteps> phases{};
    double& phase = phases[size_t(index)];
    if (phase > 0)
        return phase;
    const double zeta = dampingStep(index) / 1000.0;
    constexpr double step = 0.0005;
    double last = 0;
    for (double at = 0; at < 60.0 && distanceBound(zeta, at) >= 0.0009; at += step)
        if (std::abs(springDistance(zeta, at)) >= 0.001)
            last = at;
    phase = last + step;
    return phase;
}

template <int Index> qreal springEase(qreal progress)
{
    if (progress >= 1.0)
        return 1.0;
    return 1.0 - springDistance(dampingStep(Index) / 1000.0, settlePhase(Index) * progress);
}

template <size_t... Index> constexpr auto easeTable(std::index_sequence<Index...>)
{
    return std::array<QEasingCurve::EasingFunction, sizeof...(Index)>{&springEase<int(Index)>...};
}

constexpr auto easings = easeTable(std::make_index_sequence<dampingSteps>());

} // namespace detail_motion_curve

int Spring::durationMs() const
{
    using namespace detail_motion_curve;
    // ω = 2π / response, so the settle phase is reached after
    // phase / 2π responses (about 1.47 when critically damped).
    const double seconds = settlePhase(dampingIndex(dampingFraction)) / (2 * std::numbers::pi) * response;
    return int(std::lround(seconds * 1000));
}

QEasingCurve Spring::curve() const
{
    using namespace detail_motion_curve;
    QEasingCurve curve;
    curve.setCustomType(easings[size_t(dampingIndex(dampingFraction))]);
    return curve;
}

double Spring::position(double seconds) const
{
    using namespace detail_motion_curve;
    if (response <= 0)
        return 1.0;
    return 1.0
        - springDistance(dampingStep(dampingIndex(dampingFraction)) / 1000.0,
                         2 * std::numbers::pi / response * seconds);
}

const Curve& Motion::reduced()
{
    static const Curve curve = [] {
        QEasingCurve easing(QEasingCurve::BezierSpline);
        easing.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return Curve{reducedMs, easing};
    }();
    return curve;
}

Curve Motion::pick(const Spring& spring)
{
    if (ReduceMotion::isOn())
        return reduced();
    return {spring.durationMs(), spring.curve()};
}

QPropertyAnimation* motionAnimation(QObject* target, const QByteArray& property, const QVariant& value,
                                    const Spring& spring)
{
    // One animation per property: the newest value wins and starts from
    // where the running one stands.
    const QString name = QStringLiteral("motionAnimation:") + QString::fromLatin1(property);
    auto* animation = target->findChild<QPropertyAnimation*>(name, Qt::FindDirectChildrenOnly);
    if (!animation) {
        animation = new QPropertyAnimation(target, property, target);
        animation->setObjectName(name);
    }
    animation->stop();
    const Curve curve = Motion::pick(spring);
    animation->setStartValue(target->property(property.constData()));
    animation->setEndValue(value);
    animation->setDuration(curve.durationMs);
    animation->setEasingCurve(curve.curve);
    animation->start();
    return animation;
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
const QString gnomeGroup = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeKey = QStringLiteral("enable-animations");
const QString kdeGroup = QStringLiteral("org.kde.kdeglobals.KDE");
const QString kdeKey = QStringLiteral("AnimationDurationFactor");
} // namespace detail_motion

void ReduceMotion::followPortal()
{
    followPortal([] { return QDBusConnection::sessionBus(); });
}

void ReduceMotion::followPortal(const QDBusConnection& bus)
{
    followPortal([bus] { return bus; });
}

void ReduceMotion::followPortal(std::function<QDBusConnection()> bus)
{
    using namespace detail_motion;
    // Made here, on the thread that follows the portal, so the flag's object
    // lives there and the portal's answers are delivered to it there.
    ReduceMotion& self = instance();
    // A new source: what an earlier one said no longer counts.
    self.m_gnomeReduces = false;
    self.m_kdeReduces = false;
    self.m_gnomeHeard = false;
    self.m_kdeHeard = false;
    const quint64 source = ++self.m_source;
    // QtDBus matches the slot by its normalised signature (no blanks) and
    // only once the variant type is known to the meta-type system.
    qRegisterMetaType<QDBusVariant>();
    // Connecting to the session bus waits for the bus (and where no address
    // is set, for D-Bus starting one of its own), a quarter of a second and
    // more at a cold start: it runs on the pool, and the answers come back
    // queued. Until they do, the flag keeps its value.
    QThreadPool::globalInstance()->start([bus = std::move(bus), source] {
        QDBusConnection connection = bus();
        if (!connection.isConnected())
            return;
        static const char* const slot = SLOT(portalSettingChanged(QString, QString, QDBusVariant));
        connection.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), &instance(),
                           slot);
        // Both desktops' settings are asked; a portal answers an error for
        // the one it does not know, which leaves that one saying no.
        for (const auto& [group, key] : {std::pair{gnomeGroup, gnomeKey}, std::pair{kdeGroup, kdeKey}}) {
            QDBusMessage call =
                QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
            call << group << key;
            const QDBusMessage reply = connection.call(call, QDBus::Block, 2000);
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                continue;
            QMetaObject::invokeMethod(
                &instance(),
                [group = group, key = key, value = reply.arguments().first(), source] {
                    ReduceMotion& self = instance();
                    // A change the portal reported meanwhile is newer than
                    // this answer; an answer of an earlier source counts no
                    // more.
                    const bool heard = group == gnomeGroup ? self.m_gnomeHeard : self.m_kdeHeard;
                    if (source == self.m_source && !heard)
                        takePortalValue(group, key, value);
                },
                Qt::QueuedConnection);
        }
    });
}

void ReduceMotion::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    using namespace detail_motion;
    if (group == gnomeGroup && key == gnomeKey)
        m_gnomeHeard = true;
    else if (group == kdeGroup && key == kdeKey)
        m_kdeHeard = true;
    takePortalValue(group, key, value.variant());
}

void ReduceMotion::takePortalValue(const QString& group, const QString& key, QVariant value)
{
    using namespace detail_motion;
    // The portal wraps the value in one or two variants.
    for (int i = 0; i < 3 && value.userType() == qMetaTypeId<QDBusVariant>(); ++i)
        value = value.value<QDBusVariant>().variant();
    auto& self = instance();
    if (group == gnomeGroup && key == gnomeKey && value.typeId() == QMetaType::Bool)
        self.m_gnomeReduces = !value.toBool();
    else if (group == kdeGroup && key == kdeKey && value.canConvert<double>())
        self.m_kdeReduces = value.toDouble() == 0.0;
    else
        return;
    setOn(self.m_gnomeReduces || self.m_kdeReduces);
}

} // namespace quorvel
