/*
 * Turns a user's choice into a callback or signal through three inputs: date range chips with a
 * two-calendar popover, text suggestion chips, and a large line edit with a painted underline. The
 * range picker keeps the caller's range and rebuilds its chips whenever range, clock or calendar
 * is set. A click on a chip only reports through the setter; the stored range changes when the
 * caller comes back through setRange(). The text field reports typing by signal and Return by
 * callback.
 */
#include "Quorvel/StepperSheet/RangeInputs.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/FlowLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/QuickChip.h"
#include "core/QuickDate.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::Calendar;

QuickRangePicker::QuickRangePicker(std::optional<QDateTime> start, std::optional<QDateTime> end, Setter set,
                                   QWidget* parent)
    : QWidget(parent), m_start(std::move(start)), m_end(std::move(end)), m_set(std::move(set))
{
    // The layout must exist before rebuild(), which fetches it with layout() and casts it to
    // FlowLayout unchecked.
    new FlowLayout(this, 8);
    rebuild();
}

void QuickRangePicker::setRange(std::optional<QDateTime> start, std::optional<QDateTime> end)
{
    m_start = std::move(start);
    m_end = std::move(end);
    rebuild();
}

void QuickRangePicker::setClock(std::function<QDateTime()> now, std::optional<Calendar> calendar)
{
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    rebuild();
}

Calendar QuickRangePicker::calendar() const
{
    return m_calendar ? *m_calendar : Calendar::system();
}

// Follows the order in which rebuild() fills the flow: presets, open, custom. Before the first
// rebuild() the last two entries are null, which its delete loop tolerates because deleting null
// does nothing.
QList<QuickChip*> QuickRangePicker::chips() const
{
    QList<QuickChip*> all = m_presetChips;
    all.append(m_openChip);
    all.append(m_customChip);
    return all;
}

void QuickRangePicker::rebuild()
{
    auto* flow = static_cast<FlowLayout*>(layout());
    for (QuickChip* chip : chips())
        delete chip;
    m_presetChips.clear();
    const Calendar cal = calendar();
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTimeUtc();
    const auto options = kelvast::QuickDate::ranges(now, cal);
    const auto matching = kelvast::QuickDate::selected(m_start, m_end, options, cal);
    for (const auto& option : options) {
        auto* chip = new QuickChip(option.label, matching && *matching == option, true, this);
        chip->setAccessibleDescription(chip->isSelected() ? QStringLiteral("ausgewählt") : QString());
        connect(chip, &QAbstractButton::clicked, this, [this, option] {
            if (m_set)
                m_set(option.start, option.end);
        });
        flow->addWidget(chip);
        m_presetChips.append(chip);
    }
    m_openChip = new QuickChip(QStringLiteral("Noch offen"), !m_start.has_value(), true, this);
    connect(m_openChip, &QAbstractButton::clicked, this, [this] {
        if (m_set)
            m_set(std::nullopt, std::nullopt);
    });
    flow->addWidget(m_openChip);
    // A start that matches no preset marks the custom chip and puts the range in its title. A
    // missing end is read as the start, so the label then gets the same value twice.
    const bool custom = m_start.has_value() && !matching;
    const QString title =
        custom ? kelvast::QuickDate::rangeLabel(*m_start, m_end.value_or(*m_start), cal) : QStringLiteral("Zeitraum …");
    m_customChip = new QuickChip(title, custom, true, this);
    connect(m_customChip, &QAbstractButton::clicked, this, &QuickRangePicker::openCustom);
    flow->addWidget(m_customChip);
    // Chips created under a picker already on screen need their own show(); before that they
    // appear together with the picker.
    if (isVisible())
        for (QuickChip* chip : chips())
            chip->show();
}

// Builds a new popover on each call and preselects the current range. Without a start it proposes
// the first preset's start, or now if there are no presets; without an end both calendars get the
// same day.
void QuickRangePicker::openCustom()
{
    const Calendar cal = calendar();
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTimeUtc();
    const auto options = kelvast::QuickDate::ranges(now, cal);
    const QDateTime from = m_start ? *m_start : (options.isEmpty() ? now : options.first().start);
    const QDateTime to = m_end ? *m_end : from;
    // The calendars show days as the picker's calendar sees them.
    const QTimeZone zone = cal.timeZone();
    const QDate fromDay = from.toTimeZone(zone).date();
    const QDate toDay = to.toTimeZone(zone).date();

    if (m_popover)
        m_popover->finish();
    m_popover = new Popover(m_customChip);
    auto* column = m_popover->contentLayout();
    column->setSpacing(10);
    auto* inner = new QWidget(m_popover);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(14, 14, 14, 14);
    innerColumn->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    m_fromCalendar = new QCalendarWidget(inner);
    m_fromCalendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_fromCalendar->setAccessibleName(QStringLiteral("Von"));
    m_fromCalendar->setSelectedDate(fromDay);
    m_toCalendar = new QCalendarWidget(inner);
    m_toCalendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_toCalendar->setAccessibleName(QStringLiteral("Bis"));
    // The minimum keeps the second calendar from ending before the first. QCalendarWidget lifts a
    // selection below a new minimum, so with 10 to 12 chosen, picking 15 on the left moves the
    // right one to 15.
    m_toCalendar->setMinimumDate(fromDay);
    m_toCalendar->setSelectedDate(toDay < fromDay ? fromDay : toDay);
    connect(m_fromCalendar, &QCalendarWidget::selectionChanged, this,
            [this] { m_toCalendar->setMinimumDate(m_fromCalendar->selectedDate()); });
    row->addWidget(m_fromCalendar, 0, Qt::AlignTop);
    row->addWidget(m_toCalendar, 0, Qt::AlignTop);
    innerColumn->addLayout(row);
    auto* apply = new PrimaryButton(QStringLiteral("Übernehmen"), inner);
    apply->setShortcut(QKeySequence(Qt::Key_Return));
    connect(apply, &QAbstractButton::clicked, this, &QuickRangePicker::applyCustom);
    innerColumn->addWidget(apply, 0, Qt::AlignRight);
    column->addWidget(inner);
    // The calendars live inside the popover, so the plain pointers are dropped when it closes.
    // applyCustom() treats null as nothing to apply.
    connect(m_popover, &Popover::closed, this, [this] {
        m_fromCalendar = nullptr;
        m_toCalendar = nullptr;
    });
    m_popover->present();
}

// Reports the chosen range as the starts of its first and last day, so a single day gives two
// equal values. The dates are read before finish(), since closing clears the calendar pointers.
void QuickRangePicker::applyCustom()
{
    if (!m_popover || !m_fromCalendar || !m_toCalendar)
        return;
    const Calendar cal = calendar();
    const QTimeZone zone = cal.timeZone();
    const QDate fromDay = m_fromCalendar->selectedDate();
    const QDate toDay = std::max(fromDay, m_toCalendar->selectedDate());
    // Noon names the day without hitting a midnight that a clock change skips in some zones;
    // startOfDay() then finds the day's beginning. If it finds none for either day, the setter is
    // not called.
    const auto start = cal.startOfDay(QDateTime(fromDay, QTime(12, 0), zone));
    const auto end = cal.startOfDay(QDateTime(toDay, QTime(12, 0), zone));
    m_popover->finish();
    if (m_set && start && end)
        m_set(*start, *end);
}

SuggestionChips::SuggestionChips(QStringList items, std::optional<QString> selected,
                                 std::function<void(const QString&)> pick, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_pick(std::move(pick))
{
    auto* flow = new FlowLayout(this, 8);
    for (const QString& item : m_items) {
        auto* chip = new QuickChip(item, selected && *selected == item, true, this);
        connect(chip, &QAbstractButton::clicked, this, [this, item] {
            if (m_pick)
                m_pick(item);
        });
        flow->addWidget(chip);
    }
    setSelected(selected);
}

// Compares by chip text, so equal items are marked together and a value that is not among the
// items clears every mark.
void SuggestionChips::setSelected(const std::optional<QString>& selected)
{
    for (QuickChip* chip : chips()) {
        chip->setSelected(selected && *selected == chip->text());
        chip->setAccessibleDescription(chip->isSelected() ? QStringLiteral("ausgewählt") : QString());
    }
}

QList<QuickChip*> SuggestionChips::chips() const
{
    return findChildren<QuickChip*>(QString(), Qt::FindDirectChildrenOnly);
}

BigTextField::BigTextField(const QString& prompt, const QString& text, double size, std::function<void()> onSubmit,
                           QWidget* parent)
    : QWidget(parent), m_field(new QLineEdit(text, this)), m_onSubmit(std::move(onSubmit))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 2);
    column->setSpacing(8);
    m_field->setPlaceholderText(prompt);
    m_field->setFrame(false);
    m_field->setFont(Font::text(size, 550.0));
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Text, Palette::ink());
    pal.setColor(QPalette::Base, Palette::clear());
    m_field->setPalette(pal);
    m_field->installEventFilter(this);
    column->addWidget(m_field);
    connect(m_field, &QLineEdit::textEdited, this, &BigTextField::textEdited);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_onSubmit)
            m_onSubmit();
    });
    m_focusTimer.setSingleShot(true);
    m_focusTimer.setInterval(250);
    connect(&m_focusTimer, &QTimer::timeout, this, [this] { m_field->setFocus(Qt::OtherFocusReason); });
}

QString BigTextField::text() const
{
    return m_field->text();
}

// QLineEdit::setText() moves the cursor to the end, so writing an unchanged text back while the
// user types in the middle would make it jump.
void BigTextField::setText(const QString& text)
{
    if (m_field->text() != text)
        m_field->setText(text);
}

QColor BigTextField::underlineColour() const
{
    return m_field->hasFocus() ? Palette::accent() : Palette::hairline();
}

// Each show starts the 250 ms wait anew; the field takes the focus when it ends.
void BigTextField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_focusTimer.start();
}

void BigTextField::hideEvent(QHideEvent* event)
{
    // A wait cut short still sets the focus.
    if (m_focusTimer.isActive()) {
        m_focusTimer.stop();
        m_field->setFocus(Qt::OtherFocusReason);
    }
    QWidget::hideEvent(event);
}

// The field receives the focus events, but this widget paints the underline and so must repaint
// too. update() only schedules that, so paintEvent() runs once hasFocus() has its new state.
bool BigTextField::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(object, event);
}

void BigTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 2, width(), 2), underlineColour());
}

} // namespace quorvel
