// The chosen folder's disk going away during a batch of copies. Two real
// file systems stand in for the library disk and the system disk: a folder
// in /dev/shm (tmpfs) and one in the build tree. The library path is a link
// to the tmpfs folder; "unplugging" points it at an empty folder in the
// build tree, just as an unmounted disk leaves its empty mount point on the
// disk above it.

#include "files/BatchCopier.h"
#include "files/Posix.h"
#include "files/VerifiedCopier.h"
#include "files/VolumeCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>

#include <unistd.h>

using namespace kelvast;
namespace faults = kelvast::posix::faults;

namespace {

struct VolumeSwapTest : ::testing::Test {
    QTemporaryDir libraryDisk{QStringLiteral("/dev/shm/kelvast-library-XXXXXX")};
    QTemporaryDir systemDisk{QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
                             + QStringLiteral("/kelvast-system-XXXXXX")};
    faults::Scope faultScope;
    QString library; // the chosen folder's path (a link)
    QString mountPoint; // the empty folder left on the system disk
    ChosenFolder chosen;

    void SetUp() override
    {
        if (!libraryDisk.isValid() || !systemDisk.isValid())
            GTEST_SKIP() << "no folder in /dev/shm or the build tree";
        const auto libraryVolume = VolumeCheck::identityOf(libraryDisk.path());
        const auto systemVolume = VolumeCheck::identityOf(systemDisk.path());
        if (!libraryVolume || !systemVolume || *libraryVolume == *systemVolume)
            GTEST_SKIP() << "/dev/shm and the build tree lie on one volume";
        ASSERT_TRUE(QDir().mkpath(libraryDisk.filePath(QStringLiteral("Library"))));
        mountPoint = systemDisk.filePath(QStringLiteral("mnt/Library"));
        ASSERT_TRUE(QDir().mkpath(mountPoint));
        library = systemDisk.filePath(QStringLiteral("Library"));
        pointLibraryAt(libraryDisk.filePath(QStringLiteral("Library")));
        chosen = ChosenFolder{library, *libraryVolume};
        ASSERT_EQ(VolumeCheck::identityOf(library), libraryVolume);
    }

    // Replaces the link in one step.
    void pointLibraryAt(const QString& folder) const
    {
        const QByteArray next = QFile::encodeName(library + QStringLiteral(".next"));
        ASSERT_EQ(::symlink(QFile::encodeName(folder).constData(), next.constData()), 0);
        ASSERT_EQ(::rename(next.constData(), QFile::encodeName(library).constData()), 0);
    }
    void unplug() const { pointLibraryAt(mountPoint); }

    QString source(int n) const
    {
        const QString path = systemDisk.filePath(QStringLiteral("card/f%1.jpg").arg(n));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(20000 + n, char('a' + n)));
        return path;
    }
    QList<CopyJob> jobs(int count) const
    {
        QList<CopyJob> list;
        for (int n = 1; n <= count; ++n)
            list.append(CopyJob{source(n), library + QStringLiteral("/2024/Alpen/f%1.jpg").arg(n), 20000 + n,
                                std::nullopt, chosen});
        return list;
    }
    // Everything below a folder, hidden entries included.
    static QStringList contents(const QString& folder)
    {
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next().mid(folder.size() + 1);
        found.sort();
        return found;
    }
};

// When the disk goes away, and what must have arrived by then.
struct SwapCase {
    const char* name;
    int copiedBefore; // copies that end before the disk goes
    // Sets the moment up: called with the test before the batch runs;
    // answers the progress callback that unplugs, if any.
    std::function<std::function<void(const BatchProgress&)>(VolumeSwapTest&)> arrange;
};

void PrintTo(const SwapCase& c, std::ostream* os)
{
    *os << c.name;
}

struct VolumeSwapBatchTest : VolumeSwapTest, ::testing::WithParamInterface<SwapCase> {};

TEST_P(VolumeSwapBatchTest, NothingIsWrittenOffTheVolumeAndTheBatchStops)
{
    const SwapCase& c = GetParam();
    const QList<CopyJob> list = jobs(4);
    const auto progress = c.arrange(*this);
    const BatchCopyReport report = BatchCopier::run(list, 1, progress, nullptr);

    const QString sentence = QStringLiteral("Der Datenträger mit dem Ordner „Library“ ist nicht angesteckt.");
    EXPECT_EQ(sentence, VolumeMissingError(library).message());
    EXPECT_EQ(report.copied, list.mid(0, c.copiedBefore));
    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_EQ(report.failed[0].job, list[c.copiedBefore]);
    EXPECT_EQ(report.failed[0].reason, sentence);
    EXPECT_EQ(report.notStarted, list.mid(c.copiedBefore + 1));

    // Nothing on the system disk; on the library disk exactly the copies
    // that ended before, and no partial.
    EXPECT_EQ(contents(mountPoint), QStringList());
    QStringList expected;
    if (c.copiedBefore > 0)
        expected << QStringLiteral("2024") << QStringLiteral("2024/Alpen");
    for (int n = 1; n <= c.copiedBefore; ++n)
        expected << QStringLiteral("2024/Alpen/f%1.jpg").arg(n);
    EXPECT_EQ(contents(libraryDisk.filePath(QStringLiteral("Library"))), expected);
}

INSTANTIATE_TEST_SUITE_P(Moments, VolumeSwapBatchTest,
                         ::testing::Values(SwapCase{"BeforeTheFirstFile", 0,
                                                    [](VolumeSwapTest& t) {
                                                        t.unplug();
                                                        return std::function<void(const BatchProgress&)>();
                                                    }},
                                           SwapCase{"BetweenTwoFiles", 1,
                                                    [](VolumeSwapTest& t) {
                                                        return std::function<void(const BatchProgress&)>(
                                                            [&t](const BatchProgress& p) {
                                                                if (p.doneFiles == 1)
                                                                    t.unplug();
                                                            });
                                                    }},
                                           // The third copy is written and flushed; while it is read back the
                                           // disk goes, before the copy gets its name.
                                           SwapCase{"BetweenWriteAndCommit", 2,
                                                    [](VolumeSwapTest& t) {
                                                        faults::add(faults::run(faults::Call::read, [&t] {
                                                                        t.unplug();
                                                                    }).onPath("/.f3.jpg."));
                                                        return std::function<void(const BatchProgress&)>();
                                                    }}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

TEST_F(VolumeSwapTest, ASingleCopyChecksTheChosenFolderAndNeverLeavesIt)
{
    const QString from = source(1);
    // Into the chosen folder while it is there.
    EXPECT_EQ(VerifiedCopier::copy(from, library + QStringLiteral("/a/f1.jpg"), chosen).size, 20001);
    // A destination outside the chosen folder is refused.
    try {
        VerifiedCopier::copy(from, systemDisk.filePath(QStringLiteral("elsewhere/f1.jpg")), chosen);
        ADD_FAILURE() << "copied outside the chosen folder";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), EXDEV);
    }
    // A folder below the chosen one that leads onto another disk is not
    // entered.
    ASSERT_EQ(::symlink(QFile::encodeName(mountPoint).constData(),
                        QFile::encodeName(library + QStringLiteral("/offdisk")).constData()),
              0);
    try {
        VerifiedCopier::copy(from, library + QStringLiteral("/offdisk/sub/f1.jpg"), chosen);
        ADD_FAILURE() << "copied through a folder on another disk";
    } catch (const PosixError& e) {
        EXPECT_EQ(e.code(), EXDEV);
    }
    // Gone: the missing disk is named, nothing is written.
    unplug();
    try {
        VerifiedCopier::copy(from, library + QStringLiteral("/b/f1.jpg"), chosen);
        ADD_FAILURE() << "copied without the disk";
    } catch (const VolumeMissingError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Der Datenträger mit dem Ordner „Library“ ist nicht angesteckt."));
    }
    EXPECT_EQ(contents(mountPoint), QStringList());
    EXPECT_EQ(contents(systemDisk.filePath(QStringLiteral("elsewhere"))), QStringList());
    EXPECT_FALSE(QFileInfo::exists(systemDisk.filePath(QStringLiteral("elsewhere"))));
}

} // namespace
