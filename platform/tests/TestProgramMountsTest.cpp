// A test program run as root keeps its mounts to itself (the shared test
// main, testsupport/TestMain.cpp): a tmpfs a test mounts is in this
// program's mount table and in no other program's, so the test programs
// beside it (whose models follow their mount table) never see it come and go.

#include "platform/VolumeIdentity.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>
#include <unistd.h>

namespace {

using kelvast::platform::parseMountInfo;
using kelvast::platform::readSystemFile;

bool listed(const QString& mountInfo, const QString& point)
{
    for (const auto& entry : parseMountInfo(readSystemFile(mountInfo)))
        if (entry.mountPoint == point)
            return true;
    return false;
}

TEST(TestProgramMounts, AMountOfATestIsSeenByThisProgramOnly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root mounts outside a namespace of its own";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString point = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/platte");
    ASSERT_TRUE(QDir().mkpath(point));
    const QByteArray native = QFile::encodeName(point);
    if (::mount("tmpfs", native.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a tmpfs is not permitted here: " << std::strerror(errno);
    const bool here = listed(QStringLiteral("/proc/self/mountinfo"), point);
    // The program that started this one (CTest, a shell) has the computer's table.
    const bool outside = listed(QStringLiteral("/proc/%1/mountinfo").arg(::getppid()), point);
    ASSERT_EQ(::umount(native.constData()), 0);
    EXPECT_TRUE(here);
    EXPECT_FALSE(outside) << "the mount reached the program that started this one";
}

} // namespace
