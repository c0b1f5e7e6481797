#pragma once

// The capture date range of a collection recipe in chips: "egal", four
// ranges of the moment ("letzte 7 Tage", "letzte 30 Tage", "dieses Jahr",
// "letztes Jahr") and a chip that opens two calendars ("Von", "Bis") in a
// popover for a range of whole days. The chips hold no range of their own:
// they show the bounds they are given and report new ones through `set`.
// Which range chip is selected follows the current day, so the ranges are
// worked out again from "now" whenever the chips are shown or given bounds.

#include "Quorvel/Design/Popover.h"
#include "core/Calendar.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class ChipRow;
class QuickChip;

class CapturedRangeChips : public QWidget {
    Q_OBJECT
public:
    /// One preset range; equal when label and both bounds are equal.
    struct Option {
        QString label;
        std::optional<QDateTime> from;
        std::optional<QDateTime> to;
        bool operator==(const Option&) const = default;

        /// The four ranges of the day of `now` in `calendar`, in chip order.
        /// Day steps are calendar days (a day across a clock change is 23
        /// or 25 hours long); a bound that cannot be formed stays open.
        static QList<Option> presets(const QDateTime& now, const kelvast::Calendar& calendar);
    };
    using Setter = std::function<void(std::optional<QDateTime> from, std::optional<QDateTime> to)>;

    CapturedRangeChips(std::optional<QDateTime> from, std::optional<QDateTime> to, Setter set,
                       QWidget* parent = nullptr);

    /// The caller's current bounds.
    void setRange(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to);
    const std::optional<QDateTime>& from() const { return m_from; }
    const std::optional<QDateTime>& to() const { return m_to; }
    /// The clock and the calendar (with its time zone); default: now and the
    /// system calendar.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);

    QList<Option> options() const;
    /// Both bounds equal the option's (two open bounds are equal).
    bool matches(const Option& option) const;
    /// The bounds in words: "Zeitraum …", "bis Fr., 3. Okt.", "ab …" or
    /// "Fr., 3. Okt.–So., 5. Okt.".
    QString rangeLabel() const;

    ChipRow* row() const { return m_row; }
    QuickChip* customChip() const;

    void clear();
    void choose(const Option& option);
    /// Opens the popover on the bounds' days (today when both are open).
    void openPicker();
    /// "Übernehmen": whole days from the start of the "Von" day to the last
    /// second of the later of both days.
    void apply();

    bool isPicking() const;
    Popover* popover() const { return m_popover; }
    QCalendarWidget* fromCalendar() const { return m_fromCalendar; }
    QCalendarWidget* toCalendar() const { return m_toCalendar; }
    /// The days chosen in the two calendars.
    const QDateTime& start() const { return m_start; }
    const QDateTime& end() const { return m_end; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    kelvast::Calendar calendar() const;
    QDateTime now() const;
    void report(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to);
    std::optional<QDateTime> m_from;
    std::optional<QDateTime> m_to;
    Setter m_set;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;
    QDateTime m_start;
    QDateTime m_end;
    ChipRow* m_row;
    QPointer<Popover> m_popover;
    QPointer<QCalendarWidget> m_fromCalendar;
    QPointer<QCalendarWidget> m_toCalendar;
};

} // namespace quorvel
