/*
 * Paints a score as an arc with a rolling number in its centre. setScore moves m_shownFraction
 * from its present value to the new score's share, either through m_arc or at once, and paintEvent
 * draws whatever share m_shownFraction holds then. The widget's size is fixed at construction,
 * while m_size picks the stroke, the fonts and whether the caption appears.
 */
#include "Quorvel/OrganizeViews/ScoreRing.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

ScoreRing::ScoreRing(int score, double size, QWidget* parent)
    : QWidget(parent), m_score(score), m_size(size), m_shownFraction(fraction(score)), m_number(new NumberRoll(this))
{
    installPaintedAccessibility();
    // At least one pixel, so a size of zero or less still gives a valid square.
    const int side = int(std::lround(std::max(1.0, size)));
    setFixedSize(side, side);
    m_number->setText(QString::number(score), score);
    connect(&m_arc, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownFraction = value.toDouble();
        update();
    });
    setAccessibleName(accessibleText(score));
    adoptPaintedAccessibility(this);
}

void ScoreRing::setScore(int score)
{
    setScore(score, Motion::smooth);
}

void ScoreRing::setDrawScale(double scale)
{
    if (scale == m_drawScale)
        return;
    // Only the painting is scaled: the widget keeps its size, so with a scale above 1 whatever
    // passes its edge is clipped.
    m_drawScale = scale;
    update();
}

void ScoreRing::setScore(int score, const Spring& spring)
{
    // An equal score leaves a running animation to finish.
    if (score == m_score)
        return;
    m_score = score;
    setAccessibleName(accessibleText(score));
    if (ReduceMotion::isOn()) {
        // No motion at all: the arc and the number stand at once.
        m_arc.stop();
        m_shownFraction = fraction(score);
        m_number->setText(QString::number(score), std::nullopt);
    } else {
        // Starts from the share now on screen, not from the old score's, so a change in mid-flight
        // does not make the arc jump.
        Motion::run(m_arc, Motion::pick(spring), m_shownFraction, fraction(score));
        m_number->setText(QString::number(score), score);
    }
    update();
}

double ScoreRing::fraction(int score)
{
    // A score of 0 gives 0.02, 85 gives 0.85 and 130 gives 1.
    return std::clamp(double(std::max(score, 2)) / 100.0, 0.0, 1.0);
}

QColor ScoreRing::fillColour(int score)
{
    return score >= 85 ? Palette::ok() : Palette::ink();
}

double ScoreRing::strokeWidth(double size)
{
    return isLarge(size) ? 8 : 6;
}

QFont ScoreRing::numberFont(double size)
{
    // Digits of equal width: the figures face.
    return isLarge(size) ? Font::variable(Font::fragmentMono, 28, 650) : Font::variable(Font::fragmentMono, 20, 600);
}

QFont ScoreRing::outOfFont()
{
    return Font::text(11, Font::Weight::medium);
}

QString ScoreRing::accessibleText(int score)
{
    return QStringLiteral("Sauber-Wert ") + QString::number(score) + QStringLiteral(" von 100");
}

QSize ScoreRing::sizeHint() const
{
    return size();
}

void ScoreRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_drawScale != 1.0) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(m_drawScale, m_drawScale);
        painter.translate(-centre);
    }
    const double side = std::min(width(), height());
    const double stroke = strokeWidth(m_size);
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    // The pen straddles its path, so the circle is inset by half the stroke: with side 90 and
    // stroke 8 it is 82 wide and its outer edge meets the square.
    const QRectF circle = square.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);

    QPen track(Palette::rule(), stroke);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);

    // The colour follows the new score at once, even while the arc is still moving.
    QPen fill(fillColour(m_score), stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(fill);
    // From twelve o'clock, clockwise (Qt counts angles counter-clockwise in
    // sixteenths of a degree).
    const int span = -int(std::lround(std::clamp(m_shownFraction, 0.0, 1.0) * 360 * 16));
    // A share of 0.25 gives a span of -1440, a quarter turn clockwise.
    painter.drawArc(circle, 90 * 16, span);

    const QFont number = numberFont(m_size);
    const QFontMetricsF numberMetrics(number);
    const QFont outOf = outOfFont();
    const QFontMetricsF outOfMetrics(outOf);
    const double numberHeight = numberMetrics.height();
    // Number and caption are centred as one block, so the number sits higher in the large class.
    const double total = numberHeight + (isLarge() ? outOfMetrics.height() : 0);
    double top = square.center().y() - total / 2;
    m_number->paint(painter, QRectF(square.left(), top, square.width(), numberHeight), number, Palette::ink(),
                    Qt::AlignHCenter | Qt::AlignVCenter);
    if (isLarge()) {
        top += numberHeight;
        painter.setFont(outOf);
        painter.setPen(Palette::inkMuted());
        painter.drawText(QRectF(square.left(), top, square.width(), outOfMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("von 100"));
    }
}

} // namespace quorvel
