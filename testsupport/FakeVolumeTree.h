#pragma once

// A fake of the system tables that platform/VolumeWatch and
// platform/VolumeIdentity read (mount table, udev links and database,
// sysfs, utab, fstab, device nodes), built in a folder of the test, with
// real mount-point folders below it.

#include "platform/VolumeIdentity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelvast::testsupport {

class FakeVolumeTree {
public:
    /// Builds the empty tree in `base` (an existing folder).
    explicit FakeVolumeTree(const QString& base);

    const platform::VolumeSources& sources() const { return m_sources; }

    /// sysfs device paths (below sys/devices) of the buses a disk hangs on.
    static QString usbBus(int bus = 2);
    static QString mmcBus();
    static QString sataBus();
    static QString nvmeBus();
    static QString virtioBus();
    const QString& base() const { return m_base; }

    /// A whole disk "sys/devices/<busPath>/block/<name>" with its
    /// "removable" attribute, linked from sys/block; with numbers it is a
    /// device of its own (a disk mounted without partitions, a loop device).
    void addDisk(const QString& name, const QString& busPath, bool removable, int major = -1, int minor = -1);
    /// A partition of a disk added before.
    void addPartition(const QString& disk, const QString& name, int major, int minor);
    /// A link of /dev/disk/by-uuid or by-label (the name as udev writes it).
    void addUuid(const QString& uuid, const QString& device);
    void addLabel(const QString& encodedLabel, const QString& device);
    /// udev's database entry of a device: "KEY=value" properties.
    void addUdev(int major, int minor, const QStringList& properties);
    /// A device node file with these bytes (an image for the label probe).
    void addDeviceNode(const QString& device, const QByteArray& bytes);

    /// base/media/u/<name>, created; the text is what the mount table holds.
    QString mountPoint(const QString& name) const;
    /// The mount point with blanks escaped as the mount table writes them.
    static QByteArray escaped(const QString& path);

    /// Replaces the mount table (written aside and renamed into place, as a
    /// folder watch sees it).
    void writeMountInfo(const QByteArray& text) const;
    void writeUtab(const QByteArray& text) const;
    void writeFstab(const QByteArray& text) const;

private:
    QString m_base;
    platform::VolumeSources m_sources;
};

} // namespace kelvast::testsupport
