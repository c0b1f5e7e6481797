#include "files/LibraryScanner.h"
#include "files/FolderNames.h"
#include "files/LeftoverPartials.h"
#include "files/PackageFolders.h"
#include "files/Posix.h"
#include "files/VerifiedCopier.h"
#include "files/VolumeCheck.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kelvast;
namespace faults = kelvast::posix::faults;

struct LibraryScannerTest : ::testing::Test {
    QTemporaryDir dir;
    faults::Scope faultScope;

    QString path(const QString& name) const { return dir.filePath(name); }
    void makeFile(const QByteArray& relative, const QByteArray& bytes = "x") const
    {
        const QByteArray full = QFile::encodeName(dir.path()) + "/" + relative;
        const QByteArray folder = full.left(full.lastIndexOf('/'));
        ASSERT_EQ(posix::makeFolders(folder.toStdString()), 0);
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << full.constData();
        ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    static QStringList paths(const QList<LibraryFile>& files)
    {
        QStringList out;
        for (const LibraryFile& f : files)
            out << f.path.string();
        return out;
    }
};

TEST_F(LibraryScannerTest, ListsRegularFilesInCodePointOrderAndSkipsWhatIsNoRecording)
{
    makeFile("b.jpg", "bbb");
    makeFile("a.jpg");
    makeFile("A/c.jpg");
    makeFile("_gsdata_/x.jpg");
    makeFile("_GSDATA_/y.jpg");
    makeFile("$RECYCLE.BIN/r.jpg");
    makeFile(".hidden/z.jpg");
    makeFile("._a.jpg");
    makeFile("loose.brevlin-partial");
    makeFile("Fotos.photoslibrary/originals/p.jpg");
    makeFile("Katalog.lrdata/q.jpg");
    ASSERT_EQ(::symlink("a.jpg", QFile::encodeName(path(QStringLiteral("link.jpg"))).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0644), 0);

    const LibraryScanner::Scan scan = LibraryScanner::scanChecked(dir.path());
    EXPECT_EQ(paths(scan.files),
              (QStringList{QStringLiteral("A/c.jpg"), QStringLiteral("_GSDATA_/y.jpg"), QStringLiteral("a.jpg"),
                           QStringLiteral("b.jpg")}));
    EXPECT_TRUE(scan.isComplete()) << scan.problems.join(QLatin1Char('\n')).toStdString();
    const LibraryFile& b = scan.files[3];
    EXPECT_EQ(b.size, 3);
    ASSERT_TRUE(b.modified.has_value());
    EXPECT_LT(std::abs(b.modified->secsTo(QDateTime::currentDateTimeUtc())), 60);
    EXPECT_EQ(LibraryScanner::scan(dir.path()), scan.files);
}

TEST_F(LibraryScannerTest, BadNamesAndUnicodeTwinsAreProblemsNotSilence)
{
    makeFile("ok.jpg");
    makeFile("bad\xff.jpg");
    makeFile("Caf\xc3\xa9.jpg"); // composed
    makeFile("Cafe\xcc\x81.jpg"); // decomposed: the same name to a user
    const LibraryScanner::Scan scan = LibraryScanner::scanChecked(dir.path());
    ASSERT_EQ(scan.files.size(), 2);
    EXPECT_EQ(scan.files[1].path.string(), QStringLiteral("ok.jpg"));
    ASSERT_EQ(scan.problems.size(), 2) << scan.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(scan.isComplete());
    EXPECT_TRUE(scan.problems[0].contains(QStringLiteral("Café.jpg"))); // the twin, names the other one
    EXPECT_TRUE(scan.problems[0].contains(QStringLiteral("Unicode-Form")));
    EXPECT_TRUE(scan.problems[1].contains(QStringLiteral("UTF-8")));
}

TEST_F(LibraryScannerTest, UnreadableFolderIsAProblemAndTheRestIsListed)
{
    makeFile("keep/a.jpg");
    makeFile("locked/b.jpg");
    faults::add(faults::fail(faults::Call::open, EACCES).onPath("locked"));
    const LibraryScanner::Scan scan = LibraryScanner::scanChecked(dir.path());
    EXPECT_EQ(paths(scan.files), QStringList{QStringLiteral("keep/a.jpg")});
    EXPECT_EQ(scan.problems,
              QStringList{path(QStringLiteral("locked")) + QStringLiteral(": ") + posix::germanText(EACCES)});
}

TEST_F(LibraryScannerTest, MissingFolderFailsAtTheStart)
{
    makeFile("file.jpg");
    for (const QString& p : {path(QStringLiteral("nothing")), path(QStringLiteral("file.jpg"))}) {
        try {
            LibraryScanner::scanChecked(p);
            FAIL() << "scanned";
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.kind(), FileReadError::Kind::fileReadNoSuchFile);
            EXPECT_EQ(e.path(), p);
        }
    }
}

TEST_F(LibraryScannerTest, FolderOnAnotherVolumeIsAMissingDiskNotAnEmptyLibrary)
{
    makeFile("Bibliothek/a.jpg");
    const QString library = path(QStringLiteral("Bibliothek"));
    const std::optional<QString> volume = VolumeCheck::identityOf(library);
    ASSERT_TRUE(volume.has_value());
    EXPECT_TRUE(VolumeCheck::liesOnVolume(library, *volume));
    EXPECT_EQ(LibraryScanner::scanChecked(library, volume).files.size(), 1);

    // As an unplugged disk leaves it: the folder now lies on another volume.
    const QString elsewhere = QStringLiteral("uuid:0000-ABGEZOGEN");
    EXPECT_FALSE(VolumeCheck::liesOnVolume(library, elsewhere));
    EXPECT_FALSE(VolumeCheck::liesOnVolume(path(QStringLiteral("gone")), *volume));
    try {
        LibraryScanner::scanChecked(library, elsewhere);
        FAIL() << "scanned";
    } catch (const VolumeMissingError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Der Datenträger mit dem Ordner „Bibliothek“ ist nicht angesteckt."));
    }
}

TEST_F(LibraryScannerTest, FolderGoneWithItsMountPointIsAMissingDiskNotAMissingFile)
{
    makeFile("Bibliothek/a.jpg");
    const QString library = path(QStringLiteral("Bibliothek"));
    const std::optional<QString> volume = VolumeCheck::identityOf(library);
    ASSERT_TRUE(volume.has_value());

    // The disk is unplugged and its mount point removed: nothing is at the
    // path, and what lies above it belongs to another volume.
    const QString unplugged = path(QStringLiteral("Stick/Bibliothek"));
    try {
        LibraryScanner::scanChecked(unplugged, QStringLiteral("uuid:0000-ABGEZOGEN"));
        FAIL() << "scanned";
    } catch (const VolumeMissingError& e) {
        EXPECT_EQ(e.folder(), unplugged);
    }
    // The disk is there, only the folder is not: that stays a missing folder.
    EXPECT_THROW(LibraryScanner::scanChecked(path(QStringLiteral("Bibliothek/weg")), volume), FileReadError);
}

TEST_F(LibraryScannerTest, FolderVanishingDuringTheWalkMakesTheScanIncomplete)
{
    makeFile("lib/a.jpg");
    makeFile("lib/sub/b.jpg");
    const QString library = path(QStringLiteral("lib"));
    // The library disappears as the walk opens the subfolder.
    faults::add(faults::run(faults::Call::open, [&] {
                    QDir().rename(library, path(QStringLiteral("elsewhere")));
                }).onPath("lib/sub"));
    const LibraryScanner::Scan scan = LibraryScanner::scanChecked(library);
    EXPECT_EQ(faults::struck(), 1);
    EXPECT_FALSE(scan.isComplete());
    ASSERT_FALSE(scan.problems.isEmpty());
    EXPECT_EQ(scan.problems.last(), library + QStringLiteral(": nicht mehr da"));
    EXPECT_TRUE(paths(scan.files).contains(QStringLiteral("a.jpg")));
}

TEST_F(LibraryScannerTest, AnEmptyFolderLeftAtThePathDuringTheWalkMakesTheScanIncomplete)
{
    makeFile("lib/a.jpg");
    makeFile("lib/sub/b.jpg");
    const QString library = path(QStringLiteral("lib"));
    // As an unmount leaves the bare mount point: another, empty folder now
    // stands at the path.
    faults::add(faults::run(faults::Call::open, [&] {
                    QDir().rename(library, path(QStringLiteral("elsewhere")));
                    QDir().mkdir(library);
                }).onPath("lib/sub"));
    const LibraryScanner::Scan scan = LibraryScanner::scanChecked(library);
    EXPECT_EQ(faults::struck(), 1);
    EXPECT_FALSE(scan.isComplete());
    ASSERT_FALSE(scan.problems.isEmpty());
    EXPECT_EQ(scan.problems.last(), library + QStringLiteral(": nicht mehr da"));
}

TEST(PackageFolderNames, AreRecognisedByExtension)
{
    for (const char* name :
         {"Photos Library.photoslibrary", "Projekt.fcpbundle", "Katalog Previews.lrdata", "Tool.APP", "Old.aplibrary"})
        EXPECT_TRUE(PackageFolders::isPackage(QString::fromUtf8(name))) << name;
    for (const char* name : {"DCIM", ".app", "app", "Reise.2024", "Urlaub.photos"})
        EXPECT_FALSE(PackageFolders::isPackage(QString::fromUtf8(name))) << name;
}

// The one name rule of every listing: the first spelling in byte order
// wins, whatever order the folder gives; the names come in any order.
TEST(FolderNamesTest, RefusesUndecodableNamesAndLaterSpellingsOfOneName)
{
    const std::vector<posix::DirEntry> entries{
        {"\xc3\xa9.JPG", DT_REG}, {"e\xcc\x81.JPG", DT_REG},
        {"K.JPG", DT_REG},        {"\xe2\x84\xaa.JPG", DT_REG}, // KELVIN SIGN: composes to "K"
        {"IMG\xff.JPG", DT_REG},  {"a.JPG", DT_REG},
    };
    const std::vector<FolderNames::Verdict> verdicts = FolderNames::check(entries);
    ASSERT_EQ(verdicts.size(), entries.size());
    const QString decomposed = QStringLiteral("e\u0301.JPG");
    const QString twin = QStringLiteral("Der Name gleicht „%1“ bis auf die Unicode-Form und wurde nicht gelesen.");
    EXPECT_EQ(verdicts[0], (FolderNames::Verdict{std::nullopt, QStringLiteral("\u00e9.JPG"), twin.arg(decomposed)}));
    EXPECT_EQ(verdicts[1], (FolderNames::Verdict{decomposed, decomposed, {}}));
    EXPECT_EQ(verdicts[2], (FolderNames::Verdict{QStringLiteral("K.JPG"), QStringLiteral("K.JPG"), {}}));
    EXPECT_EQ(verdicts[3],
              (FolderNames::Verdict{std::nullopt, QStringLiteral("\u212a.JPG"), twin.arg(QStringLiteral("K.JPG"))}));
    EXPECT_EQ(verdicts[4],
              (FolderNames::Verdict{std::nullopt, QStringLiteral("IMG\ufffd.JPG"),
                                    QStringLiteral("Der Name ist kein gültiger UTF-8-Text und wurde nicht gelesen.")}));
    EXPECT_EQ(verdicts[5], (FolderNames::Verdict{QStringLiteral("a.JPG"), QStringLiteral("a.JPG"), {}}));
    // A folder of plain ASCII names takes the short way, with the same answers.
    const std::vector<FolderNames::Verdict> plain = FolderNames::check({{"b", DT_REG}, {"A", DT_DIR}});
    EXPECT_EQ(plain,
              (std::vector<FolderNames::Verdict>{{QStringLiteral("b"), QStringLiteral("b"), {}},
                                                 {QStringLiteral("A"), QStringLiteral("A"), {}}}));
}

// ---- Leftover partial copies -------------------------------------------

struct LeftoverPartialsTest : LibraryScannerTest {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    static constexpr const char* kUuid = "0F8E6C2A-1B3D-4E5F-8A9B-0C1D2E3F4A5B";

    void age(const QByteArray& relative, qint64 seconds) const
    {
        const QByteArray full = QFile::encodeName(dir.path()) + "/" + relative;
        const timespec when{time_t(now.toSecsSinceEpoch() - seconds), 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, full.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    QByteArray partial(const QByteArray& finalName) const { return "." + finalName + "." + kUuid + ".brevlin-partial"; }
};

TEST_F(LeftoverPartialsTest, FindsOnlyWellFormedPartialsOldEnough)
{
    const QByteArray old = "sub/" + partial("clip.mp4");
    const QByteArray edge = partial("edge.jpg");
    const QByteArray young = partial("young.jpg");
    const QByteArray malformed = ".x.jpg.0F8E6C2A-1B3D-4E5F-8A9B-0C1D2E3F4A5.brevlin-partial";
    const QByteArray noDot = QByteArray("x.jpg.") + kUuid + ".brevlin-partial";
    const QByteArray otherSuffix = QByteArray(".x.jpg.") + kUuid + ".partial";
    const QByteArray inPackage = "Lib.photoslibrary/" + partial("p.jpg");
    for (const QByteArray& name : {old, edge, young, malformed, noDot, otherSuffix, inPackage}) {
        makeFile(name, "12345");
        age(name, 90000);
    }
    age(edge, 86400);
    age(young, 86399);

    const QStringList found = LeftoverPartials::find(dir.path(), 86400, now);
    EXPECT_EQ(found, (QStringList{path(QString::fromUtf8(edge)), path(QString::fromUtf8(old))}));
    EXPECT_EQ(LeftoverPartials::remove(found), (LeftoverPartials::Removed{2, 10}));
    EXPECT_FALSE(QFile::exists(path(QString::fromUtf8(old))));
    EXPECT_TRUE(QFile::exists(path(QString::fromUtf8(young))));
    EXPECT_EQ(LeftoverPartials::remove({}), (LeftoverPartials::Removed{0, 0}));
    EXPECT_EQ(LeftoverPartials::remove({path(QString::fromUtf8(partial("never.jpg")))}),
              (LeftoverPartials::Removed{0, 0}));
}

// The organize copies' partials (".<name>.morvane-teil") follow the same
// rules: swept when old enough, never a finished file, never the user's
// item that the organize rename parks under "." + a UUID + ".morvane-teil".
TEST_F(LeftoverPartialsTest, OrganizePartialsAreSweptByTheSameRules)
{
    const QByteArray old = "Archiv/.clip.mov.morvane-teil";
    const QByteArray young = ".jung.mov.morvane-teil";
    const QByteArray parked = ".0f8e6c2a-1b3d-4e5f-8a9b-0c1d2e3f4a5b.morvane-teil";
    const QByteArray finished = "clip.mov";
    const QByteArray noDot = "clip.mov.morvane-teil";
    const QByteArray bare = "..morvane-teil";
    for (const QByteArray& name : {old, young, parked, finished, noDot, bare}) {
        makeFile(name, "12345");
        age(name, 90000);
    }
    age(young, 10);
    EXPECT_TRUE(LeftoverPartials::isPartialName(QStringLiteral(".clip.mov.morvane-teil")));
    EXPECT_FALSE(LeftoverPartials::isPartialName(QString::fromUtf8(parked)));
    EXPECT_EQ(LeftoverPartials::find(dir.path(), 86400, now), QStringList{path(QString::fromUtf8(old))});
    EXPECT_EQ(LeftoverPartials::remove({path(QString::fromUtf8(parked)), path(QString::fromUtf8(finished))}),
              (LeftoverPartials::Removed{0, 0}));
    EXPECT_EQ(LeftoverPartials::sweep(dir.path(), 86400, now), (LeftoverPartials::Removed{1, 5}));
    for (const QByteArray& name : {young, parked, finished, noDot, bare})
        EXPECT_TRUE(QFile::exists(path(QString::fromUtf8(name)))) << name.constData();
}

// An organize transfer of a whole folder writes into a hidden partial folder
// and renames it at the end. Left behind, that folder goes as a whole by the
// same rules: old enough, and never the user's folder that the organize
// rename parks under its hidden name, a finished folder or a link's target.
TEST_F(LeftoverPartialsTest, OrganizePartialFoldersGoWholeByTheSameRules)
{
    const QByteArray partialFolder = "Archiv/.Projekt.morvane-teil";
    const QByteArray parked = ".0f8e6c2a-1b3d-4e5f-8a9b-0c1d2e3f4a5b.morvane-teil";
    const QByteArray engineNamed = partial("Ordner");
    const QByteArray finished = "Archiv/Projekt";
    makeFile(partialFolder + "/a.mov", "12345");
    makeFile(partialFolder + "/Tief/b.mov", "678");
    makeFile(partialFolder + "/Tief/.c.mov.morvane-teil", "9");
    makeFile("draussen/ziel.mov", "nicht anfassen");
    ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("draussen"))).constData(),
                        QFile::encodeName(path(QString::fromUtf8(partialFolder + "/Tief/verlinkt"))).constData()),
              0);
    makeFile(parked + "/geparkt.mov", "gehoert dem Nutzer");
    makeFile(engineNamed + "/x.mov", "kein Teilstueck");
    makeFile(finished + "/a.mov", "12345");

    // `now` lies well after anything written here.
    EXPECT_EQ(LeftoverPartials::find(path(QStringLiteral("Archiv")), 86400, now),
              QStringList{path(QString::fromUtf8(partialFolder))});
    EXPECT_EQ(LeftoverPartials::remove({path(QString::fromUtf8(parked)), path(QString::fromUtf8(engineNamed)),
                                        path(QString::fromUtf8(finished))}),
              (LeftoverPartials::Removed{0, 0}));
    EXPECT_EQ(LeftoverPartials::sweep(dir.path(), 86400, now), (LeftoverPartials::Removed{3, 9}));
    EXPECT_FALSE(QFileInfo::exists(path(QString::fromUtf8(partialFolder))));
    EXPECT_EQ(QDir(path(QStringLiteral("Archiv"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Projekt")});
    EXPECT_TRUE(QFileInfo(path(QString::fromUtf8(finished + "/a.mov"))).isFile());
    EXPECT_TRUE(QFileInfo(path(QString::fromUtf8(parked + "/geparkt.mov"))).isFile());
    EXPECT_TRUE(QFileInfo(path(QString::fromUtf8(engineNamed + "/x.mov"))).isFile());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("draussen/ziel.mov"))).isFile());
}

// The copied files carry their sources' old dates: a partial folder written
// a moment ago is young by its change times and stays, and given by name it
// goes like a partial file.
TEST_F(LeftoverPartialsTest, APartialFolderWrittenJustNowStaysDespiteItsCopiedDates)
{
    const QByteArray partialFolder = ".Reise.morvane-teil";
    makeFile(partialFolder + "/Tag1/a.mov", "1234");
    const timespec old{978307200, 0}; // 2001
    const timespec times[2] = {old, old};
    for (const QByteArray& name : {partialFolder + "/Tag1/a.mov", partialFolder + "/Tag1", partialFolder})
        ASSERT_EQ(
            ::utimensat(AT_FDCWD, (QFile::encodeName(dir.path()) + "/" + name).constData(), times, AT_SYMLINK_NOFOLLOW),
            0);
    const QDateTime rightNow = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(LeftoverPartials::find(dir.path(), 3600, rightNow), QStringList());
    EXPECT_EQ(LeftoverPartials::sweep(dir.path(), 3600, rightNow), (LeftoverPartials::Removed{0, 0}));
    EXPECT_TRUE(QFileInfo(path(QString::fromUtf8(partialFolder + "/Tag1/a.mov"))).isFile());
    EXPECT_EQ(LeftoverPartials::remove({path(QString::fromUtf8(partialFolder))}), (LeftoverPartials::Removed{1, 4}));
    EXPECT_FALSE(QFileInfo::exists(path(QString::fromUtf8(partialFolder))));
}

// A verified copy of an empty recording beside a stale partial of the same
// name: the copy is a recording like any other and stays.
TEST_F(LeftoverPartialsTest, AVerifiedEmptyCopyBesideAStalePartialStays)
{
    makeFile("card/EMPTY.JPG", "");
    const ChosenFolder library{dir.path(), VolumeCheck::identityOf(dir.path()).value_or(QString())};
    VerifiedCopier::copy(path(QStringLiteral("card/EMPTY.JPG")), path(QStringLiteral("lib/EMPTY.JPG")), library);
    makeFile("lib/" + partial("EMPTY.JPG"), "1234567");
    makeFile("lib/" + partial("GONE.JPG"), "89");
    for (const QByteArray& name :
         {QByteArray("lib/EMPTY.JPG"), "lib/" + partial("EMPTY.JPG"), "lib/" + partial("GONE.JPG")})
        age(name, 100000);

    // The two ways in: the list and its removal, and the application's sweep.
    const std::pair<const char*, std::function<LeftoverPartials::Removed()>> ways[] = {
        {"find and remove",
         [&] { return LeftoverPartials::remove(LeftoverPartials::find(path(QStringLiteral("lib")), 86400, now)); }},
        {"sweep", [&] { return LeftoverPartials::sweep(path(QStringLiteral("lib")), 86400, now); }},
    };
    for (const auto& [name, run] : ways) {
        SCOPED_TRACE(name);
        makeFile("lib/" + partial("EMPTY.JPG"), "1234567");
        makeFile("lib/" + partial("GONE.JPG"), "89");
        age("lib/" + partial("EMPTY.JPG"), 100000);
        age("lib/" + partial("GONE.JPG"), 100000);
        EXPECT_EQ(run(), (LeftoverPartials::Removed{2, 9}));
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("lib/EMPTY.JPG"))).isFile());
        EXPECT_EQ(QDir(path(QStringLiteral("lib"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("EMPTY.JPG")});
    }
    // Given the final file by name, removal leaves it too.
    EXPECT_EQ(LeftoverPartials::remove({path(QStringLiteral("lib/EMPTY.JPG"))}), (LeftoverPartials::Removed{0, 0}));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("lib/EMPTY.JPG"))).isFile());
}
