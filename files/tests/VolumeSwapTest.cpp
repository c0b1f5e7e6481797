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
#include "testsupport/DiskImages.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>

#include <sys/mount.h>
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

// The one rule for a chosen folder (library, backup, transfer target,
// export) that has no volume identity stored: what it records, if anything.
TEST(ChosenFolderRule, AFolderIsTakenAsItsDiskOnlyWhereNoUnpluggedDiskCanHaveLeftIt)
{
    using VolumeCheck::Choice;
    using VolumeCheck::FolderFacts;
    const QString disk = QStringLiteral("uuid:QLIB");
    const struct {
        const char* what;
        FolderFacts facts;
        Choice how;
        std::optional<QString> recorded;
    } cases[] = {
        {"a folder on a disk of its own", {disk, false, false, false}, Choice::found, disk},
        {"an empty folder on a disk of its own", {disk, false, false, true}, Choice::found, disk},
        {"found on the system disk, with files", {disk, true, false, false}, Choice::found, std::nullopt},
        {"found on the system disk, empty", {disk, true, false, true}, Choice::found, std::nullopt},
        {"chosen on the system disk", {disk, true, false, true}, Choice::byUser, disk},
        {"found where an unplugged disk left it", {disk, false, true, false}, Choice::found, std::nullopt},
        {"chosen in the empty folder an unplugged disk left", {disk, true, true, true}, Choice::byUser, std::nullopt},
        {"chosen there with files in it", {disk, true, true, false}, Choice::byUser, disk},
        {"no volume to tell", {std::nullopt, false, false, false}, Choice::byUser, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VolumeCheck::identityToRecord(c.facts, c.how), c.recorded) << c.what;

    // The facts of a real folder: this test's folder lies on some volume.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderFacts facts = VolumeCheck::factsOf(dir.path());
    ASSERT_TRUE(facts.identity.has_value());
    EXPECT_TRUE(facts.empty);
    EXPECT_FALSE(facts.leftByAbsentDisk);
    QFile inside(dir.filePath(QStringLiteral("A.JPG")));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    EXPECT_FALSE(VolumeCheck::factsOf(dir.path()).empty);
}

namespace detail_volumeswaptest {

/// Runs a program; its standard output, absent when it failed.
std::optional<QString> tool(const QString& program, const QStringList& arguments)
{
    return kelvast::testing::toolOutput(program, arguments);
}

} // namespace detail_volumeswaptest

// A backup or transfer target chosen on a real disk; then a second disk of
// the same file system comes under the same loop device, with a folder of
// the same name on it. No copy lands there, and the folder is not taken for
// the chosen one: ext4, btrfs (an anonymous device number) and exFAT
// through FUSE. Needs root, loop devices and mounts: the rows run again in
// this program inside a private mount namespace.
TEST(ImpostorDisk, NoCopyLandsOnASecondDiskAtTheSameDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const kelvast::testing::MountNamespaceRun run = kelvast::testing::runInMountNamespace(
        kelvast::testing::twoImagesOfEachFileSystem(), QFileInfo(dir.path()).canonicalFilePath(),
        QStringLiteral("ImpostorDiskRows.DISABLED_EachFileSystem"), QStringLiteral("IMPOSTOR_IMAGES"), true);
    if (run.skipped)
        GTEST_SKIP() << run.skipped->toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

// Runs only inside the namespace made by the test above.
TEST(ImpostorDiskRows, DISABLED_EachFileSystem)
{
    using detail_volumeswaptest::tool;
    const QString folder = qEnvironmentVariable("IMPOSTOR_IMAGES");
    ASSERT_FALSE(folder.isEmpty());
    const QString point = folder + QStringLiteral("/platte");
    const QString target = point + QStringLiteral("/Sicherung");
    const QByteArray native = QFile::encodeName(point);
    const QString source = folder + QStringLiteral("/IMG_0001.JPG");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(70000, 'k'));
    }
    const auto attach = [&](const QString& type, const QString& image, const QString& device) {
        if (!tool(QStringLiteral("losetup"), {device, image}))
            return false;
        const bool up = type == QLatin1String("exfat")
            ? tool(QStringLiteral("mount.exfat-fuse"), {device, point}).has_value()
            : ::mount(QFile::encodeName(device).constData(), native.constData(), type.toLatin1().constData(), 0,
                      nullptr)
                == 0;
        return up && kelvast::testing::waitFor([&] {
                   return VolumeCheck::identityOf(point) != VolumeCheck::identityOf(folder);
               });
    };
    const auto detach = [&](const QString& device) {
        ::umount(native.constData());
        tool(QStringLiteral("losetup"), {QStringLiteral("-d"), device});
        return kelvast::testing::waitFor([&] { return !tool(QStringLiteral("losetup"), {device}).has_value(); }, 30000);
    };
    const auto copyInto = [&](const ChosenFolder& chosen) {
        return BatchCopier::run(
            {CopyJob{source, target + QStringLiteral("/2026/IMG_0001.JPG"), 70000, std::nullopt, chosen}}, 1, nullptr,
            nullptr);
    };

    int rows = 0;
    for (const char* type : {"ext4", "btrfs", "exfat"}) {
        SCOPED_TRACE(type);
        const QString first = folder + QLatin1Char('/') + QLatin1String(type) + QStringLiteral("-a.img");
        const QString second = folder + QLatin1Char('/') + QLatin1String(type) + QStringLiteral("-b.img");
        if (!QFileInfo::exists(first)) {
            std::printf("[  NOTE    ] no %s here: its tools or driver are missing\n", type);
            continue;
        }
        const QString device = tool(QStringLiteral("losetup"), {QStringLiteral("--find")}).value_or(QString());
        ASSERT_FALSE(device.isEmpty());
        // The chosen disk: the folder is chosen there and takes a copy.
        ASSERT_TRUE(attach(QLatin1String(type), first, device));
        ASSERT_TRUE(QDir().mkpath(target));
        const std::optional<QString> identity = VolumeCheck::identityToRecord(target, VolumeCheck::Choice::byUser);
        ASSERT_TRUE(identity);
        const ChosenFolder chosen{target, *identity};
        EXPECT_EQ(copyInto(chosen).copied.size(), 1);
        ASSERT_TRUE(detach(device));

        // Another disk at the same device, with a folder of that name.
        if (!attach(QLatin1String(type), second, device)) {
            std::printf("[  NOTE    ] %s: the loop device was taken meanwhile\n", type);
            detach(device);
            continue;
        }
        ASSERT_TRUE(QDir().mkpath(target));
        ++rows;
        EXPECT_FALSE(VolumeCheck::liesOnVolume(target, *identity));
        EXPECT_THROW(VolumeCheck::Guard{chosen}, VolumeMissingError);
        const BatchCopyReport report = copyInto(chosen);
        EXPECT_TRUE(report.copied.isEmpty());
        ASSERT_EQ(report.failed.size(), 1);
        EXPECT_EQ(report.failed[0].reason, VolumeMissingError(target).message());
        EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        ASSERT_TRUE(detach(device));

        // The chosen disk again: the folder is there with its copy.
        ASSERT_TRUE(attach(QLatin1String(type), first, device));
        EXPECT_TRUE(VolumeCheck::liesOnVolume(target, *identity));
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/2026/IMG_0001.JPG")));
        ASSERT_TRUE(detach(device));
    }
    EXPECT_GT(rows, 0) << "no file system could be mounted";
}
