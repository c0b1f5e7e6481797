#include "library/OrganizeRepair.h"

#include "library/OrganizePlace.h"
#include "library/OrganizeStrategy.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvast;

namespace detail_OrganizeRepairTest {

bool writeRepairFile(const QString& path, qint64 size, char fill = 'x')
{
    return kelvast::testing::writeFile(path, QByteArray(int(size), fill));
}

QStringList pathsOf(const QList<OrganizeCleanup::Action>& actions)
{
    QStringList paths;
    for (const OrganizeCleanup::Action& action : actions)
        paths << action.path;
    return paths;
}

OrganizePlace placeWith(const char* utf8, OrganizePlace::Kind kind, qint64 mediaBytes, int files)
{
    const QString name = QString::fromUtf8(utf8);
    OrganizePlace place(QStringLiteral("/") + name, name, kind);
    OrganizeFolder folder(QStringLiteral("A"));
    for (int i = 0; i < files; ++i)
        folder.add(OrganizeKind::photo, i == 0 ? mediaBytes : 0, std::nullopt);
    folder.add(OrganizeKind::document, 1'000'000'000, std::nullopt);
    place.folders.push_back(folder);
    return place;
}

} // namespace detail_OrganizeRepairTest

using namespace detail_OrganizeRepairTest;

TEST(OrganizeRepairTest, ManagedAreas)
{
    EXPECT_EQ(OrganizeRepair::areas(),
              (QStringList{QStringLiteral("Eingang"), QStringLiteral("Bibliothek"), QStringLiteral("Projekte")}));
    const std::pair<const char*, bool> cases[] = {
        {"Eingang", true}, {"eingang/x", true},       {"BIBLIOTHEK/2026", true}, {"/Projekte/a", true},
        {"", false},       {"Archiv/Eingang", false}, {"Projekte-alt", false},   {"/", false},
    };
    for (const auto& [path, managed] : cases)
        EXPECT_EQ(OrganizeRepair::isManaged(QString::fromUtf8(path)), managed) << path;
}

TEST(OrganizeRepairTest, EmptyFoldersAndTheirAncestors)
{
    struct Case {
        const char* what;
        QStringList emptyFolders; // made empty (beside them the tree's fixed content)
        QStringList files;
        QStringList emptied;
        QStringList keep;
        QStringList protectedBelowDrive;
        QStringList expected;
    };
    const Case cases[] = {
        {"the emptied folder's parent is empty too",
         {"2026/Alpen/Tag 1"},
         {"2026/Anderes/a.mov"},
         {"2026/Alpen/Tag 1"},
         {},
         {},
         {"2026/Alpen"}},
        {"everything up to the top is empty", {"2026/Alpen/Tag 1"}, {}, {"2026/Alpen/Tag 1"}, {}, {}, {"2026"}},
        {"paths that name nothing below the drive", {"2026"}, {}, {"/2026", "2026/../2026", ""}, {}, {}, {}},
        {"marker files count as nothing, a recording does",
         {},
         {"Leer/.DS_Store", "Leer/._a.mov", "Voll/a.mov"},
         {"Leer", "Voll"},
         {},
         {},
         {"Leer"}},
        {"a keep entry in another case", {"Eingang/Alt"}, {}, {"Eingang/Alt"}, {"eingang"}, {}, {"Eingang/Alt"}},
        {"a kept folder keeps its parents", {"Bibliothek/2026"}, {}, {"Bibliothek/2026"}, {"Bibliothek/2026"}, {}, {}},
        {"protected inside the candidate", {"A/B/C"}, {}, {"A/B/C"}, {}, {"A/B/C/D"}, {}},
        {"protected equal to the candidate", {"A/B"}, {"A/x.txt"}, {"A/B"}, {}, {"A/B"}, {}},
        {"protected around the candidate", {"A/B"}, {}, {"A/B"}, {}, {"A"}, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString drive = dir.path();
        for (const QString& folder : c.emptyFolders)
            ASSERT_TRUE(QDir().mkpath(drive + QLatin1Char('/') + folder));
        for (const QString& file : c.files)
            ASSERT_TRUE(writeRepairFile(drive + QLatin1Char('/') + file, 3));
        QStringList protectedPaths;
        for (const QString& path : c.protectedBelowDrive)
            protectedPaths << drive + QLatin1Char('/') + path;
        const QList<OrganizeCleanup::Action> actions =
            OrganizeRepair::emptyFolders(drive, c.emptied, c.keep, protectedPaths);
        EXPECT_EQ(pathsOf(actions), c.expected) << c.what;
        for (const OrganizeCleanup::Action& action : actions) {
            EXPECT_EQ(action.kind, OrganizeCleanup::Action::Kind::trash);
            EXPECT_EQ(action.place, drive);
            EXPECT_EQ(action.junk, OrganizeJunk::Kind::emptyFolders);
            EXPECT_EQ(action.bytes, 0);
        }
    }
}

TEST(OrganizeRepairTest, ALinkToAnEmptyFolderIsNeverChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Leer"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Leer")), dir.filePath(QStringLiteral("Verweis"))));
    EXPECT_TRUE(OrganizeRepair::emptyFolders(dir.path(), {QStringLiteral("Verweis")}, {}, {}).isEmpty());
    EXPECT_EQ(pathsOf(OrganizeRepair::emptyFolders(dir.path(), {QStringLiteral("Leer")}, {}, {})),
              QStringList{QStringLiteral("Leer")});
}

TEST(OrganizeRepairTest, StrayCopiesOfTheComputersFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mac = dir.filePath(QStringLiteral("home"));
    const QString drive = dir.filePath(QStringLiteral("T7"));
    auto onMac = [&](const char* path, qint64 size, char fill) {
        return writeRepairFile(mac + QLatin1Char('/') + QLatin1String(path), size, fill);
    };
    auto onDrive = [&](const char* path, qint64 size, char fill) {
        return writeRepairFile(drive + QLatin1Char('/') + QLatin1String(path), size, fill);
    };
    // Matches: the German name of an area, a folder of the same name.
    ASSERT_TRUE(onMac("Pictures/IMG_0001.JPG", 5000, 'a'));
    ASSERT_TRUE(onDrive("Eingang/Bilder/IMG_0001.JPG", 5000, 'a'));
    ASSERT_TRUE(onMac("Desktop/Urlaub/a.mov", 9000, 'b'));
    ASSERT_TRUE(onDrive("Bibliothek/2026/Urlaub/a.mov", 9000, 'b'));
    ASSERT_TRUE(onMac("Bilder/b.png", 7000, 'c'));
    ASSERT_TRUE(onDrive("Eingang/Pictures/b.png", 100, 'c')); // other size
    ASSERT_TRUE(onDrive("Eingang/Bilder/b.png", 7000, 'c'));
    // Two matches: the first area in order stays.
    ASSERT_TRUE(onMac("Pictures/IMG_0009.JPG", 6000, 'd'));
    ASSERT_TRUE(onMac("Desktop/Bilder/IMG_0009.JPG", 6000, 'd'));
    ASSERT_TRUE(onDrive("Eingang/Bilder/IMG_0009.JPG", 6000, 'd'));
    // No matches: another folder name, other content, presets, catalogs,
    // projects, protected, a camera original, outside the managed areas.
    ASSERT_TRUE(onDrive("Bibliothek/Anders/IMG_0001.JPG", 5000, 'a'));
    ASSERT_TRUE(onMac("Pictures/c.png", 7000, 'e'));
    ASSERT_TRUE(onDrive("Eingang/Bilder/c.png", 7000, 'f'));
    ASSERT_TRUE(onMac("Documents/LUTs/look.cube", 300, 'g'));
    ASSERT_TRUE(onDrive("Projekte/LUT-Presets/LUTs/look.cube", 300, 'g'));
    ASSERT_TRUE(onMac("Documents/Kataloge/K.lrcat", 400, 'h'));
    ASSERT_TRUE(onDrive("Projekte/Kataloge/K.lrcat", 400, 'h'));
    ASSERT_TRUE(onMac("Documents/Schnitt/s.drp", 500, 'i'));
    ASSERT_TRUE(onDrive("Projekte/Schnitt/s.drp", 500, 'i'));
    ASSERT_TRUE(onMac("Documents/Privat/p.pdf", 600, 'j'));
    ASSERT_TRUE(onDrive("Projekte/Privat/p.pdf", 600, 'j'));
    ASSERT_TRUE(onMac("Movies/DCIM/GX010001.MP4", 1'200'000, 'k'));
    ASSERT_TRUE(onDrive("Eingang/DCIM/GX010001.MP4", 1'200'000, 'k'));
    ASSERT_TRUE(onMac("Pictures/Archiv/x.png", 700, 'l'));
    ASSERT_TRUE(onDrive("Archiv/x.png", 700, 'l'));

    const QStringList areas{QStringLiteral("Pictures"), QStringLiteral("Bilder"), QStringLiteral("Desktop"),
                            QStringLiteral("Documents"), QStringLiteral("Movies")};
    const QList<OrganizeCleanup::Action> strays =
        OrganizeRepair::strayCopies(drive, mac, areas, {drive + QStringLiteral("/Projekte/Privat")});
    EXPECT_EQ(
        pathsOf(strays),
        (QStringList{QStringLiteral("Bibliothek/2026/Urlaub/a.mov"), QStringLiteral("Eingang/Bilder/b.png"),
                     QStringLiteral("Eingang/Bilder/IMG_0009.JPG"), QStringLiteral("Eingang/Bilder/IMG_0001.JPG")}));
    QStringList keeps;
    for (const OrganizeCleanup::Action& action : strays) {
        EXPECT_EQ(action.kind, OrganizeCleanup::Action::Kind::trashDuplicate);
        EXPECT_EQ(action.place, drive);
        EXPECT_EQ(action.keepPlace, mac);
        keeps << action.keep.value_or(QString());
    }
    EXPECT_EQ(keeps,
              (QStringList{QStringLiteral("Desktop/Urlaub/a.mov"), QStringLiteral("Bilder/b.png"),
                           QStringLiteral("Pictures/IMG_0009.JPG"), QStringLiteral("Pictures/IMG_0001.JPG")}));
    EXPECT_EQ(strays[0].bytes, 9000);

    // A drive without managed areas has none.
    EXPECT_TRUE(OrganizeRepair::strayCopies(dir.filePath(QStringLiteral("home")), mac, areas, {}).isEmpty());
}

TEST(OrganizePrimaryPlaceTest, DrivesFirstThenMostMediaBytesThenName)
{
    using Kind = OrganizePlace::Kind;
    struct Case {
        const char* what;
        QList<OrganizePlace> places;
        const char* expected; // nullptr: none
    };
    const Case cases[] = {
        {"nothing but the computer", {placeWith("Mac", Kind::mac, 9'000, 1)}, nullptr},
        {"a drive before a fuller folder",
         {placeWith("Mac", Kind::mac, 9'000'000, 1), placeWith("Ordner", Kind::folder, 5'000, 1),
          placeWith("T7", Kind::drive, 10, 1)},
         "T7"},
        {"without a drive, the folder", {placeWith("Ordner", Kind::folder, 5, 1)}, "Ordner"},
        {"more media bytes over more files",
         {placeWith("Viele", Kind::drive, 1'000, 50), placeWith("Große", Kind::drive, 2'000, 1)},
         "Große"},
        {"a tie by name", {placeWith("Zeta", Kind::drive, 7, 1), placeWith("Alpha", Kind::drive, 7, 3)}, "Alpha"},
    };
    for (const Case& c : cases) {
        const OrganizePlace* primary = OrganizeStrategy::primaryPlace(c.places);
        if (!c.expected) {
            EXPECT_EQ(primary, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(primary, nullptr) << c.what;
        EXPECT_EQ(primary->name, QString::fromUtf8(c.expected)) << c.what;
    }
}
