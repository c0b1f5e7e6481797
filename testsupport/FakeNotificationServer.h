#pragma once

// A notification service (org.freedesktop.Notifications) for tests, put on a
// private bus: it records every Notify and CloseNotification, hands out
// server ids from 1 up (or the replaced id), keeps the notices it shows, and
// sends the service's signals when a test asks (a button, a click, closing).

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kelvast::testing {

class FakeNotificationServer : public QDBusVirtualObject {
public:
    struct Notify {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        /// The id the server answered.
        uint id = 0;
    };

    explicit FakeNotificationServer(QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body"),
                                                                QStringLiteral("body-markup")});

    /// Registers the object and the service name on the connection.
    bool offer(QDBusConnection connection);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    /// Sends ActivationToken (when given) and ActionInvoked for the notice.
    void invoke(uint id, const QString& action, const QString& token = {});
    /// Sends NotificationClosed (2: dismissed by the user) and forgets it.
    void dismiss(uint id, uint reason = 2);

    QStringList capabilities;
    QList<Notify> notified;
    QList<uint> closeRequests;
    /// The notices on screen now, by id (the last Notify of each).
    QMap<uint, Notify> showing;
    /// How often GetCapabilities was asked.
    int capabilityReads = 0;

private:
    QDBusConnection m_connection{QString()};
    uint m_nextId = 1;
};

} // namespace kelvast::testing
