#include "files/VolumeCheck.h"

#include "files/Posix.h"
#include "platform/VolumeIdentity.h"

#include <QFile>
#include <QFileInfo>

namespace kelvast {

namespace VolumeCheck {

std::optional<QString> identityOf(const QString& folder)
{
    return platform::volumeIdentity(folder);
}

bool liesOnVolume(const QString& folder, const QString& chosenIdentity)
{
    return platform::placementOf(folder, chosenIdentity) == platform::FolderPlacement::onVolume;
}

bool isGone(const ChosenFolder& root)
{
    if (root.volume.isEmpty())
        return !QFileInfo(root.path).isDir(); // the volume could not be told at the start
    return !liesOnVolume(root.path, root.volume);
}

bool outlastsRemount(const QString& identity)
{
    return platform::outlastsRemount(identity);
}

std::optional<QString> upgradableIdentity(const QString& folder, const QString& storedIdentity)
{
    return platform::upgradableIdentity(folder, storedIdentity);
}

FolderFacts factsOf(const QString& folder)
{
    FolderFacts facts;
    facts.identity = platform::volumeIdentity(folder);
    if (!facts.identity)
        return facts;
    facts.onSystemDisk = platform::onSystemDisk(folder);
    facts.leftByAbsentDisk = platform::leftByAbsentDisk(folder);
    facts.empty = true;
    const int fd = posix::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        std::vector<posix::DirEntry> entries;
        facts.empty = posix::readDirectory(fd, entries) == 0 && entries.empty();
        posix::close(fd);
    }
    return facts;
}

std::optional<QString> identityToRecord(const FolderFacts& facts, Choice how)
{
    if (!facts.identity)
        return std::nullopt;
    if (facts.leftByAbsentDisk && (facts.empty || how == Choice::found))
        return std::nullopt;
    if (how == Choice::found && facts.onSystemDisk)
        return std::nullopt;
    return facts.identity;
}

std::optional<QString> identityToRecord(const QString& folder, Choice how)
{
    return identityToRecord(factsOf(folder), how);
}

Guard::Guard(ChosenFolder folder) : m_folder(std::move(folder))
{
    while (m_folder.path.size() > 1 && m_folder.path.endsWith(QLatin1Char('/')))
        m_folder.path.chop(1);
    const QByteArray native = QFile::encodeName(m_folder.path);
    // Opened first, then checked: the folder held is the one the check saw
    // when the path still leads to it afterwards.
    m_descriptor = posix::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    const int openError = m_descriptor < 0 ? errno : 0;
    auto refuse = [this](std::optional<int> error) {
        if (m_descriptor >= 0)
            posix::close(m_descriptor);
        if (error)
            throw PosixError(*error);
        throw VolumeMissingError(m_folder.path);
    };
    const platform::FolderPlacement placement = m_folder.volume.isEmpty()
        ? platform::FolderPlacement::volumeMissing
        : platform::placementOf(m_folder.path, m_folder.volume);
    if (placement == platform::FolderPlacement::volumeMissing)
        refuse(std::nullopt);
    // The disk is there; the folder itself is not (or cannot be opened).
    if (openError != 0 || placement == platform::FolderPlacement::folderMissing)
        refuse(openError != 0 ? openError : ENOENT);
    if (posix::fstat(m_descriptor, &m_opened) != 0)
        refuse(errno);
    if (!holds())
        refuse(std::nullopt);
}

Guard::~Guard()
{
    posix::close(m_descriptor);
}

bool Guard::holds() const
{
    struct stat now {};
    return posix::stat(QFile::encodeName(m_folder.path).constData(), &now) == 0 && S_ISDIR(now.st_mode)
        && now.st_dev == m_opened.st_dev && now.st_ino == m_opened.st_ino;
}

void Guard::ensure() const
{
    if (!holds())
        throw VolumeMissingError(m_folder.path);
}

bool Guard::leadsTo(const QString& path, int descriptor) const
{
    struct stat held {};
    struct stat now {};
    return posix::fstat(descriptor, &held) == 0 && posix::stat(QFile::encodeName(path).constData(), &now) == 0
        && held.st_dev == m_opened.st_dev && now.st_dev == held.st_dev && now.st_ino == held.st_ino;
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
