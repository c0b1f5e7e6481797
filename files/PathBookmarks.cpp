#include "files/PathBookmarks.h"

#include "core/Json.h"
#include "files/Posix.h"

#include <QDir>
#include <QFile>

namespace kelvast {

namespace detail_pathbookmarks {

struct Opened {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
};

/// Opens the folder for reading (which proves it can be read) and gives its
/// numbers.
Opened openFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    const int fd = posix::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        posix::throwError(errno);
    struct stat info {};
    const int result = posix::fstat(fd, &info);
    const int error = errno;
    posix::close(fd);
    if (result != 0)
        posix::throwError(error);
    return {path, quint64(info.st_dev), quint64(info.st_ino)};
}

quint64 unsignedMember(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<qint64>() >= 0))
        throw DecodingError(QStringLiteral("Zahl erwartet: %1").arg(QString::fromLatin1(key)));
    return value.get<quint64>();
}

} // namespace detail_pathbookmarks

FolderBookmarks::Resolved PathBookmarks::resolve(const QByteArray& bookmark)
{
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    try {
        const Json object = json::parse(bookmark);
        if (!object.is_object())
            throw DecodingError(QStringLiteral("Kein Lesezeichen"));
        path = json::required(object, "path").get<QString>();
        device = detail_pathbookmarks::unsignedMember(object, "device");
        inode = detail_pathbookmarks::unsignedMember(object, "inode");
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
    if (!path.startsWith(QLatin1Char('/')))
        throw DecodingError(QStringLiteral("Kein absoluter Pfad im Lesezeichen"));
    const auto opened = detail_pathbookmarks::openFolder(path);
    return {opened.path, opened.device != device || opened.inode != inode};
}

QByteArray PathBookmarks::bookmark(const QString& folder, bool readOnly)
{
    const auto opened = detail_pathbookmarks::openFolder(folder);
    Json object = Json::object();
    object["path"] = opened.path;
    object["device"] = opened.device;
    object["inode"] = opened.inode;
    object["readOnly"] = readOnly;
    return json::compact(object);
}

} // namespace kelvast
