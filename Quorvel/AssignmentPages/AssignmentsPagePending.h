#pragma once

// Neutral stand-ins for the views of the assignments page that are not built
// yet: the filter bar, the list and calendar modes, the week navigator and
// the open shot requests. Each takes what its view will take from the page
// and shows only what it can tell from that: the list its assignments'
// titles and statuses, the calendar the due and post dates of the shown
// week; the filter bar and the shot requests show nothing.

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

/// The filter bar: bound to the page's filter, `mine` and project, over the
/// scope board. Shows nothing yet; it takes the width it is given.
class AssignmentFilterBar : public QWidget {
    Q_OBJECT
public:
    explicit AssignmentFilterBar(AppModel* model, QWidget* parent = nullptr);
    void setState(const kelvast::tasks::AssignmentFilter& filter, bool mine, const std::optional<QUuid>& project,
                  const kelvast::tasks::AssignmentBoard& scopeBoard);
    const kelvast::tasks::AssignmentFilter& filter() const { return m_filter; }
    bool mine() const { return m_mine; }
    const std::optional<QUuid>& project() const { return m_project; }
    const kelvast::tasks::AssignmentBoard& scopeBoard() const { return m_board; }

signals:
    void filterRequested(const kelvast::tasks::AssignmentFilter& filter);
    void mineRequested(bool mine);
    void projectRequested(const std::optional<QUuid>& project);

private:
    AppModel* m_model;
    kelvast::tasks::AssignmentFilter m_filter;
    bool m_mine = false;
    std::optional<QUuid> m_project;
    kelvast::tasks::AssignmentBoard m_board;
};

/// The table mode: the shown board and the grouping. One line per
/// assignment in board order, its title and status.
class AssignmentListView : public QWidget {
    Q_OBJECT
public:
    AssignmentListView(AppModel* model, kelvast::tasks::AssignmentBoard board,
                       kelvast::tasks::AssignmentGrouping grouping, QWidget* parent = nullptr);
    const kelvast::tasks::AssignmentBoard& board() const { return m_board; }
    void setBoard(const kelvast::tasks::AssignmentBoard& board);
    kelvast::tasks::AssignmentGrouping grouping() const { return m_grouping; }
    void setGrouping(kelvast::tasks::AssignmentGrouping grouping);
    /// The lines shown, in order.
    QStringList lines() const;

private:
    void refill();
    AppModel* m_model;
    kelvast::tasks::AssignmentBoard m_board;
    kelvast::tasks::AssignmentGrouping m_grouping;
    QVBoxLayout* m_column = nullptr;
    QList<QLabel*> m_rows;
};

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

/// The open shot requests below the assignments, over the scope board.
/// Shows nothing yet.
class OpenShotRequests : public QWidget {
    Q_OBJECT
public:
    explicit OpenShotRequests(AppModel* model, QWidget* parent = nullptr);
    const kelvast::tasks::AssignmentBoard& board() const { return m_board; }
    void setBoard(const kelvast::tasks::AssignmentBoard& board);

private:
    AppModel* m_model;
    kelvast::tasks::AssignmentBoard m_board;
};

} // namespace quorvel
