/*
 * Looks up a block device's file system UUID over D-Bus, first by the object path made from its
 * name, then by searching all udisks objects for its device number. Both questions share one
 * deadline, so the second gets only the time the first left over. A bus that cannot be reached or
 * gives no answer is noted in a process-wide table, which is checked before any connection is
 * made. That table and the default bus sit behind one mutex, which is held only for the table or
 * default bus access and not during a D-Bus call.
 */
#include "platform/UdisksBlocks.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDeadlineTimer>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QVariantMap>

#include <algorithm>
#include <optional>

#include <sys/sysmacros.h>

namespace kelvast::platform {

namespace detail_udisksblocks {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
const QString rootPath = QStringLiteral("/org/freedesktop/UDisks2");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");

/// How long a bus on which udisks did not answer is not asked again.
constexpr int absentMilliseconds = 60 * 1000;

// The mutex guards both other fields. Expired entries stay in the hash until the same key is
// written again, so an entry's presence alone does not mean the bus is absent.
struct State {
    QMutex mutex;
    UdisksBus defaultBus;
    /// Until when each bus (by `keyOf`) is not asked again.
    QHash<QString, QDeadlineTimer> absentUntil;
};

State& state()
{
    static State shared;
    return shared;
}

QString keyOf(const UdisksBus& bus)
{
    // The timeout is not part of the key: two values with the same address but different timeouts
    // share one absence entry.
    return bus.kind == UdisksBus::Kind::system ? QStringLiteral("system") : QStringLiteral("at ") + bus.address;
}

QString connectionName(const UdisksBus& bus)
{
    // Qt keeps connections by name, so having the address in the name gives each bus its own, and
    // a later question on that bus reuses it.
    return QStringLiteral("kelvast-udisks ") + bus.address;
}

bool askedLately(const QString& key)
{
    State& shared = state();
    const QMutexLocker lock(&shared.mutex);
    const auto found = shared.absentUntil.constFind(key);
    // The iterator points into the shared hash, so it must be read before the lock goes.
    return found != shared.absentUntil.constEnd() && !found->hasExpired();
}

void rememberAbsent(const UdisksBus& bus)
{
    State& shared = state();
    const QMutexLocker lock(&shared.mutex);
    shared.absentUntil.insert(keyOf(bus), QDeadlineTimer(absentMilliseconds));
}

std::optional<QDBusConnection> connectionOf(const UdisksBus& bus)
{
    // Without the application object Qt makes no bus connection that lasts.
    if (!QCoreApplication::instance())
        return std::nullopt;
    if (bus.kind == UdisksBus::Kind::system) {
        QDBusConnection system = QDBusConnection::systemBus();
        if (!system.isConnected())
            return std::nullopt;
        return system;
    }
    QDBusConnection connection = QDBusConnection::connectToBus(bus.address, connectionName(bus));
    if (!connection.isConnected()) {
        // Asked again later: a new connection, not this broken one.
        QDBusConnection::disconnectFromBus(connectionName(bus));
        return std::nullopt;
    }
    return connection;
}

/// True for a reply that says nobody answered: no udisks on the bus, no
/// answer in time, the bus gone.
bool noAnswer(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return false;
    if (reply.type() != QDBusMessage::ErrorMessage)
        return true;
    // Other errors, such as an unknown object, show that the service did answer. They do not mark
    // the bus absent, and the caller goes on to the search by number.
    const QString error = reply.errorName();
    for (const char* name : {"ServiceUnknown", "NameHasNoOwner", "NoReply", "Timeout", "TimedOut", "Disconnected",
                             "NoServer", "NoNetwork"}) {
        if (error == QLatin1String("org.freedesktop.DBus.Error.") + QLatin1String(name))
            return true;
    }
    return false;
}

QDBusMessage ask(const QDBusConnection& connection, const QString& path, const QString& interface,
                 const QString& member, const QVariantList& arguments, const QDeadlineTimer& deadline)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, member);
    call.setArguments(arguments);
    // A program that merely asks never starts the disk service.
    call.setAutoStartService(false);
    // Takes what is left of the shared budget: with 250 ms and 90 ms spent, this call waits at
    // most 160 ms. The lower bound of 1 matters because QtDBus reads -1 as its own, much longer
    // default timeout.
    const int wait = int(std::clamp<qint64>(deadline.remainingTime(), 1, 60 * 1000));
    return connection.call(call, QDBus::Block, wait);
}

/// The UUID of a Block interface's properties when they are of the device
/// `number`.
std::optional<QString> uuidOfDevice(const QVariantMap& block, quint64 number)
{
    // Stays false when the property is missing or not a number, so a failed conversion to 0 is not
    // taken for a device number.
    bool known = false;
    const quint64 device = block.value(QStringLiteral("DeviceNumber")).toULongLong(&known);
    if (!known || device != number)
        return std::nullopt;
    // An empty string here means the device matched but has no UUID, which ends the search; only
    // nullopt lets the caller look further.
    return block.value(QStringLiteral("IdUUID")).toString();
}

} // namespace detail_udisksblocks

void setDefaultUdisksBus(const UdisksBus& bus)
{
    detail_udisksblocks::State& shared = detail_udisksblocks::state();
    const QMutexLocker lock(&shared.mutex);
    shared.defaultBus = bus;
}

UdisksBus defaultUdisksBus()
{
    detail_udisksblocks::State& shared = detail_udisksblocks::state();
    const QMutexLocker lock(&shared.mutex);
    return shared.defaultBus;
}

QString udisksObjectName(const QString& deviceName)
{
    QString name;
    for (const char c : deviceName.toUtf8()) {
        // Only ASCII letters and digits pass, so an underscore is escaped too: "a_b" becomes
        // "a_5fb".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            name += QLatin1Char(c);
        else
            name += QStringLiteral("_%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
    }
    return name;
}

QString udisksFileSystemUuid(int major, int minor, const QString& deviceName, const UdisksBus& bus)
{
    using namespace detail_udisksblocks;
    // Linux uses major 0 for file systems without a block device of their own, so there is nothing
    // to ask about.
    if (bus.kind == UdisksBus::Kind::none || major <= 0 || minor < 0)
        return {};
    if (askedLately(keyOf(bus)))
        return {};
    const std::optional<QDBusConnection> connection = connectionOf(bus);
    if (!connection) {
        rememberAbsent(bus);
        return {};
    }
    const QDeadlineTimer deadline(std::max(1, bus.timeoutMilliseconds));
    // Packs the pair into one number to compare with DeviceNumber: 8 and 1 give 2049.
    const quint64 number = quint64(::makedev(unsigned(major), unsigned(minor)));
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    // udisks names a block device's object after its device node.
    if (!deviceName.isEmpty()) {
        const QDBusMessage reply =
            ask(*connection, rootPath + QStringLiteral("/block_devices/") + udisksObjectName(deviceName), properties,
                QStringLiteral("GetAll"), {blockInterface}, deadline);
        if (noAnswer(reply)) {
            rememberAbsent(bus);
            return {};
        }
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            if (const auto uuid = uuidOfDevice(qdbus_cast<QVariantMap>(reply.arguments().constFirst()), number))
                return *uuid;
        }
    }
    // Another name, or an object of another device under that name: the
    // one with this device number.
    const QDBusMessage reply = ask(*connection, rootPath, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                   QStringLiteral("GetManagedObjects"), {}, deadline);
    if (noAnswer(reply)) {
        rememberAbsent(bus);
        return {};
    }
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    using Interfaces = QMap<QString, QVariantMap>;
    // The reply nests three levels: object path, interface name, then property name with its
    // value.
    const auto objects = qdbus_cast<QMap<QDBusObjectPath, Interfaces>>(reply.arguments().constFirst());
    for (const Interfaces& interfaces : objects) {
        const auto block = interfaces.constFind(blockInterface);
        if (block == interfaces.constEnd())
            continue;
        if (const auto uuid = uuidOfDevice(*block, number))
            return *uuid;
    }
    return {};
}

} // namespace kelvast::platform
