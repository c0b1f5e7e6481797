#pragma once

// A D-Bus daemon of the test's own, never the session bus of the machine:
// tests put fake desktop services on it and point the code under test at it.

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace kelvast::testing {

class PrivateBus {
public:
    /// Starts `dbus-daemon --session` and waits for its address.
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    /// Whether the daemon runs (tests skip when the machine has none).
    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    /// A new connection to the bus under the given connection name.
    QDBusConnection connect(const QString& name) const;

private:
    QProcess m_daemon;
    QString m_address;
    mutable QStringList m_connections;
};

} // namespace kelvast::testing
