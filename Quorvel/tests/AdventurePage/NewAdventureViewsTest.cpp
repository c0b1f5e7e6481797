// The new adventure sheet over a real temporary library folder and the real
// support folder ("abenteuer-leer.json"): its steps, answers, summary, the
// library's problems, the folders it makes and where it sends the window;
// the prepared adventure page with its header, card row and "Bearbeiten"
// menu; both reached through the main window.

#include "Quorvel/AdventurePage/NewAdventureViews.h"
#include "Quorvel/AssignmentViews/AssignmentWiring.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/tests/HostileLibraryTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/StatusTestSupport.h"
#include "Quorvel/tests/TextFitTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/QuickDate.h"
#include "library/NewAdventureFlow.h"
#include "platform/FileReveal.h"
#include "testsupport/WaitAsserts.h"
#include "workflow/WorkflowStage.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

namespace quorvel::testing {

namespace detail_newadventureviewstest {

// Gives noon in Berlin time. Noon lies far enough from midnight that a conversion to a nearby zone
// still yields the same calendar day.
QDateTime berlin(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0), QTimeZone(QByteArrayLiteral("Europe/Berlin")));
}

/// Lets step changes and entrances finish, then saves the picture.
void settledGrab(QWidget* widget, const QString& name, QSize size = {})
{
    // The default QSize is invalid, so a call without a size leaves the widget as large as it made
    // itself.
    if (size.isValid())
        widget->resize(size);
    widget->show();
    saveGrab(widget, name, size);
}

// The short titles of the trail in step order, so one comparison checks which steps there are and
// how they follow each other.
QStringList marks(const kelvast::StepTrail& trail)
{
    QStringList titles;
    for (const kelvast::StepTrail::Step& step : trail.steps)
        titles << step.mark;
    return titles;
}

// Joins label and value, as in "Zeitraum: offen", so that one string list checks wording, values
// and order of the summary at once.
QStringList rowLines(const QList<SummaryCard::Row>& rows)
{
    QStringList lines;
    for (const SummaryCard::Row& row : rows)
        lines << row.label + QStringLiteral(": ") + row.value;
    return lines;
}

// An adventure with a single recording and the year set by hand. The year is set apart from the
// folder path and is not read from it here.
kelvast::Trip yearTrip(const QString& folder, const QString& title, std::optional<int> year)
{
    kelvast::Trip trip = adventure(folder, title, {QStringLiteral("a.jpg")});
    trip.year = year;
    return trip;
}

} // namespace detail_newadventureviewstest

using namespace detail_newadventureviewstest;

// Gives each test a status model without a stored list of planned adventures, a folder opener that
// only records, and sheets whose clock stands still.
class NewAdventureViewsTest : public statustest::StatusModelTest {
protected:
    void SetUp() override
    {
        // Removed before the base set-up runs, so that nothing created there can load a list that
        // an earlier test left behind.
        QFile::remove(PlannedAdventureStore::file());
        StatusModelTest::SetUp();
        // Stands in for opening a folder on the desktop: the address is kept in `opened` and
        // success is reported. The lambda holds `this`, so it must not stay installed longer than
        // the fixture lives.
        kelvast::platform::FileReveal::setFolderOpener([this](const QUrl& folder) {
            opened.append(folder);
            return true;
        });
    }
    void TearDown() override
    {
        // Takes the recording opener out first, because it points into this fixture.
        kelvast::platform::FileReveal::setFolderOpener({});
        StatusModelTest::TearDown();
        // Comes after the base tear-down, so that a list written during that tear-down is removed
        // as well.
        QFile::remove(PlannedAdventureStore::file());
    }
    QString library() const { return tempPath(QStringLiteral("Bibliothek")); }
    // Makes a sheet that believes it is 10 May 2026 unless told otherwise. That is why plans
    // without a start land under "2026/" in these tests, whatever year the machine has.
    std::unique_ptr<NewAdventureSheet> makeSheet(const QDateTime& now = berlin(2026, 5, 10))
    {
        auto sheet = std::make_unique<NewAdventureSheet>(model->adventureFaces(), &model->adventurePlans());
        // Clock and calendar are both fixed before the sheet is shown. `now` is captured by value,
        // so the clock still works after this function has returned.
        sheet->setClock([now] { return now; }, kelvast::Calendar::create(QStringLiteral("Europe/Berlin")));
        sheet->show();
        QCoreApplication::processEvents();
        return sheet;
    }
    /// Types the name and goes on to the summary.
    static void toSummit(NewAdventureSheet& sheet, const QString& title)
    {
        sheet.setTitle(title);
        // Stops at the summary, or earlier at a step that refuses to go on. A name that makes no
        // folder name therefore ends the loop on the first step instead of running forever. "Zeit"
        // is passed unanswered, since it may be skipped.
        while (!sheet.stepper()->trail().isSummary() && sheet.stepper()->trail().canAdvance())
            sheet.stepper()->advance();
        QCoreApplication::processEvents();
    }
    // Puts an adventure on the list without going through the sheet and returns the list's entry
    // as a copy. The year given to the planner is always 2026, even with a start, so "Island"
    // becomes "2026/Island".
    kelvast::PlannedAdventure planned(const QString& title, bool team, std::optional<QDateTime> start = std::nullopt)
    {
        // The plan is dereferenced below without a check, so the title has to be one the planner
        // can turn into a folder name.
        const auto plan = kelvast::AdventurePlanner::plan(title, 2026, library());
        model->plannedAdventures().plan(*plan, kelvast::NewAdventure{title, start, std::nullopt, team}, library());
        return *model->plannedAdventures().list().adventure(plan->folder);
    }
    // Folders handed to the opener, in the order of the calls. GoogleTest builds a new fixture for
    // each test, so the list starts out empty.
    QList<QUrl> opened;
};

// ---- the sheet ---------------------------------------------------------------

TEST_F(NewAdventureViewsTest, AloneTheSheetAsksPlaceAndTimeAndMakesTheFolders)
{
    readyLibrary();
    auto sheet = makeSheet();
    StepperSheet& stepper = *sheet->stepper();
    EXPECT_EQ(sheet->size(), QSize(780, 640));
    EXPECT_EQ(marks(stepper.trail()), (QStringList{QStringLiteral("Ort"), QStringLiteral("Zeit")}));
    EXPECT_EQ(stepper.heading()->text(), QStringLiteral("Wohin geht’s?"));
    ASSERT_NE(sheet->nameField(), nullptr);
    EXPECT_EQ(sheet->nameField()->field()->placeholderText(), QStringLiteral("z. B. Lofoten"));
    EXPECT_EQ(sheet->suggestionChips(), nullptr) << "no adventures, no suggestions";
    settledGrab(sheet.get(), QStringLiteral("new-adventure-where"));

    // Names that make no folder name keep the first step unanswered.
    for (const char* typed : {". . .", "   ", "..", ""}) {
        sheet->setTitle(QString::fromUtf8(typed));
        EXPECT_FALSE(stepper.trail().canAdvance()) << typed;
        // Return has to obey the same rule as the button: on an unanswered name the trail stays at
        // position 0.
        QTest::keyClick(sheet->nameField()->field(), Qt::Key_Return);
        EXPECT_EQ(stepper.trail().position, 0) << typed;
    }
    // Typing counts; Return moves one step on, once.
    sheet->nameField()->field()->setFocus();
    // Real key presses, unlike `setTitle` above, so this also covers the way from the text field
    // to the sheet's title.
    QTest::keyClicks(sheet->nameField()->field(), QStringLiteral("Alpen/Ost"));
    // The title keeps the slash as it was typed. Only the planned folder replaces it, and the
    // summary below shows "Alpen-Ost".
    EXPECT_EQ(sheet->title(), QStringLiteral("Alpen/Ost"));
    ASSERT_TRUE(stepper.trail().canAdvance());
    QTest::keyClick(sheet->nameField()->field(), Qt::Key_Return);
    EXPECT_EQ(stepper.trail().position, 1);
    QCoreApplication::processEvents();
    ASSERT_NE(sheet->rangePicker(), nullptr);
    // Without a period there is nothing to label, and the button offers to skip. Once a period is
    // set it reads "Weiter" instead, as a later test checks.
    EXPECT_TRUE(sheet->rangeLabel()->isHidden());
    EXPECT_EQ(stepper.trailingButton()->text(), QStringLiteral("Überspringen"));
    settledGrab(sheet.get(), QStringLiteral("new-adventure-when"));
    stepper.advance();
    QCoreApplication::processEvents();

    ASSERT_TRUE(stepper.trail().isSummary());
    EXPECT_EQ(stepper.heading()->text(), QStringLiteral("Passt das so?"));
    EXPECT_EQ(stepper.trailingButton()->text(), QStringLiteral("Abenteuer anlegen"));
    // The folder row already shows what will be made: the slash has become a hyphen, and 2026
    // comes from the fixed clock because no start was given.
    EXPECT_EQ(rowLines(sheet->summaryRows()),
              (QStringList{QStringLiteral("Ordner: 2026/Alpen-Ost mit fotos und videos"),
                           QStringLiteral("Zeitraum: offen"), QStringLiteral("Team: allein")}));
    ASSERT_NE(sheet->summaryCard(), nullptr);
    EXPECT_EQ(sheet->blockedNote(), nullptr);
    settledGrab(sheet.get(), QStringLiteral("new-adventure-summit"));

    // On the summary the trailing button no longer advances: it makes the folders and closes the
    // sheet. Other tests reach the same result by calling `create()`.
    stepper.trailingButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(sheet->problem(), std::nullopt);
    for (const char* made : {"2026", "2026/Alpen-Ost", "2026/Alpen-Ost/fotos", "2026/Alpen-Ost/videos"})
        EXPECT_TRUE(QFileInfo(library() + QLatin1Char('/') + QString::fromUtf8(made)).isDir()) << made;
    const kelvast::PlannedAdventure* recorded =
        model->plannedAdventures().list().adventure(QStringLiteral("2026/Alpen-Ost"));
    ASSERT_NE(recorded, nullptr);
    // The list keeps the cleaned name as its title too, not the "Alpen/Ost" that was typed.
    EXPECT_EQ(recorded->title, QStringLiteral("Alpen-Ost"));
    EXPECT_FALSE(recorded->team);
    EXPECT_EQ(recorded->start, std::nullopt);
    (void)SupportFile::waitForWrite(PlannedAdventureStore::file());
    // The list in memory was checked above. The file is read only after the wait for its write,
    // otherwise the test could look before the content is there.
    QFile stored(PlannedAdventureStore::file());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("2026/Alpen-Ost"));
    // A folder without recordings is selected as a prepared adventure, not as a trip. Without a
    // team no connection is prefilled either.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::prepared(QStringLiteral("2026/Alpen-Ost")));
    EXPECT_FALSE(model->team().connectPrefill().has_value());
}

// A name longer than the card is set in three lines in the summary, the
// last cut with "…", and nothing of the sheet is cut without it.
TEST_F(NewAdventureViewsTest, ALongNameFillsThreeLinesOfTheSummaryCutWithAnEllipsis)
{
    readyLibrary();
    auto sheet = makeSheet();
    const QString name = hostile::longWord(QStringLiteral("Abenteuer"));
    toSummit(*sheet, name);
    ASSERT_TRUE(sheet->stepper()->trail().isSummary());
    ASSERT_NE(sheet->summaryCard(), nullptr);
    // The helper can fail fatally, which by itself would only leave the helper. The macro makes
    // such a failure end this test as well.
    ASSERT_NO_FATAL_FAILURE(expectSetInLinesCut(sheet->summaryCard(), name, 3, sheet.get()));
}

// Follows the team choice from the third step to the connection, which is prefilled at once but
// opens later, independently of the sheet's lifetime.
TEST_F(NewAdventureViewsTest, WithATeamTheTeamStepIsAnsweredAndTheConnectionOpensAfterTheSheet)
{
    readyLibrary();
    // Set before the sheet is made, because the mode decides its steps and wording: "Team" joins
    // the trail and the example name is a different one.
    model->setUsageMode(kelvast::UsageMode::teamClients);
    auto sheet = makeSheet();
    StepperSheet& stepper = *sheet->stepper();
    EXPECT_EQ(marks(stepper.trail()),
              (QStringList{QStringLiteral("Ort"), QStringLiteral("Zeit"), QStringLiteral("Team")}));
    EXPECT_EQ(sheet->nameField()->field()->placeholderText(), QStringLiteral("z. B. Hotel Seeblick"));
    // The spaces around the name are there on purpose: folder, list entry and prefill below all
    // have to say plain "Seeblick".
    sheet->setTitle(QStringLiteral("  Seeblick  "));
    // Two advances lead from "Ort" over the unanswered "Zeit" to "Team".
    stepper.advance();
    stepper.advance();
    QCoreApplication::processEvents();
    ASSERT_EQ(stepper.trail().current()->id, QStringLiteral("team"));
    EXPECT_TRUE(stepper.trail().canAdvance()) << "answered from the start";
    ASSERT_NE(sheet->aloneCard(), nullptr);
    // Working alone is the preset choice, which is why this step counts as answered before
    // anything is clicked.
    EXPECT_TRUE(sheet->aloneCard()->isSelected());
    EXPECT_FALSE(sheet->teamCard()->isSelected());
    EXPECT_EQ(sheet->aloneCard()->detailLabel()->text(), QStringLiteral("Nur auf diesem Rechner."));
    settledGrab(sheet.get(), QStringLiteral("new-adventure-team"));
    // The two cards exclude each other: choosing one has to take the selection from the other.
    sheet->teamCard()->click();
    EXPECT_TRUE(sheet->team());
    EXPECT_TRUE(sheet->teamCard()->isSelected());
    EXPECT_FALSE(sheet->aloneCard()->isSelected());
    stepper.advance();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rowLines(sheet->summaryRows()).contains(QStringLiteral("Team: mit Team")));

    sheet->create();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    // The prefill is there as soon as the sheet is accepted, while connecting has not begun. It
    // carries the trimmed title and the folder within the library.
    EXPECT_EQ(model->team().connectPrefill(),
              (kelvast::team::ConnectPrefill{QStringLiteral("Seeblick"), QStringLiteral("2026/Seeblick")}));
    EXPECT_FALSE(model->team().isConnecting());
    ASSERT_NE(model->plannedAdventures().list().adventure(QStringLiteral("2026/Seeblick")), nullptr);
    EXPECT_TRUE(model->plannedAdventures().list().adventure(QStringLiteral("2026/Seeblick"))->team);
    // The sheet is gone before the wait ends; the connection still opens.
    sheet.reset();
    // Keeps the event loop running for 200 ms without the sheet. The connection must still be
    // closed after that, so the delay before it opens is longer than this, and the longer wait
    // below then sees it open.
    QTest::qWait(200);
    EXPECT_FALSE(model->team().isConnecting());
    EXPECT_TRUE(QTest::qWaitFor([this] { return model->team().isConnecting(); }, kelvast::testing::defaultWaitMs));
}

// A file where a subfolder should go is reported but does not stop the rest: the adventure is
// still recorded and the other subfolder is made.
TEST_F(NewAdventureViewsTest, AFileInTheWayIsNamedInRedAndLeftAlone)
{
    readyLibrary();
    // Prepares the clash: the adventure's folder exists, and inside it "fotos" is a file and not a
    // folder.
    ASSERT_TRUE(QDir().mkpath(library() + QStringLiteral("/2026/Lofoten")));
    QFile file(library() + QStringLiteral("/2026/Lofoten/fotos"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("behalten");
    // Closed so that the content is on disk before the sheet looks, and so that the same object
    // can be opened for reading at the end.
    file.close();
    auto sheet = makeSheet();
    toSummit(*sheet, QStringLiteral("Lofoten"));
    ASSERT_NE(sheet->blockedNote(), nullptr);
    EXPECT_EQ(sheet->blockedNote()->text(), QStringLiteral("Dort liegt eine Datei, sie bleibt: 2026/Lofoten/fotos"));
    EXPECT_TRUE(nearColour(sheet->blockedNote()->palette().color(QPalette::WindowText), QColor(0xB3, 0x26, 0x1E)));
    settledGrab(sheet.get(), QStringLiteral("new-adventure-blocked"));
    // The sheet is accepted all the same, since a blocked subfolder is a note and not a problem.
    sheet->create();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_NE(model->plannedAdventures().list().adventure(QStringLiteral("2026/Lofoten")), nullptr);
    // Reads the file again after the folders were made: it must still hold its eight bytes
    // "behalten".
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("behalten"));
    EXPECT_TRUE(QFileInfo(library() + QStringLiteral("/2026/Lofoten/videos")).isDir());
}

TEST_F(NewAdventureViewsTest, WithoutAStartTheYearIsTodaysAndThePeriodStaysOpen)
{
    readyLibrary();
    // The clock stands in 2027 and the period below starts in 2026, so the folder shows which of
    // the two years was used.
    auto sheet = makeSheet(berlin(2027, 3, 1));
    sheet->setTitle(QStringLiteral("Rom"));
    // The plan follows the title directly and can be read before any step has been passed.
    EXPECT_EQ(sheet->plan()->folder, QStringLiteral("2027/Rom"));
    sheet->stepper()->advance();
    QCoreApplication::processEvents();

    // A period answers "when" and shows its label; a start picks the year.
    const kelvast::Calendar calendar = *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    // The period crosses New Year on purpose. Its start, 30 December 2026, decides, so the folder
    // is "2026/Rom" although both the end and today lie in 2027.
    sheet->setPeriod(berlin(2026, 12, 30), berlin(2027, 1, 2));
    EXPECT_TRUE(sheet->stepper()->trail().answered.contains(QStringLiteral("when")));
    EXPECT_FALSE(sheet->rangeLabel()->isHidden());
    // The expected text comes from the same function with the same calendar, so a change of
    // wording there does not break this test.
    EXPECT_EQ(sheet->rangeLabel()->text(),
              kelvast::QuickDate::rangeLabel(berlin(2026, 12, 30), berlin(2027, 1, 2), calendar));
    EXPECT_EQ(sheet->plan()->folder, QStringLiteral("2026/Rom"));
    EXPECT_EQ(sheet->stepper()->trailingButton()->text(), QStringLiteral("Weiter"));

    // Clearing it unanswers "when"; the step stays passable.
    sheet->setPeriod(std::nullopt, std::nullopt);
    EXPECT_FALSE(sheet->stepper()->trail().answered.contains(QStringLiteral("when")));
    EXPECT_TRUE(sheet->stepper()->trail().canAdvance());
    EXPECT_TRUE(sheet->rangeLabel()->isHidden());
    QCoreApplication::processEvents();
    sheet->stepper()->advance();
    QCoreApplication::processEvents();
    // With the period cleared, the year falls back to the clock's, and "2026/Rom" is "2027/Rom"
    // again.
    EXPECT_EQ(sheet->plan()->folder, QStringLiteral("2027/Rom"));
    // The flow's running text says "Zeitraum offen" without a colon, while the row of the card is
    // put together from label and value.
    EXPECT_TRUE(kelvast::NewAdventureFlow::summary(sheet->newAdventure(), calendar)
                    .startsWith(QStringLiteral("Zeitraum offen")));
    EXPECT_TRUE(rowLines(sheet->summaryRows()).contains(QStringLiteral("Zeitraum: offen")));
}

// Goes through the ways finishing can fail: no library, a library that is offline, and a folder
// that vanishes at the last moment. In each case the sheet stays unaccepted or names the problem,
// and no folder is made.
TEST_F(NewAdventureViewsTest, TheLibrarysProblemsAndFailuresAreSaidAndNothingIsMade)
{
    // No library folder: no plan, and finishing says so.
    {
        // Runs before `readyLibrary()` is called, so this sheet has no folder to plan in. The
        // order of the blocks matters here.
        auto sheet = makeSheet();
        // The name alone is enough to reach the summary. A missing library shows only as the dash
        // in the folder row and, on finishing, as the problem.
        toSummit(*sheet, QStringLiteral("Lofoten"));
        EXPECT_EQ(rowLines(sheet->summaryRows()).first(), QStringLiteral("Ordner: –"));
        sheet->create();
        // The problem is kept by the sheet and also written into the stepper's label, so both
        // places are compared.
        EXPECT_EQ(sheet->problem(), QStringLiteral("Die Bibliothek ist gerade nicht erreichbar."));
        EXPECT_EQ(sheet->stepper()->problemLabel()->text(),
                  QStringLiteral("Die Bibliothek ist gerade nicht erreichbar."));
        EXPECT_NE(sheet->result(), QDialog::Accepted);
        EXPECT_TRUE(model->plannedAdventures().list().adventures.isEmpty());
    }
    // Offline: without a grant the access action is offered, with one the disk is missing.
    readyLibrary();
    // The same offline state has two sentences, chosen by whether access is still needed.
    services->library->setState(LibraryStore::State::offline);
    services->library->setNeedsAccess(true);
    {
        auto sheet = makeSheet();
        EXPECT_EQ(sheet->libraryProblem(), QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen."));
        EXPECT_FALSE(sheet->stepper()->problemLabel()->isHidden());
        EXPECT_EQ(sheet->stepper()->problemLabel()->text(),
                  QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen."));
        EXPECT_TRUE(sheet->offersAccess());
        // The sheet is already open at this point and has to follow the library's change by
        // itself: both the sentence and the offered action change.
        services->library->setNeedsAccess(false);
        EXPECT_EQ(sheet->stepper()->problemLabel()->text(), QStringLiteral("Die SSD ist nicht angesteckt."));
        EXPECT_FALSE(sheet->offersAccess());
        // Not ready when finishing: the sentence replaces the library's line for good.
        toSummit(*sheet, QStringLiteral("Lofoten"));
        sheet->create();
        EXPECT_EQ(sheet->problem(), QStringLiteral("Die Bibliothek ist gerade nicht erreichbar."));
        // Before finishing, this switch would have brought back the access sentence and its
        // action. Now that a problem is set, the library's state no longer changes the line.
        services->library->setNeedsAccess(true);
        EXPECT_FALSE(sheet->offersAccess());
        EXPECT_EQ(sheet->stepper()->problemLabel()->text(),
                  QStringLiteral("Die Bibliothek ist gerade nicht erreichbar."));
        EXPECT_FALSE(QFileInfo::exists(library() + QStringLiteral("/2026")));
    }
    // The library folder went away before finishing.
    services->library->setState(LibraryStore::State::ready);
    services->library->setNeedsAccess(false);
    {
        auto sheet = makeSheet();
        // The summary is reached while the folder still exists, so the failure can only come up in
        // `create()` itself.
        toSummit(*sheet, QStringLiteral("Rom"));
        // A write of the library's own files still under way can put a file
        // back while the folder is being removed: removed again until gone.
        ASSERT_TRUE(kelvast::testing::waitFor([this] { return QDir(library()).removeRecursively(); }));
        sheet->create();
        // "Nicht angelegt:" marks an attempt that failed, unlike the bare sentence used above when
        // the library was not ready to begin with.
        EXPECT_EQ(sheet->problem(), QStringLiteral("Nicht angelegt: Die Bibliothek ist gerade nicht erreichbar."));
        EXPECT_NE(sheet->result(), QDialog::Accepted);
        // Making the adventure's folders must not quietly bring back the library folder that has
        // gone.
        EXPECT_FALSE(QFileInfo::exists(library()));
        EXPECT_TRUE(model->plannedAdventures().list().adventures.isEmpty());
        (void)SupportFile::waitForWrite(PlannedAdventureStore::file());
        // Looked for only after the wait, so that a write still under way would be noticed. A
        // failed attempt must leave no list file behind.
        EXPECT_FALSE(QFileInfo::exists(PlannedAdventureStore::file()));
    }
}

TEST_F(NewAdventureViewsTest, TheAccessActionsRefusalBecomesTheProblem)
{
    sandboxed(true);
    readyLibrary();
    defaults().setString(QStringLiteral("libraryFolderPath"), library());
    services->library->setState(LibraryStore::State::offline);
    auto sheet = makeSheet();
    // Switched on after the sheet was made, so the offer has to appear in a sheet that is already
    // open.
    services->library->setNeedsAccess(true);
    ASSERT_TRUE(sheet->offersAccess());
    // The folder the panel will answer with. The root of the file system is refused as a library,
    // which produces the problem checked below.
    m_panel.answers = {QStringLiteral("/")};
    sheet->allowAccess();
    ASSERT_EQ(m_panel.asked.size(), 1);
    ASSERT_TRUE(sheet->problem().has_value());
    EXPECT_TRUE(sheet->problem()->startsWith(QStringLiteral("Den ganzen Rechner kann Quorvel nicht nehmen.")));
    EXPECT_EQ(sheet->stepper()->problemLabel()->text(), *sheet->problem());
    EXPECT_FALSE(sheet->offersAccess()) << "once a problem is there, the action is gone";
    // With the action gone a second call does nothing: the panel has still been asked just once.
    sheet->allowAccess();
    EXPECT_EQ(m_panel.asked.size(), 1);
}

TEST_F(NewAdventureViewsTest, AFolderWithRecordingsOpensAsAnAdventure)
{
    readyLibrary();
    ASSERT_TRUE(QDir().mkpath(library() + QStringLiteral("/2026/Lofoten")));
    // The library lists this folder as a trip with a recording. That is why the window is sent to
    // the trip and not to a prepared page for the same path.
    services->library->setTrips({adventure(QStringLiteral("2026/Lofoten"), QStringLiteral("Lofoten"), {"a.jpg"})});
    auto sheet = makeSheet();
    toSummit(*sheet, QStringLiteral("Lofoten"));
    sheet->create();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::trip(QStringLiteral("2026/Lofoten")));
}

TEST_F(NewAdventureViewsTest, SuggestionsSkipThisYearsTitlesAndShowAtMostSix)
{
    readyLibrary();
    // "Lofoten" belongs to this year, so the 2025 "lofoten" drops out despite its lower case.
    // "Rom" stays, and the " rom " of 2024 counts as the same title once spaces and case are
    // ignored.
    QList<kelvast::Trip> trips{yearTrip(QStringLiteral("2026/Lofoten"), QStringLiteral("Lofoten"), 2026),
                               yearTrip(QStringLiteral("2025/lofoten"), QStringLiteral("lofoten"), 2025),
                               yearTrip(QStringLiteral("2025/Rom"), QStringLiteral("Rom"), 2025),
                               yearTrip(QStringLiteral("2024/rom"), QStringLiteral(" rom "), 2024)};
    // Six more titles make seven candidates together with "Rom". Only six are shown, so "Ort 5" is
    // left out.
    for (int i = 0; i < 6; ++i)
        trips.append(yearTrip(QStringLiteral("2023/Ort %1").arg(i), QStringLiteral("Ort %1").arg(i), 2023));
    services->library->setTrips(trips);
    auto sheet = makeSheet();
    const QStringList suggested = sheet->suggestions();
    EXPECT_EQ(suggested,
              (QStringList{QStringLiteral("Rom"), QStringLiteral("Ort 0"), QStringLiteral("Ort 1"),
                           QStringLiteral("Ort 2"), QStringLiteral("Ort 3"), QStringLiteral("Ort 4")}));
    ASSERT_NE(sheet->suggestionChips(), nullptr);
    const QList<QuickChip*> chips = sheet->suggestionChips()->chips();
    ASSERT_EQ(chips.size(), 6);
    settledGrab(sheet.get(), QStringLiteral("new-adventure-suggestions"));
    // A chip does the same as typing the name: it sets the title, fills the field and answers the
    // step.
    chips.at(0)->click();
    EXPECT_EQ(sheet->title(), QStringLiteral("Rom"));
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Rom"));
    EXPECT_TRUE(sheet->stepper()->trail().canAdvance());
}

// ---- the page ----------------------------------------------------------------

TEST_F(NewAdventureViewsTest, ThePageShowsHeaderTrailAndTheFirstCard)
{
    readyLibrary();
    // Without a start: no date fact, the pill all the same.
    PreparedAdventurePage bare(model->adventureFaces(), &model->adventurePlans(), &model->cardRoad(),
                               planned(QStringLiteral("Island"), false));
    EXPECT_TRUE(bare.header()->facts().isEmpty());
    EXPECT_EQ(bare.header()->title(), QStringLiteral("Island"));
    EXPECT_EQ(bare.emptyPill()->text(), QStringLiteral("noch leer"));
    EXPECT_EQ(bare.cardPill()->text(), QStringLiteral("Wartet auf die erste Karte"));
    // The button exists only while a card is inserted. The same getter returns one further below,
    // after mounting.
    EXPECT_EQ(bare.secureButton(), nullptr);
    EXPECT_EQ(bare.assignmentsSection()->title(), QStringLiteral("Aufträge in diesem Abenteuer"));
    EXPECT_TRUE(bare.assignmentsSection()->showsEmpty());
    EXPECT_EQ(bare.assignmentsSection()->adventureID(), QStringLiteral("2026/Island"));

    const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(kelvast::UsageMode::solo);
    const kelvast::Trail trail = PreparedAdventurePage::stageTrail(profile);
    // Asserted first, because `first()` must not be called on an empty list.
    ASSERT_FALSE(trail.marks.isEmpty());
    EXPECT_EQ(trail.marks.first().title, kelvast::label(kelvast::WorkflowStage::secure, profile));
    // Nothing has been done in a new adventure, so no stage may be shown as reached.
    for (const kelvast::Trail::Mark& mark : trail.marks)
        EXPECT_EQ(mark.state, kelvast::Trail::MarkState::open);
    EXPECT_EQ(trail.summit, QStringLiteral("Fertig"));

    // Has a start but no end. The date fact then treats the start as both ends, a period of one
    // day.
    PreparedAdventurePage dated(model->adventureFaces(), &model->adventurePlans(), &model->cardRoad(),
                                planned(QStringLiteral("Rom"), false, berlin(2026, 4, 12)));
    ASSERT_EQ(dated.header()->facts().size(), 1);
    EXPECT_EQ(dated.header()->facts().first().symbol, QStringLiteral("calendar"));
    // The page is given no calendar of its own here, so the expected label uses the system's
    // calendar and not the Berlin one of the sheet tests.
    EXPECT_EQ(dated.header()->facts().first().text,
              kelvast::QuickDate::rangeLabel(berlin(2026, 4, 12), berlin(2026, 4, 12), kelvast::Calendar::system()));
    // Wide: header and trail side by side; narrow: one above the other.
    settledGrab(&dated, QStringLiteral("prepared-adventure-empty"), QSize(1100, 520));
    EXPECT_TRUE(dated.headerIsRow());
    // 320 pixels are too narrow for header and trail side by side. The pending events are
    // processed before the arrangement is checked again.
    dated.resize(320, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(dated.headerIsRow());

    // Two cards: only the first is offered.
    MountedVolume single = statustest::statusCard(QStringLiteral("Klein"), QStringLiteral("/media/klein"));
    // Cut down to one file, to reach the wording for a single file.
    single.card->items.resize(1);
    mount({statustest::statusCard(QStringLiteral("Urlaub"), QStringLiteral("/media/urlaub")), single});
    ASSERT_EQ(model->cardSessions().size(), 2);
    EXPECT_EQ(dated.cardPill()->text(), QStringLiteral("„Urlaub“ steckt"));
    EXPECT_EQ(dated.cardFiles()->text(), QStringLiteral("3 Dateien darauf"));
    ASSERT_NE(dated.secureButton(), nullptr);
    EXPECT_EQ(dated.secureButton()->text(), QStringLiteral("Hierher sichern"));
    settledGrab(&dated, QStringLiteral("prepared-adventure-card"), QSize(1100, 520));
    // Mounting again replaces the earlier cards. "Urlaub" is gone, "Klein" moves up to first
    // place, and the page that is already there follows.
    mount({single});
    EXPECT_EQ(dated.cardPill()->text(), QStringLiteral("„Klein“ steckt"));
    EXPECT_EQ(dated.cardFiles()->text(), QStringLiteral("Eine Datei darauf"));

    // Checks the wording directly, without a card: zero takes the plural, one is written out, and
    // 1234 gets the German thousands point.
    for (const auto& [count, text] : QList<std::pair<qsizetype, const char*>>{{0, "0 Dateien darauf"},
                                                                              {1, "Eine Datei darauf"},
                                                                              {2, "2 Dateien darauf"},
                                                                              {1234, "1.234 Dateien darauf"}})
        EXPECT_EQ(PreparedAdventurePage::filesOnCard(count), QString::fromUtf8(text)) << count;
}

TEST_F(NewAdventureViewsTest, SecuringHereSetsTheFolderReplansAndOpensTheCardSheet)
{
    readyLibrary();
    PreparedAdventurePage page(model->adventureFaces(), &model->adventurePlans(), &model->cardRoad(),
                               planned(QStringLiteral("Island"), false));
    mount({statustest::statusCard(QStringLiteral("Urlaub"), QStringLiteral("/media/urlaub"))});
    ASSERT_NE(page.secureButton(), nullptr);
    page.secureButton()->click();
    // The chosen folder is what the click asked for, and the trip folder is what the new plan made
    // of it. Checking both shows that the session was really planned again.
    EXPECT_EQ(session(0).chosenTripFolder(), QStringLiteral("2026/Island"));
    EXPECT_EQ(session(0).tripFolder(), QStringLiteral("2026/Island")) << "the preview was planned anew";
    // Compares addresses: the open card sheet must belong to this very session.
    EXPECT_EQ(model->cardRoad().cardSheet(), &session(0));
    EXPECT_EQ(windowOpened, 1);
}

TEST_F(NewAdventureViewsTest, TheEditMenuRevealsConnectsAndTakesOffTheList)
{
    readyLibrary();
    PreparedAdventurePage alone(model->adventureFaces(), &model->adventurePlans(), &model->cardRoad(),
                                planned(QStringLiteral("Island"), false));
    QMenu aloneMenu;
    alone.fillEditMenu(aloneMenu);
    // Separators appear as "—" in these lines. A plan without a team has no entry for connecting.
    EXPECT_EQ(menuLines(&aloneMenu),
              (QStringList{QStringLiteral("Im Dateimanager zeigen"), QStringLiteral("—"),
                           QStringLiteral("Aus der Liste nehmen …")}));
    EXPECT_EQ(alone.editButton()->text(), QStringLiteral("Bearbeiten"));

    // The reveal gets the adventure's folder (no file manager here: its folder opens).
    aloneMenu.actions().first()->trigger();
    // The opener is not necessarily called within the trigger, so the test waits for its first
    // entry.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !opened.isEmpty(); }, kelvast::testing::defaultWaitMs));
    // What is opened is the year's folder, which contains the adventure, and not "2026/Island"
    // itself.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(library() + QStringLiteral("/2026"))});
    EXPECT_EQ(PreparedAdventurePage::folderOnDisk(model->library(), QStringLiteral("2026/Island")),
              library() + QStringLiteral("/2026/Island"));
    // A path that leads out of the library gives no folder at all.
    EXPECT_EQ(PreparedAdventurePage::folderOnDisk(model->library(), QStringLiteral("../draussen")), std::nullopt);

    // A team plan offers the connection until one names the folder.
    PreparedAdventurePage team(model->adventureFaces(), &model->adventurePlans(), &model->cardRoad(),
                               planned(QStringLiteral("Seeblick"), true));
    QMenu teamMenu;
    team.fillEditMenu(teamMenu);
    EXPECT_EQ(menuLines(&teamMenu),
              (QStringList{QStringLiteral("Im Dateimanager zeigen"), QStringLiteral("Team verbinden …"),
                           QStringLiteral("—"), QStringLiteral("Aus der Liste nehmen …")}));
    // Position 1 is "Team verbinden …" in the menu compared just above.
    teamMenu.actions().at(1)->trigger();
    // The same prefill as after the sheet, but from the menu the connection opens at once, without
    // the delay.
    EXPECT_EQ(model->team().connectPrefill(),
              (kelvast::team::ConnectPrefill{QStringLiteral("Seeblick"), QStringLiteral("2026/Seeblick")}));
    EXPECT_TRUE(model->team().isConnecting());
    kelvast::team::TeamConnection connection;
    connection.id = QUuid::createUuid();
    connection.accountID = QStringLiteral("default");
    connection.projectName = QStringLiteral("Seeblick");
    // This is the link that counts: the connection names the plan's folder, and with it the
    // existing page stops offering to connect.
    connection.adventureID = QStringLiteral("2026/Seeblick");
    model->team().setConnections({connection});
    EXPECT_FALSE(team.offersTeamConnection());

    // Taking it off the list keeps the folders and goes to today.
    QMessageBox* box = alone.askToForget();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Die Ordner in der Bibliothek bleiben."));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Aus der Liste nehmen?"));
    // Found by its object name, which keeps the lookup apart from the text checked next.
    auto* forget = box->findChild<QPushButton*>(QStringLiteral("forget"));
    ASSERT_NE(forget, nullptr);
    EXPECT_EQ(forget->text(), QStringLiteral("Aus der Liste nehmen"));
    forget->click();
    QCoreApplication::processEvents();
    // Only the adventure of this page leaves the list. The other plan stays, and so do the folders
    // on disk.
    EXPECT_EQ(model->plannedAdventures().list().adventure(QStringLiteral("2026/Island")), nullptr);
    EXPECT_NE(model->plannedAdventures().list().adventure(QStringLiteral("2026/Seeblick")), nullptr);
    EXPECT_TRUE(QFileInfo(library() + QStringLiteral("/2026/Island/fotos")).isDir());
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::today());
}

// ---- in the window -------------------------------------------------------------

TEST_F(NewAdventureViewsTest, TheWindowPresentsTheSheetAndShowsThePreparedPage)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    readyLibrary();
    MainWindow window(model.get());
    window.show();
    // Only the flag in the window state is set. The window has to notice it and present the sheet
    // on its own, hence the wait.
    model->windowState().setShowsNewAdventure(true);
    KELVAST_WAIT_TRUE(qobject_cast<NewAdventureSheet*>(window.sheets()->current()) != nullptr);
    // The sheet belongs to the window here. It is not used again after the click that finishes it,
    // since the window may then have let go of it.
    auto* sheet = qobject_cast<NewAdventureSheet*>(window.sheets()->current());
    EXPECT_EQ(sheet->stepper()->trail().steps.size(), 2);
    toSummit(*sheet, QStringLiteral("Island"));
    sheet->stepper()->trailingButton()->click();
    // The window's sheet keeps the real clock: the folder is under this year.
    const QString folder = QString::number(QDate::currentDate().year()) + QStringLiteral("/Island");
    KELVAST_WAIT_TRUE(!model->windowState().showsNewAdventure());
    // Checks the current selection, not the requested one of the earlier tests: the window has to
    // have carried out the request.
    KELVAST_WAIT_EQ(model->windowState().currentSelection(), SidebarSelection::prepared(folder));
    KELVAST_WAIT_TRUE(window.findChild<PreparedAdventurePage*>() != nullptr);
    auto* page = window.findChild<PreparedAdventurePage*>();
    EXPECT_EQ(page->adventure().folder, folder);
    EXPECT_EQ(page->header()->title(), QStringLiteral("Island"));
    // The edit button is looked for in the whole window by its object name and waited for, as it
    // may appear later than the page.
    KELVAST_WAIT_TRUE(window.findChild<PageBarButton*>(QStringLiteral("bearbeiten")) != nullptr);
    settledGrab(&window, QStringLiteral("prepared-adventure-window"), QSize(1280, 800));
}

} // namespace quorvel::testing
