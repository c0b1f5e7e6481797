#pragma once

// Which volume a file or folder lies on, read from the kernel's own tables:
// the mount table of this process (/proc/self/mountinfo), the UUID links of
// udev (/dev/disk/by-uuid) and the block devices in sysfs (/sys/block).
//
// A volume's identity text is "uuid:" and the file system UUID, read as the
// desktop reads it: udev's link, else what udisks states on the system bus,
// else udev's database, else what the mounted file system states of itself
// to any user who may enter it (btrfs, ext2/3/4, XFS, FAT, NTFS through
// ntfs3), else what libblkid reads from the device (only root may open it).
// Every source gives the same text for one disk (the one blkid gives), so an
// identity recorded through one source matches the one read through another
// later. A file system with an anonymous device number, as btrfs lists, is
// looked up by the device it was mounted from. Without a UUID the identity
// is "fs:" with the filesystem type, "|" and the mount source. Type and
// source alone name no disk: every tmpfs is "fs:tmpfs|tmpfs", and the next
// disk plugged in gets the device name "/dev/loop3" or "/dev/sdb1" again.
// Such an identity also names the mount itself ("|mount:", its id, "|dev:"
// and its device number, and "|born:" with the birth time of its top folder
// where the file system keeps one), so a mount that replaced another at the
// same place is another volume; it names that one mount, not the disk, and
// never outlasts a re-plug (`outlastsRemount`).
// Every caller that needs to know "is this still the disk the user chose?"
// or "is that another disk?" asks here.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/UdisksBlocks.h"

#include <optional>
#include <vector>

namespace kelvast::platform {

/// One line of /proc/self/mountinfo.
struct MountEntry {
    int major = 0;
    int minor = 0;
    QString root; // the folder of the filesystem that is mounted here
    QString mountPoint; // where it is mounted (escapes resolved)
    QString fsType;
    QString source; // e.g. "/dev/sdb1", "tmpfs", "server:/share"
    /// The mount's options followed by those of its filesystem ("rw",
    /// "nosuid", "errors=remount-ro", …), escapes resolved.
    QStringList options;
    /// The mount's id, the first field of its line.
    int mountId = 0;

    bool operator==(const MountEntry&) const = default;
};

/// Reads the text of a mountinfo file. Lines that do not have the kernel's
/// shape are skipped. Octal escapes ("\040" for a space) are resolved.
std::vector<MountEntry> parseMountInfo(const QByteArray& text);

/// Where the system tables are read. The defaults are the real ones; tests
/// point them at a folder with a fake tree.
struct VolumeSources {
    QString mountInfo = QStringLiteral("/proc/self/mountinfo");
    QString byUuid = QStringLiteral("/dev/disk/by-uuid");
    QString sysDevBlock = QStringLiteral("/sys/dev/block");
    QString sysBlock = QStringLiteral("/sys/block");
    /// Filesystem labels as udev links them.
    QString byLabel = QStringLiteral("/dev/disk/by-label");
    /// udev's database of device properties ("b8:17" holds "E:ID_FS_LABEL_ENC=…").
    QString udevData = QStringLiteral("/run/udev/data");
    /// The options that mount(8) keeps for itself ("x-gvfs-hide" is never
    /// passed to the kernel, so mountinfo does not show it).
    QString utab = QStringLiteral("/run/mount/utab");
    QString fstab = QStringLiteral("/etc/fstab");
    /// The device nodes by kernel name ("sdb1"), probed for a label.
    QString deviceNodes = QStringLiteral("/dev");
    /// Where the desktop mounts what the user plugs in (a disk image
    /// mounted below them counts as ejectable).
    QStringList mediaFolders{QStringLiteral("/media"), QStringLiteral("/run/media")};
    /// The user whose cards and disks count: below a media folder only the
    /// folder of this name ("/media/<user>/…"). Empty: the user this
    /// program runs as.
    QString userName;
    /// The folders whose disk is the system's: the root and the user's home
    /// (empty: "/" and the real home folder).
    QStringList systemFolders;
    /// Where udisks is asked for a device's UUID; absent: the process's
    /// default (`defaultUdisksBus`).
    std::optional<UdisksBus> udisks;
};

/// The volume that holds a path.
struct Volume {
    QString identity; // "uuid:…", "fs:<type>|<source>" or that and the mount's own part
    QString uuid; // empty when no source names one
    QString mountPoint;
    QString fsType;
    QString source;
    int major = 0; // device number of the mount as the kernel lists it
    int minor = 0;
    /// Name of the whole device below /sys/block ("sda" for "sda1", "nvme0n1"
    /// for "nvme0n1p2"); empty when the volume is no block device (tmpfs, NFS).
    QString wholeDisk;
    /// Every whole disk the volume lies on: `wholeDisk` alone, or for a mapped
    /// device over several devices (an LVM volume spanning disks) each disk
    /// below it. Empty when the volume is no block device.
    QStringList disks;

    bool operator==(const Volume&) const = default;
};

/// A field of the mount table, fstab or utab with its octal escapes
/// ("\040" for a blank) resolved.
QString unescapeMountField(const QByteArray& field);

/// The kernel's name of the block device behind a mount ("sdb1", "dm-0"),
/// empty when there is none.
QString blockDeviceName(const MountEntry& mount, const VolumeSources& sources = {});

/// The name of the entry of a /dev/disk/by-… folder that leads to the
/// mount's device (matched by device number, else by device name); empty
/// when none does.
QString deviceLinkName(const QString& folder, const MountEntry& mount, const QString& device);

/// The folder of `/sys/block` that holds the device ("sdb" for "sdb1");
/// a mapped device over exactly one device counts as the disk below it.
QString wholeDiskOf(const QString& device, const VolumeSources& sources = {});

/// The volume that a line of the mount table mounts.
Volume volumeOfMount(const MountEntry& mount, const VolumeSources& sources = {});

/// The whole text of a small system file (at most 64 MiB); empty when it
/// cannot be read.
QByteArray readSystemFile(const QString& path);

/// The identity text built from the parts: "uuid:" + uuid when the UUID is
/// not empty, else "fs:" + type + "|" + source, the older form that a volume
/// without a UUID was stored in before its identity named its mount.
QString volumeIdentityText(const QString& uuid, const QString& fsType, const QString& source);

/// The file system UUID that libblkid reads from the block device node
/// `deviceNode`, which must be the device `major`:`minor`; empty when it
/// cannot be opened (a user may not read a whole disk) or states none.
QString probeFileSystemUuid(const QString& deviceNode, int major, int minor);

/// The UUID text that blkid and udev give for a file system UUID of 16
/// bytes in the order the file system keeps them (ext2/3/4, XFS, btrfs):
/// lower-case hex digits grouped 8-4-4-4-12. Empty for any other length and
/// for 16 zero bytes (a file system whose UUID was cleared states none).
QString uuidTextOf(const QByteArray& bytes);

/// The UUID text that blkid and udev give for a FAT volume's serial number
/// (`FAT_IOCTL_GET_VOLUME_ID`): its upper and lower 16 bits as four
/// upper-case hex digits each, "1234-ABCD". Empty for 0.
QString fatVolumeIdText(quint32 serial);

/// The UUID text that blkid and udev give for an NTFS volume's serial number
/// (ntfs3 states it as `statfs`' `f_fsid`): 16 upper-case hex digits. Empty
/// for 0.
QString ntfsSerialText(quint64 serial);

/// The file system UUID that the mounted file system itself states to any
/// user who may open its mount point, without the device node: btrfs
/// (`BTRFS_IOC_FS_INFO`), ext2/3/4 (`EXT4_IOC_GETFSUUID`, Linux 6.0 on), XFS
/// (`XFS_IOC_FSGEOMETRY_V1`), FAT (`FAT_IOCTL_GET_VOLUME_ID`) and NTFS
/// through ntfs3 (`f_fsid`), in the text blkid gives. Empty for any other
/// file system (what others answer names the device number or nothing
/// lasting), when the mount point is not that very mount or cannot be
/// opened, and when it states none.
QString statedFileSystemUuid(const MountEntry& mount);

/// True for an identity stored in the older form: "fs:" with type and
/// source alone, which any disk of that type at that device name (or any
/// tmpfs) has.
bool isOlderIdentityForm(const QString& identity);

/// For an identity in the older form, or one that names a mount ("fs:…"
/// with its mount part, which never outlasts a re-mount), that the volume of
/// `folder` still has in that form (same type and source): the identity of
/// that volume now (its UUID where a source states one now, else the new
/// mount's), to record in its place once the caller has verified that the
/// folder is the one it chose (its own marker, its recorded content). Absent
/// for a UUID and for any other volume.
std::optional<QString> upgradableIdentity(const QString& folder, const QString& stored,
                                          const VolumeSources& sources = {});

/// What tells one mount from another at the same place for a volume without
/// a UUID: "|mount:" + the mount's id ("u" and the id the kernel never hands
/// out twice where it has one, else the mount table's), "|dev:" + major ":"
/// minor, and "|born:" + seconds "." nanoseconds of its top folder's birth
/// time where known. Read from the mount point itself only when it really
/// is that mount (else the mount table's parts alone).
QString mountIdentityText(const MountEntry& mount);

/// The volume of `path` (which need not exist: its nearest existing folder
/// counts, symbolic links resolved). Absent when the mount table cannot be
/// read or no mount covers the path.
std::optional<Volume> volumeOf(const QString& path, const VolumeSources& sources = {});

/// The identity text of the volume of `path`; absent as `volumeOf`.
std::optional<QString> volumeIdentity(const QString& path, const VolumeSources& sources = {});

/// True when both paths lie on the same whole device (two partitions of one
/// disk are the same disk; a volume spanning several disks shares each of
/// them). Volumes without a block device compare by identity. False when
/// either volume cannot be found.
bool onSameDisk(const QString& a, const QString& b, const VolumeSources& sources = {});

/// What the kernel says of the whole disk under a volume (sysfs).
struct DiskTraits {
    /// A spinning disk: going from one file to another costs a seek.
    bool rotational = false;
    /// A removable medium: a card in a reader (also the built-in "mmcblk"
    /// readers, which the kernel does not mark), a USB stick.
    bool removable = false;

    bool operator==(const DiskTraits&) const = default;
};

/// The traits of the whole disk of `volume`; absent when it is no block
/// device or sysfs does not know it.
std::optional<DiskTraits> diskTraitsOf(const Volume& volume, const VolumeSources& sources = {});

/// True when an identity still names the same disk after it was unplugged
/// and plugged in again, and no other disk can have it: a UUID. An identity
/// that names one mount ("fs:…|mount:…", whether its mount id is the one the
/// kernel never hands out twice or not, with its device number and birth
/// time) is another text after the next mount, and a plain mount id and
/// device number come back with a later one: it is never lasting, and never
/// taken by its text alone.
bool outlastsRemount(const QString& identity);

/// True when `folder` lies on the disk of the system's root or of the
/// user's home (`VolumeSources::systemFolders`): where an unplugged disk
/// leaves its empty mount-point folder.
bool onSystemDisk(const QString& folder, const VolumeSources& sources = {});

/// True when `folder` lies at a place where a disk of its own is mounted
/// when it is there (a folder of the desktop's mount roots, a mount point of
/// fstab) while nothing is mounted there now: the folder is what an
/// unplugged disk left on the disk above.
bool leftByAbsentDisk(const QString& folder, const VolumeSources& sources = {});

/// Whether a folder still lies on the volume it was chosen on.
enum class FolderPlacement {
    onVolume, // the folder exists on the chosen volume
    folderMissing, // the chosen volume is there, the folder is not
    volumeMissing, // the path now lies on another volume (an unplugged disk
                   // leaves its empty mount-point folder on the system disk)
};

/// Checks `folder` against the identity text recorded when it was chosen.
/// Never a plain existence test: an empty mount-point folder on the root
/// disk is `volumeMissing`, not an empty library. An identity recorded in
/// the older form ("fs:<type>|<source>") matches no volume: it cannot tell
/// the disk from the next one of that type (`upgradableIdentity`).
FolderPlacement placementOf(const QString& folder, const QString& chosenIdentity, const VolumeSources& sources = {});

} // namespace kelvast::platform
