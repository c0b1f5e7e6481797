#pragma once

// The desktop's notification service (org.freedesktop.Notifications on the
// session bus). A notice is known by its own identifier: a new notice with
// the identifier of one still shown replaces it (the server id of the shown
// one goes out as `replaces_id`), so each identifier holds at most one
// notice. The client keeps every shown notice by server id until the server
// reports it closed, so an answer (a button, a click, an activation token)
// can be read back to its notice. Answers reach only the process that
// posted: after a restart a click on an old notice does nothing.
//
// Notify calls go out one at a time, in order, so a replacement always
// knows the server id of the notice it replaces. Nothing here blocks the
// calling thread; every call is asynchronous and an error is dropped.

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QDBusConnection;
class QDBusPendingCallWatcher;

namespace kelvast::platform {

class Notifications : public QObject {
    Q_OBJECT
public:
    /// A button of a notice: its key (the answer names it) and its label.
    struct Action {
        QString key;
        QString label;
        bool operator==(const Action&) const = default;
    };

    /// What a shown notice holds.
    struct Notice {
        QString identifier;
        QString title;
        QString body;
        /// Empty: none.
        QString category;
        QMap<QString, QString> userInfo;
        bool operator==(const Notice&) const = default;
    };

    /// The key of a plain click on the notice.
    static inline const QString defaultAction = QStringLiteral("default");

    /// On the session bus.
    explicit Notifications(QObject* parent = nullptr);
    /// On a given bus (tests use a bus of their own).
    explicit Notifications(const QDBusConnection& bus, QObject* parent = nullptr);
    ~Notifications() override;

    /// The "desktop-entry" hint; the application's desktop file name unless set.
    QString desktopEntry() const;
    void setDesktopEntry(const QString& entry);

    /// Asks whether a notification service answers (GetCapabilities, whose
    /// answer is kept from the first success on); `answered` runs on this
    /// object's thread. Once a service has answered it counts as there until
    /// a call finds the bus without one.
    void probe(std::function<void(bool available)> answered);
    /// The last probe's answer; absent before the first.
    std::optional<bool> isAvailable() const { return m_available; }
    /// The service's capabilities as first read.
    QStringList capabilities() const { return m_capabilities; }

    /// Shows the notice with its buttons (`defaultAction` among them for a
    /// plain click). A server without "actions" gets only the plain click; a
    /// server with "body-markup" gets the body with &, < and > escaped.
    /// `sound` adds the "message-new-instant" sound.
    void show(const Notice& notice, const QList<Action>& actions, bool sound = false);
    /// Closes the notice shown under the identifier; nothing when none is.
    void close(const QString& identifier);

    /// The server id of the notice shown under the identifier.
    std::optional<uint> serverId(const QString& identifier) const;
    /// The notice the server knows by this id, until it reports it closed.
    std::optional<Notice> notice(uint serverId) const;

    /// Text with &, < and > written as entities.
    static QString escaped(const QString& text);

signals:
    /// The server took the notice under this id.
    void shown(uint serverId, const QString& identifier);
    /// A button or (with `defaultAction`) the notice itself was clicked.
    void actionInvoked(uint serverId, const QString& action);
    /// The server closed the notice; it is forgotten now.
    void closed(uint serverId, uint reason);
    /// The token that lets the answer bring a window forward; sent before
    /// the action it belongs to.
    void activationToken(uint serverId, const QString& token);

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);
    void onActivationToken(uint id, const QString& token);

private:
    struct Pending {
        Notice notice;
        QList<Action> actions;
        bool sound = false;
    };
    void sendNext();
    void forget(uint id);

    std::unique_ptr<QDBusConnection> m_bus;
    QString m_desktopEntry;
    std::optional<bool> m_available;
    bool m_capabilitiesRead = false;
    QStringList m_capabilities;
    std::deque<Pending> m_queue;
    bool m_sending = false;
    QMap<QString, uint> m_ids;
    QMap<uint, Notice> m_notices;
};

} // namespace kelvast::platform
