/*
 * Folds one stat into a comparable stamp; as a double, present-day times keep steps of about 240
 * nanoseconds.
 */
#include "files/StatStamp.h"

#include "files/Posix.h"

#include <QFile>

namespace kelvast::StatStamp {

Stamp read(const QString& path)
{
    struct stat info {};
    if (posix::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return Stamp{qint64(info.st_size), double(info.st_mtim.tv_sec) + double(info.st_mtim.tv_nsec) / 1e9};
}

} // namespace kelvast::StatStamp
