#include "platform/UserAccount.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using kelvast::platform::UserAccount::Process;
using kelvast::platform::UserAccount::processes;
using kelvast::platform::UserAccount::Program;
using kelvast::platform::UserAccount::runningPrograms;

namespace detail_useraccounttest {

/// A fake process table: one folder per process with "status", "comm" and
/// an "exe" link (a dangling link, as a program file of another machine).
class FakeProcTable {
public:
    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }

    void add(qint64 pid, uint user, const QString& comm, const QString& exe)
    {
        const QString folder = m_dir.filePath(QString::number(pid));
        ASSERT_TRUE(QDir().mkpath(folder));
        write(folder + QStringLiteral("/status"),
              QStringLiteral("Name:\t%1\nUmask:\t0022\nState:\tS (sleeping)\n"
                             "Uid:\t%2\t%2\t%2\t%2\nGid:\t100\t100\t100\t100\n")
                  .arg(comm)
                  .arg(user)
                  .toUtf8());
        write(folder + QStringLiteral("/comm"), (comm + QLatin1Char('\n')).toUtf8());
        if (!exe.isEmpty()) {
            ASSERT_EQ(::symlink(QFile::encodeName(exe).constData(), QFile::encodeName(folder + "/exe").constData()), 0);
        }
    }

private:
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir m_dir;
};

} // namespace detail_useraccounttest

using detail_useraccounttest::FakeProcTable;

TEST(UserAccountProcesses, ListsOnlyTheUsersOwnProcessesInPidOrder)
{
    FakeProcTable table;
    ASSERT_TRUE(table.isValid());
    table.add(4711, 1000, QStringLiteral("resolve"), QStringLiteral("/opt/resolve/bin/resolve"));
    table.add(88, 1000, QStringLiteral("bash"), QStringLiteral("/usr/bin/bash (deleted)"));
    table.add(912, 1001, QStringLiteral("resolve"), QStringLiteral("/opt/resolve/bin/resolve"));
    // Not a process: no number, or a folder without status.
    ASSERT_TRUE(QDir().mkpath(table.root() + QStringLiteral("/self")));
    ASSERT_TRUE(QDir().mkpath(table.root() + QStringLiteral("/5000")));

    EXPECT_EQ(processes(1000, table.root()),
              (QList<Process>{{88, QStringLiteral("/usr/bin/bash"), QStringLiteral("bash")},
                              {4711, QStringLiteral("/opt/resolve/bin/resolve"), QStringLiteral("resolve")}}));
    EXPECT_EQ(processes(1001, table.root()).size(), 1);
    EXPECT_TRUE(processes(0, table.root()).isEmpty());
}

TEST(UserAccountProcesses, RunningProgramsFollowTheTableOrderAndTheProgramFile)
{
    FakeProcTable table;
    ASSERT_TRUE(table.isValid());
    // The program file decides where it can be read; the process name only
    // where it cannot.
    table.add(10, 1000, QStringLiteral("darktable"), QStringLiteral("/usr/bin/darktable"));
    table.add(11, 1000, QStringLiteral("resolve"), QStringLiteral("/usr/bin/python3"));
    table.add(12, 1000, QStringLiteral("gimp"), QString());
    table.add(13, 1001, QStringLiteral("kdenlive"), QStringLiteral("/usr/bin/kdenlive"));
    const QList<Program> programs{{QStringLiteral("GIMP"), {QStringLiteral("gimp"), QStringLiteral("gimp-2.10")}},
                                  {QStringLiteral("Resolve"), {QStringLiteral("resolve")}},
                                  {QStringLiteral("Nirgends"), {}},
                                  {QStringLiteral("Kdenlive"), {QStringLiteral("kdenlive")}},
                                  {QStringLiteral("darktable"), {QStringLiteral("darktable")}},
                                  {QStringLiteral("GIMP"), {QStringLiteral("gimp")}}};

    EXPECT_EQ(runningPrograms(programs, 1000, table.root()),
              (QStringList{QStringLiteral("GIMP"), QStringLiteral("darktable")}));
    EXPECT_EQ(runningPrograms(programs, 1001, table.root()), QStringList{QStringLiteral("Kdenlive")});
}

TEST(UserAccountProcesses, TheRealTableHoldsThisProcess)
{
    const QList<Process> own = processes(::getuid());
    const auto self = std::find_if(own.cbegin(), own.cend(), [](const Process& p) { return p.pid == ::getpid(); });
    ASSERT_NE(self, own.cend());
    EXPECT_EQ(self->executable, QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}

// The listening socket's file is the user's alone from its first moment,
// whatever the umask would give, and the peer of a connection is this user.
TEST(UserAccountSocket, ListensOnAFileOnlyThisUserMayOpen)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("instance.socket"));
    const mode_t umaskBefore = ::umask(0);
    const int fd = kelvast::platform::UserAccount::listenForThisUser(path);
    ::umask(umaskBefore);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, mode_t(0600));
    // Nothing else was made beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("instance.socket")});

    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    EXPECT_EQ(kelvast::platform::UserAccount::peerUserId(client), ::getuid());
    ::close(client);

    // The name is taken while the file lies there; the caller removes a
    // stale one first.
    EXPECT_EQ(kelvast::platform::UserAccount::listenForThisUser(path), -1);
    EXPECT_EQ(errno, EADDRINUSE);
    ::close(fd);
}
