/*
 * Draws an export's preview picture over a plain placeholder and fetches that picture without
 * blocking the GUI thread. A load resolves the ref to a path, renders and decodes on a worker,
 * then hands the image back through the source's context object. The result is accepted only if
 * the widget still exists and still shows the same ref. The ref of the last started load is
 * remembered, so showing the widget again does not render again.
 */
#include "Quorvel/PostViews/ExportImage.h"

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/ExportWatch/PostExportsModel.h"

#include "core/RunDetached.h"
#include "publish/PostRenderer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

using kelvast::tasks::ExportRef;

ExportPreviewSource ExportPreviewSource::of(PostExportsModel* exports)
{
    ExportPreviewSource source;
    source.context = exports ? exports->postExportsObject() : nullptr;
    // The closure holds the model weakly, so a source that outlives the model resolves to nothing
    // instead of calling a dead object. A null `exports` takes the same path.
    PostExportsPointer guarded(exports);
    source.resolve = [guarded](const ExportRef& ref) -> std::optional<QString> {
        if (!guarded)
            return std::nullopt;
        return guarded->exportURL(ref);
    };
    // `render` stays empty here, which makes `load` fall back to `renderPreview`.
    return source;
}

std::optional<QByteArray> ExportPreviewSource::renderPreview(const QString& path, bool isVideo, int pixel)
{
    namespace renderer = kelvast::publish::PostRenderer;
    if (isVideo)
        return renderer::videoPreview(path, pixel);
    // The picture renderer reports failure by throwing, so its error is turned into the same
    // absent result callers test for videos.
    try {
        return renderer::preview(path, pixel);
    } catch (const kelvast::publish::PostRenderError&) {
        return std::nullopt;
    }
}

namespace detail_exportimage {

/// The frame of `image` filled with `picture` (aspect fill, centred).
QRectF filledRect(const QSizeF& picture, const QRectF& frame)
{
    // An empty picture would cause a division by zero below.
    if (picture.width() <= 0 || picture.height() <= 0)
        return frame;
    // The larger ratio covers the frame on both axes. A 1000 × 500 picture in a 100 × 125 frame
    // takes max(0.1, 0.25), is drawn 250 × 125 and starts at x = -75.
    const double scale = std::max(frame.width() / picture.width(), frame.height() / picture.height());
    const QSizeF drawn = picture * scale;
    return {frame.center().x() - drawn.width() / 2, frame.center().y() - drawn.height() / 2, drawn.width(),
            drawn.height()};
}

} // namespace detail_exportimage

ExportImage::ExportImage(PostExportsModel* exports, const ExportRef& ref, int pixel, QWidget* parent)
    : ExportImage(ExportPreviewSource::of(exports), ref, pixel, parent)
{}

ExportImage::ExportImage(ExportPreviewSource source, const ExportRef& ref, int pixel, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_ref(ref), m_pixel(pixel)
{
    setObjectName(QStringLiteral("exportImage"));
    setAttribute(Qt::WA_TranslucentBackground);
    hideFromAccessibility(this);
}

void ExportImage::setRef(const ExportRef& ref)
{
    if (ref == m_ref)
        return;
    m_ref = ref;
    m_image = QImage();
    // Forgetting the started ref matters when a hidden widget goes from A to B and back to A.
    // Otherwise `showEvent` would take A as already loaded although its picture was just cleared.
    m_started.reset();
    update();
    if (isVisible())
        load();
}

void ExportImage::setCornerRadius(double radius)
{
    m_radius = std::max(0.0, radius);
    update();
}

void ExportImage::setFrameSize(const QSizeF& frame)
{
    m_frame = frame;
    update();
}

QSizeF ExportImage::frameSize() const
{
    return m_frame ? *m_frame : QSizeF(size());
}

void ExportImage::load()
{
    // Set before the path is resolved, so a failed attempt also counts as started and is not
    // repeated on the next show. Calling `load` directly tries again.
    m_started = m_ref;
    const std::optional<QString> path = m_source.resolve ? m_source.resolve(m_ref) : std::nullopt;
    if (!path) {
        // This signal fires before `load` returns, unlike the one after a render.
        emit loaded();
        return;
    }
    QObject* context = m_source.context ? m_source.context.data() : QCoreApplication::instance();
    // The worker gets copies of these values because the widget may be destroyed while it runs.
    const ExportRef ref = m_ref;
    const bool isVideo = ref.isVideo();
    const int pixel = m_pixel;
    auto render = m_source.render;
    QPointer<ExportImage> self(this);
    // The render runs to its end even when the widget goes or shows another
    // export meanwhile; its picture is then dropped.
    kelvast::runDetachedThen(
        context, kelvast::TaskPriority::utility,
        [render = std::move(render), path = *path, isVideo, pixel]() -> QImage {
            const std::optional<QByteArray> data =
                render ? render(path, isVideo, pixel) : ExportPreviewSource::renderPreview(path, isVideo, pixel);
            return data ? QImage::fromData(*data) : QImage();
        },
        [self, ref](const QImage& picture) {
            if (!self || self->m_ref != ref)
                return;
            // A failed render arrives as a null image, which brings the placeholder back, and
            // `loaded` is still emitted.
            self->m_image = picture;
            self->update();
            emit self->loaded();
        });
}

void ExportImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An empty `m_started` differs from every ref, so the first show always loads.
    if (m_started != m_ref)
        load();
}

void ExportImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(QPointF(0, 0), frameSize());
    QPainterPath shape;
    if (m_radius > 0)
        shape.addRoundedRect(frame, m_radius, m_radius);
    else
        shape.addRect(frame);
    painter.fillPath(shape, Palette::well());
    if (m_image.isNull())
        return;
    // The filled picture usually extends past the frame on one axis; the clip cuts that off and
    // rounds the corners.
    painter.setClipPath(shape);
    painter.drawImage(detail_exportimage::filledRect(QSizeF(m_image.size()), frame), m_image);
}

ExportThumbnail::ExportThumbnail(PostExportsModel* exports, const ExportRef& ref, double side, QWidget* parent)
    : ExportThumbnail(ExportPreviewSource::of(exports), ref, side, parent)
{}

ExportThumbnail::ExportThumbnail(ExportPreviewSource source, const ExportRef& ref, double side, QWidget* parent)
    : ExportImage(std::move(source), ref, pixelFor(side), parent)
{
    setObjectName(QStringLiteral("exportThumbnail"));
    const QSizeF frame = frameFor(side);
    setFrameSize(frame);
    setCornerRadius(4);
    // The small subtraction keeps floating-point noise from adding a pixel: 55.0000000001 becomes
    // 55, not 56. A real fraction still rounds up, so side 45 gives a widget of 45 × 57 around a
    // frame 56.25 high.
    setFixedSize(int(std::ceil(frame.width() - 1e-9)), int(std::ceil(frame.height() - 1e-9)));
}

int ExportThumbnail::pixelFor(double side)
{
    return int(std::floor(side * 2.5));
}

QSizeF ExportThumbnail::frameFor(double side)
{
    return {side, side * 1.25};
}

} // namespace quorvel
