// The backup report of a card: built by the model from the session, the
// protection's inventories and the release book; the sheet offscreen (its
// header, callout, table lines with their marks, colours and accessible
// names, the management-file note; saved as PNG under the build folder);
// saving through an injected save dialog into real temporary folders.

#include "Quorvel/Cards/CardReportView.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/PosixError.h"
#include "platform/Posix.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "testsupport/TestPaths.h"
#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_cardreportviewtest {

using kelvast::CardReport;
using Outcome = kelvast::CardReport::Outcome;

// Dereferences what make returns without a check, so the text passed in must be a valid relative
// path. A bad literal shows up as a broken test setup and not as a readable failure.
kelvast::RelativePath reportPath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

// Builds a card photo with a path, kind and size. The name goes below DCIM/100CANON/, so the card
// path of IMG_1.JPG differs from its library path 2026/Reise/IMG_1.JPG and the tests can tell the
// two keys apart.
kelvast::CardItem reportItem(const QString& name, qint64 size)
{
    kelvast::CardItem item;
    item.path = reportPath(QStringLiteral("DCIM/100CANON/") + name);
    item.kind = kelvast::MediaKind::photo;
    item.size = size;
    return item;
}

/// A session whose comparison, copies and check dates the test sets.
class ReportSession : public CardSession {
public:
    using CardSession::CardSession;
    // The keys differ between the arguments: `copied` and `checked` go by the path on the card,
    // `prints` by the path in the library. Swapping them compiles, since both are relative paths,
    // but the report would then find neither checksum nor check date.
    void arrange(const QList<kelvast::ImportCheckResult>& results, const QSet<kelvast::RelativePath>& copied,
                 const QHash<kelvast::RelativePath, kelvast::Fingerprint>& prints,
                 const QHash<kelvast::RelativePath, QDateTime>& checked)
    {
        // Stopped first, so that no comparison still at work competes with the results set next.
        // The results go through the setter, while the other three facts are written straight into
        // the members of the base class.
        stopComparison();
        setResults(results);
        m_copiedVerified = copied;
        m_copiedFingerprints = prints;
        m_checkedAt = checked;
    }
};

// Reads ISO text, where a trailing Z means UTC. The expected texts in Berlin time are therefore
// one hour later on these March dates: 08:05Z is shown as 09:05. Text that can't be parsed gives
// an invalid date and no error.
QDateTime reportTime(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

// Sets what a row has in every outcome. The library path, checksum, check date and the two place
// answers are left as the row type starts them, so a test states just the ones it is about.
CardReport::Row reportRow(const QString& path, Outcome outcome)
{
    CardReport::Row row;
    row.cardPath = path;
    // Counted in decimal units this is 1,5 MB, the text the table test expects for its rows.
    row.size = 1500000;
    row.outcome = outcome;
    return row;
}

/// A report of the given rows; `backup` sets a backup folder.
CardReport sheetReport(QList<CardReport::Row> rows, bool backup = true, bool oneDrive = true)
{
    // Builds everything except the rows from fixed values, so file names and header texts can be
    // written out literally in the tests. Release date and skipped files are not set here; tests
    // that need them add them to the returned report.
    CardReport report;
    report.cardName = QStringLiteral("Island 2026");
    report.cardID = QStringLiteral("uuid-1");
    report.createdAt = reportTime("2026-03-02T09:15:00Z");
    report.libraryName = QStringLiteral("Dieser Rechner \u00B7 Bibliothek");
    // A report without a backup folder is told by the unset name, not by an empty string.
    if (backup)
        report.backupName = QStringLiteral("Backup-SSD \u00B7 Fotos");
    report.hasOneDrive = oneDrive;
    // The list was taken by value, so it can be moved on, which spares a second copy of the 60000
    // rows of the large-card test.
    report.rows = std::move(rows);
    return report;
}

// A fixed zone keeps the expected times independent of the machine that runs the tests. The zone
// is looked up by its name, so the system's time zone data must know it.
QTimeZone berlinZone()
{
    return QTimeZone(QByteArrayLiteral("Europe/Berlin"));
}

/// The sheet with a scripted save dialog: each call answers the next path.
struct ScriptedSheet {
    // The dialog callback captures `this`, so a ScriptedSheet has to stay where it was built:
    // after a copy or move the view would go on writing into the old object's lists.
    explicit ScriptedSheet(CardReport report)
    {
        CardReportView::Environment environment;
        environment.timeZone = [] { return berlinZone(); };
        environment.choosePath = [this](QWidget*, const QString& title,
                                        const QString& proposed) -> std::optional<QString> {
            // Title and proposal are recorded before the answer is chosen, so a cancelled dialog
            // leaves its trace in both lists too.
            titles << title;
            proposals << proposed;
            // A script that has run out answers like a cancelled dialog. Without this check
            // takeFirst would be called on an empty list, which Qt does not allow.
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        };
        view = std::make_unique<CardReportView>(std::move(report), nullptr, std::move(environment));
    }
    // Used up from the front, one entry for each dialog. An entry of std::nullopt plays a user who
    // cancels; a path plays one who confirms it.
    QList<std::optional<QString>> answers;
    QStringList titles;
    QStringList proposals;
    // Declared last and so destroyed first, while the lists its callback refers to still exist.
    std::unique_ptr<CardReportView> view;
};

// A file that can't be opened gives the same empty array as an empty file. The comparisons with
// the report text fail in both cases, so callers need no check of their own.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The lines of the sheet's table that hold file rows.
QList<int> rowLines(const CardReportTableModel& model)
{
    QList<int> lines;
    for (int line = 0; line < model.rowCount(); ++line)
        if (model.kind(line) == CardReportTableModel::Kind::row)
            lines << line;
    return lines;
}

} // namespace detail_cardreportviewtest

using namespace detail_cardreportviewtest;
using namespace statustest;

// ---- building the report ----------------------------------------------------

class CardReportBuildTest : public StatusModelTest {};

// Gives the four files four different sources for their checksum: the session, the library
// inventory, nobody, and no library place at all. The same card then runs through three folder
// setups, which should change the names and the release but not the rows.
TEST_F(CardReportBuildTest, FillsTheReportFromSessionInventoriesAndReleases)
{
    // This print and stalePrint share the size 1000 and differ in the digest alone, so the
    // checksum in the report shows which of the two sources was used.
    const kelvast::Fingerprint sessionPrint(1000, QStringLiteral("aa01"));
    const kelvast::Fingerprint inventoryPrint(2000, QStringLiteral("bb02"));
    const kelvast::Fingerprint stalePrint(1000, QStringLiteral("ff00"));
    const auto copied = reportItem(QStringLiteral("IMG_1.JPG"), 1000);
    const auto there = reportItem(QStringLiteral("IMG_2.JPG"), 2000);
    const auto unknown = reportItem(QStringLiteral("IMG_3.JPG"), 3000);
    const auto missing = reportItem(QStringLiteral("IMG_4.JPG"), 4000);
    const auto copiedAt = reportPath(QStringLiteral("2026/Reise/IMG_1.JPG"));
    const auto thereAt = reportPath(QStringLiteral("2026/Reise/IMG_2.JPG"));
    const auto unknownAt = reportPath(QStringLiteral("2026/Reise/IMG_3.JPG"));
    const QDateTime checked = reportTime("2026-03-02T08:00:00Z");
    const QDateTime released = reportTime("2026-03-02T09:00:00Z");
    const QDateTime now = reportTime("2026-03-02T10:00:00Z");

    // The three flags steer the setup, the three optional or text fields hold what the report
    // should say about it.
    struct Case {
        const char* name;
        bool library;
        bool backup;
        bool release;
        QString libraryName;
        std::optional<QString> backupName;
        std::optional<QDateTime> releasedAt;
    };
    const QString here = QStringLiteral("Dieser Rechner \u00B7 ");
    const QList<Case> cases{
        {"everything set", true, true, true, here + QStringLiteral("Bibliothek"), here + QStringLiteral("Backup"),
         released},
        {"no library folder", false, true, false, QStringLiteral("nicht gew\u00E4hlt"), here + QStringLiteral("Backup"),
         std::nullopt},
        {"no backup folder", true, false, false, here + QStringLiteral("Bibliothek"), std::nullopt, std::nullopt},
    };
    // Services and model live on from case to case, so each pass sets every folder, inventory and
    // book again. A value left out here would leak in from the pass before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services->library->setFolder(c.library ? std::optional<QString>(folder(QStringLiteral("Bibliothek")))
                                               : std::nullopt);
        services->protection->setBackupFolder(c.backup ? std::optional<QString>(folder(QStringLiteral("Backup")))
                                                       : std::nullopt);
        // The inventory knows an older print of the copied file: the session's wins.
        services->protection->setLibraryInventory(kelvast::Listing{{copiedAt, stalePrint}, {thereAt, inventoryPrint}});
        // The backup is known by fingerprints, not by paths. It holds just the session's print, so
        // the first file is found there, the second is not, and the third has no print to look up.
        // Had the stale print been used, the first file would come out as lacking.
        services->protection->setBackupContents(QSet<kelvast::Fingerprint>{sessionPrint});
        // Unknown contents differ from empty ones: the report then has no OneDrive at all, and a
        // row's answer stays unset where an empty set would have made it false.
        services->protection->setOneDriveContents(std::nullopt);

        kelvast::CameraCard card;
        card.items = {copied, there, unknown, missing};
        const MountedVolume volume{tempPath(QStringLiteral("card")),
                                   QStringLiteral("EOS_DIGITAL"),
                                   QStringLiteral("uuid-1"),
                                   false,
                                   card,
                                   std::nullopt,
                                   std::nullopt};
        // Built anew in each pass, after folders and inventories are set, so no result or release
        // wish is carried over between cases.
        ReportSession session(volume, card, *services->library);
        // Three files are reported as lying in the library, but just the first is also listed as
        // copied and verified. That is why the second ends up as unchecked although the inventory
        // knows a print for it.
        session.arrange({kelvast::ImportCheckResult::alreadyThere(copied, copiedAt),
                         kelvast::ImportCheckResult::alreadyThere(there, thereAt),
                         kelvast::ImportCheckResult::alreadyThere(unknown, unknownAt),
                         kelvast::ImportCheckResult::missing(missing)},
                        {copied.path}, {{copiedAt, sessionPrint}}, {{copied.path, checked}});
        // An empty book is set as well when the case has no release. It replaces the book of the
        // first case, so the old release date can't show up again.
        kelvast::CardReleaseBook book;
        if (c.release)
            book.releases.insert(session.identity.id, kelvast::CardRelease{session.identity, released});
        model->releases().setBook(book);

        // The moment is passed in, so createdAt can be compared exactly and does not depend on the
        // clock.
        const CardReport report = model->cardRoad().cardReport(session, now);
        EXPECT_EQ(report.libraryName, c.libraryName);
        EXPECT_EQ(report.backupName, c.backupName);
        EXPECT_EQ(report.releasedAt, c.releasedAt);
        EXPECT_EQ(report.createdAt, now);
        EXPECT_EQ(report.cardName, QStringLiteral("EOS_DIGITAL"));
        EXPECT_FALSE(report.hasOneDrive);
        ASSERT_EQ(report.rows.size(), 4);

        const CardReport::Row& first = report.rows.at(0);
        EXPECT_EQ(first.outcome, Outcome::copied);
        EXPECT_EQ(first.checksum, sessionPrint.digest);
        EXPECT_EQ(first.checkedAt, checked);
        // Holds even in the case without a backup folder: the row's answer comes from the known
        // backup contents, while the folder decides the backup's name. Hiding the answer is left
        // to the table.
        EXPECT_EQ(first.inBackup, std::optional<bool>(true));
        EXPECT_EQ(first.inOneDrive, std::nullopt);

        const CardReport::Row& second = report.rows.at(1);
        EXPECT_EQ(second.outcome, Outcome::unchecked);
        EXPECT_EQ(second.checksum, inventoryPrint.digest);
        EXPECT_EQ(second.inBackup, std::optional<bool>(false));

        const CardReport::Row& third = report.rows.at(2);
        EXPECT_EQ(third.libraryPath, unknownAt.string());
        // A file with a library place but no known print has no checksum, and so its place in the
        // backup is unknown. That must stay unset, since false would claim that the file is
        // lacking there.
        EXPECT_EQ(third.checksum, std::nullopt);
        EXPECT_EQ(third.inBackup, std::nullopt);

        EXPECT_EQ(report.rows.at(3).outcome, Outcome::missing);
        EXPECT_EQ(report.rows.at(3).libraryPath, std::nullopt);
    }
}

// Sets no folder, no inventory and no book, and gives the volume no identifier either. The report
// must still come out with its one row, with unset values where nothing is known.
TEST_F(CardReportBuildTest, MissingInventoriesCountAsEmpty)
{
    const auto item = reportItem(QStringLiteral("IMG_9.JPG"), 900);
    kelvast::CameraCard card;
    card.items = {item};
    const MountedVolume volume{tempPath(QStringLiteral("card")),
                               QStringLiteral("NIKON"),
                               std::nullopt,
                               false,
                               card,
                               std::nullopt,
                               std::nullopt};
    ReportSession session(volume, card, *services->library);
    // The file lies in the library, yet neither the session nor an inventory supplies a print, so
    // the checksum expected below is unset.
    session.arrange({kelvast::ImportCheckResult::alreadyThere(item, reportPath(QStringLiteral("a/IMG_9.JPG")))}, {}, {},
                    {});
    const CardReport report = model->cardRoad().cardReport(session, reportTime("2026-03-02T10:00:00Z"));
    ASSERT_EQ(report.rows.size(), 1);
    EXPECT_EQ(report.rows.at(0).checksum, std::nullopt);
    EXPECT_EQ(report.libraryName, QStringLiteral("nicht gew\u00E4hlt"));
    EXPECT_EQ(report.backupName, std::nullopt);
    EXPECT_EQ(report.releasedAt, std::nullopt);
}

// ---- the sheet --------------------------------------------------------------

TEST(CardReportViewTest, TableLinesShowMarksColoursAndAccessibleNames)
{
    // Checks the texts and colours of a row directly on CardReportRow, without a sheet or
    // painting. The three rows cover a known answer for each place, places that are switched off,
    // and places that are on but unknown.
    const QTimeZone zone = berlinZone();
    CardReport::Row copied = reportRow(QStringLiteral("DCIM/A.JPG"), Outcome::copied);
    copied.libraryPath = QStringLiteral("2026/Reise/A.JPG");
    copied.checksum = QStringLiteral("abc123");
    copied.checkedAt = reportTime("2026-03-02T08:05:00Z");
    copied.inBackup = true;
    copied.inOneDrive = false;
    CardReport::Row unchecked = reportRow(QStringLiteral("DCIM/B.JPG"), Outcome::unchecked);
    // Set on purpose although the case switches the backup off: the dash expected for it shows
    // that the switch outweighs what the row knows.
    unchecked.inBackup = true;
    const CardReport::Row missing = reportRow(QStringLiteral("DCIM/C.JPG"), Outcome::missing);

    // The two flags behind the row in each case turn the backup and OneDrive marks on. Everything
    // after `row` is an expected value.
    struct Case {
        const char* name;
        CardReportRow row;
        QString outcomeLine;
        QColor outcomeColour;
        QString checked;
        CardReportRow::Mark library;
        CardReportRow::Mark backup;
        CardReportRow::Mark oneDrive;
        QString fileHelp;
        QString outcomeHelp;
        QString label;
    };
    // The dash has two meanings that the accessible name keeps apart. For a place that is switched
    // off the name leaves the place out; for one that is on but unknown it reads "Backup –".
    const QString dash = QStringLiteral("\u2013");
    const QList<Case> cases{
        {"copied with every place",
         {copied, true, true},
         QStringLiteral("kopiert und gepr\u00FCft \u00B7 Pr\u00FCfsumme abc123"),
         Palette::inkMuted(),
         QStringLiteral("02.03.2026, 09:05"),
         {QStringLiteral("gepr\u00FCft"), Palette::ok()},
         {QStringLiteral("ja"), Palette::ok()},
         {QStringLiteral("fehlt"), Palette::alert()},
         QStringLiteral("In der Bibliothek: 2026/Reise/A.JPG"),
         QStringLiteral("Pr\u00FCfsumme abc123"),
         QStringLiteral("DCIM/A.JPG, 1,5 MB, kopiert und gepr\u00FCft, gepr\u00FCft 02.03.2026, 09:05, Bibliothek "
                        "gepr\u00FCft, Backup ja, OneDrive fehlt")},
        {"unchecked without a backup folder",
         {unchecked, false, false},
         QStringLiteral("liegt da, Inhalt noch nicht verglichen"),
         Palette::inkMuted(),
         dash,
         {QStringLiteral("ungepr\u00FCft"), Palette::alert()},
         {dash, Palette::inkMuted()},
         {dash, Palette::inkMuted()},
         QStringLiteral("DCIM/B.JPG"),
         QStringLiteral("liegt da, Inhalt noch nicht verglichen"),
         QStringLiteral("DCIM/B.JPG, 1,5 MB, liegt da, Inhalt noch nicht verglichen, Bibliothek ungepr\u00FCft")},
        {"missing with unknown places",
         {missing, true, true},
         QStringLiteral("noch nicht gesichert"),
         Palette::alert(),
         dash,
         {QStringLiteral("fehlt"), Palette::alert()},
         {dash, Palette::inkMuted()},
         {dash, Palette::inkMuted()},
         QStringLiteral("DCIM/C.JPG"),
         QStringLiteral("noch nicht gesichert"),
         QStringLiteral("DCIM/C.JPG, 1,5 MB, noch nicht gesichert, Bibliothek fehlt, Backup \u2013, OneDrive \u2013")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.row.outcomeLine(), c.outcomeLine);
        EXPECT_EQ(c.row.outcomeColour(), c.outcomeColour);
        EXPECT_EQ(c.row.checkedText(zone), c.checked);
        EXPECT_EQ(c.row.sizeText(), QStringLiteral("1,5 MB"));
        EXPECT_EQ(c.row.libraryMark(), c.library);
        // The expected colours matter as much as the words: a known gap is alert red, an unknown
        // answer is muted, so an open question doesn't look like a loss.
        EXPECT_EQ(c.row.backupMark(), c.backup);
        EXPECT_EQ(c.row.oneDriveMark(), c.oneDrive);
        EXPECT_EQ(c.row.fileHelp(), c.fileHelp);
        EXPECT_EQ(c.row.outcomeHelp(), c.outcomeHelp);
        EXPECT_EQ(c.row.accessibleLabel(zone), c.label);
    }
}

// One row says it is in the backup and the other that it is not. Without a backup folder both must
// look alike, so neither a green nor a red mark may come through.
TEST(CardReportViewTest, WithoutBackupFolderEveryBackupCellIsAGreyDash)
{
    CardReport::Row known = reportRow(QStringLiteral("DCIM/A.JPG"), Outcome::compared);
    known.inBackup = true;
    CardReport::Row lacking = reportRow(QStringLiteral("DCIM/B.JPG"), Outcome::compared);
    lacking.inBackup = false;
    ScriptedSheet sheet(sheetReport({known, lacking}, false, false));
    const CardReportTableModel& model = *sheet.view->tableModel();
    const QList<int> lines = rowLines(model);
    ASSERT_EQ(lines.size(), 2);
    for (int line : lines) {
        // The extra parentheses are needed: the macro would otherwise split its arguments at the
        // comma inside the braces.
        EXPECT_EQ(model.tableRow(line).backupMark(),
                  (CardReportRow::Mark{QStringLiteral("\u2013"), Palette::inkMuted()}));
        // Goes through the model's role and not through the row, so it also covers that the model
        // hands on the missing backup folder.
        const QString name = model.index(line).data(Qt::AccessibleTextRole).toString();
        EXPECT_FALSE(name.contains(QStringLiteral("Backup"))) << name.toStdString();
        EXPECT_TRUE(name.contains(QStringLiteral("Bibliothek gepr\u00FCft"))) << name.toStdString();
    }
}

// Walks the model from top to bottom and compares the kinds of its lines. The callout exists just
// when a file is still on the card alone, and it stands above the table head.
TEST(CardReportViewTest, HeaderCalloutAndTableOrder)
{
    struct Case {
        const char* name;
        QList<CardReport::Row> rows;
        std::optional<QDateTime> releasedAt;
        QString freeLine;
        QList<CardReportTableModel::Kind> kinds;
    };
    using Kind = CardReportTableModel::Kind;
    // In the second case the missing and the different file both get a callout line, while the
    // copied one does not. That makes two callout lines above three rows.
    const QList<Case> cases{
        {"all secured, free",
         {reportRow(QStringLiteral("DCIM/A.JPG"), Outcome::copied)},
         reportTime("2026-03-02T09:30:00Z"),
         QStringLiteral("Die Karte ist frei seit 02.03.2026, 10:30."),
         {Kind::head, Kind::row}},
        {"two only on the card",
         {reportRow(QStringLiteral("DCIM/A.JPG"), Outcome::copied),
          reportRow(QStringLiteral("DCIM/B.JPG"), Outcome::missing),
          reportRow(QStringLiteral("DCIM/C.JPG"), Outcome::different)},
         std::nullopt,
         QStringLiteral("Die Karte ist noch nicht frei."),
         {Kind::calloutTitle, Kind::calloutLine, Kind::calloutLine, Kind::calloutEnd, Kind::head, Kind::row, Kind::row,
          Kind::row}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardReport report = sheetReport(c.rows);
        report.releasedAt = c.releasedAt;
        // Hands over a copy, so `report` can still be asked for its summary below.
        ScriptedSheet sheet(report);
        EXPECT_EQ(sheet.view->kickerLabel()->text(),
                  QStringLiteral("Sicherungsbericht \u00B7 \u201EIsland 2026\u201C"));
        // Compared with what the report itself says, so this checks that the sheet shows the
        // sentence; its wording is no concern of this test.
        EXPECT_EQ(sheet.view->summaryLabel()->text(), report.summary());
        EXPECT_EQ(sheet.view->freeLabel()->text(), c.freeLine);
        EXPECT_EQ(sheet.view->methodLabel()->text(), CardReport::method());
        const CardReportTableModel& model = *sheet.view->tableModel();
        QList<Kind> kinds;
        for (int line = 0; line < model.rowCount(); ++line)
            kinds << model.kind(line);
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(sheet.view->size(), QSize(940, 640));
        EXPECT_TRUE(sheet.view->footerText().isEmpty());
    }
    // The callout lines name the file and what keeps it on the card.
    ScriptedSheet sheet(sheetReport({reportRow(QStringLiteral("DCIM/B.JPG"), Outcome::missing)}));
    EXPECT_EQ(sheet.view->tableModel()->index(1).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("DCIM/B.JPG, noch nicht gesichert"));
}

// The note is the last line of the table and exists just when files were skipped. Its tooltip
// lists the names but stops at 40, so 41 and 1200 files give the same number of tooltip lines.
TEST(CardReportViewTest, ManagementFileNoteSingularPluralAndHelp)
{
    struct Case {
        const char* name;
        int skipped;
        QString note;
        int helpLines;
    };
    // The cases sit at the edges: no note, the singular, the first count over the tooltip's limit,
    // and a count that needs the German thousands separator, 1.200.
    const QList<Case> cases{
        {"none", 0, QString(), 0},
        {"one", 1,
         QStringLiteral("Eine Verwaltungsdatei von Kamera oder Computer sichert Quorvel nicht. Sie steht im "
                        "gespeicherten Bericht."),
         1},
        {"41", 41,
         QStringLiteral("41 Verwaltungsdateien von Kamera oder Computer sichert Quorvel nicht. Sie stehen im "
                        "gespeicherten Bericht."),
         40},
        {"1200", 1200,
         QStringLiteral("1.200 Verwaltungsdateien von Kamera oder Computer sichert Quorvel nicht. Sie stehen im "
                        "gespeicherten Bericht."),
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardReport report = sheetReport({reportRow(QStringLiteral("DCIM/A.JPG"), Outcome::copied)});
        // Pads the number to four digits: 0 gives DCIM/.thumb0000 and 41 files end at
        // DCIM/.thumb0040. The names stay distinct, so the first and last tooltip line can be told
        // apart.
        for (int i = 0; i < c.skipped; ++i)
            report.skipped << QStringLiteral("DCIM/.thumb%1").arg(i, 4, 10, QLatin1Char('0'));
        ScriptedSheet sheet(report);
        const CardReportTableModel& model = *sheet.view->tableModel();
        const int last = model.rowCount() - 1;
        EXPECT_EQ(model.noteText(), c.note);
        // Without skipped files the last line must be something else than a note, and the tooltip
        // checks below have nothing to look at.
        if (c.skipped == 0) {
            EXPECT_NE(model.kind(last), CardReportTableModel::Kind::note);
            continue;
        }
        ASSERT_EQ(model.kind(last), CardReportTableModel::Kind::note);
        EXPECT_EQ(model.index(last).data().toString(), c.note);
        const QStringList help = model.index(last).data(Qt::ToolTipRole).toString().split(QLatin1Char('\n'));
        EXPECT_EQ(help.size(), c.helpLines);
        EXPECT_EQ(help.first(), report.displaySkipped().first());
        // For 41 files this is entry 39, the fortieth name, which shows that the list is cut at
        // the end and keeps the report's order.
        EXPECT_EQ(help.last(), report.displaySkipped().at(c.helpLines - 1));
    }
}

// Feeds in a name with a right-to-left override, a line break and a bell character. Shown raw, the
// override would turn the letters after it around, and the break would tear the line apart.
TEST(CardReportViewTest, CardPathsAreShownThroughVisible)
{
    const QString tricky = QStringLiteral("DCIM/IMG\u202E_GPJ.exe\nzwei\u0007.JPG");
    CardReport::Row row = reportRow(tricky, Outcome::missing);
    ScriptedSheet sheet(sheetReport({row}));
    const CardReportTableModel& model = *sheet.view->tableModel();
    const QString shown = CardReport::visible(tricky);
    // Guards the test against passing for nothing: were the name shown unchanged, the comparisons
    // at the end would hold without any replacement.
    ASSERT_NE(shown, tricky);
    // Looks at all lines, callout included, in the three roles that carry text. The report has no
    // skipped files, whose tooltip joins names with line breaks and would trip this check.
    for (int line = 0; line < model.rowCount(); ++line) {
        for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)}) {
            const QString text = model.index(line).data(role).toString();
            for (const QChar ch : {QChar(0x202E), QChar(u'\n'), QChar(0x07)})
                EXPECT_FALSE(text.contains(ch)) << line << " " << role;
        }
    }
    // The default of -1 turns a table without file rows into a clear failure on the next line,
    // before the number is used as an index.
    const int rowLine = rowLines(model).value(0, -1);
    ASSERT_GE(rowLine, 0);
    EXPECT_EQ(model.index(rowLine).data().toString(), shown);
    EXPECT_EQ(model.index(1).data().toString(), shown); // the callout line
}

TEST(CardReportViewTest, HelpFollowsThePointerAndTheSheetIsSavedAsPicture)
{
    CardReport::Row copied = reportRow(QStringLiteral("DCIM/100CANON/IMG_0001.CR3"), Outcome::copied);
    copied.libraryPath = QStringLiteral("2026/Island/IMG_0001.CR3");
    copied.checksum = QStringLiteral("9f3c0d1e2a");
    copied.checkedAt = reportTime("2026-03-02T08:05:00Z");
    copied.inBackup = true;
    copied.inOneDrive = true;
    CardReport::Row unchecked = reportRow(QStringLiteral("DCIM/100CANON/IMG_0002.CR3"), Outcome::unchecked);
    unchecked.libraryPath = QStringLiteral("2026/Island/IMG_0002.CR3");
    CardReport report =
        sheetReport({copied, unchecked, reportRow(QStringLiteral("DCIM/100CANON/IMG_0003.CR3"), Outcome::missing)});
    report.skipped = {QStringLiteral("DCIM/.DS_Store")};
    ScriptedSheet sheet(report);
    // The grab fixes the sheet at 940 by 640. The colour checks below read this one picture, so
    // its pixels have to match the widget positions asked for afterwards.
    const QImage picture = saveGrab(sheet.view.get(), QStringLiteral("card-report-view"), QSize(940, 640));
    EXPECT_TRUE(nearColour(picture.pixelColor(4, 4), Palette::paper()));

    QListView* table = sheet.view->table();
    const CardReportTableModel& model = *sheet.view->tableModel();
    // A model line, so the callout lines and the head above the row are already counted in.
    const int line = rowLines(model).at(0);
    const QRect rect = table->visualRect(model.index(line));
    ASSERT_TRUE(rect.isValid());
    // Offsets within the row: 12 pixels down hits the file name, 34 down the outcome line beneath
    // it, both in the first column. The third point lies near the right edge, where no help is
    // expected. A change to the row's layout must be carried over here.
    const QPoint fileLine(rect.left() + 40, rect.top() + 12);
    const QPoint outcomeLine(rect.left() + 40, rect.top() + 34);
    const QPoint sizeCell(rect.right() - 40, rect.top() + 12);
    EXPECT_EQ(CardReportDelegate::helpAt(model.index(line), rect, fileLine),
              QStringLiteral("In der Bibliothek: 2026/Island/IMG_0001.CR3"));
    EXPECT_EQ(CardReportDelegate::helpAt(model.index(line), rect, outcomeLine),
              QStringLiteral("Pr\u00FCfsumme 9f3c0d1e2a"));
    EXPECT_EQ(CardReportDelegate::helpAt(model.index(line), rect, sizeCell), QString());

    // The "ungeprüft" mark is painted in dark red while its outcome line stays grey.
    const int uncheckedLine = rowLines(model).at(1);
    const QRect second = table->visualRect(model.index(uncheckedLine));
    // Gives a start and a width for each column, counted from the left edge of the row, so the
    // row's own position is still to be added.
    const auto cols = CardReportDelegate::columns(second.width());
    // visualRect speaks in coordinates of the list's viewport, the picture in those of the whole
    // sheet. Without the mapping the areas would be read too far up and to the left.
    const QPoint origin = table->viewport()->mapTo(sheet.view.get(), second.topLeft());
    // One pixel near the colour is enough. The tolerance of 24 allows for the blended edges of
    // painted text, which rarely hit a palette colour exactly. The area must lie within the
    // picture.
    auto hasColour = [&](const QRect& area, const QColor& colour) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (nearColour(picture.pixelColor(x, y), colour, 24))
                    return true;
        return false;
    };
    // The two areas stay apart, the mark in the fourth column and the outcome line in the first,
    // so red from the mark can't be counted as red in the outcome line.
    const QRect markArea(origin.x() + cols[3].first, origin.y() + 8, cols[3].second, 17);
    const QRect outcomeArea(origin.x() + cols[0].first, origin.y() + 27, 200, 14);
    EXPECT_TRUE(hasColour(markArea, Palette::alert()));
    EXPECT_FALSE(hasColour(outcomeArea, Palette::alert()));
    EXPECT_TRUE(hasColour(outcomeArea, Palette::inkMuted()));
}

// Guards against code that walks over all 60000 rows to lay out or paint the list. The model
// counts its row reads, and these must stay close to what fits into the window.
TEST(CardReportViewTest, ALargeCardReadsOnlyTheShownRows)
{
    QList<CardReport::Row> rows;
    rows.reserve(60000);
    for (int i = 0; i < 60000; ++i)
        rows << reportRow(QStringLiteral("DCIM/IMG_%1.JPG").arg(i), Outcome::copied);
    ScriptedSheet sheet(sheetReport(rows));
    sheet.view->show();
    QCoreApplication::processEvents();
    // Repaints at once and does not wait for the event loop, so at least one painting lies before
    // the count is read.
    sheet.view->table()->viewport()->repaint();
    // Shows that the counter moves at all; the upper bound alone would also hold for a list that
    // was never painted. The bound of 400 leaves room for several paintings.
    EXPECT_GT(sheet.view->tableModel()->rowReads(), 0);
    EXPECT_LT(sheet.view->tableModel()->rowReads(), 400);
}

// ---- saving -----------------------------------------------------------------

class CardReportSaveTest : public ::testing::Test {
protected:
    // Collects names that are awkward in a text table: one with a tab inside, and one with a
    // leading equals sign, which a spreadsheet would take for a formula. Copied, missing and
    // unchecked rows, a release and a skipped file are in it too. The expected file depends on all
    // of these values.
    CardReport savedReport() const
    {
        CardReport::Row tab = reportRow(QStringLiteral("DCIM/mit\tTab.JPG"), Outcome::copied);
        tab.libraryPath = QStringLiteral("2026/Reise/mit\tTab.JPG");
        tab.checksum = QStringLiteral("abc123");
        tab.checkedAt = reportTime("2026-03-02T08:05:00Z");
        tab.inBackup = true;
        tab.inOneDrive = false;
        CardReport report = sheetReport({tab, reportRow(QStringLiteral("=SUMME(A1).JPG"), Outcome::missing),
                                         reportRow(QStringLiteral("DCIM/B.JPG"), Outcome::unchecked)});
        report.releasedAt = reportTime("2026-03-02T09:00:00Z");
        report.skipped = {QStringLiteral("DCIM/.DS_Store")};
        return report;
    }
    // Each test gets its own fixture and so a fresh folder, which goes away with its contents. The
    // count of files left behind relies on that.
    QTemporaryDir dir;
    kelvast::posix::faults::Scope faults;
};

// Compares the saved file twice: with the text the report gives for the same zone, and with a
// stored file. The first finds changes made on the way to the disk, the second changes to the text
// itself.
TEST_F(CardReportSaveTest, SavedBytesAreTheReportTextExactly)
{
    ScriptedSheet sheet(savedReport());
    const QString path = dir.filePath(QStringLiteral("Bericht.txt"));
    sheet.answers = {path};
    sheet.view->save();
    EXPECT_EQ(sheet.titles, QStringList{QStringLiteral("Sicherungsbericht speichern")});
    EXPECT_EQ(sheet.proposals, QStringList{sheet.view->report().fileName(berlinZone())});
    // The name is built from the card's name and the creation date. "Island 2026" is the card
    // here, so the year stands there twice.
    EXPECT_EQ(sheet.proposals.value(0), QStringLiteral("Sicherungsbericht Island 2026 2026-03-02.txt"));
    const QByteArray bytes = fileBytes(path);
    EXPECT_EQ(bytes, sheet.view->report().text(berlinZone()).toUtf8());
    // What was written lies beside the pictures under the build folder, to
    // compare with the expected file by eye when they differ.
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    QFile copy(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/card-report.txt"));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();
    // As std::string a mismatch is printed as readable text, which helps with a report of many
    // lines.
    EXPECT_EQ(bytes.toStdString(),
              fileBytes(kelvast::testing::sourcePath("Quorvel/tests/data/card-report.txt")).toStdString());
    // The file must start with its text, without a byte order mark, and use plain line feeds on
    // each platform.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains('\r'));
    // The sheet keeps the file name alone, without its folder, and the footer quotes that name.
    EXPECT_EQ(sheet.view->saved(), QStringLiteral("Bericht.txt"));
    EXPECT_EQ(sheet.view->footerText(), QStringLiteral("Gespeichert als \u201EBericht.txt\u201C."));
    EXPECT_EQ(sheet.view->footerLabel()->text(), sheet.view->footerText());
}

// Runs the saves one after another on the same sheet, since each outcome has to replace the one
// before: name, other name, problem, unchanged problem, name.
TEST_F(CardReportSaveTest, SuccessFailureAndCancelFollowEachOther)
{
    ScriptedSheet sheet(savedReport());
    const QString first = dir.filePath(QStringLiteral("erster.txt"));
    const QString second = dir.filePath(QStringLiteral("zweiter Bericht.txt"));
    const QByteArray text = sheet.view->report().text(berlinZone()).toUtf8();
    // An existing longer file is replaced whole.
    {
        // The inner block closes the file before the sheet writes to the same path, so the long
        // content is on disk by then.
        QFile old(second);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 5000 bytes longer than the report: if the old file were written over without being cut,
        // a tail of x would remain and the comparison below would fail.
        old.write(QByteArray(text.size() + 5000, 'x'));
    }

    sheet.answers = {first};
    sheet.view->save();
    EXPECT_EQ(sheet.view->saved(), QStringLiteral("erster.txt"));

    sheet.answers = {second};
    sheet.view->save();
    EXPECT_EQ(sheet.view->saved(), QStringLiteral("zweiter Bericht.txt"));
    EXPECT_EQ(sheet.view->problem(), std::nullopt);
    EXPECT_EQ(fileBytes(second), text);

    // A failing write leaves the file there untouched and shows the German reason.
    kelvast::posix::faults::add(kelvast::posix::faults::fail(kelvast::posix::faults::Call::write, ENOSPC).always());
    // Aims at a file that already holds a good report, so the check below can see whether a failed
    // save damages it.
    sheet.answers = {first};
    sheet.view->save();
    // The fault was set to hit every write, so it has to go before the last save of this test,
    // which is expected to succeed.
    kelvast::posix::faults::clear();
    // A failure also takes back the name of the earlier save, so the footer can't claim success
    // and a problem at once.
    EXPECT_EQ(sheet.view->saved(), std::nullopt);
    const QString expected =
        QStringLiteral("Der Bericht lie\u00DF sich nicht speichern: ") + kelvast::posix::germanText(ENOSPC);
    EXPECT_EQ(sheet.view->problem(), expected);
    EXPECT_EQ(sheet.view->footerText(), expected);
    EXPECT_EQ(fileBytes(first), text);
    // The two files are the reports saved above. Hidden files are counted as well, since a
    // temporary file may begin with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left behind

    // Cancelling changes nothing.
    sheet.answers = {std::nullopt};
    sheet.view->save();
    // The message of the earlier failure stays, because a cancelled dialog is neither a success
    // nor a new failure.
    EXPECT_EQ(sheet.view->problem(), expected);
    EXPECT_EQ(sheet.view->saved(), std::nullopt);

    // Saving again after the failure shows the name and drops the problem.
    sheet.answers = {first};
    sheet.view->save();
    EXPECT_EQ(sheet.view->saved(), QStringLiteral("erster.txt"));
    EXPECT_EQ(sheet.view->problem(), std::nullopt);
}

// Goes through real key events, so it covers the button's shortcut and the dialog's handling of
// Esc, which calling save directly would miss.
TEST_F(CardReportSaveTest, KeysSaveAndDismiss)
{
    ScriptedSheet sheet(savedReport());
    sheet.view->show();
    // Window shortcuts fire just in the active window, so the sheet is made active and waited for
    // before a key is sent.
    QApplication::setActiveWindow(sheet.view.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.view.get()));
    EXPECT_EQ(sheet.view->saveButton()->shortcut(), KeyCommands::saveReport().keys);
    sheet.answers = {dir.filePath(QStringLiteral("per Taste.txt"))};
    QTest::keySequence(sheet.view.get(), KeyCommands::saveReport().keys);
    // A button's shortcut clicks it as a short animation.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheet.proposals.isEmpty(); }, kelvast::testing::defaultWaitMs));
    // One press must open one dialog; a shortcut bound twice would show up here.
    EXPECT_EQ(sheet.proposals.size(), 1);
    EXPECT_EQ(sheet.view->saved(), QStringLiteral("per Taste.txt"));

    // Set up before the key press, since a spy records just the signals sent after it was made.
    QSignalSpy finished(sheet.view.get(), &QDialog::finished);
    QTest::keyClick(sheet.view.get(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(sheet.view->isVisible());
}

} // namespace quorvel::testing
