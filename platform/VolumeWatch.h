#pragma once

// The mounted volumes a user plugs in, and a watch that tells when the mount
// table changes.
//
// `mountedVolumes` lists the disks and cards of the mount table with the
// values a volume list shows: name, the four kinds (root file system,
// internal, removable, ejectable), capacity and UUID. It reads the kernel's
// tables, never a daemon:
// - /proc/self/mountinfo: a volume is the first mount of a block device
//   (in the table's order) that mounts the filesystem's root ("/" in the
//   root field; a bind mount of a subfolder is not a volume). Pseudo,
//   network and FUSE filesystems are never listed and never measured (a
//   dead network mount would hang the caller), except FUSE over a block
//   device ("fuseblk": exFAT, NTFS), which is a disk like any other.
// - Only the user's own mounts: below /media or /run/media only the
//   user's folder ("/media/<user>/…"), elsewhere a mount whose top folder
//   belongs to the user or to root; never another user's.
// - Hidden volumes are skipped: "x-gvfs-hide" among the options of the
//   mount (the kernel's, /run/mount/utab or /etc/fstab), or udev's
//   "UDISKS_IGNORE=1".
// - sysfs: the disk's "removable" attribute; ejectable when the device hangs
//   off USB, an MMC/SD host or FireWire, or is a loop device mounted below
//   /media or /run/media (a mounted disk image); internal otherwise.
// - Name: the filesystem label (udev's by-label link, udev's database, else
//   libblkid where the device node can be read); none when the filesystem
//   has no label.
// - UUID: the one of platform/VolumeIdentity, so every caller compares the
//   same text.
// - Capacity: statvfs of the mount point.
//
// `VolumeWatch` polls /proc/self/mountinfo for POLLPRI (the kernel's mount
// change notification) through a QSocketNotifier on the thread it lives on.

#include "platform/VolumeIdentity.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QFileSystemWatcher;
class QSocketNotifier;

namespace kelvast::platform {

/// What the system tells of one mounted volume. A value the system does
/// not give is absent.
struct VolumeValues {
    /// The mount point as the mount table lists it.
    QString mountPoint;
    std::optional<QString> name;
    std::optional<bool> isInternal;
    std::optional<bool> isRootFileSystem;
    std::optional<bool> isRemovable;
    std::optional<bool> isEjectable;
    std::optional<qint64> totalBytes;
    std::optional<qint64> availableBytes;
    std::optional<QString> uuid;

    bool operator==(const VolumeValues&) const = default;
};

/// One listed mount with why it is there.
struct VolumeCandidate {
    MountEntry mount;
    /// The kernel's name of its block device ("sdb1", "mmcblk0p1").
    QString device;
};

/// The block-device mounts that may be user volumes, in the table's order
/// (first mount of each device, filesystem root only, not hidden, no
/// pseudo, network or FUSE filesystem but FUSE over a block device, only
/// the user's own). Absent when the mount table cannot
/// be read.
std::optional<std::vector<VolumeCandidate>> volumeCandidates(const VolumeSources& sources = {});

/// The values of one candidate. Absent when the mount point cannot be
/// measured (statvfs fails: gone, or not ours to enter).
std::optional<VolumeValues> volumeValues(const VolumeCandidate& candidate, const VolumeSources& sources = {});

/// The bytes this user may still write on the volume that holds `folder`
/// (statvfs: `f_bavail` × `f_frsize`, without the room kept for the
/// superuser); absent when it cannot be measured (missing, or not ours to
/// enter). A mount point that nothing is mounted on answers for the disk
/// above it: callers that must know check the volume first.
std::optional<qint64> folderAvailableBytes(const QString& folder);

/// Every candidate with its values, in the mount table's order; a volume
/// whose values cannot be read is left out. Absent when the mount table
/// cannot be read.
std::optional<std::vector<VolumeValues>> mountedVolumes(const VolumeSources& sources = {});

/// Decodes udev's "\xNN" escapes of a label ("EOS\x20DIGITAL").
QString decodeUdevLabel(const QString& encoded);

/// The label libblkid reads from the device node; absent when the node
/// cannot be opened or has no label.
std::optional<QString> probeLabel(const QString& deviceNode);

/// Tells when the mount table changes. Lives on one thread (the GUI
/// thread); `changed` is emitted there.
class VolumeWatch : public QObject {
    Q_OBJECT
public:
    /// Watches `sources.mountInfo`. A kernel mount table is watched for
    /// POLLPRI; any other file (a test's fake table) through its folder,
    /// reporting only when its text changed.
    explicit VolumeWatch(const VolumeSources& sources = {}, QObject* parent = nullptr);
    ~VolumeWatch() override;

    /// Whether the table could be opened for watching.
    bool isWatching() const;

signals:
    /// Something was mounted or unmounted.
    void changed();

private:
    void tableTouched();

    QString m_path;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QFileSystemWatcher* m_folderWatch = nullptr;
    QByteArray m_lastText;
};

} // namespace kelvast::platform
