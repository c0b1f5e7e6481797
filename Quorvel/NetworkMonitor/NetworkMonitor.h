#pragma once

// Whether the computer is online and whether the network costs by the byte,
// as the desktop's network information reports it. Without a backend the
// network counts as online and not metered. Tests set the values directly.

#include <QObject>

namespace quorvel {

class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    /// Follows the desktop's network information when `follow` is set.
    explicit NetworkMonitor(bool follow = true, QObject* parent = nullptr);

    bool isOnline() const { return m_online; }
    /// A metered network.
    bool isExpensive() const { return m_expensive; }
    /// A network in a low-data mode; the desktop reports none, so never.
    bool isConstrained() const { return m_constrained; }

    void set(bool online, bool expensive, bool constrained);

signals:
    void changed();

private:
    bool m_online = true;
    bool m_expensive = false;
    bool m_constrained = false;
};

} // namespace quorvel
