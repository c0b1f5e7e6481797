// The merge sheet offscreen (its picker, plan card, file list, warnings,
// start rule, progress and result faces, a run that outlives the closed
// sheet; PNGs under the build folder) and the merge hint of an adventure's
// page (its reason texts, "Nein" kept in the user defaults across a restart,
// recomputing when adventures come).

#include "Quorvel/AdventurePage/AdventureMergeSheet.h"
#include "Quorvel/AdventurePage/AdventureMergeHint.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/DefaultsKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMutex>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTest>

namespace quorvel::testing {

namespace detail_adventuremergesheettest {

using kelvast::Trip;
using kelvast::AdventureMerge::Move;
using kelvast::AdventureMerge::Plan;
using Stage = AdventureMergeModel::Stage;

// Builds a trip whose photos were taken at noon UTC on the given days of July 2026: days {12} give
// one photo "p12.jpg" captured on 12 July. The days always lie in 2026, even for a folder like
// "2025/Insel"; only `year` follows the folder. It is read from the first four characters, so a
// folder passed here has to begin with a four-digit year.
Trip sheetTrip(const QString& folder, const QString& title, const QList<int>& days)
{
    QStringList photos;
    for (int day : days)
        photos << QStringLiteral("p%1.jpg").arg(day);
    Trip trip = adventure(folder, title, photos);
    trip.year = folder.left(4).toInt();
    // The facts are keyed by the path the trip holds for the photo, not by the bare name made
    // above. Indexing photos by the day's position relies on adventure() keeping the photos in the
    // order given.
    for (qsizetype i = 0; i < days.size(); ++i) {
        kelvast::MediaFacts facts;
        facts.captured = QDateTime(QDate(2026, 7, days[i]), QTime(12, 0), QTimeZone::utc());
        trip.facts.insert(trip.photos[i].path, facts);
    }
    return trip;
}

// Names restart at f0 on each call, so two joined calls repeat their sources. `folder` is the
// destination below the target adventure: xmpMoves(2, "Sony A7") moves f0.xmp to "Sony A7/f0.xmp"
// and f1.xmp to "Sony A7/f1.xmp". Without a folder the file keeps its name at the top of the
// target.
QList<Move> xmpMoves(int count, const QString& folder = {})
{
    QList<Move> made;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("f%1.xmp").arg(i);
        made << Move{name, folder.isEmpty() ? name : folder + QLatin1Char('/') + name, 1};
    }
    return made;
}

// Takes all rows, also the prompt and the section headings, so a position in the result is the
// same as the picker's index.
QStringList pickerLines(const QComboBox* picker)
{
    QStringList lines;
    for (int i = 0; i < picker->count(); ++i)
        lines << picker->itemText(i);
    return lines;
}

// Only kind and place differ between the steps, because the result line is counted from these two;
// the path is the same for each step.
kelvast::OrganizeCleanup::Done doneStep(kelvast::OrganizeCleanup::Action::Kind kind, const QString& place)
{
    kelvast::OrganizeCleanup::Done step;
    step.action.kind = kind;
    step.action.place = place;
    step.action.path = QStringLiteral("2026/Alpen Import/x.jpg");
    return step;
}

/// The editing programs a test says are running; read from any thread,
/// also by a sheet's read still on the pool when its test has ended.
struct FakeEditors {
    // The mutex guards the names, as the test writes them on its own thread while a sheet may be
    // reading them on another.
    struct Running {
        QMutex mutex;
        QStringList names;
    };
    std::shared_ptr<Running> running = std::make_shared<Running>();
    // The reader captures the shared pointer by value and not `this`. A read that comes late still
    // finds a living mutex and list when the fixture is already gone. The names are copied while
    // the lock is held.
    AdventureMergeSheet::Editors reader() const
    {
        return [running = running] {
            QMutexLocker lock(&running->mutex);
            return running->names;
        };
    }
    // Replaces the whole list. An open sheet notices it only at its next read, so a test has to
    // wait for the effect.
    void set(const QStringList& now)
    {
        QMutexLocker lock(&running->mutex);
        running->names = now;
    }
};

} // namespace detail_adventuremergesheettest

using namespace detail_adventuremergesheettest;

// Gives each test two adventures one day apart, "Alpen Import" on 13 July as the source and
// "Alpen" on 12 July, which makes "Alpen" the suggested target. Tests either drive the sheet's
// model directly with a ready plan, or set a library folder and let the sheet read the disk.
class AdventureMergeSheetTest : public SidebarModelTest {
protected:
    // The base class goes first, since the services and the model used below come from it.
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        source = sheetTrip(QStringLiteral("2026/Alpen Import"), QStringLiteral("Alpen Import"), {13});
        alpen = sheetTrip(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {12});
        // Only the trips: without a library folder the sheet plans nothing
        // by itself, and the test sets the plan.
        services->library->setTrips({alpen, source});
        // Lets work queued by setTrips run before a test builds a sheet or a hint. Tests that swap
        // the trips do the same.
        QCoreApplication::processEvents();
    }
    // The sheet works on the fixture's model and its library move, so it has to be destroyed
    // before the fixture is torn down. Holding it in a local of the test body takes care of that.
    std::unique_ptr<AdventureMergeSheet> makeSheet()
    {
        auto sheet = std::make_unique<AdventureMergeSheet>(model->adventureFaces(), &model->libraryMove(), source);
        // Set before the sheet is shown, so the test's own list, empty at first, decides about the
        // editor warning and the start button.
        sheet->setEditors(editors.reader());
        sheet->show();
        return sheet;
    }
    /// The sheet's model with `plan` for "Alpen".
    static void showPlan(AdventureMergeSheet& sheet, const Plan& plan)
    {
        // The stage comes last: the target and the plan are then in place when the sheet turns to
        // its planned face. Calling this again on the same sheet replaces the earlier plan.
        sheet.merge().setTarget(QStringLiteral("2026/Alpen"));
        sheet.merge().setPlan(plan);
        sheet.merge().setStage(Stage::planned());
    }

    Trip source;
    Trip alpen;
    FakeEditors editors;
};

// Against the source on 13 July, Alpen is 1 day away and becomes the suggestion, Berg on the 20th
// is 7 days away and falls under the others. Row 0 is the prompt, rows 1 and 3 are headings, so
// the adventures sit at 2, 4 and 5.
TEST_F(AdventureMergeSheetTest, PickerSectionsAndEntries)
{
    const Trip berg = sheetTrip(QStringLiteral("2026/Berg"), QStringLiteral("Berg"), {20});
    const Trip fjord = sheetTrip(QStringLiteral("2026/Fjord"), QStringLiteral("Fjord"), {22});
    services->library->setTrips({alpen, berg, fjord, source});
    QCoreApplication::processEvents();
    auto sheet = makeSheet();
    // The fjord's recordings lose their dates while the sheet is open: nine
    // days away and without a period, its title stands alone.
    Trip undated = fjord;
    undated.facts.clear();
    // The sheet is already open here, so the picker has to rebuild its rows from the new trips;
    // rows kept from the opening would still show the fjord's period.
    services->library->setTrips({alpen, berg, undated, source});
    QCoreApplication::processEvents();
    const QString period = alpen.periodText().value_or(QString());
    const QString bergPeriod = berg.periodText().value_or(QString());
    // The period is asked from the trip instead of being written out. If it were empty, the
    // expected row would have a hole between its two separators and the comparison below would say
    // little.
    ASSERT_FALSE(period.isEmpty());
    EXPECT_EQ(
        pickerLines(sheet->targetPicker()),
        (QStringList{QStringLiteral("Abenteuer wählen …"), QStringLiteral("Vorschlag"),
                     QStringLiteral("Alpen · ") + period + QStringLiteral(" · 1 Tag daneben"), QStringLiteral("Andere"),
                     QStringLiteral("Berg · ") + bergPeriod + QStringLiteral(" · 7 Tage daneben"),
                     QStringLiteral("Fjord")}));
    // The headings are rows of the same list, told apart only by their item flags, which is why
    // the item model is needed. The cast is unchecked and holds as long as the picker fills a
    // QStandardItemModel.
    const auto* items = static_cast<QStandardItemModel*>(sheet->targetPicker()->model());
    EXPECT_FALSE(items->item(1)->flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(items->item(3)->flags() & Qt::ItemIsEnabled);
    // The suggestion is preselected; the first row chooses none.
    EXPECT_EQ(sheet->targetPicker()->currentIndex(), 2);
    // Ticked first, so that the check below shows that changing the target takes the confirmation
    // back: a tick given for one plan does not carry over to another.
    sheet->merge().setConfirmed(true);
    sheet->targetPicker()->setCurrentIndex(0);
    // QComboBox sends activated only for a choice by the user, not for setCurrentIndex, so the
    // test sends it itself.
    emit sheet->targetPicker()->activated(0);
    EXPECT_FALSE(sheet->merge().target());
    EXPECT_FALSE(sheet->merge().confirmed());
    // isVisibleTo asks whether the widget would show if the sheet did, so the answer does not
    // depend on the state of the offscreen window.
    EXPECT_FALSE(sheet->planBlock()->isVisibleTo(sheet.get()));
    // The current row is not changed this time, so the target has to follow the index carried by
    // the signal.
    emit sheet->targetPicker()->activated(4);
    EXPECT_EQ(sheet->merge().target(), QStringLiteral("2026/Berg"));
    saveGrab(sheet.get(), QStringLiteral("AdventureMergeSheet-picker"), sheet->size());

    // With no likely candidate the one section is "Abenteuer".
    const Trip lone = sheetTrip(QStringLiteral("2025/Insel"), QStringLiteral("Insel"), {1});
    // Seven days from the new source on the 20th, and Insel on the 1st is nineteen days away:
    // neither is near enough to be suggested.
    const Trip see = sheetTrip(QStringLiteral("2026/See"), QStringLiteral("See"), {27});
    services->library->setTrips({lone, see});
    QCoreApplication::processEvents();
    // The source is handed to the sheet directly and need not be among the library's trips.
    // Without a suggestion the prompt stays selected, so no target is chosen for the user.
    AdventureMergeSheet other(model->adventureFaces(), &model->libraryMove(),
                              sheetTrip(QStringLiteral("2026/Wald"), QStringLiteral("Wald"), {20}));
    EXPECT_EQ(pickerLines(other.targetPicker()).mid(0, 2),
              (QStringList{QStringLiteral("Abenteuer wählen …"), QStringLiteral("Abenteuer")}));
    EXPECT_EQ(other.targetPicker()->currentIndex(), 0);
    // Together with the rows above this fixes the limits: 0 has its own words, 7 days are still
    // named, and from 8 days, or with no known gap, the text is empty and the picker leaves the
    // part out.
    EXPECT_EQ(AdventureMergeSheet::gapText(0), QStringLiteral("gleiche Tage"));
    EXPECT_EQ(AdventureMergeSheet::gapText(8), QString());
    EXPECT_EQ(AdventureMergeSheet::gapText(std::nullopt), QString());
}

// One sheet goes through four plans: a single destination, a mixed one, a very long one and an
// empty one. Each has to replace all that the one before has put on the card.
TEST_F(AdventureMergeSheetTest, PlanCardHeadlineBulletsAndList)
{
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->subtitle()->text(),
              QStringLiteral("„Alpen Import“ · ") + source.periodText().value_or(QString())
                  + QStringLiteral(" · 1 Foto"));
    // One destination: the place in the headline, no destination bullets.
    Plan plan;
    plan.moves = xmpMoves(1, QStringLiteral("Sony A7"));
    showPlan(*sheet, plan);
    EXPECT_TRUE(sheet->planBlock()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->headline()->text(), QStringLiteral("1 Datei zieht von „Alpen Import“ nach „Alpen/Sony A7“."));
    EXPECT_EQ(
        sheet->bullets(),
        (QStringList{
            QStringLiteral("Nichts wird gelöscht oder überschrieben. Vor jedem Schritt prüft Quorvel noch einmal."),
            QStringLiteral("Ist „Alpen Import“ danach leer, kommt der Ordner in den Papierkorb und das "
                           "Abenteuer aus der Liste."),
            QStringLiteral("Bewertungen, Sammlungen und Aufträge folgen. Backup und OneDrive ziehen mit, "
                           "nur verschoben.")}));
    EXPECT_EQ(sheet->listToggle()->text(), QStringLiteral("Alle 1 Datei zeigen"));

    // Two destinations, doubles, a clash and a stay.
    plan.moves = xmpMoves(2, QStringLiteral("Sony A7")) + xmpMoves(1, QStringLiteral("Handy"));
    plan.doubles = {Move{QStringLiteral("d.jpg"), QStringLiteral("d.jpg"), 3},
                    Move{QStringLiteral("e.jpg"), QStringLiteral("e.jpg"), 3}};
    plan.clashes = {Move{QStringLiteral("c.jpg"), QStringLiteral("c.jpg"), 2}};
    plan.stays = {QStringLiteral("Link")};
    showPlan(*sheet, plan);
    EXPECT_EQ(sheet->headline()->text(), QStringLiteral("3 Dateien ziehen von „Alpen Import“ nach „Alpen“."));
    // At once, without a turn of the event loop: every wrapped bullet has
    // the room of all its lines.
    for (const QLabel* label : sheet->planBlock()->findChildren<QLabel*>()) {
        // Hidden labels are left out, because a layout gives them no room and their height means
        // nothing.
        if (label->wordWrap() && label->isVisibleTo(sheet.get())) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
    const QStringList bullets = sheet->bullets();
    // An assertion, since the lines below index into the list. The seven are two destinations, one
    // for the doubles, one for what stays behind and the three standing texts. The "2 Dateien
    // bleiben liegen" adds up one clash and one stay.
    ASSERT_EQ(bullets.size(), 7);
    EXPECT_EQ(bullets[0], QStringLiteral("2 nach „Alpen/Sony A7“"));
    EXPECT_EQ(bullets[1], QStringLiteral("1 nach „Alpen/Handy“"));
    EXPECT_EQ(bullets[3],
              QStringLiteral("2 Dateien liegen dort schon unter demselben Namen: nur wenn der ganze Inhalt "
                             "gleich ist, in den Papierkorb, sonst bleibt sie."));
    EXPECT_EQ(bullets[4],
              QStringLiteral("2 Dateien bleiben liegen: Der Name ist am Ziel belegt, oder es ist eine "
                             "Verknüpfung oder ein Paket."));
    // 6 is 3 moves, 2 doubles and 1 clash. The link is not counted here, yet it has a row in the
    // list, which therefore holds 7.
    EXPECT_EQ(sheet->listToggle()->text(), QStringLiteral("Alle 6 Dateien zeigen"));
    sheet->listToggle()->click();
    EXPECT_EQ(sheet->listToggle()->text(), QStringLiteral("Liste zuklappen"));
    const QAbstractItemModel* rows = sheet->fileList()->model();
    // The rows keep the order of the groups: moves at 0 to 2, doubles at 3 and 4, the clash at 5
    // and the stay at 6.
    ASSERT_EQ(rows->rowCount(), 7);
    EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("f0.xmp → Alpen/Sony A7/f0.xmp"));
    EXPECT_EQ(rows->index(3, 0).data().toString(), QStringLiteral("d.jpg → Papierkorb, wenn gleich"));
    EXPECT_EQ(rows->index(5, 0).data().toString(), QStringLiteral("c.jpg bleibt: c.jpg ist belegt"));
    EXPECT_EQ(rows->index(6, 0).data().toString(), QStringLiteral("Link bleibt: Verknüpfung oder Paket"));
    EXPECT_EQ(rows->index(6, 0).data(Qt::ForegroundRole).value<QColor>(), Palette::alert());
    // The list may reach its height only after some turns of the event loop, so the picture waits
    // for it.
    ASSERT_TRUE(waitFor([&] { return sheet->fileList()->height() == sheet->fileList()->sizeHint().height(); }));
    saveGrab(sheet.get(), QStringLiteral("AdventureMergeSheet-plan"), sheet->size());

    // Many files: grouped digits, the list scrolls within 180.
    plan = {};
    // The plan was emptied first, otherwise the doubles, clashes and stays from above would still
    // be counted with the new moves.
    plan.moves = xmpMoves(1234);
    showPlan(*sheet, plan);
    // The click above opened the list, and the toggle names the number of files only while the
    // list is folded.
    sheet->setShowsList(false);
    EXPECT_EQ(sheet->listToggle()->text(), QStringLiteral("Alle 1.234 Dateien zeigen"));
    sheet->setShowsList(true);
    EXPECT_EQ(sheet->fileList()->model()->rowCount(), 1234);
    ASSERT_TRUE(waitFor([&] { return sheet->fileList()->height() == 180; })) << sheet->fileList()->height();
    saveGrab(sheet.get(), QStringLiteral("AdventureMergeSheet-list"), sheet->size());

    // Nothing to move: the confirmation cannot be ticked.
    showPlan(*sheet, Plan{});
    EXPECT_EQ(sheet->headline()->text(), QStringLiteral("Nichts zu verschieben."));
    EXPECT_FALSE(sheet->confirmation()->isEnabled());
    EXPECT_FALSE(sheet->startButton()->isEnabled());
}

// The start button needs four things at once: something to move, the tick, no running protection
// work and no open editing program. The test takes the last two away in turn and expects the
// button back without a second tick, so a passing obstacle must not clear the confirmation.
TEST_F(AdventureMergeSheetTest, StartWaitsForBusyWorkAndEditors)
{
    auto sheet = makeSheet();
    Plan plan;
    plan.moves = xmpMoves(2);
    showPlan(*sheet, plan);
    EXPECT_FALSE(sheet->startButton()->isEnabled());
    sheet->confirmation()->click();
    EXPECT_TRUE(sheet->merge().confirmed());
    EXPECT_TRUE(sheet->startButton()->isEnabled());

    // A change of phase reaches the sheet at once, so nothing is waited for here, unlike with the
    // editing programs below.
    services->protection->setPhase(Protection::Phase::copying);
    EXPECT_TRUE(sheet->busyWarning()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->startButton()->isEnabled());
    // The sheet settles with the room of every wrapped line.
    const auto roomy = [&] {
        // The labels are looked up anew at each try, so those that appear while the sheet settles
        // are measured too.
        const QList<QLabel*> labels = sheet->planBlock()->findChildren<QLabel*>();
        return std::all_of(labels.cbegin(), labels.cend(), [&](const QLabel* label) {
            return !label->wordWrap() || !label->isVisibleTo(sheet.get())
                || label->height() >= label->heightForWidth(label->width());
        });
    };
    ASSERT_TRUE(waitFor(roomy));
    saveGrab(sheet.get(), QStringLiteral("AdventureMergeSheet-busy"), sheet->size());
    services->protection->setPhase(Protection::Phase::idle);
    EXPECT_FALSE(sheet->busyWarning()->isVisibleTo(sheet.get()));
    EXPECT_TRUE(sheet->startButton()->isEnabled());

    // The editing programs are read again while the sheet is open.
    editors.set({QStringLiteral("Lightroom Classic"), QStringLiteral("DaVinci Resolve")});
    ASSERT_TRUE(waitFor([&] { return !sheet->startButton()->isEnabled(); }));
    EXPECT_TRUE(sheet->editorWarning()->isVisibleTo(sheet.get()));
    EXPECT_EQ(sheet->editorWarning()->text(),
              QStringLiteral("Erst Lightroom Classic und DaVinci Resolve beenden, "
                             "sonst arbeitet das Programm gerade an diesen Dateien."));
    editors.set({});
    ASSERT_TRUE(waitFor([&] { return sheet->startButton()->isEnabled(); }));
    EXPECT_FALSE(sheet->editorWarning()->isVisibleTo(sheet.get()));

    // While running: the progress line and no buttons.
    sheet->merge().setStage(Stage::running(1234, 5000));
    EXPECT_EQ(sheet->progressLine()->text(), QStringLiteral("1.234 von 5.000 …"));
    for (QWidget* button :
         QList<QWidget*>{sheet->cancelButton(), sheet->startButton(), sheet->undoButton(), sheet->doneButton()})
        EXPECT_FALSE(button->isVisibleTo(sheet.get())) << button->objectName().toStdString();
    saveGrab(sheet.get(), QStringLiteral("AdventureMergeSheet-running"), sheet->size());
}

// Runs the result face twice, once closing it straight away and once after an undo, because the
// done button acts differently in the two cases.
TEST_F(AdventureMergeSheetTest, ResultFaceUndoAndDone)
{
    using Kind = kelvast::OrganizeCleanup::Action::Kind;
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    for (const bool undoFirst : {false, true}) {
        // The first pass ends with "Alpen" as the requested selection. Left in place, it would
        // make the second pass fail, which expects none.
        model->setRequestedSelection(std::nullopt);
        auto sheet = makeSheet();
        // The result line needs the library's folder to tell steps inside the library from those
        // in a backup.
        services->library->setFolder(library);
        Plan plan;
        plan.moves = xmpMoves(3);
        plan.clashes = {Move{QStringLiteral("c.jpg"), QStringLiteral("c.jpg"), 1}};
        plan.stays = {QStringLiteral("Link")};
        showPlan(*sheet, plan);
        kelvast::OrganizeCleanup::Outcome outcome;
        for (int i = 0; i < 3; ++i) {
            // Each file moves once in the library and once in the backup, so six steps are to be
            // reported as 3 files. The slash at the end of the place must not matter: the
            // duplicates below give the same folder without one.
            outcome.done << doneStep(Kind::move, library + QLatin1Char('/'));
            outcome.done << doneStep(Kind::move, QStringLiteral("/media/backup"));
        }
        outcome.done << doneStep(Kind::trashDuplicate, library) << doneStep(Kind::trashDuplicate, library);
        for (int i = 0; i < 12; ++i) {
            kelvast::OrganizeCleanup::Skipped skipped;
            skipped.action.path = QStringLiteral("2026/Alpen Import/s%1.jpg").arg(i);
            skipped.reason = QStringLiteral("Gesperrt");
            outcome.skipped << skipped;
        }
        sheet->merge().setOutcome(outcome);
        sheet->merge().setStage(Stage::finished());
        EXPECT_EQ(sheet->resultLine()->text(),
                  QStringLiteral("3 Dateien liegen jetzt in „Alpen“. 2 Dateien gleich im Papierkorb."));
        // 14 is 12 skipped steps, 1 clash and 1 stay from the plan.
        EXPECT_EQ(sheet->leftLine()->text(), QStringLiteral("14 Dateien blieben liegen:"));
        const QStringList left = sheet->leftRows();
        // The skipped steps are cut after eight, s0 to s7, and the clash follows as the ninth row.
        // The link is counted in the line above but gets no row.
        ASSERT_EQ(left.size(), 9);
        EXPECT_EQ(left.first(), QStringLiteral("s0.jpg: Gesperrt"));
        EXPECT_EQ(left[7], QStringLiteral("s7.jpg: Gesperrt"));
        EXPECT_EQ(left.last(), QStringLiteral("c.jpg: Name am Ziel belegt"));
        EXPECT_TRUE(sheet->undoButton()->isVisibleTo(sheet.get()));
        EXPECT_TRUE(sheet->doneButton()->isVisibleTo(sheet.get()));
        EXPECT_FALSE(sheet->startButton()->isVisibleTo(sheet.get()));
        if (undoFirst) {
            // Stands in for the real undo and touches no files; its text has to reach the sheet
            // unchanged.
            sheet->merge().hooks.undo = [](const kelvast::OrganizeCleanup::Outcome&, const AdventureMergeModel::Access&,
                                           const std::optional<QString>&) {
                return QtFuture::makeReadyFuture(std::optional<QString>(QStringLiteral("8 Schritte zurückgenommen.")));
            };
            // Grants access to every path by handing the same list back. Both hooks have to be set
            // before the click, which uses them.
            sheet->merge().hooks.access = [](const QStringList& paths) { return std::optional(paths); };
            sheet->undoButton()->click();
            // The future is ready from the start, but its result may still arrive through the
            // event loop, so the test waits for it.
            ASSERT_TRUE(waitFor([&] { return sheet->merge().undone().has_value(); }));
            EXPECT_EQ(sheet->undoneLine()->text(), QStringLiteral("8 Schritte zurückgenommen."));
            EXPECT_TRUE(sheet->undoneLine()->isVisibleTo(sheet.get()));
            EXPECT_FALSE(sheet->undoButton()->isVisibleTo(sheet.get()));
        }
        saveGrab(sheet.get(),
                 undoFirst ? QStringLiteral("AdventureMergeSheet-undone")
                           : QStringLiteral("AdventureMergeSheet-result"),
                 sheet->size());
        sheet->doneButton()->click();
        EXPECT_EQ(sheet->result(), QDialog::Accepted);
        // After a merge the button also asks the window to go to the target adventure; after an
        // undo no selection may be requested.
        if (undoFirst)
            EXPECT_FALSE(model->windowState().requestedSelection()) << "after undo Fertig only closes";
        else
            EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::trip(QStringLiteral("2026/Alpen")));
    }
}

TEST_F(AdventureMergeSheetTest, OpensReadingBothFoldersThenShowsTheRealPlan)
{
    // The two adventures on disk; the sheet plans by itself for the
    // preselected target.
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    // The files on disk carry the names of the trips' photos. Each contains its own path, so the
    // two differ in content as well as in name.
    for (const QString& path : {QStringLiteral("/2026/Alpen Import/p13.jpg"), QStringLiteral("/2026/Alpen/p12.jpg")}) {
        QDir().mkpath(QFileInfo(library + path).path());
        QFile file(library + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(path.toUtf8());
    }
    // Set before the sheet is made, unlike in the tests that bring their own plan, so the sheet
    // reads the folders as soon as it opens.
    services->library->setFolder(library);
    services->library->setTrips({alpen, source});
    QCoreApplication::processEvents();
    auto sheet = makeSheet();
    EXPECT_EQ(sheet->merge().target(), QStringLiteral("2026/Alpen"));
    // Checked before the event loop turns again, so the reading cannot have been shown as finished
    // yet.
    EXPECT_TRUE(sheet->planningRow()->isVisibleTo(sheet.get()));
    EXPECT_FALSE(sheet->planBlock()->isVisibleTo(sheet.get()));
    ASSERT_TRUE(waitFor([&] { return sheet->planBlock()->isVisibleTo(sheet.get()); }));
    EXPECT_FALSE(sheet->planningRow()->isVisibleTo(sheet.get()));
    // A plan with photos alone speaks of "Foto", while the sidecar files of the other tests are
    // called "Datei".
    EXPECT_EQ(sheet->headline()->text(), QStringLiteral("1 Foto zieht von „Alpen Import“ nach „Alpen“."));
    EXPECT_EQ(sheet->listToggle()->text(), QStringLiteral("Alle 1 Datei zeigen"));
    // A plan made by the sheet itself needs the tick just like one set by hand.
    EXPECT_FALSE(sheet->startButton()->isEnabled());
    sheet->confirmation()->click();
    EXPECT_TRUE(sheet->startButton()->isEnabled());
}

TEST_F(AdventureMergeSheetTest, ARunGoesOnAfterTheSheetCloses)
{
    auto sheet = makeSheet();
    services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
    Plan plan;
    plan.moves = xmpMoves(2);
    showPlan(*sheet, plan);
    // The run waits until the test lets it go; the protocol, the history and
    // the follow-up are written down as they come.
    auto release = std::make_shared<QSemaphore>();
    auto calls = std::make_shared<QStringList>();
    // Refers into the model, so it may be used only as long as the model lives; all hooks are set
    // before the start.
    AdventureMergeModel::Hooks& hooks = sheet->merge().hooks;
    hooks.access = [](const QStringList& paths) { return std::optional(paths); };
    // Blocks until the test releases it. This works only because the run is off the main thread;
    // otherwise the click on the start button would never return. The parameters are ignored, so
    // the hook fits whatever the run passes.
    hooks.run = [release](auto&&...) {
        release->acquire();
        // One finished step and nothing skipped, so that there is something to record and to
        // follow up.
        return kelvast::OrganizeCleanup::Outcome{
            QDateTime::currentDateTimeUtc(), {kelvast::OrganizeCleanup::Done{}}, {}};
    };
    hooks.saveLog = [calls](const kelvast::OrganizeCleanup::Outcome&) {
        *calls << QStringLiteral("log");
        return true;
    };
    hooks.record = [calls](const kelvast::OrganizeCleanup::Outcome&, int) { *calls << QStringLiteral("history"); };
    hooks.followUp = [calls](const kelvast::OrganizeRelocation&) { *calls << QStringLiteral("followUp"); };
    sheet->confirmation()->click();
    sheet->startButton()->click();
    // The stage has changed by the time the click returns, with the plan's two moves as the total.
    ASSERT_EQ(sheet->merge().stage(), Stage::running(0, 2));
    // A weak pointer watches the model without keeping it. A shared one would hold it alive and
    // the wait for its end below could not succeed.
    const std::weak_ptr<AdventureMergeModel> merge = sheet->mergeModel();

    // Closed and gone while the run goes on: the model stays until the run
    // has recorded its result, then it goes too.
    sheet->reject();
    sheet.reset();
    EXPECT_FALSE(merge.expired());
    // Only now can the run finish, so the check before it proves that the model outlives the sheet
    // while work is pending.
    release->release();
    ASSERT_TRUE(waitFor([&] { return merge.expired(); }));
    // The list is read after the model is gone, when no hook can still be adding to it. The order
    // counts: the protocol first, then the history, then the follow-up.
    EXPECT_EQ(*calls, (QStringList{QStringLiteral("log"), QStringLiteral("history"), QStringLiteral("followUp")}));
}

// ---- the hint ------------------------------------------------------------------

TEST_F(AdventureMergeSheetTest, HintReasons)
{
    using kelvast::AdventureMerge::Candidate;
    // The last three values of a candidate are a number the text does not show, the gap in days,
    // if known, and whether the names are similar. With a similar name the days are mentioned only
    // if they are the same, so a gap of 12 is left out. Without one the gap alone makes the text,
    // and with neither it is empty.
    const QList<std::pair<Candidate, QString>> table{
        {Candidate{{}, {}, 8, 0, true}, QStringLiteral("Ähnlicher Name, dieselben Tage.")},
        {Candidate{{}, {}, 5, 12, true}, QStringLiteral("Ähnlicher Name.")},
        {Candidate{{}, {}, 4, std::nullopt, true}, QStringLiteral("Ähnlicher Name.")},
        {Candidate{{}, {}, 3, 1, false}, QStringLiteral("Einen Tag daneben.")},
        {Candidate{{}, {}, 3, 2, false}, QStringLiteral("2 Tage daneben.")},
        {Candidate{{}, {}, 4, 0, false}, QStringLiteral("0 Tage daneben.")},
        {Candidate{{}, {}, 0, std::nullopt, false}, QString()},
    };
    for (const auto& [candidate, expected] : table)
        EXPECT_EQ(AdventureMergeHint::reason(candidate), expected);

    // An import two days from a trip, without a similar name.
    const Trip import = sheetTrip(QStringLiteral("2026/Import A"), QStringLiteral("Import A"), {10});
    const Trip berg = sheetTrip(QStringLiteral("2026/Berg"), QStringLiteral("Berg"), {12});
    services->library->setTrips({berg, import});
    QCoreApplication::processEvents();
    QWidget page;
    // The page owns the hint and deletes it, so there is no delete here; the same holds for the
    // hints in the tests below.
    auto* hint = new AdventureMergeHint(model->adventureFaces(), import, &page);
    page.show();
    ASSERT_TRUE(waitFor([&] { return hint->isShown(); }));
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Gehört das zu „Berg“? 2 Tage daneben."));
    saveGrab(&page, QStringLiteral("AdventureMergeHint"), QSize(640, 40));
    // The button only leaves the source in the window's state; no sheet is opened by the hint
    // itself.
    hint->mergeButton()->click();
    ASSERT_TRUE(model->windowState().mergeSource());
    EXPECT_EQ(model->windowState().mergeSource()->folder, QStringLiteral("2026/Import A"));
}

TEST_F(AdventureMergeSheetTest, HintNoIsKeptAndAddingAnAdventureRecomputes)
{
    const Trip importA = sheetTrip(QStringLiteral("2026/Import A"), QStringLiteral("Import A"), {10});
    const Trip importB = sheetTrip(QStringLiteral("2026/Import B"), QStringLiteral("Import B"), {20});
    services->library->setTrips({importA, importB});
    QCoreApplication::processEvents();
    QWidget page;
    AdventureMergeHint& first = *new AdventureMergeHint(model->adventureFaces(), importA, &page);
    // Each spy is made right after its hint and before the event loop runs, so the very first
    // computation is counted as well.
    QSignalSpy firstComputed(&first, &AdventureMergeHint::candidateComputed);
    AdventureMergeHint& second = *new AdventureMergeHint(model->adventureFaces(), importB, &page);
    QSignalSpy secondComputed(&second, &AdventureMergeHint::candidateComputed);
    page.show();
    // Ten days apart, both imports: nothing obvious yet.
    ASSERT_TRUE(waitFor([&] { return firstComputed.size() == 1 && secondComputed.size() == 1; }));
    EXPECT_FALSE(first.candidate());
    EXPECT_FALSE(first.isVisible());

    // A trip next to each: both hints appear.
    const Trip berg = sheetTrip(QStringLiteral("2026/Berg"), QStringLiteral("Berg"), {11});
    const Trip see = sheetTrip(QStringLiteral("2026/See"), QStringLiteral("See"), {21});
    services->library->setTrips({importA, importB, berg, see});
    ASSERT_TRUE(waitFor([&] { return first.isVisible() && second.isVisible(); }));
    EXPECT_EQ(first.text(), QStringLiteral("Gehört das zu „Berg“? Einen Tag daneben."));

    // Declining hides the hint at once. The folder is added to one stored text, a line for each,
    // so the second "Nein" must keep the first.
    first.declineButton()->click();
    EXPECT_FALSE(first.isVisible());
    second.declineButton()->click();
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(defaults().string(AdventureMergeHint::dismissedKey()), QStringLiteral("2026/Import A\n2026/Import B"));
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(AdventureMergeHint::dismissedKey()));

    // After a restart: the stored text is read from the file again.
    defaults().sync();
    {
        kelvast::platform::Defaults reopened(tempPath(QStringLiteral("defaults.json")));
        kelvast::platform::Defaults::setStandard(&reopened);
        EXPECT_EQ(reopened.string(AdventureMergeHint::dismissedKey()), QStringLiteral("2026/Import A\n2026/Import B"));
        QWidget restarted;
        AdventureMergeHint& again = *new AdventureMergeHint(model->adventureFaces(), importB, &restarted);
        QSignalSpy computed(&again, &AdventureMergeHint::candidateComputed);
        restarted.show();
        ASSERT_TRUE(waitFor([&] { return computed.size() >= 1; }));
        // The candidate is still found, so it is the stored "Nein" that hides the hint and not a
        // lack of neighbours.
        EXPECT_TRUE(again.candidate());
        EXPECT_FALSE(again.isVisible());
        // setStandard takes a pointer, so the fixture's defaults are put back before `reopened`
        // goes out of scope.
        kelvast::platform::Defaults::setStandard(&defaults());
    }
    // Whole lines are compared: an empty last line does no harm, and "2026/Import AB" does not
    // count as "2026/Import A" although it begins with it.
    EXPECT_TRUE(AdventureMergeHint::isDismissed(QStringLiteral("a\n2026/Import A\n"), QStringLiteral("2026/Import A")));
    EXPECT_FALSE(AdventureMergeHint::isDismissed(QStringLiteral("2026/Import AB"), QStringLiteral("2026/Import A")));
}

TEST_F(AdventureMergeSheetTest, HintOfAYearFolderShowsNothing)
{
    // The year folder's title would be similar to the other one's.
    const Trip year = sheetTrip(QStringLiteral("2025"), QStringLiteral("2025"), {12});
    const Trip alpenTwin = sheetTrip(QStringLiteral("2026/2025 Berg"), QStringLiteral("2025 Berg"), {12});
    services->library->setTrips({year, alpenTwin});
    QCoreApplication::processEvents();
    QWidget page;
    auto* hint = new AdventureMergeHint(model->adventureFaces(), year, &page);
    page.show();
    QSignalSpy computed(hint, &AdventureMergeHint::candidateComputed);
    services->library->setTrips({year, alpenTwin, alpen});
    // Waiting for a computation makes sure that the missing candidate is a result and not just an
    // answer still to come. The changed list of trips is what sets it off.
    ASSERT_TRUE(waitFor([&] { return computed.size() >= 1; }));
    EXPECT_FALSE(hint->candidate());
    EXPECT_FALSE(hint->isVisible());
    // The same adventure in its own folder would get the hint.
    Trip moved = year;
    // Only the folder changes, while title, day and the other adventures stay, so the hint now
    // appearing shows that the folder made the difference.
    moved.folder = QStringLiteral("2025/2025");
    hint->setTrip(moved);
    ASSERT_TRUE(waitFor([&] { return hint->isVisible(); }));
}

} // namespace quorvel::testing
