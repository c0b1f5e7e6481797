#include "platform/UserAccount.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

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
