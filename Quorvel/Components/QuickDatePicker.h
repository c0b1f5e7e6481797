#pragma once

// A due date or post date in one click: chips for the quick dates of the
// moment ("Heute", "Morgen", "Fr", "Nächste Woche"), optionally "Ohne", and
// a last chip that opens a month calendar (with the time of day when the
// value has one) in a popover. The picker holds no date of its own: it shows
// the value it is given and reports a new one through `set`.

#include "Quorvel/Design/Popover.h"
#include "core/Calendar.h"
#include "core/QuickDate.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCalendarWidget;
class QTimeEdit;

namespace quorvel {

class QuickChip;

class QuickDatePicker : public QWidget {
    Q_OBJECT
public:
    using Setter = std::function<void(std::optional<QDateTime>)>;
    using Adjust = std::function<QDateTime(const QDateTime&)>;

    QuickDatePicker(std::optional<QDateTime> date, int hour, bool allowsNone, bool includesTime, Adjust adjust,
                    Setter set, QWidget* parent = nullptr);

    /// The caller's current value (shown as selection).
    void setDate(const std::optional<QDateTime>& date);
    const std::optional<QDateTime>& date() const { return m_date; }
    /// The clock and the calendar (with its time zone); default: now and the
    /// system calendar.
    void setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar = std::nullopt);

    /// The quick dates of the moment.
    QList<kelvast::QuickDate::Option> options() const;
    QList<QuickChip*> optionChips() const { return m_optionChips; }
    /// "Ohne"; null without `allowsNone`.
    QuickChip* noneChip() const { return m_noneChip; }
    QuickChip* customChip() const { return m_customChip; }

    bool isPicking() const { return m_popover && m_popover->isVisible(); }
    Popover* popover() const { return m_popover; }
    QCalendarWidget* calendarWidget() const { return m_calendarWidget; }
    /// The time of day in the popover; null unless the value has a time.
    QTimeEdit* timeEdit() const { return m_timeEdit; }
    /// The day (and time) being chosen in the calendar.
    const std::optional<QDateTime>& custom() const { return m_custom; }

    /// Chooses the option with that label (as its chip does).
    void choose(const kelvast::QuickDate::Option& option);
    void openCustom();
    /// "Übernehmen" in the open popover.
    void applyCustom();

private:
    void rebuild();
    kelvast::Calendar calendar() const;
    QDateTime now() const;
    void report(const std::optional<QDateTime>& date);
    std::optional<QDateTime> m_date;
    int m_hour;
    bool m_allowsNone;
    bool m_includesTime;
    Adjust m_adjust;
    Setter m_set;
    std::function<QDateTime()> m_now;
    std::optional<kelvast::Calendar> m_calendar;
    std::optional<QDateTime> m_custom;
    QList<QuickChip*> m_optionChips;
    QuickChip* m_noneChip = nullptr;
    QuickChip* m_customChip = nullptr;
    QPointer<Popover> m_popover;
    QCalendarWidget* m_calendarWidget = nullptr;
    QTimeEdit* m_timeEdit = nullptr;
};

} // namespace quorvel
