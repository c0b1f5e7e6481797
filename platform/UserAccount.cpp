#include "platform/UserAccount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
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

int listenForThisUser(const QString& path, int backlog)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.isEmpty() || std::size_t(native.size()) >= sizeof(address.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    const auto fail = [fd](bool bound, const QByteArray& name) {
        const int error = errno;
        ::close(fd);
        if (bound)
            ::unlink(name.constData());
        errno = error;
        return -1;
    };
    // Linux gives the socket file the rights of the socket itself (less the
    // umask) as bind makes it: set here, the file never exists with more.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return fail(false, native);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return fail(false, native);
    // Where a system would not carry the rights over, the file gets them
    // before anybody can connect (nobody can before listen()).
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0)
        return fail(true, native);
    if ((info.st_mode & 07777) != (S_IRUSR | S_IWUSR) && ::chmod(native.constData(), S_IRUSR | S_IWUSR) != 0)
        return fail(true, native);
    if (::listen(fd, backlog) != 0)
        return fail(true, native);
    return fd;
}

namespace {

/// The whole small file, or nothing when it cannot be read.
std::optional<QByteArray> readSmall(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(64 * 1024);
}

/// The real user id of a "status" file's "Uid:" line.
std::optional<uint> realUser(const QByteArray& status)
{
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const uint user = fields.isEmpty() ? 0 : fields.first().toUInt(&ok);
        return ok ? std::optional(user) : std::nullopt;
    }
    return std::nullopt;
}

QString programFile(const QString& link)
{
    const QByteArray encoded = QFile::encodeName(link);
    std::vector<char> target(4096);
    const ssize_t length = ::readlink(encoded.constData(), target.data(), target.size() - 1);
    if (length <= 0)
        return {};
    QString program = QFile::decodeName(QByteArray(target.data(), int(length)));
    // A program file replaced while it runs is still that program.
    if (program.endsWith(QLatin1String(" (deleted)")))
        program.chop(10);
    return program;
}

} // namespace

QList<Process> processes(uint user, const QString& root)
{
    QList<std::pair<qint64, QString>> found;
    const QStringList entries = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (isNumber && pid > 0)
            found.append({pid, root + QLatin1Char('/') + entry});
    }
    std::sort(found.begin(), found.end());
    QList<Process> result;
    for (const auto& [pid, folder] : found) {
        const std::optional<QByteArray> status = readSmall(folder + QStringLiteral("/status"));
        if (!status || realUser(*status) != user)
            continue;
        Process process;
        process.pid = pid;
        process.executable = programFile(folder + QStringLiteral("/exe"));
        process.name = QString::fromUtf8(readSmall(folder + QStringLiteral("/comm")).value_or(QByteArray()).trimmed());
        result.append(process);
    }
    return result;
}

QStringList runningPrograms(const QList<Program>& programs, uint user, const QString& root)
{
    QStringList running;
    const QList<Process> table = processes(user, root);
    for (const Program& program : programs) {
        if (program.files.isEmpty() || running.contains(program.name))
            continue;
        const bool runs = std::any_of(table.cbegin(), table.cend(), [&program](const Process& process) {
            const QString file = process.executable.isEmpty() ? process.name : QFileInfo(process.executable).fileName();
            return !file.isEmpty() && program.files.contains(file);
        });
        if (runs)
            running.append(program.name);
    }
    return running;
}

bool runsElsewhere(const QString& executable)
{
    const QString wanted = QFileInfo(executable).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const qint64 own = ::getpid();
    const QList<Process> table = processes(::getuid());
    return std::any_of(table.cbegin(), table.cend(),
                       [&](const Process& process) { return process.pid != own && process.executable == wanted; });
}

} // namespace kelvast::platform::UserAccount
