#include "Quorvel/Brand/TileButtonStyle.h"

#include "Quorvel/Brand/Motion.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Surface.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

void paintFocusRing(QPainter& painter, const QRectF& rect, double cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Palette::accent(), 2));
    painter.drawPath(roundedShape(rect.adjusted(-2, -2, 2, 2), cornerRadius + 2));
    painter.restore();
}

TileButton::TileButton(double cornerRadius, QWidget* parent)
    : QAbstractButton(parent), m_radius(cornerRadius), m_layout(new QVBoxLayout(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // Room for the focus ring, which lies 3 pt outside the tile.
    m_layout->setContentsMargins(4, 4, 4, 4);
    connect(this, &QAbstractButton::pressed, this, &TileButton::applyOpacity);
    connect(this, &QAbstractButton::released, this, &TileButton::applyOpacity);
    connect(&m_opacity, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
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
    m_opacity.setStartValue(m_opacity.currentValue().isValid() ? m_opacity.currentValue().toDouble() : 1.0);
    m_opacity.setEndValue(contentOpacity());
    m_opacity.setDuration(Motion::quick.durationMs());
    m_opacity.setEasingCurve(Motion::quick.curve());
    m_opacity.start();
}

QSize TileButton::sizeHint() const
{
    return m_layout->sizeHint();
}

void TileButton::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    update();
}

void TileButton::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void TileButton::paintEvent(QPaintEvent*)
{
    if (!showsFocusRing())
        return;
    QPainter painter(this);
    paintFocusRing(painter, QRectF(rect()).adjusted(4, 4, -4, -4), m_radius);
}

} // namespace quorvel
