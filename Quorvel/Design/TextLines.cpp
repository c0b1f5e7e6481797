/*
 * Breaks a text into a bounded number of lines and paints them in a widget. `ClampedText` stores
 * no lines: height queries and painting each run `clampedLines` again with the same text, font and
 * limit, so the height reserved for a width fits the lines drawn at it. The setters return early
 * on an equal value.
 */
#include "Quorvel/Design/TextLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

QStringList clampedLines(const QString& source, const QFont& font, int width, int maximumLines)
{
    QStringList shown;
    if (source.isEmpty() || width <= 0 || maximumLines <= 0)
        return shown;
    QString text = source;
    // `QTextLayout` breaks at the line separator, not at '\n'. One character replaces one, so the
    // layout's positions still index `text`.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With a limit of 2 and ample width, "a\nb\nc" gives "a" and "b c": breaks left in the
        // last line become spaces, and "…" appears only when the joined text is wider than
        // `width`.
        if (shown.size() == maximumLines - 1) {
            // The last line takes the rest of the text, cut at its end.
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const bool more = line.textStart() + line.textLength() < text.size();
            shown.append(more ? QFontMetricsF(font).elidedText(rest.trimmed(), Qt::ElideRight, width) : rest.trimmed());
            break;
        }
        shown.append(text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator).trimmed());
    }
    layout.endLayout();
    return shown;
}

ClampedText::ClampedText(const QString& text, const QFont& font, const QColor& colour, int lineLimit, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_colour(colour), m_lineLimit(lineLimit)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_text);
}

void ClampedText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(m_text);
    // A new text can change the line count, so the layout has to ask for the height again; a new
    // colour only repaints.
    updateGeometry();
    update();
}

void ClampedText::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

QStringList ClampedText::lines(int width) const
{
    return clampedLines(m_text, m_font, width, m_lineLimit);
}

int ClampedText::lineHeight() const
{
    return int(std::ceil(QFontMetricsF(m_font).lineSpacing()));
}

// Counts at least one line, so an empty text or a width of 0 still reserves one.
int ClampedText::heightForWidth(int width) const
{
    const qsizetype count = m_text.isEmpty() ? 1 : std::max<qsizetype>(1, lines(width).size());
    return int(count) * lineHeight();
}

QSize ClampedText::sizeHint() const
{
    const int width = int(std::ceil(QFontMetricsF(m_font).horizontalAdvance(m_text))) + 1;
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const
{
    return {0, lineHeight()};
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_font);
    painter.setPen(m_colour);
    const QFontMetricsF metrics(m_font);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // `drawText` takes the baseline, hence the start one ascent down.
    double y = metrics.ascent();
    for (const QString& line : lines(width())) {
        const double x = rightToLeft ? width() - metrics.horizontalAdvance(line) : 0;
        painter.drawText(QPointF(x, y), line);
        y += lineHeight();
    }
}

} // namespace quorvel
