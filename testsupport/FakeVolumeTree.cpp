#include "testsupport/FakeVolumeTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace kelvast::testsupport {

namespace detail_fakevolumetree {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("fake volume tree: cannot write " + path.toStdString());
}

void link(const QString& target, const QString& at)
{
    QDir().mkpath(QFileInfo(at).absolutePath());
    QFile::remove(at);
    if (!QFile::link(target, at))
        throw std::runtime_error("fake volume tree: cannot link " + at.toStdString());
}

QString numbers(int major, int minor)
{
    return QString::number(major) + QLatin1Char(':') + QString::number(minor);
}

} // namespace detail_fakevolumetree

FakeVolumeTree::FakeVolumeTree(const QString& base) : m_base(QFileInfo(base).canonicalFilePath())
{
    m_sources.mountInfo = m_base + QStringLiteral("/proc/mountinfo");
    m_sources.byUuid = m_base + QStringLiteral("/dev/disk/by-uuid");
    m_sources.byLabel = m_base + QStringLiteral("/dev/disk/by-label");
    m_sources.sysDevBlock = m_base + QStringLiteral("/sys/dev/block");
    m_sources.sysBlock = m_base + QStringLiteral("/sys/block");
    m_sources.udevData = m_base + QStringLiteral("/run/udev/data");
    m_sources.utab = m_base + QStringLiteral("/run/mount/utab");
    m_sources.fstab = m_base + QStringLiteral("/etc/fstab");
    m_sources.deviceNodes = m_base + QStringLiteral("/dev");
    m_sources.mediaFolders = {m_base + QStringLiteral("/media")};
    m_sources.userName = QStringLiteral("u");
    for (const QString& folder : {m_sources.byUuid, m_sources.byLabel, m_sources.sysDevBlock, m_sources.sysBlock,
                                  m_sources.udevData, m_base + QStringLiteral("/proc")})
        QDir().mkpath(folder);
}

QString FakeVolumeTree::usbBus(int bus)
{
    const QString n = QString::number(bus);
    return QStringLiteral("pci0000:00/0000:00:14.0/usb") + n + QLatin1Char('/') + n + QStringLiteral("-1/") + n
        + QStringLiteral("-1:1.0/host6/target6:0:0/6:0:0:0");
}

QString FakeVolumeTree::mmcBus()
{
    return QStringLiteral("platform/fe320000.mmc/mmc_host/mmc0/mmc0:aaaa");
}
QString FakeVolumeTree::sataBus()
{
    return QStringLiteral("pci0000:00/0000:00:17.0/ata3/host2/target2:0:0/2:0:0:0");
}
QString FakeVolumeTree::nvmeBus()
{
    return QStringLiteral("pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0");
}
QString FakeVolumeTree::virtioBus()
{
    return QStringLiteral("pci0000:00/0000:00:04.0/virtio1");
}

void FakeVolumeTree::addDisk(const QString& name, const QString& busPath, bool removable, int major, int minor)
{
    using namespace detail_fakevolumetree;
    const QString folder = m_base + QStringLiteral("/sys/devices/") + busPath + QStringLiteral("/block/") + name;
    writeFile(folder + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
    link(folder, m_sources.sysBlock + QLatin1Char('/') + name);
    if (major >= 0) {
        writeFile(folder + QStringLiteral("/dev"), numbers(major, minor).toLatin1() + '\n');
        link(folder, m_sources.sysDevBlock + QLatin1Char('/') + numbers(major, minor));
    }
}

void FakeVolumeTree::addPartition(const QString& disk, const QString& name, int major, int minor)
{
    using namespace detail_fakevolumetree;
    const QString diskFolder = QFileInfo(m_sources.sysBlock + QLatin1Char('/') + disk).canonicalFilePath();
    const QString folder = diskFolder + QLatin1Char('/') + name;
    writeFile(folder + QStringLiteral("/dev"), numbers(major, minor).toLatin1() + '\n');
    link(folder, m_sources.sysDevBlock + QLatin1Char('/') + numbers(major, minor));
}

void FakeVolumeTree::addUuid(const QString& uuid, const QString& device)
{
    detail_fakevolumetree::link(QStringLiteral("../../") + device, m_sources.byUuid + QLatin1Char('/') + uuid);
}

void FakeVolumeTree::addLabel(const QString& encodedLabel, const QString& device)
{
    detail_fakevolumetree::link(QStringLiteral("../../") + device, m_sources.byLabel + QLatin1Char('/') + encodedLabel);
}

void FakeVolumeTree::addUdev(int major, int minor, const QStringList& properties)
{
    QByteArray text = "S:disk/by-id/fake\n";
    for (const QString& property : properties)
        text += "E:" + property.toUtf8() + '\n';
    detail_fakevolumetree::writeFile(
        m_sources.udevData + QStringLiteral("/b") + detail_fakevolumetree::numbers(major, minor), text);
}

void FakeVolumeTree::addDeviceNode(const QString& device, const QByteArray& bytes)
{
    detail_fakevolumetree::writeFile(m_sources.deviceNodes + QLatin1Char('/') + device, bytes);
}

QString FakeVolumeTree::mountPoint(const QString& name) const
{
    const QString path = m_base + QStringLiteral("/media/u/") + name;
    QDir().mkpath(path);
    return path;
}

QByteArray FakeVolumeTree::escaped(const QString& path)
{
    QByteArray out;
    for (const char c : QFile::encodeName(path)) {
        if (c == ' ')
            out += "\\040";
        else if (c == '\t')
            out += "\\011";
        else if (c == '\n')
            out += "\\012";
        else if (c == '\\')
            out += "\\134";
        else
            out += c;
    }
    return out;
}

void FakeVolumeTree::writeMountInfo(const QByteArray& text) const
{
    detail_fakevolumetree::writeFile(m_sources.mountInfo, text);
}

void FakeVolumeTree::writeUtab(const QByteArray& text) const
{
    detail_fakevolumetree::writeFile(m_sources.utab, text);
}

void FakeVolumeTree::writeFstab(const QByteArray& text) const
{
    detail_fakevolumetree::writeFile(m_sources.fstab, text);
}

} // namespace kelvast::testsupport
