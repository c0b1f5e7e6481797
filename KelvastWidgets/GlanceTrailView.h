#pragma once

// A trail drawn in a widget: one mark per step joined by connectors, ending
// in a round summit badge with a flag. The small form is a compact row of
// dots; the medium form stretches over its width and writes the titles
// under the dots.

#include "KelvastWidgets/GlanceStyle.h"
#include "glance/GlanceTrail.h"

#include <QWidget>

namespace kelvast {

class GlanceTrailView : public QWidget {
public:
    enum class Size { small, medium };

    /// The measures of a form, in pixels.
    struct Measures {
        double dot;
        double badge;
        double lineWidth;
        double connector;
        double flag;
        /// Connector length: exact in the small form, the least in the medium.
        double connectorLength;
        /// Centre dot of the current mark; 0 for none.
        double centreDot;
    };
    static Measures measures(Size size);

    GlanceTrailView(GlanceTrail trail, Size size, RenderingMode mode = RenderingMode::fullColor(),
                    QWidget* parent = nullptr);

    /// The ideal size of the small form; the least size of the medium form.
    static QSizeF idealSize(const GlanceTrail& trail, Size size);
    /// Draws the trail at the top left of `rect`: the small form at its
    /// ideal size, the medium form over the whole width.
    static void paint(GlanceCanvas& canvas, const QRectF& rect, const GlanceTrail& trail, Size size);

    QSize sizeHint() const override;
    /// Paints the trail at its current size into a picture (transparent
    /// where nothing is drawn).
    QImage render() const;
    /// Every text drawn at the current size (titles in the medium form).
    QList<DrawnText> drawnTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<DrawnText> paintInto(QPainter& painter) const;

    GlanceTrail m_trail;
    Size m_size;
    RenderingMode m_mode;
};

} // namespace kelvast
