/*
 * Checks the OneDrive card at three depths: its static text, sorting and figure functions with
 * hand-made summaries, the live card over test doubles, and the whole organize page against a fake
 * Microsoft Graph. In the fixture tests a summary goes in as the check's answer, a changed key
 * makes the model run the check, and the card is read once the result belongs to that key. Clicks
 * are then followed to the model, the drive's queue or the compare counter. The German texts are
 * compared word for word, so a new wording in the card needs a new one here.
 */
#include "Quorvel/tests/OrganizeCloudTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/OrganizePage/OrganizeCloudSection.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVariantAnimation>

#include "KelvastCloud/TokenStore.h"
#include "KelvastCloud/tests/OAuthTestSupport.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/AppServices.h"
#include "Quorvel/OrganizePage/OrganizePage.h"
#include "core/GermanFormat.h"
#include "testsupport/FakeGraph.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::testing;
using namespace quorvel::testing::organizecloud;
using kelvast::CloudRelocation;
using kelvast::OrganizeCloudCheck::CloudOnly;
using kelvast::OrganizeCloudCheck::Folder;
using kelvast::OrganizeCloudCheck::OldFolder;
using Summary = OrganizeCloudModel::Summary;
using List = OrganizeCloudSection::List;
using Tone = KPI::Tone;

namespace detail_OrganizeCloudSectionTest {

// Numbers the moves from 0, so all paths differ and a row can be traced to its move: the first
// goes from "Alt/Ordner 0" to "2024/Ordner 0".
QList<CloudRelocation::Move> sectionMoves(int count)
{
    QList<CloudRelocation::Move> moves;
    for (int i = 0; i < count; ++i)
        moves.append({QStringLiteral("Alt/Ordner %1").arg(i), QStringLiteral("2024/Ordner %1").arg(i)});
    return moves;
}

// Keeps the order in which the card lists the rows, so a comparison checks the sorting too.
QStringList rowNames(const QList<OrganizeCloudRow*>& rows)
{
    QStringList names;
    for (const OrganizeCloudRow* row : rows)
        names << row->name();
    return names;
}

/// A summary with something in every list and every note.
Summary fullSummary()
{
    Summary summary;
    // The empty path is the top level of the library. The total below is set by hand and has to
    // match the parts: 3,400,000,000 + 2,000,000 = 3,402,000,000.
    summary.uploads = {{QStringLiteral("2024/Alpen"), 120, 3'400'000'000}, {QString(), 1, 2'000'000}};
    summary.uploadBytes = 3'402'000'000;
    // The last number says how many of the files the library has too: 40 of 40 for the first
    // folder, 0 of 12 for the second, so the two rows get different status texts.
    summary.oldFolders = {{QStringLiteral("Urlaub 2023"), 40, 800'000'000, 40},
                          {QStringLiteral("Handy"), 12, 90'000'000, 0}};
    summary.moves = sectionMoves(3);
    CloudOnly only;
    only.path = QStringLiteral("Alt/Rom");
    only.place = QStringLiteral("2025/Rom");
    only.files = 8;
    only.bytes = 64'000'000;
    only.state = CloudOnly::State::moves();
    summary.cloudOnly = {only};
    summary.heldBack = 3;
    summary.elsewhere = 2;
    summary.elsewhereBytes = 4'000'000;
    // More than the 3,402,000,000 bytes to upload, so this summary has no lack of space.
    summary.free = 9'000'000'000;
    return summary;
}

} // namespace detail_OrganizeCloudSectionTest

using namespace detail_OrganizeCloudSectionTest;

// Puts a real card on the fixture's model, whose check answers what the test chose. The card
// starts hidden and without a key, so nothing is checked until a test asks for it.
class OrganizeCloudSectionTest : public CloudOrderTest {
protected:
    void SetUp() override
    {
        // The base goes first because it creates the model that the card's commands are taken
        // from.
        CloudOrderTest::SetUp();
        registerTestFonts();
        section = std::make_unique<OrganizeCloudSection>(OrganizeCloudCommands::of(model.get()));
        section->resize(760, 600);
    }
    void TearDown() override
    {
        // The card goes before the model it works on, which the base class then destroys.
        section.reset();
        CloudOrderTest::TearDown();
    }
    /// The card shows `summary`, computed for a new compare date.
    void show(const Summary& summary)
    {
        // Has to be set before the key changes: with the card already visible, the new key can
        // start the check at once, and the check copies this answer.
        check.answer = summary;
        // The first call has no key yet, so `ready()` supplies all its parts. Later calls move the
        // compare date on by 60 seconds: the data stay the same, but the key is new, and without a
        // new key the model would keep the old summary.
        if (!model->key())
            ready();
        else
            protection->setLastChecked(protection->lastChecked()->addSecs(60));
        // On the first call this is what starts the check, since a hidden card does not refresh.
        section->show();
        // Both halves are needed: after an earlier call the card already shows a summary, and only
        // the equal keys prove that it is the new one. A failed ASSERT leaves just this method;
        // the calling test goes on.
        ASSERT_TRUE(waitFor([this] {
            return section->shows() == OrganizeCloudSection::Shows::summary && model->checkedKey() == model->key();
        }));
        QCoreApplication::processEvents();
    }
    /// Saves the card at its own height once its figures have faded in.
    void grabCard(const QString& name)
    {
        // The condition is never true, so this is a plain pause until the limit runs out, and its
        // result is ignored.
        waitFor([] { return false; }, 600);
        saveGrab(section.get(), name, QSize(760, section->sizeHint().height()));
    }
    // No button reads as an empty text, which lets the tables below use "" for "no button".
    QString buttonTitle() const { return section->actionButton() ? section->actionButton()->text() : QString(); }

    std::unique_ptr<OrganizeCloudSection> section;
};

// Walks one card from signed out through not compared and comparing to the summary, and back to
// signed out. The steps build on each other, so their order matters.
TEST_F(OrganizeCloudSectionTest, TheCardFollowsTheModelsThreeStatesAndIsAbsentWhenSignedOut)
{
    section->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(section->shows(), OrganizeCloudSection::Shows::nothing);
    EXPECT_TRUE(section->card()->isHidden()) << "not even the frame";
    EXPECT_EQ(check.calls, 0);

    // The card is read right after this call without waiting, so it has to follow the drive's
    // state directly and not on a later turn of the event loop.
    drive.setState(kelvast::OneDriveService::State::connected);
    EXPECT_FALSE(section->card()->isHidden());
    EXPECT_EQ(section->shows(), OrganizeCloudSection::Shows::notCompared);
    EXPECT_EQ(section->statusText(),
              QStringLiteral("Noch nicht verglichen. Ordnen liest dafür, was der Vergleich in OneDrive findet."));
    EXPECT_EQ(section->mirrorLabel()->text(), drive.defaultFolder());
    EXPECT_EQ(section->mirrorLabel()->font().family(), Font::figures(12).family());
    ASSERT_NE(section->actionButton(), nullptr);
    EXPECT_EQ(buttonTitle(), QStringLiteral("Vergleichen"));
    EXPECT_EQ(section->actionButton()->toolTip(),
              QStringLiteral("Bibliothek, Backup und OneDrive vergleichen, nur lesen"));
    grabCard(QStringLiteral("OrganizeCloudSection-notCompared"));
    EXPECT_EQ(protection->compares, 0) << "showing never compares";
    // The double only counts the request, so no progress appears by itself; the test sets it next.
    section->actionButton()->click();
    EXPECT_EQ(protection->compares, 1);

    // Without a summary a running compare takes over the card. It is cleared again before the
    // first summary is shown.
    Protection::CompareProgress progress;
    progress.libraryPlace = QStringLiteral("Bibliothek");
    protection->setCompare(progress);
    EXPECT_EQ(section->shows(), OrganizeCloudSection::Shows::progress);
    EXPECT_EQ(section->statusText(), QStringLiteral("Vergleicht Bibliothek und OneDrive …"));
    grabCard(QStringLiteral("OrganizeCloudSection-comparing"));
    protection->setCompare(std::nullopt);

    show(fullSummary());
    EXPECT_EQ(section->statusText(), fullSummary().preflight());
    EXPECT_EQ(section->figures().size(), 4);
    grabCard(QStringLiteral("OrganizeCloudSection-summary"));

    // The model had a summary a moment ago; signing out must hide the card all the same.
    drive.setState(kelvast::OneDriveService::State::signedOut);
    EXPECT_EQ(section->shows(), OrganizeCloudSection::Shows::nothing);
    EXPECT_TRUE(section->card()->isHidden());
}

// Goes through the states of the readiness line and checks which button wins. A summary that needs
// nothing, or that can only wait, gets none; no case may start a compare on its own.
TEST_F(OrganizeCloudSectionTest, TheReadinessLineOffersAtMostOneButton)
{
    // Starts from an empty summary, so each case names just the values it is about and the rest
    // stays at its default, such as an unknown free space.
    const auto made = [](const std::function<void(Summary&)>& change) {
        Summary summary;
        change(summary);
        return summary;
    };
    const struct {
        const char* name;
        Summary summary;
        bool comparing;
        const char* button;
        bool enabled;
    } cases[] = {
        {"ready", made([](Summary&) {}), false, "", true},
        {"leftovers", made([](Summary& s) { s.misplaced = 2; }), false, "", true},
        {"waits for moves", made([](Summary& s) { s.pendingMoves = 2; }), false, "", true},
        {"waits for moves with a problem", made([](Summary& s) {
             // Pending moves alone only wait. The retry button needs a problem as well.
             s.pendingMoves = 2;
             s.relocationProblem = QStringLiteral("Keine Verbindung zu OneDrive.");
         }),
         false, "Jetzt nachziehen", true},
        {"no space without moves", made([](Summary& s) {
             // 100 bytes to upload against 10 free: space is short, but with no moves to suggest
             // there is nothing to press.
             s.free = 10;
             s.uploadBytes = 100;
         }),
         false, "", true},
        {"no space with moves", made([](Summary& s) {
             // The same lack of space with two moves: the line now offers the moves instead of
             // leaving the user without a step.
             s.free = 10;
             s.uploadBytes = 100;
             s.moves = sectionMoves(2);
         }),
         false, "In OneDrive umziehen …", true},
        {"moves first", made([](Summary& s) { s.moves = sectionMoves(1); }), false, "In OneDrive umziehen …", true},
        {"outdated", made([](Summary& s) { s.isOutdated = true; }), false, "Neu vergleichen", true},
        {"outdated while comparing", made([](Summary& s) { s.isOutdated = true; }), true, "Neu vergleichen", false},
    };
    for (const auto& c : cases) {
        // Every case gets a new compare date here, so no case can read the summary of the one
        // before.
        show(c.summary);
        // Set once the summary is on the card: a compare that runs then must keep the summary and
        // its button and only disable the button.
        if (c.comparing) {
            Protection::CompareProgress progress;
            progress.libraryPlace = QStringLiteral("Bibliothek");
            protection->setCompare(progress);
        }
        EXPECT_EQ(buttonTitle(), QString::fromUtf8(c.button)) << c.name;
        // Cases without a button have nothing to enable; their `enabled` value is not looked at.
        if (section->actionButton()) {
            EXPECT_EQ(section->actionButton()->isEnabled(), c.enabled) << c.name;
        }
        // Also ends the compare of the last kind of case, so the next `show()` starts without one.
        protection->setCompare(std::nullopt);
    }
    EXPECT_EQ(protection->compares, 0) << "no compare without a press";
}

// Calls the static function directly, so neither a card nor a model is needed. The four figures
// come in a fixed order: order, uploads, space, moves. Comparing whole lists checks title, value
// and tone together.
TEST(OrganizeCloudSectionFigures, KeyFiguresFollowTheTable)
{
    const auto made = [](const std::function<void(Summary&)>& change) {
        Summary summary;
        change(summary);
        return summary;
    };
    const struct {
        const char* name;
        Summary summary;
        QList<KPI> figures;
    } cases[] = {
        {"same order, nothing to do",
         made([](Summary& s) { s.free = 5'000'000; }),
         {{"Ordnung", "gleich", Tone::ok},
          {"Noch hochzuladen", "nichts", Tone::ok},
          {"Platz in OneDrive", "5 MB frei", Tone::ok},
          {"Umzüge", "keine offen", Tone::ok}}},
        {"one move running, space unknown",
         made([](Summary& s) {
             // Free space is left unset: "unbekannt" must stay plain, because an unknown value is
             // no alarm.
             s.pendingMoves = 1;
             s.uploadBytes = 1'500'000;
         }),
         {{"Ordnung", "zieht nach", Tone::plain},
          {"Noch hochzuladen", "1,5 MB", Tone::plain},
          {"Platz in OneDrive", "unbekannt", Tone::plain},
          {"Umzüge", "1 laufen", Tone::plain}}},
        {"too little space while moves run",
         made([](Summary& s) {
             // 1,000,000 bytes are missing, but while moves run the figure gives no amount, just
             // "reicht nicht".
             s.pendingMoves = 3;
             s.uploadBytes = 2'000'000;
             s.free = 1'000'000;
         }),
         {{"Ordnung", "zieht nach", Tone::plain},
          {"Noch hochzuladen", "2 MB", Tone::plain},
          {"Platz in OneDrive", "reicht nicht", Tone::alert},
          {"Umzüge", "3 laufen", Tone::plain}}},
        {"too little space",
         made([](Summary& s) {
             // Without running moves the gap is spelled out: 2,000,000 - 500,000 = 1,500,000
             // bytes, shown as "fehlen 1,5 MB".
             s.uploadBytes = 2'000'000;
             s.free = 500'000;
             s.oldFolders = {{QStringLiteral("Alt"), 3, 10, 0}};
             s.moves = sectionMoves(1);
         }),
         {{"Ordnung", "1 Ordner alt", Tone::plain},
          {"Noch hochzuladen", "2 MB", Tone::plain},
          {"Platz in OneDrive", "fehlen 1,5 MB", Tone::alert},
          {"Umzüge", "1 vorgeschlagen", Tone::plain}}},
        {"outdated",
         made([](Summary& s) {
             // Being outdated wins over the two old folders: the figure says "umgezogen", not "2
             // Ordner alt".
             s.isOutdated = true;
             s.oldFolders = {{QStringLiteral("Alt"), 3, 10, 0}, {QStringLiteral("Handy"), 3, 10, 0}};
         }),
         {{"Ordnung", "umgezogen", Tone::plain},
          {"Noch hochzuladen", "nichts", Tone::ok},
          {"Platz in OneDrive", "unbekannt", Tone::plain},
          {"Umzüge", "keine offen", Tone::ok}}},
        {"old folders and misplaced files",
         made([](Summary& s) {
             // 1234 moves check the German thousands point, "1.234".
             s.oldFolders = {{QStringLiteral("Alt"), 3, 10, 0}, {QStringLiteral("Handy"), 3, 10, 0}};
             s.moves = sectionMoves(1234);
         }),
         {{"Ordnung", "2 Ordner alt", Tone::plain},
          {"Noch hochzuladen", "nichts", Tone::ok},
          {"Platz in OneDrive", "unbekannt", Tone::plain},
          {"Umzüge", "1.234 vorgeschlagen", Tone::plain}}},
        {"one file elsewhere",
         made([](Summary& s) { s.misplaced = 1; }),
         {{"Ordnung", "1 Datei woanders", Tone::plain},
          {"Noch hochzuladen", "nichts", Tone::ok},
          {"Platz in OneDrive", "unbekannt", Tone::plain},
          {"Umzüge", "keine offen", Tone::ok}}},
        {"files elsewhere",
         made([](Summary& s) { s.misplaced = 4; }),
         {{"Ordnung", "4 Dateien woanders", Tone::plain},
          {"Noch hochzuladen", "nichts", Tone::ok},
          {"Platz in OneDrive", "unbekannt", Tone::plain},
          {"Umzüge", "keine offen", Tone::ok}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrganizeCloudSection::keyFigures(c.summary), c.figures) << c.name;
}

// Checks the row limit of each list at its edge: exactly full, with no rest line, and one over,
// with "und 1 weitere". Then it checks that sorting happens before the cut.
TEST_F(OrganizeCloudSectionTest, ListsAreCutWithRestLines)
{
    // Sizes grow with the index, so the input is smallest first and a list that is cut without
    // sorting would show the wrong folders. All files are in the library too, 2 of 2.
    const auto folders = [](int count, qint64 bytes) {
        QList<OldFolder> list;
        for (int i = 0; i < count; ++i)
            list.append({QStringLiteral("Alt %1").arg(i), 2, bytes + i, 2});
        return list;
    };
    const auto cloudOnly = [](int count) {
        QList<CloudOnly> list;
        for (int i = 0; i < count; ++i) {
            CloudOnly folder;
            folder.path = QStringLiteral("Nur %1").arg(i);
            folder.bytes = 1000 + i;
            list.append(folder);
        }
        return list;
    };
    // Sizes fall with the index, so these already come largest first, and the cases look only at
    // the number of rows.
    const auto uploads = [](int count) {
        QList<Folder> list;
        for (int i = 0; i < count; ++i)
            list.append({QStringLiteral("2024/Ordner %1").arg(i), 1, 10'000 - i});
        return list;
    };
    // The limits are 5 for uploads and old folders, 6 for folders only in OneDrive and 40 for
    // moves. 1041 moves leave 1041 - 40 = 1001, written "1.001".
    const struct {
        List list;
        int count;
        int rows;
        const char* rest;
    } cases[] = {
        {List::uploads, 5, 5, ""},
        {List::uploads, 6, 5, "und 1 weitere"},
        {List::oldFolders, 5, 5, ""},
        {List::oldFolders, 6, 5, "und 1 weitere"},
        {List::cloudOnly, 6, 6, ""},
        {List::cloudOnly, 7, 6, "und 1 weitere"},
        {List::moves, 40, 40, ""},
        {List::moves, 41, 40, "und 1 weitere"},
        {List::moves, 1041, 40, "und 1.001 weitere"},
    };
    for (const auto& c : cases) {
        // Fills one list per case, so a limit cannot be met by rows of another list.
        Summary summary;
        switch (c.list) {
        case List::uploads:
            summary.uploads = uploads(c.count);
            break;
        case List::oldFolders:
            summary.oldFolders = folders(c.count, 100);
            break;
        case List::cloudOnly:
            summary.cloudOnly = cloudOnly(c.count);
            break;
        case List::moves:
            summary.moves = sectionMoves(c.count);
            break;
        }
        show(summary);
        EXPECT_EQ(section->rows(c.list).size(), c.rows) << int(c.list) << " " << c.count;
        EXPECT_EQ(section->restLine(c.list), QString::fromUtf8(c.rest)) << int(c.list) << " " << c.count;
    }
    // The largest first: the old folder left out is the smallest one.
    Summary summary;
    // Six folders of 100 to 105 bytes for five rows: "Alt 0" with 100 bytes falls out and "Alt 5"
    // leads.
    summary.oldFolders = folders(6, 100);
    summary.cloudOnly = cloudOnly(7);
    show(summary);
    EXPECT_EQ(rowNames(section->rows(List::oldFolders)), (QStringList{"Alt 5", "Alt 4", "Alt 3", "Alt 2", "Alt 1"}));
    EXPECT_EQ(section->rows(List::cloudOnly).first()->name(), QStringLiteral("Nur 6"));
    EXPECT_EQ(section->rows(List::oldFolders).first()->size(), QStringLiteral("105 Byte"));
    // Both files are in the library and no move touches the folder, so the copy in OneDrive simply
    // stays.
    EXPECT_EQ(section->rows(List::oldFolders).first()->detail(), QStringLiteral("liegt schon am Platz, Kopie bleibt"));
}

// Both lists sort by size, largest first, but settle ties differently, which the two halves check
// with equal sizes.
TEST(OrganizeCloudSectionOrder, EqualSizesKeepTheirOrderOrGoByPath)
{
    // Ties keep their input order: "Mitte" with 30 bytes moves to the front, while Zeta, Alpha and
    // Beta follow as given, not by name.
    const QList<OldFolder> old = OrganizeCloudSection::sortedOldFolders(
        {{"Zeta", 1, 10, 0}, {"Alpha", 1, 10, 0}, {"Mitte", 1, 30, 0}, {"Beta", 1, 10, 0}});
    QStringList oldNames;
    for (const OldFolder& folder : old)
        oldNames << folder.path;
    EXPECT_EQ(oldNames, (QStringList{"Mitte", "Zeta", "Alpha", "Beta"}));

    // Ties go by path here, compared by character code and not by German dictionary rules: "Äpfel"
    // comes after "Zeta", because Ä has a higher code than Z.
    QList<CloudOnly> only;
    for (const char* path : {"Zeta", "Äpfel", "Alpha", "Mitte"}) {
        CloudOnly folder;
        folder.path = QString::fromUtf8(path);
        folder.bytes = QString::fromUtf8(path) == QStringLiteral("Mitte") ? 30 : 10;
        only.append(folder);
    }
    QStringList onlyNames;
    for (const CloudOnly& folder : OrganizeCloudSection::sortedCloudOnly(only))
        onlyNames << folder.path;
    EXPECT_EQ(onlyNames, (QStringList{"Mitte", "Alpha", "Zeta", "Äpfel"}));
}

// The status depends on two things: whether a move touches the folder, and how many of its files
// the library has. The table crosses both.
TEST(OrganizeCloudSectionTexts, OldFolderStatusFollowsItsMovesAndItsCopies)
{
    // Three moves seen from the folder "2024": one from inside it, one from a neighbour and one of
    // the folder itself. "2024-Alpen" starts with the same letters but is not below "2024", so
    // matching must respect the slash.
    const QList<CloudRelocation::Move> below{{QStringLiteral("2024/Alpen"), QStringLiteral("2024/06 Alpen")}};
    const QList<CloudRelocation::Move> beside{{QStringLiteral("2024-Alpen"), QStringLiteral("2024/06 Alpen")}};
    const QList<CloudRelocation::Move> itself{{QStringLiteral("2024"), QStringLiteral("Archiv/2024")}};
    // The folder has 4 files: 0 in the library means only in OneDrive, 4 means all have a copy, 2
    // means some do. The pointers refer to the lists above, which outlive the table.
    const struct {
        qint64 inLibrary;
        const QList<CloudRelocation::Move>* moves;
        const char* status;
    } cases[] = {
        {0, &below, "nur in OneDrive, zieht an seinen Platz"},
        {4, &below, "zieht an seinen Platz"},
        {2, &below, "zieht teils um"},
        {4, &itself, "zieht an seinen Platz"},
        {0, &beside, "nur in OneDrive, bleibt"},
        {4, &beside, "liegt schon am Platz, Kopie bleibt"},
        {2, &beside, "teils nur in OneDrive"},
    };
    for (const auto& c : cases) {
        const OldFolder folder{QStringLiteral("2024"), 4, 100, c.inLibrary};
        EXPECT_EQ(OrganizeCloudSection::oldFolderStatus(folder, *c.moves), QString::fromUtf8(c.status)) << c.status;
    }
}

// Compares the whole list of notes, so their order and the absence of extra ones are checked along
// with singular and plural.
TEST(OrganizeCloudSectionTexts, NotesForOneAndForMany)
{
    CloudOnly note;
    note.path = QStringLiteral("Alt/Rom");
    note.place = QStringLiteral("2025/Rom");
    note.state = CloudOnly::State::placed();
    Summary one;
    one.heldBack = 1;
    one.relocationProblem = QStringLiteral("Keine Verbindung.");
    one.elsewhere = 1;
    one.elsewhereBytes = 1'500'000;
    one.blocked = 1;
    // 1,000,000 bytes are missing and the trash holds 1,200,000, so emptying it would make the
    // upload fit and the note is shown.
    one.free = 1'000'000;
    one.uploadBytes = 2'000'000;
    one.trash = 1'200'000;
    one.unchecked = 1;
    one.cloudOnly = {note};
    one.moves = sectionMoves(1);
    EXPECT_EQ(OrganizeCloudSection::notes(one),
              (QStringList{
                  "1 Datei wartet, bis OneDrive die Umzüge nachgezogen hat.",
                  "Zuletzt ging es nicht: Keine Verbindung.",
                  "1 Datei (1,5 MB) liegt schon an anderer Stelle in OneDrive und geht nicht noch einmal hoch.",
                  "1 Datei bleibt in OneDrive, wo sie ist: Am Ziel liegt schon etwas anderes.",
                  "Den Papierkorb in OneDrive leeren gibt 1,2 MB frei.",
                  "1 Datei in OneDrive hat keine Prüfsumme und lässt sich nicht vergleichen.",
                  "1 Ordner liegt nur in OneDrive. Ordnen legt ihn in der Bibliothek mit einer Notiz an, geladen wird "
                  "nichts.",
                  "Ordnen verschiebt in OneDrive nur. Nichts wird gelöscht, nichts neu hochgeladen.",
              }));

    // The plural forms, with some values left out on purpose: no problem and no trash, so those
    // two notes are missing. There are no moves either, only an old folder, and the closing note
    // still comes.
    Summary many;
    many.heldBack = 1200;
    many.elsewhere = 3;
    many.elsewhereBytes = 3'000'000;
    many.blocked = 2;
    many.unchecked = 2;
    many.cloudOnly = {note, note};
    // Gives the second entry its own path; otherwise both would be the same folder.
    many.cloudOnly[1].path = QStringLiteral("Alt/Paris");
    many.oldFolders = {{QStringLiteral("Alt"), 1, 1, 0}};
    EXPECT_EQ(OrganizeCloudSection::notes(many),
              (QStringList{
                  "1.200 Dateien warten, bis OneDrive die Umzüge nachgezogen hat.",
                  "3 Dateien (3 MB) liegen schon an anderer Stelle in OneDrive und gehen nicht noch einmal hoch.",
                  "2 Dateien bleiben in OneDrive, wo sie sind: Am Ziel liegt schon etwas anderes.",
                  "2 Dateien in OneDrive haben keine Prüfsumme und lassen sich nicht vergleichen.",
                  "2 Ordner liegen nur in OneDrive. Ordnen legt sie in der Bibliothek mit einer Notiz an, geladen wird "
                  "nichts.",
                  "Ordnen verschiebt in OneDrive nur. Nichts wird gelöscht, nichts neu hochgeladen.",
              }));

    // Outdated: no cloud-only note; the trash note only when emptying it helps.
    Summary outdated = one;
    outdated.isOutdated = true;
    // With 100 bytes in the trash the upload still would not fit: 1,000,000 + 100 is less than
    // 2,000,000. The eight notes of `one` lose this one and the cloud-only one, which leaves six.
    outdated.trash = 100;
    const QStringList left = OrganizeCloudSection::notes(outdated);
    EXPECT_EQ(left.size(), 6);
    EXPECT_FALSE(left.join(QLatin1Char('\n')).contains(QStringLiteral("Notiz")));
    EXPECT_FALSE(left.join(QLatin1Char('\n')).contains(QStringLiteral("Papierkorb")));
    // With nothing to report, not even the closing note about moving and deleting appears.
    EXPECT_TRUE(OrganizeCloudSection::notes(Summary{}).isEmpty());
}

// The count picks "Umzug" or "Umzüge" and takes the German thousands point; the folder stands in
// German quotation marks, written as escapes.
TEST(OrganizeCloudSectionTexts, TheConfirmationNamesTheMovesAndTheFolder)
{
    EXPECT_EQ(OrganizeCloudSection::moveMessage(1, QStringLiteral("Bilder/Bibliothek")),
              QStringLiteral("1 Umzug in \u201EBilder/Bibliothek\u201C. OneDrive verschiebt nur: Nichts wird gelöscht "
                             "oder neu hochgeladen. Liegt am Ziel schon etwas, bleibt die Datei, wo sie ist. Danach "
                             "vergleicht Quorvel neu."));
    EXPECT_TRUE(OrganizeCloudSection::moveMessage(3, QStringLiteral("Kelvast"))
                    .startsWith(QStringLiteral("3 Umzüge in \u201EKelvast\u201C. OneDrive verschiebt nur: ")));
    EXPECT_TRUE(
        OrganizeCloudSection::moveMessage(1500, QStringLiteral("K")).startsWith(QStringLiteral("1.500 Umzüge")));
}

// An upload with an empty path needs a name of its own. The accessible name joins name, detail and
// size with commas, so a screen reader gets the row as one phrase.
TEST_F(OrganizeCloudSectionTest, TheTopLevelIsNamedAndRowsSpeakAsOne)
{
    Summary summary;
    summary.uploads = {{QString(), 1, 2'000'000}, {QStringLiteral("2024/Alpen"), 3, 1'000'000}};
    show(summary);
    const QList<OrganizeCloudRow*> rows = section->rows(List::uploads);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->name(), QStringLiteral("oberste Ebene"));
    EXPECT_EQ(rows[0]->detail(), QStringLiteral("1 Datei"));
    EXPECT_EQ(rows[1]->detail(), QStringLiteral("3 Dateien"));
    EXPECT_EQ(rows[0]->accessibleName(), QStringLiteral("oberste Ebene, 1 Datei, 2 MB"));
}

// Goes through the dialog twice, first cancelling and then confirming, to show that the click on
// the card alone queues nothing.
TEST_F(OrganizeCloudSectionTest, UmziehenQueuesTheMovesAfterTheConfirmation)
{
    Summary summary;
    summary.moves = sectionMoves(3);
    show(summary);
    ASSERT_EQ(buttonTitle(), QStringLiteral("In OneDrive umziehen …"));

    // Cancelled: nothing queued.
    section->actionButton()->click();
    // The click has already returned while the dialog is open, so the card must open it without
    // blocking; otherwise the test would hang at the click.
    QMessageBox* box = section->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("In OneDrive umziehen?"));
    EXPECT_EQ(box->informativeText(), OrganizeCloudSection::moveMessage(3, drive.defaultFolder()));
    QStringList titles;
    for (QAbstractButton* button : box->buttons())
        titles << button->text();
    // Qt orders dialog buttons by platform, so the titles are sorted before they are compared.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Abbrechen", "Umziehen"}));
    saveGrab(box, QStringLiteral("OrganizeCloudSection-confirmation"));
    box->escapeButton()->click();
    // The card lets go of the dialog through the event loop, so the test waits for that before it
    // clicks again.
    ASSERT_TRUE(waitFor([this] { return section->confirmation() == nullptr; }));
    EXPECT_TRUE(drive.relocations().jobs.isEmpty());
    EXPECT_FALSE(model->comparesAfterMoves());

    section->actionButton()->click();
    box = section->confirmation();
    ASSERT_NE(box, nullptr);
    // Looks the button up by its text, for the same reason: its position differs between
    // platforms.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("Umziehen"))
            button->click();
    // All three moves go into one job in their order, and the model remembers to compare again
    // once they are done.
    ASSERT_EQ(drive.relocations().jobs.size(), 1);
    EXPECT_EQ(drive.relocations().jobs[0].moves(), summary.moves);
    EXPECT_TRUE(model->comparesAfterMoves());
}

// The order matters: the wish to compare afterwards is set within the click, and the retry follows
// on a later turn. A retry that finished first could otherwise end before the wish is there.
TEST_F(OrganizeCloudSectionTest, JetztNachziehenSetsTheWishThenRetriesOnItsOwnTurn)
{
    Summary summary;
    summary.pendingMoves = 2;
    summary.relocationProblem = QStringLiteral("Keine Verbindung.");
    show(summary);
    ASSERT_EQ(buttonTitle(), QStringLiteral("Jetzt nachziehen"));
    section->actionButton()->click();
    EXPECT_TRUE(model->comparesAfterMoves());
    EXPECT_EQ(drive.retries, 0) << "queued, not inside the click";
    ASSERT_TRUE(waitFor([this] { return drive.retries == 1; }));
    grabCard(QStringLiteral("OrganizeCloudSection-waitsForMoves"));
}

// Opens the list with the normal animation, closes it with the reduced one, and checks that an
// open list stays open when a new summary arrives.
TEST_F(OrganizeCloudSectionTest, TheMoveListFoldsWithTheGentleSpringOrTheReducedCurve)
{
    Summary summary;
    summary.moves = sectionMoves(2);
    show(summary);
    ASSERT_NE(section->movesToggle(), nullptr);
    EXPECT_EQ(section->movesToggle()->text(), QStringLiteral("Liste der Umzüge"));
    // The rows exist while the list is folded. They may be hidden themselves or just sit in a
    // hidden parent, so either counts.
    EXPECT_TRUE(section->rows(List::moves).first()->isHidden() || !section->rows(List::moves).first()->isVisible());
    // The setting holds for the whole process, so the old value is kept and put back after both
    // directions are tested.
    const bool reduced = ReduceMotion::isOn();
    ReduceMotion::setOn(false);
    section->movesToggle()->click();
    EXPECT_TRUE(section->showsMoves());
    EXPECT_EQ(section->movesToggle()->text(), QStringLiteral("Liste zu"));
    EXPECT_EQ(section->movesAnimation()->duration(), Motion::gentle.durationMs());
    // The animation has to end first; before that a row could still be on its way in or out.
    ASSERT_TRUE(waitFor([this] { return section->movesAnimation()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_TRUE(section->rows(List::moves).first()->isVisible());
    EXPECT_EQ(section->rows(List::moves).first()->name(), QStringLiteral("Alt/Ordner 0"));
    EXPECT_EQ(section->rows(List::moves).first()->detail(), QStringLiteral("2024/Ordner 0"));
    grabCard(QStringLiteral("OrganizeCloudSection-moves"));

    ReduceMotion::setOn(true);
    section->movesToggle()->click();
    EXPECT_FALSE(section->showsMoves());
    EXPECT_EQ(section->movesAnimation()->duration(), Motion::reducedMs);
    ASSERT_TRUE(waitFor([this] { return section->movesAnimation()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_FALSE(section->rows(List::moves).first()->isVisible());
    ReduceMotion::setOn(reduced);

    // The state survives a new summary.
    section->movesToggle()->click();
    // A third move makes the new summary differ, so its rows have to be built anew and the open
    // state cannot just be left over from unchanged rows.
    Summary more = summary;
    more.moves = sectionMoves(3);
    show(more);
    EXPECT_TRUE(section->showsMoves());
    EXPECT_EQ(section->movesToggle()->text(), QStringLiteral("Liste zu"));
}

// Counts the checks to show that a visible card refreshes once per new key, and that a hidden one
// does no work.
TEST_F(OrganizeCloudSectionTest, ANewKeyRefreshesOnlyWhileShown)
{
    ready();
    EXPECT_EQ(check.calls, 0) << "hidden: no refresh";
    section->show();
    // The count rises when a check begins, so the test also waits until the model has finished it.
    ASSERT_TRUE(waitFor([this] { return check.calls == 1 && !model->isChecking(); }));
    // Gives a second, unwanted check the chance to start before the count is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(check.calls, 1);
    // The quota belongs to the key, so changing it starts a check although the compare date is the
    // same.
    drive.setQuota(kelvast::DriveQuota{1000, 100, 0});
    ASSERT_TRUE(waitFor([this] { return check.calls == 2 && !model->isChecking(); }));
    section->hide();
    // Uses another value than before; the same quota would leave the key as it was and prove
    // nothing about the hidden card.
    drive.setQuota(kelvast::DriveQuota{1000, 200, 0});
    QCoreApplication::processEvents();
    EXPECT_EQ(check.calls, 2);
    EXPECT_EQ(protection->compares, 0);
}

// The card as the running model shows it under "Ordnen": the personal
// OneDrive signed in against a fake Microsoft Graph (account, quota and
// drive listing from there), the controller holding the compare of the
// library with that listing, the organize page built over the central model.

namespace quorvel::testing {

namespace detail_OrganizeCloudAppTest {

using kelvast::test::FakeGraph;

/// Real services, but no disks are scanned, the controller's compare is
/// set by the test, and the personal OneDrive talks to the fake Graph.
class CloudOrderAppServices : public AppServices {
public:
    // The graph is held by reference and must outlive this object; the library path is taken over.
    CloudOrderAppServices(const FakeGraph& graph, QString library) : m_graph(graph), m_library(std::move(library)) {}
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<ReadyLibrary>();
        made->ready(m_library, 1);
        return made;
    }
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override
    {
        kelvast::OneDriveService::Setup setup;
        setup.defaults = &kelvast::platform::Defaults::standard();
        // The token is valid for ten years from now, so the service starts signed in and no
        // renewal falls due during the test.
        setup.tokenStore = std::make_shared<kelvast::InMemoryTokenStore>(kelvast::OAuthTokens{
            QStringLiteral("token-1"), QStringLiteral("erneuern"), QDateTime::currentDateTimeUtc().addYears(10)});
        setup.http = kelvast::test::ownClient();
        setup.graphBaseURL = m_graph.baseURL();
        return std::make_unique<kelvast::OneDriveService>(std::move(setup));
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& library, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<organizecloud::CloudOrderProtection>(library, oneDrive);
        // Ownership goes to the caller; the plain pointer stays behind so the test can set compare
        // results. It is null until the model asks for the controller, and valid as long as the
        // model keeps it.
        protection = made.get();
        return made;
    }
    organizecloud::CloudOrderProtection* protection = nullptr;

private:
    const FakeGraph& m_graph;
    QString m_library;
};

} // namespace detail_OrganizeCloudAppTest

using namespace detail_OrganizeCloudAppTest;

class OrganizeCloudAppTest : public KeychainAppTest {};

// Runs the real chain from the drive listing to the card. The fake Graph supplies account, quota
// and files; only the compare result is put in by hand.
TEST_F(OrganizeCloudAppTest, TheOrganizePageShowsTheCardOverAFakeGraphListing)
{
    FakeGraph graph;
    // Answers just the account request. `rfind` with position 0 tests for a prefix, so "/me?"
    // matches while "/me/drive" does not; an empty result hands the request on to the fake's own
    // answers.
    graph.setIntercept([](const FakeGraph::Request& request) -> std::optional<FakeGraph::Answer> {
        if (request.target.rfind("/me?", 0) == 0)
            return FakeGraph::Answer::json(200, R"({"displayName":"Anna","mail":"anna@example.org"})");
        return std::nullopt;
    });
    graph.addFile("Bibliothek/2024/Alpen/gipfel.jpg", "gipfel");
    graph.addFile("Bibliothek/Alt/Rom/forum.jpg", "forum-forum");
    const QString folder = tempPath(QStringLiteral("Bibliothek"));
    // The order of these locals matters: they are destroyed in reverse, so the model goes before
    // the services it uses, and those before the graph they refer to.
    CloudOrderAppServices services(graph, folder);
    AppModel model(&services);
    kelvast::OneDriveService& oneDrive = model.oneDrive();
    // Connection and quota arrive through requests, so both are awaited; the quota is needed later
    // for the free space.
    ASSERT_TRUE(waitFor([&] { return oneDrive.isConnected() && oneDrive.quota().has_value(); }));
    EXPECT_EQ(oneDrive.mirrorFolder(), QStringLiteral("Bibliothek"));

    // The page is shown before anything was compared.
    OrganizePage page(&model.organizePage());
    page.resize(900, 900);
    page.show();
    OrganizeCloudSection* section = page.cloudSection();
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(waitFor([&] { return section->shows() == OrganizeCloudSection::Shows::notCompared; }));

    // The compare as the controller leaves it: the drive as listed, the
    // library with the summit photo (also in OneDrive) and one more.
    std::optional<kelvast::RemoteInventory> listed;
    // The callback writes to the local `listed` by reference, so the test has to wait for it. On
    // an error nothing is written and the wait below fails.
    oneDrive.refreshSnapshot([](const kelvast::DriveRefreshProgress&) {},
                             [&](kelvast::OneDriveService::Result<kelvast::DriveRefresh> result) {
                                 if (result.value)
                                     listed = result.value->inventory;
                             });
    ASSERT_TRUE(waitFor([&] { return listed.has_value(); }));
    // Remote paths begin with the mirror folder, library paths do not. Taking the fingerprint from
    // the listing makes the two copies of the photo count as the same file.
    const auto summit = listed->inventory.constFind(organizecloud::cloudOrderPath("Bibliothek/2024/Alpen/gipfel.jpg"));
    ASSERT_NE(summit, listed->inventory.constEnd());
    kelvast::Listing library;
    library.insert(organizecloud::cloudOrderPath("2024/Alpen/gipfel.jpg"), summit.value());
    // The one file OneDrive does not have, so its 2,500,000 bytes are the whole upload.
    library.insert(organizecloud::cloudOrderPath("2024/Alpen/tal.jpg"),
                   kelvast::Fingerprint(2'500'000, QStringLiteral("dGFs")));
    services.protection->setPlannedLibrary(folder);
    services.protection->setLibraryInventory(library);
    services.protection->setDrive(listed);
    // Set last, as in `ready()`: the key needs a compare date, so the other parts are complete by
    // the time the model can check.
    services.protection->setLastChecked(QDateTime::currentDateTimeUtc());

    ASSERT_TRUE(waitFor([&] { return section->shows() == OrganizeCloudSection::Shows::summary; }));
    const std::optional<OrganizeCloudModel::Summary>& summary = model.organizeCloud().summary();
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->mirror, QStringLiteral("Bibliothek"));
    EXPECT_EQ(summary->uploadBytes, 2'500'000);
    ASSERT_TRUE(summary->free.has_value());
    EXPECT_EQ(section->mirrorLabel()->text(), QStringLiteral("Bibliothek"));
    EXPECT_EQ(section->statusText(), summary->preflight());
    ASSERT_EQ(section->figures().size(), 4);
    // Index 1 is the upload figure and index 2 the space, in the order the table of key figures
    // fixes.
    EXPECT_EQ(section->figures()[1].value, kelvast::GermanFormat::bytes(2'500'000));
    EXPECT_EQ(section->figures()[2].tone, KPI::Tone::alert) << "600 bytes free cannot take 2.5 MB";
    ASSERT_EQ(section->rows(OrganizeCloudSection::List::uploads).size(), 1);
    // The row names the folder of the missing file. "Alt/Rom" is no upload, since it is only in
    // OneDrive.
    EXPECT_EQ(section->rows(OrganizeCloudSection::List::uploads).first()->name(), QStringLiteral("2024/Alpen"));
    waitFor([] { return false; }, 600);
    saveGrab(&page, QStringLiteral("OrganizeCloudSection-app"), QSize(900, 700));
    EXPECT_EQ(services.protection->compares, 1) << "only the one the connection starts";

    // Signing out of the real service has to empty the card too, although the compare result is
    // still set.
    oneDrive.signOut();
    ASSERT_TRUE(waitFor([&] { return section->shows() == OrganizeCloudSection::Shows::nothing; }));
}

} // namespace quorvel::testing
