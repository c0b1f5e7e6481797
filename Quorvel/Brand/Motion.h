#pragma once

// The shared motion constants and the one process-wide reduce-motion flag.
// A spring is given by its response (seconds) and damping fraction; in Qt
// it runs as an eased animation of about the response's length. While
// reduce motion is on, `Motion::animationFor` gives the 0.2 s ease-in-out
// that replaces every spring (callers that must ignore the setting use the
// spring directly).

#include <QEasingCurve>
#include <QObject>
#include <QVariant>

class QVariantAnimation;

class QDBusConnection;
class QDBusVariant;

namespace quorvel {

struct Spring {
    double response = 0.32;
    double dampingFraction = 0.9;

    /// Length of the Qt animation that stands for the spring.
    int durationMs() const;
    QEasingCurve curve() const;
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
/// Duration of the ease-in-out that replaces any spring under reduce motion.
inline constexpr int reducedMs = 200;

/// The spring, or the 0.2 s ease-in-out while reduce motion is on.
Curve animationFor(const Spring& spring);
/// Runs `animation` from `from` to `to` along `curve`, stopping whatever it
/// ran before.
void run(QVariantAnimation& animation, const Curve& curve, const QVariant& from = 0.0, const QVariant& to = 1.0);
} // namespace Motion

/// The process-wide reduce-motion setting. Every reduce-motion read of the
/// application asks `isOn()`. On Linux it follows the desktop portal's
/// animation setting (`followPortal()` at start); off when no portal answers.
class ReduceMotion : public QObject {
    Q_OBJECT
public:
    static ReduceMotion& instance();
    static bool isOn();
    static void setOn(bool on);
    /// Follows the desktop portal's "enable-animations" setting on the
    /// session bus (or on `bus`): asks for it without waiting, so the start
    /// never blocks on the bus, and takes every later change the portal
    /// reports. Without a portal the flag stays as it is (off).
    static void followPortal();
    static void followPortal(const QDBusConnection& bus);

signals:
    void changed(bool on);

public slots:
    /// The portal's change signal (QtDBus delivers only to public slots).
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    ReduceMotion() = default;
    /// Takes a portal value (a boolean, perhaps wrapped in variants).
    static void takePortalValue(QVariant value);
    bool m_on = false;
};

} // namespace quorvel
