#include "platform/VolumeIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "platform/UserFolders.h"

#include <blkid/blkid.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace kelvast::platform {

namespace detail_volumeidentity {

QString unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out.append(char(((a - '0') << 6) | ((b - '0') << 3) | (d - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

std::optional<int> parseNumber(const QByteArray& text)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

QByteArray readWhole(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QByteArray out;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.clear();
            break;
        }
        if (n == 0)
            break;
        out.append(buffer, qsizetype(n));
        if (out.size() > 64 * 1024 * 1024) { // no real mount table is that large
            out.clear();
            break;
        }
    }
    ::close(fd);
    return out;
}

/// The absolute path with symbolic links of its existing part resolved; the
/// part that does not exist (yet) is appended as written.
QString canonicalPath(const QString& path)
{
    QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    QStringList rest;
    QString existing = absolute;
    for (int guard = 0; guard < 4096; ++guard) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty()) {
            QString result = canonical;
            for (auto it = rest.crbegin(); it != rest.crend(); ++it)
                result = (result == QLatin1String("/") ? result : result + QLatin1Char('/')) + *it;
            return QDir::cleanPath(result);
        }
        if (existing == QLatin1String("/") || existing.isEmpty())
            break;
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.push_back(existing.mid(slash + 1));
        existing = slash <= 0 ? QStringLiteral("/") : existing.left(slash);
    }
    return absolute;
}

bool covers(const QString& mountPoint, const QString& path)
{
    if (mountPoint == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == mountPoint || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

} // namespace detail_volumeidentity

QString blockDeviceName(const MountEntry& mount, const VolumeSources& sources)
{
    if (mount.major != 0) {
        const QString link = sources.sysDevBlock + QLatin1Char('/') + QString::number(mount.major) + QLatin1Char(':')
            + QString::number(mount.minor);
        const QString target = QFileInfo(link).canonicalFilePath();
        if (!target.isEmpty())
            return QFileInfo(target).fileName();
    }
    if (mount.source.startsWith(QLatin1Char('/'))) {
        const QString canonical = QFileInfo(mount.source).canonicalFilePath();
        return QFileInfo(canonical.isEmpty() ? mount.source : canonical).fileName();
    }
    return {};
}

QString deviceLinkName(const QString& folder, const MountEntry& mount, const QString& device)
{
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = entry.isSymLink() ? entry.symLinkTarget() : entry.absoluteFilePath();
        struct stat st {};
        if (mount.major != 0 && ::stat(QFile::encodeName(target).constData(), &st) == 0 && S_ISBLK(st.st_mode)
            && int(::major(st.st_rdev)) == mount.major && int(::minor(st.st_rdev)) == mount.minor)
            return entry.fileName();
        if (!device.isEmpty()) {
            const QString canonical = QFileInfo(target).canonicalFilePath();
            if (QFileInfo(canonical.isEmpty() ? target : canonical).fileName() == device)
                return entry.fileName();
        }
    }
    return {};
}

namespace detail_volumeidentity {

QString wholeDiskBelow(const QString& device, const VolumeSources& sources, int depth)
{
    if (device.isEmpty() || depth > 8)
        return {};
    const QDir block(sources.sysBlock);
    if (QFileInfo::exists(block.filePath(device))) {
        // A mapped device (encryption, LVM) over exactly one device counts as
        // the disk below it.
        const QDir slaves(block.filePath(device) + QStringLiteral("/slaves"));
        const QStringList below = slaves.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
        if (below.size() == 1) {
            const QString lower = wholeDiskBelow(below.front(), sources, depth + 1);
            if (!lower.isEmpty())
                return lower;
        }
        return device;
    }
    const QStringList disks = block.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& disk : disks) {
        if (QFileInfo::exists(block.filePath(disk) + QLatin1Char('/') + device))
            return disk;
    }
    return {};
}

/// The whole disks below a device: a mapped device gives the disks of every
/// device below it, anything else its one whole disk.
QStringList disksBelow(const QString& device, const VolumeSources& sources, int depth = 0)
{
    if (device.isEmpty() || depth > 8)
        return {};
    const QDir block(sources.sysBlock);
    if (QFileInfo::exists(block.filePath(device))) {
        const QDir slaves(block.filePath(device) + QStringLiteral("/slaves"));
        QStringList disks;
        for (const QString& lower :
             slaves.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            for (const QString& disk : disksBelow(lower, sources, depth + 1)) {
                if (!disks.contains(disk))
                    disks << disk;
            }
        }
        return disks.isEmpty() ? QStringList{device} : disks;
    }
    const QString whole = wholeDiskBelow(device, sources, depth);
    return whole.isEmpty() ? QStringList{} : QStringList{whole};
}

} // namespace detail_volumeidentity

QString wholeDiskOf(const QString& device, const VolumeSources& sources)
{
    return detail_volumeidentity::wholeDiskBelow(device, sources, 0);
}

QString unescapeMountField(const QByteArray& field)
{
    return detail_volumeidentity::unescape(field);
}

QByteArray readSystemFile(const QString& path)
{
    return detail_volumeidentity::readWhole(path);
}

std::vector<MountEntry> parseMountInfo(const QByteArray& text)
{
    using namespace detail_volumeidentity;
    std::vector<MountEntry> result;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // id parent major:minor root mountpoint options [optional…] - type source superoptions
        const qsizetype dash = fields.indexOf(QByteArray("-"), 6);
        if (fields.size() < 6 || dash < 6 || dash + 2 >= fields.size())
            continue;
        const QList<QByteArray> device = fields[2].split(':');
        if (device.size() != 2)
            continue;
        const auto major = parseNumber(device[0]);
        const auto minor = parseNumber(device[1]);
        if (!major || !minor)
            continue;
        MountEntry entry;
        entry.mountId = parseNumber(fields[0]).value_or(0);
        entry.major = *major;
        entry.minor = *minor;
        entry.root = unescape(fields[3]);
        entry.mountPoint = unescape(fields[4]);
        entry.fsType = unescape(fields[dash + 1]);
        entry.source = unescape(fields[dash + 2]);
        for (const QByteArray& option : fields[5].split(','))
            entry.options.append(unescape(option));
        if (dash + 3 < fields.size()) {
            for (const QByteArray& option : fields[dash + 3].split(','))
                entry.options.append(unescape(option));
        }
        if (!entry.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        result.push_back(std::move(entry));
    }
    return result;
}

QString volumeIdentityText(const QString& uuid, const QString& fsType, const QString& source)
{
    if (!uuid.isEmpty())
        return QStringLiteral("uuid:") + uuid;
    return QStringLiteral("fs:") + fsType + QLatin1Char('|') + source;
}

namespace detail_volumeidentity {

// The mount id statx answers: the kernel's field right after the device
// number, which the C library's structure of Debian 12 still counts as
// padding (and the kernel's header names).
quint64 mountIdOf(const struct statx& info)
{
    quint64 id = 0;
    std::memcpy(&id, reinterpret_cast<const char*>(&info.stx_dev_minor) + sizeof info.stx_dev_minor, sizeof id);
    return id;
}

} // namespace detail_volumeidentity

QString mountIdentityText(const MountEntry& mount)
{
    using detail_volumeidentity::mountIdOf;
    QString id = QString::number(mount.mountId);
    QString born;
    // Only the mount point itself, when it is this very mount, says more
    // (a fake mount table in a test names folders of another mount).
    struct statx info {};
    const QByteArray point = QFile::encodeName(mount.mountPoint);
    if (::statx(AT_FDCWD, point.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID | STATX_BTIME, &info)
            == 0
        && (info.stx_mask & STATX_MNT_ID) && mountIdOf(info) == quint64(mount.mountId)
        && int(info.stx_dev_major) == mount.major && int(info.stx_dev_minor) == mount.minor) {
        if (info.stx_mask & STATX_BTIME)
            born = QStringLiteral("|born:") + QString::number(info.stx_btime.tv_sec) + QLatin1Char('.')
                + QStringLiteral("%1").arg(info.stx_btime.tv_nsec, 9, 10, QLatin1Char('0'));
        // The id the kernel never gives to a second mount (since Linux 6.8).
        constexpr unsigned kUniqueMountId = 0x4000U;
        struct statx unique {};
        if (::statx(AT_FDCWD, point.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kUniqueMountId, &unique) == 0
            && (unique.stx_mask & kUniqueMountId) && int(unique.stx_dev_major) == mount.major
            && int(unique.stx_dev_minor) == mount.minor)
            id = QLatin1Char('u') + QString::number(mountIdOf(unique));
    }
    return QStringLiteral("|mount:") + id + QStringLiteral("|dev:") + QString::number(mount.major) + QLatin1Char(':')
        + QString::number(mount.minor) + born;
}

std::optional<Volume> volumeOf(const QString& path, const VolumeSources& sources)
{
    using namespace detail_volumeidentity;
    if (path.isEmpty())
        return std::nullopt;
    const std::vector<MountEntry> mounts = parseMountInfo(readWhole(sources.mountInfo));
    const QString canonical = canonicalPath(path);
    const MountEntry* best = nullptr;
    for (const MountEntry& mount : mounts) {
        if (!covers(mount.mountPoint, canonical))
            continue;
        // The longest mount point wins; of equal ones the later line is the
        // mount on top.
        if (!best || mount.mountPoint.size() >= best->mountPoint.size())
            best = &mount;
    }
    if (!best)
        return std::nullopt;
    return volumeOfMount(*best, sources);
}

namespace detail_volumeidentity {

/// A UUID as a disk states it, when it can stand in an identity text: a
/// short run of printable characters without blanks or the "|" that
/// separates the parts (a crafted disk must not spell another's parts).
QString plainUuid(const QString& text)
{
    if (text.isEmpty() || text.size() > 128)
        return {};
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('|'))
            return {};
    }
    return text;
}

/// The file system UUID that udev recorded for the device ("E:ID_FS_UUID=…"),
/// as the desktop reads it without opening the device.
QString udevUuid(const MountEntry& mount, const VolumeSources& sources)
{
    if (mount.major == 0)
        return {};
    const QString file = sources.udevData + QStringLiteral("/b") + QString::number(mount.major) + QLatin1Char(':')
        + QString::number(mount.minor);
    for (const QByteArray& line : readWhole(file).split('\n')) {
        if (line.startsWith("E:ID_FS_UUID="))
            return plainUuid(QString::fromUtf8(line.mid(13)));
    }
    return {};
}

/// The mount with the device numbers of its block device: a file system
/// with an anonymous device number (btrfs lists 0:N, as every subvolume
/// gets one of its own) is looked up by the device that mountinfo names as
/// its source. Unchanged when that is no block device.
MountEntry withBlockDevice(const MountEntry& mount)
{
    if (mount.major != 0 || !mount.source.startsWith(QLatin1String("/dev/")))
        return mount;
    struct stat st {};
    if (::stat(QFile::encodeName(mount.source).constData(), &st) != 0 || !S_ISBLK(st.st_mode))
        return mount;
    MountEntry device = mount;
    device.major = int(::major(st.st_rdev));
    device.minor = int(::minor(st.st_rdev));
    return device;
}

/// The file system's root folder of the mount, opened, when the mount point
/// is that very mount (a fake mount table in a test names folders of other
/// mounts); -1 otherwise. The descriptor itself is checked, so what is asked
/// through it is the mount the table names.
int openThatMount(const MountEntry& mount)
{
    const int fd = ::open(QFile::encodeName(mount.mountPoint).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    struct statx info {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0 || !(info.stx_mask & STATX_MNT_ID)
        || mountIdOf(info) != quint64(mount.mountId)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// ext4's question for its UUID (Linux 6.0 on), which the C library's
// headers of Debian 12 do not name yet: the length and flags, then the bytes.
struct Ext4UuidHead {
    quint32 length;
    quint32 flags;
};
struct Ext4Uuid {
    Ext4UuidHead head;
    unsigned char bytes[16];
};
constexpr unsigned long kExt4GetUuid = _IOR('f', 44, Ext4UuidHead);

// XFS's first geometry (every kernel answers it): the UUID lies after eight
// 32-bit and four 64-bit fields.
struct XfsGeometryV1 {
    quint32 sizes[8];
    quint64 blocks[4];
    unsigned char uuid[16];
    quint32 rest[7];
};
constexpr unsigned long kXfsGeometryV1 = _IOR('X', 100, XfsGeometryV1);

constexpr long kBtrfsMagic = 0x9123683e;
constexpr long kExt4Magic = 0xef53;
constexpr long kXfsMagic = 0x58465342;
constexpr long kFatMagic = 0x4d44;
constexpr long kNtfs3Magic = 0x7366746e;

/// What the open file system states, asked by its type: each question is
/// asked only of the file system whose type both the mount table and the
/// kernel (`f_type`) name.
QString statedUuidOf(int fd, const QString& type)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return {};
    const long magic = long(fs.f_type);
    if (type == QLatin1String("btrfs") && magic == kBtrfsMagic) {
        struct btrfs_ioctl_fs_info_args info {};
        if (::ioctl(fd, BTRFS_IOC_FS_INFO, &info) == 0)
            return uuidTextOf(QByteArray(reinterpret_cast<const char*>(info.fsid), 16));
        return {};
    }
    if ((type == QLatin1String("ext4") || type == QLatin1String("ext3") || type == QLatin1String("ext2"))
        && magic == kExt4Magic) {
        Ext4Uuid answer{};
        answer.head.length = sizeof answer.bytes;
        if (::ioctl(fd, kExt4GetUuid, &answer) == 0 && answer.head.length == sizeof answer.bytes)
            return uuidTextOf(QByteArray(reinterpret_cast<const char*>(answer.bytes), sizeof answer.bytes));
        return {};
    }
    if (type == QLatin1String("xfs") && magic == kXfsMagic) {
        XfsGeometryV1 geometry{};
        if (::ioctl(fd, kXfsGeometryV1, &geometry) == 0)
            return uuidTextOf(QByteArray(reinterpret_cast<const char*>(geometry.uuid), sizeof geometry.uuid));
        return {};
    }
    if ((type == QLatin1String("vfat") || type == QLatin1String("msdos")) && magic == kFatMagic) {
        quint32 serial = 0;
        if (::ioctl(fd, FAT_IOCTL_GET_VOLUME_ID, &serial) == 0)
            return fatVolumeIdText(serial);
        return {};
    }
    // ntfs3 answers the volume's serial number as the file system id (FAT,
    // the kernel's exFAT and XFS answer the device number, FUSE nothing).
    if ((type == QLatin1String("ntfs3") || type == QLatin1String("ntfs")) && magic == kNtfs3Magic) {
        quint32 halves[2] = {};
        static_assert(sizeof halves == sizeof fs.f_fsid);
        std::memcpy(halves, &fs.f_fsid, sizeof halves);
        return ntfsSerialText(quint64(halves[1]) << 32 | halves[0]);
    }
    return {};
}

} // namespace detail_volumeidentity

QString uuidTextOf(const QByteArray& bytes)
{
    if (bytes.size() != 16 || bytes.count('\0') == bytes.size())
        return {};
    const QByteArray hex = bytes.toHex();
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-'
                               + hex.mid(20));
}

QString fatVolumeIdText(quint32 serial)
{
    if (serial == 0)
        return {};
    return QStringLiteral("%1-%2")
        .arg(serial >> 16, 4, 16, QLatin1Char('0'))
        .arg(serial & 0xffffU, 4, 16, QLatin1Char('0'))
        .toUpper();
}

QString ntfsSerialText(quint64 serial)
{
    if (serial == 0)
        return {};
    return QStringLiteral("%1").arg(serial, 16, 16, QLatin1Char('0')).toUpper();
}

QString statedFileSystemUuid(const MountEntry& mount)
{
    using namespace detail_volumeidentity;
    // Only the file systems that answer; no other mount point is opened (a
    // network share or FUSE daemon that hangs would hang the caller).
    static const QStringList answering{QStringLiteral("btrfs"), QStringLiteral("ext4"),  QStringLiteral("ext3"),
                                       QStringLiteral("ext2"),  QStringLiteral("xfs"),   QStringLiteral("vfat"),
                                       QStringLiteral("msdos"), QStringLiteral("ntfs3"), QStringLiteral("ntfs")};
    if (!answering.contains(mount.fsType))
        return {};
    const int fd = openThatMount(mount);
    if (fd < 0)
        return {};
    const QString uuid = statedUuidOf(fd, mount.fsType);
    ::close(fd);
    return uuid;
}

QString probeFileSystemUuid(const QString& deviceNode, int major, int minor)
{
    if (deviceNode.isEmpty())
        return {};
    // Never blocks on a FIFO; only the very device of the mount is probed.
    const int fd = ::open(QFile::encodeName(deviceNode).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return {};
    QString uuid;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && int(::major(st.st_rdev)) == major
        && int(::minor(st.st_rdev)) == minor) {
        if (blkid_probe probe = blkid_new_probe()) {
            if (blkid_probe_set_device(probe, fd, 0, 0) == 0) {
                blkid_probe_enable_superblocks(probe, 1);
                blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID);
                const char* data = nullptr;
                size_t length = 0;
                if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "UUID", &data, &length) == 0
                    && data)
                    uuid =
                        detail_volumeidentity::plainUuid(QString::fromUtf8(data, qsizetype(::strnlen(data, length))));
            }
            blkid_free_probe(probe);
        }
    }
    ::close(fd);
    return uuid;
}

Volume volumeOfMount(const MountEntry& mount, const VolumeSources& sources)
{
    Volume volume;
    const QString device = blockDeviceName(mount, sources);
    // btrfs (and any file system with an anonymous device number) is found
    // by the block device it was mounted from.
    const MountEntry block = detail_volumeidentity::withBlockDevice(mount);
    volume.uuid = deviceLinkName(sources.byUuid, block, device);
    // Where udev made no link (a container, a minimal system, a disk udev
    // did not name), udisks, udev's database or the file system itself tells
    // the UUID, and as the last resort the device (only root may open it):
    // the device name alone would let the next disk at that name pass.
    if (volume.uuid.isEmpty() && block.major != 0)
        volume.uuid = detail_volumeidentity::plainUuid(
            udisksFileSystemUuid(block.major, block.minor, device, sources.udisks.value_or(defaultUdisksBus())));
    if (volume.uuid.isEmpty() && block.major != 0)
        volume.uuid = detail_volumeidentity::udevUuid(block, sources);
    if (volume.uuid.isEmpty())
        volume.uuid = detail_volumeidentity::plainUuid(statedFileSystemUuid(mount));
    if (volume.uuid.isEmpty() && block.major != 0 && !device.isEmpty())
        volume.uuid = probeFileSystemUuid(sources.deviceNodes + QLatin1Char('/') + device, block.major, block.minor);
    volume.mountPoint = mount.mountPoint;
    volume.fsType = mount.fsType;
    volume.source = mount.source;
    volume.major = mount.major;
    volume.minor = mount.minor;
    volume.wholeDisk = wholeDiskOf(device, sources);
    volume.disks = detail_volumeidentity::disksBelow(device, sources);
    volume.identity = volumeIdentityText(volume.uuid, volume.fsType, volume.source);
    // Without a UUID, the type and source are the same for every such mount
    // (every tmpfs, and every disk that comes under one device name): the
    // mount itself tells them apart.
    if (volume.uuid.isEmpty())
        volume.identity += mountIdentityText(mount);
    return volume;
}

std::optional<QString> volumeIdentity(const QString& path, const VolumeSources& sources)
{
    const auto volume = volumeOf(path, sources);
    if (!volume)
        return std::nullopt;
    return volume->identity;
}

bool onSameDisk(const QString& a, const QString& b, const VolumeSources& sources)
{
    const auto first = volumeOf(a, sources);
    const auto second = volumeOf(b, sources);
    if (!first || !second)
        return false;
    if (!first->disks.isEmpty() && !second->disks.isEmpty()) {
        for (const QString& disk : first->disks) {
            if (second->disks.contains(disk))
                return true;
        }
        return false;
    }
    return first->identity == second->identity;
}

std::optional<DiskTraits> diskTraitsOf(const Volume& volume, const VolumeSources& sources)
{
    using namespace detail_volumeidentity;
    if (volume.wholeDisk.isEmpty())
        return std::nullopt;
    const QString disk = sources.sysBlock + QLatin1Char('/') + volume.wholeDisk;
    const std::optional<int> rotational = parseNumber(readWhole(disk + QStringLiteral("/queue/rotational")).trimmed());
    const std::optional<int> removable = parseNumber(readWhole(disk + QStringLiteral("/removable")).trimmed());
    if (!rotational && !removable)
        return std::nullopt;
    DiskTraits traits;
    traits.rotational = rotational.value_or(0) != 0;
    traits.removable = removable.value_or(0) != 0 || volume.wholeDisk.startsWith(QLatin1String("mmcblk"));
    return traits;
}

bool isOlderIdentityForm(const QString& identity)
{
    return identity.startsWith(QLatin1String("fs:")) && !identity.contains(QLatin1String("|mount:"));
}

std::optional<QString> upgradableIdentity(const QString& folder, const QString& stored, const VolumeSources& sources)
{
    // The older form, or one that names a mount (as a disk whose UUID no
    // source stated to this user was stored): never a UUID.
    if (!stored.startsWith(QLatin1String("fs:")))
        return std::nullopt;
    const auto volume = volumeOf(folder, sources);
    if (!volume || volume->identity == stored)
        return std::nullopt;
    const QString kind = QStringLiteral("fs:") + volume->fsType + QLatin1Char('|') + volume->source;
    if (stored != kind && !stored.startsWith(kind + QStringLiteral("|mount:")))
        return std::nullopt;
    return volume->identity;
}

bool outlastsRemount(const QString& identity)
{
    // Whatever names a mount (its id, unique or not, its device number, the
    // birth time of its top folder) is another text after the next mount.
    return identity.startsWith(QLatin1String("uuid:"));
}

bool onSystemDisk(const QString& folder, const VolumeSources& sources)
{
    QStringList system = sources.systemFolders;
    if (system.isEmpty())
        system = {QStringLiteral("/"), UserFolders::realHome()};
    for (const QString& place : system) {
        if (!place.isEmpty() && onSameDisk(folder, place, sources))
            return true;
    }
    return false;
}

namespace detail_volumeidentity {

/// The mount points that /etc/fstab names ("none" and swap left out).
QStringList fstabMountPoints(const VolumeSources& sources)
{
    QStringList points;
    for (const QByteArray& line : readWhole(sources.fstab).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QList<QByteArray> fields = trimmed.simplified().split(' ');
        if (fields.size() < 3 || fields[2] == "swap")
            continue;
        const QString point = QDir::cleanPath(unescape(fields[1]));
        if (point.startsWith(QLatin1Char('/')) && point != QLatin1String("/"))
            points << point;
    }
    return points;
}

} // namespace detail_volumeidentity

bool leftByAbsentDisk(const QString& folder, const VolumeSources& sources)
{
    using namespace detail_volumeidentity;
    const auto volume = volumeOf(folder, sources);
    if (!volume)
        return false;
    const QString path = canonicalPath(folder);
    // A place where a disk of its own is mounted when it is there: a folder
    // of the desktop's mount roots, or a mount point of fstab. When the
    // volume that holds the path now is mounted above that place, nothing
    // is mounted there: the folder is what the disk left behind.
    QStringList places = fstabMountPoints(sources);
    for (const QString& media : sources.mediaFolders) {
        const QString root = canonicalPath(media);
        if (path.startsWith(root + QLatin1Char('/')))
            places << path.left(path.indexOf(QLatin1Char('/'), root.size() + 1) < 0
                                    ? path.size()
                                    : path.indexOf(QLatin1Char('/'), root.size() + 1));
    }
    for (const QString& place : places) {
        if (covers(place, path) && place != volume->mountPoint && covers(volume->mountPoint, place)
            && !covers(place, volume->mountPoint))
            return true;
    }
    return false;
}

FolderPlacement placementOf(const QString& folder, const QString& chosenIdentity, const VolumeSources& sources)
{
    const auto volume = volumeOf(folder, sources);
    if (!volume || chosenIdentity.isEmpty())
        return FolderPlacement::volumeMissing;
    // Type and source alone (an identity stored before volumes without a
    // UUID named their mount) never pass: the caller upgrades the identity
    // once it has verified the folder.
    if (volume->identity != chosenIdentity)
        return FolderPlacement::volumeMissing;
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return FolderPlacement::folderMissing;
    return FolderPlacement::onVolume;
}

} // namespace kelvast::platform
