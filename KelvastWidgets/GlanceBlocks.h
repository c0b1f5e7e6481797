#pragma once

// The small parts every widget view is built from: the safety mark, the
// eyebrow line, the progress track, the quiet hint and the unavailable
// state.

#include "KelvastWidgets/GlanceStyle.h"
#include "glance/GlanceSnapshot.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

namespace kelvast {

/// The logo mark tinted by how safe the recordings are.
struct GlanceMark {
    GlanceSafety safety = GlanceSafety::nothing;
    double size = 30;

    /// "MorvaneMarkSmall" below 32, else "MorvaneMark".
    QString assetName() const;
    /// singleRed, accentInk, stone or safeGreen.
    QColor tint() const;
    /// size × (0.89 × size).
    QSizeF frameSize() const;
    /// Draws the mark centred in its frame at `topLeft`; accent content.
    void paint(GlanceCanvas& canvas, const QPointF& topLeft) const;
};

/// The upper-case line above a widget's content, after an optional symbol.
struct GlanceEyebrow {
    QString text;
    std::optional<QString> symbol;

    static TextStyle style();
    QSizeF size() const;
    /// Draws the eyebrow at `topLeft` within `width`; returns its size.
    QSizeF paint(GlanceCanvas& canvas, const QPointF& topLeft, double width) const;
};

/// A progress bar as a capsule; never narrower than it is high.
struct GlanceTrack {
    double fraction = 0;
    double height = 4;

    /// The fill's width in a track `width` wide: the larger of the height
    /// and the width times the fraction clamped to 0 … 1.
    double fillWidth(double width) const;
    /// Draws the track over the width of `rect`, `height` high, centred.
    void paint(GlanceCanvas& canvas, const QRectF& rect) const;
};

/// What a widget shows instead of its content when the snapshot says there
/// is nothing of its kind: the eyebrow and a sentence centred below it.
struct QuietHint {
    QString eyebrow;
    std::optional<QString> symbol;
    QString text;
    WidgetFamily family = WidgetFamily::small;

    void paint(GlanceCanvas& canvas, const QRectF& rect) const;
};

/// What every widget shows when no snapshot could be loaded.
class GlanceUnavailable : public GlanceTile {
public:
    GlanceUnavailable(GlanceSnapshot::Read::Kind read, WidgetFamily family,
                      RenderingMode mode = RenderingMode::fullColor(), QWidget* parent = nullptr);

    /// "Quorvel aktualisieren." for a newer file, else "Öffne Quorvel einmal.".
    static QString title(GlanceSnapshot::Read::Kind read);
    static QString detail(GlanceSnapshot::Read::Kind read);
    /// Draws the state into `rect` (used by the views for the frame too).
    static void paintState(GlanceCanvas& canvas, const QRectF& rect, GlanceSnapshot::Read::Kind read);

protected:
    void draw(GlanceCanvas& canvas, const QRectF& content) const override;

private:
    GlanceSnapshot::Read::Kind m_read;
};

} // namespace kelvast
