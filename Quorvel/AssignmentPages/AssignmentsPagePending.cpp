/*
 * Shows one week of an assignment board as lines of text and offers the buttons that move between
 * weeks. The calendar view keeps copies of the board and the week offset, and a change to either
 * rebuilds its labels through refill(). The navigator only asks: a click emits the wanted offset,
 * and its own offset moves when setWeekOffset() is called. Offsets count whole weeks from the
 * current one, which is 0.
 */
#include "Quorvel/AssignmentPages/AssignmentsPagePending.h"

#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Text.h"
#include "Quorvel/Components/PageBar.h"
#include "core/GermanFormat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace detail_assignmentspagepending {

/// Replaces the labels of a column by one label per line.
void fillLines(QWidget* owner, QVBoxLayout* column, QList<QLabel*>& rows, const QStringList& lines)
{
    // Deleting a label also removes it from the column; the list must be cleared right after, or
    // it would keep dangling pointers.
    qDeleteAll(rows);
    rows.clear();
    for (const QString& line : lines) {
        QLabel* row = makeLabel(line, Font::text(13), Palette::ink(), owner);
        row->setWordWrap(true);
        column->addWidget(row);
        rows.append(row);
    }
}

QStringList textsOf(const QList<QLabel*>& rows)
{
    QStringList texts;
    for (const QLabel* row : rows)
        texts.append(row->text());
    return texts;
}

} // namespace detail_assignmentspagepending

using namespace detail_assignmentspagepending;

AssignmentCalendarView::AssignmentCalendarView(AppModel* model, kelvast::tasks::AssignmentBoard board, int weekOffset,
                                               QWidget* parent, Clock now, std::optional<kelvast::Calendar> calendar)
    : QWidget(parent), m_model(model), m_board(std::move(board)), m_weekOffset(weekOffset), m_now(std::move(now)),
      m_calendar(calendar ? *calendar : kelvast::Calendar::system())
{
    setObjectName(QStringLiteral("AssignmentCalendarView"));
    // The fallback must be in place before refill() calls the clock.
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTimeUtc(); };
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    refill();
}

void AssignmentCalendarView::setBoard(const kelvast::tasks::AssignmentBoard& board)
{
    if (board == m_board)
        return;
    m_board = board;
    refill();
}

void AssignmentCalendarView::setWeekOffset(int offset)
{
    if (offset == m_weekOffset)
        return;
    m_weekOffset = offset;
    refill();
}

QStringList AssignmentCalendarView::lines() const
{
    // Read back from the labels, so this is what is on screen.
    return textsOf(m_rows);
}

void AssignmentCalendarView::refill()
{
    QStringList lines;
    // The clock is read anew at each refill. With offset -1 the start is that of last week; if the
    // calendar yields no start, the lines stay empty and all labels go.
    const std::optional<QDateTime> thisWeek = m_calendar.startOfWeek(m_now());
    const std::optional<QDateTime> start = thisWeek ? m_calendar.addingWeeks(*thisWeek, m_weekOffset) : std::nullopt;
    if (start) {
        for (const kelvast::tasks::AgendaDay& day : m_board.agenda(*start, 7, m_calendar)) {
            QString line = kelvast::GermanFormat::weekdayDayMonth(day.date, m_calendar.timeZone());
            QStringList titles;
            for (const kelvast::tasks::AgendaDay::Event& event : day.events)
                titles.append(event.assignment.title);
            // A day without events shows its date alone; with the titles A and B the line ends in
            // ": A, B".
            if (!titles.isEmpty())
                line += QStringLiteral(": ") + titles.join(QStringLiteral(", "));
            lines.append(line);
        }
    }
    fillLines(this, m_column, m_rows, lines);
}

CalendarNavigator::CalendarNavigator(int weekOffset, QWidget* parent) : QWidget(parent), m_weekOffset(weekOffset)
{
    setObjectName(QStringLiteral("CalendarNavigator"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_earlier = new PageBarButton(QStringLiteral("‹"), this);
    m_earlier->setAccessibleName(QStringLiteral("Vorige Woche"));
    m_today = new PageBarButton(QStringLiteral("Diese Woche"), this);
    m_later = new PageBarButton(QStringLiteral("›"), this);
    m_later->setAccessibleName(QStringLiteral("Nächste Woche"));
    row->addWidget(m_earlier);
    row->addWidget(m_today);
    row->addWidget(m_later);
    // The offset is read at the moment of the click: at 2 the buttons ask for 1, 0 and 3.
    connect(m_earlier, &QAbstractButton::clicked, this, [this] { emit weekOffsetRequested(m_weekOffset - 1); });
    connect(m_today, &QAbstractButton::clicked, this, [this] { emit weekOffsetRequested(0); });
    connect(m_later, &QAbstractButton::clicked, this, [this] { emit weekOffsetRequested(m_weekOffset + 1); });
}

void CalendarNavigator::setWeekOffset(int offset)
{
    // No signal and no repaint: the buttons look the same in every week.
    m_weekOffset = offset;
}

} // namespace quorvel
