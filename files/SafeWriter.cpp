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
    const int opened = posix::makeFolders(rootFd, QFile::encodeName(folder).toStdString(), &folderFd, 0755,
                                          posix::FolderLinks::refuse);
    posix::close(rootFd);
    if (opened != 0) {
        // A link where a folder should be answers ELOOP (or ENOTDIR).
        if (opened == ELOOP || opened == ENOTDIR)
            throw SafeReader::Refused(SafeReader::Refused::Reason::notFolder);
        posix::throwError(opened);
    }
    const int written = posix::replaceAtomicallyAt(folderFd, QFile::encodeName(pieces->back()).constData(),
                                                   bytes.constData(), size_t(bytes.size()));
    posix::close(folderFd);
    if (written != 0)
        posix::throwError(written);
}

} // namespace kelvast
