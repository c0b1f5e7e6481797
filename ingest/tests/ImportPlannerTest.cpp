#include "ingest/ImportPlanner.h"
#include "IngestTestSupport.h"

#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <random>

using namespace kelvast;
using ingesttest::item;
using ingesttest::libraryFile;
using ingesttest::path;

class ImportPlannerTest : public ::testing::Test {
protected:
    static QHash<QString, QString> destinations(const ImportPlan& plan)
    {
        QHash<QString, QString> out;
        for (const ImportStep& s : plan.steps)
            out.insert(s.item.path.string(), s.destination.string());
        return out;
    }
    static ImportPlan planFor(const QList<CardItem>& items, const QList<LibraryFile>& library,
                              const QString& fallback = QStringLiteral("2026/Alpen"),
                              const CardSafety::Contents& contents = {},
                              const QHash<RelativePath, QString>& elsewhere = {})
    {
        return ImportPlanner::plan(ImportCheck::check(items, library, {}), path(fallback), contents, library,
                                   elsewhere);
    }
};

TEST_F(ImportPlannerTest, NewCardGoesIntoTheTripFolder)
{
    const QList<CardItem> items{
        item(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW")),
        item(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4")),
        [] {
            CardItem x = item(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001M01.XML"));
            x.group = QStringLiteral("private/m4root/clip/c0001");
            return x;
        }(),
        item(QStringLiteral("MISC2/notes.txt"), 10, std::nullopt, true),
        item(QStringLiteral("ROOT.JPG")),
        item(QStringLiteral("A001_C001.RDM/A001_C001_0101.RDC/A001_C001_0101_001.R3D")),
        item(QStringLiteral("A001_C001.RDM/A001_C001_0101.RDC/A001_C001_0101.RMD")),
    };
    const ImportPlan plan = planFor(items, {});
    const auto d = destinations(plan);
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW")),
              QStringLiteral("2026/Alpen/fotos/100MSDCF/DSC0001.ARW"));
    EXPECT_EQ(d.value(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001.MP4")), QStringLiteral("2026/Alpen/videos/C0001.MP4"));
    EXPECT_EQ(d.value(QStringLiteral("PRIVATE/M4ROOT/CLIP/C0001M01.XML")),
              QStringLiteral("2026/Alpen/videos/C0001M01.XML"));
    EXPECT_EQ(d.value(QStringLiteral("MISC2/notes.txt")), QStringLiteral("2026/Alpen/sonstiges/MISC2/notes.txt"));
    EXPECT_EQ(d.value(QStringLiteral("ROOT.JPG")), QStringLiteral("2026/Alpen/fotos/ROOT.JPG"));
    EXPECT_EQ(d.value(QStringLiteral("A001_C001.RDM/A001_C001_0101.RDC/A001_C001_0101_001.R3D")),
              QStringLiteral("2026/Alpen/videos/A001_C001.RDM/A001_C001_0101.RDC/A001_C001_0101_001.R3D"));
    EXPECT_EQ(d.value(QStringLiteral("A001_C001.RDM/A001_C001_0101.RDC/A001_C001_0101.RMD")),
              QStringLiteral("2026/Alpen/videos/A001_C001.RDM/A001_C001_0101.RDC/A001_C001_0101.RMD"));
    EXPECT_EQ(plan.totalBytes(), 6 * 100 + 10);
    EXPECT_EQ(ImportPlanner::plan({}, path("x"), {}, {}, {}), ImportPlan{});
    EXPECT_EQ(ImportPlan{}.totalBytes(), 0);
}

TEST_F(ImportPlannerTest, PartlyImportedCardContinuesWhereItWent)
{
    const QList<CardItem> items{item(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW")),
                                item(QStringLiteral("DCIM/100MSDCF/DSC0001.XMP")),
                                item(QStringLiteral("DCIM/100MSDCF/DSC0002.ARW")),
                                item(QStringLiteral("MISC2/notes.txt"), 10, std::nullopt, true)};
    const QList<LibraryFile> library{libraryFile(QStringLiteral("2025/Rom/fotos/100MSDCF/DSC0001.ARW"))};
    const auto d = destinations(planFor(items, library));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/DSC0002.ARW")),
              QStringLiteral("2025/Rom/fotos/100MSDCF/DSC0002.ARW"));
    EXPECT_EQ(d.value(QStringLiteral("DCIM/100MSDCF/DSC0001.XMP")),
              QStringLiteral("2025/Rom/fotos/100MSDCF/DSC0001.XMP"));
    EXPECT_EQ(d.value(QStringLiteral("MISC2/notes.txt")), QStringLiteral("2025/Rom/sonstiges/MISC2/notes.txt"));
    EXPECT_FALSE(d.contains(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW")));

    // Shots at the library root: other files go to sonstiges at the root.
    const auto atRoot = destinations(planFor(items, {libraryFile(QStringLiteral("DSC0001.ARW"))}));
    EXPECT_EQ(atRoot.value(QStringLiteral("MISC2/notes.txt")), QStringLiteral("sonstiges/MISC2/notes.txt"));
}

TEST_F(ImportPlannerTest, NumberedNamesNeverOverwrite)
{
    const QList<CardItem> twoClips{item(QStringLiteral("A/C0001.MP4")), item(QStringLiteral("B/C0001.MP4"))};
    const auto d = destinations(planFor(twoClips, {}));
    EXPECT_EQ(d.value(QStringLiteral("A/C0001.MP4")), QStringLiteral("2026/Alpen/videos/C0001.MP4"));
    EXPECT_EQ(d.value(QStringLiteral("B/C0001.MP4")), QStringLiteral("2026/Alpen/videos/C0001 (2).MP4"));

    const CardItem notes = item(QStringLiteral("MISC2/notes.txt"), 10, std::nullopt, true);
    for (const QString& existing :
         {QStringLiteral("T/sonstiges/MISC2/notes.txt"), QStringLiteral("T/sonstiges/MISC2/NOTES.TXT")}) {
        const QList<LibraryFile> library{libraryFile(QStringLiteral("T/fotos/X/IMG.JPG")), libraryFile(existing, 11)};
        const QList<CardItem> items{item(QStringLiteral("X/IMG.JPG")), notes};
        const ImportPlan plan = planFor(items, library);
        EXPECT_EQ(destinations(plan).value(QStringLiteral("MISC2/notes.txt")),
                  QStringLiteral("T/sonstiges/MISC2/notes (2).txt"));
    }
}

TEST_F(ImportPlannerTest, DifferentContentGetsASecondNumberedCopy)
{
    const CardItem shot = item(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW"));
    const QList<LibraryFile> library{libraryFile(QStringLiteral("2025/Rom/fotos/100MSDCF/DSC0001.ARW")),
                                     libraryFile(QStringLiteral("elsewhere/DSC0001 (2).ARW"), 3)};
    const CardSafety::Contents different{{shot.path, CardSafety::ContentCheck::different}};
    const auto d = destinations(planFor({shot}, library, QStringLiteral("2026/Alpen"), different));
    EXPECT_EQ(d.value(shot.path.string()), QStringLiteral("2026/Alpen/fotos/100MSDCF/DSC0001 (3).ARW"));
    for (auto check : {CardSafety::ContentCheck::identical, CardSafety::ContentCheck::unreadable}) {
        EXPECT_TRUE(planFor({shot}, library, QStringLiteral("2026/Alpen"), {{shot.path, check}}).steps.isEmpty());
    }
    EXPECT_TRUE(planFor({shot}, library).steps.isEmpty());
}

TEST_F(ImportPlannerTest, HeldBackAndBlocked)
{
    const CardItem clash = item(QStringLiteral("DCIM/DSC0001.ARW"), 5);
    const CardItem blocked = ingesttest::blockedItem(QStringLiteral("DCIM/link"));
    const QList<LibraryFile> library{libraryFile(QStringLiteral("x/DSC0001.ARW"), 6)};
    const ImportPlan plan = planFor({clash, blocked}, library);
    EXPECT_TRUE(plan.steps.isEmpty());
    EXPECT_EQ(plan.heldBack, QList{ImportCheckResult::nameClash(clash, path("x/DSC0001.ARW"))});
    EXPECT_EQ(plan.blocked, QList{blocked});
}

TEST_F(ImportPlannerTest, ElsewhereFolderAndSidecarsFollow)
{
    CardItem shot = item(QStringLiteral("DCIM/100MSDCF/DSC0009.ARW"));
    CardItem xmp = item(QStringLiteral("DCIM/100MSDCF/DSC0009.XMP"));
    const QHash<RelativePath, QString> elsewhere{{shot.path, QStringLiteral("2025/Wien")},
                                                 {xmp.path, QStringLiteral("/bad")}};
    const auto d = destinations(planFor({shot, xmp}, {}, QStringLiteral("2026/Alpen"), {}, elsewhere));
    EXPECT_EQ(d.value(shot.path.string()), QStringLiteral("2025/Wien/fotos/100MSDCF/DSC0009.ARW"));
    EXPECT_EQ(d.value(xmp.path.string()), QStringLiteral("2025/Wien/fotos/100MSDCF/DSC0009.XMP"));
    EXPECT_EQ(ImportPlanner::tripBase(QStringLiteral("2025/Rom/Fotos/100MSDCF")), QStringLiteral("2025/Rom"));
    EXPECT_EQ(ImportPlanner::tripBase(QStringLiteral("fotos")), QString());
    EXPECT_EQ(ImportPlanner::tripBase(QStringLiteral("2025/Rom")), QStringLiteral("2025/Rom"));
}

// A model of a case-insensitive disk: a set of path identities. Applying a
// plan must never hit a taken name, and planning again (with the places
// the copies went to) must give nothing more to do.
TEST_F(ImportPlannerTest, PlansNeverOverwriteOnACaseInsensitiveDisk)
{
    const QStringList names{
        QStringLiteral("DSC0001.ARW"),   QStringLiteral("dsc0001.arw"),    QStringLiteral("DSC0001.JPG"),
        QStringLiteral("Caf\u00E9.JPG"), QStringLiteral("Cafe\u0301.jpg"), QStringLiteral("C0001.MP4"),
        QStringLiteral("C0001M01.XML"),  QStringLiteral("notes.txt"),      QStringLiteral("DSC0001 (2).ARW"),
        QStringLiteral("STRASSE.JPG"),   QStringLiteral("Stra\u00DFe.jpg")};
    const QStringList cardFolders{QStringLiteral("DCIM/100MSDCF"), QStringLiteral("DCIM/101MSDCF"), QString(),
                                  QStringLiteral("MISC")};
    const QStringList libraryFolders{QStringLiteral("2026/Alpen/fotos/100MSDCF"), QStringLiteral("2026/Alpen/videos"),
                                     QStringLiteral("2026/alpen/FOTOS/101msdcf"),
                                     QStringLiteral("2026/Alpen/sonstiges/MISC")};
    std::mt19937 random(7);
    auto pick = [&](qsizetype n) { return qsizetype(random() % quint32(n)); };
    qsizetype numbered = 0;
    for (int round = 0; round < 300; ++round) {
        QList<CardItem> items;
        QSet<RelativePath> cardPaths;
        for (int i = 0, n = int(pick(8)) + 1; i < n; ++i) {
            const QString folder = cardFolders.at(pick(cardFolders.size()));
            const QString name = names.at(pick(names.size()));
            const QString p = folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
            if (cardPaths.contains(path(p)))
                continue;
            cardPaths.insert(path(p));
            const bool other = folder == QStringLiteral("MISC");
            items.push_back(item(p, 100 + pick(3), QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC), other));
        }
        QList<LibraryFile> library;
        QSet<QString> disk;
        for (int i = 0, n = int(pick(6)); i < n; ++i) {
            const QString p =
                libraryFolders.at(pick(libraryFolders.size())) + QLatin1Char('/') + names.at(pick(names.size()));
            const QString identity = RelativePath::identity(p);
            if (disk.contains(identity))
                continue; // a case-insensitive disk holds one of the twins
            disk.insert(identity);
            library.push_back(libraryFile(p, 100 + pick(3)));
        }
        CardSafety::Contents contents;
        for (const CardItem& it : items)
            if (pick(5) == 0)
                contents.insert(it.path, CardSafety::ContentCheck::different);

        const QList<ImportCheckResult> results = ImportCheck::check(items, library, {});
        const ImportPlan plan = ImportPlanner::plan(results, path("2026/Alpen"), contents, library, {});
        QHash<RelativePath, RelativePath> known;
        for (const ImportStep& step : plan.steps) {
            const QString identity = RelativePath::identity(step.destination.string());
            ASSERT_FALSE(disk.contains(identity)) << "overwrites " << step.destination.string().toStdString();
            disk.insert(identity);
            if (step.destination.name() != step.item.path.name())
                ++numbered;
            library.push_back(LibraryFile{step.destination, step.item.size, std::nullopt});
            known.insert(step.item.path, step.destination);
            contents.insert(step.item.path, CardSafety::ContentCheck::identical);
        }
        const QList<ImportCheckResult> again = ImportCheck::check(items, library, known);
        const ImportPlan second = ImportPlanner::plan(again, path("2026/Alpen"), contents, library, {});
        ASSERT_TRUE(second.steps.isEmpty())
            << "round " << round << ": " << second.steps.first().item.path.string().toStdString();
    }
    EXPECT_GT(numbered, 30); // twins and clashes do come up
}
