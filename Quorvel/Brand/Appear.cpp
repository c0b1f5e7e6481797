#include "Quorvel/Brand/Appear.h"

#include "Quorvel/Brand/Motion.h"
#include "Quorvel/Brand/Palette.h"
#include "Quorvel/Brand/Surface.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace quorvel {

FadeShiftEffect::FadeShiftEffect(QObject* parent) : QGraphicsEffect(parent)
{}

void FadeShiftEffect::setOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void FadeShiftEffect::setOffset(double offset)
{
    m_offset = offset;
    update();
}

void FadeShiftEffect::draw(QPainter* painter)
{
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->drawPixmap(QPointF(origin) + QPointF(0, m_offset), pixmap);
    painter->restore();
}

StaggeredAppear::StaggeredAppear(QWidget* target, int index)
    : QObject(target), m_target(target), m_delay(40 * std::clamp(index, 0, 8))
{
    target->installEventFilter(this);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (!m_target)
            return;
        if (auto* effect = qobject_cast<FadeShiftEffect*>(m_target->graphicsEffect())) {
            const double t = v.toDouble();
            effect->setOpacity(t);
            // Rises 6 points into place, unless motion is reduced.
            effect->setOffset(ReduceMotion::isOn() ? 0.0 : 6.0 * (1.0 - t));
        }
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
        auto* effect = new FadeShiftEffect(m_target);
        effect->setOpacity(0);
        effect->setOffset(ReduceMotion::isOn() ? 0.0 : 6.0);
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

void fadeWidget(QWidget* widget, double from, double to, std::function<void()> done)
{
    // One fade per widget: the running one stops where it is.
    for (QVariantAnimation* running :
         widget->findChildren<QVariantAnimation*>(QStringLiteral("fadeWidget"), Qt::FindDirectChildrenOnly))
        delete running;
    auto* effect = new FadeShiftEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto* animation = new QVariantAnimation(widget);
    animation->setObjectName(QStringLiteral("fadeWidget"));
    QObject::connect(animation, &QVariantAnimation::valueChanged, effect,
                     [effect](const QVariant& value) { effect->setOpacity(value.toDouble()); });
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget, animation, done = std::move(done)] {
        widget->setGraphicsEffect(nullptr);
        animation->deleteLater();
        if (done)
            done();
    });
    Motion::run(*animation, Motion::animationFor(Motion::gentle), from, to);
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
