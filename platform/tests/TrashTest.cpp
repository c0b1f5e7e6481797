#include "platform/Trash.h"

#include "platform/Posix.h"

#include "testsupport/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kelvast;

namespace detail_TrashTest {

QByteArray trashReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void trashWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

ino_t trashInodeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace detail_TrashTest

using namespace detail_TrashTest;

// The home Trash of a home folder in the test's own folder, on the test
// tree's file system; never the user's.
struct TrashTest : ::testing::Test {
    QTemporaryDir dir;
    kelvast::testing::ScopedEnvironment environment;
    QString home;
    QString trash;

    void SetUp() override
    {
        home = dir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.local/share")));
        environment.set("HOME", QFile::encodeName(home));
        environment.set("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
        trash = home + QStringLiteral("/.local/share/Trash");
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("work"))));
    }
    QString work(const QString& name) const { return dir.filePath(QStringLiteral("work/") + name); }
};

TEST_F(TrashTest, FileAndFolderLandInTheTrashAsThemselvesWithTheirInfo)
{
    trashWrite(work(QStringLiteral("a.jpg")), "photo");
    ASSERT_TRUE(QDir().mkpath(work(QStringLiteral("Ordner/innen"))));
    trashWrite(work(QStringLiteral("Ordner/innen/b.txt")), "text");
    for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("Ordner")}) {
        const ino_t inode = trashInodeOf(work(name));
        const platform::Trash::Result result = platform::Trash::moveToTrash(work(name));
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_FALSE(QFileInfo::exists(work(name)));
        EXPECT_EQ(QFileInfo(result.pathInTrash).path(), trash + QStringLiteral("/files"));
        EXPECT_EQ(trashInodeOf(result.pathInTrash), inode);
        const QByteArray info = trashReadAll(trash + QStringLiteral("/info/") + QFileInfo(result.pathInTrash).fileName()
                                             + QStringLiteral(".trashinfo"));
        EXPECT_TRUE(info.contains("[Trash Info]"));
        EXPECT_TRUE(info.contains("Path=" + QFile::encodeName(work(name)).toPercentEncoding("/"))) << info.constData();
    }
    EXPECT_EQ(trashReadAll(trash + QStringLiteral("/files/Ordner/innen/b.txt")), "text");
}

TEST_F(TrashTest, TwoItemsOfOneNameAreBothKeptAndEachRestoreRemovesOnlyItsOwnInfo)
{
    trashWrite(work(QStringLiteral("a.jpg")), "first");
    const platform::Trash::Result first = platform::Trash::moveToTrash(work(QStringLiteral("a.jpg")));
    trashWrite(work(QStringLiteral("a.jpg")), "second");
    const platform::Trash::Result second = platform::Trash::moveToTrash(work(QStringLiteral("a.jpg")));
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    ASSERT_NE(first.pathInTrash, second.pathInTrash);
    EXPECT_EQ(trashReadAll(first.pathInTrash), "first");
    EXPECT_EQ(trashReadAll(second.pathInTrash), "second");
    const QString infoFirst =
        trash + QStringLiteral("/info/") + QFileInfo(first.pathInTrash).fileName() + QStringLiteral(".trashinfo");
    const QString infoSecond =
        trash + QStringLiteral("/info/") + QFileInfo(second.pathInTrash).fileName() + QStringLiteral(".trashinfo");
    ASSERT_TRUE(QFileInfo::exists(infoFirst));
    ASSERT_TRUE(QFileInfo::exists(infoSecond));

    EXPECT_EQ(platform::Trash::restore(second.pathInTrash, work(QStringLiteral("a.jpg"))), 0);
    EXPECT_EQ(trashReadAll(work(QStringLiteral("a.jpg"))), "second");
    EXPECT_FALSE(QFileInfo::exists(infoSecond));
    EXPECT_TRUE(QFileInfo::exists(infoFirst));

    // Back onto a taken name: refused, both stay as they are.
    EXPECT_EQ(platform::Trash::restore(first.pathInTrash, work(QStringLiteral("a.jpg"))), EEXIST);
    EXPECT_EQ(trashReadAll(work(QStringLiteral("a.jpg"))), "second");
    EXPECT_EQ(trashReadAll(first.pathInTrash), "first");
    EXPECT_TRUE(QFileInfo::exists(infoFirst));
}

TEST_F(TrashTest, MissingItemAndAPathOutsideATrashAreRefused)
{
    EXPECT_EQ(platform::Trash::moveToTrash(work(QStringLiteral("fehlt.jpg"))).error, ENOENT);
    trashWrite(work(QStringLiteral("c.jpg")), "x");
    EXPECT_EQ(platform::Trash::restore(work(QStringLiteral("c.jpg")), work(QStringLiteral("d.jpg"))), EINVAL);
    EXPECT_TRUE(QFileInfo::exists(work(QStringLiteral("c.jpg"))));
}

TEST_F(TrashTest, TheInfoNamesTheItemBeforeItMovesAndAMoveThatFailsLeavesNoInfo)
{
    // Whenever the program stops, an item in the Trash can be found by its
    // place: at the instant it is renamed into the Trash its info is whole.
    posix::faults::Scope faults;
    trashWrite(work(QStringLiteral("a.jpg")), "photo");
    QByteArray infoAtTheMove;
    posix::faults::add(posix::faults::run(posix::faults::Call::renameat2, [&] {
                           infoAtTheMove = trashReadAll(trash + QStringLiteral("/info/a.jpg.trashinfo"));
                       }).onPath("/files/"));
    const platform::Trash::Result moved = platform::Trash::moveToTrash(work(QStringLiteral("a.jpg")));
    ASSERT_TRUE(moved.ok()) << moved.error;
    EXPECT_EQ(posix::faults::struck(), 1);
    EXPECT_TRUE(
        infoAtTheMove.contains("Path=" + QFile::encodeName(work(QStringLiteral("a.jpg"))).toPercentEncoding("/")))
        << infoAtTheMove.constData();
    EXPECT_TRUE(infoAtTheMove.contains("DeletionDate=")) << infoAtTheMove.constData();
    EXPECT_EQ(platform::Trash::find(work(QStringLiteral("a.jpg")), QDateTime::currentDateTime().addSecs(-60)),
              moved.pathInTrash);

    // The move refused: the item stays where it was, no info is left.
    posix::faults::clear();
    trashWrite(work(QStringLiteral("b.jpg")), "other");
    posix::faults::add(posix::faults::fail(posix::faults::Call::renameat2, EIO).onPath("/files/"));
    const platform::Trash::Result refused = platform::Trash::moveToTrash(work(QStringLiteral("b.jpg")));
    EXPECT_EQ(refused.error, EIO);
    EXPECT_EQ(trashReadAll(work(QStringLiteral("b.jpg"))), "other");
    EXPECT_FALSE(QFileInfo::exists(trash + QStringLiteral("/info/b.jpg.trashinfo")));
    EXPECT_EQ(platform::Trash::find(work(QStringLiteral("b.jpg")), QDateTime::currentDateTime().addSecs(-60)),
              std::nullopt);
}
