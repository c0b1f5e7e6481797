/*
 * Turns a pair of optional bounds into a row of chips and turns taps back into new bounds.
 * rebuild() works out the presets from the clock and calendar, marks the chip that fits the held
 * bounds and hands the list to the row. A tap or the picker's apply() ends in report(), which
 * calls the setter and leaves the held bounds alone, so the selection moves when the caller
 * answers with setRange(). The picker keeps its two days in m_start and m_end, apart from the held
 * bounds, until apply() turns them into whole days.
 */
#include "Quorvel/CollectionCreate/CapturedRangeChips.h"

#include "Quorvel/CollectionCreate/ChipRow.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/QuickChip.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::Calendar;

namespace detail_capturedrangechips {

const QString anyTitle = QStringLiteral("egal");
// Also the text that rangeLabel() gives when both bounds are open. The last chip wears it as long
// as no custom range is set.
const QString customTitle = QStringLiteral("Zeitraum …");

/// The start of the wall day `day` in `calendar`; absent when it cannot be formed.
std::optional<QDateTime> dayStart(const Calendar& calendar, const QDate& day)
{
    // An invalid QDate gives 0 for year, month and day, so it is turned away before those numbers
    // reach the calendar.
    if (!day.isValid())
        return std::nullopt;
    return calendar.date(day.year(), day.month(), day.day());
}

/// The wall day of an instant in `calendar`.
QDate wallDay(const Calendar& calendar, const QDateTime& date)
{
    // The same instant can fall on different days in different zones, so the day comes from the
    // calendar's parts and not from the QDateTime's own date.
    const auto parts = calendar.components(date);
    return parts ? QDate(parts->year, parts->month, parts->day) : QDate();
}

/// The last second of the day of `day` (the next day's start minus one second).
std::optional<QDateTime> lastSecond(const Calendar& calendar, const QDateTime& day)
{
    const auto start = calendar.startOfDay(day);
    if (!start)
        return std::nullopt;
    // Goes by a calendar day rather than by 86400 seconds, so the result is right on a day of 23
    // or 25 hours. For 3 October it steps to 4 October 00:00:00 and returns 3 October 23:59:59.
    const auto next = calendar.addingDays(*start, 1);
    if (!next)
        return std::nullopt;
    return next->addSecs(-1);
}

} // namespace detail_capturedrangechips

using namespace detail_capturedrangechips;

QList<CapturedRangeChips::Option> CapturedRangeChips::Option::presets(const QDateTime& now, const Calendar& calendar)
{
    // The presets count back from the start of today, not from the moment itself. That keeps their
    // bounds the same all day, which matches() needs, as it compares exact instants.
    const std::optional<QDateTime> today = calendar.startOfDay(now);
    const auto back = [&](int days) -> std::optional<QDateTime> {
        // With now on 15 October at 10:00, back(7) gives 8 October 00:00.
        return today ? calendar.addingDays(*today, -days) : std::nullopt;
    };
    const auto parts = calendar.components(now);
    std::optional<QDateTime> thisYear;
    std::optional<QDateTime> lastYear;
    if (parts) {
        thisYear = calendar.date(parts->year, 1, 1);
        lastYear = calendar.date(parts->year - 1, 1, 1);
    }
    std::optional<QDateTime> lastYearEnd;
    // One second before this year starts. For a now in March 2025, "letztes Jahr" runs from 1
    // January 2024 00:00:00 to 31 December 2024 23:59:59; the other presets have no upper bound.
    if (thisYear)
        lastYearEnd = thisYear->addSecs(-1);
    return {
        {QStringLiteral("letzte 7 Tage"), back(7), std::nullopt},
        {QStringLiteral("letzte 30 Tage"), back(30), std::nullopt},
        {QStringLiteral("dieses Jahr"), thisYear, std::nullopt},
        {QStringLiteral("letztes Jahr"), lastYear, lastYearEnd},
    };
}

// No clock is set yet, so both picker days start at the system's current time; setClock() resets
// them. The first rebuild() needs m_row, which the initialiser list has made by then.
CapturedRangeChips::CapturedRangeChips(std::optional<QDateTime> from, std::optional<QDateTime> to, Setter set,
                                       QWidget* parent)
    : QWidget(parent), m_from(std::move(from)), m_to(std::move(to)), m_set(std::move(set)),
      m_start(QDateTime::currentDateTimeUtc()), m_end(m_start), m_row(new ChipRow(QString(), this))
{
    setObjectName(QStringLiteral("CapturedRangeChips"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_row);
    rebuild();
}

// The way a reported range comes back and becomes the selected chip. It doesn't call the setter,
// so a caller may use it from inside the setter without a loop.
void CapturedRangeChips::setRange(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    m_from = from;
    m_to = to;
    rebuild();
}

void CapturedRangeChips::setClock(std::function<QDateTime()> now, std::optional<Calendar> calendar)
{
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    // Both picker days restart from the new clock, so call this before the picker is opened. The
    // bounds held for the chips stay as they are.
    m_start = this->now();
    m_end = m_start;
    rebuild();
}

Calendar CapturedRangeChips::calendar() const
{
    return m_calendar ? *m_calendar : Calendar::system();
}

QDateTime CapturedRangeChips::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

QList<CapturedRangeChips::Option> CapturedRangeChips::options() const
{
    return Option::presets(now(), calendar());
}

bool CapturedRangeChips::matches(const Option& option) const
{
    // Exact to the instant: a bound one second off a preset's leaves that preset unselected, and
    // the range is shown on the last chip instead.
    return option.from == m_from && option.to == m_to;
}

QString CapturedRangeChips::rangeLabel() const
{
    const QTimeZone zone = calendar().timeZone();
    if (m_from && m_to)
        return GermanDate::weekdayDayMonth(*m_from, zone) + QStringLiteral("–")
            + GermanDate::weekdayDayMonth(*m_to, zone);
    if (m_to)
        return QStringLiteral("bis ") + GermanDate::weekdayDayMonth(*m_to, zone);
    if (m_from)
        return QStringLiteral("ab ") + GermanDate::weekdayDayMonth(*m_from, zone);
    return customTitle;
}

QuickChip* CapturedRangeChips::customChip() const
{
    // Relies on rebuild() appending the custom chip last. Asking the row for its chips also makes
    // those not made yet.
    const QList<QuickChip*> chips = m_row->chips();
    return chips.isEmpty() ? nullptr : chips.last();
}

void CapturedRangeChips::showEvent(QShowEvent* event)
{
    // The ranges of the moment: a day may have passed since the last showing.
    rebuild();
    QWidget::showEvent(event);
}

void CapturedRangeChips::rebuild()
{
    const QList<Option> all = options();
    std::optional<Option> selected;
    // The first match wins, so at most one preset is selected.
    for (const Option& option : all)
        if (matches(option)) {
            selected = option;
            break;
        }
    const bool open = !m_from && !m_to;
    QList<ChipRow::Chip> chips;
    chips.append({anyTitle, open, [this] { clear(); }});
    // The tap holds a copy of the option, so it reports the bounds worked out at this rebuild.
    for (const Option& option : all)
        chips.append({option.label, selected == option, [this, option] { choose(option); }});
    // Bounds that are neither both open nor equal to a preset belong to the custom chip, which
    // then shows them in words. Being last, a change of its title leaves the widgets before it in
    // place.
    const bool custom = !open && !selected;
    chips.append({custom ? rangeLabel() : customTitle, custom, [this] { openPicker(); }});
    m_row->setChips(chips);
}

void CapturedRangeChips::report(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    if (m_set)
        m_set(from, to);
}

void CapturedRangeChips::clear()
{
    report(std::nullopt, std::nullopt);
}

void CapturedRangeChips::choose(const Option& option)
{
    report(option.from, option.to);
}

bool CapturedRangeChips::isPicking() const
{
    return m_popover && m_popover->isVisible();
}

void CapturedRangeChips::openPicker()
{
    const QDateTime current = now();
    // A missing bound borrows the other one, and the current moment stands in when both are
    // missing. With "bis 5. Okt." alone, both calendars open on 5 October.
    m_start = m_from ? *m_from : (m_to ? *m_to : current);
    m_end = m_to ? *m_to : (m_from ? *m_from : current);
    const Calendar cal = calendar();

    // Closes a picker that is still open before m_popover is pointed at the new one.
    if (m_popover)
        m_popover->finish();
    QuickChip* anchor = customChip();
    m_popover = new Popover(anchor ? static_cast<QWidget*>(anchor) : this);
    m_popover->setObjectName(QStringLiteral("rangePopover"));
    auto* inner = new QWidget(m_popover);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* calendars = new QHBoxLayout();
    calendars->setSpacing(14);
    const auto makeCalendar = [&](const QString& name, const QDateTime& day) {
        auto* box = new QVBoxLayout();
        box->setSpacing(6);
        auto* caption = new QLabel(name, inner);
        caption->setTextFormat(Qt::PlainText);
        auto* widget = new QCalendarWidget(inner);
        widget->setObjectName(name);
        widget->setLocale(QLocale(QLocale::German, QLocale::Germany));
        widget->setAccessibleName(name);
        widget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        widget->setSelectedDate(wallDay(cal, day));
        box->addWidget(caption);
        box->addWidget(widget);
        calendars->addLayout(box);
        return widget;
    };
    m_fromCalendar = makeCalendar(QStringLiteral("Von"), m_start);
    m_toCalendar = makeCalendar(QStringLiteral("Bis"), m_end);
    // Runs before the signals are connected, so if this moves "Bis" forward, m_end keeps its
    // earlier value. apply() covers that by taking the later of the two days.
    m_toCalendar->setMinimumDate(m_fromCalendar->selectedDate());
    column->addLayout(calendars);
    auto* apply = new PrimaryButton(QStringLiteral("Übernehmen"), inner);
    apply->setObjectName(QStringLiteral("apply"));
    connect(apply, &QAbstractButton::clicked, this, &CapturedRangeChips::apply);
    column->addWidget(apply, 0, Qt::AlignRight);
    // "Übernehmen" is the default action: Return anywhere in the popover
    // (a calendar reports its own Return as an activation).
    m_popover->setDefaultAction([this] { this->apply(); });
    m_popover->contentLayout()->addWidget(inner);

    // Connected after the starting dates are set, so m_start and m_end change only once a
    // selection changes. A day the calendar can't form leaves the earlier value.
    connect(m_fromCalendar, &QCalendarWidget::selectionChanged, this, [this] {
        if (!m_fromCalendar || !m_toCalendar)
            return;
        if (const auto day = dayStart(calendar(), m_fromCalendar->selectedDate()))
            m_start = *day;
        // "Bis" starts on or after "Von"; moving "Von" past it moves "Bis".
        m_toCalendar->setMinimumDate(m_fromCalendar->selectedDate());
    });
    connect(m_toCalendar, &QCalendarWidget::selectionChanged, this, [this] {
        if (!m_toCalendar)
            return;
        if (const auto day = dayStart(calendar(), m_toCalendar->selectedDate()))
            m_end = *day;
    });
    // Queued, so that apply() closes the popover after the calendar has finished handling the key
    // or click that activated it.
    for (QCalendarWidget* widget : {m_fromCalendar.data(), m_toCalendar.data()})
        connect(widget, &QCalendarWidget::activated, this,
                [this] { QMetaObject::invokeMethod(this, &CapturedRangeChips::apply, Qt::QueuedConnection); });
    m_popover->present();
}

void CapturedRangeChips::apply()
{
    const Calendar cal = calendar();
    const auto startDay = cal.startOfDay(m_start);
    const auto endDay = cal.startOfDay(m_end);
    // Compares day starts, so the time of day has no say. With m_start on 5 October and m_end on 3
    // October, the range becomes 5 October 00:00:00 to 23:59:59.
    const QDateTime later = (startDay && endDay && *endDay >= *startDay) ? m_end : m_start;
    const std::optional<QDateTime> from = startDay;
    const std::optional<QDateTime> to = lastSecond(cal, later);
    // The popover closes before the setter runs, since the setter may change the chips and the
    // popover is anchored to one of them. Both bounds are worked out by then.
    if (m_popover)
        m_popover->finish();
    report(from, to);
}

} // namespace quorvel
