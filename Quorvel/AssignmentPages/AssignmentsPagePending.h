#pragma once

// Neutral stand-ins for the views of the assignments page that are not built
// yet: the calendar mode and the week navigator. Each takes what its view
// will take from the page and shows only what it can tell from that: the
// calendar the due and post dates of the shown week.

#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentFilter.h"

#include "core/Calendar.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class AppModel;
class PageBarButton;

/// The week mode: the shown board and the page's week offset. One line per
/// day of the shown week, with the due and post dates on it.
class AssignmentCalendarView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    AssignmentCalendarView(AppModel* model, kelvast::tasks::AssignmentBoard board, int weekOffset,
                           QWidget* parent = nullptr, Clock now = {},
                           std::optional<kelvast::Calendar> calendar = std::nullopt);
    const kelvast::tasks::AssignmentBoard& board() const { return m_board; }
    void setBoard(const kelvast::tasks::AssignmentBoard& board);
    int weekOffset() const { return m_weekOffset; }
    void setWeekOffset(int offset);
    QStringList lines() const;

signals:
    void weekOffsetRequested(int offset);

private:
    void refill();
    AppModel* m_model;
    kelvast::tasks::AssignmentBoard m_board;
    int m_weekOffset;
    Clock m_now;
    kelvast::Calendar m_calendar;
    QVBoxLayout* m_column = nullptr;
    QList<QLabel*> m_rows;
};

/// The week navigator of the page bar: a week back, this week, a week on.
class CalendarNavigator : public QWidget {
    Q_OBJECT
public:
    explicit CalendarNavigator(int weekOffset, QWidget* parent = nullptr);
    int weekOffset() const { return m_weekOffset; }
    void setWeekOffset(int offset);
    PageBarButton* earlierButton() const { return m_earlier; }
    PageBarButton* todayButton() const { return m_today; }
    PageBarButton* laterButton() const { return m_later; }

signals:
    void weekOffsetRequested(int offset);

private:
    int m_weekOffset;
    PageBarButton* m_earlier = nullptr;
    PageBarButton* m_today = nullptr;
    PageBarButton* m_later = nullptr;
};

} // namespace quorvel
