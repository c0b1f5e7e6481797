#pragma once

// A briefing's crop shown on its photo: the whole picture at a given height
// (its width by the picture's aspect, a 3:2 paper placeholder until the
// picture is there), everything outside the crop darkened, a thin paper
// outline inside the crop, and the caption "4:5 · <Name>" under it. The
// picture comes from the thumbnail cache at side 360; only a change of the
// photo's path (or of the library folder) loads it again, a new aspect or
// rectangle only repaints.

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "core/UnitRect.h"
#include "tasks/Briefing.h"

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

class BriefingCropPreview : public QWidget {
    Q_OBJECT
public:
    /// The side the picture is asked for at the thumbnail cache.
    static constexpr double pictureSide = 360;
    static constexpr double cornerRadius = 8;
    static constexpr double outlineWidth = 1.5;
    static constexpr int captionSpacing = 4;
    static constexpr double captionSize = 11;
    /// The widest the caption gets beside a narrow picture before it is
    /// shortened in the middle.
    static constexpr double captionLimit = 220;

    BriefingCropPreview(const ContentPlanFaces& faces, const kelvast::tasks::BriefingCrop& crop, double height,
                        QWidget* parent = nullptr);

    /// Shows another crop; the picture is loaded again only for another path.
    void setCrop(const kelvast::tasks::BriefingCrop& crop);
    const kelvast::tasks::BriefingCrop& crop() const { return m_crop; }
    double pictureHeight() const { return m_height; }
    /// The loaded picture; none while nothing (or nothing usable) arrived.
    const std::optional<QImage>& image() const { return m_image; }
    /// The picture's size: `height` high and as wide as the picture's
    /// aspect gives, or 1.5 × `height` wide without a picture.
    QSizeF pictureSize() const;
    /// Where the picture lies in the view (top-left).
    QRectF pictureRect() const { return QRectF(QPointF(0, 0), pictureSize()); }
    /// aspect + " · " + file name.
    QString caption() const;
    /// "Ausschnitt " + aspect + " aus " + file name.
    QString spokenName() const;

    /// The darkened part of a picture of `size`: the whole area with the
    /// crop rectangle cut out (odd-even fill).
    static QPainterPath maskPath(const QSizeF& size, const kelvast::UnitRect& rect);
    /// The crop rectangle in a picture of `size`.
    static QRectF cropRect(const QSizeF& size, const kelvast::UnitRect& rect);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    /// A requested picture arrived (or the cache had none).
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void applyCrop();

    ContentPlanFacesPointer m_model;
    kelvast::tasks::BriefingCrop m_crop;
    double m_height;
    std::optional<QImage> m_image;
    /// The library file (absolute path) last asked for; a result for any
    /// other is dropped.
    std::optional<QString> m_requested;
};

} // namespace quorvel
