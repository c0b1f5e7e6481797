#pragma once

// The shared motion constants and the one process-wide reduce-motion flag.
// A spring is given by its response (seconds) and damping fraction; in Qt
// it runs as an eased animation of about the response's length. While
// reduce motion is on, `Motion::animationFor` gives the 0.2 s ease-in-out
// that replaces every spring (callers that must ignore the setting use the
// spring directly).

#include <QEasingCurve>
#include <QObject>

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
    /// Reads org.freedesktop.portal.Settings "enable-animations" once.
    static void followPortal();

signals:
    void changed(bool on);

private:
    ReduceMotion() = default;
    bool m_on = false;
};

} // namespace quorvel
