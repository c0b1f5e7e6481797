#pragma once

// A date-and-time field on the clock of a chosen time zone (a brand's zone),
// whatever the computer's own zone is. The field shows the day, hour and
// minute that a clock in that zone shows for the instant, and a wall time
// typed or stepped into it goes back through the same calendar: a wall time
// inside the hour skipped when clocks go forward becomes the first valid
// moment after it (02:30 gives 03:00), a repeated hour its first
// occurrence. The field holds only the instant it is given and reports a
// new one through `edited`; it never reports a value it was handed.
//
// Inside, a QDateTimeEdit counts in UTC, which has no gaps and no repeats,
// so it works as a plain wall clock; only this class converts.

#include "core/Calendar.h"

#include <QDateTime>
#include <QWidget>

class QDateTimeEdit;

namespace quorvel {

class ZonedDateTimeEdit : public QWidget {
    Q_OBJECT
public:
    explicit ZonedDateTimeEdit(const kelvast::Calendar& calendar, QWidget* parent = nullptr);

    const kelvast::Calendar& calendar() const { return m_calendar; }
    /// Shows the instant it holds on the new zone's clock.
    void setCalendar(const kelvast::Calendar& calendar);

    /// The instant shown; invalid before the first one.
    const QDateTime& instant() const { return m_instant; }
    /// Shows an instant. While the user edits, a wall time in the field that
    /// already stands for this instant (02:30 typed for 03:00) stays as
    /// typed; it is tidied when editing ends.
    void setInstant(const QDateTime& instant);

    /// The wall clock the field uses: the instant's day, hour and minute in
    /// the calendar's zone, as a date-time in UTC. Invalid when the calendar
    /// cannot place the instant.
    static QDateTime wallTime(const QDateTime& instant, const kelvast::Calendar& calendar);
    /// The instant of a wall clock value (its date, hour and minute) in the
    /// calendar's zone, by the calendar's gap and repeat rules.
    static std::optional<QDateTime> instantOf(const QDateTime& wall, const kelvast::Calendar& calendar);

    /// The inner field (for focus, accessibility and tests).
    QDateTimeEdit* field() const { return m_field; }

signals:
    /// The user picked a new instant.
    void edited(const QDateTime& instant);

private:
    void show(const QDateTime& instant);

    kelvast::Calendar m_calendar;
    QDateTime m_instant;
    QDateTimeEdit* m_field;
    bool m_filling = false;
};

} // namespace quorvel
