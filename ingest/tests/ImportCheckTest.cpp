#include "ingest/ImportCheck.h"
#include "IngestTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvast;
using ingesttest::item;
using ingesttest::libraryFile;
using ingesttest::path;

TEST(ImportCheckTest, NameAndSizeDecide)
{
    const CardItem card = item(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW"), 1000);
    const QString lib = QStringLiteral("2025/Rom/fotos/100MSDCF/dsc0001.arw");
    EXPECT_EQ(ImportCheck::check({card}, {libraryFile(lib, 1000)}, {}),
              QList{ImportCheckResult::alreadyThere(card, path(lib))});
    EXPECT_EQ(ImportCheck::check({card}, {libraryFile(lib, 999)}, {}),
              QList{ImportCheckResult::nameClash(card, path(lib))});
    const QString second = QStringLiteral("2026/x/DSC0001.ARW");
    EXPECT_EQ(ImportCheck::check({card}, {libraryFile(lib, 999), libraryFile(second, 1000)}, {}),
              QList{ImportCheckResult::alreadyThere(card, path(second))});
    EXPECT_EQ(ImportCheck::check({card}, {}, {}), QList{ImportCheckResult::missing(card)});
}

TEST(ImportCheckTest, NumberedCopiesAreCandidatesAndKnownPlacesWin)
{
    const CardItem card = item(QStringLiteral("DCIM/100MSDCF/DSC0001.ARW"), 1000);
    const QString numbered = QStringLiteral("2026/Alpen/fotos/100MSDCF/DSC0001 (2).ARW");
    const QList<LibraryFile> library{libraryFile(numbered, 1000), libraryFile(QStringLiteral("a/dsc0001.arw"), 1000),
                                     libraryFile(QStringLiteral("b/DSC0001.ARW"), 5)};
    EXPECT_EQ(ImportCheck::check({card}, {library.first()}, {}), QList{ImportCheckResult::missing(card)});
    EXPECT_EQ(ImportCheck::candidates(card, library), (QList<RelativePath>{path("a/dsc0001.arw"), path(numbered)}));
    const QHash<RelativePath, RelativePath> known{{card.path, path(numbered)}};
    EXPECT_EQ(ImportCheck::check({card}, library, known), QList{ImportCheckResult::alreadyThere(card, path(numbered))});
    // A known place whose file changed size is passed over.
    const QHash<RelativePath, RelativePath> stale{{card.path, path("b/DSC0001.ARW")}};
    EXPECT_EQ(ImportCheck::check({card}, library, stale),
              QList{ImportCheckResult::alreadyThere(card, path("a/dsc0001.arw"))});
}

// Matched by name and size alone, one library file is the copy of one
// card file only: two card files of one name never both count as "in the
// library" through the one copy.
TEST(ImportCheckTest, OneLibraryFileStandsForOneCardFileOnly)
{
    struct Case {
        const char* name;
        QStringList card;
        QStringList library;
        QHash<QString, QString> known;
        QStringList expected; // per card file: the library path, or "" for missing
    };
    const QString upper = QStringLiteral("DCIM/100TEST/A.JPG");
    const QString lower = QStringLiteral("DCIM/100TEST/a.JPG");
    const QString first = QStringLiteral("DCIM/100TEST/IMG_0001.JPG");
    const QString second = QStringLiteral("DCIM/101TEST/IMG_0001.JPG");
    const QString copy = QStringLiteral("2025/Reise/fotos/A.JPG");
    const QString imgCopy = QStringLiteral("2025/Reise/fotos/100TEST/IMG_0001.JPG");
    const QString imgOther = QStringLiteral("2025/Reise/fotos/101TEST/IMG_0001.JPG");
    const Case cases[] = {
        {"case twins, one copied", {upper, lower}, {copy}, {}, {copy, QString()}},
        {"case twins, the copied one listed last", {lower, upper}, {copy}, {}, {QString(), copy}},
        {"one name in two card folders, one copy", {first, second}, {imgCopy}, {}, {imgCopy, QString()}},
        {"one name in two card folders, both copied", {first, second}, {imgCopy, imgOther}, {}, {imgCopy, imgOther}},
        {"the copy this import proved belongs to its own file",
         {first, second},
         {imgCopy},
         {{second, imgCopy}},
         {QString(), imgCopy}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<CardItem> items;
        for (const QString& p : c.card)
            items.append(item(p, 100));
        QList<LibraryFile> library;
        for (const QString& p : c.library)
            library.append(libraryFile(p, 100));
        QHash<RelativePath, RelativePath> known;
        for (auto it = c.known.cbegin(); it != c.known.cend(); ++it)
            known.insert(path(it.key()), path(it.value()));
        QList<ImportCheckResult> expected;
        for (qsizetype i = 0; i < items.size(); ++i)
            expected.append(c.expected.at(i).isEmpty()
                                ? ImportCheckResult::missing(items.at(i))
                                : ImportCheckResult::alreadyThere(items.at(i), path(c.expected.at(i))));
        const QList<ImportCheckResult> results = ImportCheck::check(items, library, known);
        EXPECT_EQ(results, expected);
        EXPECT_EQ(ImportCheck::Summary(results).alreadyThere, c.library.size());
    }
}

TEST(ImportCheckTest, BlockedItemsAreAlwaysMissing)
{
    CardItem card = ingesttest::blockedItem(QStringLiteral("DCIM/DSC0001.ARW"));
    card.size = 100;
    EXPECT_EQ(ImportCheck::check({card}, {libraryFile(QStringLiteral("x/DSC0001.ARW"), 100)}, {}),
              QList{ImportCheckResult::missing(card)});
}

TEST(ImportCheckTest, OtherFilesMatchBelowSonstiges)
{
    const CardItem notes = item(QStringLiteral("MISC2/notes.txt"), 10, std::nullopt, true);
    const CardItem rootNotes = item(QStringLiteral("notes.txt"), 10, std::nullopt, true);
    const QString inOther = QStringLiteral("2026/Alpen/Sonstiges/misc2/notes.txt");
    EXPECT_EQ(ImportCheck::check({notes}, {libraryFile(inOther, 10)}, {}),
              QList{ImportCheckResult::alreadyThere(notes, path(inOther))});
    EXPECT_EQ(ImportCheck::check({notes}, {libraryFile(QStringLiteral("2026/Alpen/notes.txt"), 10)}, {}),
              QList{ImportCheckResult::missing(notes)});
    EXPECT_EQ(ImportCheck::check({notes}, {libraryFile(inOther, 11)}, {}), QList{ImportCheckResult::missing(notes)});
    const QString numbered = QStringLiteral("T/sonstiges/MISC2/notes (2).txt");
    EXPECT_EQ(ImportCheck::check({notes}, {libraryFile(numbered, 10)}, {}),
              QList{ImportCheckResult::alreadyThere(notes, path(numbered))});
    const QString atRoot = QStringLiteral("2026/Alpen/sonstiges/notes.txt");
    EXPECT_EQ(ImportCheck::check({rootNotes}, {libraryFile(atRoot, 10)}, {}),
              QList{ImportCheckResult::alreadyThere(rootNotes, path(atRoot))});
}

TEST(ImportCheckTest, SummaryCountsByCase)
{
    const CardItem a = item(QStringLiteral("A.JPG"));
    EXPECT_EQ(ImportCheck::Summary(QList<ImportCheckResult>{}), ImportCheck::Summary(0, 0, 0));
    const QList<ImportCheckResult> results{ImportCheckResult::missing(a), ImportCheckResult::missing(a),
                                           ImportCheckResult::alreadyThere(a, path("x/A.JPG")),
                                           ImportCheckResult::nameClash(a, path("y/A.JPG"))};
    EXPECT_EQ(ImportCheck::Summary(results), ImportCheck::Summary(1, 2, 1));
}

TEST(ImportCheckTest, IdentitiesFoldCaseAndComposition)
{
    EXPECT_EQ(ImportCheck::nameIdentity(QStringLiteral("DSC0001.ARW")), QStringLiteral("dsc0001.arw"));
    EXPECT_EQ(ImportCheck::nameIdentity(QStringLiteral("Stra\u00DFe.JPG")), QStringLiteral("strasse.jpg"));
    EXPECT_EQ(ImportCheck::nameIdentity(QStringLiteral("Cafe\u0301.jpg")),
              ImportCheck::nameIdentity(QStringLiteral("CAF\u00C9.JPG")));
    EXPECT_EQ(ImportCheck::clashFreeForm(QStringLiteral("dsc0001 (2).arw")), QStringLiteral("dsc0001.arw"));
    EXPECT_EQ(ImportCheck::clashFreeForm(QStringLiteral("readme (12)")), QStringLiteral("readme"));
    EXPECT_FALSE(ImportCheck::clashFreeForm(QStringLiteral("dsc0001.arw")));
    EXPECT_FALSE(ImportCheck::clashFreeForm(QStringLiteral("a (2).tar.gz")));
}

TEST(ImportCheckTest, NameFilterNeverRefusesAPossibleMatch)
{
    const ImportCheck::NameFilter filter({QStringLiteral("dsc0001.arw"), QStringLiteral("strasse.jpg")});
    EXPECT_TRUE(filter.mightMatch(u"DSC0001.ARW"));
    EXPECT_TRUE(filter.mightMatch(u"dsc0001.Arw"));
    EXPECT_TRUE(filter.mightMatch(u"DSC0001 (2).ARW"));
    EXPECT_TRUE(filter.mightMatch(u"Stra\u00DFe.JPG"));
    EXPECT_TRUE(filter.mightMatch(u"STRASSE.JPG"));
    EXPECT_FALSE(filter.mightMatch(u"DSC0002.ARW"));
}
