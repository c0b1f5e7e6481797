#pragma once

// The shared motion constants and the one process-wide reduce-motion flag.
// A spring is given by its response (seconds) and damping fraction. Qt has
// no springs: each runs as the damped oscillator with ω = 2π / response,
// written as an easing function of normalised time, and lasts until its
// distance to the target stays below 0.001. While reduce motion is on,
// `Motion::pick` gives `Motion::reduced`, the 0.2 s ease-in-out that replaces
// every spring (callers that must ignore the setting use the spring directly).

#include <QByteArray>
#include <QEasingCurve>
#include <QObject>
#include <QVariant>

#include <functional>

class QPropertyAnimation;
class QVariantAnimation;

class QDBusConnection;
class QDBusVariant;

namespace quorvel {

struct Spring {
    double response = 0.32;
    double dampingFraction = 0.9;

    /// Time after which the spring stays within 0.001 of its target.
    int durationMs() const;
    /// The spring's motion over `durationMs`, as an easing curve.
    QEasingCurve curve() const;
    /// Position of the spring (0 → 1) at `seconds` after its start.
    double position(double seconds) const;
    bool operator==(const Spring&) const = default;
};

struct Curve {
    int durationMs = 200;
    QEasingCurve curve;
};

namespace Motion {
/// Hover and press of controls, small state changes: response 0.18 s, damping 1.
inline constexpr Spring quick{0.18, 1.0};
/// Panels, banners, the standard spring: response 0.32 s, damping 0.9.
inline constexpr Spring gentle{0.32, 0.9};
/// Navigation and step changes: response 0.38 s, damping 1.
inline constexpr Spring smooth{0.38, 1.0};
/// A step change of an adventure's page: the smooth spring.
inline constexpr Spring stage = smooth;
/// Duration of the ease-in-out that replaces any spring under reduce motion.
inline constexpr int reducedMs = 200;
/// The 0.2 s ease-in-out (Bézier 0.42, 0, 0.58, 1) used under reduce motion.
const Curve& reduced();

/// The spring as a curve, or `reduced()` while reduce motion is on.
Curve pick(const Spring& spring);
/// Runs `animation` from `from` to `to` along `curve`, stopping whatever it
/// ran before.
void run(QVariantAnimation& animation, const Curve& curve, const QVariant& from = 0.0, const QVariant& to = 1.0);
} // namespace Motion

/// Animates `property` of `target` to `value` with `spring` (through
/// `Motion::pick`, so `reduced()` under reduce motion, never no animation).
/// The animation belongs to the target; a newer value for the same property
/// replaces a running animation, starting from where it stands.
QPropertyAnimation* motionAnimation(QObject* target, const QByteArray& property, const QVariant& value,
                                    const Spring& spring);

/// The process-wide reduce-motion setting. Every reduce-motion read of the
/// application asks `isOn()`. On Linux it follows the desktop portal's
/// animation setting (`followPortal()` at start); off when no portal answers.
class ReduceMotion : public QObject {
    Q_OBJECT
public:
    static ReduceMotion& instance();
    static bool isOn();
    static void setOn(bool on);
    /// Follows the desktop portal's animation settings on the session bus
    /// (or on `bus`, or on the bus `connect` gives): GNOME's
    /// "enable-animations" false or KDE's "AnimationDurationFactor" 0 switch
    /// the flag on. The bus is connected and asked on the shared pool, never
    /// on the calling thread, so the start waits neither for the bus nor for
    /// the portal; the answers and every later change the portal reports
    /// arrive queued on the calling thread (which must be the GUI thread).
    /// Until then, and without a portal, the flag stays as it is (off).
    static void followPortal();
    static void followPortal(const QDBusConnection& bus);
    static void followPortal(std::function<QDBusConnection()> connect);

signals:
    void changed(bool on);

public slots:
    /// The portal's change signal (QtDBus delivers only to public slots).
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    ReduceMotion() = default;
    /// Takes a portal value (perhaps wrapped in variants) for one key.
    static void takePortalValue(const QString& group, const QString& key, QVariant value);
    bool m_on = false;
    /// What each desktop's setting says (a setting not heard of says no).
    bool m_gnomeReduces = false;
    bool m_kdeReduces = false;
    /// The portal reported a change of the setting: an answer to the first
    /// read that arrives later is older.
    bool m_gnomeHeard = false;
    bool m_kdeHeard = false;
    /// Counts the sources followed; answers of an earlier one are dropped.
    quint64 m_source = 0;
};

} // namespace quorvel
