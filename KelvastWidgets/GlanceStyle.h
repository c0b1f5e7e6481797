#pragma once

// What every widget view draws with: the rendering mode, the widget
// families and their sizes, the text style rule, the fonts, and the canvas
// that paints texts, symbols and the logo mark and remembers every text it
// drew (so a test can read what a view shows).
//
// Sizes are logical pixels. Texts do not follow a text-size setting: the
// desktop offers none for widgets.

#include "core/Calendar.h"
#include "glance/GlanceSnapshot.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPainter;

namespace kelvast {

/// How a widget is drawn: in its own colours, or accented, where the desktop
/// tints accent content in one colour and draws everything else in a
/// primary colour.
struct RenderingMode {
    enum class Kind { fullColor, accented };
    Kind kind = Kind::fullColor;
    /// The accented mode's colour for content that is not accent content.
    QColor primary;
    /// The accented mode's colour for accent content.
    QColor accent;

    static RenderingMode fullColor();
    static RenderingMode accented(const QColor& primary, const QColor& accent);
    bool isFullColor() const { return kind == Kind::fullColor; }
    bool operator==(const RenderingMode&) const = default;

    /// Accent content: `colour` in full colour, else the accent colour.
    QColor accentContent(const QColor& colour) const;
    /// Other content: `colour` in full colour, else the primary colour at
    /// the opacity of `colour`.
    QColor plain(const QColor& colour) const;
    /// The primary colour at `opacity` (accented mode only).
    QColor primaryAt(double opacity) const;
};

enum class WidgetFamily { small, medium, large };

/// The family's tile size: 170 × 170, 364 × 170, 364 × 382.
QSize familySize(WidgetFamily family);
/// The margin between a tile's edge and its content (16).
constexpr double tileMargin = 16;

/// One text's style. `display` lines ask for a heavy weight that is drawn
/// stepped down (heavy or black → semibold, bold → medium).
struct TextStyle {
    double size = 11;
    QFont::Weight weight = QFont::Normal;
    bool display = false;
    /// Letter spacing in pixels (may be negative).
    double spacing = 0;
    /// Digits of equal width: the figures font.
    bool figures = false;
    /// Shown in upper case.
    bool upperCase = false;
};

/// A style by its parts.
TextStyle textStyle(double size, QFont::Weight weight, bool display = false, double spacing = 0, bool figures = false);

namespace GlanceText {

/// "Hanken Grotesk".
QString family();
/// "Fragment Mono".
QString figuresFamily();
/// The weight a style is drawn at.
QFont::Weight drawnWeight(const TextStyle& style);
/// The font of a style at `scale` of its size (sizes are whole pixels).
QFont font(const TextStyle& style, double scale = 1.0);
/// Registers the static font files (HankenGrotesk*.ttf, then
/// FragmentMono*.ttf) of `folder`, by default <program folder>/fonts; a
/// missing or broken file is skipped. Returns the registered families.
QStringList registerFonts(const QString& folder = {});

/// A text laid out into lines.
struct Fitted {
    QFont font;
    QStringList lines;
    QSizeF size;
    double scale = 1.0;
    bool elided = false;
};
/// Lays `text` out in at most `maxLines` lines of `width` (a width ≤ 0: one
/// line at its full width): the largest size from 100 % down to `minScale`
/// at which it fits, else at `minScale` with the last line elided.
Fitted fit(const QString& text, const TextStyle& style, double width, int maxLines, double minScale = 1.0);

} // namespace GlanceText

/// A text a view drew.
struct DrawnText {
    /// The text as given (upper-cased where the style says so).
    QString text;
    /// The lines as drawn (elided where it did not fit).
    QStringList lines;
    QRectF rect;
    QColor colour;
    QFont font;
};

/// The painter of the widget views, in one rendering mode.
class GlanceCanvas {
public:
    GlanceCanvas(QPainter& painter, RenderingMode mode);

    QPainter& painter() { return m_painter; }
    const RenderingMode& mode() const { return m_mode; }

    /// Draws `text` at `topLeft` (see GlanceText::fit) in `colour`
    /// (resolved by the mode: accent content or plain). Returns its size.
    QSizeF text(const QPointF& topLeft, const QString& text, const TextStyle& style, const QColor& colour, double width,
                int maxLines, double minScale = 1.0, bool accent = false);
    /// Draws a shared symbol scaled to fit `rect`, centred; `paperColour`
    /// fills its cut-outs.
    void symbol(const QRectF& rect, const QString& name, const QColor& colour, const QColor& paperColour = QColor());
    /// Draws a logo mark drawing tinted `tint`, scaled to fit `rect`, centred.
    void artwork(const QRectF& rect, const QString& name, const QColor& tint);

    const QList<DrawnText>& texts() const { return m_texts; }

private:
    QPainter& m_painter;
    RenderingMode m_mode;
    QList<DrawnText> m_texts;
};

/// The side of a symbol drawn at a text size: 1.2 × the size.
double symbolSide(double pointSize);

/// A transparent picture of `size` painted by `paint`.
QImage paintPicture(const QSize& size, const std::function<void(QPainter&)>& paint);

/// The base of the widget views: a tile of its family's size in `paper`,
/// whose content is drawn by `draw` inside the margin. Every view is built
/// from its values once; nothing reads the clock.
class GlanceTile : public QWidget {
public:
    GlanceTile(WidgetFamily family, RenderingMode mode, QWidget* parent = nullptr);

    WidgetFamily family() const { return m_family; }
    const RenderingMode& renderingMode() const { return m_mode; }
    QSize sizeHint() const override;

    /// The view painted at its current size. A view never changes once
    /// built, so the picture painted at a size (for its accessible name,
    /// say) is kept and handed out again until the size changes.
    QImage render() const;
    /// Every text the view draws at its current size.
    QList<DrawnText> drawnTexts() const;
    /// The same, as their texts.
    QStringList drawnStrings() const;

protected:
    virtual void draw(GlanceCanvas& canvas, const QRectF& content) const = 0;
    /// Sets the accessible name from the texts drawn at the tile size, read
    /// as one element.
    void describe(const QString& extra = {});
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DrawnText> paintInto(QPainter& painter) const;
    /// Paints the picture and its texts unless they are at the current size.
    void paintPictureOnce() const;

    WidgetFamily m_family;
    RenderingMode m_mode;
    mutable QImage m_picture;
    mutable QList<DrawnText> m_pictureTexts;
};

/// A tile drawn from a loaded snapshot, at the timeline entry's moment, in
/// a calendar.
class SnapshotTile : public GlanceTile {
public:
    SnapshotTile(GlanceSnapshot snapshot, QDateTime now, WidgetFamily family, Calendar calendar, RenderingMode mode,
                 QWidget* parent);

protected:
    GlanceSnapshot m_snapshot;
    QDateTime m_now;
    Calendar m_calendar;
};

} // namespace kelvast
