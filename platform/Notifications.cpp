/*
 * Queues notices and sends them to the notification service one call at a time, keeping two maps
 * in step: identifier to server id, and server id to notice. show() queues and sendNext() starts a
 * call, whose reply handler records the id and calls sendNext() again. The service's signals
 * arrive in three slots that drop ids absent from the notice map. probe() reads the capabilities
 * by which sendNext() shapes buttons and body, so a notice sent before the first successful probe
 * goes out in its plainest form.
 */
#include "platform/Notifications.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QVariantMap>

namespace kelvast::platform {

namespace detail_notifications {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
/// A call the service does not answer within this time counts as failed.
constexpr int callTimeoutMs = 5000;

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

/// The errors that say no service answers on the bus.
bool meansNoService(const QDBusError& error)
{
    // Silence counts as absence too, hence the timeout codes. Other errors come from a bus or
    // service that did answer, and sendNext() then leaves the availability as it was.
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return true;
    default:
        return false;
    }
}

} // namespace detail_notifications

Notifications::Notifications(QObject* parent) : Notifications(QDBusConnection::sessionBus(), parent)
{}

Notifications::Notifications(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(std::make_unique<QDBusConnection>(bus))
{
    using namespace detail_notifications;
    // These connections go by text: the SLOT signatures must match the slots' declarations and the
    // arguments the signals carry, so change them together.
    m_bus->connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                   SLOT(onActionInvoked(uint, QString)));
    m_bus->connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                   SLOT(onNotificationClosed(uint, uint)));
    m_bus->connect(service, path, interface, QStringLiteral("ActivationToken"), this,
                   SLOT(onActivationToken(uint, QString)));
}

// Defined here, where QDBusConnection is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
Notifications::~Notifications() = default;

QString Notifications::desktopEntry() const
{
    return m_desktopEntry.isEmpty() ? QGuiApplication::desktopFileName() : m_desktopEntry;
}

void Notifications::setDesktopEntry(const QString& entry)
{
    m_desktopEntry = entry;
}

void Notifications::probe(std::function<void(bool available)> answered)
{
    using namespace detail_notifications;
    if (m_capabilitiesRead && m_available.value_or(false)) {
        // Queued even though the answer is known, so the callback does not run inside probe()
        // before the caller has finished its own setup.
        QMetaObject::invokeMethod(
            this, [answered = std::move(answered)] { answered(true); }, Qt::QueuedConnection);
        return;
    }
    if (!m_bus->isConnected()) {
        m_available = false;
        QMetaObject::invokeMethod(
            this, [answered = std::move(answered)] { answered(false); }, Qt::QueuedConnection);
        return;
    }
    auto* watcher =
        new QDBusPendingCallWatcher(m_bus->asyncCall(call(QStringLiteral("GetCapabilities")), callTimeoutMs), this);
    // With this object as the context, the callback is dropped if the object is destroyed before
    // the reply comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, answered = std::move(answered)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<QStringList> reply = *done;
                if (reply.isError()) {
                    m_available = false;
                } else {
                    m_available = true;
                    // Two probes may be under way at once; the first success fills the list and
                    // later ones leave it alone.
                    if (!m_capabilitiesRead) {
                        m_capabilities = reply.value();
                        m_capabilitiesRead = true;
                    }
                }
                answered(*m_available);
            });
}

void Notifications::show(const Notice& notice, const QList<Action>& actions, bool sound)
{
    m_queue.push_back(Pending{notice, actions, sound});
    sendNext();
}

void Notifications::sendNext()
{
    using namespace detail_notifications;
    // One call at a time: while a reply is pending this returns, and the reply handler calls again
    // for the next notice.
    if (m_sending || m_queue.empty())
        return;
    const Pending next = m_queue.front();
    m_queue.pop_front();
    // Without a bus the notice just taken is dropped. The next one is tried from the event loop,
    // so a long queue drains without deep recursion.
    if (!m_bus->isConnected()) {
        m_available = false;
        QMetaObject::invokeMethod(this, &Notifications::sendNext, Qt::QueuedConnection);
        return;
    }
    // The capability list is empty until a probe succeeds, so both flags are then false: only the
    // plain click is offered and the body goes out as given.
    const bool withActions = m_capabilities.contains(QStringLiteral("actions"));
    const bool markup = m_capabilities.contains(QStringLiteral("body-markup"));
    QStringList actionList;
    for (const Action& action : next.actions) {
        if (!withActions && action.key != defaultAction)
            continue;
        // The service expects one flat list in which keys and labels alternate.
        actionList << action.key << action.label;
    }
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), desktopEntry());
    if (next.sound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    // Looked up at sending time, not in show(): if "a" is queued twice and the first is given id
    // 7, the second goes out replacing 7. An unknown identifier yields 0, which asks for a new
    // notice.
    const uint replaces = m_ids.value(next.notice.identifier, 0);
    QDBusMessage message = call(QStringLiteral("Notify"));
    // Order and argument types follow the Notify signature, so the unsigned id and the signed
    // timeout must keep their types. The empty string is the icon, and -1 leaves the expiry to the
    // server.
    message << QStringLiteral("Quorvel") << replaces << QString() << next.notice.title
            << (markup ? escaped(next.notice.body) : next.notice.body) << actionList << hints << int(-1);
    m_sending = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(message, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, next, replaces](QDBusPendingCallWatcher* done) {
        done->deleteLater();
        m_sending = false;
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError()) {
            if (meansNoService(reply.error()))
                m_available = false;
        } else {
            // The server may answer with another id than the one to be replaced. If 7 was to be
            // replaced and 9 comes back, the entry for 7 goes and the identifier points to 9.
            const uint id = reply.value();
            if (replaces != 0 && replaces != id)
                m_notices.remove(replaces);
            // A server id that named another notice before now names this one.
            const QString previous = m_notices.value(id).identifier;
            if (!previous.isEmpty() && previous != next.notice.identifier)
                m_ids.remove(previous);
            m_ids.insert(next.notice.identifier, id);
            m_notices.insert(id, next.notice);
            emit shown(id, next.notice.identifier);
        }
        // Reached after an error as well, so one failed notice does not hold up those behind it.
        sendNext();
    });
}

void Notifications::close(const QString& identifier)
{
    using namespace detail_notifications;
    const auto id = serverId(identifier);
    if (!id || !m_bus->isConnected())
        return;
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << *id;
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(message, callTimeoutMs), this);
    // The reply is not looked at; the watcher is its own context here and only deletes itself. As
    // the notice is forgotten right away, a later report from the server finds no entry and
    // closed() is not emitted.
    connect(watcher, &QDBusPendingCallWatcher::finished, watcher, &QObject::deleteLater);
    // Closed is closed, whether or not the server reports it.
    forget(*id);
}

std::optional<uint> Notifications::serverId(const QString& identifier) const
{
    const auto found = m_ids.constFind(identifier);
    if (found == m_ids.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<Notifications::Notice> Notifications::notice(uint serverId) const
{
    const auto found = m_notices.constFind(serverId);
    if (found == m_notices.constEnd())
        return std::nullopt;
    return *found;
}

// A single pass over the input keeps the ampersands written here from being escaped a second time,
// as chained replacements could do.
QString Notifications::escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

void Notifications::forget(uint id)
{
    const auto found = m_notices.constFind(id);
    if (found == m_notices.constEnd())
        return;
    // Copied before the erase, which destroys the notice that holds it. The identifier's entry is
    // removed only while it still points to this id, so a newer notice under the same identifier
    // keeps its mapping.
    const QString identifier = found->identifier;
    m_notices.erase(found);
    if (m_ids.value(identifier) == id)
        m_ids.remove(identifier);
}

void Notifications::onActionInvoked(uint id, const QString& action)
{
    // The server tells every client; only our own notices count.
    if (m_notices.contains(id))
        emit actionInvoked(id, action);
}

void Notifications::onNotificationClosed(uint id, uint reason)
{
    if (!m_notices.contains(id))
        return;
    // Forgotten before the signal, so a directly connected receiver already finds no notice under
    // this id and must have kept whatever it needs from it.
    forget(id);
    emit closed(id, reason);
}

void Notifications::onActivationToken(uint id, const QString& token)
{
    if (m_notices.contains(id))
        emit activationToken(id, token);
}

} // namespace kelvast::platform
