#include "platform/OwnFiles.h"

#include "platform/Posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <limits>

namespace kelvast::platform {

int writeFileAtomically(const QString& path, const QByteArray& bytes, int mode)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    errno = 0;
    if (!QDir().mkpath(folder))
        return errno ? errno : EIO;
    const QString temporary = folder + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return posix::replaceAtomicallyVia(QFile::encodeName(path).toStdString(),
                                       QFile::encodeName(temporary).toStdString(), bytes.constData(),
                                       size_t(bytes.size()), mode_t(mode));
}

int readRegularFile(const QString& path, QByteArray& bytes, qint64 cap)
{
    return posix::readRegularFile(QFile::encodeName(path).toStdString(),
                                  cap >= 0 ? cap : std::numeric_limits<qint64>::max(), bytes, posix::LastLink::follow);
}

} // namespace kelvast::platform
