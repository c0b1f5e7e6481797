/*
 * Lays out and paints text, symbols and logo artwork for the widget tiles, and keeps a record of
 * the texts drawn. A tile's draw runs on a GlanceCanvas made by paintInto; its text calls go
 * through GlanceText::fit and map colours by the rendering mode, while symbol and artwork use the
 * colour as passed. paintInto serves two paths: paintEvent draws straight to the widget, while
 * render, drawnTexts and describe share one picture and text list cached per size. A derived
 * constructor must set its fields before it calls describe, since that paints.
 */
#include "KelvastWidgets/GlanceStyle.h"

#include "KelvastWidgets/Palette.h"
#include "glance/SharedArtwork.h"
#include "platform/FontFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QMutex>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kelvast {

RenderingMode RenderingMode::fullColor()
{
    return {};
}

RenderingMode RenderingMode::accented(const QColor& primary, const QColor& accent)
{
    return {Kind::accented, primary, accent};
}

QColor RenderingMode::accentContent(const QColor& colour) const
{
    if (isFullColor())
        return colour;
    // The hue is swapped but the opacity of the asked colour survives, so half-transparent content
    // stays half transparent.
    return WidgetPalette::withOpacity(accent, colour.alphaF());
}

QColor RenderingMode::plain(const QColor& colour) const
{
    if (isFullColor())
        return colour;
    return WidgetPalette::withOpacity(primary, colour.alphaF());
}

QColor RenderingMode::primaryAt(double opacity) const
{
    // No mode check here: in full colour, primary is a default-constructed, invalid colour, so ask
    // isFullColor first.
    return WidgetPalette::withOpacity(primary, opacity);
}

QSize familySize(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::small:
        return {170, 170};
    case WidgetFamily::medium:
        return {364, 170};
    case WidgetFamily::large:
        return {364, 382};
    }
    return {170, 170};
}

TextStyle textStyle(double size, QFont::Weight weight, bool display, double spacing, bool figures)
{
    TextStyle style;
    style.size = size;
    style.weight = weight;
    style.display = display;
    style.spacing = spacing;
    style.figures = figures;
    return style;
}

namespace GlanceText {

namespace detail_glancestyle {

QString styleNameFor(QFont::Weight weight)
{
    static const char* const names[] = {"Thin",     "ExtraLight", "Light",     "Regular", "Medium",
                                        "SemiBold", "Bold",       "ExtraBold", "Black"};
    // Weight 600 gives step 6 and names[5], SemiBold. The clamp keeps weights below 100 or above
    // 900 inside the table.
    const int step = std::clamp(int(std::lround(int(weight) / 100.0)), 1, 9);
    return QString::fromLatin1(names[step - 1]);
}

} // namespace detail_glancestyle

QString family()
{
    return QStringLiteral("Hanken Grotesk");
}

QString figuresFamily()
{
    return QStringLiteral("Fragment Mono");
}

QFont::Weight drawnWeight(const TextStyle& style)
{
    if (!style.display)
        return style.weight;
    if (style.weight >= QFont::ExtraBold)
        return QFont::DemiBold;
    if (style.weight == QFont::Bold)
        return QFont::Medium;
    return style.weight;
}

namespace detail_glancestyle {

// The styles the font database has shown for a family. Fonts are only
// ever added, so a style once seen stays; a style not seen is asked of the
// database again, as a font may have been registered since. Views are drawn
// on the GUI thread only, the lock keeps a stray caller safe.
bool hasStyle(const QString& family, const QString& styleName)
{
    static QMutex lock;
    static QSet<QString> seen;
    const QString key = family + QLatin1Char('\n') + styleName;
    const QMutexLocker locked(&lock);
    if (seen.contains(key))
        return true;
    const QStringList styles = QFontDatabase::styles(family);
    for (const QString& each : styles)
        seen.insert(family + QLatin1Char('\n') + each);
    return styles.contains(styleName);
}

} // namespace detail_glancestyle

QFont font(const TextStyle& style, double scale)
{
    const QString name = style.figures ? figuresFamily() : family();
    QFont font(name);
    font.setPixelSize(std::max(1, int(std::lround(style.size * scale))));
    const QFont::Weight weight = drawnWeight(style);
    // The static files carry the weight in their style name; pick the file by
    // it so no synthetic bold is added. The figures font has one weight.
    const QString styleName = detail_glancestyle::styleNameFor(weight);
    if (detail_glancestyle::hasStyle(name, styleName))
        font.setStyleName(styleName);
    font.setWeight(weight);
    // Spacing shrinks with the glyphs: 0.4 at scale 0.5 becomes 0.2.
    if (style.spacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.spacing * scale);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QStringList registerFonts(const QString& folder)
{
    return platform::FontFiles::registerAll(folder);
}

namespace detail_glancestyle {

// The lines of `text` at `width`; a width ≤ 0 gives one line.
QStringList lines(const QString& text, const QFont& font, double width)
{
    if (width <= 0)
        return {text};
    QStringList result;
    QTextLayout layout(text, font);
    QTextOption option;
    // A word wider than the line is broken inside, so it adds lines instead of overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine, because it decides where this line
        // ends and the next one starts.
        line.setLineWidth(width);
        // Trimming drops the blank left at a break, which would otherwise count in widest.
        result.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (result.isEmpty())
        result.append(QString());
    return result;
}

double widest(const QStringList& lines, const QFontMetricsF& metrics)
{
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

} // namespace detail_glancestyle

Fitted fit(const QString& text, const TextStyle& style, double width, int maxLines, double minScale)
{
    // Upper-casing comes before measuring, as capitals are wider and ß grows to SS.
    const QString shown = style.upperCase ? QLocale(QLocale::German).toUpper(text) : text;
    const int lineLimit = std::max(1, maxLines);
    // Whole pixel sizes from the full size down to the smallest allowed.
    const int full = std::max(1, int(std::lround(style.size)));
    // Size 15 with minScale 0.8 tries 15, 14, 13 and 12. The tiny subtraction stops a product a
    // hair above a whole number from being rounded up a full pixel.
    const int smallest = std::max(1, int(std::ceil(style.size * std::min(1.0, minScale) - 1e-9)));
    for (int pixels = full; pixels >= smallest; --pixels) {
        // Taken against the style's own size, so font() rounds back to exactly these pixels and
        // scales the letter spacing alike.
        const double scale = pixels / style.size;
        const QFont font = GlanceText::font(style, scale);
        const QStringList lines = detail_glancestyle::lines(shown, font, width);
        const QFontMetricsF metrics(font);
        // The 0.01 absorbs rounding between the layout's widths and the measured advances. A width
        // of 0 or less means one line, which passes at the first size tried.
        const bool fitsWidth = width <= 0 || detail_glancestyle::widest(lines, metrics) <= width + 0.01;
        if (lines.size() <= lineLimit && fitsWidth)
            return {font,
                    lines,
                    {detail_glancestyle::widest(lines, metrics), metrics.height() * lines.size()},
                    scale,
                    false};
    }
    // At the smallest size: the lines that fit, the last one elided.
    const double scale = smallest / style.size;
    const QFont font = GlanceText::font(style, scale);
    const QFontMetricsF metrics(font);
    QStringList lines = detail_glancestyle::lines(shown, font, width);
    QStringList kept = lines.mid(0, lineLimit - 1);
    const QString rest = lines.mid(lineLimit - 1).join(QLatin1Char(' '));
    kept.append(metrics.elidedText(rest, Qt::ElideRight, width));
    return {font,
            kept,
            {std::min(width, detail_glancestyle::widest(kept, metrics)), metrics.height() * kept.size()},
            scale,
            true};
}

} // namespace GlanceText

double symbolSide(double pointSize)
{
    return pointSize * 1.2;
}

GlanceCanvas::GlanceCanvas(QPainter& painter, RenderingMode mode) : m_painter(painter), m_mode(std::move(mode))
{}

QSizeF GlanceCanvas::text(const QPointF& topLeft, const QString& text, const TextStyle& style, const QColor& colour,
                          double width, int maxLines, double minScale, bool accent)
{
    const GlanceText::Fitted fitted = GlanceText::fit(text, style, width, maxLines, minScale);
    const QColor drawn = accent ? m_mode.accentContent(colour) : m_mode.plain(colour);
    const QFontMetricsF metrics(fitted.font);
    m_painter.save();
    m_painter.setFont(fitted.font);
    m_painter.setPen(drawn);
    // drawText takes the baseline, so the ascent is added to the top. Stepping by height() matches
    // the height fit reported, so callers can stack the next block on the returned size.
    double y = topLeft.y();
    for (const QString& line : fitted.lines) {
        // Plain text: what the phone or a team member typed is never markup.
        m_painter.drawText(QPointF(topLeft.x(), y + metrics.ascent()), line);
        y += metrics.height();
    }
    m_painter.restore();
    // The record keeps the whole text beside the cut lines, so an accessible name still reads in
    // full when the drawing ends in an ellipsis.
    m_texts.append({style.upperCase ? QLocale(QLocale::German).toUpper(text) : text, fitted.lines,
                    QRectF(topLeft, fitted.size), drawn, fitted.font});
    return fitted.size;
}

namespace detail_glancestyle {

QByteArray symbolSvg(const QString& name, const QColor& colour, const QColor& paperColour)
{
    const auto drawing = SharedArtwork::drawing(name);
    // An unknown name is drawn as a small dot in a 24 × 24 box.
    QString body = drawing ? drawing->body : QStringLiteral("<circle cx='12' cy='12' r='4' fill='C'/>");
    const QColor cut = paperColour.isValid() ? paperColour : WidgetPalette::paper();
    // The quotes are part of the match, so whole attribute values are replaced and not the letters
    // C or P in path data, where C is a curve command. HexRgb drops alpha, so the opacity goes
    // onto the svg element and covers the cut-outs too.
    body.replace(QStringLiteral("'P'"), QStringLiteral("'%1'").arg(cut.name(QColor::HexRgb)));
    body.replace(QStringLiteral("'C'"), QStringLiteral("'%1'").arg(colour.name(QColor::HexRgb)));
    const QSizeF size = drawing ? drawing->size : QSizeF(24, 24);
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 %1 %2' opacity='%3'>%4</svg>")
        .arg(size.width())
        .arg(size.height())
        .arg(colour.alphaF(), 0, 'f', 3)
        .arg(body)
        .toUtf8();
}

QRectF fitted(const QSizeF& natural, const QRectF& rect)
{
    // A 48 × 24 drawing in a 20 × 20 rect becomes 20 × 10, with 5 free above and below.
    QSizeF size = natural;
    size.scale(rect.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(rect.center());
    return target;
}

} // namespace detail_glancestyle

void GlanceCanvas::symbol(const QRectF& rect, const QString& name, const QColor& colour, const QColor& paperColour)
{
    if (rect.isEmpty() || colour.alpha() == 0)
        return;
    QSvgRenderer renderer(detail_glancestyle::symbolSvg(name, colour, paperColour));
    renderer.render(&m_painter, detail_glancestyle::fitted(renderer.viewBoxF().size(), rect));
}

void GlanceCanvas::artwork(const QRectF& rect, const QString& name, const QColor& tint)
{
    const auto drawing = SharedArtwork::drawing(name);
    // Unlike symbol, an unknown name draws nothing.
    if (!drawing || rect.isEmpty())
        return;
    QString body = drawing->body;
    body.replace(QStringLiteral("{T}"), tint.name(QColor::HexRgb));
    const QByteArray svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 %1 %2' "
                                          "opacity='%3'>%4</svg>")
                               .arg(drawing->size.width())
                               .arg(drawing->size.height())
                               .arg(tint.alphaF(), 0, 'f', 3)
                               .arg(body)
                               .toUtf8();
    QSvgRenderer renderer(svg);
    renderer.render(&m_painter, detail_glancestyle::fitted(drawing->size, rect));
}

GlanceTile::GlanceTile(WidgetFamily family, RenderingMode mode, QWidget* parent)
    : QWidget(parent), m_family(family), m_mode(std::move(mode))
{
    // Gives the tile its size before a derived constructor calls describe, which paints at the
    // current size. draw is still pure virtual here, so this constructor cannot paint itself.
    resize(familySize(family));
}

QSize GlanceTile::sizeHint() const
{
    return familySize(m_family);
}

QList<DrawnText> GlanceTile::paintInto(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(QRectF(QPointF(), size()), WidgetPalette::paper());
    GlanceCanvas canvas(painter, m_mode);
    // On a 170 × 170 tile, draw gets the square from 16 to 154, 138 a side.
    draw(canvas, QRectF(QPointF(), size()).adjusted(tileMargin, tileMargin, -tileMargin, -tileMargin));
    return canvas.texts();
}

QImage paintPicture(const QSize& size, const std::function<void(QPainter&)>& paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

void GlanceTile::paintPictureOnce() const
{
    // Size is the sole key: a field changed after the first paint would not show in render or
    // drawnTexts.
    if (!m_picture.isNull() && m_picture.size() == size())
        return;
    m_picture = paintPicture(size(), [this](QPainter& painter) { m_pictureTexts = paintInto(painter); });
}

QImage GlanceTile::render() const
{
    paintPictureOnce();
    return m_picture;
}

QList<DrawnText> GlanceTile::drawnTexts() const
{
    paintPictureOnce();
    return m_pictureTexts;
}

QStringList GlanceTile::drawnStrings() const
{
    QStringList strings;
    for (const DrawnText& text : drawnTexts())
        strings.append(text.text);
    return strings;
}

void GlanceTile::describe(const QString& extra)
{
    // The first call paints through the virtual draw and leaves the picture cached. Call describe
    // from the constructor of the class that implements draw, after its fields are set.
    QStringList parts = drawnStrings();
    if (!extra.isEmpty())
        parts.append(extra);
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

SnapshotTile::SnapshotTile(GlanceSnapshot snapshot, QDateTime now, WidgetFamily family, Calendar calendar,
                           RenderingMode mode, QWidget* parent)
    : GlanceTile(family, std::move(mode), parent), m_snapshot(std::move(snapshot)), m_now(std::move(now)),
      m_calendar(std::move(calendar))
{}

void GlanceTile::paintEvent(QPaintEvent*)
{
    // Paints anew instead of copying m_picture, which has one image pixel per logical pixel and
    // would look coarse on a high-density screen.
    QPainter painter(this);
    paintInto(painter);
}

} // namespace kelvast
