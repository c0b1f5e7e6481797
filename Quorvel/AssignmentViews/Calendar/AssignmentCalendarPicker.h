#pragma once

// The inline month calendar of the assignment views: the month's title with
// buttons for the previous and the next month (and "Heute" while another
// month is shown), the weekday row Mo … So and six weeks of day buttons.
// Clicking a day hands the caller that day at the time of day of the
// current selection, or at `hour` while nothing is selected. The view owns
// only the month it shows; the caller owns the selection and gives it back
// through `setSelected`, which moves the grid to a newly chosen month.

#include "core/Calendar.h"
#include "tasks/MonthGrid.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;

namespace quorvel {

class LinkButton;
class SecondaryButton;

class MonthCalendarView;

/// One day of the grid: the day's number on its rounded tile.
class MonthDayCell : public QAbstractButton {
    Q_OBJECT
public:
    MonthDayCell(MonthCalendarView* calendar, QWidget* parent = nullptr);

    const kelvast::tasks::MonthGrid::Day& day() const { return m_day; }
    int dayNumber() const { return m_number; }
    bool isSelectedDay() const { return m_selected; }
    bool isToday() const { return m_today; }
    bool isPast() const { return m_past; }

    /// What the cell shows, by the marks' rules.
    QColor textColour() const;
    QColor fillColour() const;
    /// Clear unless the cell is today and not selected.
    QColor borderColour() const;
    QFont numberFont() const;

    void setDay(const kelvast::tasks::MonthGrid::Day& day, int number, bool selected, bool today, bool past,
                const QString& accessibleName);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    /// The checked state mirrors the selection; a click never flips it.
    void nextCheckState() override {}

private:
    MonthCalendarView* m_calendar;
    kelvast::tasks::MonthGrid::Day m_day;
    int m_number = 0;
    bool m_selected = false;
    bool m_today = false;
    bool m_past = false;
};

class MonthCalendarView : public QWidget {
    Q_OBJECT
public:
    using Setter = std::function<void(const QDateTime&)>;

    static constexpr int dayCount = 42;

    MonthCalendarView(std::optional<QDateTime> selected, int hour, Setter set, QWidget* parent = nullptr);

    /// The caller's choice. A new date moves the grid to its month; no
    /// value leaves the grid where it is.
    void setSelected(const std::optional<QDateTime>& selected);
    const std::optional<QDateTime>& selected() const { return m_selected; }
    int hour() const { return m_hour; }
    /// The clock and the calendar (with its time zone); default: now and the
    /// system calendar. The shown month starts again from the selection, or
    /// from now.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);

    /// A moment in the shown month.
    const QDateTime& month() const { return m_month; }
    /// The grid of the shown month, derived afresh.
    kelvast::tasks::MonthGrid grid() const;
    /// Whether "Heute" is offered: the shown month is not the current one.
    bool offersToday() const;

    /// The date a click on `day` hands out: the day at the selected hour and
    /// minute (else `hour`:00), second 0, as the calendar places that wall
    /// time on that day; the day itself when no time can be formed.
    static QDateTime chosenDate(const QDateTime& day, const std::optional<QDateTime>& selected, int hour,
                                const kelvast::Calendar& calendar);

    // The header's actions.
    void showPrevious();
    void showNext();
    void showToday();
    /// A click on the day cell at `index` (0 … 41).
    void choose(int index);

    // The parts, for tests.
    QLabel* titleLabel() const { return m_title; }
    SecondaryButton* previousButton() const { return m_previous; }
    SecondaryButton* nextButton() const { return m_next; }
    LinkButton* todayButton() const { return m_today; }
    QList<QLabel*> weekdayLabels() const { return m_weekdays; }
    QList<MonthDayCell*> dayCells() const { return m_cells; }
    /// Duration of the last month change's animation; 0 when none ran.
    int lastMonthAnimationMs() const { return m_lastAnimationMs; }
    /// How far the grid has faded in after a month change (1 at rest).
    double gridOpacity() const { return m_opacity; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setMonth(const QDateTime& month);
    void refresh();
    QDateTime now() const;
    kelvast::Calendar calendar() const;

    std::optional<QDateTime> m_selected;
    int m_hour;
    Setter m_set;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;
    QDateTime m_month;
    bool m_appeared = false;
    int m_lastAnimationMs = 0;
    double m_opacity = 1;
    QVariantAnimation m_monthMotion;

    QLabel* m_title = nullptr;
    SecondaryButton* m_previous = nullptr;
    SecondaryButton* m_next = nullptr;
    LinkButton* m_today = nullptr;
    QList<QLabel*> m_weekdays;
    QList<MonthDayCell*> m_cells;
};

} // namespace quorvel
