// The week calendar of the assignments page offscreen, with "now" fixed on a
// Wednesday in Europe/Berlin: the fourteen days and the navigator's range,
// the chips of a day (order, time, colours, tooltip, accessibility), the
// arrow keys and the week moves, Ctrl with Left or Right on a due chip,
// drops of ids onto a day (synthesised drag events), the appointment editor
// a click opens, and pictures of two weeks. The changes handed to the views
// record every `changeAssignment`, apply the change to a copy a moment later
// (so a chain that did not wait would show), and register an undo step for
// each change they store.

#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarViews.h"
#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/QuickDatePicker.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/AssignmentChangesTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/GermanFormat.h"

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

namespace quorvel::testing {

using kelvast::tasks::AgendaDay;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::testing::waitFor;

namespace detail_assignmentcalendartest {

// The optional that `create` returns is dereferenced unchecked, so every test here needs the
// Berlin zone to be known on the machine. The calendar is passed explicitly to the views, which
// keeps the expected days and hours independent of the machine's own time zone.
kelvast::Calendar calendarBerlin()
{
    return *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
}

// Also dereferences unchecked: pass dates that exist in the calendar. Without an hour the result
// is midnight, which is what the `date` of an agenda day is compared with.
QDateTime calendarAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return *calendarBerlin().date(year, month, day, hour, minute);
}

/// Wednesday, 4 November 2026, 10:00 in Berlin.
QDateTime calendarNow()
{
    // The Monday of this week is 2 November, so at offset 0 the fourteen cells run from 2 to 15
    // November and a November day sits at index day minus 2: `cells()[1]` is Tuesday the 3rd,
    // `cells()[3]` Thursday the 5th, `cells()[8]` Tuesday the 10th. The tests rely on these
    // indexes throughout, so moving this date shifts them all.
    return calendarAt(2026, 11, 4, 10);
}

// Each call makes a new random id, so tests keep the returned object and derive keys from it.
// Leaving out `due` or `post` leaves that date empty, and the assignment then gets no chip of that
// kind.
Assignment calendarAssignment(const QString& title, std::optional<QDateTime> due, std::optional<QDateTime> post = {},
                              AssignmentStatus status = AssignmentStatus::planned)
{
    Assignment made(QUuid::createUuid(), title, AssignmentFormat::reel, calendarAt(2026, 10, 1, 9));
    made.due = due;
    made.postAt = post;
    made.status = status;
    return made;
}

/// Takes back one recorded change.
class CalendarUndoStep : public QUndoCommand {
public:
    // Keeps a full copy of the assignment as it was, but only a reference to the service, which
    // therefore has to outlive the undo stack holding this step.
    CalendarUndoStep(AssignmentService& service, Assignment before, const QString& name)
        : QUndoCommand(name), m_service(service), m_before(std::move(before))
    {}
    // Writes the whole earlier assignment back, so the activity line added by the change
    // disappears along with the new date. The scope is fixed to solo, which matches the entries
    // that `show` stores.
    void undo() override { m_service.put(m_before, AssignmentScope::solo()); }
    // Empty because `QUndoStack::push` calls `redo()` at once, and by then the change has already
    // been stored. A redo after an undo therefore does nothing either.
    void redo() override {}

private:
    AssignmentService& m_service;
    Assignment m_before;
};

/// Records each change; stores it (on a copy of the entry) a moment later
/// and registers its undo step, or refuses it while `failing`.
class CalendarRecordingChanges : public RecordingAssignmentChanges {
public:
    CalendarRecordingChanges(AssignmentChangesModel& model, AssignmentService& service)
        : RecordingAssignmentChanges(model), m_service(service)
    {}
    AssignmentService& assignments() { return m_service; }
    // The call is recorded immediately, but the result arrives through the future about 5 ms
    // later. Tests can thus check `calls` right after an action, yet must wait before looking at
    // the stored assignment. The future yields true if the change was stored, false for an unknown
    // id or while `failing` is set.
    QFuture<bool> changeAssignment(const QUuid& id, const QString& actionName, Change change) override
    {
        calls << qMakePair(actionName, id);
        ++running;
        // Keeps the highest number of changes that were pending together. A caller that waits for
        // each future before starting the next change leaves this at 1; one that starts three at
        // once would leave 3.
        mostRunning = std::max(mostRunning, running);
        // Shared with the timer's lambda so that the promise outlives this call. A `QPromise`
        // destroyed before `finish()` cancels its future, and the caller would get no result.
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        QFuture<bool> future = promise->future();
        // `this` as the context object drops the timer if the recorder is destroyed first, so the
        // lambda does not run on a dead object during teardown.
        QTimer::singleShot(5, this, [this, id, actionName, change, promise] {
            // Lowered before the promise finishes. Finishing may start the next change of a chain
            // straight away, and that one would otherwise be counted as overlapping with this one.
            --running;
            // Looked up when the timer fires, not when the change was requested, so the change
            // applies to whatever earlier changes have stored by then.
            const std::optional<AssignmentEntry> entry = assignments().entry(id);
            bool stored = false;
            if (entry && !failing) {
                // The change works on a copy; `entry->assignment` stays untouched and serves below
                // as the state that undo restores.
                Assignment copy = entry->assignment;
                change(copy, QStringLiteral("ich@x.de"));
                changed = copy;
                assignments().put(copy, entry->scope);
                // The stack takes ownership of the step. It is pushed only after a successful
                // store, so `undo.count()` equals the number of changes stored and not yet
                // followed by anything that drops steps.
                undo.push(new CalendarUndoStep(assignments(), entry->assignment, actionName));
                stored = true;
            }
            // The result has to be added before `finish()`, since a finished promise takes no more
            // results.
            promise->addResult(stored);
            promise->finish();
        });
        return future;
    }
    // Action name and id in the order of the calls, including calls that are later refused or name
    // an unknown id.
    QList<QPair<QString, QUuid>> calls;
    int running = 0;
    int mostRunning = 0;
    // Read when the timer fires, so setting it also affects changes already requested but not yet
    // stored.
    bool failing = false;
    std::optional<Assignment> changed;
    QUndoStack undo;

private:
    AssignmentService& m_service;
};

/// A drag with the text entering, moving over and dropped on the widget (or
/// leaving it); true when the drop was taken.
bool calendarDrop(QWidget* target, const QString& text, bool leaveInstead = false, bool* entered = nullptr)
{
    // The events keep just a pointer to this data, which is why it lives until the last of them
    // has been delivered. `sendEvent` delivers synchronously, so a stack object is enough.
    QMimeData data;
    data.setText(text);
    const QPoint middle = target->rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Reported separately from the return value, because a drag can be accepted on entering and
    // still end without a drop.
    if (entered)
        *entered = enter.isAccepted();
    QDragMoveEvent move(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // Ends the drag without a drop, so this path returns false even for text the target would have
    // taken.
    if (leaveInstead) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return false;
    }
    // Sent even if the target refused the enter event; the return value therefore also shows that
    // a refused text is not taken when it is dropped anyway.
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Has to match what `CalendarChip::key()` returns: the id in upper case without braces, then
// "|due" or "|post". `QUuid::toString` writes lower case, hence `toUpper()`. An assignment with
// both dates has two chips and so two keys, differing just in the suffix.
QString calendarKey(const Assignment& a, bool due)
{
    return a.id.toString(QUuid::WithoutBraces).toUpper() + (due ? QStringLiteral("|due") : QStringLiteral("|post"));
}

// The form in which an id is dragged as text. Upper case is not required by the drop: one test
// sends an id in lower case and expects it to be taken.
QString calendarIdText(const Assignment& a)
{
    return a.id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace detail_assignmentcalendartest

using namespace detail_assignmentcalendartest;

// Builds the app model on temporary services, puts the recorder between the views and the
// assignment service, and shows one calendar wired the way its page does it. A key press, click or
// drop goes from the view to `changes`, from there into the service, and comes back to the view as
// a new board through `entriesChanged`.
class AssignmentCalendarViewsTest : public AppCoreTest {
protected:
    // The order matters: the model takes the services, and the recorder takes both the model's
    // change object and its assignment service. The setting is written before the model exists, so
    // the model finds it from the start.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<SidebarServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUsageMode(kelvast::UsageMode::solo);
        changes = std::make_unique<CalendarRecordingChanges>(*model->contentPlanFaces().assignmentChanges,
                                                             model->assignments());
        QCoreApplication::processEvents();
    }
    // Reverse order of creation. The view uses the recorder, the recorder holds a reference to the
    // model's assignment service, and the model holds a raw pointer to the services, so each goes
    // before what it depends on.
    void TearDown() override
    {
        view.reset();
        changes.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    AssignmentService& service() { return model->assignments(); }
    /// The model's set with the recorded changes in it.
    ContentPlanFaces faces() { return changes->in(model->contentPlanFaces()); }
    kelvast::tasks::AssignmentBoard board() { return service().board(false, false); }
    // An unknown id gives a default-made assignment instead of a failure. A check such as "has no
    // due date" would also hold for an entry that is gone altogether.
    Assignment current(const QUuid& id) { return service().entry(id).value_or(AssignmentEntry{}).assignment; }

    /// The calendar over these assignments, as the page holds it: it follows
    /// the service and takes the offset it asks for.
    AssignmentCalendarView& show(const QList<Assignment>& list, int offset = 0, const QDateTime& now = calendarNow())
    {
        // Replaces the service's entries before the view is built, so the constructor already
        // receives the full board. A test may call `show` again; the view made earlier is then
        // destroyed and references to it or its cells must not be used any more.
        QList<AssignmentEntry> entries;
        for (const Assignment& a : list)
            entries << AssignmentEntry{AssignmentScope::solo(), a};
        service().setEntries(entries);
        view = std::make_unique<AssignmentCalendarView>(
            faces(), board(), offset, nullptr, [now] { return now; }, calendarBerlin());
        // The view asks for another week by signal and has it set from outside. This connection
        // closes that loop, so after an arrow key `weekOffset()` already holds the new value.
        QObject::connect(view.get(), &AssignmentCalendarView::weekOffsetRequested, view.get(),
                         &AssignmentCalendarView::setWeekOffset);
        // The view is the context object, so the connection ends with it and a later `show` does
        // not leave an old handler behind.
        QObject::connect(&service(), &AssignmentService::entriesChanged, view.get(),
                         [this] { view->setBoard(board()); });
        view->resize(1200, 520);
        view->show();
        // The view needs an active window and the focus before it picks a chip by itself. The
        // events processed afterwards let that happen, so tests start with the first chip focused
        // if there is one.
        QApplication::setActiveWindow(view.get());
        view->setFocus();
        QCoreApplication::processEvents();
        return *view;
    }
    // Sends press and release to the calendar itself. Tests that need to know whether the key was
    // accepted build their own `QKeyEvent`, since this helper gives nothing back.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view.get(), Qt::Key(key), modifiers);
    }

    // Declared in the order of creation, so that they are also destroyed in the right order should
    // `TearDown` not have reset them.
    std::unique_ptr<SidebarServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<CalendarRecordingChanges> changes;
    std::unique_ptr<AssignmentCalendarView> view;
};

// ---------------------------------------------------------------------------
// The weeks

TEST_F(AssignmentCalendarViewsTest, FourteenDaysFromThisMondayAndTheNavigatorsRangeAndHeute)
{
    AssignmentCalendarView& calendar = show({});
    ASSERT_EQ(calendar.agenda().size(), 14);
    EXPECT_EQ(calendar.agenda().first().date, calendarAt(2026, 11, 2));
    EXPECT_EQ(calendar.agenda().last().date, calendarAt(2026, 11, 15));
    // Seven to a row, 6 apart; today on its circle.
    EXPECT_EQ(calendar.cells()[7]->geometry().left(), calendar.cells()[0]->geometry().left());
    // `QRect::right()` is the last pixel inside the rectangle, hence the extra 1: with a cell at 0
    // that is 100 wide, `right()` is 99, the next cell starts at 106, and 106 - 99 - 1 = 6.
    EXPECT_EQ(calendar.cells()[1]->geometry().left() - calendar.cells()[0]->geometry().right() - 1, 6);
    EXPECT_GE(calendar.cells()[0]->height(), 96);
    EXPECT_TRUE(calendar.cells()[2]->header()->isToday());
    EXPECT_EQ(calendar.cells()[2]->header()->accessibleName(), QStringLiteral("Heute, Mi., 4."));
    EXPECT_EQ(calendar.cells()[3]->header()->accessibleName(), QStringLiteral("Do., 5."));
    EXPECT_EQ(calendar.cells()[3]->header()->weekdayText(), QStringLiteral("Do"));
    EXPECT_EQ(calendar.dueLegend()->text(), QStringLiteral("fertig bis"));
    EXPECT_EQ(calendar.postLegend()->text(), QStringLiteral("geht online"));

    const auto now = [] { return calendarNow(); };
    // The navigator knows nothing of the calendar view; both are given the same clock and calendar
    // and are moved separately here. Like the view, it only requests an offset, and the connection
    // below sets it.
    CalendarNavigator navigator(0, nullptr, now, calendarBerlin());
    QObject::connect(&navigator, &CalendarNavigator::weekOffsetRequested, &navigator,
                     &CalendarNavigator::setWeekOffset);
    navigator.show();
    EXPECT_EQ(navigator.rangeText(), QStringLiteral("2. Nov. bis 15. Nov."));
    EXPECT_TRUE(navigator.todayButton()->isHidden());
    EXPECT_EQ(navigator.earlierButton()->accessibleName(), QStringLiteral("Eine Woche zurück"));
    EXPECT_EQ(navigator.laterButton()->toolTip(), QStringLiteral("Eine Woche weiter"));

    QTest::mouseClick(navigator.earlierButton(), Qt::LeftButton);
    // One step moves by one week although two are shown, so the new range, 26 October to 8
    // November, still contains the week of 2 November.
    EXPECT_EQ(navigator.weekOffset(), -1);
    EXPECT_EQ(navigator.rangeText(), QStringLiteral("26. Okt. bis 8. Nov."));
    EXPECT_FALSE(navigator.todayButton()->isHidden());
    calendar.setWeekOffset(-1);
    EXPECT_EQ(calendar.agenda().first().date, calendarAt(2026, 10, 26));
    EXPECT_EQ(calendar.agenda().last().date, calendarAt(2026, 11, 8));
    // Today keeps its mark but moves a row down: 4 November is nine days after 26 October, so its
    // index goes from 2 to 9.
    EXPECT_TRUE(calendar.cells()[9]->header()->isToday());
    QTest::mouseClick(navigator.todayButton(), Qt::LeftButton);
    EXPECT_EQ(navigator.weekOffset(), 0);
    EXPECT_TRUE(navigator.todayButton()->isHidden());
}

// ---------------------------------------------------------------------------
// The chips

TEST_F(AssignmentCalendarViewsTest, ChipsOfADayByTimeWithTheirTimeColoursTipAndAccessibility)
{
    // The post comes before the due date on the same day, so the order of the two chips shows that
    // time decides, not the kind of date.
    const Assignment both =
        calendarAssignment(QStringLiteral("Reel Alpen"), calendarAt(2026, 11, 3, 18), calendarAt(2026, 11, 3, 9, 30));
    const Assignment first = calendarAssignment(QStringLiteral("Erstes"), calendarAt(2026, 11, 5, 12));
    const Assignment second = calendarAssignment(QStringLiteral("Zweites"), calendarAt(2026, 11, 5, 12));
    // Due on 2 November at 8:00, two days before the fixed now, while its post on the 6th still
    // lies ahead. The post chip is expected in red as well, so being overdue counts for the
    // assignment and not for the single date.
    const Assignment late =
        calendarAssignment(QStringLiteral("Verspätet"), calendarAt(2026, 11, 2, 8), calendarAt(2026, 11, 6, 11));
    // Its due date has passed too, but the posted status keeps it from being shown as overdue.
    const Assignment posted =
        calendarAssignment(QStringLiteral("Gepostet"), calendarAt(2026, 11, 2, 9), {}, AssignmentStatus::posted);
    AssignmentCalendarView& calendar = show({both, first, second, late, posted});

    // Tuesday: the post at 9:30 before the due date at 18:00.
    const QList<CalendarChip*> tuesday = calendar.cells()[1]->chips();
    ASSERT_EQ(tuesday.size(), 2);
    EXPECT_EQ(tuesday[0]->key(), calendarKey(both, false));
    EXPECT_EQ(tuesday[1]->key(), calendarKey(both, true));
    // The exact text comes from the shared formatter; the check after it pins the hour and minute
    // while accepting the hour with or without a leading zero.
    EXPECT_EQ(tuesday[0]->timeText(), kelvast::GermanFormat::time(*both.postAt, calendarBerlin().timeZone()));
    EXPECT_TRUE(tuesday[0]->timeText().startsWith(QStringLiteral("09:30"))
                || tuesday[0]->timeText().startsWith(QStringLiteral("9:30")));
    EXPECT_EQ(tuesday[1]->timeText(), QString());
    EXPECT_EQ(tuesday[0]->toolTip(), QStringLiteral("Reel Alpen · geht online"));
    EXPECT_EQ(tuesday[1]->toolTip(), QStringLiteral("Reel Alpen · fertig bis"));

    // Equal moments keep the board's order.
    QStringList boardOrder;
    // Held in a variable so that the board lives for the whole loop; looping directly over
    // `board().assignments()` could leave the loop with a list whose temporary board is already
    // gone. The expected order is read from the board because two equal due times give no order of
    // their own.
    const kelvast::tasks::AssignmentBoard shownBoard = board();
    for (const Assignment& a : shownBoard.assignments())
        if (a.id == first.id || a.id == second.id)
            boardOrder << calendarKey(a, true);
    QStringList thursday;
    for (const CalendarChip* chip : calendar.cells()[3]->chips())
        thursday << chip->key();
    EXPECT_EQ(thursday, boardOrder);

    // Overdue: both chips red; posted: grey fill, never red; others ink on paper.
    const struct {
        const char* name;
        QString key;
        QColor mark;
        QColor fill;
    } cases[] = {
        {"overdue due", calendarKey(late, true), Palette::alert(), Palette::paper()},
        {"overdue post", calendarKey(late, false), Palette::alert(), Palette::paper()},
        {"posted", calendarKey(posted, true), Palette::ink(), Palette::rule()},
        {"on time", calendarKey(first, true), Palette::ink(), Palette::paper()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CalendarChip* chip = calendar.chip(c.key);
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->markColour(), c.mark);
        EXPECT_EQ(chip->fillColour(), c.fill);
    }

    // One button for screen readers that opens the assignment.
    CalendarChip* chip = calendar.chip(calendarKey(both, false));
    // Goes through the accessibility interface as a screen reader would. No children means the
    // chip is read as one button rather than as separate mark, time and title. Its press action
    // opens the assignment directly, whereas a mouse click opens the date editor.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(chip);
    ASSERT_TRUE(spoken);
    EXPECT_EQ(spoken->role(), QAccessible::Button);
    EXPECT_EQ(spoken->childCount(), 0);
    EXPECT_TRUE(spoken->text(QAccessible::Name).contains(QStringLiteral("Reel Alpen")));
    ASSERT_TRUE(spoken->actionInterface());
    spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(both.id));
}

TEST_F(AssignmentCalendarViewsTest, AChipTakesTheFirstLayoutThatFitsAndADayGrowsWithItsChips)
{
    QList<Assignment> many;
    // One hour apart, from 9:00 to 16:00 on 10 November, so the chip order is fixed and the first
    // chip belongs to the entry that gets the picture below.
    for (int i = 0; i < 8; ++i)
        many << calendarAssignment(QStringLiteral("Ein recht langer Titel für den Auftrag %1").arg(i),
                                   calendarAt(2026, 11, 10, 9 + i));
    many.first().material = {*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.jpg"))};
    services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
    AssignmentCalendarView& calendar = show(many);
    CalendarDayCell* tuesday = calendar.cells()[8];
    ASSERT_EQ(tuesday->chips().size(), 8);
    // The neighbour is in the same row, so a crowded day grows alone and does not stretch the
    // row's other cells.
    EXPECT_GT(tuesday->height(), calendar.cells()[9]->height());
    CalendarChip* withPicture = tuesday->chips().first();
    ASSERT_TRUE(withPicture->pictureFile());
    // The size hint is the width at which everything fits. Taking off the picture and one gap
    // leaves just enough for the whole title, and 40 pixels are too few for that, so the three
    // widths step through the three layouts.
    const int wide = withPicture->sizeHint().width();
    EXPECT_EQ(withPicture->layoutFor(wide), CalendarChip::Layout::pictureAndTitle);
    EXPECT_EQ(withPicture->layoutFor(wide - CalendarChip::pictureSide - CalendarChip::spacing),
              CalendarChip::Layout::fullTitle);
    EXPECT_EQ(withPicture->layoutFor(40), CalendarChip::Layout::cutTitle);
    // The grid's narrow columns cut the titles at the end.
    EXPECT_EQ(withPicture->currentLayout(), CalendarChip::Layout::cutTitle);
    // The window is 1200 pixels wide with six gaps of 6 between seven columns, so a column has at
    // most (1200 - 36) / 7, about 166 pixels, too little for these long titles.
    EXPECT_TRUE(withPicture->shownTitle().endsWith(QStringLiteral("…")));
    EXPECT_EQ(tuesday->chips()[1]->pictureFile(), std::nullopt);
}

// ---------------------------------------------------------------------------
// Keys

TEST_F(AssignmentCalendarViewsTest, ArrowsWalkTheChipsAndMoveTheWeekAtTheEnds)
{
    const Assignment monday = calendarAssignment(QStringLiteral("Mo"), calendarAt(2026, 11, 2, 9));
    const Assignment friday1 = calendarAssignment(QStringLiteral("Fr1"), calendarAt(2026, 11, 6, 9));
    const Assignment friday2 = calendarAssignment(QStringLiteral("Fr2"), calendarAt(2026, 11, 6, 10));
    const Assignment saturday = calendarAssignment(QStringLiteral("Sa"), calendarAt(2026, 11, 7, 9));
    const Assignment last = calendarAssignment(QStringLiteral("So"), calendarAt(2026, 11, 15, 9));
    // Outside the first fourteen days, which end on the 15th; it comes into view at offset 1,
    // where the days run from 9 to 22 November.
    const Assignment later = calendarAssignment(QStringLiteral("Später"), calendarAt(2026, 11, 18, 9));
    AssignmentCalendarView& calendar = show({monday, friday1, friday2, saturday, last, later});
    ASSERT_TRUE(calendar.calendarFocused());
    // The focus upkeep gives the grid its first chip.
    EXPECT_EQ(calendar.focused(), calendarKey(monday, true));
    EXPECT_TRUE(calendar.chip(calendarKey(monday, true))->isFocusShown());

    // Right from Monday lands on Friday because days without chips are skipped. A move to another
    // day keeps the place within the day as far as it can: from Friday's second chip it goes to
    // the single chip of Monday or Saturday, since neither has a second one.
    const struct {
        const char* name;
        std::optional<QString> from;
        int key;
        std::optional<QString> to;
        int offset;
    } cases[] = {
        {"right to the next day", calendarKey(monday, true), Qt::Key_Right, calendarKey(friday1, true), 0},
        {"down in a day", calendarKey(friday1, true), Qt::Key_Down, calendarKey(friday2, true), 0},
        {"down on the last stays", calendarKey(friday2, true), Qt::Key_Down, calendarKey(friday2, true), 0},
        {"up on the first stays", calendarKey(friday1, true), Qt::Key_Up, calendarKey(friday1, true), 0},
        {"left into a shorter day lands on its last", calendarKey(friday2, true), Qt::Key_Left,
         calendarKey(monday, true), 0},
        {"same place in the next day", calendarKey(friday2, true), Qt::Key_Right, calendarKey(saturday, true), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the starting chip for each row, so the rows do not depend on where the one before
        // ended.
        calendar.select(*c.from);
        key(c.key);
        EXPECT_EQ(calendar.focused(), c.to);
        EXPECT_EQ(calendar.weekOffset(), c.offset);
    }

    // Right on the last chip: a week on, and the first chip of the new days.
    calendar.select(calendarKey(last, true));
    key(Qt::Key_Right);
    // The focused key stays the same although the week moved: from 9 November on, the chip of the
    // 15th is the earliest, ahead of the one on the 18th. That also makes it the first chip for
    // the Left key that follows.
    EXPECT_EQ(calendar.weekOffset(), 1);
    EXPECT_EQ(calendar.agenda().first().date, calendarAt(2026, 11, 9));
    EXPECT_EQ(calendar.focused(), calendarKey(last, true));
    // Left on the first chip: a week back, the first chip again.
    key(Qt::Key_Left);
    EXPECT_EQ(calendar.weekOffset(), 0);
    EXPECT_EQ(calendar.focused(), calendarKey(monday, true));
    key(Qt::Key_Left);
    // Now 26 October to 8 November are shown. Nothing is due in the October days, so Monday the
    // 2nd again has the first chip.
    EXPECT_EQ(calendar.weekOffset(), -1);
    EXPECT_EQ(calendar.focused(), calendarKey(monday, true));

    // Return opens the focused chip's assignment.
    calendar.select(calendarKey(saturday, true));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&calendar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(saturday.id));
}

TEST_F(AssignmentCalendarViewsTest, WithoutChipsLeftAndRightMoveTheWeekAndUpDownAndReturnPassOn)
{
    AssignmentCalendarView& calendar = show({});
    // The rows build on each other: right moves to offset 1, left returns to 0, and the remaining
    // keys must leave it there. Keep the order when adding rows.
    const struct {
        const char* name;
        int key;
        bool accepted;
        int offset;
    } cases[] = {
        {"right", Qt::Key_Right, true, 1}, {"left", Qt::Key_Left, true, 0},      {"up", Qt::Key_Up, false, 0},
        {"down", Qt::Key_Down, false, 0},  {"return", Qt::Key_Return, false, 0}, {"ctrl up", Qt::Key_Up, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The modifier is taken from the row's name, so a name starting with "ctrl" changes what
        // is sent.
        const Qt::KeyboardModifiers modifiers =
            std::string(c.name).starts_with("ctrl") ? Qt::ControlModifier : Qt::NoModifier;
        // A `QKeyEvent` starts out accepted, so a false here means that the view ignored it
        // explicitly and a parent could handle the key.
        QKeyEvent press(QEvent::KeyPress, c.key, modifiers);
        QApplication::sendEvent(&calendar, &press);
        EXPECT_EQ(press.isAccepted(), c.accepted);
        EXPECT_EQ(calendar.weekOffset(), c.offset);
        EXPECT_EQ(calendar.focused(), std::nullopt);
    }
    // Auto-repeat counts too.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&calendar, &repeat);
    EXPECT_EQ(calendar.weekOffset(), 1);
}

TEST_F(AssignmentCalendarViewsTest, CtrlRightMovesADueChipByADayAtItsTimeAndLeavesPostChipsAlone)
{
    // The second row uses its own now so that its dates fall into the shown weeks. In Berlin the
    // clocks go forward on 28 March 2027, so 10:00 to 10:00 is just 23 hours; adding 24 hours
    // would give 11:00. The move has to count calendar days.
    const struct {
        const char* name;
        QDateTime now;
        QDateTime due;
        QDateTime moved;
    } cases[] = {
        {"friday to saturday", calendarNow(), calendarAt(2026, 11, 6, 10), calendarAt(2026, 11, 7, 10)},
        {"over the spring change", calendarAt(2027, 3, 24, 10), calendarAt(2027, 3, 27, 10),
         calendarAt(2027, 3, 28, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder lives through both rows, so its list is emptied for the count of one call
        // to hold in the second.
        changes->calls.clear();
        // Both dates start at the same moment; afterwards the due date must have moved and the
        // post date must not.
        const Assignment a = calendarAssignment(QStringLiteral("Reel"), c.due, c.due);
        AssignmentCalendarView& calendar = show({a}, 0, c.now);
        calendar.select(calendarKey(a, true));
        key(Qt::Key_Right, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return current(a.id).due == c.moved; }));
        EXPECT_EQ(changes->calls.size(), 1);
        EXPECT_EQ(changes->calls.first().first, QStringLiteral("Termin ändern"));
        EXPECT_EQ(calendarBerlin().components(*current(a.id).due)->hour, 10);
        ASSERT_FALSE(current(a.id).activity.isEmpty());
        EXPECT_EQ(current(a.id).activity.last().what,
                  QStringLiteral("Termin: ") + GermanDate::weekdayDayMonth(c.moved, calendarBerlin().timeZone()));
        EXPECT_EQ(current(a.id).postAt, c.due);
        // The chip went with its date and kept the focus.
        ASSERT_TRUE(waitFor([&] {
            return calendar.chip(calendarKey(a, true)) && calendar.chip(calendarKey(a, true))->isFocusShown();
        }));
        EXPECT_EQ(calendar.focused(), calendarKey(a, true));

        // A post chip is not moved by keyboard.
        calendar.select(calendarKey(a, false));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
        QApplication::sendEvent(&calendar, &press);
        EXPECT_FALSE(press.isAccepted());
        // Calls are recorded at once, so no waiting is needed to see that the post chip caused
        // none.
        EXPECT_EQ(changes->calls.size(), 1);
    }
}

// ---------------------------------------------------------------------------
// Dropping

TEST_F(AssignmentCalendarViewsTest, DroppedIdsGetTheDaysEveningOneAfterTheOtherEachItsOwnUndoStep)
{
    // The three differ on purpose: one due on another day, one with a post date alone, one already
    // overdue. All of them must end up with the same due date.
    const Assignment a = calendarAssignment(QStringLiteral("A"), calendarAt(2026, 11, 10, 9));
    const Assignment b = calendarAssignment(QStringLiteral("B"), {}, calendarAt(2026, 11, 12, 9));
    const Assignment c = calendarAssignment(QStringLiteral("C"), calendarAt(2026, 11, 2, 7));
    AssignmentCalendarView& calendar = show({a, b, c});
    CalendarDayCell* tuesday = calendar.cells()[1];
    EXPECT_EQ(tuesday->dropText(), QStringLiteral("Hierher: Di., 3. Nov."));

    // An unknown id is skipped and the chain goes on.
    const QString text = calendarIdText(c) + QStringLiteral("\nkein Auftrag\n") + calendarIdText(a) + QLatin1Char('\n')
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('\n') + calendarIdText(b).toLower();
    // True only says that the drop was taken; the changes follow one by one afterwards.
    EXPECT_TRUE(calendarDrop(tuesday, text));
    // Four calls from five lines: the line that is no id is left out before a change is requested,
    // while the well-formed but unknown id is passed on as the third call and fails there without
    // stopping the chain.
    ASSERT_TRUE(waitFor([&] { return changes->calls.size() == 4 && changes->running == 0; }));
    EXPECT_EQ(changes->mostRunning, 1);
    EXPECT_EQ(changes->calls[0].second, c.id);
    EXPECT_EQ(changes->calls[1].second, a.id);
    EXPECT_EQ(changes->calls[3].second, b.id);
    // A drop sets 18:00 whatever the time was before, here 9:00, none and 7:00. Moving by keyboard
    // keeps the time instead.
    const QDateTime evening = calendarAt(2026, 11, 3, 18);
    for (const Assignment& each : {a, b, c}) {
        EXPECT_EQ(current(each.id).due, evening);
        EXPECT_EQ(current(each.id).activity.last().what, QStringLiteral("Termin: Di., 3. Nov."));
    }
    EXPECT_EQ(current(b.id).postAt, b.postAt);
    // Three steps for four calls, since the unknown id stored nothing.
    EXPECT_EQ(changes->undo.count(), 3);
    EXPECT_EQ(changes->undo.undoText(), QStringLiteral("Termin ändern"));
    ASSERT_TRUE(waitFor([&] { return tuesday->chips().size() == 3; }));
    EXPECT_FALSE(tuesday->isTargeted());

    // Undo puts the last one back where it was.
    changes->undo.undo();
    // The last step belongs to B, which had no due date before, so its chip leaves Tuesday and its
    // post date on the 12th is unaffected.
    ASSERT_TRUE(waitFor([&] { return tuesday->chips().size() == 2; }));
    EXPECT_EQ(current(b.id).due, std::nullopt);
}

TEST_F(AssignmentCalendarViewsTest, TextWithoutIdsIsRefusedAndTheCellsColourComesBack)
{
    const Assignment a = calendarAssignment(QStringLiteral("A"), calendarAt(2026, 11, 10, 9));
    AssignmentCalendarView& calendar = show({a});
    CalendarDayCell* tuesday = calendar.cells()[1];
    EXPECT_EQ(tuesday->fillColour(), Palette::well());

    // Starts as true so that the false expected below must have been written by the helper.
    bool entered = true;
    EXPECT_FALSE(calendarDrop(tuesday, QStringLiteral("Hallo\nWelt"), false, &entered));
    EXPECT_FALSE(entered);
    EXPECT_FALSE(tuesday->isTargeted());
    EXPECT_EQ(tuesday->fillColour(), Palette::well());
    EXPECT_TRUE(tuesday->dropLabel()->isHidden());
    EXPECT_TRUE(tuesday->drop(QStringLiteral("Hallo")) == false);

    // An id hovers: the label and the tint; it leaves: the plain colour again.
    calendarDrop(tuesday, calendarIdText(a), true, &entered);
    EXPECT_TRUE(entered);
    QMimeData data;
    data.setText(calendarIdText(a));
    // Sent by hand because the helper always finishes its drag, and the state while hovering is to
    // be looked at here.
    QDragEnterEvent enter(tuesday->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tuesday, &enter);
    EXPECT_TRUE(tuesday->isTargeted());
    EXPECT_FALSE(tuesday->dropLabel()->isHidden());
    EXPECT_EQ(tuesday->dropLabel()->text(), QStringLiteral("Hierher: Di., 3. Nov."));
    // The target flag and the label change at once, but the colour is waited for, both when the
    // tint comes and when it goes.
    ASSERT_TRUE(waitFor([&] { return tuesday->fillColour() == Palette::accentTint(); }));
    QDragLeaveEvent leave;
    QApplication::sendEvent(tuesday, &leave);
    EXPECT_FALSE(tuesday->isTargeted());
    ASSERT_TRUE(waitFor([&] { return tuesday->fillColour() == Palette::well(); }));
    EXPECT_TRUE(changes->calls.isEmpty());
}

TEST_F(AssignmentCalendarViewsTest, AFailingSaveLeavesTheChipWhereItWasWithoutAnUndoStep)
{
    const Assignment a = calendarAssignment(QStringLiteral("A"), calendarAt(2026, 11, 10, 9));
    AssignmentCalendarView& calendar = show({a});
    changes->failing = true;
    // The drop is taken because its text holds an id; whether the change can be stored turns out
    // later and does not alter that answer.
    EXPECT_TRUE(calendarDrop(calendar.cells()[1], calendarIdText(a)));
    ASSERT_TRUE(waitFor([&] { return changes->calls.size() == 1 && changes->running == 0; }));
    EXPECT_EQ(current(a.id).due, a.due);
    EXPECT_EQ(changes->undo.count(), 0);
    // The chip was not moved ahead of the store, so there is nothing to take back: the 3rd stays
    // empty and the 10th keeps its chip.
    EXPECT_TRUE(calendar.cells()[1]->chips().isEmpty());
    EXPECT_EQ(calendar.cells()[8]->chips().size(), 1);
}

// ---------------------------------------------------------------------------
// The editor

TEST_F(AssignmentCalendarViewsTest, ClickingAChipFocusesItAndOpensItsEditorAndClosingKeepsTheFocus)
{
    const Assignment a =
        calendarAssignment(QStringLiteral("Reel Alpen"), calendarAt(2026, 11, 5, 18), calendarAt(2026, 11, 6, 19));
    // Earlier than the other assignment, so its chip has the focus at first and the click has to
    // move it.
    const Assignment other = calendarAssignment(QStringLiteral("Anderes"), calendarAt(2026, 11, 2, 18));
    AssignmentCalendarView& calendar = show({a, other});
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    EXPECT_EQ(calendar.focused(), calendarKey(other, true));

    CalendarChip* chip = calendar.chip(calendarKey(a, true));
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(calendar.focused(), calendarKey(a, true));
    EXPECT_TRUE(chip->isFocusShown());
    CalendarDayCell* thursday = calendar.cells()[3];
    EXPECT_EQ(thursday->editing(), calendarKey(a, true));
    ASSERT_TRUE(thursday->popover());
    ASSERT_TRUE(waitFor([&] { return thursday->popover() && thursday->popover()->isVisible(); }));
    EventEditor* editor = thursday->editor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->titleLabel()->text(), QStringLiteral("Reel Alpen"));
    EXPECT_EQ(editor->captionLabel()->text(), QStringLiteral("Fertig bis"));
    EXPECT_EQ(editor->hour(), 18);
    EXPECT_EQ(editor->picker()->width(), 380);
    EXPECT_EQ(editor->picker()->date(), a.due);
    saveGrab(thursday->popover(), QStringLiteral("assignment-calendar-editor"));

    // Closed by the user (Escape): the chip keeps the focus.
    QTest::keyClick(thursday->popover(), Qt::Key_Escape);
    // The popover closes over the event loop, so the test waits for the cell to drop its editing
    // key before it checks the focus.
    ASSERT_TRUE(waitFor([&] { return !thursday->editing(); }));
    EXPECT_EQ(calendar.focused(), calendarKey(a, true));
    ASSERT_TRUE(waitFor([&] { return calendar.calendarFocused() && chip->isFocusShown(); }));
}

TEST_F(AssignmentCalendarViewsTest, ThePostEditorsHourFollowsTheHomeHour)
{
    const Assignment a = calendarAssignment(QStringLiteral("Reel"), {}, calendarAt(2026, 11, 6, 19));
    // A stored 20 is used; 5, 24 and a missing value all give 19. The second and third rows show
    // that a stored number is not taken over unchecked.
    const struct {
        std::optional<qint64> stored;
        int hour;
    } cases[] = {{20, 20}, {5, 19}, {24, 19}, {std::nullopt, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or(-1));
        if (c.stored)
            defaults().setInteger(WorkflowStore::homeHourKey(), *c.stored);
        else
            defaults().remove(WorkflowStore::homeHourKey());
        // Made anew for each row after the setting was written, and without a calendar view around
        // it. The picker gets the fixed clock before its offers are read, so they do not depend on
        // the day the test runs.
        EventEditor editor(faces(), AgendaDay::Event{*a.postAt, AgendaDay::Event::Kind::post, a}, {});
        editor.picker()->setClock([] { return calendarNow(); }, calendarBerlin());
        EXPECT_EQ(editor.hour(), c.hour);
        EXPECT_EQ(editor.captionLabel()->text(), QStringLiteral("Online"));
        ASSERT_FALSE(editor.picker()->options().isEmpty());
        // The hour also reaches the quick offers, not just the editor's own value.
        EXPECT_EQ(calendarBerlin().components(editor.picker()->options().first().date)->hour, c.hour);
    }
}

TEST_F(AssignmentCalendarViewsTest, PickingNoneClearsOnlyThatDateAndOeffnenClosesAndSelects)
{
    const Assignment a =
        calendarAssignment(QStringLiteral("Reel Alpen"), calendarAt(2026, 11, 5, 18), calendarAt(2026, 11, 5, 20));
    AssignmentCalendarView& calendar = show({a});
    CalendarDayCell* thursday = calendar.cells()[3];
    ASSERT_EQ(thursday->chips().size(), 2);

    thursday->chipClicked(calendarKey(a, true));
    ASSERT_TRUE(thursday->editor());
    ASSERT_TRUE(thursday->editor()->picker()->noneChip());
    QTest::mouseClick(thursday->editor()->picker()->noneChip(), Qt::LeftButton);
    // Closed at once, before the change is stored.
    EXPECT_EQ(thursday->editing(), std::nullopt);
    // The old date is still there because no event loop has run since the click, so the recorder's
    // timer could not fire. The popover thus closes without waiting for the store.
    EXPECT_EQ(current(a.id).due, a.due);
    ASSERT_TRUE(waitFor([&] { return !current(a.id).due; }));
    EXPECT_EQ(changes->calls.size(), 1);
    EXPECT_EQ(changes->calls.first().first, QStringLiteral("Termin ändern"));
    EXPECT_EQ(current(a.id).postAt, a.postAt);
    // Clearing a date adds no activity line, unlike setting one by keyboard or by drop.
    EXPECT_EQ(current(a.id).activity, a.activity);
    ASSERT_TRUE(waitFor([&] { return thursday->chips().size() == 1; }));
    EXPECT_EQ(thursday->chips().first()->key(), calendarKey(a, false));

    // "Öffnen" closes the popover and opens the assignment's page.
    thursday->chipClicked(calendarKey(a, false));
    ASSERT_TRUE(thursday->editor());
    QTest::mouseClick(thursday->editor()->openButton(), Qt::LeftButton);
    EXPECT_EQ(thursday->editing(), std::nullopt);
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(a.id));
    // Still the one call from before: opening the page changes nothing.
    EXPECT_EQ(changes->calls.size(), 1);
}

// ---------------------------------------------------------------------------
// Pictures

TEST_F(AssignmentCalendarViewsTest, PicturesOfTwoWeeksWithChipsOfEveryKind)
{
    services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
    Assignment pictured =
        calendarAssignment(QStringLiteral("Reel Alpen"), calendarAt(2026, 11, 5, 18), calendarAt(2026, 11, 7, 19, 30));
    pictured.material = {*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.jpg"))};
    // Covers a chip with a picture, an overdue one, a posted one, a title too long for its column
    // and plain ones, spread over both weeks.
    const QList<Assignment> list{
        pictured,
        calendarAssignment(QStringLiteral("Verspätet"), calendarAt(2026, 11, 3, 8), calendarAt(2026, 11, 9, 11)),
        calendarAssignment(QStringLiteral("Gepostet"), calendarAt(2026, 11, 2, 9), calendarAt(2026, 11, 3, 12),
                           AssignmentStatus::posted),
        calendarAssignment(QStringLiteral("Ein sehr langer Titel, der nicht mehr passt"), calendarAt(2026, 11, 12, 10)),
        calendarAssignment(QStringLiteral("Story Markt"), calendarAt(2026, 11, 12, 18), calendarAt(2026, 11, 13, 8)),
    };
    AssignmentCalendarView& calendar = show(list);
    // Selected so that the focus mark shows up in the pictures as well.
    calendar.select(calendarKey(pictured, true));
    const QImage wide = saveGrab(view.get(), QStringLiteral("assignment-calendar-two-weeks"), QSize(1200, 520));
    // The test checks just that a picture came out; how it looks is left to whoever opens the
    // saved files.
    EXPECT_FALSE(wide.isNull());
    const QImage narrow = saveGrab(view.get(), QStringLiteral("assignment-calendar-narrow"), QSize(700, 520));
    EXPECT_FALSE(narrow.isNull());
    CalendarNavigator navigator(
        -1, nullptr, [] { return calendarNow(); }, calendarBerlin());
    saveGrab(&navigator, QStringLiteral("assignment-calendar-navigator"));
    // The navigator starts at offset -1 here without any click, so the range text has to follow
    // from the constructor's offset alone.
    EXPECT_EQ(navigator.rangeText(), QStringLiteral("26. Okt. bis 8. Nov."));
}

} // namespace quorvel::testing
