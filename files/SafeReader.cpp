#include "files/SafeReader.h"

#include "core/RelativePath.h"
#include "files/Posix.h"

#include <QFile>

#include <vector>

namespace kelvast {

namespace detail_safereader {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
constexpr int belowFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW;

bool isSingleName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace detail_safereader

QString SafeReader::Refused::message() const
{
    switch (m_reason) {
    case Reason::outsideRoot:
        return QStringLiteral("Der Pfad führt aus dem erlaubten Ordner hinaus.");
    case Reason::notRegularFile:
        return QStringLiteral("Das ist keine gewöhnliche Datei.");
    case Reason::notFolder:
        return QStringLiteral("Das ist kein gewöhnlicher Ordner.");
    case Reason::tooLarge:
        return QStringLiteral("Die Datei ist zu groß, um sie zu lesen.");
    }
    return {};
}

std::optional<QStringList> SafeReader::components(const QString& relative)
{
    // The same rule as every library path: no absolute path, no "..", no NUL.
    const std::optional<RelativePath> path = RelativePath::make(relative);
    if (!path)
        return std::nullopt;
    return path->string().split(QLatin1Char('/'));
}

SafeReader::SafeReader(const QString& root, const QString& relative)
{
    using namespace detail_safereader;
    QStringList below;
    if (!relative.isEmpty()) {
        const auto pieces = components(relative);
        if (!pieces)
            throw Refused(Refused::Reason::outsideRoot);
        below = *pieces;
    }
    int fd = posix::open(QFile::encodeName(root).constData(), folderFlags);
    if (fd < 0)
        posix::throwError(errno);
    for (const QString& piece : below) {
        const int next = posix::openat(fd, QFile::encodeName(piece).constData(), belowFlags | O_DIRECTORY);
        const int error = errno;
        posix::close(fd);
        if (next < 0) {
            // A link where a folder should be answers ELOOP (or ENOTDIR).
            if (error == ELOOP || error == ENOTDIR)
                throw Refused(Refused::Reason::notFolder);
            posix::throwError(error);
        }
        fd = next;
    }
    m_fd = fd;
}

SafeReader::~SafeReader()
{
    if (m_fd >= 0)
        posix::close(m_fd);
}

SafeReader::SafeReader(SafeReader&& other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

SafeReader& SafeReader::operator=(SafeReader&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            posix::close(m_fd);
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

QStringList SafeReader::names() const
{
    std::vector<posix::DirEntry> entries;
    if (const int error = posix::readDirectory(m_fd, entries); error != 0)
        posix::throwError(error);
    QStringList result;
    result.reserve(qsizetype(entries.size()));
    for (const posix::DirEntry& entry : entries) {
        const QByteArray raw(entry.name.data(), qsizetype(entry.name.size()));
        const QString name = QFile::decodeName(raw);
        if (QFile::encodeName(name) != raw)
            continue;
        result.push_back(name);
    }
    return result;
}

QByteArray SafeReader::read(const QString& name, qint64 cap) const
{
    QByteArray bytes;
    read(name, cap, bytes);
    return bytes;
}

void SafeReader::read(const QString& name, qint64 cap, QByteArray& bytes) const
{
    using namespace detail_safereader;
    bytes.resize(0);
    if (!isSingleName(name))
        throw Refused(Refused::Reason::outsideRoot);
    switch (const int error = posix::readRegularFile(m_fd, QFile::encodeName(name).constData(), cap, bytes)) {
    case 0:
        return;
    case posix::kNotRegularFile:
        throw Refused(Refused::Reason::notRegularFile);
    case posix::kTooLarge:
        throw Refused(Refused::Reason::tooLarge);
    default:
        posix::throwError(error);
    }
}

QByteArray SafeReader::readFile(const QString& root, const QString& relative, qint64 cap)
{
    const auto pieces = components(relative);
    if (!pieces)
        throw Refused(Refused::Reason::outsideRoot);
    const QStringList folder = pieces->mid(0, pieces->size() - 1);
    return SafeReader(root, folder.join(QLatin1Char('/'))).read(pieces->back(), cap);
}

} // namespace kelvast
