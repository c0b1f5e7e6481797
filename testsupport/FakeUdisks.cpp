#include "testsupport/FakeUdisks.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QMap>
#include <QVariantMap>

namespace kelvast::testing {

namespace detail_fakeudisks {

const QString root = QStringLiteral("/org/freedesktop/UDisks2");
const QString blockPrefix = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

QVariantMap propertiesOf(const FakeUdisks::Block& block)
{
    QByteArray device = block.device.toUtf8();
    device.append('\0'); // udisks' byte strings end with a zero
    return {{QStringLiteral("Device"), device},
            {QStringLiteral("DeviceNumber"), QVariant::fromValue<qulonglong>(block.deviceNumber)},
            {QStringLiteral("IdUUID"), block.uuid},
            {QStringLiteral("IdUsage"), QStringLiteral("filesystem")}};
}

} // namespace detail_fakeudisks

bool FakeUdisks::offer(QDBusConnection connection)
{
    qDBusRegisterMetaType<detail_fakeudisks::Interfaces>();
    qDBusRegisterMetaType<detail_fakeudisks::ManagedObjects>();
    return connection.registerVirtualObject(detail_fakeudisks::root, this, QDBusConnection::SubPath)
        && connection.registerService(QStringLiteral("org.freedesktop.UDisks2"));
}

QString FakeUdisks::introspect(const QString&) const
{
    return {};
}

bool FakeUdisks::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    using namespace detail_fakeudisks;
    calls << message.path() + QLatin1Char(' ') + message.member();
    if (!answers)
        return true;
    const QList<QVariant> args = message.arguments();
    if (message.path() == root && message.member() == QLatin1String("GetManagedObjects")) {
        ManagedObjects objects;
        for (const Block& block : std::as_const(blocks))
            objects.insert(QDBusObjectPath(blockPrefix + block.objectName), {{blockInterface, propertiesOf(block)}});
        connection.send(message.createReply(QVariant::fromValue(objects)));
        return true;
    }
    if (message.path().startsWith(blockPrefix) && message.member() == QLatin1String("GetAll")) {
        for (const Block& block : std::as_const(blocks)) {
            if (message.path() != blockPrefix + block.objectName)
                continue;
            const QVariantMap properties =
                args.value(0).toString() == blockInterface ? propertiesOf(block) : QVariantMap{};
            connection.send(message.createReply(QVariant(properties)));
            return true;
        }
    }
    connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                             QStringLiteral("No such object: ") + message.path()));
    return true;
}

} // namespace kelvast::testing
