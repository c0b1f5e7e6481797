// The status board offscreen: its columns, headers and groups, the keys
// that move the focus, change a status, open and archive, the focus repair,
// the cards kept across updates and their travel, the drop checks and drops
// (sent as drag events, since a real drag cannot run offscreen), the drag
// picture, the grouping labels of the model and the assignments page that
// shows the board.

#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"
#include "Quorvel/AssignmentPages/AssignmentsPage.h"
#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/tests/AssignmentChangesTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "team/TeamProjectState.h"

#include "Quorvel/Design/TextLines.h"
#include "testsupport/TestPaths.h"
#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>

namespace quorvel::testing {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentBoard;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentGrouping;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::AssignmentVersion;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;

namespace detail_AssignmentBoardViewTest {

// Noon UTC on the given day of June 2026, so boardTime(3) is 3 June at 12:00. The fixed zone keeps
// the dates and their order the same on every machine. Days run from 1 to 30; any other number
// gives an invalid date.
QDateTime boardTime(int day)
{
    return QDateTime(QDate(2026, 6, day), QTime(12, 0), QTimeZone::utc());
}

/// A team service with one project's members and the user's address there.
class BoardTeam : public SetTeam {
public:
    using SetTeam::SetTeam;
    // Builds a fresh state on each call with a copy of the current member list, so a test that
    // changes members is seen by the next call. The connection is ignored: every project has the
    // same members.
    std::shared_ptr<const kelvast::team::TeamProjectState> state(const TeamConnection&) const override
    {
        auto made = std::make_shared<kelvast::team::TeamProjectState>();
        // The project needs a value before its member list can be reached through the arrow in the
        // next step.
        made->project = kelvast::team::TeamProject();
        made->project->members = members;
        return made;
    }
    // One address for every connection. The model turns it into "Du" when it names people, which
    // the grouping test relies on.
    std::optional<QString> myEmail(const TeamConnection&) const override { return QStringLiteral("ich@x.de"); }
    // Filled by the fixture after the service was made; state() reads it anew each time.
    QList<TeamMember> members;
};

// Lets the model run on a BoardTeam while the fixture keeps a way to reach it: makeTeam hands the
// ownership to its caller and leaves only a plain pointer here.
class BoardServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // Null until makeTeam has run, and not owned. It dangles once the owner of the returned
    // service has let it go, and a second makeTeam call would replace it.
    BoardTeam* boardTeam = nullptr;
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        // The pointer is noted before the return, because the return moves the service out of the
        // local owner.
        auto made = std::make_unique<BoardTeam>(oneDrive);
        boardTeam = made.get();
        return made;
    }
};

/// The assignment changes with their status and archive actions recorded
/// instead of run.
class RecordingChanges : public RecordingAssignmentChanges {
public:
    using RecordingAssignmentChanges::RecordingAssignmentChanges;
    // One recorded request. The status is set for setStatus and empty for archive, so the two
    // kinds never compare equal by accident.
    struct Call {
        QString action;
        QUuid id;
        std::optional<AssignmentStatus> status;
        // Lets a test compare a whole call at once, with action, id and status together.
        bool operator==(const Call&) const = default;
    };
    // In the order in which they were asked for. Tests that run several cases clear the list at
    // the start of each, or counts from the case before would add up.
    QList<Call> calls;
    // Records and reports success at once. The service's entries are left as they are, so a card
    // stays in its column until the test itself hands the board new data.
    QFuture<void> setStatus(AssignmentStatus status, const QUuid& id) override
    {
        calls.append({QStringLiteral("setStatus"), id, status});
        return QtFuture::makeReadyFuture();
    }
    // Like setStatus, this removes nothing: an archived card leaves the board only when the test
    // sets a board without it.
    QFuture<void> archive(const QUuid& id) override
    {
        calls.append({QStringLiteral("archive"), id, std::nullopt});
        return QtFuture::makeReadyFuture();
    }
};

/// Sends a key press; true when the board took it.
bool boardPress(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
{
    // A new key event counts as accepted in Qt, so the flag is cleared before sending. If it is
    // set afterwards, a handler took the key; a key that is passed on comes back as false.
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), repeat);
    event.setAccepted(false);
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// A point in the middle of the column's width and 10 below its top, in the coordinates of the
// columns' parent, which are the ones the drag events sent to the board use. It depends on the
// present geometry, so the board must be laid out first. The column must be a valid index.
QPoint boardPointIn(const AssignmentBoardView& board, int column)
{
    const QRect area = board.columns().at(column)->geometry();
    return QPoint(area.center().x(), area.top() + 10);
}

/// Enter, then move, over a column with the text; true when the move was
/// taken.
bool boardHover(AssignmentBoardView& board, int column, const QMimeData& data)
{
    // The enter comes first because a drag's move follows its enter in Qt. Only the move's answer
    // is returned, and its flag is cleared beforehand so that a true result can come only from a
    // handler.
    const QPoint at = boardPointIn(board, column);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&board, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    QCoreApplication::sendEvent(&board, &move);
    return move.isAccepted();
}

// Sends the drop alone, so a test that wants the whole course of a drag calls boardHover over the
// same column first. True means the drop was taken; whether it led to changes is read from the
// recorded calls.
bool boardDropOn(AssignmentBoardView& board, int column, const QMimeData& data)
{
    QDropEvent drop(QPointF(boardPointIn(board, column)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(&board, &drop);
    return drop.isAccepted();
}

// Ends a hover without a drop. The event carries no position, so the board has to know by itself
// which column was targeted.
void boardLeave(AssignmentBoardView& board)
{
    QDragLeaveEvent left;
    QCoreApplication::sendEvent(&board, &left);
}

} // namespace detail_AssignmentBoardViewTest

using namespace detail_AssignmentBoardViewTest;

// Runs the board against a whole AppModel, but with the status and archive actions recorded. Tests
// put entries into the model's service, send keys or drag events to the board, and then read
// either the board's own state or the list of recorded calls.
class AssignmentBoardViewTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // Set through a static call and therefore shared by all tests in the process. Each test
        // starts with full motion, whatever ran before it.
        ReduceMotion::setOn(false);
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        services = std::make_unique<BoardServices>(tempPath(QStringLiteral("support/arrangement.json")));
        // The model gets a plain pointer to the services, so they must be made before it and
        // outlive it.
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        // Wraps the model's own assignment changes by reference, so it can only be made once the
        // model exists and must go before the model does.
        changes = std::make_unique<RecordingChanges>(*model->contentPlanFaces().assignmentChanges);
        // Delivers events that are already queued after the model was built, so that they do not
        // arrive in the middle of a test.
        QCoreApplication::processEvents();
        // Read only after the model was built from the services, since the pointer is null as long
        // as makeTeam has not run.
        team = services->boardTeam;
        // One member with a name and one without: the first is shown as "Kai Brand", the second
        // falls back to the address.
        team->members = {TeamMember(QStringLiteral("kai@x.de"), QStringLiteral("Kai Brand"),
                                    kelvast::team::TeamRole::editor, kelvast::team::MemberStatus::joined),
                         TeamMember(QStringLiteral("ohne@x.de"), QString(), kelvast::team::TeamRole::editor,
                                    kelvast::team::MemberStatus::joined)};
        // Only described here, not connected. Tests that need the project in the team service call
        // setConnections themselves; inTeam needs nothing but its id.
        alpen.id = QUuid::createUuid();
        alpen.accountID = QStringLiteral("default");
        alpen.drive = kelvast::DriveLocation::drive(QStringLiteral("b!drive"));
        alpen.root = QStringLiteral("Team/Alpen");
        alpen.projectName = QStringLiteral("Alpen");
    }
    void TearDown() override
    {
        // The travel test ends with reduced motion switched on, and the setting outlives the
        // fixture.
        ReduceMotion::setOn(false);
        // Taken down against the order of SetUp: the changes refer to the model, and the model
        // points to the services. The model also has to go here because the undo stack is declared
        // after it and would otherwise be destroyed before it.
        changes.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    // The model's own service, the same one the boards and pages are built on, so entries set here
    // are what they look up.
    AssignmentService& service() { return model->assignments(); }
    /// The model's set with the recorded changes in it.
    ContentPlanFaces faces() { return changes->in(model->contentPlanFaces()); }
    // The day sets only the due date. The time given to the constructor is the same for every
    // assignment, so tests that expect an order within a column give their cards rising days.
    Assignment make(const QString& title, AssignmentStatus status, int day = 1,
                    AssignmentFormat format = AssignmentFormat::reel)
    {
        Assignment a(QUuid::createUuid(), title, format, boardTime(1));
        a.status = status;
        a.due = boardTime(day);
        return a;
    }
    // The scope decides whose rules a card follows, independent of the board it stands on: the
    // drop test puts a team entry on a personal board.
    AssignmentEntry solo(const Assignment& a) { return {AssignmentScope::solo(), a}; }
    // Uses the id of the fixture's project, the same one a project page is opened with.
    AssignmentEntry inTeam(const Assignment& a) { return {AssignmentScope::team(alpen.id), a}; }
    /// Puts the entries into the service and builds a shown board of them.
    std::unique_ptr<AssignmentBoardView> boardOf(const QList<AssignmentEntry>& entries, bool teamFlag,
                                                 AssignmentGrouping grouping = AssignmentGrouping::none,
                                                 bool focused = true)
    {
        // The service gets the entries before the board is built, so the board can find the scope
        // of each card it shows.
        service().setEntries(entries);
        QList<Assignment> list;
        for (const AssignmentEntry& entry : entries)
            list.append(entry.assignment);
        // The team flag alone picks the columns, five without it and six with it. It is not
        // derived from the entries, so a test can mix team cards into a personal board.
        auto board =
            std::make_unique<AssignmentBoardView>(faces(), &service(), AssignmentBoard(list, {}, teamFlag), grouping);
        // The column width test computes with these 1200, and the geometry of all drag points
        // follows from this size too.
        board->resize(1200, 600);
        // A hidden board never takes the keyboard focus.
        if (focused) {
            // The order matters: the keyboard focus goes to a visible widget in the active window,
            // so the board is shown and activated before it asks for the focus.
            board->show();
            QApplication::setActiveWindow(board.get());
            board->setFocus();
        }
        // Lets pending layout and focus events arrive, so callers can read geometry and the
        // focused card right away.
        QCoreApplication::processEvents();
        return board;
    }

    std::unique_ptr<BoardServices> services;
    std::unique_ptr<AppModel> model;
    // Built on the model's changes and reset before the model in TearDown.
    std::unique_ptr<RecordingChanges> changes;
    QUndoStack undo;
    // Not owned. Valid from SetUp until the model and the services are taken down.
    BoardTeam* team = nullptr;
    TeamConnection alpen;
};

TEST_F(AssignmentBoardViewTest, ColumnsFollowTheTeamFlagWithHeadersCountsAndEvenWidths)
{
    const Assignment idea = make(QStringLiteral("Idee eins"), AssignmentStatus::idea);
    const Assignment planned = make(QStringLiteral("Geplant eins"), AssignmentStatus::planned);
    auto personal = boardOf({solo(idea), solo(planned)}, false);
    // Five columns without the team flag; the review column is the sixth and appears only with it,
    // at index 3 between "In Arbeit" and "Fertig".
    ASSERT_EQ(personal->columns().size(), 5);
    QStringList labels;
    for (const AssignmentColumn* column : personal->columns())
        labels.append(column->label());
    EXPECT_EQ(labels, (QStringList{"Idee", "Geplant", "In Arbeit", "Fertig", "Gepostet"}));
    EXPECT_EQ(personal->columns()[0]->countText(), "1");
    EXPECT_EQ(personal->columns()[2]->countText(), "0");
    EXPECT_EQ(personal->columns()[2]->headerAccessibleName(), "In Arbeit, 0 Aufträge");
    EXPECT_EQ(personal->columns()[0]->accessibleName(), "Idee");
    // What a screen reader finds in the column. The heading comes first, with the count in its
    // name, while the column's own accessible name is the bare label.
    const QList<PaintedElement> elements = personal->columns()[0]->accessibleElements();
    ASSERT_FALSE(elements.isEmpty());
    EXPECT_EQ(elements[0].name, "Idee, 1 Aufträge");
    EXPECT_EQ(elements[0].role, QAccessible::Heading);
    // Even widths, 8 apart, at least 160 high.
    for (qsizetype i = 0; i < 5; ++i) {
        // Five columns share 1200 less four gaps of 8, that is 1168 / 5 = 233.6. Widths are whole
        // pixels, hence the tolerance of 1.
        const QRect area = personal->columns()[i]->geometry();
        EXPECT_NEAR(area.width(), (1200 - 4 * 8) / 5.0, 1.0);
        EXPECT_GE(area.height(), 160);
        if (i > 0) {
            // QRect::right() is the last pixel inside, one less than left plus width, so the gap
            // needs another 1 taken off. A column from 0 with width 234 has its right at 233; with
            // the next one at 242 the gap is 242 - 233 - 1 = 8.
            EXPECT_NEAR(area.left() - personal->columns()[i - 1]->geometry().right() - 1, 8, 1);
        }
    }
    // Each card stands in its column's slot.
    const QRect slot = personal->card(planned.id)->geometry();
    // Both rectangles are compared without a shift, which works because card and column geometry
    // share the board's coordinates.
    EXPECT_TRUE(personal->columns()[1]->geometry().contains(slot.center()));

    auto teamBoard = boardOf({inTeam(idea)}, true);
    ASSERT_EQ(teamBoard->columns().size(), 6);
    EXPECT_EQ(teamBoard->columns()[3]->label(), "Zur Abnahme");

    // Formats of the whole board name the last column, also while it is empty.
    const Assignment podcast = make(QStringLiteral("Folge"), AssignmentStatus::idea, 1, AssignmentFormat::podcast);
    auto podcasts = boardOf({solo(podcast)}, false);
    EXPECT_EQ(podcasts->columns().last()->label(), "Veröffentlicht");
    EXPECT_EQ(podcasts->columns().last()->countText(), "0");
    EXPECT_EQ(podcasts->columns().last()->headerAccessibleName(), "Veröffentlicht, 0 Aufträge");
}

TEST_F(AssignmentBoardViewTest, KeysMoveTheFocusChangeTheStatusAndPassOnWhatTheyDoNotTake)
{
    // An empty board passes every key on.
    {
        auto empty = boardOf({}, false);
        for (const auto& [key, modifiers] :
             QList<std::pair<int, Qt::KeyboardModifiers>>{{Qt::Key_Up, Qt::NoModifier},
                                                          {Qt::Key_Down, Qt::NoModifier},
                                                          {Qt::Key_Left, Qt::NoModifier},
                                                          {Qt::Key_Right, Qt::NoModifier},
                                                          {Qt::Key_Return, Qt::NoModifier},
                                                          {Qt::Key_Backspace, Qt::ControlModifier},
                                                          {Qt::Key_Right, Qt::ControlModifier}}) {
            // Names the key in the output of a failed check, since all keys run through the same
            // line.
            SCOPED_TRACE(key);
            EXPECT_FALSE(boardPress(empty.get(), key, modifiers));
        }
        EXPECT_EQ(empty->focused(), std::nullopt);
    }

    // planned: a1 a2 a3 · inProgress: b1 · readyToPost: c1 c2 (idea and posted empty)
    const Assignment a1 = make(QStringLiteral("a1"), AssignmentStatus::planned, 1);
    const Assignment a2 = make(QStringLiteral("a2"), AssignmentStatus::planned, 2);
    const Assignment a3 = make(QStringLiteral("a3"), AssignmentStatus::planned, 3);
    const Assignment b1 = make(QStringLiteral("b1"), AssignmentStatus::inProgress, 1);
    const Assignment c1 = make(QStringLiteral("c1"), AssignmentStatus::readyToPost, 1);
    const Assignment c2 = make(QStringLiteral("c2"), AssignmentStatus::readyToPost, 2);
    const QList<AssignmentEntry> entries{solo(a1), solo(a2), solo(a3), solo(b1), solo(c1), solo(c2)};

    // One key press with its expected outcome: whether the board took the key, and which card has
    // the focus afterwards. A key can be handled without moving the focus, so both are checked.
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool handled;
        std::optional<QUuid> focusedAfter;
    };
    // The steps run on one board in sequence, each starting from the focus the one before left
    // behind. Without a start the board begins with no focused card.
    struct Case {
        const char* name;
        std::optional<QUuid> start;
        QList<Step> steps;
    };
    // Left and right keep the row number, cut to the length of the new column. From a3, row 2 of
    // planned, right reaches inProgress with its single card, so row 2 becomes row 0 and b1 gets
    // the focus. From b1, row 0, right lands on row 0 of readyToPost, which is c1. Up and down
    // stay within the column and stop at its ends, still taking the key.
    const Case cases[] = {
        {"first arrow from nothing, whatever its direction",
         std::nullopt,
         {{Qt::Key_Left, Qt::NoModifier, true, a1.id}}},
        {"up stays first, down stops at the last",
         a1.id,
         {{Qt::Key_Up, Qt::NoModifier, true, a1.id},
          {Qt::Key_Down, Qt::NoModifier, true, a2.id},
          {Qt::Key_Down, Qt::NoModifier, true, a3.id},
          {Qt::Key_Down, Qt::NoModifier, true, a3.id}}},
        {"left at the outermost non-empty column stays and is handled",
         a2.id,
         {{Qt::Key_Left, Qt::NoModifier, true, a2.id}}},
        {"right into a shorter column lands on its last card", a3.id, {{Qt::Key_Right, Qt::NoModifier, true, b1.id}}},
        {"left skips empty columns", c2.id, {{Qt::Key_Left, Qt::NoModifier, true, b1.id}}},
        {"right keeps the row where it can", b1.id, {{Qt::Key_Right, Qt::NoModifier, true, c1.id}}},
        {"auto-repeat moves too", a1.id, {{Qt::Key_Down, Qt::NoModifier, true, a2.id}}},
        {"command up and down pass on",
         a1.id,
         {{Qt::Key_Up, Qt::ControlModifier, false, a1.id}, {Qt::Key_Down, Qt::ControlModifier, false, a1.id}}},
        {"a plain backspace passes on", a1.id, {{Qt::Key_Backspace, Qt::NoModifier, false, a1.id}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a start the board has not had the keyboard focus yet (hidden).
        auto board = boardOf(entries, false, AssignmentGrouping::none, c.start.has_value());
        // A board that has the keyboard focus already focuses its first card, a1, before any key;
        // a hidden one has none.
        ASSERT_EQ(board->focused(), c.start ? std::optional<QUuid>(a1.id) : std::nullopt);
        // Moves the focus from a1 to the card the case starts at.
        if (c.start)
            board->select(*c.start);
        for (const Step& step : c.steps) {
            // The auto-repeat flag comes from the case's name: only a name that begins with "auto"
            // sends a repeated key. Renaming that case would turn it into a plain key press
            // without failing.
            EXPECT_EQ(boardPress(board.get(), step.key, step.modifiers, QString(c.name).startsWith("auto")),
                      step.handled);
            EXPECT_EQ(board->focused(), step.focusedAfter);
        }
        // None of the keys in these cases may reach the changes; plain arrows only move the focus.
        EXPECT_TRUE(changes->calls.isEmpty());
    }

    // Command and an arrow: the neighbouring column's status, unchecked.
    struct Move {
        const char* name;
        bool teamFlag;
        AssignmentStatus from;
        int key;
        // The status the key should ask for. None means there is no column on that side, and then
        // the board must also leave the key untaken.
        std::optional<AssignmentStatus> asked;
    };
    // The neighbour depends on the board's columns, not on a fixed list of statuses: right of
    // inProgress is readyToPost on a personal board, but review on a team board. Empty columns
    // count here, unlike for the plain arrows.
    const Move moves[] = {
        {"posted goes no further right", false, AssignmentStatus::posted, Qt::Key_Right, std::nullopt},
        {"idea goes no further left", false, AssignmentStatus::idea, Qt::Key_Left, std::nullopt},
        {"personal: in progress to ready", false, AssignmentStatus::inProgress, Qt::Key_Right,
         AssignmentStatus::readyToPost},
        {"team: in progress to review", true, AssignmentStatus::inProgress, Qt::Key_Right, AssignmentStatus::review},
        {"into an empty column on the left", false, AssignmentStatus::planned, Qt::Key_Left, AssignmentStatus::idea},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        // The calls of the case before would otherwise spoil the count below.
        changes->calls.clear();
        const Assignment moved = make(QStringLiteral("Karte"), m.from);
        auto board = boardOf({m.teamFlag ? inTeam(moved) : solo(moved)}, m.teamFlag);
        board->select(moved.id);
        EXPECT_EQ(boardPress(board.get(), m.key, Qt::ControlModifier), m.asked.has_value());
        if (m.asked) {
            ASSERT_EQ(changes->calls.size(), 1);
            EXPECT_EQ(changes->calls[0], (RecordingChanges::Call{QStringLiteral("setStatus"), moved.id, m.asked}));
            // Every repeat starts its own change.
            EXPECT_TRUE(boardPress(board.get(), m.key, Qt::ControlModifier, true));
            // The recorded change did not move the card, so the repeated key asks again from the
            // same column and the count goes from 1 to 2.
            EXPECT_EQ(changes->calls.size(), 2);
        } else {
            EXPECT_TRUE(changes->calls.isEmpty());
        }
    }

    // Return opens the focused card's page; the focused board has one.
    auto board = boardOf(entries, false);
    EXPECT_EQ(board->focused(), a1.id);
    EXPECT_TRUE(boardPress(board.get(), Qt::Key_Return));
    // Opening goes through the model's window state as a requested selection, which is why no page
    // has to exist for this check.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(a1.id));
    board->select(b1.id);
    EXPECT_TRUE(boardPress(board.get(), Qt::Key_Return));
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(b1.id));
}

TEST_F(AssignmentBoardViewTest, ArchivingFromTheKeyboardMovesTheFocusFirstThenRepairsIt)
{
    const Assignment a1 = make(QStringLiteral("a1"), AssignmentStatus::planned, 1);
    const Assignment a2 = make(QStringLiteral("a2"), AssignmentStatus::planned, 2);
    const Assignment a3 = make(QStringLiteral("a3"), AssignmentStatus::planned, 3);
    const Assignment only = make(QStringLiteral("allein"), AssignmentStatus::readyToPost, 1);
    const QList<AssignmentEntry> entries{solo(a1), solo(a2), solo(a3), solo(only)};
    // The focus is checked twice: right after the key, while the archived card is still on the
    // board, and again after the board was set without it.
    struct Case {
        const char* name;
        QUuid archived;
        std::optional<QUuid> focusNext;
        std::optional<QUuid> afterItLeft;
    };
    // Planned holds a1, a2, a3. Archiving a2 moves the focus down to a3; archiving a3, which has
    // nothing below, moves it up to a2. The card alone in readyToPost has no neighbour in its
    // column, so the focus is empty at first, and the repair then gives it to a1, the first card
    // of the board.
    const Case cases[] = {
        {"middle: the card below", a2.id, a3.id, a3.id},
        {"last: the card above", a3.id, a2.id, a2.id},
        {"only card: none, then the first card", only.id, std::nullopt, a1.id},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes->calls.clear();
        auto board = boardOf(entries, false);
        board->select(c.archived);
        EXPECT_TRUE(boardPress(board.get(), Qt::Key_Backspace, Qt::ControlModifier));
        // Checked before the board gets new data: the focus has left the archived card already, so
        // the later update finds a card that is still there.
        EXPECT_EQ(board->focused(), c.focusNext);
        ASSERT_EQ(changes->calls.size(), 1);
        EXPECT_EQ(changes->calls[0], (RecordingChanges::Call{QStringLiteral("archive"), c.archived, std::nullopt}));
        // The archived card leaves the board.
        QList<Assignment> rest;
        for (const AssignmentEntry& entry : entries)
            if (entry.assignment.id != c.archived)
                rest.append(entry.assignment);
        // Does by hand what a finished archive would lead to, since the recorded one removes
        // nothing.
        board->setBoard(AssignmentBoard(rest, {}, false));
        EXPECT_EQ(board->focused(), c.afterItLeft);
        EXPECT_EQ(board->card(c.archived), nullptr);
    }
}

TEST_F(AssignmentBoardViewTest, TheFocusMarkHidesWithoutKeyboardFocusAndTheRepairFollowsTheGrid)
{
    const Assignment a1 = make(QStringLiteral("a1"), AssignmentStatus::idea, 1);
    const Assignment a2 = make(QStringLiteral("a2"), AssignmentStatus::idea, 2);
    const Assignment b1 = make(QStringLiteral("b1"), AssignmentStatus::planned, 1);
    // The board is built by hand here instead of through boardOf, so the service needs its entries
    // set separately.
    service().setEntries({solo(a1), solo(a2), solo(b1)});
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    // The window is the parent of the row, the line edit and the board and deletes them, so the
    // plain pointers need no owner.
    auto* board = new AssignmentBoardView(faces(), &service(), AssignmentBoard({a1, a2, b1}, {}, false),
                                          AssignmentGrouping::none, &window);
    row->addWidget(other);
    row->addWidget(board, 1);
    window.resize(1200, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus changes reach the widgets only in an active window. Without this the checks below
    // would say nothing about the board.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // A click on a card focuses it and the board.
    QTest::mouseClick(board->card(a2.id), Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    EXPECT_TRUE(board->hasFocus());
    EXPECT_EQ(board->focused(), a2.id);
    EXPECT_EQ(board->card(a2.id)->isFocused(), true);
    EXPECT_EQ(board->card(a1.id)->isFocused(), false);

    other->setFocus();
    QCoreApplication::processEvents();
    // The board remembers its card while another widget has the keyboard focus; only what is shown
    // goes away. That is why focused() and shownFocus() differ here, and why the mark returns to
    // a2 below.
    EXPECT_EQ(board->focused(), a2.id);
    EXPECT_EQ(board->shownFocus(), std::nullopt);
    EXPECT_EQ(board->card(a2.id)->isFocused(), false);
    board->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(board->card(a2.id)->isFocused(), true);

    // A filter that hides the focused card gives the first card the focus.
    board->setBoard(AssignmentBoard({a1, b1}, {}, false));
    // The card a2 is gone from the new board, so the focus falls to the first card of the first
    // column that has one.
    EXPECT_EQ(board->focused(), a1.id);
    EXPECT_EQ(board->card(a1.id)->isFocused(), true);
    // A card that moves column keeps the focus.
    Assignment moved = a1;
    moved.status = AssignmentStatus::planned;
    // The focus is held by id, not by position: a1 now stands in planned beside b1 and is still
    // the focused card.
    board->setBoard(AssignmentBoard({moved, b1}, {}, false));
    EXPECT_EQ(board->focused(), a1.id);
}

TEST_F(AssignmentBoardViewTest, CardsKeepTheirWidgetsAndTravelWithTheSpringOrTheReducedCurve)
{
    const Assignment a1 = make(QStringLiteral("a1"), AssignmentStatus::idea, 1);
    const Assignment a2 = make(QStringLiteral("a2"), AssignmentStatus::idea, 2);
    auto board = boardOf({solo(a1), solo(a2)}, false);
    // Kept to compare addresses later: the same pointer after an update shows that the widget was
    // moved and not built anew.
    AssignmentCard* first = board->card(a1.id);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(board->cardsMade(), 2);

    // The order of the two passes matters. The first moves a1 from idea to inProgress with the
    // spring, the second brings it back with reduced motion. The other way round, the first pass
    // would set the grid the board already has, and nothing would travel.
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "spring");
        ReduceMotion::setOn(reduced);
        Assignment moved = a1;
        moved.status = reduced ? AssignmentStatus::idea : AssignmentStatus::inProgress;
        // Taken before the update, as the start that the animation must keep at first.
        const QRect before = first->geometry();
        board->setBoard(AssignmentBoard({moved, a2}, {}, false));
        EXPECT_EQ(board->card(a1.id), first);
        EXPECT_EQ(board->cardsMade(), 2);
        ASSERT_EQ(board->motion().state(), QAbstractAnimation::Running);
        // pick() answers for the reduce motion setting in force, so the expected curve is asked
        // for after the setting was changed and not once for both passes.
        const Curve expected = Motion::pick(Motion::gentle);
        EXPECT_EQ(board->motion().duration(), expected.durationMs);
        EXPECT_EQ(board->motion().easingCurve(), expected.curve);
        if (reduced) {
            EXPECT_EQ(board->motion().duration(), Motion::reducedMs);
        } else {
            EXPECT_GT(board->motion().duration(), Motion::reducedMs);
        }
        // It starts where it stood.
        EXPECT_EQ(first->geometry(), before);
        // The target is known as soon as the board is set, while the card itself is still at its
        // old place.
        EXPECT_NE(board->cardTarget(a1.id), before);
        // Waits for the end of the travel; the geometry is only comparable with the target then.
        ASSERT_TRUE(waitFor([&] { return board->motion().state() != QAbstractAnimation::Running; }));
        EXPECT_EQ(first->geometry(), board->cardTarget(a1.id));
        // The kept card shows its new parts at its full height.
        EXPECT_TRUE(first->titleText()->isVisible());
        EXPECT_EQ(first->height(), board->card(a2.id)->height());
        // Index 0 is idea and 2 is inProgress on a personal board, matching the status each pass
        // has set.
        EXPECT_TRUE(board->columns()[reduced ? 0 : 2]->geometry().contains(first->geometry().center()));
    }
    // A change that keeps the grid does not travel.
    Assignment renamed = a2;
    renamed.title = QStringLiteral("Neuer Titel");
    // a1 is passed with its first status, idea, where the second pass left it. So only the title
    // of a2 differs and the grid of ids stays the same.
    board->setBoard(AssignmentBoard({a1, renamed}, {}, false));
    EXPECT_NE(board->motion().state(), QAbstractAnimation::Running);
    EXPECT_EQ(board->cardsMade(), 2);
}

TEST_F(AssignmentBoardViewTest, HoveringShowsTheCheckAndADropMovesOnlyWhenEveryCardMayGo)
{
    const Assignment idea = make(QStringLiteral("Idee"), AssignmentStatus::idea, 1);
    const Assignment posted = make(QStringLiteral("Gepostet"), AssignmentStatus::posted, 2);
    const Assignment planned = make(QStringLiteral("Geplant"), AssignmentStatus::planned, 3);
    // The only team entry here. Its rules ask for an accepted version before readyToPost, even
    // though the board around it is a personal one.
    Assignment teamCard = make(QStringLiteral("Teamkarte"), AssignmentStatus::inProgress, 4);
    const QList<AssignmentEntry> entries{solo(idea), solo(posted), solo(planned), inTeam(teamCard)};
    // 0 idea · 1 planned · 2 inProgress · 3 readyToPost · 4 posted
    struct Case {
        const char* name;
        std::optional<QUuid> dragging;
        QString text;
        int column;
        bool tinted;
        std::optional<QString> label;
        std::optional<QString> refusal;
        bool taken;
        QList<QUuid> moved;
    };
    // Joins several ids in the form the board reads them in, one per line.
    const auto text = [](const QList<QUuid>& ids) {
        QStringList lines;
        for (const QUuid& id : ids)
            lines.append(AssignmentBoardView::dragText(id));
        return lines.join(QLatin1Char('\n'));
    };
    // The hover is judged by the dragged card the board has on record, the drop by the text it
    // carries. The gone card shows both: the record is an unknown id, so the hover is refused, yet
    // the text names idea, so the drop is taken and moves it. Without a record the hover is
    // allowed whatever the text says. A drop is all or nothing: one refused id among three moves
    // none. Lines that are no id are skipped, as "kein Auftrag" is.
    const Case cases[] = {
        {"own column", idea.id, text({idea.id}), 0, false, std::nullopt, std::nullopt, false, {}},
        {"posted over planned",
         posted.id,
         text({posted.id}),
         1,
         false,
         std::nullopt,
         QStringLiteral("Nur zurück zu „Fertig“"),
         false,
         {}},
        {"allowed",
         idea.id,
         text({idea.id}),
         2,
         true,
         QStringLiteral("Hierher: In Arbeit"),
         std::nullopt,
         true,
         {idea.id}},
        {"text that is no id",
         std::nullopt,
         QStringLiteral("Hallo Welt"),
         2,
         true,
         QStringLiteral("Hierher: In Arbeit"),
         std::nullopt,
         false,
         {}},
        {"three ids, one refused",
         std::nullopt,
         text({idea.id, posted.id, planned.id}),
         2,
         true,
         QStringLiteral("Hierher: In Arbeit"),
         std::nullopt,
         false,
         {}},
        {"several ids, all allowed, in order",
         std::nullopt,
         text({planned.id, idea.id}) + QStringLiteral("\nkein Auftrag\n"),
         2,
         true,
         QStringLiteral("Hierher: In Arbeit"),
         std::nullopt,
         true,
         {planned.id, idea.id}},
        {"an id without entry",
         std::nullopt,
         text({QUuid::createUuid()}),
         2,
         true,
         QStringLiteral("Hierher: In Arbeit"),
         std::nullopt,
         false,
         {}},
        {"a gone card",
         QUuid::createUuid(),
         text({idea.id}),
         2,
         false,
         std::nullopt,
         QStringLiteral("Den Auftrag gibt es nicht mehr"),
         true,
         {idea.id}},
        {"a team card on a personal board keeps the team's rules",
         teamCard.id,
         text({teamCard.id}),
         3,
         false,
         std::nullopt,
         QStringLiteral("Braucht eine abgenommene Version"),
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes->calls.clear();
        auto board = boardOf(entries, false);
        // Does what the start of a drag from the board would do; no value means the drag has no
        // card on record.
        board->setDragging(c.dragging);
        QMimeData data;
        data.setText(c.text);
        AssignmentColumn* column = board->columns()[c.column];
        const bool allowed = boardHover(*board, c.column, data);
        // A column counts as targeted also when it refuses the card, since it then has to show its
        // reason.
        EXPECT_TRUE(column->isTargeted());
        EXPECT_EQ(allowed, c.tinted);
        // The tint is animated, so its end value is waited for before the fill colour is compared.
        ASSERT_TRUE(waitFor([&] { return column->tintAmount() == (c.tinted ? 1.0 : 0.0); }));
        EXPECT_EQ(column->fillColour(), c.tinted ? Palette::accentTint() : Palette::withOpacity(Palette::well(), 0.75));
        DashedDropLabel* shown = column->shownLabel();
        if (c.label) {
            ASSERT_EQ(shown, column->targetLabel());
            EXPECT_EQ(shown->text(), *c.label);
            // The label's geometry is relative to its column, the column's to the board. Shifting
            // the label by the column's position brings both into the board's coordinates.
            EXPECT_TRUE(column->geometry().contains(shown->geometry().translated(column->pos()).center()));
        } else if (c.refusal) {
            ASSERT_EQ(shown, column->refusalLabel());
            EXPECT_EQ(shown->text(), *c.refusal);
            EXPECT_EQ(shown->accessibleName(), QStringLiteral("Geht nicht: ") + *c.refusal);
            EXPECT_EQ(shown->colour(), Palette::alert());
        } else {
            EXPECT_EQ(shown, nullptr);
        }
        EXPECT_EQ(boardDropOn(*board, c.column, data), c.taken);
        EXPECT_FALSE(column->isTargeted());
        EXPECT_EQ(column->shownLabel(), nullptr);
        // Cleared by any drop on the board, also by one that was refused; a record left behind
        // would judge the next hover by the wrong card.
        EXPECT_EQ(board->dragging(), std::nullopt);
        // Waits for the expected number of calls, since the changes need not start within the drop
        // event.
        ASSERT_TRUE(waitFor([&] { return changes->calls.size() == c.moved.size(); }));
        // Also checks the order: the ids come in the order of the dropped text. inProgress fits
        // every case that moves something, because each of those drops on column 2.
        for (qsizetype i = 0; i < c.moved.size(); ++i)
            EXPECT_EQ(changes->calls[i],
                      (RecordingChanges::Call{QStringLiteral("setStatus"), c.moved[i], AssignmentStatus::inProgress}));
    }

    // Leaving clears the target; a drag over a card goes to its column.
    auto board = boardOf(entries, false);
    QMimeData data;
    data.setText(AssignmentBoardView::dragText(idea.id));
    board->setDragging(idea.id);
    // The middle of a card, not of a free spot in the column, to show that the card does not get
    // in the way of the drag.
    const QPoint overCard = board->card(planned.id)->geometry().center();
    QDragEnterEvent enter(overCard, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(board.get(), &enter);
    EXPECT_TRUE(board->columns()[1]->isTargeted());
    boardLeave(*board);
    EXPECT_FALSE(board->columns()[1]->isTargeted());
    // Since the card takes no drops itself, a drag above it goes to the board, which finds the
    // column by position.
    EXPECT_FALSE(board->card(planned.id)->acceptDrops());
    // The record of a drag that ended elsewhere goes once the pointer moves
    // over the board.
    EXPECT_EQ(board->dragging(), idea.id);
    QHoverEvent moved(QEvent::HoverMove, QPointF(overCard), QPointF(overCard), QPointF(overCard));
    QCoreApplication::sendEvent(board->card(planned.id), &moved);
    EXPECT_EQ(board->dragging(), std::nullopt);
}

TEST_F(AssignmentBoardViewTest, TheDraggedCardIsItsIdInUpperCaseOverAPictureAtTheScreensRatio)
{
    const Assignment a = make(QStringLiteral("Gipfelreel"), AssignmentStatus::idea);
    service().setEntries({solo(a)});
    // A UUID without braces: 32 digits and 4 hyphens make the 36 characters checked below.
    const QString dragged = AssignmentBoardView::dragText(a.id);
    EXPECT_EQ(dragged.size(), 36);
    EXPECT_EQ(dragged, dragged.toUpper());
    EXPECT_EQ(QUuid::fromString(dragged), a.id);
    // Reading is more lenient than writing: lower case, a carriage return at the line's end and an
    // unreadable second line still give exactly the one id.
    EXPECT_EQ(AssignmentColumn::droppedIds(dragged.toLower() + QStringLiteral("\r\n{x}\n")), QList<QUuid>{a.id});
    for (const double ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // Static, so the picture is made from the faces, the service and the entry without a
        // board.
        const QPixmap picture = AssignmentBoardView::dragPixmap(faces(), &service(), solo(a), ratio);
        EXPECT_EQ(picture.devicePixelRatio(), ratio);
        // The size divided by the pixel ratio, so the same bounds hold at both ratios. Beyond the
        // card's width there may be up to 40 for the margins around it.
        const QSizeF logical = picture.deviceIndependentSize();
        EXPECT_GE(logical.width(), AssignmentBoardView::dragCardWidth);
        EXPECT_LE(logical.width(), AssignmentBoardView::dragCardWidth + 40);
        const QImage image = picture.toImage();
        // Transparent in the corner, the card's paper in its bottom padding,
        // below the last row whatever the font: 14 of shadow room below the
        // card, 3 of its own reach and 1 of its edge, then 5 into the paper.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
        // The four parts add up to 23 above the picture's lower edge. They are logical sizes, so
        // they are scaled to image pixels: at ratio 2 the point is 46 pixels up.
        const int foot = int((logical.height() - 14 - 3 - 1 - 5) * ratio);
        EXPECT_TRUE(nearColour(image.pixelColor(image.width() / 2, foot), Palette::paper(), 12));
        if (ratio == 1.0)
            image.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/assignment-board-drag-card.png"));
    }
}

TEST_F(AssignmentBoardViewTest, GroupsAreTitledByTheModelsAdventureAndPersonNames)
{
    auto* library = services->library;
    kelvast::Trip alps;
    alps.folder = QStringLiteral("2026/Alpen");
    alps.title = QStringLiteral("Alpen im Juni");
    library->setTrips({alps});

    // The title comes from the library's trip with that folder. A folder without a trip is shown
    // as it is, as the next check expects.
    EXPECT_EQ(model->adventureTitle(QStringLiteral("2026/Alpen")), "Alpen im Juni");
    EXPECT_EQ(model->adventureTitle(QStringLiteral("2026/Unbekannt")), "2026/Unbekannt");

    // Without teams: "Ich" for nobody, "Du" for the personal address.
    EXPECT_EQ(model->personName(std::nullopt), "Ich");
    // The personal address "ich" is the user's own also without a team; other addresses have no
    // member list to look in and stay unchanged.
    EXPECT_EQ(model->personName(QStringLiteral("ich")), "Du");
    EXPECT_EQ(model->personName(QStringLiteral("kai@x.de")), "kai@x.de");

    // From here on the model has a team, and that changes the names: nobody is now "Noch niemand"
    // where it was "Ich" before.
    team->setConnections({alpen});
    struct Case {
        std::optional<QString> address;
        QString name;
    };
    const Case people[] = {
        {std::nullopt, QStringLiteral("Noch niemand")},
        {QStringLiteral("ich@x.de"), QStringLiteral("Du")},
        {QStringLiteral("ich"), QStringLiteral("Du")},
        {QStringLiteral("kai@x.de"), QStringLiteral("Kai Brand")},
        {QStringLiteral("ohne@x.de"), QStringLiteral("ohne@x.de")},
        {QStringLiteral("KAI@x.de"), QStringLiteral("KAI@x.de")},
        {QStringLiteral("fremd@x.de"), QStringLiteral("fremd@x.de")},
    };
    for (const Case& c : people) {
        SCOPED_TRACE(c.address.value_or(QStringLiteral("none")).toStdString());
        EXPECT_EQ(model->personName(c.address), c.name);
    }

    Assignment mine = make(QStringLiteral("Meins"), AssignmentStatus::idea, 1);
    mine.assignee = QStringLiteral("ich@x.de");
    mine.adventureID = QStringLiteral("2026/Alpen");
    Assignment kais = make(QStringLiteral("Kais"), AssignmentStatus::idea, 2);
    kais.assignee = QStringLiteral("kai@x.de");
    kais.adventureID = QStringLiteral("2026/Unbekannt");
    // Has neither a person nor an adventure and so lands in the group for none in both groupings.
    Assignment nobodys = make(QStringLiteral("Offen"), AssignmentStatus::idea, 3);
    const QList<AssignmentEntry> entries{inTeam(mine), inTeam(kais), inTeam(nobodys)};

    auto none = boardOf(entries, true, AssignmentGrouping::none);
    EXPECT_TRUE(none->columns()[0]->groupHeaders().isEmpty());
    // Without groups only the column's heading is listed; grouped by person it is that heading and
    // three group headers, 4 in all.
    EXPECT_EQ(none->columns()[0]->accessibleElements().size(), 1);

    auto byPerson = boardOf(entries, true, AssignmentGrouping::person);
    // The group without a person comes first, while the one without an adventure comes last in the
    // check below.
    EXPECT_EQ(byPerson->columns()[0]->groupHeaders(), (QStringList{"Noch niemand", "Du", "Kai Brand"}));
    EXPECT_EQ(byPerson->columns()[0]->accessibleElements().size(), 4);

    auto byAdventure = boardOf(entries, true, AssignmentGrouping::adventure);
    EXPECT_EQ(byAdventure->columns()[0]->groupHeaders(),
              (QStringList{"2026/Unbekannt", "Alpen im Juni", "Ohne Abenteuer"}));
    saveGrab(byAdventure.get(), QStringLiteral("assignment-board-grouped-team"), QSize(1300, 620));

    // A grouping switch keeps the cards.
    AssignmentCard* card = byAdventure->card(mine.id);
    // Grouping by person arranges the same ids in other groups, so the widget found before must
    // still be the one in use.
    byAdventure->setGrouping(AssignmentGrouping::person);
    EXPECT_EQ(byAdventure->card(mine.id), card);
    EXPECT_EQ(byAdventure->columns()[0]->groupHeaders(), (QStringList{"Noch niemand", "Du", "Kai Brand"}));
}

TEST_F(AssignmentBoardViewTest, TheDerivationsColumnsPointIntoTheBoardsOwnListInItsOrder)
{
    // Assignments of every status in a mixed order, reviewed ones (a team
    // status) among them, with formats, people and adventures to group by.
    QList<Assignment> list;
    const AssignmentStatus statuses[] = {AssignmentStatus::posted,      AssignmentStatus::idea,
                                         AssignmentStatus::review,      AssignmentStatus::inProgress,
                                         AssignmentStatus::readyToPost, AssignmentStatus::planned};
    // 18 rounds over 6 statuses give three assignments each. The due day 1 + (i * 7) % 11 jumps
    // about, with 1, 8 and 4 for the first three, so the order of the list is not the order of the
    // dates.
    for (int i = 0; i < 18; ++i) {
        Assignment a = make(QStringLiteral("Auftrag %1").arg(i), statuses[i % 6], 1 + (i * 7) % 11,
                            i % 3 ? AssignmentFormat::reel : AssignmentFormat::carousel);
        // Every fourth assignment has no person; of the others the odd ones go to Kai and the even
        // ones to the user. Every fifth has no adventure below, so the groups for none are filled
        // too.
        if (i % 4)
            a.assignee = i % 2 ? QStringLiteral("kai@x.de") : QStringLiteral("ich@x.de");
        if (i % 5)
            a.adventureID = QStringLiteral("2026/Tour %1").arg(i % 3);
        list.append(a);
    }
    struct Case {
        bool team;
        AssignmentGrouping grouping;
    };
    // Both flags occur with this one list, so the review assignments are also derived for a board
    // that has no review column.
    const Case cases[] = {{false, AssignmentGrouping::none},     {true, AssignmentGrouping::none},
                          {true, AssignmentGrouping::format},    {false, AssignmentGrouping::person},
                          {true, AssignmentGrouping::adventure}, {true, AssignmentGrouping::work}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "team " << c.team << ", grouping " << int(c.grouping));
        const AssignmentBoard board(list, {}, c.team);
        // The derived columns hold row numbers into the board's own list instead of copies, so
        // they are only meaningful together with this board value.
        const AssignmentBoardView::Derived derived = AssignmentBoardView::derive(board, c.grouping, faces());
        // The board value's own columns, which copy the assignments, say
        // what each column holds.
        const QList<AssignmentBoard::Column> expected = board.columns();
        // These stop the test on a mismatch, because the loop below uses one index for all four
        // lists.
        ASSERT_EQ(derived.columns.size(), expected.size());
        ASSERT_EQ(derived.grid.size(), expected.size());
        ASSERT_EQ(derived.groups.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(derived.columns[i].status, expected[i].status);
            QList<Assignment> referred;
            QStringList referredTitles;
            for (const qsizetype row : derived.columns[i].rows) {
                // Guards the two accesses that follow, which index the list directly.
                ASSERT_TRUE(row >= 0 && row < board.assignments().size());
                referred.append(board.assignments()[row]);
                referredTitles.append(referred.last().title);
            }
            QList<QUuid> ids;
            QStringList titles;
            for (const Assignment& a : expected[i].assignments) {
                ids.append(a.id);
                titles.append(a.title);
            }
            // Titles are compared first because a mismatch prints readable lists; the full
            // comparison below only says that something differs.
            EXPECT_EQ(referredTitles, titles);
            EXPECT_TRUE(referred == expected[i].assignments);
            EXPECT_TRUE(derived.grid[i] == ids);
            // The groups are the grouping rules' groups of that column, by id.
            QList<AssignmentColumn::Group> groups;
            // The same naming functions of the model that the board's groups are expected to use,
            // so titles and the order that follows from them can be compared.
            const auto adventureTitle = [this](const QString& id) { return model->adventureTitle(id); };
            const auto personName = [this](const std::optional<QString>& address) {
                return model->personName(address);
            };
            for (const kelvast::tasks::AssignmentGroup& group :
                 kelvast::tasks::groups(c.grouping, expected[i].assignments, adventureTitle, personName)) {
                AssignmentColumn::Group want{group.id, group.title, {}};
                for (const Assignment& a : group.assignments)
                    want.cards.append(a.id);
                groups.append(want);
            }
            ASSERT_EQ(derived.groups[i].size(), groups.size());
            for (qsizetype g = 0; g < groups.size(); ++g) {
                EXPECT_EQ(derived.groups[i][g].title, groups[g].title);
                // Covers the group's id and its card ids in their order as well as the title.
                EXPECT_TRUE(derived.groups[i][g] == groups[g]) << groups[g].title.toStdString();
            }
        }
    }
}

TEST_F(AssignmentBoardViewTest, TheDropLabelsAreDashedBoxesOfAtLeastFortyPoints)
{
    DropTargetLabel target(QStringLiteral("Hierher: In Arbeit"));
    EXPECT_EQ(target.colour(), Palette::accent());
    EXPECT_TRUE(target.symbol().isEmpty());
    // One line of text needs less than the minimum, so the height is exactly 40. Only the long
    // refusal, wrapped at a width of 160, grows beyond it.
    EXPECT_EQ(target.heightForWidth(220), 40);
    DropRefusalLabel refused(QStringLiteral("Nur zurück zu „Fertig“"));
    EXPECT_EQ(refused.colour(), Palette::alert());
    EXPECT_EQ(refused.symbol(), "nosign");
    EXPECT_EQ(refused.accessibleName(), "Geht nicht: Nur zurück zu „Fertig“");
    DropRefusalLabel longer(QStringLiteral("Eine sehr lange Begründung, die über mehrere Zeilen geht, weil die Spalte "
                                           "schmal ist und der Text nicht abgeschnitten wird"));
    EXPECT_GT(longer.heightForWidth(160), 40);
    for (auto [label, name] : {std::pair<QWidget*, const char*>{&target, "assignment-board-drop-target"},
                               {&refused, "assignment-board-drop-refused"},
                               {&longer, "assignment-board-drop-refused-long"}}) {
        const QImage image = saveGrab(label, QString::fromUtf8(name), QSize(220, label->heightForWidth(220)));
        // The dash: some of the top edge carries the colour, some does not.
        const QColor colour = static_cast<DashedDropLabel*>(label)->colour();
        // Walks along the topmost pixel row from 20 to 200 of the 220 wide label, leaving out the
        // ends with the corners. At a ratio of 1 that is 180 pixels: a solid line would colour all
        // of them and break the upper bound of 160, no line would stay below the lower one of 40.
        int inked = 0;
        const int y = 0;
        for (int x = int(20 * image.devicePixelRatio()); x < int(200 * image.devicePixelRatio()); ++x)
            inked += nearColour(image.pixelColor(x, y), colour, 60) ? 1 : 0;
        EXPECT_GT(inked, 40);
        EXPECT_LT(inked, int(160 * image.devicePixelRatio()));
    }
}

TEST_F(AssignmentBoardViewTest, TheAssignmentsPageShowsTheBoardOfItsRealmOrProject)
{
    team->setConnections({alpen});
    const Assignment idea = make(QStringLiteral("Idee"), AssignmentStatus::idea, 1);
    Assignment ready = make(QStringLiteral("Fertig"), AssignmentStatus::readyToPost, 2);
    const Assignment teamCard = make(QStringLiteral("Teamkarte"), AssignmentStatus::planned, 3);
    Assignment put = make(QStringLiteral("Archiviert"), AssignmentStatus::idea, 4);
    // Shares the status idea with the first card, so the count of "1" in the first column shows
    // that archived entries are left out.
    put.archived = true;
    service().setEntries({solo(idea), solo(ready), inTeam(teamCard), solo(put)});

    // No project id means the personal realm: five columns and only the solo entries, without the
    // team card.
    AssignmentsPage page(faces(), std::nullopt);
    page.resize(1200, 800);
    ASSERT_NE(page.board(), nullptr);
    EXPECT_NE(page.draftInbox(), nullptr);
    ASSERT_EQ(page.board()->columns().size(), 5);
    EXPECT_EQ(page.board()->columns()[0]->countText(), "1");
    EXPECT_EQ(page.board()->columns()[3]->countText(), "1");
    QStringList titles;
    for (const AssignmentCard* card : page.cards())
        titles.append(card->assignment().title);
    // Column by column from the left, so "Idee" comes before "Fertig".
    EXPECT_EQ(titles, (QStringList{"Idee", "Fertig"}));

    // The board follows the service, keeping its cards.
    AssignmentCard* kept = page.board()->card(idea.id);
    ready.status = AssignmentStatus::posted;
    // Only the service is told; the page has to update its board by itself.
    service().setEntries({solo(idea), solo(ready), inTeam(teamCard)});
    EXPECT_EQ(page.board()->columns()[4]->countText(), "1");
    EXPECT_EQ(page.board()->card(idea.id), kept);

    // With the project's id the page shows the team's six columns and only the entries of that
    // project.
    AssignmentsPage project(faces(), alpen.id);
    ASSERT_EQ(project.board()->columns().size(), 6);
    ASSERT_EQ(project.cards().size(), 1);
    EXPECT_EQ(project.cards().first()->assignment().title, "Teamkarte");
}

} // namespace quorvel::testing
