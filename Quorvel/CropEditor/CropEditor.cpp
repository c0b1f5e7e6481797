#include "Quorvel/CropEditor/CropEditor.h"
#include "Quorvel/CropEditor/CropOverlay.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::UnitRect;

namespace detail_cropeditor {
QRectF toView(const QRectF& area, const UnitRect& r)
{
    return {area.left() + r.x * area.width(), area.top() + r.y * area.height(), r.width * area.width(),
            r.height * area.height()};
}
} // namespace detail_cropeditor

void paintCropOverlay(QPainter& painter, const QRectF& area, const CropSuggestion& crop,
                      const std::optional<SafeZoneProfile>& profile, bool isActive)
{
    CropOverlay::paint(painter, area, crop, profile, isActive);
}

CropEditor::CropEditor(double aspect, CropSuggestion crop, std::optional<SafeZoneProfile> profile, QWidget* parent)
    : QWidget(parent), m_aspect(aspect), m_crop(std::move(crop)), m_profile(std::move(profile))
{
    setMouseTracking(true);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAccessibleName(accessibleLabel());
    setAccessibleDescription(accessibleValue() + QLatin1Char(' ') + accessibleHint());
}

void CropEditor::setCrop(const CropSuggestion& crop)
{
    m_crop = crop;
    setAccessibleName(accessibleLabel());
    update();
}

void CropEditor::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
    update();
}

QRectF CropEditor::pictureArea() const
{
    const double W = width();
    const double H = height();
    if (!(m_aspect > 0) || W <= 0 || H <= 0)
        return {};
    const double w = std::min(H * m_aspect, W);
    const double h = w / m_aspect;
    return {(W - w) / 2, (H - h) / 2, w, h};
}

QRectF CropEditor::frameRect() const
{
    const QRectF area = pictureArea();
    if (area.isEmpty())
        return {};
    return detail_cropeditor::toView(area, m_crop.rect);
}

QString CropEditor::accessibleLabel() const
{
    return QStringLiteral("Ausschnitt ") + m_crop.format;
}

QString CropEditor::accessibleValue() const
{
    if (m_profile)
        return QStringLiteral("Verdeckte Bereiche von ") + m_profile->name
            + QStringLiteral(" schraffiert. Das Original bleibt unverändert.");
    return QStringLiteral("Das Original bleibt unverändert.");
}

QString CropEditor::accessibleHint()
{
    return QStringLiteral("Mit den Pfeiltasten verschieben, mit Plus und Minus skalieren.");
}

void CropEditor::increment()
{
    emit changeProposed(CropPlanner::scaled(m_crop.rect, 1.1), true);
}

void CropEditor::decrement()
{
    emit changeProposed(CropPlanner::scaled(m_crop.rect, 0.9), true);
}

void CropEditor::pinch(double magnification)
{
    if (!m_magnifyOrigin)
        m_magnifyOrigin = m_crop.rect;
    setActive(true);
    emit changeProposed(CropPlanner::scaled(*m_magnifyOrigin, magnification), false);
}

void CropEditor::endPinch()
{
    m_magnifyOrigin.reset();
    m_pinchTotal = 1;
    emit changeProposed(m_crop.rect, true);
}

bool CropEditor::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && frameRect().contains(gesture->position())) {
            m_pinchTotal *= 1.0 + gesture->value();
            if (std::abs(m_pinchTotal - 1.0) >= 0.01 || m_magnifyOrigin)
                pinch(m_pinchTotal);
            return true;
        }
        if (gesture->gestureType() == Qt::EndNativeGesture && m_magnifyOrigin) {
            endPinch();
            return true;
        }
    }
    return QWidget::event(event);
}

void CropEditor::updateCursor(const QPointF& pos)
{
    if (m_dragging)
        setCursor(Qt::ClosedHandCursor);
    else if (frameRect().contains(pos))
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void CropEditor::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPoint = event->position();
    m_pressOnFrame = frameRect().contains(event->position());
    m_dragging = false;
}

void CropEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressPoint || !m_pressOnFrame) {
        updateCursor(event->position());
        return;
    }
    const QPointF delta = event->position() - *m_pressPoint;
    if (!m_dragging && std::hypot(delta.x(), delta.y()) < 1)
        return;
    m_dragging = true;
    setCursor(Qt::ClosedHandCursor);
    if (!m_dragOrigin)
        m_dragOrigin = m_crop.rect;
    setActive(true);
    const QRectF area = pictureArea();
    if (area.width() > 0 && area.height() > 0)
        emit changeProposed(CropPlanner::moved(*m_dragOrigin, delta.x() / area.width(), delta.y() / area.height()),
                            false);
}

void CropEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressPoint)
        return;
    if (m_dragging) {
        m_dragging = false;
        m_dragOrigin.reset();
        emit changeProposed(m_crop.rect, true);
    } else {
        // A click on the frame makes it active; beside it, inactive.
        setActive(m_pressOnFrame);
    }
    m_pressPoint.reset();
    updateCursor(event->position());
}

void CropEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCropOverlay(painter, pictureArea(), m_crop, m_profile, m_active);
}

} // namespace quorvel
