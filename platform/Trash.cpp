#include "platform/Trash.h"

#include "platform/Posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/statvfs.h>
#include <unistd.h>

namespace kelvast::platform::Trash {

namespace detail_trash {

bool ownAttributes(const QString& path, struct stat& info)
{
    return posix::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool readOnlyMount(const QByteArray& folder)
{
    struct statvfs info {};
    return ::statvfs(folder.constData(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

// Why a move to the Trash failed, asked of the disk afterwards (Qt says it
// only in English words).
Result failure(const QString& path, const struct stat& item)
{
    Result result;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat home {};
    const bool homeDisk =
        posix::stat(QFile::encodeName(QDir::homePath()).constData(), &home) == 0 && home.st_dev == item.st_dev;
    if (readOnlyMount(folder)) {
        result.error = EROFS;
        result.noTrash = !homeDisk;
    } else if (::access(folder.constData(), W_OK) != 0) {
        result.error = errno == EROFS ? EROFS : EACCES;
    } else if (!homeDisk) {
        // The disk's top folder has no Trash of this user and none can be
        // made there; the home Trash lies on another file system.
        result.error = EXDEV;
        result.noTrash = true;
    } else {
        result.error = EIO;
    }
    return result;
}

/// A Trash ready to take an item: its folder (holding "files" and "info")
/// and the folder a relative "Path=" starts from (empty: paths are absolute).
struct Place {
    QString trash;
    QString top;
};

/// The folder is there (made 0700 where missing), a real folder of this
/// user, not a link.
bool ownFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    if (posix::lstat(native.constData(), &info) != 0) {
        if (errno != ENOENT || posix::mkdir(native.constData(), 0700) != 0
            || posix::lstat(native.constData(), &info) != 0)
            return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
}

bool prepared(const QString& trash)
{
    return ownFolder(trash) && ownFolder(trash + QStringLiteral("/files"))
        && ownFolder(trash + QStringLiteral("/info"));
}

/// The top folder of the file system that holds `item` (device `device`):
/// the highest folder above it on the same device.
QString topOf(const QString& item, dev_t device)
{
    QString top = QFileInfo(item).absolutePath();
    while (top != QLatin1String("/")) {
        const QString parent = QFileInfo(top).path();
        struct stat info {};
        if (posix::stat(QFile::encodeName(parent).constData(), &info) != 0 || info.st_dev != device)
            break;
        top = parent;
    }
    return top;
}

/// The Trash an item on `device` goes to, as the freedesktop Trash has it:
/// the home Trash for items on its own file system; elsewhere
/// "$topdir/.Trash/$uid" where "$topdir/.Trash" is a real folder with the
/// sticky bit, else "$topdir/.Trash-$uid".
std::optional<Place> placeFor(const QString& item, dev_t device)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    struct stat home {};
    if (!data.isEmpty() && QDir().mkpath(data) && posix::stat(QFile::encodeName(data).constData(), &home) == 0
        && home.st_dev == device) {
        const QString trash = data + QStringLiteral("/Trash");
        if (prepared(trash))
            return Place{trash, QString()};
        return std::nullopt;
    }
    const QString top = topOf(item, device);
    const QString base = top == QLatin1String("/") ? QString() : top;
    const QString uid = QString::number(::getuid());
    struct stat shared {};
    if (posix::lstat(QFile::encodeName(base + QStringLiteral("/.Trash")).constData(), &shared) == 0
        && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX) != 0) {
        const QString trash = base + QStringLiteral("/.Trash/") + uid;
        if (prepared(trash))
            return Place{trash, top};
    }
    const QString trash = base + QStringLiteral("/.Trash-") + uid;
    if (prepared(trash))
        return Place{trash, top};
    return std::nullopt;
}

/// The ".trashinfo" text of an item from `original`.
QByteArray infoText(const QString& original, const QString& top)
{
    QString path = original;
    if (!top.isEmpty())
        path = QDir(top).relativeFilePath(original);
    return "[Trash Info]\nPath=" + QFile::encodeName(path).toPercentEncoding("/") + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1() + "\n";
}

} // namespace detail_trash

Result moveToTrash(const QString& path)
{
    Result result;
    struct stat before {};
    if (!detail_trash::ownAttributes(path, before)) {
        result.error = errno;
        return result;
    }
    const QString original = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const std::optional<detail_trash::Place> place = detail_trash::placeFor(original, before.st_dev);
    if (!place)
        return detail_trash::failure(path, before);
    // The info file is written whole before the item moves: whenever the
    // program stops, an item in the Trash has the "Path=" that finds it and
    // puts it back. A stop in between leaves only an info file without its
    // item, which every reader of the Trash passes over.
    const QString leaf = QFileInfo(original).fileName();
    const QByteArray text = detail_trash::infoText(original, place->top);
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const QString name = attempt == 1 ? leaf : leaf + QLatin1Char('.') + QString::number(attempt);
        const QByteArray info =
            QFile::encodeName(place->trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"));
        const int fd = posix::open(info.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            result.error = errno;
            return result;
        }
        const bool written = posix::writeAll(fd, text.constData(), size_t(text.size())) == text.size();
        const int writeError = errno;
        if (posix::close(fd) != 0 || !written) {
            result.error = written ? errno : writeError;
            posix::unlink(info.constData());
            return result;
        }
        const QString target = place->trash + QStringLiteral("/files/") + name;
        if (const int error = posix::moveNoReplaceUnflushed(QFile::encodeName(original).constData(),
                                                            QFile::encodeName(target).constData(),
                                                            posix::WithoutLinks::placeholder)) {
            posix::unlink(info.constData());
            if (error == EEXIST)
                continue; // an item without info holds the name
            result.error = error;
            return result;
        }
        // The item left its place and lies in the Trash as itself.
        struct stat after {};
        struct stat gone {};
        if (detail_trash::ownAttributes(path, gone) || !detail_trash::ownAttributes(target, after)
            || after.st_dev != before.st_dev || after.st_ino != before.st_ino) {
            result.error = EIO;
            return result;
        }
        result.pathInTrash = target;
        return result;
    }
    result.error = EEXIST;
    return result;
}

int restore(const QString& trashed, const QString& original)
{
    const QString clean = QDir::cleanPath(trashed);
    const QFileInfo item(clean);
    const QString filesFolder = item.path();
    if (QFileInfo(filesFolder).fileName() != QLatin1String("files") || item.fileName().isEmpty())
        return EINVAL;
    const QString info =
        QFileInfo(filesFolder).path() + QStringLiteral("/info/") + item.fileName() + QStringLiteral(".trashinfo");
    const QByteArray from = QFile::encodeName(clean);
    const QByteArray to = QFile::encodeName(original);
    if (const int error = posix::moveNoReplace(from.constData(), to.constData()))
        return error;
    // The item is back either way; an info file that cannot go only keeps
    // a dead entry in the Trash's list.
    posix::unlink(QFile::encodeName(info).constData());
    return 0;
}

namespace detail_trash {

/// The Trash folders (each holding "files" and "info") where an item from
/// `original` may lie, with the folder a relative "Path=" starts from: the
/// home Trash, then each folder above `original` that has a Trash of this
/// user at its top.
QList<std::pair<QString, QString>> trashesFor(const QString& original)
{
    QList<std::pair<QString, QString>> trashes;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        trashes.append({data + QStringLiteral("/Trash"), QStringLiteral("/")});
    const QString uid = QString::number(::getuid());
    QString folder = QFileInfo(QDir::cleanPath(original)).path();
    while (!folder.isEmpty()) {
        for (const QString& trash :
             {folder + QStringLiteral("/.Trash/") + uid, folder + QStringLiteral("/.Trash-") + uid})
            if (QFileInfo(trash + QStringLiteral("/info")).isDir())
                trashes.append({trash, folder});
        if (folder == QLatin1String("/"))
            break;
        folder = QFileInfo(folder).path();
    }
    return trashes;
}

} // namespace detail_trash

std::optional<QString> find(const QString& original, const QDateTime& since)
{
    const QString wanted = QDir::cleanPath(original);
    const QDateTime from = QDateTime::fromSecsSinceEpoch(since.toSecsSinceEpoch(), Qt::UTC);
    std::optional<QString> found;
    QDateTime foundAt;
    for (const auto& [trash, top] : detail_trash::trashesFor(wanted)) {
        const QDir info(trash + QStringLiteral("/info"));
        for (const QString& name : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files | QDir::Hidden)) {
            QFile file(info.filePath(name));
            if (file.size() > 64 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            QString path;
            QDateTime deleted;
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.startsWith("Path="))
                    path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5).trimmed()));
                else if (line.startsWith("DeletionDate="))
                    deleted = QDateTime::fromString(QString::fromLatin1(line.mid(13).trimmed()), Qt::ISODate);
            }
            if (path.isEmpty() || !deleted.isValid())
                continue;
            if (!path.startsWith(QLatin1Char('/')))
                path = top + QLatin1Char('/') + path;
            if (QDir::cleanPath(path) != wanted || deleted < from)
                continue;
            const QString item = trash + QStringLiteral("/files/") + name.chopped(10);
            struct stat attributes {};
            if (!detail_trash::ownAttributes(item, attributes))
                continue;
            if (!found || deleted > foundAt) {
                found = item;
                foundAt = deleted;
            }
        }
    }
    return found;
}

} // namespace kelvast::platform::Trash
