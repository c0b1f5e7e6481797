#include "platform/VolumeWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>

#include <blkid/blkid.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kelvast::platform {

namespace detail_volumewatch {

const QString hideOption = QStringLiteral("x-gvfs-hide");

/// Mount points whose options (kept by mount(8) or written in fstab) hide
/// them from the desktop.
QSet<QString> hiddenMountPoints(const VolumeSources& sources)
{
    QSet<QString> hidden;
    // utab: "SRC=/dev/sdb1 TARGET=/media/u/X ROOT=/ OPTS=x-gvfs-hide"
    for (const QByteArray& line : readSystemFile(sources.utab).split('\n')) {
        QString target;
        bool hide = false;
        for (const QByteArray& field : line.split(' ')) {
            if (field.startsWith("TARGET="))
                target = unescapeMountField(field.mid(7));
            else if (field.startsWith("OPTS="))
                hide = unescapeMountField(field.mid(5)).split(QLatin1Char(',')).contains(hideOption);
        }
        if (hide && !target.isEmpty())
            hidden.insert(target);
    }
    // fstab: "<source> <mount point> <type> <options> <dump> <pass>"
    for (const QByteArray& line : readSystemFile(sources.fstab).split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QList<QByteArray> fields = trimmed.simplified().split(' ');
        if (fields.size() < 4)
            continue;
        if (unescapeMountField(fields[3]).split(QLatin1Char(',')).contains(hideOption))
            hidden.insert(unescapeMountField(fields[1]));
    }
    return hidden;
}

/// The folder of the device itself in sysfs: /sys/block/<disk> for a whole
/// disk, /sys/block/<disk>/<partition> for a partition; empty when none.
QString sysFolderOf(const QString& device, const VolumeSources& sources)
{
    if (device.isEmpty())
        return {};
    const QDir block(sources.sysBlock);
    if (QFileInfo::exists(block.filePath(device)))
        return block.filePath(device);
    const QStringList disks = block.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& disk : disks) {
        const QString inside = block.filePath(disk) + QLatin1Char('/') + device;
        if (QFileInfo::exists(inside))
            return inside;
    }
    return {};
}

/// The device numbers of the block device: the mount table's, unless they
/// are anonymous (btrfs lists 0:N), then sysfs's "dev" attribute.
std::optional<std::pair<int, int>> deviceNumbers(const MountEntry& mount, const QString& sysFolder)
{
    if (mount.major != 0)
        return std::pair{mount.major, mount.minor};
    if (sysFolder.isEmpty())
        return std::nullopt;
    const QList<QByteArray> parts = readSystemFile(sysFolder + QStringLiteral("/dev")).trimmed().split(':');
    if (parts.size() != 2)
        return std::nullopt;
    bool okMajor = false, okMinor = false;
    const int major = parts[0].toInt(&okMajor);
    const int minor = parts[1].toInt(&okMinor);
    if (!okMajor || !okMinor)
        return std::nullopt;
    return std::pair{major, minor};
}

/// udev's properties of the device ("ID_FS_LABEL_ENC" → "EOS\x20DIGITAL").
QHash<QString, QString> udevProperties(const std::optional<std::pair<int, int>>& numbers, const VolumeSources& sources)
{
    QHash<QString, QString> properties;
    if (!numbers)
        return properties;
    const QString file = sources.udevData + QStringLiteral("/b") + QString::number(numbers->first) + QLatin1Char(':')
        + QString::number(numbers->second);
    for (const QByteArray& line : readSystemFile(file).split('\n')) {
        if (!line.startsWith("E:"))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        properties.insert(QString::fromUtf8(line.mid(2, equals - 2)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return properties;
}

/// Whether a sysfs device path runs over a bus whose disks are unplugged
/// by the user: USB, an MMC/SD host, FireWire.
bool onPluggableBus(const QString& sysPath)
{
    for (const QString& part : sysPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("mmc_host") || part == QLatin1String("firewire"))
            return true;
        for (const QLatin1String prefix : {QLatin1String("usb"), QLatin1String("fw")}) {
            if (part.size() > prefix.size() && part.startsWith(prefix)) {
                bool numeric = false;
                (void)part.mid(prefix.size()).toInt(&numeric);
                if (numeric)
                    return true;
            }
        }
    }
    return false;
}

bool belowMediaFolder(const QString& mountPoint, const VolumeSources& sources)
{
    for (const QString& folder : sources.mediaFolders) {
        if (mountPoint.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

/// The name of the user this program runs as.
QString ownUserName()
{
    static const QString name = [] {
        const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
        struct passwd entry {};
        struct passwd* found = nullptr;
        if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
            return QFile::decodeName(found->pw_name);
        return qEnvironmentVariable("USER");
    }();
    return name;
}

/// Whether a mount is this user's to be offered: below a media folder only
/// in the user's own folder ("/media/<user>/…"); elsewhere when its top
/// folder belongs to the user or to the system (a disk the administrator
/// mounts in fstab), never to another user. A mount point this user may not
/// look at is not theirs.
bool isOwnMount(const MountEntry& mount, const VolumeSources& sources)
{
    const QString user = sources.userName.isEmpty() ? ownUserName() : sources.userName;
    for (const QString& folder : sources.mediaFolders) {
        if (mount.mountPoint.startsWith(folder + QLatin1Char('/')))
            return !user.isEmpty() && mount.mountPoint.startsWith(folder + QLatin1Char('/') + user + QLatin1Char('/'));
    }
    struct stat st {};
    if (::stat(QFile::encodeName(mount.mountPoint).constData(), &st) != 0)
        return false;
    return st.st_uid == ::geteuid() || st.st_uid == 0;
}

/// A FUSE file system over a block device ("fuseblk": exFAT, NTFS) is a
/// disk like any other; every other FUSE mount (network, archives) is not.
bool isBlockFuse(const MountEntry& mount)
{
    if (mount.fsType != QLatin1String("fuseblk") && !mount.fsType.startsWith(QLatin1String("fuseblk.")))
        return false;
    struct stat st {};
    return ::stat(QFile::encodeName(mount.source).constData(), &st) == 0 && S_ISBLK(st.st_mode);
}

std::optional<qint64> bytes(unsigned long long count, unsigned long long unit)
{
    if (unit != 0 && count > (unsigned long long)std::numeric_limits<qint64>::max() / unit)
        return std::numeric_limits<qint64>::max();
    return qint64(count * unit);
}

} // namespace detail_volumewatch

QString decodeUdevLabel(const QString& encoded)
{
    QByteArray out;
    const QByteArray in = encoded.toUtf8();
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
            bool ok = false;
            const int value = in.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

std::optional<QString> probeLabel(const QString& deviceNode)
{
    if (deviceNode.isEmpty())
        return std::nullopt;
    // Never blocks on a FIFO; only a device or an image file is probed.
    const int fd = ::open(QFile::encodeName(deviceNode).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::optional<QString> label;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (S_ISBLK(st.st_mode) || S_ISREG(st.st_mode))) {
        if (blkid_probe probe = blkid_new_probe()) {
            if (blkid_probe_set_device(probe, fd, 0, 0) == 0) {
                blkid_probe_enable_superblocks(probe, 1);
                blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL);
                const char* data = nullptr;
                size_t length = 0;
                if (blkid_do_safeprobe(probe) == 0 && blkid_probe_lookup_value(probe, "LABEL", &data, &length) == 0
                    && data) {
                    const QString text = QString::fromUtf8(data, qsizetype(::strnlen(data, length)));
                    if (!text.isEmpty())
                        label = text;
                }
            }
            blkid_free_probe(probe);
        }
    }
    ::close(fd);
    return label;
}

std::optional<std::vector<VolumeCandidate>> volumeCandidates(const VolumeSources& sources)
{
    using namespace detail_volumewatch;
    const QByteArray text = readSystemFile(sources.mountInfo);
    if (text.isEmpty())
        return std::nullopt;
    const QSet<QString> hidden = hiddenMountPoints(sources);
    std::vector<VolumeCandidate> candidates;
    QSet<QPair<int, int>> seen;
    for (const MountEntry& mount : parseMountInfo(text)) {
        // Only filesystems on a block device: no pseudo filesystem, no
        // network share, no FUSE but one over a block device (an exFAT or
        // NTFS card through its FUSE driver).
        if (!mount.source.startsWith(QLatin1String("/dev/"))
            || (mount.fsType.startsWith(QLatin1String("fuse")) && !isBlockFuse(mount)))
            continue;
        // The filesystem's root, not a bind mount of one of its folders.
        if (mount.root != QLatin1String("/"))
            continue;
        if (seen.contains(qMakePair(mount.major, mount.minor)))
            continue;
        seen.insert(qMakePair(mount.major, mount.minor));
        const QString device = blockDeviceName(mount, sources);
        if (device.isEmpty())
            continue;
        if (mount.options.contains(hideOption) || hidden.contains(mount.mountPoint))
            continue;
        // Another user's card or disk is never offered here.
        if (!isOwnMount(mount, sources))
            continue;
        const auto numbers = deviceNumbers(mount, sysFolderOf(device, sources));
        if (udevProperties(numbers, sources).value(QStringLiteral("UDISKS_IGNORE")) == QLatin1String("1"))
            continue;
        candidates.push_back(VolumeCandidate{mount, device});
    }
    return candidates;
}

std::optional<VolumeValues> volumeValues(const VolumeCandidate& candidate, const VolumeSources& sources)
{
    using namespace detail_volumewatch;
    const MountEntry& mount = candidate.mount;
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(mount.mountPoint).constData(), &fs) != 0)
        return std::nullopt;

    VolumeValues values;
    values.mountPoint = mount.mountPoint;
    values.totalBytes = bytes(fs.f_blocks, fs.f_frsize);
    values.availableBytes = bytes(fs.f_bavail, fs.f_frsize);

    const Volume volume = volumeOfMount(mount, sources);
    if (!volume.uuid.isEmpty())
        values.uuid = volume.uuid;

    values.isRootFileSystem = mount.mountPoint == QLatin1String("/");
    const QString disk = volume.wholeDisk;
    if (!disk.isEmpty()) {
        const QString diskFolder = QDir(sources.sysBlock).filePath(disk);
        values.isRemovable = readSystemFile(diskFolder + QStringLiteral("/removable")).trimmed() == "1";
        const QString sysPath = QFileInfo(diskFolder).canonicalFilePath();
        values.isEjectable = onPluggableBus(sysPath)
            || (disk.startsWith(QLatin1String("loop")) && belowMediaFolder(mount.mountPoint, sources));
        values.isInternal = !*values.isRemovable && !*values.isEjectable;
    }

    const QString sysFolder = sysFolderOf(candidate.device, sources);
    const QString byLabel = deviceLinkName(sources.byLabel, mount, candidate.device);
    if (!byLabel.isEmpty()) {
        values.name = decodeUdevLabel(byLabel);
    } else {
        const QHash<QString, QString> udev = udevProperties(deviceNumbers(mount, sysFolder), sources);
        if (!udev.value(QStringLiteral("ID_FS_LABEL_ENC")).isEmpty())
            values.name = decodeUdevLabel(udev.value(QStringLiteral("ID_FS_LABEL_ENC")));
        else if (!udev.value(QStringLiteral("ID_FS_LABEL")).isEmpty())
            values.name = udev.value(QStringLiteral("ID_FS_LABEL"));
        else
            values.name = probeLabel(sources.deviceNodes + QLatin1Char('/') + candidate.device);
    }
    if (values.name && values.name->isEmpty())
        values.name.reset();
    return values;
}

std::optional<qint64> folderAvailableBytes(const QString& folder)
{
    struct statvfs fs {};
    if (folder.isEmpty() || ::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return std::nullopt;
    return detail_volumewatch::bytes(fs.f_bavail, fs.f_frsize);
}

std::optional<std::vector<VolumeValues>> mountedVolumes(const VolumeSources& sources)
{
    const auto candidates = volumeCandidates(sources);
    if (!candidates)
        return std::nullopt;
    std::vector<VolumeValues> volumes;
    for (const VolumeCandidate& candidate : *candidates) {
        if (auto values = volumeValues(candidate, sources))
            volumes.push_back(std::move(*values));
    }
    return volumes;
}

VolumeWatch::VolumeWatch(const VolumeSources& sources, QObject* parent) : QObject(parent), m_path(sources.mountInfo)
{
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return;
    struct statfs fs {};
    if (::fstatfs(m_fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
        // The kernel marks the table with POLLPRI (and POLLERR) after every
        // change in this mount namespace.
        m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &VolumeWatch::changed);
        return;
    }
    // A plain file (a test's table): its folder is watched, as a file that
    // is replaced by renaming would be lost after the first change.
    m_lastText = readSystemFile(m_path);
    m_folderWatch = new QFileSystemWatcher(this);
    m_folderWatch->addPath(QFileInfo(m_path).absolutePath());
    connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, this, &VolumeWatch::tableTouched);
}

VolumeWatch::~VolumeWatch()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
}

bool VolumeWatch::isWatching() const
{
    return m_notifier || m_folderWatch;
}

void VolumeWatch::tableTouched()
{
    const QByteArray text = readSystemFile(m_path);
    if (text == m_lastText)
        return;
    m_lastText = text;
    emit changed();
}

} // namespace kelvast::platform
