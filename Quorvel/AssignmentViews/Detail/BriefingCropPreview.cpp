/*
 * Paints a photo with everything outside the chosen crop dimmed, an outline around the crop and a
 * caption below. The picture is requested when the widget is shown, and again while visible if the
 * crop or the library folder changes. load() remembers the requested file, so a new crop of the
 * same photo repaints without another request. Each arriving picture can change the aspect ratio
 * and with it the fixed size, so the layout is told as well.
 */
#include "Quorvel/AssignmentViews/Detail/BriefingCropPreview.h"

#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

BriefingCropPreview::BriefingCropPreview(const ContentPlanFaces& faces, const kelvast::tasks::BriefingCrop& crop,
                                         double height, QWidget* parent)
    : QWidget(parent), m_model(faces), m_crop(crop), m_height(std::max(0.0, height))
{
    setObjectName(QStringLiteral("BriefingCropPreview"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Picture, mask and caption are painted here, so the whole preview is
    // one element for a screen reader.
    applyCrop();
    if (faces.plan)
        faces.library->connectFolderChanges(this, [this] {
            // A hidden preview skips the load; showEvent() makes up for it, since load() compares
            // the file under the new folder with the last one requested.
            if (isVisible())
                load();
        });
}

void BriefingCropPreview::setCrop(const kelvast::tasks::BriefingCrop& crop)
{
    if (crop == m_crop)
        return;
    m_crop = crop;
    applyCrop();
    update();
    if (isVisible())
        load();
}

void BriefingCropPreview::applyCrop()
{
    setAccessibleName(spokenName());
    setToolTip(caption());
}

QString BriefingCropPreview::caption() const
{
    return m_crop.aspect() + QStringLiteral(" · ") + m_crop.path().name();
}

QString BriefingCropPreview::spokenName() const
{
    return QStringLiteral("Ausschnitt ") + m_crop.aspect() + QStringLiteral(" aus ") + m_crop.path().name();
}

QSizeF BriefingCropPreview::pictureSize() const
{
    // The height is fixed and the width follows the image: at height 100 a 300 × 200 image is 150
    // wide. Without a usable image a 3:2 area holds the place, and the height check keeps the
    // division from dividing by zero.
    if (m_image && m_image->height() > 0)
        return {m_height * double(m_image->width()) / double(m_image->height()), m_height};
    return {m_height * 1.5, m_height};
}

QRectF BriefingCropPreview::cropRect(const QSizeF& size, const kelvast::UnitRect& rect)
{
    // Turns fractions of the picture into pixels: on 200 × 100, x 0.25, y 0, width 0.5 and height
    // 1 give a rectangle at (50, 0) of 100 × 100.
    return {rect.x * size.width(), rect.y * size.height(), rect.width * size.width(), rect.height * size.height()};
}

QPainterPath BriefingCropPreview::maskPath(const QSizeF& size, const kelvast::UnitRect& rect)
{
    QPainterPath path;
    // With the odd-even rule a point inside both rectangles counts as outside, which leaves the
    // crop as a hole in the dimming.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(QPointF(0, 0), size));
    path.addRect(cropRect(size, rect));
    return path;
}

QSize BriefingCropPreview::sizeHint() const
{
    const QSizeF picture = pictureSize();
    // Must be the same font as in paintEvent(), or the reserved caption line would not fit the
    // painted one.
    const QFontMetricsF metrics(Font::text(captionSize, Font::Weight::semibold));
    // The caption may reach beyond a narrow picture, up to a limit.
    const double captionWidth = std::min(metrics.horizontalAdvance(caption()), captionLimit);
    return {int(std::ceil(std::max(picture.width(), captionWidth))),
            int(std::ceil(picture.height() + captionSpacing + metrics.height()))};
}

void BriefingCropPreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void BriefingCropPreview::load()
{
    if (!m_model)
        return;
    const std::optional<QString> folder = m_model.library()->folder();
    const std::optional<QString> file =
        folder && !folder->isEmpty() ? m_crop.path().url(*folder) : std::optional<QString>();
    // Compares files, not crops, so repeated shows and new crops of one photo end here.
    if (file == m_requested)
        return;
    m_requested = file;
    if (!file) {
        // Without a file there is no picture of this photo; the picture of
        // another one must not stand in for it.
        if (m_image) {
            m_image.reset();
            updateGeometry();
            update();
        }
        return;
    }
    // The old picture stays until the new one is there. The work answers on
    // the model; a preview gone by then, or one asking for another file
    // meanwhile, receives nothing.
    const QPointer<BriefingCropPreview> self(this);
    const QString asked = *file;
    m_model->thumbnailImage(asked, pictureSide, m_model.object(), [self, asked](const std::optional<QImage>& image) {
        if (!self || self->m_requested != asked)
            return;
        // An empty or null answer clears the old picture too, so the plain area appears instead of
        // the previous photo.
        const bool usable = image && !image->isNull() && image->height() > 0;
        self->m_image = usable ? image : std::nullopt;
        // The size policy is fixed, so the layout adopts the new width from sizeHint() after this
        // call.
        self->updateGeometry();
        self->update();
        emit self->loaded();
    });
}

void BriefingCropPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF picture = pictureRect();

    // The rounded clip belongs to the picture alone; without the restore below, it would cut off
    // the caption.
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(picture, cornerRadius, cornerRadius);
    painter.setClipPath(clip);
    if (m_image)
        painter.drawImage(picture, *m_image);
    else
        painter.fillRect(picture, Palette::paper());
    painter.fillPath(maskPath(picture.size(), m_crop.rect()), Palette::withOpacity(Palette::ink(), 0.5));
    // The outline borders the crop from inside; a crop thinner than the line
    // has none.
    const QRectF crop = cropRect(picture.size(), m_crop.rect());
    if (crop.width() >= outlineWidth && crop.height() >= outlineWidth) {
        QPen pen(Palette::paper(), outlineWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen paints half its width to each side of the path, so moving the rectangle in by half
        // puts the line's outer edge on the crop's edge.
        const double inset = outlineWidth / 2;
        painter.drawRect(crop.adjusted(inset, inset, -inset, -inset));
    }
    painter.restore();

    const QFont font = Font::text(captionSize, Font::Weight::semibold);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Palette::inkMuted());
    // Uses the widget's whole width, so a caption may run past a narrow picture. A longer one is
    // shortened in the middle, which keeps the aspect at the start and the end of the file name
    // readable.
    const QRectF line(0, picture.height() + captionSpacing, std::max(double(width()), 1.0), metrics.height());
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(caption(), Qt::ElideMiddle, line.width()));
}

} // namespace quorvel
