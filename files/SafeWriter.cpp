#include "files/SafeWriter.h"

#include "files/Posix.h"
#include "files/SafeReader.h"

#include <QFile>

namespace kelvast {

void SafeWriter::replaceFile(const QString& root, const QString& relative, const QByteArray& bytes)
{
    const auto pieces = SafeReader::components(relative);
    if (!pieces)
        throw SafeReader::Refused(SafeReader::Refused::Reason::outsideRoot);
    const QString folder = pieces->mid(0, pieces->size() - 1).join(QLatin1Char('/'));

    const int rootFd = posix::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        posix::throwError(errno);
    int folderFd = -1;
    // The program's own files, though they lie in the user's folder: private
    // to this user, as everything of its own.
    const int opened = posix::makeFolders(rootFd, QFile::encodeName(folder).toStdString(), &folderFd, 0700,
                                          posix::FolderLinks::refuse);
    posix::close(rootFd);
    if (opened != 0) {
        // A link where a folder should be answers ELOOP (or ENOTDIR).
        if (opened == ELOOP || opened == ENOTDIR)
            throw SafeReader::Refused(SafeReader::Refused::Reason::notFolder);
        posix::throwError(opened);
    }
    const int written = posix::replaceAtomicallyAt(folderFd, QFile::encodeName(pieces->back()).constData(),
                                                   bytes.constData(), size_t(bytes.size()), 0600);
    posix::close(folderFd);
    if (written != 0)
        posix::throwError(written);
}

void SafeWriter::removeFile(const QString& root, const QString& relative)
{
    const auto pieces = SafeReader::components(relative);
    if (!pieces)
        throw SafeReader::Refused(SafeReader::Refused::Reason::outsideRoot);
    int fd = posix::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return;
        posix::throwError(errno);
    }
    for (qsizetype i = 0; i + 1 < pieces->size(); ++i) {
        const int next = posix::openat(fd, QFile::encodeName(pieces->at(i)).constData(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        const int error = errno;
        posix::close(fd);
        if (next < 0) {
            if (error == ENOENT)
                return;
            // A link where a folder should be answers ELOOP (or ENOTDIR).
            if (error == ELOOP || error == ENOTDIR)
                throw SafeReader::Refused(SafeReader::Refused::Reason::notFolder);
            posix::throwError(error);
        }
        fd = next;
    }
    int error = 0;
    if (posix::unlinkat(fd, QFile::encodeName(pieces->back()).constData(), 0) == 0) {
        if (posix::fsyncFolderAt(fd) != 0)
            error = errno;
    } else if (errno != ENOENT)
        error = errno;
    posix::close(fd);
    if (error != 0)
        posix::throwError(error);
}

} // namespace kelvast
