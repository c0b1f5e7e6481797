#include "library/OrganizeLibrary.h"

#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <random>

using namespace kelvast;
using OrganizeCleanup::Action;
using OrganizeLibrary::Inventory;

namespace detail_OrganizeLibraryPlanTest {

const QString planDrive = QStringLiteral("/media/jana/Archiv");
const QString planLibrary = QStringLiteral("Bibliothek");

// One line per folder of an inventory: "path" (an empty folder), or
// "path bytes kind" (one file of that kind and size directly in it; kind
// "raw", "photo", "video", "drp" or "cube").
Inventory inventoryOf(const QStringList& lines)
{
    Inventory inventory;
    for (const QString& line : lines) {
        const QStringList parts = line.split(QLatin1Char('|'));
        const QString folder = parts[0];
        inventory.add(folder);
        if (parts.size() < 3)
            continue;
        const qint64 bytes = parts[1].toLongLong();
        const QString kind = parts[2];
        if (kind == QLatin1String("raw"))
            inventory.add(folder + QStringLiteral("/DSC0001.ARW"), bytes, OrganizeKind::rawPhoto);
        else if (kind == QLatin1String("photo"))
            inventory.add(folder + QStringLiteral("/IMG_0001.JPG"), bytes, OrganizeKind::photo);
        else if (kind == QLatin1String("video"))
            inventory.add(folder + QStringLiteral("/C0001.MP4"), bytes, OrganizeKind::video);
        else if (kind == QLatin1String("drp"))
            inventory.add(folder + QStringLiteral("/Schnitt.drp"), bytes, OrganizeKind::davinciProject);
        else if (kind == QLatin1String("cube"))
            inventory.add(folder + QStringLiteral("/Look.cube"), bytes, OrganizeKind::other);
    }
    return inventory;
}

// "source -> target bytes" per move; fails the test on any field the plan
// must not set.
QStringList movesOf(const QList<Action>& actions)
{
    QStringList lines;
    for (const Action& a : actions) {
        EXPECT_EQ(a.kind, Action::Kind::move);
        EXPECT_EQ(a.place, planDrive);
        EXPECT_EQ(a.merges, std::optional<bool>(true));
        EXPECT_EQ(a.sameToTrash, std::optional<bool>(true));
        EXPECT_FALSE(a.keep || a.keepPlace || a.targetPlace || a.junk || a.except || a.note);
        lines << QStringLiteral("%1 -> %2 %3").arg(a.path, a.target.value_or(QStringLiteral("?"))).arg(a.bytes);
    }
    return lines;
}

} // namespace detail_OrganizeLibraryPlanTest

using namespace detail_OrganizeLibraryPlanTest;

TEST(OrganizeLibraryPlanTest, Plans)
{
    struct Case {
        const char* what;
        QStringList inventory;
        QStringList moves;
    };
    const QList<Case> cases{
        {"no year folders", {QStringLiteral("Reisen/Alpen|5|photo"), QStringLiteral("1899/Alpen|5|photo")}, {}},
        {"year folders without subfolders", {QStringLiteral("2024"), QStringLiteral("2025")}, {}},
        {"one name in several forms becomes one folder",
         {QStringLiteral("2024/Alpen|10000000000|photo"), QStringLiteral("2024/alpen|1000000000|photo"),
          QStringLiteral("2024/Import/Alpen|20000000000|raw"), QStringLiteral("2024/Import/Lofoten|7|video"),
          QStringLiteral("2024/.Spotlight-V100|3|photo")},
         {QStringLiteral("Bibliothek/2024/alpen -> Bibliothek/2024/Alpen 1000000000"),
          QStringLiteral("Bibliothek/2024/Import/Alpen -> Bibliothek/2024/Alpen 20000000000"),
          QStringLiteral("Bibliothek/2024/Import/Lofoten -> Bibliothek/2024/Lofoten 7")}},
        {"the larger direct folder names the group",
         {QStringLiteral("2023/Import/BERG|100|photo"), QStringLiteral("2023/Berg|1|photo"),
          QStringLiteral("2023/berg|5|photo")},
         {QStringLiteral("Bibliothek/2023/berg -> Bibliothek/2023/Berg 5"),
          QStringLiteral("Bibliothek/2023/Import/BERG -> Bibliothek/2023/Berg 100")}},
        {"projects and material go to the planDrive root before adventures",
         {QStringLiteral("2024/Alpen|5|photo"), QStringLiteral("2024/alpen|1|photo"),
          QStringLiteral("2024/Hochzeit Film|9|drp"), QStringLiteral("2024/LUTs|4|cube")},
         {QStringLiteral("Bibliothek/2024/Hochzeit Film -> Projekte/2024/Hochzeit Film 9"),
          QStringLiteral("Bibliothek/2024/LUTs -> Projekte/Material/LUTs 4"),
          QStringLiteral("Bibliothek/2024/alpen -> Bibliothek/2024/Alpen 1")}},
        {"material of several years and projects of one name share their targets",
         {QStringLiteral("2023/LUTs|1|cube"), QStringLiteral("2024/LUTs|2|cube"),
          QStringLiteral("2024/schnitt|3|video"), QStringLiteral("2024/Import/Schnitt|4|video")},
         {QStringLiteral("Bibliothek/2023/LUTs -> Projekte/Material/LUTs 1"),
          QStringLiteral("Bibliothek/2024/Import/Schnitt -> Projekte/2024/Schnitt 4"),
          QStringLiteral("Bibliothek/2024/LUTs -> Projekte/Material/LUTs 2"),
          QStringLiteral("Bibliothek/2024/schnitt -> Projekte/2024/Schnitt 3")}},
        {"a container in a container stays with everything in it",
         {QStringLiteral("2024/Import/Unsortiert/Rom|5|photo"), QStringLiteral("2024/Import/_Reisen|1|photo"),
          QStringLiteral("2024/Import/.versteckt|1|photo")},
         {}},
        {"deeper folders travel with their parent",
         {QStringLiteral("2024/rom/Tag 1|5|photo"), QStringLiteral("2024/Rom/Tag 2|5|photo")},
         {QStringLiteral("Bibliothek/2024/rom -> Bibliothek/2024/Rom 5")}},
        {"a lone folder still gets its cleaned name",
         {QStringLiteral("2024/ wandern|5|photo"), QStringLiteral("2024/Kreta|5|photo")},
         {QStringLiteral("Bibliothek/2024/ wandern -> Bibliothek/2024/Wandern 5")}},
        {"a name that differs only in composition is in place",
         {QString::fromUtf8("2024/Mu\xCC\x88nchen|5|photo"), QString::fromUtf8("2024/K\xC3\xB6ln|5|photo")},
         {}},
        {"a path with empty pieces counts by its pieces",
         {QStringLiteral("2024//kreta|5|photo")},
         {QStringLiteral("Bibliothek/2024/kreta -> Bibliothek/2024/Kreta 5"),
          QStringLiteral("Bibliothek/2024//kreta -> Bibliothek/2024/Kreta 0")}},
        {"year folders in ascending order, untouchable names left alone",
         {QStringLiteral("2025/a|1|photo"), QStringLiteral("1999/b|1|photo"),
          QStringLiteral("1999/$RECYCLE.BIN|1|photo"), QStringLiteral("1999/System Volume Information|1|photo")},
         {QStringLiteral("Bibliothek/1999/b -> Bibliothek/1999/B 1"),
          QStringLiteral("Bibliothek/2025/a -> Bibliothek/2025/A 1")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(movesOf(OrganizeLibrary::plan(inventoryOf(c.inventory), planLibrary, planDrive)), c.moves) << c.what;
}

TEST(OrganizeLibraryPlanTest, NeverMovesAFolderOntoItselfNorFromOutsideTheLibrary)
{
    // Random libraries from names that collide in case, composition, blanks
    // and collecting folders.
    const QStringList names{QStringLiteral("Alpen"),
                            QStringLiteral("alpen"),
                            QStringLiteral(" Alpen "),
                            QString::fromUtf8("M\xC3\xBCnchen"),
                            QString::fromUtf8("Mu\xCC\x88nchen"),
                            QString::fromUtf8("m\xC3\xBCnchen"),
                            QStringLiteral("Import"),
                            QStringLiteral("_import"),
                            QStringLiteral("Reisen"),
                            QStringLiteral(".hidden"),
                            QStringLiteral("LUTs"),
                            QStringLiteral("Schnitt"),
                            QString::fromUtf8("\xC3\x9F"),
                            QStringLiteral("Rom")};
    const QStringList kinds{QStringLiteral("photo"), QStringLiteral("raw"), QStringLiteral("video"),
                            QStringLiteral("drp"), QStringLiteral("cube")};
    std::mt19937 random(4711);
    for (int round = 0; round < 200; ++round) {
        QStringList lines;
        const int count = 1 + int(random() % 12);
        for (int i = 0; i < count; ++i) {
            QString path = QStringLiteral("20%1").arg(20 + random() % 3);
            const int depth = 1 + int(random() % 3);
            for (int d = 0; d < depth; ++d)
                path += QLatin1Char('/') + names[qsizetype(random() % std::uint32_t(names.size()))];
            lines << path + QStringLiteral("|%1|").arg(random() % 1000) + kinds[qsizetype(random() % 5)];
        }
        for (const Action& action : OrganizeLibrary::plan(inventoryOf(lines), planLibrary, planDrive)) {
            ASSERT_TRUE(action.target.has_value());
            EXPECT_FALSE(unicode::canonicallyEqual(action.path, *action.target)) << qPrintable(lines.join(u'\n'));
            EXPECT_TRUE(action.path.startsWith(planLibrary + QLatin1Char('/'))) << qPrintable(action.path);
            EXPECT_EQ(action.path.count(QLatin1Char('/')),
                      action.path.contains(QStringLiteral("/Import/"))
                              || action.path.contains(QStringLiteral("/_import/"))
                              || action.path.contains(QStringLiteral("/Reisen/"))
                          ? 3
                          : 2)
                << qPrintable(action.path);
        }
    }
}

TEST(OrganizeLibraryPlanTest, CleanedNames)
{
    struct Case {
        const char* name;
        const char* cleaned;
    };
    for (const Case& c : {
             Case{"", ""},
             Case{"   ", "   "},
             Case{" \n\t", " \n\t"},
             Case{"  stra\xC3\x9F"
                  "e",
                  "Stra\xC3\x9F"
                  "e"},
             Case{"\xC3\x9F"
                  "e",
                  "SSe"},
             Case{"alpen\n", "Alpen"},
             Case{"e\xCC\x81"
                  "cole",
                  "\xC3\x89"
                  "cole"},
             Case{"\xEF\xAC\x81sch", "FIsch"},
             Case{"1. Tag", "1. Tag"},
             Case{"mARKT", "MARKT"},
             Case{"\xF0\x9F\x8F\x94\xEF\xB8\x8F Berge", "\xF0\x9F\x8F\x94\xEF\xB8\x8F Berge"},
         })
        EXPECT_EQ(OrganizeLibrary::clean(QString::fromUtf8(c.name)), QString::fromUtf8(c.cleaned)) << c.name;
}

TEST(OrganizeLibraryPlanTest, Keeper)
{
    const std::optional<QString> none;
    const std::optional<QString> archive = QStringLiteral("/media/jana/Archiv/Bibliothek");
    struct Case {
        const char* what;
        QStringList paths;
        std::optional<QString> library;
        std::optional<QString> keeper;
    };
    const QList<Case> cases{
        {"no copies", {}, archive, std::nullopt},
        {"one copy", {QStringLiteral("/a/x.jpg")}, none, QStringLiteral("/a/x.jpg")},
        {"the library beats a folder named for photos",
         {QStringLiteral("/media/jana/Backup/Fotos/IMG_1.JPG"),
          QStringLiteral("/media/jana/Archiv/Bibliothek/2024/Alpen/IMG_1.JPG")},
         archive,
         QStringLiteral("/media/jana/Archiv/Bibliothek/2024/Alpen/IMG_1.JPG")},
        {"a neutral folder beats one of the other kind",
         {QStringLiteral("/m/Videos/IMG_1.JPG"), QStringLiteral("/m/Sonstiges/IMG_1.JPG")},
         none,
         QStringLiteral("/m/Sonstiges/IMG_1.JPG")},
        {"videos like film folders",
         {QStringLiteral("/m/Bilder/C0001.MP4"), QStringLiteral("/m/Sonstiges/C0001.MP4"),
          QStringLiteral("/m/Meine Clips/C0001.MP4")},
         none,
         QStringLiteral("/m/Meine Clips/C0001.MP4")},
        {"other files know no fit: shallower wins",
         {QStringLiteral("/m/Fotos/x/Notiz.txt"), QStringLiteral("/m/Videos/Notiz.txt")},
         none,
         QStringLiteral("/m/Videos/Notiz.txt")},
        {"then the shorter path",
         {QStringLiteral("/m/aaa/x.jpg"), QStringLiteral("/m/a/x.jpg")},
         none,
         QStringLiteral("/m/a/x.jpg")},
        {"then plain string order",
         {QStringLiteral("/m/b/x.jpg"), QStringLiteral("/m/B/x.jpg")},
         none,
         QStringLiteral("/m/B/x.jpg")},
        {"the library's own folders are no hint, and case does not matter for it",
         {QStringLiteral("/m/fotos/Videos/x.jpg"), QStringLiteral("/m/Fotos/Reiseziele/x.jpg")},
         QStringLiteral("/M/FOTOS"),
         QStringLiteral("/m/Fotos/Reiseziele/x.jpg")},
        {"a library prefix without its slash is outside",
         {QStringLiteral("/m/Bibliothek2/x.jpg"), QStringLiteral("/m/Bibliothek/x/y/x.jpg")},
         QStringLiteral("/m/Bibliothek"),
         QStringLiteral("/m/Bibliothek/x/y/x.jpg")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrganizeLibrary::keeper(c.paths, c.library), c.keeper) << c.what;

    const OrganizeLibrary::KeeperKey key =
        OrganizeLibrary::keeperKey(QString::fromUtf8("/m/Bilder/Mu\xCC\x88nchen.JPG"), none);
    EXPECT_EQ(key, (OrganizeLibrary::KeeperKey{1, 0, 3, 21, QString::fromUtf8("/m/Bilder/Mu\xCC\x88nchen.JPG")}));
    // Equal keys: the earlier path stays.
    EXPECT_EQ(OrganizeLibrary::keeper({QStringLiteral("/m/x.jpg"), QStringLiteral("/m/x.jpg")}, none),
              QStringLiteral("/m/x.jpg"));
}
