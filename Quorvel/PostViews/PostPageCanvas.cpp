/*
 * Draws post pages at any scale. Geometry is worked out in page units, 1080 to a slide, and
 * multiplied by `slideWidth / 1080` just before painting. The static `PostPageCanvas::paint` does
 * the drawing for both the canvas widget and the cover, so a change there shows in both. Pictures
 * come from a `PostEditorImages` loader whose `changed` signal triggers a repaint; until a picture
 * is there, its slot is a plain well. The cover starts its loads when it becomes visible.
 */
#include "Quorvel/PostViews/PostPageCanvas.h"

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::tasks::Assignment;
using kelvast::tasks::PostAspect;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;

namespace detail_postpagecanvas {

/// Page units across one slide.
constexpr double slideUnits = 1080;

// Tolerates floating-point error before rounding up, so 450.0000000001 gives 450 and 450.2 gives
// 451. Negative values give 0, which keeps widget sizes valid.
int roundedUp(double value)
{
    return std::max(0, int(std::ceil(value - 1e-9)));
}

double pageHeight(PostAspect aspect)
{
    return double(kelvast::tasks::pixelSize(aspect).height);
}

/// The rectangle in page units scaled to points.
QRectF scaled(const QRectF& rect, double scale)
{
    return {rect.x() * scale, rect.y() * scale, rect.width() * scale, rect.height() * scale};
}

// The slot is in points, already scaled, so border and dashes keep their thickness at every page
// scale.
void paintEmptySlot(QPainter& painter, const QRectF& slot)
{
    painter.fillRect(slot, Palette::well());
    // The dashed border lies inside the slot's edge.
    QPen pen(Palette::withOpacity(Palette::accent(), 0.7), 1);
    // Qt counts dashes in pen widths; with a pen of 1 that is 4 points drawn and 3 left out.
    pen.setDashPattern({4, 3});
    pen.setMiterLimit(10);
    // Pen, brush and antialiasing are put back afterwards, because the page goes on painting its
    // other slots with the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half the pen's width on every side keeps the whole stroke within the slot.
    painter.drawRoundedRect(slot.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
    painter.restore();
    Symbols::paintAt(painter, slot.center(), PostPageCanvas::plusSize(slot.size()), QStringLiteral("plus"),
                     Palette::accent());
}

} // namespace detail_postpagecanvas

using namespace detail_postpagecanvas;

// --- PostPageCanvas -----------------------------------------------------------

PostPageCanvas::PostPageCanvas(const PostPage& page, PostAspect aspect, PostEditorImages* images, double slideWidth,
                               bool showsEmptySlots, QWidget* parent)
    : QWidget(parent), m_page(page), m_aspect(aspect), m_images(images), m_slideWidth(slideWidth),
      m_showsEmptySlots(showsEmptySlots)
{
    setObjectName(QStringLiteral("postPageCanvas"));
    // The loader may be null; slots with items are then painted as wells. It is held in a
    // QPointer, so a loader destroyed before the canvas has the same effect.
    if (images)
        connect(images, &PostEditorImages::changed, this, qOverload<>(&QWidget::update));
    fitSize();
}

void PostPageCanvas::setPage(const PostPage& page)
{
    if (page == m_page)
        return;
    // The layout or span may differ, and with it the widget's width, so the size is fitted again
    // before the repaint.
    m_page = page;
    fitSize();
    update();
}

void PostPageCanvas::setSlideWidth(double slideWidth)
{
    m_slideWidth = slideWidth;
    fitSize();
    update();
}

void PostPageCanvas::fitSize()
{
    const QSizeF size = pageSize(m_page, m_aspect, m_slideWidth);
    // Rounding up keeps a fractional last row or column: a page 360.5 points wide gets 361 pixels,
    // not 360.
    setFixedSize(roundedUp(size.width()), roundedUp(size.height()));
}

qint64 PostPageCanvas::span(const PostPage& page)
{
    return page.layout == PostLayoutKind::panorama ? page.span() : 1;
}

QSizeF PostPageCanvas::pageSize(const PostPage& page, PostAspect aspect, double slideWidth)
{
    // With a slide width of 360, a span of 3 and a page height of 1350 units, the page is 1080 by
    // 450 points.
    return {slideWidth * double(span(page)), slideWidth * pageHeight(aspect) / slideUnits};
}

QList<PostPageCanvas::Slot> PostPageCanvas::pageSlots(const PostPage& page, PostAspect aspect, double slideWidth)
{
    const double scale = slideWidth / slideUnits;
    const QList<QRectF> cells =
        kelvast::tasks::cells(page.layout, QSizeF(slideUnits, pageHeight(aspect)), page.margin(), span(page));
    QList<Slot> result;
    result.reserve(cells.size());
    // The layout's cells set the number of slots. Three cells with two items give items 0, 1 and
    // none; items beyond the last cell get no slot.
    for (qsizetype i = 0; i < cells.size(); ++i)
        result.append(
            Slot{scaled(cells.at(i), scale), i < page.items.size() ? std::optional<qsizetype>(i) : std::nullopt});
    return result;
}

double PostPageCanvas::plusSize(const QSizeF& slot)
{
    // Takes 12 % of the shorter side but at least 10 points: a slot of 200 × 300 gives 24, one of
    // 50 × 80 would give 6 and so gets 10.
    return std::max(0.12 * std::min(slot.width(), slot.height()), 10.0);
}

// Works without a widget, on whatever painter it is given, and restores that painter's state at
// the end. It must derive cells and scale as `pageSlots` does, or the slots reported there would
// no longer match the picture.
void PostPageCanvas::paint(QPainter& painter, const PostPage& page, PostAspect aspect, const PostEditorImages* images,
                           double slideWidth, bool showsEmptySlots)
{
    const double scale = slideWidth / slideUnits;
    const QRectF frame(QPointF(0, 0), pageSize(page, aspect, slideWidth));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Intersecting keeps a clip the caller has already set; the cover relies on this to hold the
    // page within its own area.
    painter.setClipRect(frame, Qt::IntersectClip);
    const auto rgb = kelvast::tasks::rgb255(page.background);
    painter.fillRect(frame, QColor(rgb[0], rgb[1], rgb[2]));
    const QList<QRectF> cells =
        kelvast::tasks::cells(page.layout, QSizeF(slideUnits, pageHeight(aspect)), page.margin(), span(page));
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QRectF& cell = cells.at(i);
        const QRectF slot = scaled(cell, scale);
        if (i >= page.items.size()) {
            if (showsEmptySlots)
                paintEmptySlot(painter, slot);
            else
                painter.fillRect(slot, Palette::well());
            continue;
        }
        const kelvast::tasks::PostItem& item = page.items.at(i);
        const QImage image = images ? images->image(item.ref) : QImage();
        // No loader, or no picture for this reference at the moment. The well holds the place
        // until a `changed` signal brings the next repaint.
        if (image.isNull()) {
            painter.fillRect(slot, Palette::well());
            continue;
        }
        // The placement is computed against the unscaled cell, then scaled like the slot, so the
        // crop around the focus does not depend on the size on screen.
        const QRectF placed = kelvast::tasks::imageRect(page.layout, QSizeF(image.size()), cell, item.focus);
        painter.save();
        // The placed picture may be larger than its slot; the clip cuts off what would run into
        // the margins or neighbouring slots.
        painter.setClipRect(slot, Qt::IntersectClip);
        painter.drawImage(scaled(placed, scale), image);
        painter.restore();
    }
    painter.restore();
}

QSize PostPageCanvas::sizeHint() const
{
    return size();
}

void PostPageCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, m_page, m_aspect, m_images, m_slideWidth, m_showsEmptySlots);
}

// --- PostLayoutPictogram ------------------------------------------------------

PostLayoutPictogram::PostLayoutPictogram(PostLayoutKind layout, double width, QWidget* parent)
    : QWidget(parent), m_layout(layout), m_width(width)
{
    setObjectName(QStringLiteral("postLayoutPictogram"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(roundedUp(width), roundedUp(width * 1.25));
}

QList<QRectF> PostLayoutPictogram::slotRects(PostLayoutKind layout, double width)
{
    const qint64 span = layout == PostLayoutKind::panorama ? 2 : 1;
    const double margin = layout == PostLayoutKind::fill ? 0 : 0.1;
    // A panorama is laid out over two slides, 200 units wide, and squeezed sideways alone: at a
    // width of 40 one unit is 0.2 points across but 0.4 down.
    const double across = width / (100.0 * double(span));
    const double down = width / 100.0;
    QList<QRectF> result;
    for (const QRectF& cell : kelvast::tasks::cells(layout, QSizeF(100, 125), margin, span))
        result.append(QRectF(cell.x() * across, cell.y() * down, cell.width() * across, cell.height() * down));
    return result;
}

std::optional<QRectF> PostLayoutPictogram::cutLine(PostLayoutKind layout, double width)
{
    if (layout != PostLayoutKind::panorama)
        return std::nullopt;
    // Centred on the middle and one point wide: at a width of 40 it runs from 19.5 to 20.5.
    return QRectF(width / 2 - 0.5, 0, 1, width * 1.25);
}

QSize PostLayoutPictogram::sizeHint() const
{
    return size();
}

void PostLayoutPictogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF page(0, 0, m_width, m_width * 1.25);
    QPainterPath shape;
    shape.addRoundedRect(page, 2, 2);
    painter.fillPath(shape, Palette::paper());
    const QColor slotColour = Palette::withOpacity(Palette::inkMuted(), 0.55);
    for (const QRectF& slot : slotRects(m_layout, m_width)) {
        QPainterPath path;
        path.addRoundedRect(slot, 1.5, 1.5);
        painter.fillPath(path, slotColour);
    }
    // Painted after the slots and in the page's colour, so it looks like a gap through them.
    if (const std::optional<QRectF> line = cutLine(m_layout, m_width))
        painter.fillRect(*line, Palette::paper());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(page.adjusted(0.5, 0.5, -0.5, -0.5), 1.5, 1.5);
}

// --- PostCover ----------------------------------------------------------------

PostCover::PostCover(PostExportsModel* exports, const Assignment& post, int pixel, QWidget* parent)
    : PostCover(ExportPreviewSource::of(exports), post, pixel, parent)
{}

PostCover::PostCover(ExportPreviewSource source, const Assignment& post, int pixel, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_post(post), m_pixel(pixel),
      m_images(new PostEditorImages(pixel, this))
{
    setObjectName(QStringLiteral("postCover"));
    connect(m_images, &PostEditorImages::changed, this, qOverload<>(&QWidget::update));
    hideFromAccessibility(this);
    // The cover is not visible yet, so this may create the export preview but starts no load of
    // canvas pictures; `showEvent` does that.
    rebuild();
}

void PostCover::setPost(const Assignment& post)
{
    if (post == m_post)
        return;
    m_post = post;
    rebuild();
}

PostCover::Shows PostCover::showsFor(const Assignment& post)
{
    if (post.postPages.isEmpty())
        return Shows::placeholder;
    const PostPage& first = post.postPages.first();
    if (!first.isPlainImage())
        return Shows::canvas;
    // A plain page without items counts as placeholder, which is why `rebuild` can take the first
    // item without a check.
    return first.items.isEmpty() ? Shows::placeholder : Shows::exportImage;
}

PostCover::Shows PostCover::shows() const
{
    return showsFor(m_post);
}

QRectF PostCover::canvasRect(const Assignment& post, const QSizeF& size)
{
    const double ratio = pageHeight(post.postAspect()) / slideUnits;
    // The larger of the two widths that fill the area. With a ratio of 1.25, an area of 100 × 150
    // needs max(100, 120) = 120, so the canvas is 120 × 150 and starts at x = -10. This measures
    // one slide; a panorama runs on to the right and is clipped.
    const double slideWidth = std::max(size.width(), size.height() / ratio);
    const QSizeF canvas(slideWidth, slideWidth * ratio);
    return {(size.width() - canvas.width()) / 2, (size.height() - canvas.height()) / 2, canvas.width(),
            canvas.height()};
}

void PostCover::rebuild()
{
    if (shows() == Shows::exportImage) {
        const kelvast::tasks::ExportRef ref = m_post.postPages.first().items.first().ref;
        if (m_exportImage) {
            m_exportImage->setRef(ref);
        } else {
            m_exportImage = new ExportImage(m_source, ref, m_pixel, this);
            m_exportImage->setGeometry(rect());
            // Qt leaves a child hidden when it is created under a parent already on screen, so it
            // is shown explicitly.
            m_exportImage->setVisible(true);
        }
    } else if (m_exportImage) {
        delete m_exportImage;
        // `resizeEvent` and the next `rebuild` test this pointer, so it must not outlive the
        // widget.
        m_exportImage = nullptr;
    }
    if (isVisible())
        loadFirstPage();
    update();
}

void PostCover::loadFirstPage()
{
    if (shows() != Shows::canvas)
        return;
    const PostPage& first = m_post.postPages.first();
    // Hiding and showing the cover again, or a change elsewhere in the post, leaves the first page
    // equal and starts no second load.
    if (m_loadedPage == first)
        return;
    m_loadedPage = first;
    QList<kelvast::tasks::ExportRef> refs;
    for (const kelvast::tasks::PostItem& item : first.items)
        refs.append(item.ref);
    m_images->load(refs, m_source.resolve);
}

void PostCover::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    loadFirstPage();
}

void PostCover::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The preview is in no layout, so its geometry has to follow the cover by hand.
    if (m_exportImage)
        m_exportImage->setGeometry(rect());
}

void PostCover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    switch (shows()) {
    case Shows::placeholder:
        painter.fillRect(area, Palette::well());
        return;
    case Shows::exportImage:
        // The child widget covers the area and paints itself.
        return;
    case Shows::canvas:
        break;
    }
    const QRectF canvas = canvasRect(m_post, area.size());
    // Set before the translation, because the clip is read in the painter's current coordinates;
    // afterwards it would shift along with the canvas.
    painter.setClipRect(area);
    painter.translate(canvas.topLeft());
    PostPageCanvas::paint(painter, m_post.postPages.first(), m_post.postAspect(), m_images, canvas.width(), false);
}

} // namespace quorvel
