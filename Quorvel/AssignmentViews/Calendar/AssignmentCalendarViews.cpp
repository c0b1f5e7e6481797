/*
 * Lays the events of an assignment board out over a run of day cells, lets the keyboard walk
 * between them, and provides a week switcher with the matching date range. The CalendarWeek
 * functions turn clock, week offset and calendar into the first day and an agenda, and rebuild
 * hands that agenda to the cells. String keys tie events, chips and keyboard focus together.
 * Neither widget changes its own week: both emit weekOffsetRequested, and the owner has to answer
 * through setWeekOffset. Key presses run through handleKey twice, first as a question and then as
 * the action.
 */
#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarViews.h"

#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/ElidingLabel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"

#include "core/GermanFormat.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

using kelvast::Calendar;
using kelvast::tasks::AgendaDay;
using kelvast::tasks::AssignmentBoard;
using kelvast::tasks::BoardDirection;
namespace BoardNavigation = kelvast::tasks::BoardNavigation;

// ---------------------------------------------------------------------------
// The week and its keys

namespace CalendarWeek {

Calendar mondayCalendar(const Calendar& calendar)
{
    return calendar.withFirstWeekday(Calendar::monday);
}

// Finds the Monday of the current week and moves it by whole weeks. If now is Wednesday the 14th,
// offset 0 gives Monday the 12th, offset 1 the 19th and offset -1 the 5th. If no week can be
// formed, counting starts from today; if the shift fails, the unshifted start is returned.
QDateTime firstShownDay(const QDateTime& now, int weekOffset, const Calendar& calendar)
{
    const Calendar monday = mondayCalendar(calendar);
    QDateTime start;
    if (const std::optional<kelvast::DateInterval> week = monday.weekInterval(now))
        start = week->start;
    else
        start = monday.startOfDay(now).value_or(now);
    // Widened before the multiplication, so a very large offset cannot overflow int.
    return monday.addingDays(start, qint64(weekOffset) * 7).value_or(start);
}

QDateTime lastShownDay(const QDateTime& first, const Calendar& calendar)
{
    // The first day counts as one of the shown days, hence the minus one.
    return calendar.addingDays(first, AssignmentCalendarView::days - 1).value_or(first);
}

// One assignment can appear twice, once for its due date and once for its post, so the kind is
// part of the key. moveDue relies on the ending "|due" and assignmentID on the id standing before
// the bar; change the format in all three places together.
QString eventKey(const AgendaDay::Event& event)
{
    return event.assignment.id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|')
        + (event.kind == AgendaDay::Event::Kind::due ? QStringLiteral("due") : QStringLiteral("post"));
}

std::optional<QUuid> assignmentID(const QString& key)
{
    const QStringList pieces = key.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    // Text that is not a valid id parses to a null id, so a key such as "|due", whose first
    // non-empty piece is "due", yields no value.
    const QUuid id = QUuid::fromString(pieces.first());
    if (id.isNull())
        return std::nullopt;
    return id;
}

Agenda agenda(const AssignmentBoard& board, const QDateTime& first, const Calendar& calendar)
{
    Agenda made;
    made.days = board.agenda(first, AssignmentCalendarView::days, calendar);
    made.keyColumns.reserve(made.days.size());
    // Keeps keyColumns parallel to days: a day without events still adds an empty list, so column
    // i belongs to day i.
    for (const AgendaDay& day : made.days) {
        QStringList keys;
        keys.reserve(day.events.size());
        for (const AgendaDay::Event& event : day.events)
            keys.append(eventKey(event));
        made.keyColumns.append(std::move(keys));
    }
    return made;
}

// Gives a dropped assignment 18:00 on the target day. If the calendar cannot form that time, the
// start of the day is used, and failing that the given moment itself.
QDateTime dropMoment(const QDateTime& day, const Calendar& calendar)
{
    if (const std::optional<QDateTime> evening = calendar.settingTime(day, 18))
        return *evening;
    return calendar.startOfDay(day).value_or(day);
}

QList<QUuid> droppedIDs(const QString& text)
{
    return AssignmentColumn::droppedIds(text);
}

} // namespace CalendarWeek

// ---------------------------------------------------------------------------
// AssignmentCalendarView

AssignmentCalendarView::AssignmentCalendarView(const ContentPlanFaces& faces, AssignmentBoard board, int weekOffset,
                                               QWidget* parent, Clock now, std::optional<Calendar> calendar)
    : QWidget(parent), m_model(faces), m_board(std::move(board)), m_weekOffset(weekOffset), m_now(std::move(now)),
      m_calendar(CalendarWeek::mondayCalendar(calendar ? *calendar : Calendar::system()))
{
    setObjectName(QStringLiteral("AssignmentCalendarView"));
    // rebuild calls the clock without checking it, so the default must be in place before the
    // constructor ends with that call.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTimeUtc(); };
    // The grid takes the keyboard; its focus shows only as the chip's ring.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAccessibleName(QStringLiteral("Kalender"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(gap);
    m_grid->setVerticalSpacing(gap);
    for (int i = 0; i < days; ++i) {
        auto* cell = new CalendarDayCell(faces, this, this);
        m_grid->addWidget(cell, i / 7, i % 7, Qt::AlignTop);
        m_cells.append(cell);
    }
    for (int c = 0; c < 7; ++c) {
        m_grid->setColumnStretch(c, 1);
        m_grid->setColumnMinimumWidth(c, 10);
    }
    column->addLayout(m_grid);

    // The legend: what the two symbols stand for.
    auto* legend = new QHBoxLayout;
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(14);
    const QFont font = Font::text(11);
    // The symbols are as tall as a line of the legend's font, so icon and text stay matched if the
    // font size changes.
    const int side = QFontMetrics(font).height();
    const auto entry = [&](const QString& symbol, const QString& text) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        auto* icon = new QLabel(this);
        icon->setPixmap(Symbols::icon(symbol, Palette::inkMuted(), side).pixmap(side, side));
        QLabel* label = makeLabel(text, font, Palette::inkMuted(), this);
        row->addWidget(icon);
        row->addWidget(label);
        legend->addLayout(row);
        return label;
    };
    m_dueLegend = entry(QStringLiteral("flag"), QStringLiteral("fertig bis"));
    m_postLegend = entry(QStringLiteral("paperplane"), QStringLiteral("geht online"));
    legend->addStretch(1);
    column->addLayout(legend);
    column->addStretch(1);

    rebuild();
}

void AssignmentCalendarView::setBoard(const AssignmentBoard& board)
{
    if (board == m_board)
        return;
    m_board = board;
    rebuild();
}

void AssignmentCalendarView::setWeekOffset(int offset)
{
    if (offset == m_weekOffset)
        return;
    m_weekOffset = offset;
    rebuild();
}

// Needed when only time has passed: setBoard and setWeekOffset return early on equal values, while
// the week, today's mark and the cells' current time all depend on the clock.
void AssignmentCalendarView::refresh()
{
    rebuild();
}

void AssignmentCalendarView::rebuild()
{
    const QDateTime now = m_now();
    m_first = CalendarWeek::firstShownDay(now, m_weekOffset, m_calendar);
    // Copied before the agenda is replaced, so the end of the method can tell whether any chip
    // appeared, vanished or moved. With unchanged keys the focus is left alone.
    const QList<QStringList> before = m_agenda.keyColumns;
    m_agenda = CalendarWeek::agenda(m_board, m_first, m_calendar);
    const std::optional<QString> shown = m_calendarFocused ? m_focused : std::nullopt;
    for (int i = 0; i < m_cells.size(); ++i) {
        CalendarDayCell* cell = m_cells[i];
        if (i < m_agenda.days.size()) {
            const AgendaDay& day = m_agenda.days[i];
            cell->setDay(day, shown, m_calendar.isSameDay(day.date, now), now, m_calendar);
            cell->show();
        } else {
            // A day the calendar could not form.
            cell->hide();
        }
    }
    if (m_agenda.keyColumns != before)
        keepFocus();
}

CalendarChip* AssignmentCalendarView::chip(const QString& key) const
{
    for (const CalendarDayCell* cell : m_cells)
        if (CalendarChip* found = cell->chip(key))
            return found;
    return nullptr;
}

// Compares first, so focusedChanged is emitted for a real change and listeners are not called
// again for the same key.
void AssignmentCalendarView::setFocused(const std::optional<QString>& key)
{
    if (key == m_focused)
        return;
    m_focused = key;
    showFocus();
    emit focusedChanged();
}

void AssignmentCalendarView::showFocus()
{
    const std::optional<QString> shown = m_calendarFocused ? m_focused : std::nullopt;
    for (CalendarDayCell* cell : m_cells)
        for (CalendarChip* each : cell->chips())
            each->setFocusShown(shown && each->key() == *shown);
}

// Makes sure that the focused key still exists in the agenda. If it is gone, or none was set,
// navigation picks one as if starting from nothing. While the grid is unfocused, an outdated key
// may remain; focusInEvent calls this method to settle it.
void AssignmentCalendarView::keepFocus()
{
    if (!m_calendarFocused)
        return;
    bool present = false;
    if (m_focused)
        for (const QStringList& keys : m_agenda.keyColumns)
            present = present || keys.contains(*m_focused);
    if (!present)
        setFocused(BoardNavigation::next(std::optional<QString>(), BoardDirection::right, m_agenda.keyColumns));
    else
        showFocus();
}

void AssignmentCalendarView::select(const QString& key)
{
    // Must come before setFocus, which can run focusInEvent at once; keepFocus would then see the
    // old key, or none, and might choose a different chip.
    m_focused = key;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    // The focus may stay elsewhere (a window that is not active): the chip
    // still counts as chosen in the grid.
    m_calendarFocused = true;
    keepFocus();
    showFocus();
    emit focusedChanged();
}

void AssignmentCalendarView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Still set after a popover or a window switch, because focusOutEvent leaves it on for those;
    // the focus is then unchanged and needs no repair.
    if (m_calendarFocused)
        return;
    m_calendarFocused = true;
    keepFocus();
    showFocus();
}

void AssignmentCalendarView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A popover of one of the cells takes the focus for a while; the grid
    // still counts as focused, as it does while the window is in the back.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    // The key in m_focused is kept, so the ring returns to the same chip when the grid gets the
    // focus back.
    m_calendarFocused = false;
    showFocus();
}

// Shifts the due date of the focused chip by step days and returns whether the key applies. With
// act false nothing is changed, and a "|post" chip is refused. Without a model the key still
// counts as handled, but no change is made.
bool AssignmentCalendarView::moveDue(int step, bool act)
{
    if (!m_focused || !m_focused->endsWith(QStringLiteral("|due")))
        return false;
    const std::optional<QUuid> id = CalendarWeek::assignmentID(*m_focused);
    if (!id)
        return false;
    std::optional<AgendaDay::Event> found;
    for (const AgendaDay& day : m_agenda.days) {
        for (const AgendaDay::Event& event : day.events) {
            if (CalendarWeek::eventKey(event) == *m_focused) {
                found = event;
                break;
            }
        }
        if (found)
            break;
    }
    if (!found)
        return false;
    // Counts from the event as last built into the agenda, using the calendar's days rather than
    // blocks of 24 hours.
    const std::optional<QDateTime> moved = m_calendar.addingDays(found->date, step);
    if (!moved)
        return false;
    if (!act || !m_model)
        return true;
    const QString line = QStringLiteral("Termin: ") + GermanDate::weekdayDayMonth(*moved, m_calendar.timeZone());
    const QDateTime at = m_now();
    const QDateTime due = *moved;
    m_model.assignmentChanges()->changeAssignment(*id, QStringLiteral("Termin ändern"),
                                                  [due, line, at](kelvast::tasks::Assignment& a, const QString& me) {
                                                      a.due = due;
                                                      a.log(line, me, at);
                                                  });
    return true;
}

// Returns whether the calendar claims the key, and performs the action only if act is true. Both
// passes must give the same answer: otherwise a key taken from a shortcut would do nothing, or a
// shortcut would fire for a key the calendar wanted.
bool AssignmentCalendarView::handleKey(int key, Qt::KeyboardModifiers modifiers, bool act)
{
    if (const std::optional<BoardDirection> direction = boardArrow(key)) {
        const bool horizontal = *direction == BoardDirection::left || *direction == BoardDirection::right;
        if (modifiers.testFlag(Qt::ControlModifier)) {
            if (!horizontal)
                return false;
            // Control with left or right moves the due date by one day and leaves the focus where
            // it is; up and down with Control are not claimed. Qt reports the Command key as this
            // modifier on macOS.
            return moveDue(*direction == BoardDirection::left ? -1 : 1, act);
        }
        const std::optional<QString> next = BoardNavigation::next(m_focused, *direction, m_agenda.keyColumns);
        if (!horizontal) {
            // At the upper or lower end the key stays unclaimed, so a surrounding widget can use
            // it, for example to scroll. Left and right are claimed even at the edge, because
            // there they turn the week.
            if (!next)
                return false;
            if (act)
                setFocused(next);
            return true;
        }
        if (!act)
            return true;
        if (next && next != m_focused) {
            setFocused(next);
        } else {
            // Nothing further that way: the week moves, and the focus goes
            // to the first chip once the new days are shown.
            setFocused(std::nullopt);
            emit weekOffsetRequested(m_weekOffset + (*direction == BoardDirection::left ? -1 : 1));
        }
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const std::optional<QUuid> id = m_focused ? CalendarWeek::assignmentID(*m_focused) : std::nullopt;
        if (!id)
            return false;
        if (act && m_model)
            m_model.selectionRequests()->setRequestedSelection(SidebarSelection::assignment(*id));
        return true;
    }
    return false;
}

bool AssignmentCalendarView::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys the calendar acts on are its own, before any shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as a normal key press instead of
        // triggering a shortcut. The action has to wait for keyPressEvent, or it would run twice.
        if (handleKey(key->key(), key->modifiers(), false)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void AssignmentCalendarView::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event->key(), event->modifiers(), true))
        event->accept();
    else
        event->ignore();
}

// ---------------------------------------------------------------------------
// CalendarNavigator

CalendarNavigator::CalendarNavigator(int weekOffset, QWidget* parent, Clock now, std::optional<Calendar> calendar)
    : QWidget(parent), m_weekOffset(weekOffset), m_now(std::move(now)),
      m_calendar(CalendarWeek::mondayCalendar(calendar ? *calendar : Calendar::system()))
{
    setObjectName(QStringLiteral("CalendarNavigator"));
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTimeUtc(); };
    setFixedHeight(28);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_earlier = new ToolbarIconButton(QStringLiteral("chevron.left"), QStringLiteral("Eine Woche zurück"), 28, this);
    m_earlier->setTint(Palette::accent());
    m_earlier->setToolTip(QStringLiteral("Eine Woche zurück"));
    m_later = new ToolbarIconButton(QStringLiteral("chevron.right"), QStringLiteral("Eine Woche weiter"), 28, this);
    m_later->setTint(Palette::accent());
    m_later->setToolTip(QStringLiteral("Eine Woche weiter"));
    m_range = new ElidingLabel(QString(), Font::text(13, Font::Weight::semibold), Palette::ink(), this);
    m_range->setObjectName(QStringLiteral("calendarRange"));
    m_today = new LinkButton(QStringLiteral("Heute"), false, this);
    row->addWidget(m_earlier, 0, Qt::AlignVCenter);
    row->addWidget(m_later, 0, Qt::AlignVCenter);
    row->addSpacing(6);
    row->addWidget(m_range, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(m_today, 0, Qt::AlignVCenter);
    // The buttons only ask for a week; m_weekOffset and the range text stay as they are until the
    // owner calls setWeekOffset.
    connect(m_earlier, &QAbstractButton::clicked, this, [this] { emit weekOffsetRequested(m_weekOffset - 1); });
    connect(m_later, &QAbstractButton::clicked, this, [this] { emit weekOffsetRequested(m_weekOffset + 1); });
    connect(m_today, &QAbstractButton::clicked, this, [this] { emit weekOffsetRequested(0); });
    refill();
}

void CalendarNavigator::setWeekOffset(int offset)
{
    // There is no early return for an equal offset: the range depends on the clock, so the same
    // offset can give a different text once a new week has begun.
    m_weekOffset = offset;
    refill();
}

QString CalendarNavigator::rangeText() const
{
    // Uses the same functions as the grid, so text and cells name the same days as long as both
    // widgets share offset, clock and calendar.
    const QDateTime first = CalendarWeek::firstShownDay(m_now(), m_weekOffset, m_calendar);
    const QDateTime last = CalendarWeek::lastShownDay(first, m_calendar);
    const QTimeZone zone = m_calendar.timeZone();
    const QString skeleton = QStringLiteral("dMMM");
    return kelvast::GermanFormat::dateWithSkeleton(first, skeleton, zone) + QStringLiteral(" bis ")
        + kelvast::GermanFormat::dateWithSkeleton(last, skeleton, zone);
}

void CalendarNavigator::refill()
{
    m_range->setFullText(rangeText());
    // Offset 0 is the current week, where a jump to today would change nothing; at -1 or 1 the
    // link appears.
    m_today->setVisible(m_weekOffset != 0);
}

} // namespace quorvel
