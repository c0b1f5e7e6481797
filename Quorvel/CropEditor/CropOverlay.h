#pragma once

// The drawing laid over a picture to show one crop: the picture outside the
// crop darkened, the blocked zones of a safe-zone profile hatched in red
// inside the crop, the crop's border, its corner handles while active and a
// label with its format. The overlay takes no clicks (the view below keeps
// its gestures) and is hidden from assistive technologies. The crop editor
// paints its frame with the same painter.

#include "Quorvel/CropEditor/CropTypes.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace quorvel {

/// The red hatched fill of one blocked zone.
class HatchedZone : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 8;
    static constexpr double lineWidth = 4;

    explicit HatchedZone(QWidget* parent = nullptr);

    /// The rising lines of a zone w × h: from (x, h) to (x + h, 0) for
    /// x = −h, −h + 8, … while x < w.
    static QList<QLineF> lines(const QSizeF& size);
    /// Fills `zone` in signal red and strokes its lines, clipped to it.
    static void paint(QPainter& painter, const QRectF& zone);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class CropOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CropOverlay(QWidget* parent = nullptr);

    /// Width / height of the picture under the overlay.
    void setAspect(double aspect);
    void setCrop(const CropSuggestion& crop);
    void setProfile(const std::optional<SafeZoneProfile>& profile);
    void setActive(bool active);
    double aspect() const { return m_aspect; }
    const CropSuggestion& crop() const { return m_crop; }
    const std::optional<SafeZoneProfile>& profile() const { return m_profile; }
    bool isActive() const { return m_active; }

    /// The largest rectangle of `aspect` that fits `space`, centred; a
    /// zero rectangle at the top left without a positive aspect or space.
    static QRectF pictureRect(const QSizeF& space, double aspect);
    /// The crop in the coordinates of the picture rectangle.
    static QRectF cropRect(const QRectF& picture, const kelvast::UnitRect& rect);
    /// The zone in the coordinates of the crop rectangle.
    static QRectF zoneRect(const QRectF& crop, const kelvast::UnitRect& zone);

    /// The layers over `picture`: dimming, hatched zones, border, handles
    /// (while active) and the format label.
    static void paint(QPainter& painter, const QRectF& picture, const CropSuggestion& crop,
                      const std::optional<SafeZoneProfile>& profile, bool isActive);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_aspect = 0;
    CropSuggestion m_crop;
    std::optional<SafeZoneProfile> m_profile;
    bool m_active = false;
};

} // namespace quorvel
