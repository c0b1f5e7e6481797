#include "testsupport/FakeNotificationServer.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>

namespace kelvast::testing {

namespace detail_fakenotificationserver {

const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

} // namespace detail_fakenotificationserver

FakeNotificationServer::FakeNotificationServer(QStringList capabilities) : capabilities(std::move(capabilities))
{}

bool FakeNotificationServer::offer(QDBusConnection connection)
{
    m_connection = connection;
    return connection.registerVirtualObject(detail_fakenotificationserver::path, this)
        && connection.registerService(detail_fakenotificationserver::interface);
}

QString FakeNotificationServer::introspect(const QString&) const
{
    return {};
}

bool FakeNotificationServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QList<QVariant> args = message.arguments();
    if (message.member() == QLatin1String("GetCapabilities")) {
        ++capabilityReads;
        connection.send(message.createReply(QVariant(capabilities)));
        return true;
    }
    if (message.member() == QLatin1String("Notify") && args.size() == 8) {
        Notify call;
        call.appName = args.at(0).toString();
        call.replacesId = args.at(1).toUInt();
        call.icon = args.at(2).toString();
        call.summary = args.at(3).toString();
        call.body = args.at(4).toString();
        call.actions = args.at(5).toStringList();
        call.hints = qdbus_cast<QVariantMap>(args.at(6));
        call.timeout = args.at(7).toInt();
        call.id = call.replacesId != 0 && showing.contains(call.replacesId) ? call.replacesId : m_nextId++;
        notified.append(call);
        showing.insert(call.id, call);
        connection.send(message.createReply(QVariant(call.id)));
        return true;
    }
    if (message.member() == QLatin1String("CloseNotification") && args.size() == 1) {
        const uint id = args.at(0).toUInt();
        closeRequests.append(id);
        connection.send(message.createReply());
        if (showing.contains(id))
            dismiss(id, 3);
        return true;
    }
    return false;
}

void FakeNotificationServer::invoke(uint id, const QString& action, const QString& token)
{
    using namespace detail_fakenotificationserver;
    if (!token.isEmpty()) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("ActivationToken"));
        signal << id << token;
        m_connection.send(signal);
    }
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("ActionInvoked"));
    signal << id << action;
    m_connection.send(signal);
}

void FakeNotificationServer::dismiss(uint id, uint reason)
{
    using namespace detail_fakenotificationserver;
    showing.remove(id);
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("NotificationClosed"));
    signal << id << reason;
    m_connection.send(signal);
}

} // namespace kelvast::testing
