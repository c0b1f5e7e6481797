#pragma once

// udisks (org.freedesktop.UDisks2) for tests, put on a private bus: block
// device objects with the properties a disk's identity is read from
// (Device, DeviceNumber, IdUUID), found by their path or through the object
// manager as udisks answers them. It can also take every call and never
// answer, as a service that hangs.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelvast::testing {

class FakeUdisks : public QDBusVirtualObject {
public:
    struct Block {
        /// The object's name below ".../block_devices/" ("sdb1", "dm_2d0").
        QString objectName;
        /// The device node ("/dev/sdb1").
        QString device;
        /// The kernel's device number (`makedev`).
        quint64 deviceNumber = 0;
        QString uuid;
    };

    /// Registers the objects and the service name on the connection.
    bool offer(QDBusConnection connection);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    QList<Block> blocks;
    /// False: every call is taken and never answered.
    bool answers = true;
    /// The calls received, as "<path> <member>".
    QStringList calls;
};

} // namespace kelvast::testing
