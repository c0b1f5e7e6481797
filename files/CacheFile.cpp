/*
 * Reads and replaces cache documents on disk, and compares a cache entry's size and time with
 * those of its file. Reading reports a failure as an absent result, while writing throws. The
 * plain write passes its bytes through the piecewise one, so both share one path to the atomic
 * replacement.
 */
#include "files/CacheFile.h"

#include "core/Json.h"
#include "files/Posix.h"

#include <QFile>

namespace kelvast::cachefile {

std::optional<QByteArray> read(const QString& path, qint64 limit, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return std::nullopt;
    // Without O_NONBLOCK, opening a pipe that has no writer would wait; this way it reaches the
    // regular-file check and is refused.
    const int fd = posix::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<QByteArray> result;
    if (posix::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0) {
        if (info.st_size > limit) {
            if (tooLarge)
                *tooLarge = true;
        } else {
            // One byte more than the file holds: a file that grew since is seen.
            QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
            const ssize_t got = posix::readFull(fd, bytes.data(), size_t(bytes.size()));
            // True only when the size equalled the limit and the file then grew: its buffer holds
            // limit + 1 bytes.
            if (got > limit) {
                if (tooLarge)
                    *tooLarge = true;
            } else if (got >= 0) {
                bytes.truncate(qsizetype(got));
                result = bytes;
            }
        }
    }
    posix::close(fd);
    return result;
}

void write(const QString& path, const QByteArray& bytes)
{
    writeMade(path, [&bytes](const PieceWriter& write) { return write(bytes.constData(), std::size_t(bytes.size())); });
}

void writeMade(const QString& path, const std::function<bool(const PieceWriter& write)>& make)
{
    const std::string name = QFile::encodeName(path).toStdString();
    if (const int failure = posix::makeFolders(posix::parentOf(name), 0700))
        posix::throwError(failure);
    // Both writer types take the same arguments; this passes the pieces on, and the false of a
    // failed one back.
    const auto made = [&make](const posix::PieceWriter& write) {
        return make([&write](const char* data, std::size_t size) { return write(data, size); });
    };
    if (const int failure = posix::replaceAtomicallyMade(name, made, 0600))
        posix::throwError(failure);
}

std::optional<double> modifiedSeconds(const std::optional<QDateTime>& modified)
{
    if (!modified)
        return std::nullopt;
    return json::secondsSince1970(*modified);
}

bool entryFits(qint64 entrySize, const std::optional<double>& entryModified, qint64 size,
               const std::optional<QDateTime>& modified)
{
    if (entrySize != size)
        return false;
    const auto seconds = modifiedSeconds(modified);
    if (!entryModified && !seconds)
        return true;
    // A time present on one side only is a mismatch, even though the sizes are equal.
    return entryModified && seconds && *entryModified == *seconds;
}

} // namespace kelvast::cachefile
