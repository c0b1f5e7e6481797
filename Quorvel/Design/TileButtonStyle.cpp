/*
 * Fades a tile's content while it is pressed and switches its focus ring with keyboard focus.
 * Press and release both lead to `applyOpacity`, which aims one shared animation at
 * `contentOpacity()`; each animated value is then passed to the tile's direct children.
 */
#include "Quorvel/Design/TileButtonStyle.h"

#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Motion.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace quorvel {

TileButton::TileButton(double cornerRadius, QWidget* parent)
    : QAbstractButton(parent), m_radius(cornerRadius), m_layout(new QVBoxLayout(this)),
      m_focusRing(new FocusRing(this, cornerRadius))
{
    setFocusPolicy(Qt::StrongFocus);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(this, &QAbstractButton::pressed, this, &TileButton::applyOpacity);
    connect(this, &QAbstractButton::released, this, &TileButton::applyOpacity);
    connect(&m_opacity, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // Children are looked up on every value, so content added later is included. An opacity
        // effect already there is reused, while another kind of effect is replaced.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(child->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(child);
                child->setGraphicsEffect(effect);
            }
            effect->setOpacity(v.toDouble());
        }
    });
}

void TileButton::applyOpacity()
{
    m_opacity.stop();
    // Starts from the value reached so far: a release at 0.9 fades from 0.9 to 1 without a jump.
    // Before the first run there is no value, so 1 is used.
    m_opacity.setStartValue(m_opacity.currentValue().isValid() ? m_opacity.currentValue().toDouble() : 1.0);
    m_opacity.setEndValue(contentOpacity());
    const Curve curve = Motion::pick(Motion::quick);
    m_opacity.setDuration(curve.durationMs);
    m_opacity.setEasingCurve(curve.curve);
    m_opacity.start();
}

QSize TileButton::sizeHint() const
{
    return m_layout->sizeHint();
}

void TileButton::setShowsFocusRing(bool shows)
{
    m_ringEnabled = shows;
    if (m_focusRing)
        m_focusRing->setFocused(shows && hasFocus());
}

void TileButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    if (m_focusRing)
        m_focusRing->setFocused(m_ringEnabled);
}

void TileButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    if (m_focusRing)
        m_focusRing->setFocused(false);
}

// `QAbstractButton` leaves this pure virtual, so the empty body is needed.
void TileButton::paintEvent(QPaintEvent*)
{
    // The content draws itself; the ring lies outside, in the parent.
}

} // namespace quorvel
