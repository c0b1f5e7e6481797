#include "files/VolumeCheck.h"

#include "files/Posix.h"

#include <QFile>

namespace kelvast {

namespace VolumeCheck {

std::optional<dev_t> deviceOf(const QString& folder)
{
    struct stat info {};
    if (posix::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return info.st_dev;
}

bool liesOnVolume(const QString& folder, dev_t expectedDevice)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    if (posix::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // On another device the folder is either an empty mount point on the
    // disk above (it then shares its parent's device) or another disk
    // mounted in its place; neither is the volume it was chosen on.
    return info.st_dev == expectedDevice;
}

} // namespace VolumeCheck

QString VolumeMissingError::message() const
{
    QString name = m_folder;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    return QStringLiteral("Der Datenträger mit dem Ordner „%1“ ist nicht angesteckt.").arg(name);
}

} // namespace kelvast
