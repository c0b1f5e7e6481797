/*
 * Swaps one text for another, either at once or by a slide and cross-fade driven by a single
 * animation. Setting a text decides which of the two happens; the animation then moves the
 * progress and asks the host to repaint, and painting only reads that state. The label adds a size
 * and an accessible name.
 */
#include "Quorvel/Design/NumberRoll.h"

#include "Quorvel/Design/Motion.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

NumberRoll::NumberRoll(QWidget* host) : QObject(host), m_host(host)
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        if (m_host)
            m_host->update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        m_progress = 1;
        m_previous.clear();
        if (m_host)
            m_host->update();
    });
}

void NumberRoll::setText(const QString& text, std::optional<double> number)
{
    // A roll needs an old and a new number that differ and a visibly different text; a mere
    // reformatting of the same number swaps at once.
    const bool rolls = number && m_number && *number != *m_number && text != m_text;
    if (rolls) {
        m_previous = m_text;
        m_direction = *number > *m_number ? 1 : -1;
        Motion::run(m_animation, Motion::pick(Motion::gentle), 0.0, 1.0);
    } else if (!isRolling()) {
        m_previous.clear();
        m_progress = 1;
    }
    m_text = text;
    m_number = number;
    if (m_host)
        m_host->update();
}

void NumberRoll::paint(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& colour, int flags) const
{
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    if (m_previous.isEmpty() || m_progress >= 1) {
        painter.drawText(rect, flags, m_text);
        painter.restore();
        return;
    }
    painter.setClipRect(rect, Qt::IntersectClip);
    // The spring may overshoot a little; the fade stays within 0…1.
    const double t = m_progress;
    const double fade = std::clamp(t, 0.0, 1.0);
    // For a rising number in a rect 20 high, travel is 12: at t = 0.25 the old text sits 3 above
    // its place at opacity 0.75, the new one 9 below at 0.25.
    const double travel = ReduceMotion::isOn() ? 0.0 : rect.height() * 0.6 * m_direction;
    const double opacity = painter.opacity();
    painter.setOpacity(opacity * (1.0 - fade));
    painter.drawText(rect.translated(0, -travel * t), flags, m_previous);
    painter.setOpacity(opacity * fade);
    painter.drawText(rect.translated(0, travel * (1.0 - t)), flags, m_text);
    painter.restore();
}

RollingLabel::RollingLabel(const QFont& font, const QColor& colour, QWidget* parent)
    : QWidget(parent), m_font(font), m_colour(colour), m_roll(new NumberRoll(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void RollingLabel::setText(const QString& text, std::optional<double> number)
{
    // Compared before the roll takes the new text, as afterwards both would be equal.
    const bool resized = text != m_roll->text();
    m_roll->setText(text, number);
    setAccessibleName(text);
    if (resized)
        updateGeometry();
}

QSize RollingLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    return {int(std::ceil(metrics.horizontalAdvance(m_roll->text()))), int(std::ceil(metrics.height()))};
}

void RollingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_roll->paint(painter, QRectF(rect()), m_font, m_colour);
}

} // namespace quorvel
