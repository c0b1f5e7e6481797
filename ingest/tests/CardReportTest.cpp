/*
 * Checks the backup report of a card: which outcome each file gets, which sentences sum the card
 * up, and how the report reads as table, file and JSON. Tests of the outcomes fill an input with
 * session facts and pass it to `CardReport::make`; tests of wording and layout set the rows by
 * hand, so that they do not depend on that step. A row counts as secured when its content was
 * proved equal and a second place is known to hold it, and both the summary and the list of files
 * left on the card build on the rows. Expected texts are German because the report is.
 */
#include "ingest/CardReport.h"
#include "IngestTestSupport.h"

#include "core/GermanFormat.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvast;
using ingesttest::at;
using ingesttest::item;
using ingesttest::path;

// Makes rows and reports without `CardReport::make`, for the tests that look at sentences, order
// and layout alone.
class CardReportTest : public ::testing::Test {
protected:
    // Leaves library path, checksum, check time and both second places unset. Even a row with the
    // outcome copied is therefore not secured until a test sets `inBackup` or `inOneDrive`.
    static CardReport::Row row(const QString& cardPath, CardReport::Outcome outcome, qint64 size = 100)
    {
        CardReport::Row r;
        r.cardPath = cardPath;
        r.size = size;
        r.outcome = outcome;
        return r;
    }
    // Sets no release time, no backup name and no OneDrive comparison, so the text calls such a
    // report not yet free. The fixed creation time makes dates and file names predictable.
    static CardReport report(QList<CardReport::Row> rows)
    {
        CardReport r;
        r.cardName = QStringLiteral("Karte");
        r.cardID = QStringLiteral("UUID");
        r.createdAt = at("2026-03-01T10:00:00Z");
        r.libraryName = QStringLiteral("Bibliothek");
        r.rows = std::move(rows);
        return r;
    }
};

// One file for each of the nine outcomes, with facts that partly contradict each other to show
// which of them wins. The expected list further down follows the order of `results`.
TEST_F(CardReportTest, RowsFromTheSessionFacts)
{
    const CardItem copied = item(QStringLiteral("DCIM/A.ARW"), 10);
    const CardItem compared = item(QStringLiteral("DCIM/B.ARW"), 20);
    const CardItem unchecked = item(QStringLiteral("DCIM/C.ARW"), 30);
    const CardItem different = item(QStringLiteral("DCIM/D.ARW"), 40);
    const CardItem unreadable = item(QStringLiteral("DCIM/E.ARW"), 50);
    CardItem link = ingesttest::blockedItem(QStringLiteral("DCIM/link"));
    CardItem blocked = ingesttest::blockedItem(QStringLiteral("DCIM/pipe"));
    const CardItem clash = item(QStringLiteral("DCIM/F.ARW"));
    const CardItem missing = item(QStringLiteral("DCIM/G.ARW"));
    CardReport::Input input;
    input.card.links = {link.path};
    input.card.skipped = {path(".Trashes")};
    input.identity = CardIdentity::make(QStringLiteral("UUID"), QStringLiteral("Karte\n1"), {});
    input.results = {ImportCheckResult::alreadyThere(copied, path("t/A.ARW")),
                     ImportCheckResult::alreadyThere(compared, path("t/B.ARW")),
                     ImportCheckResult::alreadyThere(unchecked, path("t/C.ARW")),
                     ImportCheckResult::alreadyThere(different, path("t/D.ARW")),
                     ImportCheckResult::alreadyThere(unreadable, path("t/E.ARW")),
                     ImportCheckResult::alreadyThere(link, path("t/link")),
                     ImportCheckResult::missing(blocked),
                     ImportCheckResult::nameClash(clash, path("t/F.ARW")),
                     ImportCheckResult::missing(missing)};
    // C is missing here although it is listed as copied below. Without a content check it must
    // come out as unchecked: being copied in this session is no proof on its own.
    input.contents = {{copied.path, CardSafety::ContentCheck::identical},
                      {compared.path, CardSafety::ContentCheck::identical},
                      {different.path, CardSafety::ContentCheck::different},
                      {unreadable.path, CardSafety::ContentCheck::unreadable}};
    // A and B are both identical; membership in this set is what separates copied from compared.
    input.copied = {copied.path, unchecked.path};
    input.checkedAt = {{copied.path, at("2026-03-01T09:00:00Z")}, {different.path, at("2026-03-01T09:00:00Z")}};
    const Fingerprint fa(10, QStringLiteral("aa"));
    const Fingerprint fb(20, QStringLiteral("bb"));
    input.fingerprints = {
        {path("t/A.ARW"), fa}, {path("t/B.ARW"), fb}, {path("t/D.ARW"), Fingerprint(40, QStringLiteral("dd"))}};
    // The backup is known and holds A alone, so B gets a plain no. `oneDrive` stays unset, which
    // means unknown: its column must be empty rather than no.
    input.backup = QSet<Fingerprint>{fa};
    input.libraryName = QStringLiteral("Bibliothek");
    input.now = at("2026-03-01T10:00:00Z");

    const CardReport r = CardReport::make(input);
    using O = CardReport::Outcome;
    ASSERT_EQ(r.rows.size(), 9);
    QList<O> outcomes;
    for (const auto& x : r.rows)
        outcomes << x.outcome;
    EXPECT_EQ(outcomes,
              (QList<O>{O::copied, O::compared, O::unchecked, O::different, O::unreadable, O::link, O::blocked,
                        O::nameClash, O::missing}));
    // The line feed in the card name is replaced by its visible symbol when the report is made, so
    // a name cannot break the heading into two lines.
    EXPECT_EQ(r.cardName, QStringLiteral("Karte\u240A1"));
    EXPECT_EQ(r.rows.at(0).libraryPath, QStringLiteral("t/A.ARW"));
    EXPECT_EQ(r.rows.at(0).checksum, QStringLiteral("aa"));
    EXPECT_EQ(r.rows.at(0).checkedAt, at("2026-03-01T09:00:00Z"));
    EXPECT_EQ(r.rows.at(0).inBackup, true);
    EXPECT_EQ(r.rows.at(1).inBackup, false);
    EXPECT_FALSE(r.rows.at(0).inOneDrive);
    EXPECT_FALSE(r.hasOneDrive);
    // A file that was found but not compared still shows where it lies. It has no checksum because
    // the input holds no fingerprint for t/C.ARW.
    EXPECT_EQ(r.rows.at(2).libraryPath, QStringLiteral("t/C.ARW"));
    EXPECT_FALSE(r.rows.at(2).checksum);
    // D has a library path, a fingerprint and a check time in the input. None of them may show,
    // since a path or checksum beside a differing file would read as if the picture were kept
    // there.
    EXPECT_FALSE(r.rows.at(3).libraryPath);
    EXPECT_FALSE(r.rows.at(3).checksum);
    EXPECT_FALSE(r.rows.at(3).checkedAt);
    // The link is reported as already there, yet being listed among the card's links outweighs
    // that and its path is left out.
    EXPECT_FALSE(r.rows.at(5).libraryPath);
    EXPECT_EQ(r.skipped, QStringList{QStringLiteral(".Trashes")});
    EXPECT_TRUE(r.rows.at(0).isSecured());
    // B is proved equal to its library file, but that is one place: the backup lacks it and
    // OneDrive is unknown.
    EXPECT_FALSE(r.rows.at(1).isSecured());
    EXPECT_EQ(r.secured().size(), 1);
    // The two blocked entries count with 0 bytes; the last two files have the helper's default of
    // 100. The sum is 350.
    EXPECT_EQ(r.totalBytes(), 10 + 20 + 30 + 40 + 50 + 0 + 0 + 100 + 100);
    EXPECT_EQ(r.id(), QStringLiteral("UUID|1772359200.0"));
    // Blocked, clashing, differing and unreadable files are present too, but one sentence is
    // given, and links come first.
    EXPECT_EQ(r.remainderSentence(),
              QStringLiteral("Eine Verknüpfung bleibt auf der Karte: „DCIM/link“. Quorvel folgt Verknüpfungen nie."));
}

// A card of many files: every row reads the same as it does on a card of
// its own kind of files alone, wherever it lies among the others.
TEST_F(CardReportTest, EveryRowOfALargeCardReadsAsItsOwnFacts)
{
    using O = CardReport::Outcome;
    using C = CardSafety::ContentCheck;
    CardReport::Input input;
    // Both sets are present from the start, even while empty. Each row that was found therefore
    // gets a yes or a no for both places, never an unknown.
    input.backup = QSet<Fingerprint>();
    input.oneDrive = QSet<Fingerprint>();
    input.now = at("2026-03-01T10:00:00Z");
    QList<O> expected;
    // The kind of a file is its index modulo nine, so neighbouring rows always differ in kind. As
    // 700 = 77 * 9 + 7, the last round breaks off after kind 6.
    constexpr int kKinds = 9;
    constexpr int kFiles = 700; // more than two blocks of rows, not a whole number of them
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("DCIM/%1.ARW").arg(i);
        const RelativePath there = path(QStringLiteral("t/%1.ARW").arg(i));
        // Size and digest both carry the index, so no two files share a fingerprint. A row that
        // picked up a neighbour's facts would show a wrong digest.
        const Fingerprint print(1000 + i, QStringLiteral("d%1").arg(i));
        CardItem file = item(name, 1000 + i);
        switch (i % kKinds) {
        case 0: // copied, on the backup
        case 1: // compared, in OneDrive
            input.results.append(ImportCheckResult::alreadyThere(file, there));
            input.contents.insert(file.path, C::identical);
            if (i % kKinds == 0)
                input.copied.insert(file.path);
            // One second earlier for each index, which makes the check times distinct as well.
            // File 10 is of kind 1 and reads 09:59:50.
            input.checkedAt.insert(file.path, input.now.addSecs(-i));
            input.fingerprints.insert(there, print);
            (i % kKinds == 0 ? *input.backup : *input.oneDrive).insert(print);
            expected << (i % kKinds == 0 ? O::copied : O::compared);
            break;
        case 2: // there, not compared, fingerprinted, nowhere else
            input.results.append(ImportCheckResult::alreadyThere(file, there));
            input.fingerprints.insert(there, print);
            expected << O::unchecked;
            break;
        case 3:
        case 4:
            input.results.append(ImportCheckResult::alreadyThere(file, there));
            // These two kinds get a check time and a fingerprint like the proved files, so the
            // test shows that the outcome, not a lack of facts, keeps their columns empty.
            input.contents.insert(file.path, i % kKinds == 3 ? C::different : C::unreadable);
            input.checkedAt.insert(file.path, input.now);
            input.fingerprints.insert(there, print);
            expected << (i % kKinds == 3 ? O::different : O::unreadable);
            break;
        case 5:
            // Replaces the item before its path is used, so that the link list and the result name
            // the same blocked entry.
            file = ingesttest::blockedItem(name);
            input.card.links.append(file.path);
            input.results.append(ImportCheckResult::alreadyThere(file, there));
            expected << O::link;
            break;
        case 6:
            input.results.append(ImportCheckResult::missing(ingesttest::blockedItem(name)));
            expected << O::blocked;
            break;
        case 7:
            input.results.append(ImportCheckResult::nameClash(file, there));
            expected << O::nameClash;
            break;
        default:
            input.results.append(ImportCheckResult::missing(file));
            expected << O::missing;
            break;
        }
    }

    const CardReport r = CardReport::make(input);
    ASSERT_EQ(r.rows.size(), kFiles);
    for (int i = 0; i < kFiles; ++i) {
        SCOPED_TRACE(i);
        const CardReport::Row& row = r.rows.at(i);
        const int kind = i % kKinds;
        // Copied, compared and unchecked files show their library facts; from kind 3 on these
        // columns stay empty. File 9, of kind 0, has t/9.ARW, d9 and a yes for the backup, while
        // file 11, of kind 2, has a path and a digest but no check time.
        const bool found = kind <= 2;
        EXPECT_EQ(row.cardPath, QStringLiteral("DCIM/%1.ARW").arg(i));
        EXPECT_EQ(row.outcome, expected.at(i));
        EXPECT_EQ(row.libraryPath, found ? std::optional(QStringLiteral("t/%1.ARW").arg(i)) : std::nullopt);
        EXPECT_EQ(row.checksum, found ? std::optional(QStringLiteral("d%1").arg(i)) : std::nullopt);
        EXPECT_EQ(row.checkedAt, kind <= 1 ? std::optional(input.now.addSecs(-i)) : std::nullopt);
        EXPECT_EQ(row.inBackup, found ? std::optional(kind == 0) : std::nullopt);
        EXPECT_EQ(row.inOneDrive, found ? std::optional(kind == 1) : std::nullopt);
        EXPECT_EQ(row.isSecured(), kind <= 1);
    }
}

// An empty file needs no second copy: it counts as on the backup and in
// OneDrive wherever those are known, so the summary accounts for it.
TEST_F(CardReportTest, AnEmptyCopiedFileIsSecuredWhereverTheLibraryIsKept)
{
    const CardItem photo = item(QStringLiteral("DCIM/A.JPG"), 10);
    const CardItem empty = item(QStringLiteral("DCIM/leer.JPG"), 0);
    CardReport::Input input;
    input.identity = CardIdentity::make(QStringLiteral("UUID"), QStringLiteral("Karte"), {});
    input.results = {ImportCheckResult::alreadyThere(photo, path("t/A.JPG")),
                     ImportCheckResult::alreadyThere(empty, path("t/leer.JPG"))};
    input.contents = {{photo.path, CardSafety::ContentCheck::identical},
                      {empty.path, CardSafety::ContentCheck::identical}};
    input.copied = {photo.path, empty.path};
    const Fingerprint fa(10, QStringLiteral("aa"));
    // This fingerprint is in neither the backup nor the OneDrive set. The yes expected below can
    // therefore come from the size of 0 alone.
    input.fingerprints = {{path("t/A.JPG"), fa}, {path("t/leer.JPG"), Fingerprint(0, QStringLiteral("00"))}};
    input.backup = QSet<Fingerprint>{fa};
    input.oneDrive = QSet<Fingerprint>{};
    const CardReport r = CardReport::make(input);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows.at(1).inBackup, true);
    EXPECT_EQ(r.rows.at(1).inOneDrive, true);
    // The known but empty OneDrive set still gives a real file a no, so the exception does not
    // reach files with content.
    EXPECT_EQ(r.rows.at(0).inOneDrive, false);
    EXPECT_EQ(r.secured().size(), 2);
    EXPECT_TRUE(r.summary().startsWith(QStringLiteral("Alle 2 Dateien ("))) << r.summary().toStdString();
}

// `visible` replaces characters that would disturb a line or cannot be seen; `cell` does the same
// and also guards the start of the text, where a spreadsheet could take it for a formula.
TEST_F(CardReportTest, VisibleAndCell)
{
    // Control characters get their own symbol, the tab 0x09 becoming U+2409 and the line feed 0x0A
    // U+240A. The two other line breaks, U+0085 and U+2028, share the newline symbol, and marks
    // that turn the writing direction become U+FFFD.
    EXPECT_EQ(CardReport::visible(QStringLiteral("a\nb\tc\u007F\u0085\u2028\u202E\u200F\u061C\u0090")),
              QStringLiteral("a\u240Ab\u2409c\u2421\u2424\u2424\uFFFD\uFFFD\uFFFD\uFFFD"));
    const QString odd = QStringLiteral("x\u0001\u202Ey");
    // A second pass changes nothing, because the replacements are ordinary visible characters.
    // Text that was already made visible may go through again on its way into a cell.
    EXPECT_EQ(CardReport::visible(CardReport::visible(odd)), CardReport::visible(odd));
    EXPECT_EQ(CardReport::visible(QString()), QString());
    EXPECT_EQ(CardReport::visible(QStringLiteral("Café 😀")), QStringLiteral("Café 😀"));
    // Halves of a pair without their partner cannot be shown.
    const QString lone = QString(QChar(0xD83D)) + QStringLiteral("a") + QChar(0xDE00) + QChar(0xDE00);
    EXPECT_EQ(CardReport::visible(lone), QStringLiteral("\uFFFDa\uFFFD\uFFFD"));
    EXPECT_EQ(CardReport::cell(QString(QChar(0xDE00)) + QStringLiteral("=x")), QStringLiteral("\uFFFD=x"));
    EXPECT_EQ(CardReport::cell(QStringLiteral("=SUM(A1)")), QStringLiteral("'=SUM(A1)"));
    // A leading space does not hide the plus sign from the check, and the apostrophe goes in front
    // of the space, so the text itself stays whole.
    EXPECT_EQ(CardReport::cell(QStringLiteral(" +1")), QStringLiteral("' +1"));
    EXPECT_EQ(CardReport::cell(QStringLiteral("\tx")), QStringLiteral("'\u2409x"));
    EXPECT_EQ(CardReport::cell(QStringLiteral("\rx")), QStringLiteral("'\u240Dx"));
    // No apostrophe here: the text begins with the line feed, which turns into a symbol, and the
    // equals sign is no longer in front. A leading tab or carriage return does get one, as above.
    EXPECT_EQ(CardReport::cell(QStringLiteral("\n=x")), QStringLiteral("\u240A=x"));
    // The full-width equals sign counts like the plain one.
    EXPECT_EQ(CardReport::cell(QStringLiteral("\uFF1Dx")), QStringLiteral("'\uFF1Dx"));
    EXPECT_EQ(CardReport::cell(QStringLiteral("@x")), QStringLiteral("'@x"));
    EXPECT_EQ(CardReport::cell(QStringLiteral("DCIM/A.ARW")), QStringLiteral("DCIM/A.ARW"));
    EXPECT_EQ(CardReport::cell(QString()), QString());
}

TEST_F(CardReportTest, OnlyOnCardOrderAndSentences)
{
    using O = CardReport::Outcome;
    // The rows are given out of order on purpose. Links come first, then name clashes, then
    // missing files, and A precedes B inside the last group.
    CardReport r = report({row(QStringLiteral("B"), O::missing), row(QStringLiteral("Z"), O::link),
                           row(QStringLiteral("A"), O::missing), row(QStringLiteral("C"), O::nameClash)});
    QStringList order;
    for (const auto& x : r.onlyOnCard())
        order << x.cardPath;
    EXPECT_EQ(order, (QStringList{QStringLiteral("Z"), QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("B")}));

    EXPECT_EQ(report({}).summary(), QStringLiteral("Auf der Karte liegt nichts, das gesichert werden muss."));
    EXPECT_FALSE(report({}).remainderSentence());

    CardReport::Row secured = row(QStringLiteral("A"), O::copied, 1500000);
    // One known second place is enough. `inBackup` remains unset and does not stand in the way.
    secured.inOneDrive = true;
    EXPECT_EQ(report({secured}).summary(),
              QStringLiteral("Die Datei (") + GermanFormat::bytes(1500000)
                  + QStringLiteral(") liegt geprüft an mindestens zwei Orten."));
    EXPECT_EQ(report({secured, secured}).summary(),
              QStringLiteral("Alle 2 Dateien (") + GermanFormat::bytes(3000000)
                  + QStringLiteral(") liegen geprüft an mindestens zwei Orten."));
    // Compared but without a second place: the file is not secured, yet it does lie in the
    // library, so the sentence about files left on the card is absent. The missing file in the
    // next check gets it.
    EXPECT_EQ(report({row(QStringLiteral("A"), O::compared)}).summary(),
              QStringLiteral("Die Datei liegt noch nicht geprüft an zwei Orten."));
    EXPECT_EQ(report({row(QStringLiteral("A"), O::missing)}).summary(),
              QStringLiteral("Die Datei liegt noch nicht geprüft an zwei Orten. Eine liegt nur auf der Karte."));
    EXPECT_EQ(report({secured, row(QStringLiteral("B"), O::missing), row(QStringLiteral("C"), O::missing)}).summary(),
              QStringLiteral("Eine von 3 Dateien liegt geprüft an zwei Orten. 2 liegen nur auf der Karte."));
    // Rows are counted one by one even if they are equal, and unchecked files are not called left
    // on the card.
    QList<CardReport::Row> five(5, row(QStringLiteral("A"), O::unchecked));
    EXPECT_EQ(report(five).summary(), QStringLiteral("Noch keine von 5 Dateien liegt geprüft an zwei Orten."));
    // Large enough for the German thousands point, and with a single file left over, so the second
    // sentence must switch to the singular.
    QList<CardReport::Row> many(1234, secured);
    many << row(QStringLiteral("X"), O::missing);
    EXPECT_EQ(report(many).summary(),
              QStringLiteral("1.234 von 1.235 Dateien liegen geprüft an zwei Orten. Eine liegt nur auf der Karte."));

    // `sentence` is empty where the rows give no reason to name one. A missing file is such a
    // case, since the summary already speaks of it.
    struct Case {
        QList<CardReport::Row> rows;
        std::optional<QString> sentence;
    };
    // Where one entry stands as example for several, it is the first by path and not by row: b and
    // a give „a“, q and p give „p“. Singular and plural are checked apart because they are worded
    // differently, and names are made visible before they are quoted.
    const QList<Case> cases = {
        {{row(QStringLiteral("b"), O::link), row(QStringLiteral("a"), O::link), row(QStringLiteral("c"), O::nameClash)},
         QStringLiteral("2 Verknüpfungen bleiben auf der Karte, z. B. „a“. Quorvel folgt Verknüpfungen nie.")},
        {{row(QStringLiteral("p\n"), O::blocked)},
         QStringLiteral("„p\u240A“ ließ sich nicht lesen und bleibt auf der Karte.")},
        {{row(QStringLiteral("q"), O::blocked), row(QStringLiteral("p"), O::blocked)},
         QStringLiteral("2 Einträge ließen sich nicht lesen und bleiben auf der Karte, z. B. „p“.")},
        {{row(QStringLiteral("c"), O::nameClash)},
         QStringLiteral("Eine Datei heißt wie eine andere Aufnahme in der Bibliothek und bleibt auf der Karte.")},
        {{row(QStringLiteral("c"), O::nameClash), row(QStringLiteral("d"), O::nameClash)},
         QStringLiteral("2 Dateien heißen wie andere Aufnahmen in der Bibliothek und bleiben auf der Karte.")},
        {{row(QStringLiteral("d"), O::different)},
         QStringLiteral("Eine Datei in der Bibliothek weicht von der Karte ab.")},
        {{row(QStringLiteral("d"), O::different), row(QStringLiteral("e"), O::different)},
         QStringLiteral("2 Dateien in der Bibliothek weichen von der Karte ab.")},
        {{row(QStringLiteral("e"), O::unreadable)},
         QStringLiteral("Eine Datei ließ sich nicht mit der Karte vergleichen.")},
        {{row(QStringLiteral("e"), O::unreadable), row(QStringLiteral("f"), O::unreadable)},
         QStringLiteral("2 Dateien ließen sich nicht mit der Karte vergleichen.")},
        {{row(QStringLiteral("m"), O::missing)}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report(c.rows).remainderSentence(), c.sentence);
}

// Pins the sort key for paths: composed form first, then comparison by whole code points. By raw
// units "e" plus accent would come before "f"; after composing it counts as U+00E9 and comes
// behind it, and then "a" before "x" decides between the two accented names.
TEST_F(CardReportTest, OnlyOnCardOrderFollowsComposedScalars)
{
    using O = CardReport::Outcome;
    // Composed and decomposed accents sort alike; a character beyond the
    // basic plane sorts after U+FFFD although its UTF-16 units are smaller.
    const QStringList expected = {QStringLiteral("f"), QStringLiteral("\u00E9a"), QStringLiteral("e\u0301x"),
                                  QStringLiteral("\uFFFD"), QStringLiteral("\U0001F600")};
    // Once already in order and once mixed, so that a list left as it was given cannot pass both
    // rounds.
    for (const QStringList& given :
         {expected, QStringList{expected[4], expected[2], expected[3], expected[0], expected[1]}}) {
        QList<CardReport::Row> rows;
        for (const QString& p : given)
            rows << row(p, O::missing);
        // Given last but expected first, because the outcome is compared before the path.
        rows << row(QStringLiteral("z"), O::link);
        QStringList order;
        for (const auto& x : report(rows).onlyOnCard())
            order << x.cardPath;
        EXPECT_EQ(order, QStringList{QStringLiteral("z")} + expected);
        const QStringList lines = report(rows).text(QTimeZone::utc()).split(QLatin1Char('\n'));
        const qsizetype first = lines.indexOf(QStringLiteral("Nur auf der Karte (6):"));
        ASSERT_GE(first, 0);
        // The link takes the first line below the heading, so the five missing files fill the
        // lines from first + 2 to first + 6, in the same order as `onlyOnCard` gives them.
        EXPECT_EQ(lines.at(first + 2).section(QLatin1Char('\t'), 0, 0), expected[0]);
        EXPECT_EQ(lines.at(first + 6).section(QLatin1Char('\t'), 0, 0), expected[4]);
    }
}

// Takes names through the full table and back from UTF-8, to show that accents and emoji survive
// and that replaced characters still leave one row per file.
TEST_F(CardReportTest, TableCellsOfEveryScriptAsUtf8)
{
    using O = CardReport::Outcome;
    struct Case {
        QString path;
        QString cell;
    };
    const QList<Case> cases = {
        {QStringLiteral("DCIM/A.ARW"), QStringLiteral("DCIM/A.ARW")},
        {QStringLiteral("Reise/Caf\u00E9 \U0001F600.jpg"), QStringLiteral("Reise/Caf\u00E9 \U0001F600.jpg")},
        {QStringLiteral("a\u0001b\u202Ec"), QStringLiteral("a\u2401b\uFFFDc")},
        {QStringLiteral("\u00DF=1"), QStringLiteral("\u00DF=1")},
        {QStringLiteral("+\u00FC"), QStringLiteral("'+\u00FC")},
        {QString(QChar(0xD83D)) + QStringLiteral("x"), QStringLiteral("\uFFFDx")},
    };
    QList<CardReport::Row> rows;
    for (const Case& c : cases) {
        CardReport::Row r = row(c.path, O::compared, 7);
        // The prefix moves a leading plus sign away from the start, so the card column shows an
        // apostrophe for "+ü" where the library column has none.
        r.libraryPath = QStringLiteral("2026/") + c.path;
        r.checksum = QStringLiteral("cc");
        rows << r;
    }
    const CardReport r = report(rows);
    const QByteArray bytes = r.textUtf8(QTimeZone::utc());
    // `textUtf8` must give exactly the bytes of the text form, also for characters of several
    // bytes and for half a surrogate pair.
    EXPECT_EQ(bytes, r.text(QTimeZone::utc()).toUtf8());
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    const qsizetype header = lines.indexOf(QStringLiteral("Datei auf der Karte\tGr\u00F6\u00DFe (Bytes)\t"
                                                          "Pr\u00FCfsumme (QuickXorHash)\tGepr\u00FCft\tErgebnis\t"
                                                          "In der Bibliothek\tBackup\tOneDrive"));
    ASSERT_GE(header, 0);
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QStringList cells = lines.at(header + 1 + i).split(QLatin1Char('\t'));
        // Eight columns, whatever the name holds: a raw tab or line break that got through would
        // change this count.
        ASSERT_EQ(cells.size(), 8) << i;
        EXPECT_EQ(cells.at(0), cases.at(i).cell) << i;
        EXPECT_EQ(cells.at(1), QStringLiteral("7"));
        EXPECT_EQ(cells.at(4), QStringLiteral("lag schon da, Inhalt gleich"));
        EXPECT_EQ(cells.at(5), CardReport::cell(QStringLiteral("2026/") + cases.at(i).path)) << i;
    }
    // The rows are the last part of this text. Splitting behind the closing line feed leaves one
    // empty string, so nothing follows the table.
    EXPECT_EQ(lines.at(header + 1 + cases.size()), QString());
    // Backup and OneDrive are unknown for the last row, and their two empty cells are still marked
    // by their tabs.
    EXPECT_TRUE(bytes.endsWith("\t\t\n"));
}

// Each cell of the table reads as `cell` makes it, whatever the text holds.
TEST_F(CardReportTest, TableCellsReadAsTheirCells)
{
    using O = CardReport::Outcome;
    const QStringList texts = {QStringLiteral("DCIM/A.ARW"),
                               QStringLiteral("DCIM/a\tb.ARW"),
                               QStringLiteral("DCIM/a\u007Fb.ARW"),
                               QStringLiteral("DCIM/a\x01.ARW"),
                               QStringLiteral(" +1.ARW"),
                               QStringLiteral("+1.ARW"),
                               QStringLiteral("@a"),
                               QStringLiteral("DCIM/\u00FC.ARW"),
                               QStringLiteral("DCIM/\u202E.ARW"),
                               QStringLiteral("~a")};
    QList<CardReport::Row> rows;
    for (const QString& text : texts) {
        // The same text goes into the three columns that hold free text, so each of them is shown
        // to pass through `cell`.
        CardReport::Row r = row(text, O::compared, 1);
        r.libraryPath = text;
        r.checksum = text;
        rows.append(r);
    }
    const QStringList lines = report(rows).text(QTimeZone::utc()).split(QLatin1Char('\n'));
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QString cell = CardReport::cell(text);
        // The empty place between the two tabs is the check time and the two closing tabs stand
        // for backup and OneDrive, all unset. Comparing the whole line also proves that no text
        // adds or swallows a column.
        EXPECT_TRUE(lines.contains(cell + QStringLiteral("\t1\t") + cell + QStringLiteral("\t\t")
                                   + cardreport::label(O::compared) + QLatin1Char('\t') + cell
                                   + QStringLiteral("\t\t")));
    }
    // Spells out two results, since the loop above compares with `cell` itself and would follow it
    // into a change.
    EXPECT_EQ(CardReport::cell(texts.at(1)), QStringLiteral("DCIM/a\u2409b.ARW"));
    EXPECT_EQ(CardReport::cell(texts.at(4)), QStringLiteral("' +1.ARW"));
}

// Follows one report from its heading to the saved file. The checks go by line number, so a line
// added near the top moves the numbers below it.
TEST_F(CardReportTest, TextFileAndName)
{
    using O = CardReport::Outcome;
    const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
    CardReport::Row good = row(QStringLiteral("DCIM/A.ARW"), O::copied, 10);
    good.libraryPath = QStringLiteral("=t/A.ARW");
    good.checksum = QStringLiteral("aa");
    good.checkedAt = at("2026-03-01T09:00:00Z");
    good.inBackup = true;
    good.inOneDrive = false;
    // The minus sign of the name needs an apostrophe, while the negative size is a number and
    // stays as it is.
    CardReport r = report({good, row(QStringLiteral("-neg"), O::missing, -5)});
    r.skipped = {QStringLiteral(".Trashes")};
    const QString text = r.text(berlin);
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    EXPECT_EQ(lines.at(0), QStringLiteral("Quorvel · Sicherungsbericht · Karte „Karte“"));
    // Created at 10:00 UTC. Berlin is one hour ahead on this day, and all times in the text follow
    // the zone handed in.
    EXPECT_EQ(lines.at(1), QStringLiteral("Erstellt: 01.03.2026, 11:00"));
    EXPECT_EQ(lines.at(2), QStringLiteral("Die Karte ist noch nicht frei."));
    EXPECT_EQ(lines.at(3), r.summary());
    // These two lines depend on `backupName` and `hasOneDrive`, not on the rows. The row of A.ARW
    // says yes for the backup all the same, because its cell comes from `inBackup`.
    EXPECT_EQ(lines.at(6), QStringLiteral("Backup: nicht eingerichtet"));
    EXPECT_EQ(lines.at(7), QStringLiteral("OneDrive: nicht verglichen"));
    EXPECT_EQ(lines.at(9), CardReport::method());
    EXPECT_EQ(lines.at(12), QStringLiteral("Nur auf der Karte (1):"));
    EXPECT_EQ(lines.at(13), QStringLiteral("'-neg\tnoch nicht gesichert"));
    EXPECT_EQ(lines.at(15),
              QStringLiteral("Datei auf der Karte\tGröße (Bytes)\tPrüfsumme (QuickXorHash)\tGeprüft\tErgebnis\t"
                             "In der Bibliothek\tBackup\tOneDrive"));
    EXPECT_EQ(lines.at(16),
              QStringLiteral("DCIM/A.ARW\t10\taa\t01.03.2026, 10:00\tkopiert und geprüft\t'=t/A.ARW\tja\tnein"));
    EXPECT_EQ(lines.at(17), QStringLiteral("'-neg\t-5\t\t\tnoch nicht gesichert\t\t\t"));
    EXPECT_EQ(lines.at(19), QStringLiteral("Nicht gesichert, weil Verwaltungsdateien von Kamera oder Computer (1):"));
    EXPECT_EQ(lines.at(20), QStringLiteral(".Trashes"));

    // Times of one second are written alike; the next minute and another
    // zone are not.
    CardReport::Row early = good;
    early.checkedAt = at("2026-03-01T09:00:00.200Z");
    CardReport::Row late = good;
    late.checkedAt = at("2026-03-01T09:00:00.900Z");
    CardReport::Row next = good;
    next.checkedAt = at("2026-03-01T09:01:00Z");
    const CardReport timed = report({early, late, next});
    // Returns the fourth column of the last three rows, for the zone given.
    const auto checkedColumn = [&](const QTimeZone& zone) {
        QStringList times;
        const QStringList all = timed.text(zone).split(QLatin1Char('\n'));
        // The text ends with a line feed, so the last piece of the split is empty. The three rows
        // sit just before it, from size - 4 to size - 2, as long as no section on skipped files
        // follows the table.
        for (qsizetype i = all.size() - 4; i < all.size() - 1; ++i)
            times << all.at(i).section(QLatin1Char('\t'), 3, 3);
        return times;
    };
    EXPECT_EQ(checkedColumn(berlin),
              (QStringList{QStringLiteral("01.03.2026, 10:00"), QStringLiteral("01.03.2026, 10:00"),
                           QStringLiteral("01.03.2026, 10:01")}));
    EXPECT_EQ(checkedColumn(QTimeZone(QByteArrayLiteral("UTC"))).constFirst(), QStringLiteral("01.03.2026, 09:00"));

    const QString empty = report({}).text(berlin);
    EXPECT_FALSE(empty.contains(QStringLiteral("Nur auf der Karte (")));
    // Without rows the table keeps its heading, whose last column ends the text, while the section
    // on files left on the card disappears with its title.
    EXPECT_TRUE(empty.endsWith(QStringLiteral("OneDrive\n")));

    // Changes the same report for the state after a release. The time of release takes over the
    // third line, and the two lines on backup and OneDrive follow their fields.
    r.releasedAt = at("2026-03-01T10:30:00Z");
    r.backupName = QStringLiteral("Backup-SSD");
    r.hasOneDrive = true;
    const QStringList freed = r.text(berlin).split(QLatin1Char('\n'));
    EXPECT_EQ(freed.at(2), QStringLiteral("Die Karte ist frei seit 01.03.2026, 11:30."));
    EXPECT_EQ(freed.at(6), QStringLiteral("Backup: Backup-SSD"));
    EXPECT_EQ(freed.at(7), QStringLiteral("OneDrive: verglichen"));

    // Slash and colon have no place in a file name and become hyphens, so "A/B:C" turns into
    // "A-B-C".
    r.cardName = QStringLiteral("A/B:C");
    // 23:30 UTC is 00:30 on the next day in Berlin. The date in the file name depends on the zone
    // just as the times in the text do.
    r.createdAt = at("2026-03-01T23:30:00Z");
    EXPECT_EQ(r.fileName(QTimeZone(QByteArrayLiteral("UTC"))),
              QStringLiteral("Sicherungsbericht A-B-C 2026-03-01.txt"));
    EXPECT_EQ(r.fileName(berlin), QStringLiteral("Sicherungsbericht A-B-C 2026-03-02.txt"));

    QTemporaryDir dir;
    // Zero means success. The second call meets the file the first one left and has to succeed as
    // well.
    ASSERT_EQ(r.save(dir.path(), berlin), 0);
    ASSERT_EQ(r.save(dir.path(), berlin), 0); // the program's own file: replaced
    QFile saved(dir.filePath(r.fileName(berlin)));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Reads the file back in full, so that leftovers or a cut end from saving twice would show.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), r.text(berlin));
}

TEST_F(CardReportTest, JsonRoundTripAndRefusals)
{
    const auto dates = json::DateCoding::iso8601();
    CardReport r = report({row(QStringLiteral("a"), CardReport::Outcome::missing)});
    const Json j = r.toJson(dates);
    // Unset values are left out instead of being written as null, in the report and in its rows.
    EXPECT_FALSE(j.contains("releasedAt"));
    EXPECT_FALSE(j.contains("backupName"));
    EXPECT_FALSE(j["rows"][0].contains("inBackup"));
    EXPECT_FALSE(j["rows"][0].contains("inOneDrive"));
    EXPECT_EQ(CardReport::fromJson(j, dates), r);
    r.releasedAt = at("2026-03-01T11:00:00Z");
    // A known no must come back as a no: if false were dropped like an unset value, the row would
    // read as unknown afterwards.
    r.rows[0].inBackup = false;
    EXPECT_EQ(CardReport::fromJson(r.toJson(dates), dates), r);
    Json bad = j;
    // An outcome outside the known names is refused, not mapped to a default, and so is a report
    // without a card id.
    bad["rows"][0]["outcome"] = "lost";
    EXPECT_THROW(CardReport::fromJson(bad, dates), DecodingError);
    Json missing = j;
    missing.erase("cardID");
    EXPECT_THROW(CardReport::fromJson(missing, dates), DecodingError);
    EXPECT_EQ(cardreport::outcomeFromString(QStringLiteral("nameClash")), CardReport::Outcome::nameClash);
    EXPECT_EQ(cardreport::label(CardReport::Outcome::unreadable), QStringLiteral("ließ sich nicht vergleichen"));
}

// The scan normally blocks one of two such names. Here both arrive as found and identical, and
// `CardReport::make` has to notice the pair by itself and mark both rows.
TEST_F(CardReportTest, TwoSpellingsThatBothCameThroughAreNameClashes)
{
    // "é.JPG" composed and decomposed; a path given twice in one spelling is
    // one file, not a clash.
    const QString composed = QStringLiteral("DCIM/") + QChar(0x00E9) + QStringLiteral(".JPG");
    // Different bytes but the same text on the screen, so a reader of the report could not tell
    // the two rows apart.
    const QString decomposed = QStringLiteral("DCIM/e") + QChar(0x0301) + QStringLiteral(".JPG");
    struct Case {
        const char* name;
        QStringList cardPaths;
        QList<CardReport::Outcome> outcomes;
    };
    // Both orders must give the same answer, so the first spelling met gets no advantage. The
    // counterexamples show what is no clash: one spelling alone, the same path twice, and names
    // that differ in upper and lower case.
    const QList<Case> cases = {
        {"composed, then decomposed",
         {composed, decomposed},
         {CardReport::Outcome::nameClash, CardReport::Outcome::nameClash}},
        {"decomposed, then composed",
         {decomposed, composed},
         {CardReport::Outcome::nameClash, CardReport::Outcome::nameClash}},
        {"decomposed alone", {decomposed}, {CardReport::Outcome::compared}},
        {"composed twice", {composed, composed}, {CardReport::Outcome::compared, CardReport::Outcome::compared}},
        {"plain names",
         {QStringLiteral("DCIM/A.JPG"), QStringLiteral("DCIM/a.JPG")},
         {CardReport::Outcome::compared, CardReport::Outcome::compared}},
    };
    for (const Case& c : cases) {
        CardReport::Input input;
        input.identity = CardIdentity::make(QStringLiteral("UUID"), QStringLiteral("Karte"), {});
        input.libraryName = QStringLiteral("Bibliothek");
        input.now = at("2026-03-01T10:00:00Z");
        for (const QString& cardPath : c.cardPaths) {
            const CardItem file = item(cardPath, 10);
            // Each spelling gets a library path of its own and an identical check below. Without
            // the clash each row would read as compared, since `copied` stays empty.
            input.results.append(ImportCheckResult::alreadyThere(file, path(QStringLiteral("t/") + cardPath)));
            input.contents.insert(file.path, CardSafety::ContentCheck::identical);
        }
        const CardReport made = CardReport::make(input);
        ASSERT_EQ(made.rows.size(), c.outcomes.size()) << c.name;
        for (qsizetype i = 0; i < c.outcomes.size(); ++i)
            EXPECT_EQ(made.rows[i].outcome, c.outcomes[i]) << c.name << ", row " << i;
    }
}
