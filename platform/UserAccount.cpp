#include "platform/UserAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <vector>

namespace kelvast::platform::UserAccount {

uint userId()
{
    return ::getuid();
}

QString home()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] != '\0')
        return QFile::decodeName(found->pw_dir);
    return QDir::homePath();
}

bool mayRead(const QString& path, bool isFolder)
{
    return ::access(QFile::encodeName(path).constData(), isFolder ? (R_OK | X_OK) : R_OK) == 0;
}

bool mayWrite(const QString& path, bool isFolder)
{
    return ::access(QFile::encodeName(path).constData(), isFolder ? (W_OK | X_OK) : W_OK) == 0;
}

std::optional<uint> peerUserId(qintptr socketDescriptor)
{
    if (socketDescriptor < 0)
        return std::nullopt;
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return std::nullopt;
    return credentials.uid;
}

bool runsElsewhere(const QString& executable)
{
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const QString own = QString::number(::getpid());
    const uid_t user = ::getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        entry.toLongLong(&isNumber);
        if (!isNumber || entry == own)
            continue;
        const QByteArray folder = QFile::encodeName(QStringLiteral("/proc/") + entry);
        struct stat info {};
        if (::stat(folder.constData(), &info) != 0 || info.st_uid != user)
            continue;
        std::vector<char> target(4096);
        const ssize_t length = ::readlink((folder + "/exe").constData(), target.data(), target.size() - 1);
        if (length <= 0)
            continue;
        QString program = QFile::decodeName(QByteArray(target.data(), int(length)));
        // A program file replaced while it runs is still that program.
        if (program.endsWith(QLatin1String(" (deleted)")))
            program.chop(10);
        if (program == wanted)
            return true;
    }
    return false;
}

} // namespace kelvast::platform::UserAccount
