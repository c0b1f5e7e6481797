#pragma once

// Moving and scaling a crop frame over a picture. The editor lies over the
// picture, draws the frame with its surroundings and the hatched covered
// zones of a safe-zone profile, and turns drags, pinches, clicks and the
// accessibility adjust actions into proposed rectangles (`changeProposed`,
// with `finished` false while a gesture runs). It never changes the crop
// itself: the owner applies a proposal with `setCrop`.

#include "Quorvel/CropEditor/CropTypes.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace quorvel {

/// The picture outside the crop darkened, the profile's zones hatched, the
/// crop outlined with its format label. Takes no clicks.
void paintCropOverlay(QPainter& painter, const QRectF& pictureArea, const CropSuggestion& crop,
                      const std::optional<SafeZoneProfile>& profile, bool isActive);

class CropEditor : public QWidget {
    Q_OBJECT
public:
    CropEditor(double aspect, CropSuggestion crop, std::optional<SafeZoneProfile> profile = std::nullopt,
               QWidget* parent = nullptr);

    void setCrop(const CropSuggestion& crop);
    const CropSuggestion& crop() const { return m_crop; }
    bool isActive() const { return m_active; }
    void setActive(bool active);

    /// The picture fitted into the editor (empty without space or aspect).
    QRectF pictureArea() const;
    /// The crop frame in widget coordinates.
    QRectF frameRect() const;

    /// Pinch steps (from a touchpad gesture or tests): the magnification
    /// since the pinch began, then its end.
    void pinch(double magnification);
    void endPinch();
    /// Accessibility adjust actions: scale by 1.1 and 0.9.
    void increment();
    void decrement();

    QString accessibleLabel() const;
    QString accessibleValue() const;
    static QString accessibleHint();

signals:
    void changeProposed(const kelvast::UnitRect& rect, bool finished);
    void activeChanged(bool active);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void updateCursor(const QPointF& pos);
    double m_aspect;
    CropSuggestion m_crop;
    std::optional<SafeZoneProfile> m_profile;
    bool m_active = false;
    std::optional<kelvast::UnitRect> m_dragOrigin;
    std::optional<kelvast::UnitRect> m_magnifyOrigin;
    std::optional<QPointF> m_pressPoint;
    bool m_pressOnFrame = false;
    bool m_dragging = false;
    double m_pinchTotal = 1;
};

} // namespace quorvel
