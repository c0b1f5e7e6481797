#pragma once

// Keeps the computer from going to sleep while it is idle, for as long as a
// long piece of work runs (comparing or securing recordings). It asks
//   - systemd-logind on the system bus for an "idle" block lock (the lock
//     holds while the file descriptor it hands out stays open), and
//   - the desktop on the session bus to inhibit suspending: the desktop
//     portal, else GNOME's session manager, else the freedesktop power
//     manager (a portal backend that refuses answers with Response 2).
// The screen saver interface is not used: it would also keep the screen from
// locking. Nothing here blocks: the calls time out after two seconds, and
// when no service answers the work simply runs without a guard.

#include <QString>

#include <memory>

class QDBusConnection;

namespace kelvast::platform {

class SleepGuard {
public:
    /// Held while the work runs; the inhibitions end when the last copy
    /// goes (also those whose answer only arrives later).
    using Token = std::shared_ptr<void>;

    /// Asks on the system and session buses. Call on the GUI thread.
    static Token begin(const QString& reason);
    /// The same on given buses (tests use a bus of their own).
    static Token begin(const QString& reason, const QDBusConnection& system, const QDBusConnection& session);
};

} // namespace kelvast::platform
