#include "library/OrganizeScanner.h"

#include "core/Digest.h"
#include "files/Posix.h"
#include "library/tests/OrganizeTestJpeg.h"
#include "platform/UserFolders.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <optional>
#include <stop_token>

using namespace kelvast;

namespace detail_OrganizeScannerTest {

bool writeSized(const QString& path, qint64 size, char fill = 'x')
{
    return kelvast::testing::writeFile(path, QByteArray(int(size), fill));
}

const OrganizeFolder* tallyOf(const OrganizePlace& place, const QString& path)
{
    for (const OrganizeFolder& folder : place.folders)
        if (folder.path == path)
            return &folder;
    return nullptr;
}

const OrganizeJunk::Item* junkAt(const OrganizePlace& place, const QString& path)
{
    for (const OrganizeJunk::Item& item : place.junk)
        if (item.path == path)
            return &item;
    return nullptr;
}

// A home folder of its own: HOME, the user-dirs file and the real home.
class OrganizeScannerHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        home = m_dir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.config")));
        m_env.set("HOME", QFile::encodeName(home));
        m_env.set("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
        // Desktop points at home itself (switched off); no Videos folder.
        ASSERT_TRUE(kelvast::testing::writeFile(home + QStringLiteral("/.config/user-dirs.dirs"),
                                                "XDG_DESKTOP_DIR=\"$HOME/\"\n"
                                                "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                                "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n"
                                                "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"));
        for (const char* area : {"Bilder", "Downloads", "Dokumente"})
            ASSERT_TRUE(QDir().mkpath(home + QLatin1Char('/') + QLatin1String(area)));
        platform::UserFolders::setRealHomeForTesting(home);
    }
    void TearDown() override { platform::UserFolders::setRealHomeForTesting(std::nullopt); }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }
    OrganizeScanner::Source mac() const { return {home, QStringLiteral("Mac"), OrganizePlace::Kind::mac, {}, {}}; }
    OrganizeScanner::Source drive(const QString& name) const
    {
        return {path(name), name, OrganizePlace::Kind::drive, qint64(1000), qint64(10)};
    }

    QTemporaryDir m_dir;
    kelvast::testing::ScopedEnvironment m_env;
    QString home;
};

} // namespace detail_OrganizeScannerTest

using namespace detail_OrganizeScannerTest;

TEST_F(OrganizeScannerHome, TheComputerIsOnlyItsUserFolders)
{
    ASSERT_TRUE(writeSized(home + QStringLiteral("/lose.mov"), 10));
    ASSERT_TRUE(writeSized(home + QStringLiteral("/Musik/song.mp3"), 10));
    ASSERT_TRUE(organizetest::writeJpeg(home + QStringLiteral("/Bilder/Japan/IMG_0001.JPG"), "Canon"));
    ASSERT_TRUE(organizetest::writeJpeg(home + QStringLiteral("/Bilder/Lightroom Presets/Look.jpg"), "Canon"));
    ASSERT_TRUE(writeSized(home + QStringLiteral("/Downloads/notiz.txt"), 5));
    ASSERT_TRUE(writeSized(home + QStringLiteral("/Dokumente/Leer/.versteckt"), 5));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Dokumente/Ganz leer")));
    ASSERT_TRUE(writeSized(home
                               + QStringLiteral("/.local/share/DaVinciResolve/Resolve Disk Database/Resolve "
                                                "Projects/Users/guest/Projects/Urlaub/Project.db"),
                           5));

    const OrganizeScanner::Survey survey = OrganizeScanner::survey({mac()}, {}, std::nullopt, {});
    ASSERT_EQ(survey.places.size(), 1);
    const OrganizePlace& place = survey.places[0];
    EXPECT_EQ(place.root, home);
    QStringList paths;
    for (const OrganizeFolder& folder : place.folders)
        paths << folder.path;
    EXPECT_EQ(paths,
              (QStringList{QStringLiteral("Bilder/Japan"), QStringLiteral("Bilder/Lightroom Presets"),
                           QStringLiteral("Downloads")}));
    // A camera photo counts as one; the same under a presets folder does not.
    EXPECT_EQ(tallyOf(place, QStringLiteral("Bilder/Japan"))->counts.value(OrganizeKind::photo), 1);
    EXPECT_EQ(tallyOf(place, QStringLiteral("Bilder/Lightroom Presets"))->counts.value(OrganizeKind::other), 1);
    EXPECT_EQ(place.emptyFolders,
              (QStringList{QStringLiteral("Dokumente/Ganz leer"), QStringLiteral("Dokumente/Leer")}));
    EXPECT_TRUE(place.looseFiles.isEmpty());
    EXPECT_EQ(place.resolveProjects, QStringList{QStringLiteral("Urlaub")});
    EXPECT_FALSE(survey.truncated);
    EXPECT_TRUE(survey.finished.isValid());
}

TEST_F(OrganizeScannerHome, ADriveByItsRules)
{
    const QString d = path(QStringLiteral("T7"));
    // The camera rule in managed areas, the plain rule elsewhere and under protection.
    ASSERT_TRUE(organizetest::writeJpeg(d + QStringLiteral("/Eingang/Export/a.jpg"), std::nullopt));
    ASSERT_TRUE(organizetest::writeJpeg(d + QStringLiteral("/Reisen/Export/a.jpg"), std::nullopt));
    ASSERT_TRUE(organizetest::writeJpeg(d + QStringLiteral("/Bibliothek/Eigen/Export/a.jpg"), std::nullopt));
    // Previews beside their catalog, and without one.
    ASSERT_TRUE(writeSized(d + QStringLiteral("/Kataloge/Katalog.lrcat"), 100));
    ASSERT_TRUE(writeSized(d + QStringLiteral("/Kataloge/Katalog Previews.lrdata/a/b.lrprev"), 1000));
    ASSERT_TRUE(writeSized(d + QStringLiteral("/Alt/Alt Previews.lrdata/a/b.lrprev"), 2000));
    ASSERT_TRUE(writeSized(d + QStringLiteral("/Alt/Alt Previews.lrdata/c.lrprev"), 48));
    // A proxy with its recording beside it, and one without.
    ASSERT_TRUE(writeSized(d + QStringLiteral("/GoPro/GL010001.LRV"), 30));
    ASSERT_TRUE(writeSized(d + QStringLiteral("/GoPro/GX010001.MP4"), 300));
    ASSERT_TRUE(writeSized(d + QStringLiteral("/Solo/GL010002.LRV"), 30));
    // Files at the top, a catalog there, hidden content, a link.
    ASSERT_TRUE(writeSized(d + QStringLiteral("/notiz.txt"), 7));
    ASSERT_TRUE(writeSized(d + QStringLiteral("/halb.crdownload"), 9));
    ASSERT_TRUE(writeSized(d + QStringLiteral("/Oben.lrcat"), 11));
    ASSERT_TRUE(writeSized(d + QStringLiteral("/Versteckt/.DS_Store"), 3));
    ASSERT_TRUE(writeSized(d + QStringLiteral("/.Trash/x.jpg"), 3));
    ASSERT_TRUE(QFile::link(d + QStringLiteral("/Reisen"), d + QStringLiteral("/Verweis")));
    ASSERT_TRUE(writeSized(path(QStringLiteral("Leer/.hidden")), 3));

    std::optional<OrganizeScanner::Progress> last;
    const OrganizeScanner::Survey survey = OrganizeScanner::survey(
        {drive(QStringLiteral("T7")), drive(QStringLiteral("Leer"))}, {d + QStringLiteral("/Bibliothek/Eigen")},
        std::nullopt, [&](const OrganizeScanner::Progress& progress) { last = progress; });
    ASSERT_EQ(survey.places.size(), 2);
    const OrganizePlace& t7 = survey.places[0];
    EXPECT_EQ(t7.capacity, 1000);
    EXPECT_EQ(t7.available, 10);

    struct Case {
        QString folder;
        OrganizeKind kind;
        int count;
    };
    // Tallies are keyed by the folder that groups a path (a trip, an area's folder).
    const Case cases[] = {
        {QStringLiteral("Eingang/Export"), OrganizeKind::other, 1},
        {QStringLiteral("Reisen"), OrganizeKind::photo, 1},
        {QStringLiteral("Bibliothek/Eigen"), OrganizeKind::photo, 1},
        {QStringLiteral("Kataloge"), OrganizeKind::lightroomPreviews, 1},
        {QStringLiteral("Kataloge"), OrganizeKind::lightroomCatalog, 1},
        {QStringLiteral("Alt"), OrganizeKind::lightroomPreviews, 1},
        {QString(), OrganizeKind::lightroomCatalog, 1},
    };
    for (const Case& c : cases) {
        const OrganizeFolder* tally = tallyOf(t7, c.folder);
        ASSERT_NE(tally, nullptr) << c.folder.toStdString();
        EXPECT_EQ(tally->counts.value(c.kind), c.count) << c.folder.toStdString();
    }
    // A bundle counts with its whole size.
    EXPECT_EQ(tallyOf(t7, QStringLiteral("Kataloge"))->bytes.value(OrganizeKind::lightroomPreviews), 1000);
    EXPECT_EQ(junkAt(t7, QStringLiteral("Kataloge/Katalog Previews.lrdata")), nullptr);
    ASSERT_NE(junkAt(t7, QStringLiteral("Alt/Alt Previews.lrdata")), nullptr);
    EXPECT_EQ(junkAt(t7, QStringLiteral("Alt/Alt Previews.lrdata"))->bytes, 2048);
    EXPECT_NE(junkAt(t7, QStringLiteral("GoPro/GL010001.LRV")), nullptr);
    EXPECT_EQ(junkAt(t7, QStringLiteral("Solo/GL010002.LRV")), nullptr);
    EXPECT_NE(junkAt(t7, QStringLiteral("halb.crdownload")), nullptr);
    QStringList loose;
    for (const OrganizePlace::Loose& file : t7.looseFiles)
        loose << file.path;
    loose.sort();
    EXPECT_EQ(loose, (QStringList{QStringLiteral("Oben.lrcat"), QStringLiteral("notiz.txt")}));
    EXPECT_EQ(t7.emptyFolders, QStringList{QStringLiteral("Versteckt")});
    EXPECT_EQ(tallyOf(t7, QStringLiteral("Verweis")), nullptr);

    // The catalogs: the top one with the empty folder, then "Kataloge".
    ASSERT_EQ(survey.catalogs.size(), 2);
    EXPECT_EQ(survey.catalogs[0].place, t7.root);
    EXPECT_EQ(survey.catalogs[0].folder, QString());
    EXPECT_EQ(survey.catalogs[1].folder, QStringLiteral("Kataloge"));

    // A drive of hidden files only.
    const OrganizePlace& empty = survey.places[1];
    EXPECT_TRUE(empty.folders.isEmpty());
    EXPECT_TRUE(empty.junk.isEmpty());
    EXPECT_TRUE(empty.emptyFolders.isEmpty());
    EXPECT_FALSE(survey.library.has_value());
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->current, OrganizeScanner::checkingDuplicates());
}

TEST_F(OrganizeScannerHome, FiveHundredEmptyFoldersInFinderOrder)
{
    for (int i = 1; i <= 1200; ++i)
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Platte/Leer %1").arg(i))));
    const OrganizeScanner::Survey survey =
        OrganizeScanner::survey({drive(QStringLiteral("Platte"))}, {}, std::nullopt, {});
    const QStringList& empty = survey.places[0].emptyFolders;
    ASSERT_EQ(empty.size(), 500);
    EXPECT_EQ(empty.first(), QStringLiteral("Leer 1"));
    EXPECT_EQ(empty[1], QStringLiteral("Leer 2"));
    EXPECT_EQ(empty.last(), QStringLiteral("Leer 500"));
}

TEST_F(OrganizeScannerHome, TheLimitCutsTheSurveyShort)
{
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(writeSized(path(QStringLiteral("Eins/Ordner/f%1.txt").arg(i)), 10));
    ASSERT_TRUE(writeSized(path(QStringLiteral("Zwei/Ordner/g.txt")), 10));
    OrganizeScanner::Limits limits;
    limits.files = 5;
    const OrganizeScanner::Survey survey = OrganizeScanner::survey(
        {drive(QStringLiteral("Eins")), drive(QStringLiteral("Zwei"))}, {}, std::nullopt, {}, {}, limits);
    EXPECT_TRUE(survey.truncated);
    ASSERT_EQ(survey.places.size(), 2);
    EXPECT_EQ(tallyOf(survey.places[0], QStringLiteral("Ordner"))->totalFiles(), 5);
    EXPECT_EQ(survey.places[1].name, QStringLiteral("Zwei"));
    EXPECT_EQ(survey.places[1].capacity, 1000);
    EXPECT_TRUE(survey.places[1].folders.isEmpty());
}

TEST_F(OrganizeScannerHome, OnlyTheLargestCandidatesAreFingerprinted)
{
    // Three pairs of copies; only the two largest candidates are read.
    for (const int size : {1'000'000, 1'100'000, 1'200'000}) {
        for (const char* folder : {"A", "B"})
            ASSERT_TRUE(writeSized(path(QStringLiteral("Platte/%1/clip%2.mov").arg(QLatin1String(folder)).arg(size)),
                                   size, 'v'));
    }
    OrganizeScanner::Limits limits;
    limits.candidates = 2;
    const OrganizeScanner::Survey cut =
        OrganizeScanner::survey({drive(QStringLiteral("Platte"))}, {}, std::nullopt, {}, {}, limits);
    ASSERT_EQ(cut.duplicates.size(), 1);
    EXPECT_EQ(cut.duplicates[0].bytes, 1'200'000);
    const OrganizeScanner::Survey whole =
        OrganizeScanner::survey({drive(QStringLiteral("Platte"))}, {}, std::nullopt, {});
    EXPECT_EQ(whole.duplicates.size(), 3);
}

TEST(OrganizeScannerFingerprint, SamplesTheStartAndTheEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto pattern = [](qint64 size) {
        QByteArray bytes(int(size), '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7 + i / 251) & 0xff);
        return bytes;
    };
    struct Case {
        const char* what;
        qint64 size;
        qint64 changedAt; // -1: none
        qint64 otherSize; // size of the second file
        bool equal;
    };
    const Case cases[] = {
        {"small, differing after 64 KiB", 100'000, 70'000, 100'000, true},
        {"large, differing between the samples", 200'000, 100'000, 200'000, true},
        {"large, differing in the tail", 200'000, 199'000, 200'000, false},
        {"differing at the start", 200'000, 10, 200'000, false},
    };
    for (const Case& c : cases) {
        const QString a = dir.filePath(QStringLiteral("a"));
        const QString b = dir.filePath(QStringLiteral("b"));
        QByteArray second = pattern(c.otherSize);
        if (c.changedAt >= 0)
            second[int(c.changedAt)] = char(second[int(c.changedAt)] ^ 0x5a);
        ASSERT_TRUE(kelvast::testing::writeFile(a, pattern(c.size)));
        ASSERT_TRUE(kelvast::testing::writeFile(b, second));
        const auto fa = OrganizeScanner::fingerprint(a, c.size);
        const auto fb = OrganizeScanner::fingerprint(b, c.otherSize);
        ASSERT_TRUE(fa && fb) << c.what;
        EXPECT_EQ(*fa == *fb, c.equal) << c.what;
    }

    // The layout: the size in 8 bytes little-endian, the first and the last 64 KiB.
    const QByteArray content = pattern(300'000);
    const QString file = dir.filePath(QStringLiteral("c"));
    ASSERT_TRUE(kelvast::testing::writeFile(file, content));
    Digest digest(Digest::Algorithm::sha256);
    const unsigned char size[8] = {0xe0, 0x93, 0x04, 0, 0, 0, 0, 0}; // 300,000
    digest.update(size, 8);
    digest.update(content.left(65'536));
    digest.update(content.mid(300'000 - 65'536));
    EXPECT_EQ(OrganizeScanner::fingerprint(file, 300'000), QString::fromLatin1(digest.finalize().left(12).toHex()));
    // The same content under another size is another fingerprint.
    EXPECT_NE(OrganizeScanner::fingerprint(file, 299'999), OrganizeScanner::fingerprint(file, 300'000));

    // Nothing to read: no fingerprint.
    ASSERT_TRUE(kelvast::testing::writeFile(dir.filePath(QStringLiteral("leer")), {}));
    EXPECT_EQ(OrganizeScanner::fingerprint(dir.filePath(QStringLiteral("leer")), 0), std::nullopt);
    EXPECT_EQ(OrganizeScanner::fingerprint(dir.filePath(QStringLiteral("fehlt")), 10), std::nullopt);
    EXPECT_EQ(OrganizeScanner::fingerprint(file, 400'000), std::nullopt); // the tail lies past the end
    EXPECT_EQ(OrganizeScanner::fingerprint(dir.path(), 10), std::nullopt);
}

TEST_F(OrganizeScannerHome, TheLibraryInventoryOnlyWhenItWasMet)
{
    ASSERT_TRUE(writeSized(path(QStringLiteral("T7/Bibliothek/2026/Alpen/a.mov")), 100));
    const QString library = path(QStringLiteral("T7/Bibliothek"));
    const OrganizeScanner::Survey met = OrganizeScanner::survey({drive(QStringLiteral("T7"))}, {}, library, {});
    ASSERT_TRUE(met.library.has_value());
    EXPECT_TRUE(met.library->folders.contains(QStringLiteral("2026/Alpen")));
    const OrganizeScanner::Survey elsewhere =
        OrganizeScanner::survey({drive(QStringLiteral("T7"))}, {}, path(QStringLiteral("Andere/Bibliothek")), {});
    EXPECT_FALSE(elsewhere.library.has_value());
}

TEST_F(OrganizeScannerHome, StrayCopiesAfterTheDuplicates)
{
    ASSERT_TRUE(writeSized(home + QStringLiteral("/Bilder/IMG_0001.JPG"), 5000, 'a'));
    ASSERT_TRUE(writeSized(path(QStringLiteral("T7/Eingang/Bilder/IMG_0001.JPG")), 5000, 'a'));
    ASSERT_TRUE(writeSized(path(QStringLiteral("T7/Reisen/clip.mov")), 8000, 'b'));
    QStringList phases;
    auto collect = [&](const OrganizeScanner::Progress& progress) { phases << progress.current; };
    const OrganizeScanner::Survey survey =
        OrganizeScanner::survey({mac(), drive(QStringLiteral("T7"))}, {}, std::nullopt, collect);
    ASSERT_EQ(survey.strays.size(), 1);
    EXPECT_EQ(survey.strays[0].path, QStringLiteral("Eingang/Bilder/IMG_0001.JPG"));
    EXPECT_EQ(survey.strays[0].keep, QStringLiteral("Bilder/IMG_0001.JPG"));
    EXPECT_EQ(survey.strays[0].keepPlace, home);
    EXPECT_EQ(phases.indexOf(OrganizeScanner::checkingResidues()), phases.size() - 1);
    EXPECT_LT(phases.indexOf(OrganizeScanner::checkingDuplicates()), phases.size() - 1);

    phases.clear();
    const OrganizeScanner::Survey noMac =
        OrganizeScanner::survey({drive(QStringLiteral("T7"))}, {}, std::nullopt, collect);
    EXPECT_TRUE(noMac.strays.isEmpty());
    EXPECT_FALSE(phases.contains(OrganizeScanner::checkingResidues()));
}

TEST_F(OrganizeScannerHome, AStopEndsTheWalkWithWhatWasRead)
{
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(writeSized(path(QStringLiteral("T7/Ordner %1/f%2.txt").arg(i / 100).arg(i)), 1));
    std::stop_source stop;
    QStringList phases;
    const OrganizeScanner::Survey survey = OrganizeScanner::survey(
        {drive(QStringLiteral("T7")), drive(QStringLiteral("T7"))}, {}, std::nullopt,
        [&](const OrganizeScanner::Progress& progress) {
            phases << progress.current;
            if (progress.files >= 500)
                stop.request_stop();
        },
        stop.get_token());
    ASSERT_EQ(survey.places.size(), 1);
    EXPECT_EQ(survey.places[0].totalBytes(), 500);
    EXPECT_FALSE(survey.truncated);
    EXPECT_FALSE(phases.contains(OrganizeScanner::checkingResidues()));
}

TEST_F(OrganizeScannerHome, AnotherFileSystemBelowTheRootIsNotEntered)
{
    const QString mount = path(QStringLiteral("T7/Freigabe"));
    ASSERT_TRUE(QDir().mkpath(mount));
    ASSERT_TRUE(writeSized(path(QStringLiteral("T7/Eigen/a.txt")), 1));
    const bool mounted = ::mount("tmpfs", QFile::encodeName(mount).constData(), "tmpfs", 0, "size=1m") == 0;
    std::optional<posix::faults::Scope> faults;
    if (mounted) {
        ASSERT_TRUE(writeSized(mount + QStringLiteral("/Fremd/b.txt"), 1));
    } else {
        // No mounting here: the system-call layer reports another device.
        ASSERT_TRUE(writeSized(mount + QStringLiteral("/Fremd/b.txt"), 1));
        faults.emplace();
        posix::faults::add(posix::faults::otherDevice(posix::faults::Call::statx).onPath("Freigabe").always());
    }
    const OrganizeScanner::Survey survey = OrganizeScanner::survey({drive(QStringLiteral("T7"))}, {}, std::nullopt, {});
    if (mounted)
        ::umount(QFile::encodeName(mount).constData());
    const OrganizePlace& place = survey.places[0];
    EXPECT_NE(tallyOf(place, QStringLiteral("Eigen")), nullptr);
    EXPECT_EQ(tallyOf(place, QStringLiteral("Freigabe/Fremd")), nullptr);
    EXPECT_FALSE(place.emptyFolders.contains(QStringLiteral("Freigabe")));
}
