#include "Quorvel/Brand/Appear.h"

#include "Quorvel/Brand/Motion.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Surface.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace quorvel {

StaggeredAppear::StaggeredAppear(QWidget* target, int index)
    : QObject(target), m_target(target), m_delay(40 * std::clamp(index, 0, 8))
{
    target->installEventFilter(this);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (!m_target)
            return;
        if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_target->graphicsEffect()))
            effect->setOpacity(v.toDouble());
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // Leave no effect behind once shown (effects cost a render pass).
        if (m_target)
            m_target->setGraphicsEffect(nullptr);
    });
}

bool StaggeredAppear::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_target && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        auto* effect = new QGraphicsOpacityEffect(m_target);
        effect->setOpacity(0);
        m_target->setGraphicsEffect(effect);
        const Curve curve = Motion::animationFor(Motion::gentle);
        m_animation.setStartValue(0.0);
        m_animation.setEndValue(1.0);
        m_animation.setDuration(curve.durationMs);
        m_animation.setEasingCurve(curve.curve.type() == QEasingCurve::OutBack ? QEasingCurve::OutCubic : curve.curve);
        QTimer::singleShot(ReduceMotion::isOn() ? 0 : m_delay, this, [this] { m_animation.start(); });
    }
    return QObject::eventFilter(object, event);
}

void paintHoverTint(QPainter& painter, const QRectF& rect, double cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::ink(), 0.04));
    painter.drawPath(roundedShape(rect, cornerRadius));
    painter.restore();
}

} // namespace quorvel
