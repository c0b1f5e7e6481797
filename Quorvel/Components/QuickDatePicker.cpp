#include "Quorvel/Components/QuickDatePicker.h"

#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/QuickChip.h"
#include "core/GermanFormat.h"

#include <QCalendarWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::Calendar;
using kelvast::QuickDate::Option;

QuickDatePicker::QuickDatePicker(std::optional<QDateTime> date, int hour, bool allowsNone, bool includesTime,
                                 Adjust adjust, Setter set, QWidget* parent)
    : QWidget(parent), m_date(std::move(date)), m_hour(hour), m_allowsNone(allowsNone), m_includesTime(includesTime),
      m_adjust(std::move(adjust)), m_set(std::move(set))
{
    setObjectName(QStringLiteral("QuickDatePicker"));
    new FlowLayout(this, 6);
    rebuild();
}

void QuickDatePicker::setDate(const std::optional<QDateTime>& date)
{
    m_date = date;
    rebuild();
}

void QuickDatePicker::setClock(std::function<QDateTime()> now, std::optional<Calendar> calendar)
{
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    rebuild();
}

Calendar QuickDatePicker::calendar() const
{
    return m_calendar ? *m_calendar : Calendar::system();
}

QDateTime QuickDatePicker::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

QList<Option> QuickDatePicker::options() const
{
    return kelvast::QuickDate::options(now(), m_hour, calendar());
}

void QuickDatePicker::report(const std::optional<QDateTime>& date)
{
    if (m_set)
        m_set(date);
}

void QuickDatePicker::rebuild()
{
    auto* flow = static_cast<FlowLayout*>(layout());
    for (QuickChip* chip : std::as_const(m_optionChips))
        delete chip;
    m_optionChips.clear();
    delete m_noneChip;
    m_noneChip = nullptr;
    delete m_customChip;
    m_customChip = nullptr;

    const Calendar cal = calendar();
    const QList<Option> all = options();
    const auto matching = kelvast::QuickDate::selected(m_date, all, cal);
    for (const Option& option : all) {
        const bool selected = matching && *matching == option;
        auto* chip = new QuickChip(option.label, selected, true, this);
        chip->setObjectName(QStringLiteral("chip:") + option.label);
        chip->setAccessibleDescription(selected ? QStringLiteral("ausgewählt") : QString());
        connect(chip, &QAbstractButton::clicked, this, [this, option] { choose(option); });
        flow->addWidget(chip);
        m_optionChips.append(chip);
    }
    if (m_allowsNone) {
        m_noneChip = new QuickChip(QStringLiteral("Ohne"), !m_date.has_value(), true, this);
        m_noneChip->setObjectName(QStringLiteral("chip:Ohne"));
        m_noneChip->setAccessibleDescription(m_date ? QString() : QStringLiteral("ausgewählt"));
        connect(m_noneChip, &QAbstractButton::clicked, this, [this] { report(std::nullopt); });
        flow->addWidget(m_noneChip);
    }
    const bool custom = m_date.has_value() && !matching;
    QString title = QStringLiteral("Datum …");
    if (custom)
        title = m_includesTime ? kelvast::GermanFormat::weekdayTime(*m_date, cal.timeZone())
                               : GermanDate::weekdayDayMonth(*m_date, cal.timeZone());
    m_customChip = new QuickChip(title, custom, true, this);
    m_customChip->setObjectName(QStringLiteral("chip:custom"));
    connect(m_customChip, &QAbstractButton::clicked, this, &QuickDatePicker::openCustom);
    flow->addWidget(m_customChip);
    if (isVisible()) {
        for (QuickChip* chip : std::as_const(m_optionChips))
            chip->show();
        if (m_noneChip)
            m_noneChip->show();
        m_customChip->show();
    }
}

void QuickDatePicker::choose(const Option& option)
{
    if (m_adjust) {
        report(m_adjust(option.date));
        return;
    }
    if (m_includesTime && m_date) {
        // The day of the option at the time of the current value.
        const Calendar cal = calendar();
        const QTime time = m_date->toTimeZone(cal.timeZone()).time();
        const auto kept =
            cal.settingTime(option.date, time.isValid() ? time.hour() : m_hour, time.isValid() ? time.minute() : 0, 0);
        report(kept ? *kept : option.date);
        return;
    }
    report(option.date);
}

void QuickDatePicker::openCustom()
{
    const QList<Option> all = options();
    m_custom = m_date ? *m_date : (all.isEmpty() ? now() : all.first().date);
    const Calendar cal = calendar();
    const QDateTime shown = m_custom->toTimeZone(cal.timeZone());

    if (m_popover)
        m_popover->finish();
    m_popover = new Popover(m_customChip);
    auto* inner = new QWidget(m_popover);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    m_calendarWidget = new QCalendarWidget(inner);
    m_calendarWidget->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_calendarWidget->setAccessibleName(QStringLiteral("Termin"));
    m_calendarWidget->setSelectedDate(shown.date());
    column->addWidget(m_calendarWidget, 0, Qt::AlignRight);
    m_timeEdit = nullptr;
    if (m_includesTime) {
        m_timeEdit = new QTimeEdit(shown.time(), inner);
        m_timeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
        m_timeEdit->setAccessibleName(QStringLiteral("Uhrzeit"));
        column->addWidget(m_timeEdit, 0, Qt::AlignRight);
    }
    auto* apply = new PrimaryButton(QStringLiteral("Übernehmen"), inner);
    apply->setObjectName(QStringLiteral("apply"));
    connect(apply, &QAbstractButton::clicked, this, &QuickDatePicker::applyCustom);
    // "Übernehmen" is the default action: Return anywhere in the popover
    // (the calendar reports its own Return as an activation).
    m_popover->setDefaultAction([this] { applyCustom(); });
    column->addWidget(apply, 0, Qt::AlignRight);
    m_popover->contentLayout()->addWidget(inner);
    auto keep = [this] {
        // The calendar is bound to the chosen day (and time).
        if (!m_calendarWidget)
            return;
        const Calendar cal = calendar();
        const QDate day = m_calendarWidget->selectedDate();
        const QTime time = m_timeEdit ? m_timeEdit->time() : m_custom->toTimeZone(cal.timeZone()).time();
        if (const auto chosen = cal.date(day.year(), day.month(), day.day(), time.hour(), time.minute(), 0))
            m_custom = *chosen;
    };
    connect(m_calendarWidget, &QCalendarWidget::selectionChanged, this, keep);
    // Taken after the calendar's own key handling is over, since the value
    // reported may rebuild the chips and with them this popover.
    connect(m_calendarWidget, &QCalendarWidget::activated, this, [this, keep] {
        keep();
        QMetaObject::invokeMethod(this, &QuickDatePicker::applyCustom, Qt::QueuedConnection);
    });
    if (m_timeEdit)
        connect(m_timeEdit, &QTimeEdit::timeChanged, this, keep);
    connect(m_popover, &Popover::closed, this, [this] {
        m_calendarWidget = nullptr;
        m_timeEdit = nullptr;
    });
    m_popover->present();
}

void QuickDatePicker::applyCustom()
{
    if (!isPicking() || !m_custom)
        return;
    const QDateTime chosen = *m_custom;
    m_popover->finish();
    report(chosen);
}

} // namespace quorvel
