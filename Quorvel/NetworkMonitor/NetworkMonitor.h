#pragma once

// Whether the computer is online and whether the network costs by the byte,
// as the desktop's network information (NetworkManager) reports it. Reports
// are applied on the GUI thread, and `changed()` fires only when a flag
// really changed. Without a backend the network counts as online and not
// metered.

#include <QNetworkInformation>
#include <QObject>

namespace quorvel {

/// Where the monitor's reports come from: the desktop's network
/// information, or a stand-in of a test.
class NetworkSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// The desktop's network information; a source that never reports when
    /// no backend can be loaded.
    static NetworkSource* desktop(QObject* parent = nullptr);

signals:
    /// One report of the current network; may come from any thread.
    void reported(QNetworkInformation::Reachability reachability, bool metered);
};

class NetworkMonitor : public QObject {
    Q_OBJECT
public:
    /// Follows the desktop's network information.
    explicit NetworkMonitor(QObject* parent = nullptr);
    /// Follows `source`, which becomes the monitor's child.
    explicit NetworkMonitor(NetworkSource* source, QObject* parent = nullptr);

    bool isOnline() const { return m_online; }
    /// A metered network.
    bool isExpensive() const { return m_expensive; }
    /// A network in a low-data mode; the desktop reports none, so never.
    bool isConstrained() const { return m_constrained; }

    /// Stores the three flags; `changed()` once when any of them differs.
    void apply(bool online, bool expensive, bool constrained);

signals:
    void changed();

private:
    void report(QNetworkInformation::Reachability reachability, bool metered);

    bool m_online = true;
    bool m_expensive = false;
    bool m_constrained = false;
};

} // namespace quorvel
