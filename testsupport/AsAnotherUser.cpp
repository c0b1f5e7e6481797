#include "testsupport/AsAnotherUser.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <unistd.h>

namespace kelvast::testing {

AsAnotherUser::AsAnotherUser()
{
    if (::geteuid() != 0)
        return;
    ::setfsgid(65534);
    ::setfsuid(65534);
    m_switched = true;
}

AsAnotherUser::~AsAnotherUser()
{
    if (m_switched) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
}

bool AsAnotherUser::cannotCreateIn(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
    }
    return fd < 0 && errno == EACCES;
}

bool AsAnotherUser::cannotRead(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd < 0 && errno == EACCES;
}

} // namespace kelvast::testing
