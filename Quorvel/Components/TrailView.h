#pragma once

// The trail graphic: the marks of a `Trail` as stations on a track that ends
// in a summit badge. Three sizes: the small strip (no titles, no clicks, read
// as one element "Weg" with the trail's summary) and the labelled medium and
// large rows, whose titles hang under the dots at full width, whose track
// takes the free width, and whose stations are buttons when the owner gives
// `onSelect` (the summit only once it is reached). On a prominent background
// (a selected sidebar row) the drawing switches to the light palette.
// With a station selected (the page the owner shows), the next station is
// the first one not done from the selected one on: a mark left open behind
// the shown page is not drawn as the one at hand.
//
// Changes of the trail and of the selection animate with the gentle spring
// (the 0.2 s ease-in-out under reduce motion); the summit badge lifts briefly
// when the summit becomes reached.

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/PaintedButtons.h"
#include "core/Trail.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace quorvel {

/// The six colours of a trail drawing.
struct TrailPalette {
    QColor done; ///< finished dots and track, the reached summit, the progress arc
    QColor onDone; ///< symbols drawn on `done`
    QColor next; ///< ring and centre of the next station
    QColor open; ///< rings of the other open stations
    QColor track; ///< unfinished track, the summit's ring
    QColor flag; ///< the flag of an unreached summit

    /// Green on paper.
    static TrailPalette standard();
    /// White on a prominent (accent) background.
    static TrailPalette prominent();
    bool operator==(const TrailPalette&) const = default;
};

/// The arc of a circle's outline from the top, clockwise, over `fraction`
/// of the turn, with round ends, lying `width` / 2 inside `circle`.
void paintTrailArc(QPainter& painter, const QRectF& circle, double fraction, const QColor& colour, double width);
/// A ring of `width` lying inside `circle`'s edge.
void paintTrailRing(QPainter& painter, const QRectF& circle, const QColor& colour, double width);

/// The spoken label of a trail's summit: its title and ", erreicht" or
/// ", noch nicht erreicht".
QString summitAccessibilityLabel(const kelvast::Trail& trail);

class TrailView : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    enum class Size { small, medium, large };

    /// The measures of one size, in logical pixels.
    struct Metrics {
        double dot = 0; ///< diameter of a station dot
        double gap = 0; ///< track segment: exact (small), the minimum (others)
        double summit = 0; ///< side of the summit badge; height of the dot row
        double label = 0; ///< size of the titles; 0: no titles
        double line = 0; ///< track thickness and ring width

        static Metrics of(Size size);
        /// Medium and large: dots with symbols, titles, paper-filled rings.
        bool isRoomy() const { return label != 0; }
        bool operator==(const Metrics&) const = default;
    };

    TrailView(kelvast::Trail trail, Size size, std::optional<qsizetype> selected = std::nullopt,
              std::function<void(qsizetype)> onSelect = {}, QWidget* parent = nullptr);

    const kelvast::Trail& trail() const { return m_trail; }
    Size trailSize() const { return m_size; }
    Metrics metrics() const { return Metrics::of(m_size); }
    std::optional<qsizetype> selected() const { return m_selected; }
    /// A new trail and selection (a mark index, the number of marks for the
    /// summit, or none); a real change animates.
    void setTrail(const kelvast::Trail& trail, std::optional<qsizetype> selected);

    /// Whether the view sits on a prominent background (the owner's selected
    /// row); chooses the light palette.
    void setProminentBackground(bool prominent);
    bool isProminentBackground() const { return m_prominent; }
    TrailPalette trailPalette() const;

    /// Centre of the dot of station `index` (the summit is index = number of marks).
    QPointF markCentre(qsizetype index) const;
    /// The whole area of station `index`: dot or badge, title and, for a
    /// button, its padding (it takes the clicks).
    QRectF stationRect(qsizetype index) const;
    /// Track segment `index`: 0 … marks − 2 lie between the stations, the
    /// last one leads to the summit.
    QRectF segmentRect(qsizetype index) const;
    qsizetype segmentCount() const;
    /// The station is a button (labelled size, `onSelect` given, and for the
    /// summit: reached).
    bool isClickable(qsizetype index) const;
    std::optional<qsizetype> hoveredStation() const;
    std::optional<qsizetype> pressedStation() const;
    /// The station drawn as the next one (ring, centre disc, strong title,
    /// "als Nächstes"): `Trail::next`, from the selected station on where
    /// the size shows a selection.
    std::optional<qsizetype> nextStation() const;
    /// The summit badge's scale as drawn: 1 at rest, up to 1.08 while lifted.
    double badgeScale() const { return m_badgeScale; }
    bool isLifted() const { return m_lifted; }
    bool isAnimating() const;
    /// Duration of the last trail or selection animation.
    int lastAnimationMs() const { return m_lastAnimationMs; }

    /// The size of the small strip for `trail`.
    static QSizeF smallSize(const kelvast::Trail& trail);
    /// Paints the small strip with its top-left corner at `origin`, at rest;
    /// list delegates draw their rows' trails with it.
    static void paintSmall(QPainter& painter, const QPointF& origin, const kelvast::Trail& trail,
                           const TrailPalette& palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QList<PaintedElement> accessibleElements() const override;
    void pressAccessibleElement(qsizetype index) override;
    QAccessible::Role accessibleRole() const override;
    QString accessibleValue() const override;

    /// What one dot or the summit badge shows; animations mix two of them.
    struct Look {
        QColor fill;
        QColor ring;
        double ringWidth = 0;
        QColor centre; ///< the centre disc of the next station
        double arc = 0;
        QColor arcColour;
        QString symbol;
        QColor symbolColour;
        QString fadingSymbol; ///< the symbol being replaced, while a change runs
        QColor fadingColour;
        QColor halo;
        QColor title;
    };

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placement {
        double centreY = 0;
        QList<QRectF> stations; ///< marks, then the summit
        QList<QRectF> segments; ///< slots, the summit's last
        QList<QRectF> titles;
        QSizeF minimum;
    };
    Placement placementFor(double width, double height) const;
    const Placement& placement() const;
    void invalidatePlacement();
    QList<Look> targetLooks() const;
    QList<QColor> targetSegments() const;
    QList<Look> shownLooks() const;
    QList<QColor> shownSegments() const;
    double progress() const;
    std::optional<qsizetype> stationAt(const QPointF& position) const;
    void setLift(bool lifted);
    void select(qsizetype index);

    kelvast::Trail m_trail;
    Size m_size;
    std::optional<qsizetype> m_selected;
    std::function<void(qsizetype)> m_onSelect;
    bool m_prominent = false;

    mutable std::optional<Placement> m_placement;

    // Trail and selection changes: drawn as a mix from the looks at the
    // moment of the change to the new ones.
    QVariantAnimation m_change;
    QList<Look> m_fromLooks;
    QList<QColor> m_fromSegments;
    qsizetype m_appearFrom = -1; ///< stations from this index on appear
    int m_lastAnimationMs = 0;
    bool m_painted = false;

    // Hover, press and click of the stations (labelled sizes only).
    PaintedButtons* m_buttons = nullptr;

    // The summit's lift.
    QVariantAnimation m_liftAnimation;
    QTimer m_liftTimer;
    double m_badgeScale = 1;
    bool m_lifted = false;
};

} // namespace quorvel
