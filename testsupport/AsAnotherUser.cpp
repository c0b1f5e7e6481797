#include "testsupport/AsAnotherUser.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kelvast::testing {

namespace detail_asanotheruser {

// The capability sets of this thread alone (the C library has no call for
// them): the kernel's own system calls with the thread's id.
bool capabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool setCapabilities(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace detail_asanotheruser

AsAnotherUser::AsAnotherUser()
{
    if (::geteuid() != 0)
        return;
    // The effective capabilities as they are before the switch: moving the
    // file-system user away from root clears the file-system ones (chown,
    // read and write past the permissions, …) from the effective set, and
    // taken after it they would stay cleared once the object goes.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    const bool known = detail_asanotheruser::capabilities(data);
    if (known)
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
            m_effective[i] = data[i].effective;
    ::setfsgid(65534);
    ::setfsuid(65534);
    m_switched = true;
    // Nor does the thread act with root's other rights (a privileged
    // question to a file system): its effective capabilities go, the
    // permitted ones stay to take them back.
    if (known && detail_asanotheruser::capabilities(data)) {
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
            data[i].effective = 0;
        m_dropped = detail_asanotheruser::setCapabilities(data);
    }
}

AsAnotherUser::~AsAnotherUser()
{
    if (m_switched) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (m_dropped && detail_asanotheruser::capabilities(data)) {
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
            data[i].effective = m_effective[i];
        detail_asanotheruser::setCapabilities(data);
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
