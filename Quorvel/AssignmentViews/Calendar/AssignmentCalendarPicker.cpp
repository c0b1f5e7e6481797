/*
 * Draws one month as a grid of day buttons under a header and reports a clicked day through a
 * callback. A single moment, m_month, decides the picture: refresh derives the title, the weekday
 * names and the marks of the days from it, and setMonth, setClock, setSelected and the first
 * showEvent all end in a refresh. A click goes through choose to the setter and leaves the
 * selection untouched, so the new mark appears once the caller answers with setSelected. The cells
 * read the fade opacity from the view while they paint, so every step of the fade has to ask them
 * to repaint.
 */
#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarPicker.h"

#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace detail_assignmentcalendarpicker {

constexpr int cellHeight = 40;
constexpr double cellRadius = 8;
constexpr double todayBorder = 1.5;
// Shared by the cells and the grid columns, so the grid can shrink well below the 40 pixel size
// hint: seven columns and six gaps need 7 * 10 + 6 * 4 = 94 pixels.
constexpr int columnMinimum = 10;
constexpr int gridSpacing = 4;

/// A secondary button whose label is a symbol (the month arrows).
class MonthStepButton : public SecondaryButton {
public:
    // The base class gets an empty label because the face shows a symbol, so the title has to
    // reach screen readers and the tooltip separately.
    MonthStepButton(const QString& symbol, const QString& title, QWidget* parent)
        : SecondaryButton(QString(), parent), m_symbol(symbol)
    {
        setAccessibleName(title);
        setToolTip(title);
    }
    QSize sizeHint() const override { return {44, 34}; }

protected:
    void paintFace(QPainter& painter, const QRectF& rect, const ButtonLook& look) override
    {
        // The base face goes first; painted afterwards, its background could cover the symbol.
        SecondaryButton::paintFace(painter, rect, look);
        Symbols::paintAt(painter, rect.center(), 13, m_symbol, look.label);
    }

private:
    QString m_symbol;
};

} // namespace detail_assignmentcalendarpicker

using namespace detail_assignmentcalendarpicker;

// ---- MonthDayCell -------------------------------------------------------------

MonthDayCell::MonthDayCell(MonthCalendarView* calendar, QWidget* parent) : QAbstractButton(parent), m_calendar(calendar)
{
    // Qt ignores setChecked on a button that is not checkable, so without this the selection set
    // in setDay would not reach the checked state.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(columnMinimum);
}

void MonthDayCell::setDay(const kelvast::tasks::MonthGrid::Day& day, int number, bool selected, bool today, bool past,
                          const QString& accessibleName)
{
    m_day = day;
    m_number = number;
    m_selected = selected;
    m_today = today;
    m_past = past;
    setText(QString::number(number));
    setChecked(selected);
    setAccessibleName(accessibleName);
    update();
}

QColor MonthDayCell::textColour() const
{
    // The order of the tests ranks the marks: selection beats everything, and lying outside the
    // month beats being past. Yesterday's cell is therefore faint, not muted, when it belongs to a
    // neighbouring month.
    if (m_selected)
        return Palette::paper();
    if (!m_day.isInMonth)
        return Palette::inkFaint();
    if (m_past)
        return Palette::inkMuted();
    return Palette::ink();
}

QColor MonthDayCell::fillColour() const
{
    if (m_selected)
        return Palette::ink();
    // Days of neighbouring months get a clear fill, which paintEvent skips by its alpha test, so
    // they show a number without a tile.
    return m_day.isInMonth ? Palette::paper() : Palette::clear();
}

QColor MonthDayCell::borderColour() const
{
    return m_today && !m_selected ? Palette::accent() : Palette::clear();
}

QFont MonthDayCell::numberFont() const
{
    return Font::figures(15, m_selected || m_today ? Font::Weight::semibold : Font::Weight::regular);
}

QSize MonthDayCell::sizeHint() const
{
    return {cellHeight, cellHeight};
}

QSize MonthDayCell::minimumSizeHint() const
{
    return {columnMinimum, cellHeight};
}

void MonthDayCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing so that the tile, border, number and focus ring fade together. A cell
    // without a calendar paints at full opacity.
    painter.setOpacity(m_calendar ? m_calendar->gridOpacity() : 1.0);
    const QRectF tile = rect();
    const QColor fill = fillColour();
    if (fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(roundedShape(tile, cellRadius));
    }
    const QColor border = borderColour();
    if (border.alpha() > 0)
        strokeInside(painter, tile, cellRadius, border, todayBorder);
    painter.setPen(textColour());
    painter.setFont(numberFont());
    painter.drawText(tile, Qt::AlignCenter, text());
    if (hasFocus()) {
        QColor ring = Palette::accent();
        ring.setAlphaF(0.5f);
        strokeInside(painter, tile.adjusted(-0.5, -0.5, 0.5, 0.5), cellRadius, ring, 1);
    }
}

// ---- MonthCalendarView --------------------------------------------------------

MonthCalendarView::MonthCalendarView(std::optional<QDateTime> selected, int hour, Setter set, QWidget* parent)
    : QWidget(parent), m_selected(std::move(selected)), m_hour(hour), m_set(std::move(set))
{
    setObjectName(QStringLiteral("MonthCalendarView"));
    // The month starts at the current moment until the view comes on screen.
    m_month = now();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    m_title = makeLabel(QString(), Font::text(17, 600.0), Palette::ink(), this);
    m_title->setObjectName(QStringLiteral("monthTitle"));
    header->addWidget(m_title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    m_previous = new MonthStepButton(QStringLiteral("chevron.left"), QStringLiteral("Voriger Monat"), this);
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    m_next = new MonthStepButton(QStringLiteral("chevron.right"), QStringLiteral("Nächster Monat"), this);
    m_next->setObjectName(QStringLiteral("nextMonth"));
    m_today = new LinkButton(QStringLiteral("Heute"), false, this);
    m_today->setObjectName(QStringLiteral("thisMonth"));
    header->addWidget(m_previous, 0, Qt::AlignVCenter);
    header->addWidget(m_next, 0, Qt::AlignVCenter);
    header->addWidget(m_today, 0, Qt::AlignVCenter);
    column->addLayout(header);
    connect(m_previous, &QAbstractButton::clicked, this, &MonthCalendarView::showPrevious);
    connect(m_next, &QAbstractButton::clicked, this, &MonthCalendarView::showNext);
    connect(m_today, &QAbstractButton::clicked, this, &MonthCalendarView::showToday);

    auto* days = new QGridLayout;
    days->setContentsMargins(0, 0, 0, 0);
    days->setHorizontalSpacing(gridSpacing);
    days->setVerticalSpacing(gridSpacing);
    for (int c = 0; c < 7; ++c) {
        days->setColumnStretch(c, 1);
        days->setColumnMinimumWidth(c, columnMinimum);
        auto* name = makeLabel(QString(), Font::text(11, Font::Weight::semibold), Palette::inkMuted(), this);
        name->setAlignment(Qt::AlignCenter);
        name->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        hideFromAccessibility(name);
        days->addWidget(name, 0, c);
        m_weekdays.append(name);
    }
    // Row 0 holds the weekday names, so day cells start in row 1: index 9 lands in row 1 + 9 / 7 =
    // 2, column 9 % 7 = 2. The click handler captures the index and not a date, which keeps the
    // connection valid when the cell is refilled for another month.
    for (int i = 0; i < dayCount; ++i) {
        auto* cell = new MonthDayCell(this, this);
        days->addWidget(cell, 1 + i / 7, i % 7);
        connect(cell, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        m_cells.append(cell);
    }
    column->addLayout(days);

    m_monthMotion.setStartValue(0.0);
    m_monthMotion.setEndValue(1.0);
    connect(&m_monthMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // The fade starts at 0.35 rather than 0, so the numbers stay readable during a month
        // change; halfway through, the opacity is 0.35 + 0.65 * 0.5 = 0.675.
        m_opacity = 0.35 + 0.65 * value.toDouble();
        for (MonthDayCell* cell : std::as_const(m_cells))
            cell->update();
    });
    connect(&m_monthMotion, &QVariantAnimation::finished, this, [this] {
        // Sets the resting value outright, so the grid ends fully opaque whatever value the curve
        // delivered last.
        m_opacity = 1;
        for (MonthDayCell* cell : std::as_const(m_cells))
            cell->update();
    });
    refresh();
}

QDateTime MonthCalendarView::now() const
{
    return m_now ? m_now() : QDateTime::currentDateTime();
}

kelvast::Calendar MonthCalendarView::calendar() const
{
    return m_calendar ? *m_calendar : kelvast::Calendar::system();
}

void MonthCalendarView::setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar)
{
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    // The members above must be set first, because now() reads m_now. The explicit this-> is
    // needed as well: the parameter of the same name hides the method and has already been moved
    // from.
    m_month = m_selected.value_or(this->now());
    refresh();
}

kelvast::tasks::MonthGrid MonthCalendarView::grid() const
{
    return kelvast::tasks::MonthGrid(m_month, calendar());
}

bool MonthCalendarView::offersToday() const
{
    return !calendar().isSameMonth(m_month, now());
}

QDateTime MonthCalendarView::chosenDate(const QDateTime& day, const std::optional<QDateTime>& selected, int hour,
                                        const kelvast::Calendar& calendar)
{
    std::optional<kelvast::Calendar::Components> parts;
    if (selected)
        parts = calendar.components(*selected);
    // Hour and minute come from the same source. With a selection at 14:30 and hour 9, a clicked
    // day becomes 14:30:00; without a selection, or if its parts cannot be read, it becomes
    // 9:00:00.
    const int chosenHour = parts ? parts->hour : hour;
    const int chosenMinute = parts ? parts->minute : 0;
    return calendar.settingTime(day, chosenHour, chosenMinute, 0).value_or(day);
}

void MonthCalendarView::setSelected(const std::optional<QDateTime>& selected)
{
    // Compared before the member is overwritten. Handing back the same date only refreshes the
    // marks, so someone who has paged to another month is not pulled back to the selection.
    const bool differs = selected != m_selected;
    m_selected = selected;
    if (selected && differs) {
        setMonth(*selected);
        return;
    }
    refresh();
}

void MonthCalendarView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The starting month is chosen on the first show only; hiding and showing the view again keeps
    // the month the user had paged to.
    if (m_appeared)
        return;
    m_appeared = true;
    m_month = m_selected.value_or(now());
    refresh();
}

void MonthCalendarView::setMonth(const QDateTime& month)
{
    const kelvast::Calendar shown = calendar();
    // Two moments in the same month count as no move, so the marks are refreshed without a fade
    // and m_lastAnimationMs keeps its earlier value.
    const bool moves = !shown.isSameMonth(month, m_month);
    m_month = month;
    if (moves) {
        if (ReduceMotion::isOn()) {
            m_lastAnimationMs = 0;
            // Stopping an animation midway does not emit finished, so the opacity has to be
            // restored by hand or the grid would stay partly faded.
            m_monthMotion.stop();
            m_opacity = 1;
        } else {
            // The new weeks fade in with the quick spring.
            const Curve curve{Motion::quick.durationMs(), Motion::quick.curve()};
            m_lastAnimationMs = curve.durationMs;
            Motion::run(m_monthMotion, curve);
        }
    }
    refresh();
}

void MonthCalendarView::showPrevious()
{
    setMonth(grid().previous);
}

void MonthCalendarView::showNext()
{
    setMonth(grid().next);
}

void MonthCalendarView::showToday()
{
    setMonth(now());
}

void MonthCalendarView::choose(int index)
{
    // Derived from the same m_month that refresh used to fill the cells, so the index leads to the
    // day shown there. An index outside the grid or an empty setter makes the click do nothing.
    const kelvast::tasks::MonthGrid shown = grid();
    if (index < 0 || index >= shown.days.size() || !m_set)
        return;
    m_set(chosenDate(shown.days.at(index).date, m_selected, m_hour, calendar()));
}

void MonthCalendarView::refresh()
{
    const kelvast::Calendar cal = calendar();
    const kelvast::tasks::MonthGrid shown(m_month, cal);
    m_title->setText(shown.title);
    m_title->setAccessibleName(shown.title);
    m_today->setVisible(offersToday());
    for (int c = 0; c < m_weekdays.size() && c < shown.weekdays.size(); ++c)
        m_weekdays.at(c)->setText(shown.weekdays.at(c));
    // Read once for the whole loop, so all cells agree on today even if midnight passes while they
    // are being filled.
    const QDateTime current = now();
    const std::optional<QDateTime> todayStart = cal.startOfDay(current);
    const QTimeZone zone = cal.timeZone();
    for (int i = 0; i < m_cells.size() && i < shown.days.size(); ++i) {
        const kelvast::tasks::MonthGrid::Day& day = shown.days.at(i);
        const std::optional<kelvast::Calendar::Components> parts = cal.components(day.date);
        const bool selected = m_selected && cal.isSameDay(*m_selected, day.date);
        const bool today = cal.isSameDay(day.date, current);
        // Compared with the start of today, not with the current time: at 15:00, a cell dated
        // today at 00:00 lies before now but must not count as past.
        const bool past = todayStart && day.date < *todayStart;
        m_cells.at(i)->setDay(day, parts ? parts->day : 0, selected, today, past,
                              GermanDate::weekdayDayMonth(day.date, zone));
    }
}

} // namespace quorvel
