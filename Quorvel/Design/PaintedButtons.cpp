/*
 * Turns one widget's mouse events into hover, press and click state for areas that exist only in
 * its painting. The event filter asks the hit-test callback which button lies at a point, and
 * setHovered() runs one shared animation that moves all wash values from their present level to
 * their goal. The wash lists hold one entry per button, so the owner has to pass the count to
 * buttonsChanged() before a hover can register.
 */
#include "Quorvel/Design/PaintedButtons.h"

#include "Quorvel/Design/Motion.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace quorvel {

PaintedButtons::PaintedButtons(QWidget* widget, ButtonAt buttonAt, std::function<void(qsizetype)> clicked,
                               bool followsReduceMotion)
    : QObject(widget), m_widget(widget), m_buttonAt(std::move(buttonAt)), m_clicked(std::move(clicked)),
      m_followsReduceMotion(followsReduceMotion)
{
    // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
    // go unnoticed.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double k = std::clamp(value.toDouble(), 0.0, 1.0);
        for (qsizetype i = 0; i < m_wash.size(); ++i) {
            const double from = m_washFrom.value(i);
            m_wash[i] = from + (m_washTo.value(i) - from) * k;
        }
        if (m_widget)
            m_widget->update();
    });
}

void PaintedButtons::buttonsChanged(qsizetype count)
{
    m_wash.resize(count, 0.0);
    m_washFrom.resize(count, 0.0);
    m_washTo.resize(count, 0.0);
    if (m_pressed && *m_pressed >= count)
        m_pressed.reset();
    // The last pointer position is tested again, so hover is right even if the mouse stays still;
    // after a Leave there is no position and no hover.
    setHovered(m_pointer ? m_buttonAt(*m_pointer) : std::nullopt);
}

void PaintedButtons::setHovered(std::optional<qsizetype> button)
{
    if (button && (*button < 0 || *button >= m_wash.size()))
        button.reset();
    if (button == m_hovered)
        return;
    m_hovered = button;
    // Fading starts from the drawn values, so moving on in mid-fade causes no jump.
    m_washFrom = m_wash;
    for (qsizetype i = 0; i < m_washTo.size(); ++i)
        m_washTo[i] = button == i ? 1.0 : 0.0;
    const Curve curve =
        m_followsReduceMotion ? Motion::pick(Motion::quick) : Curve{Motion::quick.durationMs(), Motion::quick.curve()};
    m_animation.stop();
    if (m_widget && m_widget->isVisible())
        Motion::run(m_animation, curve);
    else
        m_wash = m_washTo;
    if (m_widget) {
        if (button)
            m_widget->setCursor(Qt::PointingHandCursor);
        else
            m_widget->unsetCursor();
        m_widget->update();
    }
}

bool PaintedButtons::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPointF position = static_cast<QMouseEvent*>(event)->position();
        m_pointer = position;
        const auto button = m_buttonAt(position);
        setHovered(button);
        // m_pressed survives dragging off the button, so coming back restores the held look.
        if (m_pressed && (button == m_pressed) != m_inside) {
            m_inside = button == m_pressed;
            m_widget->update();
        }
        return false;
    }
    case QEvent::MouseButtonPress:
    // Qt reports the second press of a quick pair as a double click; without this case that click
    // would be lost.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const auto button = m_buttonAt(mouse->position());
        if (mouse->button() != Qt::LeftButton || !button)
            return false;
        m_pressed = button;
        m_inside = true;
        m_widget->update();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed || mouse->button() != Qt::LeftButton)
            return false;
        const qsizetype index = *m_pressed;
        m_pressed.reset();
        m_inside = false;
        m_widget->update();
        // A press on button 2 released over button 3 clicks nothing, yet the release is still
        // consumed.
        if (m_buttonAt(mouse->position()) == index && m_clicked)
            m_clicked(index);
        return true;
    }
    case QEvent::Leave:
        m_pointer.reset();
        setHovered(std::nullopt);
        if (m_inside) {
            m_inside = false;
            m_widget->update();
        }
        return false;
    default:
        return false;
    }
}

} // namespace quorvel
