/*
 * Lays out and draws a row of step marks ending in a summit badge, either into a caller's canvas
 * or as a widget of its own. measures() feeds both idealSize() and paint(), which walk the trail
 * by the same rules: a column per mark, a connector before the second and later marks and one
 * before the summit. A change to a width, a gap or the bold title in one of them must be made in
 * the other, or the drawing no longer fits the size reported. The widget's screen, image and
 * text-list outputs go through paintInto(), so they agree.
 */
#include "KelvastWidgets/GlanceTrailView.h"

#include "KelvastWidgets/Palette.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvast {

namespace detail_glancetrailview {

// Weight changes the text's width, so measuring and drawing a title must pass the same `semibold`.
TextStyle titleStyle(bool semibold)
{
    TextStyle style;
    style.size = 11;
    style.weight = semibold ? QFont::DemiBold : QFont::Normal;
    return style;
}

QColor muted(const RenderingMode& mode)
{
    return mode.isFullColor() ? WidgetPalette::withOpacity(WidgetPalette::inkSoft(), 0.45) : mode.primaryAt(0.45);
}

QColor greyStroke(const RenderingMode& mode)
{
    return mode.isFullColor() ? WidgetPalette::stone() : mode.primaryAt(0.45);
}

QColor connectorColour(const RenderingMode& mode, bool reached)
{
    return reached ? mode.plain(WidgetPalette::safeGreen()) : greyStroke(mode);
}

// A ring stroked inside the edge of the circle in `square`.
void ring(QPainter& painter, const QRectF& square, double lineWidth, const QColor& colour)
{
    painter.setPen(QPen(colour, lineWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen strokes centred on its path. With a 14 px square and a 2 px line the inset is 1, the
    // ellipse is 12 px wide and its outer edge lands back on 14.
    const double inset = lineWidth / 2;
    painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
}

// Sets pen and brush itself because ring() leaves a coloured pen behind; neither helper restores
// the painter, which paint() does at the end.
void disc(QPainter& painter, const QRectF& square, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(square);
}

QRectF squareAt(const QPointF& centre, double side)
{
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

// Draws one step by its state. `isCurrent` matters for open marks alone; done and single marks
// look the same either way.
void mark(GlanceCanvas& canvas, const QPointF& centre, const Trail::Mark& mark, bool isCurrent,
          const GlanceTrailView::Measures& m)
{
    QPainter& painter = canvas.painter();
    const RenderingMode& mode = canvas.mode();
    const QRectF square = squareAt(centre, m.dot);
    switch (mark.state) {
    case Trail::MarkState::done:
        disc(painter, square, mode.accentContent(WidgetPalette::safeGreen()));
        break;
    case Trail::MarkState::open: {
        // Outside full colour the current mark keeps the muted tone, so the centre dot is what
        // tells it from other open marks.
        const QColor colour = isCurrent && mode.isFullColor() ? WidgetPalette::ink() : muted(mode);
        ring(painter, square, m.lineWidth, colour);
        if (isCurrent && m.centreDot > 0)
            disc(painter, squareAt(centre, m.centreDot), colour);
        break;
    }
    case Trail::MarkState::single:
        ring(painter, square, m.lineWidth, mode.isFullColor() ? WidgetPalette::singleRed() : muted(mode));
        break;
    }
}

// A reached summit is a filled disc with a filled flag. Otherwise a grey ring carries a green arc
// for the progress, under an outlined flag.
void summit(GlanceCanvas& canvas, const QPointF& centre, const Trail& trail, const GlanceTrailView::Measures& m)
{
    QPainter& painter = canvas.painter();
    const RenderingMode& mode = canvas.mode();
    const QRectF square = squareAt(centre, m.badge);
    const double flagSide = symbolSide(m.flag);
    const QRectF flagRect = squareAt(centre, flagSide);
    if (trail.isSummitReached()) {
        disc(painter, square, mode.accentContent(WidgetPalette::safeGreen()));
        canvas.symbol(flagRect, QStringLiteral("flag.fill"), mode.plain(WidgetPalette::paper()));
        return;
    }
    ring(painter, square, m.lineWidth, greyStroke(mode));
    // Clamped so the arc below spans at most one full turn.
    const double fill = std::clamp(trail.summitFill(), 0.0, 1.0);
    if (fill > 0) {
        QPen pen(mode.accentContent(WidgetPalette::safeGreen()), m.lineWidth);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The inset of ring() again, so the arc lies on the grey ring. drawArc takes sixteenths of
        // a degree: a fill of 0.25 gives a span of -1440, from 12 to 3 o'clock.
        const double inset = m.lineWidth / 2;
        // From 12 o'clock clockwise (Qt counts angles counter-clockwise).
        painter.drawArc(square.adjusted(inset, inset, -inset, -inset), 90 * 16, -int(std::lround(fill * 360 * 16)));
    }
    canvas.symbol(flagRect, QStringLiteral("flag"), muted(mode));
}

double titleWidth(const QString& title, bool semibold)
{
    return GlanceText::fit(title, titleStyle(semibold), 0, 1).size.width();
}

} // namespace detail_glancetrailview

using namespace detail_glancetrailview;

// The values are matched to the fields of Measures by position, so reordering the struct changes
// the drawing without a compile error.
GlanceTrailView::Measures GlanceTrailView::measures(Size size)
{
    if (size == Size::small)
        return {7, 11, 1.25, 1, 4.95, 4, 0};
    return {14, 18, 2.0, 2, 8.1, 10, 4.48};
}

// The body reads m_trail, since `trail` has been moved from, and sizeHint() needs m_trail and
// m_size to be set already.
GlanceTrailView::GlanceTrailView(GlanceTrail trail, Size size, RenderingMode mode, QWidget* parent)
    : QWidget(parent), m_trail(std::move(trail)), m_size(size), m_mode(std::move(mode))
{
    setAccessibleName(QStringLiteral("Weg"));
    setAccessibleDescription(m_trail.accessibilitySummary());
    resize(sizeHint());
}

QSizeF GlanceTrailView::idealSize(const GlanceTrail& trail, Size size)
{
    const Measures m = measures(size);
    const qsizetype count = trail.marks.size();
    // There are as many connectors as marks, the last one leading to the summit, but at least one.
    // Three marks give 3 * 7 + 3 * 4 + 11 = 44 px by 11 px.
    if (size == Size::small)
        return {count * m.dot + std::max<qsizetype>(count, 1) * m.connectorLength + m.badge, m.badge};
    double width = std::max<qsizetype>(count, 1) * m.connectorLength;
    const auto next = trail.next();
    // A column is as wide as its title or its dot, whichever is wider; the next step's title is
    // measured semibold because paint() writes it so.
    for (qsizetype i = 0; i < count; ++i)
        width += std::max(m.dot, titleWidth(trail.marks[i].title, next && *next == i));
    width += std::max(m.badge, titleWidth(trail.summit, true));
    // "Ag" has an ascender and a descender and stands for a title line. The 18 is the medium badge
    // and the 4 the gap below it, as in paint().
    const double lineHeight = GlanceText::fit(QStringLiteral("Ag"), titleStyle(false), 0, 1).size.height();
    return {width, 18 + 4 + lineHeight};
}

void GlanceTrailView::paint(GlanceCanvas& canvas, const QRectF& rect, const GlanceTrail& trail, Size size)
{
    const Measures m = measures(size);
    QPainter& painter = canvas.painter();
    // The helpers change pen and brush freely, so both ways out of this function must restore.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const RenderingMode& mode = canvas.mode();
    const qsizetype count = trail.marks.size();
    const auto next = trail.next();
    if (size == Size::small) {
        const double centreY = rect.top() + m.badge / 2;
        double x = rect.left();
        for (qsizetype i = 0; i <= count; ++i) {
            // A connector takes its colour from the mark before it, the last one from the summit
            // itself. Testing i > 0 first keeps the index from going below zero.
            const bool reached =
                i == count ? trail.isSummitReached() : i > 0 && trail.marks[i - 1].state == Trail::MarkState::done;
            // The second test gives a trail without marks its single connector.
            if (i > 0 || i == count) {
                painter.fillRect(QRectF(x, centreY - m.connector / 2, m.connectorLength, m.connector),
                                 connectorColour(mode, reached));
                x += m.connectorLength;
            }
            if (i == count)
                break;
            // The small form does not set off the current step, hence the fixed false.
            mark(canvas, QPointF(x + m.dot / 2, centreY), trail.marks[i], false, m);
            x += m.dot;
        }
        summit(canvas, QPointF(x + m.badge / 2, centreY), trail, m);
        painter.restore();
        return;
    }
    // Medium: columns for the marks and the summit, connectors sharing the
    // free width, never shorter than their least length.
    QList<double> columns;
    for (qsizetype i = 0; i < count; ++i)
        columns.append(std::max(m.dot, titleWidth(trail.marks[i].title, next && *next == i)));
    columns.append(std::max(m.badge, titleWidth(trail.summit, true)));
    double used = 0;
    for (double column : columns)
        used += column;
    // Counting one connector for an empty trail also avoids dividing by zero below.
    const qsizetype connectors = count == 0 ? 1 : count;
    // With 300 px of width, 210 used and 3 connectors, each gets 30. With 285 used the share is 5,
    // so the least length of 10 applies and the row runs past the right edge.
    const double length = std::max(m.connectorLength, (rect.width() - used) / double(connectors));
    const double bandCentre = rect.top() + 9;
    double x = rect.left();
    for (qsizetype i = 0; i <= count; ++i) {
        const bool isSummit = i == count;
        if (i > 0 || isSummit) {
            const bool reached =
                isSummit ? trail.isSummitReached() : trail.marks[i - 1].state == Trail::MarkState::done;
            // Top 8 and thickness 2 put the middle at 9, the same height as `bandCentre`.
            painter.fillRect(QRectF(x, rect.top() + 8, length, m.connector), connectorColour(mode, reached));
            x += length;
        }
        const double column = columns[i];
        const QPointF centre(x + column / 2, bandCentre);
        if (isSummit) {
            summit(canvas, centre, trail, m);
            const double width = titleWidth(trail.summit, true);
            canvas.text(QPointF(centre.x() - width / 2, rect.top() + 18 + 4), trail.summit, titleStyle(true),
                        trail.isSummitReached() ? WidgetPalette::accentInk() : WidgetPalette::inkSoft(), 0, 1);
        } else {
            // Must be the same test as for `columns`, or the title would be centred in a column
            // measured for another weight.
            const bool isCurrent = next && *next == i;
            mark(canvas, centre, trail.marks[i], isCurrent, m);
            const double width = titleWidth(trail.marks[i].title, isCurrent);
            canvas.text(QPointF(centre.x() - width / 2, rect.top() + 18 + 4), trail.marks[i].title,
                        titleStyle(isCurrent), WidgetPalette::inkSoft(), 0, 1);
        }
        x += column;
    }
    painter.restore();
}

QSize GlanceTrailView::sizeHint() const
{
    const QSizeF ideal = idealSize(m_trail, m_size);
    // Rounded up, as cutting off the fraction of a text width would leave the row too narrow.
    return {int(std::ceil(ideal.width())), int(std::ceil(ideal.height()))};
}

// Draws at the widget's current size, not its ideal one, and hands back the texts the canvas
// gathered on the way.
QList<DrawnText> GlanceTrailView::paintInto(QPainter& painter) const
{
    GlanceCanvas canvas(painter, m_mode);
    paint(canvas, QRectF(QPointF(), size()), m_trail, m_size);
    return canvas.texts();
}

QImage GlanceTrailView::render() const
{
    return paintPicture(size(), [this](QPainter& painter) { paintInto(painter); });
}

QList<DrawnText> GlanceTrailView::drawnTexts() const
{
    QList<DrawnText> texts;
    // The picture is thrown away; the painting runs for the texts, which the callback stores in
    // the local list by reference.
    paintPicture(size(), [&](QPainter& painter) { texts = paintInto(painter); });
    return texts;
}

void GlanceTrailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintInto(painter);
}

} // namespace kelvast
