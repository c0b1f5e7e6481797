#include "platform/UserAccount.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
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

} // namespace kelvast::platform::UserAccount
