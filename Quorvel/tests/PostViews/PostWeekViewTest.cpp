// The week mode of the post plan on a real central model whose assignment
// service stores into a temporary library, with an injected time: the week
// in the brand's zone, the rhythm bar, the moves by drop and by the cards'
// accessibility actions with their undo and refusals, the hint's life, the
// post card, and the week stepper.

#include "Quorvel/tests/PostPlanTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"
#include "Quorvel/Components/SymbolGlyph.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/PostViews/PostCard.h"
#include "Quorvel/PostViews/PostDrag.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/PostViews/PostPageCanvas.h"
#include "Quorvel/PostViews/PostPlanList.h"
#include "Quorvel/PostViews/PostWeekView.h"

#include "tasks/PostRelease.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QUndoStack>

#include "testsupport/WaitAsserts.h"

#include <gtest/gtest.h>

#include <functional>

namespace quorvel::testing {

namespace detail_postweekviewtest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::ExportRef;
using kelvast::tasks::Platform;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostJobState;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;
using kelvast::tasks::RhythmGoal;
using kelvast::testing::waitFor;

// Expected moments in these tests are written as wall times of a brand's zone. The two zones are
// six hours apart in winter, so the same instant can fall on different days: 00:30 on 29 December
// in Berlin is 18:30 on 28 December in New York.
const QTimeZone weekBerlin("Europe/Berlin");
const QTimeZone weekNewYork("America/New_York");

// QDateTime compares moments, not wall clocks, so a value built here equals one in another zone if
// both mean the same instant. Where a test depends on the exact moment, pass a wall time that
// exists in the zone, not one inside a spring clock change.
QDateTime weekAt(QTimeZone zone, int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
}

/// A wait the test ends itself.
class ManualWait : public HintWait {
public:
    // Only notes the request and starts no timer, so a hint stays up until the test calls fire()
    // or the view calls stop().
    void start(int ms) override
    {
        waiting = true;
        starts.append(ms);
    }
    // Leaves `starts` as it is, so a test can still count the waits after one was stopped.
    void stop() override { waiting = false; }
    bool isWaiting() const override { return waiting; }
    // The flag falls before the signal goes out, so a slot that runs directly from the emit
    // already sees the wait as over.
    void fire()
    {
        waiting = false;
        emit elapsed();
    }
    bool waiting = false;
    // One entry for each start, in order: the size tells how often a wait began, the values how
    // long each was meant to last.
    QList<int> starts;
};

} // namespace detail_postweekviewtest

using namespace detail_postweekviewtest;

// Each test gets an empty solo library in a temporary folder, one brand and its own undo stack.
// Tests store posts with add(), build a view with view(), act on its columns or cards, then
// compare the stored record, the cards, the hint and the undo stack. Saving is asynchronous, so
// checks on a moved post go through waitFor().
class PostWeekViewTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the next lines already use its model and its
        // temporary folder.
        SidebarModelTest::SetUp();
        // Moves made through the view land on this stack, which is how the tests count and reverse
        // them.
        model->setUndoManager(&undo);
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        service().setLibrary(library);
        // The solo scope becomes readable some time after the library is set. A fatal failure here
        // ends SetUp() and keeps the test body from running against a library that is not ready.
        ASSERT_TRUE(waitFor([this] { return service().readScopes().contains(AssignmentScope::solo()); }));
        brand.id = QUuid::createUuid();
        brand.name = QStringLiteral("Nordlicht");
        brand.timeZoneID = QStringLiteral("Europe/Berlin");
        // Wednesday, 31 December 2025, 10:00 in Berlin.
        now = weekAt(weekBerlin, 2025, 12, 31, 10);
    }

    AssignmentService& service() { return model->assignments(); }

    // Builds a post in memory only; nothing is stored until add(). It starts as a planned
    // Instagram photo of the fixture's brand with one page, so a test changes just the fields its
    // case is about before storing it.
    Assignment post(const QString& title, const QDateTime& postAt, AssignmentFormat format = AssignmentFormat::photo)
    {
        Assignment made(QUuid::createUuid(), title, format, now.addDays(-30));
        made.platform = Platform::instagram;
        made.brandID = brand.id;
        made.status = AssignmentStatus::planned;
        made.postAt = postAt;
        made.postPages = {postPlanPage(title + QStringLiteral(".jpg"))};
        return made;
    }
    /// Stores the post; its id.
    QUuid add(const Assignment& made)
    {
        // The record has to show up in the service as well as be created without error, since
        // views and checks read it from there. These are EXPECTs because an ASSERT cannot be used
        // in a function that returns a value: a failure is recorded and the test goes on.
        EXPECT_EQ(futureError(service().create(made, AssignmentScope::solo())), std::nullopt);
        EXPECT_TRUE(waitFor([&] { return service().entry(made.id).has_value(); }));
        return made.id;
    }
    // Gives nullopt both for an id the service does not know and for a post without a planned
    // time, so a comparison with nullopt cannot tell the two apart.
    std::optional<QDateTime> postAt(const QUuid& id)
    {
        const std::optional<AssignmentEntry> entry = service().entry(id);
        return entry ? entry->assignment.postAt : std::nullopt;
    }
    // The offset counts weeks from the one that holds `now`: 0 starts on 29 December 2025, -1 on
    // 22 December. The clock is passed as a function that reads the fixture's `now`, so a test
    // that needs another day sets `now` before it builds the view. The view is sized but not
    // shown.
    std::unique_ptr<PostWeekView> view(qint64 offset = 0)
    {
        auto made = std::make_unique<PostWeekView>(model->contentPlanFaces(), &model->brands(), brand, offset,
                                                   noPostPictures(), [this] { return now; });
        made->resize(1100, 700);
        return made;
    }
    /// Drags `text` over the column and drops it; whether the drop was taken.
    static bool drop(PostDayColumn* column, const QString& text)
    {
        QMimeData data;
        data.setText(text);
        const QPointF point(20, 100);
        QDragEnterEvent enter(point.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent() delivers at once, so the column's answer can be read on the next line. The
        // enter is expected to be accepted even for a text that names no post; whether the text is
        // any good is decided at the drop.
        QApplication::sendEvent(column, &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(column->isTargeted());
        QDropEvent event(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts from a refusal, so the returned value is true only if handling the drop accepted
        // it.
        event.setAccepted(false);
        QApplication::sendEvent(column, &event);
        EXPECT_FALSE(column->isTargeted());
        return event.isAccepted();
    }
    // An empty list can also mean that the card has no accessible interface or no actions, so
    // compare against the full list of expected names.
    static QStringList actionsOf(PostCard* card)
    {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
        return face && face->actionInterface() ? face->actionInterface()->actionNames() : QStringList();
    }
    // Triggers the action by its name, the way assistive technology does. The ASSERT leaves only
    // this helper, not the calling test; a card without actions therefore also shows up in the
    // caller's later checks.
    static void act(PostCard* card, const QString& name)
    {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
        ASSERT_TRUE(face && face->actionInterface());
        face->actionInterface()->doAction(name);
    }

    QUndoStack undo;
    QString library;
    BrandProfile brand;
    // The clock of the views, cards and steppers, and also the base for the creation date in
    // post(). Set it before building posts or views that depend on it.
    QDateTime now;
};

// The two posts sit at the outer edges of the week. Monday 00:30 in Berlin is still Sunday 23:30
// in UTC, so a week cut at UTC midnight would lose the first post.
TEST_F(PostWeekViewTest, TheWeekRunsMondayToSundayInTheBrandsZone)
{
    // No zone id, and one that names no zone: both show Berlin's week.
    const QUuid monday = add(post(QStringLiteral("Montag"), weekAt(weekBerlin, 2025, 12, 29, 0, 30)));
    const QUuid sunday = add(post(QStringLiteral("Sonntag"), weekAt(weekBerlin, 2026, 1, 4, 23, 30)));
    for (const std::optional<QString>& zone :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("Mars/Olympus"))}) {
        brand.timeZoneID = zone;
        auto week = view();
        ASSERT_EQ(week->columns().size(), 7);
        // Compares instants, so the column must start at Berlin's midnight and not merely carry
        // the right date.
        EXPECT_EQ(week->columns().first()->day().day, weekAt(weekBerlin, 2025, 12, 29, 0));
        EXPECT_EQ(week->columns().last()->day().day, weekAt(weekBerlin, 2026, 1, 4, 0));
        EXPECT_NE(week->columns().first()->card(monday), nullptr);
        EXPECT_NE(week->columns().last()->card(sunday), nullptr);
    }
    brand.timeZoneID = QStringLiteral("Europe/Berlin");
    auto week = view();
    const QList<PostDayColumn*>& columns = week->columns();
    QStringList weekdays;
    for (PostDayColumn* column : columns)
        weekdays << column->weekdayLabel()->text();
    EXPECT_EQ(weekdays, (QStringList{"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."}));
    EXPECT_EQ(columns[0]->dayNumberLabel()->text(), QStringLiteral("29"));
    EXPECT_EQ(columns[6]->dayNumberLabel()->text(), QStringLiteral("4"));
    // Wednesday is today; Monday and Tuesday are past.
    EXPECT_TRUE(columns[2]->isToday());
    EXPECT_TRUE(columns[1]->isPast());
    EXPECT_FALSE(columns[3]->isPast() || columns[3]->isToday());
    EXPECT_EQ(columns[2]->header()->accessibleName(), QStringLiteral("Heute, Mittwoch, 31. Dezember"));
    EXPECT_EQ(columns[3]->header()->accessibleName(), QStringLiteral("Donnerstag, 1. Januar"));
    EXPECT_EQ(PostDayColumn::spokenDate(weekAt(weekBerlin, 2025, 12, 16, 0), weekBerlin, false),
              QStringLiteral("Dienstag, 16. Dezember"));
    for (PostDayColumn* column : columns)
        EXPECT_GE(column->minimumSize().height(), PostDayColumn::minimumHeight);
    saveGrab(week.get(), QStringLiteral("post-week-empty"), QSize(1100, 500));
    // Equal shares of the row.
    EXPECT_LE(std::abs(columns[0]->width() - columns[6]->width()), 1);

    // In New York the same moment is still Wednesday morning, and the week
    // starts there at its own midnight.
    brand.timeZoneID = QStringLiteral("America/New_York");
    // The open view takes over the new zone without being built again. 10:00 in Berlin is 04:00 in
    // New York, so the same seven dates are shown, but Monday now begins six hours later, at 06:00
    // Berlin time.
    week->setBrand(brand);
    EXPECT_EQ(week->columns().first()->day().day, weekAt(weekNewYork, 2025, 12, 29, 0));
}

TEST_F(PostWeekViewTest, TheStepperNamesTheWeekAndReturnsToToday)
{
    // Both ends are days inside the week: the second argument is Sunday, not the following Monday.
    // A month shared by both ends is named once, and the year is left out even when the week
    // crosses into a new one.
    const auto range = [](const QDateTime& from, const QDateTime& to) {
        return PostWeekNavigator::rangeLabel(from, to, weekBerlin);
    };
    EXPECT_EQ(range(weekAt(weekBerlin, 2025, 11, 3, 0), weekAt(weekBerlin, 2025, 11, 9, 0)),
              QStringLiteral("3. bis 9. Nov."));
    EXPECT_EQ(range(weekAt(weekBerlin, 2025, 12, 29, 0), weekAt(weekBerlin, 2026, 1, 4, 0)),
              QStringLiteral("29. Dez. bis 4. Jan."));
    // The brand's zone decides the day, not the system's: 23:30 UTC on the
    // 30th is already the 1st in Berlin.
    EXPECT_EQ(PostWeekNavigator::rangeLabel(QDateTime(QDate(2025, 11, 30), QTime(23, 30), QTimeZone::utc()),
                                            weekAt(weekBerlin, 2025, 12, 7, 0), weekBerlin),
              QStringLiteral("1. bis 7. Dez."));

    PostWeekNavigator navigator(brand, 0, [this] { return now; });
    // isVisible() is false for children of a window that is not shown, so without this the checks
    // on the today button would prove nothing.
    navigator.show();
    EXPECT_EQ(navigator.range()->text(), QStringLiteral("29. Dez. bis 4. Jan."));
    EXPECT_EQ(navigator.backButton()->toolTip(), QStringLiteral("Eine Woche zurück"));
    EXPECT_EQ(navigator.forwardButton()->toolTip(), QStringLiteral("Eine Woche weiter"));
    EXPECT_EQ(navigator.todayButton()->toolTip(), QStringLiteral("Zur Woche mit heute"));
    EXPECT_FALSE(navigator.todayButton()->isVisible());
    // Collects each offset the stepper announces, so the test can check at the end that no step
    // was told twice or left out.
    QList<qint64> told;
    QObject::connect(&navigator, &PostWeekNavigator::weekOffsetChanged, [&told](qint64 offset) { told << offset; });
    navigator.forwardButton()->click();
    EXPECT_EQ(navigator.weekOffset(), 1);
    EXPECT_EQ(navigator.range()->text(), QStringLiteral("5. bis 11. Jan."));
    EXPECT_TRUE(navigator.todayButton()->isVisible());
    // Two clicks lead from offset 1 over 0 to -1, the week before the current one. The today
    // button has to be there on both sides of the current week.
    navigator.backButton()->click();
    navigator.backButton()->click();
    EXPECT_EQ(navigator.range()->text(), QStringLiteral("22. bis 28. Dez."));
    EXPECT_TRUE(navigator.todayButton()->isVisible());
    static_cast<QAbstractButton*>(navigator.todayButton())->click();
    EXPECT_EQ(navigator.weekOffset(), 0);
    EXPECT_FALSE(navigator.todayButton()->isVisible());
    // One entry for each click: forward to 1, back to 0, back to -1, and the today button straight
    // to 0.
    EXPECT_EQ(told, (QList<qint64>{1, 0, -1, 0}));
    saveGrab(&navigator, QStringLiteral("post-week-navigator"));

    // The view follows its offset.
    auto week = view(-1);
    EXPECT_EQ(week->columns().first()->day().day, weekAt(weekBerlin, 2025, 12, 22, 0));
    week->setWeekOffset(0);
    EXPECT_EQ(week->columns().first()->day().day, weekAt(weekBerlin, 2025, 12, 29, 0));
}

TEST_F(PostWeekViewTest, TheBarShowsTheWeeksProgressAgainstTheRhythm)
{
    // One dot stands for one post of the goal, filled from the left for those planned. 3 of 5
    // gives three filled and two empty.
    const auto dots = [](qint64 planned, qint64 target) {
        return WeekBar::dots(kelvast::tasks::PostWeek::Progress{planned, target});
    };
    // The row is capped at 14 dots, however large the goal is.
    EXPECT_EQ(dots(0, 20).size(), 14);
    EXPECT_EQ(dots(3, 5), (QList<bool>{true, true, true, false, false}));
    // More planned than the goal still gives a full row of 14 and no extra dots.
    EXPECT_EQ(dots(30, 20), QList<bool>(14, true));

    // No usable goal: the note, no dots.
    brand.goals = {RhythmGoal(std::nullopt, 0)};
    // A goal of 0 posts counts as no goal, so progress() is empty and the bar falls back to its
    // note.
    auto week = view();
    EXPECT_FALSE(week->weekBar()->progress());
    EXPECT_EQ(week->weekBar()->sentence()->text(), WeekBar::noRhythmText());
    // isHidden() reads the widget's own hide flag and so works on a view that was never shown,
    // where isVisible() would be false either way.
    EXPECT_TRUE(week->weekBar()->dotsView()->isHidden());

    // Five a week; two planned and one whose release failed, which does
    // not count.
    brand.goals = {RhythmGoal(std::nullopt, 5)};
    add(post(QStringLiteral("Eins"), weekAt(weekBerlin, 2026, 1, 1, 9)));
    add(post(QStringLiteral("Zwei"), weekAt(weekBerlin, 2026, 1, 2, 9)));
    // The failed post lies in the same week with a planned time like the others, so only its
    // release state can keep it out of the count.
    Assignment failed = post(QStringLiteral("Drei"), weekAt(weekBerlin, 2026, 1, 3, 9));
    kelvast::tasks::PostRelease release;
    release.jobID = QUuid::createUuid();
    release.at = now;
    release.state = PostJobState::failed;
    failed.release = release;
    add(failed);
    // Hands the new goal to the view that is already open; the same bar switches from the note to
    // dots.
    week->setBrand(brand);
    // Has to be fatal, because the lines below, including the wait for the third post, dereference
    // the optional.
    ASSERT_TRUE(week->weekBar()->progress());
    EXPECT_EQ(*week->weekBar()->progress(), (kelvast::tasks::PostWeek::Progress{2, 5}));
    EXPECT_EQ(week->weekBar()->sentence()->text(), QStringLiteral("2 von 5 Posts geplant"));
    EXPECT_FALSE(week->weekBar()->dotsView()->isHidden());
    // A third planned post: the service's change alone updates the bar.
    add(post(QStringLiteral("Vier"), weekAt(weekBerlin, 2026, 1, 4, 9)));
    EXPECT_TRUE(waitFor([&] { return week->weekBar()->progress()->planned == 3; }));
    EXPECT_EQ(week->weekBar()->sentence()->text(), QStringLiteral("3 von 5 Posts geplant"));
    saveGrab(week.get(), QStringLiteral("post-week-progress"), QSize(1100, 700));
}

// Each case stores its own post, opens a fresh view, drops the post on the target day and compares
// the answer, the hint, the stored time and the undo stack. An accepted move is then undone to
// check the way back.
TEST_F(PostWeekViewTest, MovesFollowTheRulesAndAreUndoable)
{
    struct Case {
        const char* name;
        // The planned time before the drop, which must also be the stored time after a refusal or
        // after the undo.
        QDateTime postAt;
        /// The day it is dropped on (any moment of it).
        QDateTime target;
        // Changes the post before it is stored; left empty for a post that needs no special state.
        std::function<void(Assignment&)> adjust;
        bool accepted;
        // Empty means that the post keeps its time and the undo stack stays empty.
        std::optional<QDateTime> movedTo;
        // Empty means that nothing is said. A refusal can be silent, as for the post's own day or
        // a post of another brand.
        std::optional<QString> hint;
    };
    kelvast::tasks::PostRelease running;
    running.jobID = QUuid::createUuid();
    running.at = now;
    running.state = PostJobState::running;
    // The moved post keeps its time of day, and that decides the second case: 09:30 dropped on 31
    // December has already passed at 10:00, although the day itself is still open.
    const std::vector<Case> cases{
        {"later day keeps its time",
         weekAt(weekBerlin, 2026, 1, 1, 9, 30),
         weekAt(weekBerlin, 2026, 1, 3, 0),
         {},
         true,
         weekAt(weekBerlin, 2026, 1, 3, 9, 30),
         std::nullopt},
        {"today at a passed hour",
         weekAt(weekBerlin, 2026, 1, 2, 9, 30),
         weekAt(weekBerlin, 2025, 12, 31, 0),
         {},
         false,
         std::nullopt,
         QStringLiteral("Die Uhrzeit ist an diesem Tag schon vorbei.")},
        {"own day",
         weekAt(weekBerlin, 2026, 1, 1, 9, 30),
         weekAt(weekBerlin, 2026, 1, 1, 0),
         {},
         false,
         std::nullopt,
         std::nullopt},
        {"active release", weekAt(weekBerlin, 2026, 1, 1, 9, 30), weekAt(weekBerlin, 2026, 1, 2, 0),
         [running](Assignment& a) { a.release = running; }, false, std::nullopt,
         QStringLiteral("Erst die Freigabe zurücknehmen.")},
        {"posted", weekAt(weekBerlin, 2026, 1, 1, 9, 30), weekAt(weekBerlin, 2026, 1, 2, 0),
         [this](Assignment& a) {
             // The planned time stays on 1 January, ahead of the clock, so it is the posted state
             // that refuses the move and not a passed hour.
             a.status = AssignmentStatus::posted;
             a.postedAt = now.addDays(-1);
         },
         false, std::nullopt, QStringLiteral("Schon sichtbar.")},
        {"another brand", weekAt(weekBerlin, 2026, 1, 1, 9, 30), weekAt(weekBerlin, 2026, 1, 2, 0),
         [](Assignment& a) { a.brandID = QUuid::createUuid(); }, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // QUndoStack still counts commands that were undone, so the step of an earlier case would
        // spoil the count of this one.
        undo.clear();
        Assignment made = post(QString::fromUtf8(c.name), c.postAt);
        if (c.adjust)
            c.adjust(made);
        // Posts of earlier cases stay in the library, so the checks below look up this id and do
        // not count cards.
        const QUuid id = add(made);
        auto week = view();
        auto* wait = new ManualWait;
        // With the manual wait the hint cannot run out between the drop and the checks.
        week->setHintWait(wait);
        week->show();
        PostDayColumn* column = nullptr;
        // Looks for the column by calendar day in Berlin, so the target may be any moment of that
        // day.
        for (PostDayColumn* each : week->columns())
            if (kelvast::tasks::PostWeek::calendar(weekBerlin).isSameDay(each->day().day, c.target))
                column = each;
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(drop(column, PostDrag::idText(id)), c.accepted);
        EXPECT_EQ(week->hint(), c.hint);
        // Asks whether the hint would be seen inside the view, so the answer does not depend on
        // the state of the window itself.
        EXPECT_EQ(week->weekBar()->hintView()->isVisibleTo(week.get()), c.hint.has_value());
        if (c.hint) {
            EXPECT_EQ(week->weekBar()->hintLabel()->text(), *c.hint);
        }
        if (c.movedTo) {
            // The drop returns before the save is done, so the new time has to be waited for.
            ASSERT_TRUE(waitFor([&] { return postAt(id) == c.movedTo; }));
            // The card moved with the published record.
            ASSERT_TRUE(waitFor([&] { return column->card(id) != nullptr; }));
            ASSERT_EQ(undo.count(), 1);
            EXPECT_EQ(undo.text(0), QStringLiteral("Post verschieben"));
            // The undo also writes through the service. The old time and the card's departure from
            // the column both arrive later.
            undo.undo();
            ASSERT_TRUE(waitFor([&] { return postAt(id) == c.postAt; }));
            EXPECT_TRUE(waitFor([&] { return column->card(id) == nullptr; }));
        } else {
            // Can be checked without waiting, because a refused drop starts no save.
            EXPECT_EQ(postAt(id), c.postAt);
            EXPECT_EQ(undo.count(), 0);
        }
    }

    // Texts that name no post of the brand: not taken, nothing shown.
    auto week = view();
    // Index 4 is Friday, 2 January, counting from Monday at 0.
    PostDayColumn* friday = week->columns()[4];
    EXPECT_FALSE(drop(friday, QStringLiteral("kein Post")));
    // This text is a well-formed id, unlike the one before, but no stored post has it.
    EXPECT_FALSE(drop(friday, PostDrag::idText(QUuid::createUuid())));
    EXPECT_EQ(week->hint(), std::nullopt);
}

// Covers one drop that carries several ids, and the card actions that move a post by one day, also
// past the edge of the visible week.
TEST_F(PostWeekViewTest, EveryIdOfADropIsTriedAndNudgesMoveByCalendarDays)
{
    const QUuid first = add(post(QStringLiteral("Erster"), weekAt(weekBerlin, 2026, 1, 1, 9)));
    const QUuid second = add(post(QStringLiteral("Zweiter"), weekAt(weekBerlin, 2026, 1, 1, 18)));
    auto week = view();
    week->show();
    // Index 5 is Saturday, 3 January; both posts start on Thursday with different times, so each
    // must keep its own.
    PostDayColumn* saturday = week->columns()[5];
    // An unknown id first, then both posts: the first move does not end
    // the drop.
    const QString text = PostDrag::idText(QUuid::createUuid()) + QStringLiteral("\n") + PostDrag::idText(first)
        + QStringLiteral("\n") + PostDrag::idText(second);
    // The drop counts as taken although one of its three ids is unknown: one post that moves is
    // enough.
    EXPECT_TRUE(drop(saturday, text));
    ASSERT_TRUE(waitFor([&] {
        return postAt(first) == weekAt(weekBerlin, 2026, 1, 3, 9)
            && postAt(second) == weekAt(weekBerlin, 2026, 1, 3, 18);
    }));
    // The cards follow the stored records, so both must be in the column before the actions below
    // can use them.
    ASSERT_TRUE(waitFor([&] { return saturday->cards().size() == 2; }));
    // Each moved post gets its own undo step, even within one drop.
    EXPECT_EQ(undo.count(), 2);

    // "Einen Tag später" on Sunday goes into the next week, out of sight.
    PostCard* card = saturday->card(first);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(
        actionsOf(card),
        (QStringList{QAccessibleActionInterface::pressAction(), PostCard::earlierAction(), PostCard::laterAction()}));
    act(card, PostCard::laterAction());
    ASSERT_TRUE(waitFor([&] { return postAt(first) == weekAt(weekBerlin, 2026, 1, 4, 9); }));
    ASSERT_TRUE(waitFor([&] { return week->columns()[6]->card(first) != nullptr; }));
    act(week->columns()[6]->card(first), PostCard::laterAction());
    // Monday, 5 January, belongs to the following week, so the view keeps its range and the card
    // disappears.
    ASSERT_TRUE(waitFor([&] { return postAt(first) == weekAt(weekBerlin, 2026, 1, 5, 9); }));
    EXPECT_TRUE(waitFor([&] { return week->card(first) == nullptr; }));
    // "Einen Tag früher" keeps the time on the day before.
    act(saturday->card(second), PostCard::earlierAction());
    ASSERT_TRUE(waitFor([&] { return postAt(second) == weekAt(weekBerlin, 2026, 1, 2, 18); }));
    ASSERT_TRUE(waitFor([&] { return week->columns()[4]->card(second) != nullptr; }));
    // Onto today's passed hour it is refused.
    const QUuid early = add(post(QStringLiteral("Früh"), weekAt(weekBerlin, 2026, 1, 1, 9, 30)));
    ASSERT_TRUE(waitFor([&] { return week->columns()[3]->card(early) != nullptr; }));
    // From Thursday 09:30 the action leads to Wednesday 09:30, half an hour before the clock. The
    // refusal is known at once, so the hint is read without waiting.
    act(week->columns()[3]->card(early), PostCard::earlierAction());
    EXPECT_EQ(week->hint(), kelvast::tasks::PostWeek::pastMessage());
    EXPECT_EQ(postAt(early), weekAt(weekBerlin, 2026, 1, 1, 9, 30));
    // Two steps from the drop, two from moving the first post later and one from moving the second
    // earlier; the refused move adds none.
    EXPECT_EQ(undo.count(), 5);
    saveGrab(week.get(), QStringLiteral("post-week-cards"), QSize(1100, 700));
}

// A move replaces the card widget, and with the old widget its keyboard focus would go too.
// Whoever moves a post by keyboard must be able to repeat the action without searching for the
// card again.
TEST_F(PostWeekViewTest, TheFocusStaysWithThePostWhenItsCardIsMadeAnew)
{
    const QUuid id = add(post(QStringLiteral("Fokus"), weekAt(weekBerlin, 2026, 1, 2, 9)));
    auto week = view();
    week->show();
    week->activateWindow();
    // Qt gives hasFocus() only to widgets in the active window, so the focus checks mean nothing
    // before that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(week.get()));
    KELVAST_WAIT_TRUE(week->card(id) != nullptr);
    // The order matters: the second case moves the post back from Saturday to Friday, where it
    // began.
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[]{
        {"a day later", [&] { act(week->card(id), PostCard::laterAction()); }},
        {"a day earlier again", [&] { act(week->card(id), PostCard::earlierAction()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The QPointer turns null if the old card is deleted. That is why the wait below asks
        // first that a card exists and only then that it is a different one.
        QPointer<PostCard> before = week->card(id);
        ASSERT_TRUE(before);
        before->setFocus(Qt::TabFocusReason);
        KELVAST_WAIT_TRUE(before->hasFocus());
        c.change();
        // A new card shows the post, and the keyboard is still on it.
        KELVAST_WAIT_TRUE(week->card(id) && week->card(id) != before.data());
        KELVAST_WAIT_TRUE(week->card(id)->hasFocus());
        EXPECT_EQ(QApplication::focusWidget(), week->card(id));
    }
}

// Moves are made in calendar days and not by adding 24 hours, which matters on a day that is only
// 23 hours long.
TEST_F(PostWeekViewTest, AMoveKeepsTheWallTimeAcrossTheClockChange)
{
    // New York springs forward on Sunday, 8 March 2026, from 02:00 to 03:00.
    brand.timeZoneID = QStringLiteral("America/New_York");
    // Monday of the week that ends with the clock change. The clock must lie before both the old
    // and the new time, or the move would be refused as past.
    now = weekAt(weekNewYork, 2026, 3, 2, 8);
    const QUuid id = add(post(QStringLiteral("Nacht"), weekAt(weekNewYork, 2026, 3, 7, 2, 30)));
    auto week = view();
    // Only the day of the target counts, not its noon. 02:30 does not exist on that Sunday, so the
    // post lands at 03:00, the first moment after the gap.
    EXPECT_TRUE(week->movePost(id, weekAt(weekNewYork, 2026, 3, 8, 12)));
    EXPECT_TRUE(waitFor([&] { return postAt(id) == weekAt(weekNewYork, 2026, 3, 8, 3, 0); }));
    // A post without a planned time stays, without a word.
    Assignment unplanned = post(QStringLiteral("Ohne Zeit"), {});
    // Set explicitly, because the helper stores the empty date it was given as a present but
    // invalid value, which is not the same as no value.
    unplanned.postAt = std::nullopt;
    const QUuid loose = add(unplanned);
    EXPECT_FALSE(week->movePost(loose, weekAt(weekNewYork, 2026, 3, 6, 12)));
    EXPECT_EQ(week->hint(), std::nullopt);
}

TEST_F(PostWeekViewTest, AFailedSaveLeavesTheCardAndNoUndo)
{
    const QUuid id = add(post(QStringLiteral("Bleibt"), weekAt(weekBerlin, 2026, 1, 1, 9, 30)));
    auto week = view();
    ASSERT_NE(week->columns()[3]->card(id), nullptr);
    // The store goes away under the service: the save fails.
    ASSERT_TRUE(QDir(*service().soloRoot()).removeRecursively());
    // Taken means that the move was allowed and its save begun, not that it succeeded. The failure
    // comes later, through the service's message.
    EXPECT_TRUE(drop(week->columns()[5], PostDrag::idText(id)));
    ASSERT_TRUE(waitFor([&] { return service().message().has_value(); }));
    EXPECT_EQ(postAt(id), weekAt(weekBerlin, 2026, 1, 1, 9, 30));
    // The undo step is made only for a save that went through, so there is nothing to undo here.
    EXPECT_EQ(undo.count(), 0);
    EXPECT_NE(week->columns()[3]->card(id), nullptr);
    EXPECT_EQ(week->columns()[5]->cards().size(), 0);
    // The failure is reported by the service, not by the view's hint, which is kept for refused
    // moves.
    EXPECT_EQ(week->hint(), std::nullopt);
}

// Follows one hint through repetition, replacement, expiry and a successful move, first with the
// manual wait and then with the real one.
TEST_F(PostWeekViewTest, AHintStaysItsOwnFourSeconds)
{
    auto week = view();
    auto* wait = new ManualWait;
    week->setHintWait(wait);
    week->show();
    const QString past = kelvast::tasks::PostWeek::pastMessage();
    const QString locked = kelvast::tasks::PostWeek::releaseRunningMessage();
    week->setHint(past);
    // The view asks for the full 4000 milliseconds as soon as the hint is set.
    EXPECT_EQ(wait->starts, (QList<int>{4000}));
    // The same text again does not start the wait anew.
    week->setHint(past);
    EXPECT_EQ(wait->starts.size(), 1);
    // Another text gets its own full wait.
    week->setHint(locked);
    // A second entry shows that the new text did not inherit what was left of the first wait.
    EXPECT_EQ(wait->starts, (QList<int>{4000, 4000}));
    EXPECT_EQ(week->weekBar()->hintLabel()->text(), locked);
    wait->fire();
    EXPECT_EQ(week->hint(), std::nullopt);
    // The hint's value is gone at once, but its widget may hide a little later, so this is waited
    // for.
    EXPECT_TRUE(waitFor([&] { return week->weekBar()->hintView()->isHidden(); }));

    // A successful move clears a hint at once.
    const QUuid id = add(post(QStringLiteral("Weiter"), weekAt(weekBerlin, 2026, 1, 1, 9, 30)));
    week->setHint(past);
    EXPECT_TRUE(wait->isWaiting());
    // The target is midnight, yet the post keeps its 09:30. The hint and its wait are cleared when
    // the move is accepted, before the new time is stored.
    EXPECT_TRUE(week->movePost(id, weekAt(weekBerlin, 2026, 1, 2, 0)));
    EXPECT_EQ(week->hint(), std::nullopt);
    EXPECT_FALSE(wait->isWaiting());
    EXPECT_TRUE(week->weekBar()->hintView()->isHidden());
    EXPECT_TRUE(waitFor([&] { return postAt(id) == weekAt(weekBerlin, 2026, 1, 2, 9, 30); }));

    // The real wait: the hint is gone after its four seconds.
    week->setHintWait(new HintWait);
    week->setHint(locked);
    EXPECT_TRUE(week->hintWait()->isWaiting());
    // This part takes real time, so waitFor() has to allow for more than the four seconds.
    EXPECT_TRUE(waitFor([&] { return !week->hint().has_value(); }));
}

// Goes from the static texts through the lock states and pulling by mouse to accessibility, layout
// and the reuse of a card for a changed post.
TEST_F(PostWeekViewTest, ACardShowsCoverTimeKindStateAndLock)
{
    const BrandProfile shown = brand;
    // For cards that are only looked at: refusals and clicks lead nowhere.
    const auto card = [&](const Assignment& post) {
        return std::make_unique<PostCard>(
            noPostPictures(), post, shown, PostDrag::Refuse{}, [] {}, [this] { return now; });
    };
    // Kinds: a reel whatever its pages, one photo, a carousel counting a
    // panorama's span.
    Assignment reel = post(QStringLiteral("Film"), weekAt(weekBerlin, 2026, 1, 1, 18), AssignmentFormat::reel);
    reel.postPages = {postPlanPage(QStringLiteral("a.jpg")), postPlanPage(QStringLiteral("b.jpg"))};
    EXPECT_EQ(PostCard::kindLabel(reel), QStringLiteral("Reel"));
    Assignment photo = post(QStringLiteral("Foto"), weekAt(weekBerlin, 2026, 1, 1, 9, 5));
    EXPECT_EQ(PostCard::kindLabel(photo), QStringLiteral("Foto"));
    Assignment carousel = post(QStringLiteral("Weite"), weekAt(weekBerlin, 2026, 1, 1, 9), AssignmentFormat::carousel);
    PostPage panorama = postPlanPage(QStringLiteral("pano.jpg"), PostLayoutKind::panorama);
    panorama.setSpan(3);
    carousel.postPages = {panorama, postPlanPage(QStringLiteral("c.jpg"))};
    // The panorama spans 3 and the single page adds 1, so the label says 4 although there are only
    // two page entries.
    EXPECT_EQ(PostCard::kindLabel(carousel), QStringLiteral("Karussell · 4"));

    // Times: planned, else posted, else a dash; in the brand's zone.
    EXPECT_EQ(PostCard::timeText(photo, brand), QStringLiteral("09:05"));
    Assignment posted = photo;
    posted.postAt = std::nullopt;
    posted.status = AssignmentStatus::posted;
    posted.postedAt = weekAt(weekBerlin, 2025, 12, 30, 20, 15);
    EXPECT_EQ(PostCard::timeText(posted, brand), QStringLiteral("20:15"));
    // With neither a planned nor a posted time, even a posted post shows the dash.
    posted.postedAt = std::nullopt;
    EXPECT_EQ(PostCard::timeText(posted, brand), QStringLiteral("–"));

    // The cover only with pages.
    auto plain = card(photo);
    EXPECT_NE(plain->cover(), nullptr);
    Assignment bare = photo;
    bare.postPages = {};
    EXPECT_EQ(card(bare)->cover(), nullptr);

    // Lock and tooltip by release state.
    struct Lock {
        // Empty means a post that has no release at all.
        std::optional<PostJobState> state;
        bool posted;
        // The symbol belongs to an active release. A posted post cannot be moved either, but shows
        // no symbol.
        bool lockSymbol;
        QString toolTip;
        bool drags;
    };
    // Uploading and ready hold the post fast; failed and withdrawn set it free again, with the
    // plain title as tooltip.
    const std::vector<Lock> locks{
        {PostJobState::uploading, false, true, QStringLiteral("Foto · Erst die Freigabe zurücknehmen."), false},
        {PostJobState::ready, false, true, QStringLiteral("Foto · Erst die Freigabe zurücknehmen."), false},
        {PostJobState::failed, false, false, QStringLiteral("Foto"), true},
        {PostJobState::withdrawn, false, false, QStringLiteral("Foto"), true},
        {std::nullopt, true, false, QStringLiteral("Foto · Schon sichtbar."), false},
    };
    for (const Lock& lock : locks) {
        Assignment made = photo;
        if (lock.state) {
            kelvast::tasks::PostRelease release;
            release.jobID = QUuid::createUuid();
            release.at = now;
            release.state = *lock.state;
            made.release = release;
        }
        if (lock.posted) {
            made.status = AssignmentStatus::posted;
            made.postedAt = now;
        }
        // Gathers what the card says when someone tries to pull a post that may not move.
        QStringList refusals;
        int clicks = 0;
        PostCard shownCard(
            noPostPictures(), made, brand, [&refusals](const QString& text) { refusals << text; },
            [&clicks] { ++clicks; }, [this] { return now; });
        SCOPED_TRACE(lock.toolTip.toStdString());
        EXPECT_EQ(shownCard.lockSymbol() != nullptr, lock.lockSymbol);
        EXPECT_EQ(shownCard.toolTip(), lock.toolTip);
        // Pressing and pulling the card: a drag only when the post may move.
        int drags = 0;
        // Stands in for the real drag and counts the attempts. The function is handed the mime
        // data as its own and so has to delete it.
        shownCard.drag()->setStartDrag([&drags](QWidget*, QMimeData* data) {
            ++drags;
            delete data;
        });
        shownCard.resize(140, 260);
        const auto send = [&shownCard](QEvent::Type type, QPointF point, Qt::MouseButton button,
                                       Qt::MouseButtons buttons) {
            QMouseEvent event(type, point, shownCard.mapToGlobal(point), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(&shownCard, &event);
        };
        // A pull of 40 pixels straight down, well beyond Qt's default start distance of 10, so it
        // cannot pass for a shaky click.
        send(QEvent::MouseButtonPress, {60, 60}, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, {60, 100}, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, {60, 100}, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(drags, lock.drags ? 1 : 0);
        // Exactly one of the two happens: the card is dragged, or it gives a reason why not.
        EXPECT_EQ(refusals.isEmpty(), lock.drags);
        // Pulling the card is no click: the post does not open.
        EXPECT_EQ(clicks, 0);
    }

    // Accessibility: the title, then time, kind and state word; the hint.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(plain.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Foto"));
    // A planned post without a release has the state word "Quorvel", the same text the pill shows
    // below.
    EXPECT_EQ(face->text(QAccessible::Value), QStringLiteral("09:05, Foto, Quorvel"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("Öffnet den Post"));
    // A click opens.
    int opened = 0;
    PostCard opening(
        noPostPictures(), carousel, brand, {}, [&opened] { ++opened; }, [this] { return now; });
    opening.resize(140, 300);
    opening.show();
    QTest::mouseClick(&opening, Qt::LeftButton, {}, QPoint(60, 200));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(opening.statePill()->text(), QStringLiteral("Quorvel"));
    EXPECT_EQ(opening.kindText()->text(), QStringLiteral("Karussell · 4"));
    // The cover is 4 : 5 across the card's inner width.
    ASSERT_NE(opening.cover(), nullptr);
    // The card's width less the shadow and a padding of 6 on both sides.
    EXPECT_EQ(opening.cover()->width(), 140 - 2 * (PostCard::shadowReach + 6));
    // A height of 148 belongs to a width of 118: 118 × 5 / 4 is 147.5, rounded up.
    EXPECT_EQ(opening.cover()->height(), 148);
    // Cover and three gaps of 6 make 166; the rest is the room for the text rows, so the height
    // must be larger.
    EXPECT_GT(opening.heightForWidth(140), 148 + 3 * 6);
    saveGrab(&opening, QStringLiteral("post-card"), QSize(140, opening.heightForWidth(140)));
    // A new title shows in the same card; a release that locks needs a new one.
    Assignment renamed = carousel;
    renamed.title = QStringLiteral("Weite am Abend");
    // Ask canShow() before setPost(): it tells whether this card can take the changed post or a
    // new card has to be made.
    ASSERT_TRUE(opening.canShow(renamed, now));
    opening.setPost(renamed, brand, now);
    EXPECT_EQ(opening.toolTip(), QStringLiteral("Weite am Abend"));
    EXPECT_EQ(opening.accessibleName(), QStringLiteral("Weite am Abend"));
    Assignment locked = carousel;
    kelvast::tasks::PostRelease ready;
    ready.jobID = QUuid::createUuid();
    ready.at = now;
    ready.state = PostJobState::ready;
    locked.release = ready;
    // The card was built for a post that may move, so one with an active release cannot be shown
    // in it.
    EXPECT_FALSE(opening.canShow(locked, now));
}

} // namespace quorvel::testing
