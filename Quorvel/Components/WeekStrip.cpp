/*
 * Shows a row of day columns starting today, with the entries of each day as chips, and separately
 * a file-list row that fits its detail text to the free width. The strip keeps only the entries
 * and an optional clock; its column widgets are thrown away and made anew whenever the entries,
 * the clock or the strip's visibility change. A day's chips are found by comparing day starts, so
 * both sides of that comparison go through the same calendar. The file row keeps its full detail
 * text and derives the shown text from it at each resize.
 */
#include "Quorvel/Components/WeekStrip.h"

#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

WeekChip::WeekChip(WeekEntry entry, QWidget* parent) : QWidget(parent), m_entry(std::move(entry))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(1);
    auto* title = makeLabel(m_entry.title, Font::text(11, Font::Weight::semibold), Palette::ink(), this);
    title->setWordWrap(true);
    // A wrapped title gets at most two lines of height; the tooltip falls back to the title so
    // that a longer one can still be read.
    title->setMaximumHeight(int(std::ceil(QFontMetricsF(title->font()).lineSpacing() * 2)));
    column->addWidget(title);
    const QString time = GermanDate::time(m_entry.date);
    column->addWidget(makeLabel(time, Font::text(10), Palette::inkMuted(), this));
    setToolTip(m_entry.help.value_or(m_entry.title));
    setAccessibleName(m_entry.title + QStringLiteral(", ") + time);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (isButton())
        setCursor(Qt::PointingHandCursor);
}

void WeekChip::activate()
{
    if (m_entry.open)
        m_entry.open();
}

void WeekChip::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the chip does nothing, so a click can be called off by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
}

void WeekChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_entry.style == WeekEntry::Style::done ? Palette::rule() : Palette::paper());
    painter.drawPath(roundedShape(r, 8));
    if (m_entry.style == WeekEntry::Style::draft) {
        QPen pen(Palette::withOpacity(Palette::inkMuted(), 0.6), 1);
        pen.setDashPattern({3, 3});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The one-pixel outline is centred on its path, so the path moves in by half a pixel to
        // stay inside the widget; the radius shrinks alike, from 8 to 7.5, to keep the corners
        // parallel to the fill.
        painter.drawPath(roundedShape(r.adjusted(0.5, 0.5, -0.5, -0.5), 7.5));
    }
}

namespace detail_weekstrip {
class DayColumn : public QWidget {
public:
    DayColumn(bool isToday, QWidget* parent) : QWidget(parent), m_today(isToday)
    {
        // Keeps a day without entries visible as a column.
        setMinimumHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool isToday() const { return m_today; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_today ? Palette::accentTint() : Palette::well());
        painter.drawPath(roundedShape(QRectF(rect()), 12));
    }

private:
    bool m_today;
};
} // namespace detail_weekstrip

// The layout is created in the initialiser list because rebuild() adds its columns to it.
WeekStrip::WeekStrip(QList<WeekEntry> entries, QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    rebuild();
}

void WeekStrip::setEntries(QList<WeekEntry> entries)
{
    m_entries = std::move(entries);
    rebuild();
}

// Replaces both parts together: leaving out the calendar returns to the system one, and an empty
// `now` to the current time.
void WeekStrip::setClock(std::function<QDateTime()> now, std::optional<kelvast::Calendar> calendar)
{
    m_now = std::move(now);
    m_calendar = std::move(calendar);
    rebuild();
}

kelvast::Calendar WeekStrip::calendar() const
{
    return m_calendar ? *m_calendar : kelvast::Calendar::system();
}

// Steps from the start of today through the calendar instead of adding 24 hours. An offset the
// calendar gives no day for is left out, so the list can be shorter than seven; without a start of
// today it is empty.
QList<QDateTime> WeekStrip::days() const
{
    const auto cal = calendar();
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTimeUtc();
    QList<QDateTime> result;
    const auto start = cal.startOfDay(now);
    if (!start)
        return result;
    for (int offset = 0; offset < 7; ++offset)
        if (const auto day = cal.addingDays(*start, offset))
            result.append(*day);
    return result;
}

// `day` must be a day start as returned by days(), since it is compared for equality: passing
// 14:00 of a day whose start is 00:00 finds nothing. The stable sort leaves entries with the same
// date in the order they were given.
QList<WeekEntry> WeekStrip::entriesOn(const QDateTime& day) const
{
    const auto cal = calendar();
    QList<WeekEntry> result;
    for (const WeekEntry& entry : m_entries) {
        const auto start = cal.startOfDay(entry.date);
        if (start && *start == day)
            result.append(entry);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const WeekEntry& a, const WeekEntry& b) { return a.date < b.date; });
    return result;
}

// A strip built before midnight and shown after it would otherwise still begin with yesterday.
void WeekStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    rebuild();
}

void WeekStrip::rebuild()
{
    // Deleting a column also deletes its heading and chips and takes it out of the row, so
    // pointers from an earlier columns() call end here.
    for (QWidget* column : m_columns)
        delete column;
    m_columns.clear();
    const QList<QDateTime> shownDays = days();
    for (int i = 0; i < shownDays.size(); ++i) {
        const bool today = i == 0;
        auto* column = new detail_weekstrip::DayColumn(today, this);
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(8, 8, 8, 8);
        stack->setSpacing(6);
        auto* heading = makeLabel(GermanDate::weekdayDay(shownDays[i]),
                                  Font::text(13, today ? Font::Weight::semibold : Font::Weight::medium),
                                  today ? Palette::inkStrong() : Palette::inkMuted(), column);
        stack->addWidget(heading);
        for (const WeekEntry& entry : entriesOn(shownDays[i]))
            stack->addWidget(new WeekChip(entry, column));
        stack->addStretch();
        m_row->addWidget(column, 1);
        m_columns.append(column);
        // Widgets added to a parent already on screen start hidden; in a hidden strip they appear
        // together with it.
        if (isVisible())
            column->show();
    }
    // Lays the new columns out now, so their geometry is valid when rebuild() returns.
    m_row->activate();
}

FileRow::FileRow(const QString& name, std::optional<QString> kind, const QString& detail, bool isMessage,
                 QWidget* parent)
    : QWidget(parent), m_detailText(detail), m_isMessage(isMessage)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 7, 0, 7);
    row->setSpacing(12);
    m_name = makeLabel(name, Font::text(13, Font::Weight::medium), Palette::ink(), this);
    row->addWidget(m_name, 0, Qt::AlignTop);
    if (kind) {
        m_kind = makeLabel(*kind, Font::text(12), Palette::inkMuted(), this);
        row->addWidget(m_kind, 0, Qt::AlignTop);
    }
    row->addSpacing(16);
    row->addStretch(0);
    m_detail = makeLabel(detail, Font::text(12), Palette::inkMuted(), this);
    m_detail->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The label's text must not influence its width, because elide() chooses the text from that
    // width.
    m_detail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_detail->setMinimumWidth(40);
    row->addWidget(m_detail, 1, Qt::AlignTop);
    elide();
}

QString FileRow::shownDetail() const
{
    return m_detail->text();
}

void FileRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elide();
}

// Always starts from the full text, so widening the row brings back words cut earlier. A message
// fills its first line word by word and elides the remainder on the second: if "Datei konnte" fits
// but "Datei konnte nicht" does not, the second line begins with "nicht".
void FileRow::elide()
{
    const QFontMetricsF metrics(m_detail->font());
    const double width = std::max(1, m_detail->width());
    if (!m_isMessage) {
        // One line, cut at the start so the end of a long value stays visible.
        m_detail->setText(metrics.elidedText(m_detailText, Qt::ElideLeft, width));
        return;
    }
    // Up to two lines, cut at the end.
    QString first;
    const QStringList words = m_detailText.split(QLatin1Char(' '));
    int i = 0;
    for (; i < words.size(); ++i) {
        const QString candidate = first.isEmpty() ? words[i] : first + QLatin1Char(' ') + words[i];
        // The first word is taken even when it is too wide, so the first line is not left blank.
        if (metrics.horizontalAdvance(candidate) > width && !first.isEmpty())
            break;
        first = candidate;
    }
    if (i >= words.size()) {
        m_detail->setText(first);
        return;
    }
    const QString rest = words.mid(i).join(QLatin1Char(' '));
    m_detail->setText(first + QLatin1Char('\n') + metrics.elidedText(rest, Qt::ElideRight, width));
}

void FileRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
}

} // namespace quorvel
