#pragma once

// Listens for the launcher-entry signals on a test's own bus and keeps each
// one's properties, in order.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace kelvast::testing {

class LauncherListener : public QObject {
    Q_OBJECT
public:
    struct Update {
        QString appUri;
        QVariantMap properties;
    };

    /// Subscribes on `bus`; `isListening` tells whether that worked.
    explicit LauncherListener(const QDBusConnection& bus, QObject* parent = nullptr);
    bool isListening() const { return m_listening; }
    const QList<Update>& updates() const { return m_updates; }
    /// The updates that carry the key.
    QList<Update> with(const QString& key) const;
    void clear() { m_updates.clear(); }

public slots:
    void received(const QString& appUri, const QVariantMap& properties);

private:
    QDBusConnection m_bus;
    QList<Update> m_updates;
    bool m_listening = false;
};

} // namespace kelvast::testing
