/*
 * Draws the small shared parts of a widget: a tinted mark, an upper-case line with an optional
 * symbol, a progress capsule, a quiet hint and the tile for a missing or too new snapshot. Each
 * call measures with GlanceText::fit, draws through the GlanceCanvas it is given and resolves
 * colours by that canvas's rendering mode. QuietHint and GlanceUnavailable stack these parts,
 * placing the next text by the heights measured or returned.
 */
#include "KelvastWidgets/GlanceBlocks.h"

#include "KelvastWidgets/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kelvast {

QString GlanceMark::assetName() const
{
    // The bound is exclusive: the default size 30 takes the small drawing, 32 the other.
    return size < 32 ? QStringLiteral("MorvaneMarkSmall") : QStringLiteral("MorvaneMark");
}

QColor GlanceMark::tint() const
{
    switch (safety) {
    case GlanceSafety::single:
        return WidgetPalette::singleRed();
    case GlanceSafety::unknown:
        return WidgetPalette::accentInk();
    case GlanceSafety::nothing:
        return WidgetPalette::stone();
    case GlanceSafety::safe:
        break;
    }
    return WidgetPalette::safeGreen();
}

QSizeF GlanceMark::frameSize() const
{
    return {size, size * 0.89};
}

void GlanceMark::paint(GlanceCanvas& canvas, const QPointF& topLeft) const
{
    // In accented mode the accent colour replaces the tint and keeps just its opacity, so the
    // safety states no longer differ by hue there.
    canvas.artwork(QRectF(topLeft, frameSize()), assetName(), canvas.mode().accentContent(tint()));
}

TextStyle GlanceEyebrow::style()
{
    TextStyle style;
    style.size = 11;
    style.weight = QFont::DemiBold;
    style.spacing = 0.4;
    style.upperCase = true;
    return style;
}

QSizeF GlanceEyebrow::size() const
{
    // Width 0 asks for one unbroken line, so this is the natural size, which may exceed the space
    // paint gets. At text size 11 a symbol adds 13.2 + 5 = 18.2 pixels in front.
    const GlanceText::Fitted fitted = GlanceText::fit(text, style(), 0, 1);
    if (!symbol)
        return fitted.size;
    const double side = symbolSide(style().size);
    return {side + 5 + fitted.size.width(), std::max(side, fitted.size.height())};
}

QSizeF GlanceEyebrow::paint(GlanceCanvas& canvas, const QPointF& topLeft, double width) const
{
    const QSizeF whole = size();
    double x = topLeft.x();
    if (symbol) {
        const double side = symbolSide(style().size);
        canvas.symbol(QRectF(x, topLeft.y() + (whole.height() - side) / 2, side, side), *symbol,
                      canvas.mode().accentContent(WidgetPalette::safeGreen()));
        x += side + 5;
    }
    const GlanceText::Fitted fitted = GlanceText::fit(text, style(), 0, 1);
    // At least 1 pixel is passed because fit takes a width of 0 or less as unlimited, and the text
    // would then run past a space the symbol has used up.
    canvas.text(QPointF(x, topLeft.y() + (whole.height() - fitted.size.height()) / 2), text, style(),
                WidgetPalette::inkSoft(), std::max(1.0, width - (x - topLeft.x())), 1);
    return {std::min(whole.width(), width), whole.height()};
}

double GlanceTrack::fillWidth(double width) const
{
    // In a track 100 wide and 4 high, fraction 0 still fills 4 (a round dot), 0.5 fills 50 and 1.7
    // is cut to 100.
    return std::max(height, width * std::clamp(fraction, 0.0, 1.0));
}

void GlanceTrack::paint(GlanceCanvas& canvas, const QRectF& rect) const
{
    const QRectF track(rect.left(), rect.center().y() - height / 2, rect.width(), height);
    const RenderingMode& mode = canvas.mode();
    QPainter& painter = canvas.painter();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(mode.isFullColor() ? WidgetPalette::stone() : mode.primaryAt(0.22));
    painter.drawRoundedRect(track, height / 2, height / 2);
    painter.setBrush(mode.accentContent(WidgetPalette::safeGreen()));
    painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(fillWidth(track.width()), height)), height / 2, height / 2);
    painter.restore();
}

namespace detail_glanceblocks {

TextStyle headline15()
{
    TextStyle style;
    style.size = 15;
    style.weight = QFont::Black;
    style.display = true;
    return style;
}

} // namespace detail_glanceblocks

void QuietHint::paint(GlanceCanvas& canvas, const QRectF& rect) const
{
    const GlanceEyebrow eyebrowLine{eyebrow, symbol};
    const QSizeF top = eyebrowLine.paint(canvas, rect.topLeft(), rect.width());
    const TextStyle style = detail_glanceblocks::headline15();
    const GlanceText::Fitted fitted = GlanceText::fit(text, style, rect.width(), 1000);
    // With rect height 138, eyebrow 14 and text 40, this leaves 138 - 14 - 4 - 40 - 4 = 76, so the
    // text starts 14 + 4 + 38 = 56 down. Text too tall for the rest gives 0 and starts right below
    // the gap.
    const double free = std::max(0.0, rect.height() - top.height() - 4 - fitted.size.height() - 4);
    canvas.text(QPointF(rect.left(), rect.top() + top.height() + 4 + free / 2), text, style, WidgetPalette::inkSoft(),
                rect.width(), 1000);
}

GlanceUnavailable::GlanceUnavailable(GlanceSnapshot::Read::Kind read, WidgetFamily family, RenderingMode mode,
                                     QWidget* parent)
    : GlanceTile(family, std::move(mode), parent), m_read(read)
{
    // Must run here and not in the base: it paints through the virtual draw, which reaches this
    // class's version once the base is built, and draw reads m_read.
    describe();
}

QString GlanceUnavailable::title(GlanceSnapshot::Read::Kind read)
{
    return read == GlanceSnapshot::Read::Kind::newer ? QStringLiteral("Quorvel aktualisieren.")
                                                     : QStringLiteral("Öffne Quorvel einmal.");
}

QString GlanceUnavailable::detail(GlanceSnapshot::Read::Kind read)
{
    return read == GlanceSnapshot::Read::Kind::newer ? QStringLiteral("Eine neuere Fassung hat geschrieben.")
                                                     : QStringLiteral("Dann steht hier, wie sicher deine Bilder sind.");
}

void GlanceUnavailable::paintState(GlanceCanvas& canvas, const QRectF& rect, GlanceSnapshot::Read::Kind read)
{
    GlanceMark{GlanceSafety::nothing, 30}.paint(canvas, rect.topLeft());
    TextStyle detailStyle;
    detailStyle.size = 12;
    const TextStyle titleStyle = detail_glanceblocks::headline15();
    const GlanceText::Fitted detailText = GlanceText::fit(detail(read), detailStyle, rect.width(), 1000);
    const GlanceText::Fitted titleText = GlanceText::fit(title(read), titleStyle, rect.width(), 1000);
    // With a rect from 16 to 154, title 40 and detail 30 high, the title goes to 154 - 30 - 6 - 40
    // = 78, below the mark's limit of 16 + 26.7 + 6 = 48.7.
    const double markBottom = rect.top() + GlanceMark{GlanceSafety::nothing, 30}.frameSize().height();
    // The texts stand at the bottom; the space above them gives way.
    const double titleTop =
        std::max(markBottom + 6, rect.bottom() - detailText.size.height() - 6 - titleText.size.height());
    const QSizeF titleSize =
        canvas.text(QPointF(rect.left(), titleTop), title(read), titleStyle, WidgetPalette::ink(), rect.width(), 1000);
    canvas.text(QPointF(rect.left(), titleTop + titleSize.height() + 6), detail(read), detailStyle,
                WidgetPalette::inkSoft(), rect.width(), 1000);
}

void GlanceUnavailable::draw(GlanceCanvas& canvas, const QRectF& content) const
{
    paintState(canvas, content, m_read);
}

} // namespace kelvast
