#pragma once

// The organize score (0 to 100) as a circular gauge: a light track, an arc
// from twelve o'clock clockwise over the score's share (at least a 2 %
// stub, so a score near 0 never looks like an empty ring), green from 85
// and ink below, and the number in the middle; "von 100" under it only in
// the large size class (size 90 or more). A new score moves the arc with the
// smooth spring and rolls the number; with reduce motion on, both change at
// once. Read by assistive technologies as one element, "Sauber-Wert <n> von
// 100".

#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace quorvel {

class NumberRoll;

class ScoreRing : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    /// The size class boundary: 90 and more is large.
    static constexpr double largeFrom = 90;

    ScoreRing(int score, double size, QWidget* parent = nullptr);

    int score() const { return m_score; }
    /// Shows a new score, animated as the header says.
    void setScore(int score);
    /// Shows a new score moving with the given spring; at once under reduce
    /// motion, as above.
    void setScore(int score, const Spring& spring);
    /// Draws the whole gauge scaled about its centre (1 is its size).
    void setDrawScale(double scale);
    double drawScale() const { return m_drawScale; }
    double ringSize() const { return m_size; }
    bool isLarge() const { return isLarge(m_size); }

    /// The arc's share of the full circle for a score: max(score, 2) / 100,
    /// never more than the whole circle.
    static double fraction(int score);
    /// Green from 85, ink below.
    static QColor fillColour(int score);
    static bool isLarge(double size) { return size >= largeFrom; }
    /// 8 in the large class, 6 in the small one (track and arc alike).
    static double strokeWidth(double size);
    /// The number's face: 28 at weight 650 (large) or 20 at 600 (small),
    /// with digits of equal width.
    static QFont numberFont(double size);
    /// "von 100": 11, medium.
    static QFont outOfFont();
    /// "Sauber-Wert 85 von 100".
    static QString accessibleText(int score);

    /// The share of the circle the arc is drawn over right now.
    double shownFraction() const { return m_shownFraction; }
    bool isAnimating() const { return m_arc.state() == QAbstractAnimation::Running; }
    const NumberRoll& numberRoll() const { return *m_number; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_score;
    double m_size;
    double m_shownFraction;
    double m_drawScale = 1.0;
    QVariantAnimation m_arc;
    NumberRoll* m_number;
};

} // namespace quorvel
