#include "library/SetupFlow.h"
#include "library/OrganizeLibrary.h"
#include "platform/Posix.h"
#include "testsupport/TestHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvast;

TEST(SetupFlowTest, YearFolderRules)
{
    struct Case {
        const char* name;
        bool libraryYear; // organizing a library: 1900–2100
        bool driveYear; // a library candidate on a drive: 1990–2100
    };
    const Case cases[] = {
        {"2024", true, true},    {"1990", true, true},       {"1989", true, false},  {"1900", true, false},
        {"1899", false, false},  {"2100", true, true},       {"2101", false, false}, {"202", false, false},
        {"02024", false, false}, {"20234", false, false},    {"2O23", false, false}, {"20a4", false, false},
        {"+999", false, false},  {"２０２４", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(OrganizeLibrary::isYearFolder(name), c.libraryYear) << c.name;
        EXPECT_EQ(SetupFlow::candidateYear(name).has_value(), c.driveYear) << c.name;
    }
}

TEST(SetupFlowTest, CandidatesInATree)
{
    const SetupFlow::FolderTree tree{
        {QString(),
         {QStringLiteral("Fotos"), QStringLiteral("Archiv"), QStringLiteral(".versteckt"), QStringLiteral("Leer"),
          QStringLiteral("Bilder 10"), QStringLiteral("Bilder 2")}},
        {QStringLiteral("Fotos"), {QStringLiteral("2023"), QStringLiteral("2019"), QStringLiteral("Export")}},
        {QStringLiteral("Archiv"), {QStringLiteral("Reisen"), QStringLiteral(".alt"), QStringLiteral("Alt")}},
        {QStringLiteral("Archiv/Reisen"), {QStringLiteral("2020"), QStringLiteral("2021")}},
        {QStringLiteral("Archiv/.alt"), {QStringLiteral("2020")}},
        {QStringLiteral("Archiv/Alt"), {QStringLiteral("1989"), QStringLiteral("02024")}},
        {QStringLiteral(".versteckt"), {QStringLiteral("2020")}},
        {QStringLiteral("Leer"), {QStringLiteral("Tief")}},
        {QStringLiteral("Leer/Tief"), {QStringLiteral("Noch tiefer")}},
        {QStringLiteral("Leer/Tief/Noch tiefer"), {QStringLiteral("2020")}},
        {QStringLiteral("Bilder 10"), {QStringLiteral("2024")}},
        {QStringLiteral("Bilder 2"), {QStringLiteral("2023")}},
    };
    const QList<SetupFlow::LibraryCandidate> found = SetupFlow::libraryCandidates(tree);
    QStringList paths;
    for (const auto& c : found)
        paths << c.path;
    EXPECT_EQ(paths,
              (QStringList{QStringLiteral("Archiv/Reisen"), QStringLiteral("Bilder 2"), QStringLiteral("Bilder 10"),
                           QStringLiteral("Fotos")}));
    EXPECT_EQ(found[0].detail(), QStringLiteral("2020–2021"));
    EXPECT_EQ(found[0].title(), QStringLiteral("Reisen"));
    EXPECT_EQ(found[3].detail(), QStringLiteral("2019–2023"));
    EXPECT_EQ(found[1].detail(), QStringLiteral("2023"));
    EXPECT_TRUE(SetupFlow::libraryCandidates({}).isEmpty());
}

TEST(SetupFlowTest, CandidatesOnADrive)
{
    QTemporaryDir drive;
    QDir d(drive.path());
    for (const char* path :
         {"Fotos/2019", "Fotos/2023/Alpen", "Sicherung/Bilder/2020", "Sicherung/2024x", ".Trash/2020", "Tief/A/B/2020"})
        ASSERT_TRUE(d.mkpath(QString::fromUtf8(path)));
    QFile file(d.filePath(QStringLiteral("Sicherung/2021")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file, not a folder
    const auto found = SetupFlow::libraryCandidatesOnDrive(drive.path());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].path, QStringLiteral("Fotos"));
    EXPECT_EQ(found[1].path, QStringLiteral("Sicherung/Bilder"));
    EXPECT_TRUE(SetupFlow::libraryCandidatesOnDrive(d.filePath(QStringLiteral("fehlt"))).isEmpty());
}

TEST(SetupFlowTest, BackupDrivesAndNames)
{
    using SetupFlow::Drive;
    const QList<Drive> drives{
        {QStringLiteral("System"), QStringLiteral("/"), 50, 100, false},
        {QStringLiteral("Karte"), QStringLiteral("/media/u/KARTE"), 900, 1000, true},
        {QStringLiteral("Archiv"), QStringLiteral("/media/u/Archiv"), std::nullopt, std::nullopt, false},
        {QStringLiteral("Archiv2"), QStringLiteral("/media/u/Archiv2"), 500, 1000, false},
    };
    auto names = [](const QList<Drive>& list) {
        QStringList n;
        for (const Drive& d : list)
            n << d.name;
        return n;
    };
    EXPECT_EQ(names(SetupFlow::backupDrives(drives, std::nullopt)),
              (QStringList{QStringLiteral("Archiv2"), QStringLiteral("System"), QStringLiteral("Archiv")}));
    EXPECT_EQ(names(SetupFlow::backupDrives(drives, QStringLiteral("/media/u/Archiv/Fotos"))),
              (QStringList{QStringLiteral("Archiv2")}));
    // The system drive at "/" holds a library in the home folder.
    EXPECT_EQ(names(SetupFlow::backupDrives(drives, QStringLiteral("/home/u/Bilder"))),
              (QStringList{QStringLiteral("Archiv2"), QStringLiteral("Archiv")}));
    EXPECT_EQ(SetupFlow::backupFolderName(QStringLiteral("Fotos")), QStringLiteral("Fotos Backup"));
    EXPECT_EQ(SetupFlow::backupFolderName(QString()), QStringLiteral(" Backup"));
    EXPECT_EQ(SetupFlow::backupFolderName(std::nullopt), QStringLiteral("Kelvast Backup"));
    EXPECT_EQ(SetupFlow::oneDriveFolders(QStringLiteral("Fotos"), {QStringLiteral("fotos"), QStringLiteral("Reisen")}),
              (QStringList{QStringLiteral("Fotos"), QStringLiteral("Reisen")}));
    EXPECT_EQ(SetupFlow::suggestedExportFolder(SetupFlow::picturesFolder(QStringLiteral("/home/u"), QString())),
              QStringLiteral("/home/u/Pictures/Exporte/"));
    const auto withTeam = SetupFlow::firstRun(true);
    ASSERT_EQ(withTeam.size(), 6);
    EXPECT_EQ(withTeam[1].id, QStringLiteral("team"));
    EXPECT_EQ(SetupFlow::firstRun(false), SetupFlow::firstRun());
    EXPECT_EQ(SetupFlow::account()[1].question, QStringLiteral("Welcher Code steht in der Mail?"));
}

TEST(SetupFlowTest, TheDriveSearchFollowsNoLink)
{
    QTemporaryDir drive;
    QTemporaryDir elsewhere;
    QDir d(drive.path());
    ASSERT_TRUE(QDir(elsewhere.path()).mkpath(QStringLiteral("Fremd/2020")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("Echt/2022")));
    ASSERT_TRUE(d.mkpath(QStringLiteral("Tiefer")));
    // A link to a library elsewhere, one to a folder holding a library, and
    // one a level down.
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("Fremd")), d.filePath(QStringLiteral("Verweis"))));
    ASSERT_TRUE(QFile::link(elsewhere.path(), d.filePath(QStringLiteral("Oben"))));
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("Fremd")), d.filePath(QStringLiteral("Tiefer/Verweis"))));
    const auto found = SetupFlow::libraryCandidatesOnDrive(drive.path());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].path, QStringLiteral("Echt"));
}

// "lost+found" at the root of a drive and a second file system mounted in
// it need mounts: the search runs again in this program, inside a private
// mount namespace with two fresh tmpfs. Skipped where that cannot be made.
TEST(SetupFlowTest, TheDriveSearchStaysOnItsDiskAndLeavesLostAndFoundAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("disk")));
    const kelvast::testing::MountNamespaceRun run = kelvast::testing::runInMountNamespace(
        QStringLiteral("mount -t tmpfs tmpfs \"$1/disk\" && mkdir \"$1/disk/Andere\" && "
                       "mount -t tmpfs tmpfs \"$1/disk/Andere\""),
        dir.path(), QStringLiteral("SetupFlowInAMount.DISABLED_SearchesOneDisk"), QStringLiteral("SETUPFLOW_START"));
    if (run.skipped)
        GTEST_SKIP() << run.skipped->toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
}

// Runs only inside the namespace made by the test above.
TEST(SetupFlowInAMount, DISABLED_SearchesOneDisk)
{
    const QString disk = qEnvironmentVariable("SETUPFLOW_START") + QStringLiteral("/disk");
    ASSERT_FALSE(disk == QStringLiteral("/disk"));
    QDir d(disk);
    for (const char* path :
         {"lost+found/2021", "lost+found/Fotos/2021", "Andere/2020", "Andere/Fotos/2020", "Echt/2022"})
        ASSERT_TRUE(d.mkpath(QString::fromUtf8(path))) << path;
    const auto found = SetupFlow::libraryCandidatesOnDrive(disk);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].path, QStringLiteral("Echt"));
}

TEST(SetupFlowTest, OnlyARealFolderCountsAsFolder)
{
    QTemporaryDir dir;
    QDir d(dir.path());
    ASSERT_TRUE(d.mkdir(QStringLiteral("Ordner")));
    QFile file(d.filePath(QStringLiteral("Datei")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(::mkfifo(QFile::encodeName(d.filePath(QStringLiteral("Rohr"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("Ordner")), d.filePath(QStringLiteral("Verweis"))));
    const struct {
        const char* name;
        bool folder;
    } cases[] = {{"Ordner", true}, {"Datei", false}, {"Rohr", false}, {"Verweis", false}, {"fehlt", false}};
    for (const auto& c : cases)
        EXPECT_EQ(SetupFlow::isRealFolder(d.filePath(QString::fromUtf8(c.name))), c.folder) << c.name;
}

TEST(SetupFlowTest, PicturesAndDisksFolders)
{
    const struct {
        const char* desktop;
        const char* pictures;
    } cases[] = {
        {"/home/u/Bilder", "/home/u/Bilder"},    {"/home/u/Bilder/", "/home/u/Bilder"}, {"", "/home/u/Pictures"},
        {"/home/u", "/home/u/Pictures"}, // no user folders: the home folder itself
        {"/home/ux/Bilder", "/home/u/Pictures"}, {"/srv/Bilder", "/home/u/Pictures"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetupFlow::picturesFolder(QStringLiteral("/home/u"), QString::fromUtf8(c.desktop)),
                  QString::fromUtf8(c.pictures))
            << c.desktop;
    EXPECT_EQ(SetupFlow::suggestedExportFolder(QStringLiteral("/home/u/Bilder")),
              QStringLiteral("/home/u/Bilder/Exporte/"));

    const struct {
        QStringList folders;
        const char* user;
        const char* start;
    } disks[] = {
        {{"/run/media/anna", "/media/anna", "/media"}, "anna", "/run/media/anna"},
        {{"/media/anna", "/media"}, "anna", "/media/anna"},
        {{"/media"}, "anna", "/media"},
        {{}, "anna", "/home/anna"},
        {{"/media/..", "/media"}, "..", "/media"},
        {{"/run/media/anna", "/media"}, "", "/media"},
    };
    for (const auto& c : disks) {
        const QStringList folders = c.folders;
        EXPECT_EQ(SetupFlow::removableMediaFolder(QString::fromUtf8(c.user), QStringLiteral("/home/anna"),
                                                  [&folders](const QString& path) { return folders.contains(path); }),
                  QString::fromUtf8(c.start))
            << c.user;
    }
}

TEST(SetupFlowTest, OnlyExactFolderLinkCountsLetTheSearchSkipEmptyFolders)
{
    const struct {
        const char* folder;
        bool exact;
    } cases[] = {{"/dev/shm", true}, {"/proc", false}, {"/sys", false}};
    for (const auto& c : cases) {
        const int fd = ::open(c.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        EXPECT_EQ(kelvast::posix::folderLinksCountFolders(fd), c.exact) << c.folder;
        ::close(fd);
    }
    // With exact counts, folders with and without folders in them.
    QTemporaryDir drive(QStringLiteral("/dev/shm/setupflow-XXXXXX"));
    ASSERT_TRUE(drive.isValid());
    QDir d(drive.path());
    for (const char* path : {"Leer", "Fotos/2020", "Archiv/Leer", "Archiv/Reisen/2019", "Archiv/Reisen/Extra"})
        ASSERT_TRUE(d.mkpath(QString::fromUtf8(path)));
    const auto found = SetupFlow::libraryCandidatesOnDrive(drive.path());
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].path, QStringLiteral("Archiv/Reisen"));
    EXPECT_EQ(found[1].path, QStringLiteral("Fotos"));
}
