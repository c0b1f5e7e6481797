#pragma once

// Post pages on screen as they will be posted: the canvas draws a page with
// the renderer's slot geometry and image placement, scaled from page units
// (1080 per slide) to `slideWidth` points; the pictogram is a small sketch
// of a layout; the cover shows a post's first page.

#include "Quorvel/PostViews/ExportImage.h"
#include "Quorvel/PostViews/PostEditorImages.h"

#include "tasks/Assignment.h"
#include "tasks/PostPage.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QPainter;

namespace quorvel {

class PostExportsModel;

class PostPageCanvas : public QWidget {
    Q_OBJECT
public:
    /// One slot of a page on screen.
    struct Slot {
        /// In points, from the page's top-left corner.
        QRectF rect;
        /// The item the slot shows; absent for an empty slot.
        std::optional<qsizetype> item;

        bool operator==(const Slot&) const = default;
    };

    /// `images` is shared, not owned; the canvas redraws when it changes.
    PostPageCanvas(const kelvast::tasks::PostPage& page, kelvast::tasks::PostAspect aspect, PostEditorImages* images,
                   double slideWidth, bool showsEmptySlots, QWidget* parent = nullptr);

    const kelvast::tasks::PostPage& page() const { return m_page; }
    void setPage(const kelvast::tasks::PostPage& page);
    kelvast::tasks::PostAspect aspect() const { return m_aspect; }
    double slideWidth() const { return m_slideWidth; }
    void setSlideWidth(double slideWidth);
    bool showsEmptySlots() const { return m_showsEmptySlots; }

    /// The span of the page: its own for a panorama, else 1.
    static qint64 span(const kelvast::tasks::PostPage& page);
    /// `slideWidth × span` by `slideWidth × height / 1080`, unrounded.
    static QSizeF pageSize(const kelvast::tasks::PostPage& page, kelvast::tasks::PostAspect aspect, double slideWidth);
    /// The slots, in the layout's order, paired with the items in order.
    static QList<Slot> pageSlots(const kelvast::tasks::PostPage& page, kelvast::tasks::PostAspect aspect,
                                 double slideWidth);
    /// The size of the "plus" of a marked empty slot of this size, in points.
    static double plusSize(const QSizeF& slot);
    /// Draws the page with its top-left corner at the painter's origin,
    /// clipped to the page.
    static void paint(QPainter& painter, const kelvast::tasks::PostPage& page, kelvast::tasks::PostAspect aspect,
                      const PostEditorImages* images, double slideWidth, bool showsEmptySlots);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitSize();

    kelvast::tasks::PostPage m_page;
    kelvast::tasks::PostAspect m_aspect;
    QPointer<PostEditorImages> m_images;
    double m_slideWidth;
    bool m_showsEmptySlots;
};

/// A sketch of a layout, `width` points wide and 1.25 × `width` high.
class PostLayoutPictogram : public QWidget {
    Q_OBJECT
public:
    PostLayoutPictogram(kelvast::tasks::PostLayoutKind layout, double width, QWidget* parent = nullptr);

    kelvast::tasks::PostLayoutKind layout() const { return m_layout; }
    /// The slots as drawn, in points: a panorama's two slides squeezed into
    /// the one width.
    static QList<QRectF> slotRects(kelvast::tasks::PostLayoutKind layout, double width);
    /// The line between a panorama's two slides; none for other layouts.
    static std::optional<QRectF> cutLine(kelvast::tasks::PostLayoutKind layout, double width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    kelvast::tasks::PostLayoutKind m_layout;
    double m_width;
};

/// The cover of a planned post: its first page filling the widget (the
/// canvas scaled to cover and centred), or for a plain first page the
/// preview of its first export, or the placeholder. Hidden from assistive
/// technologies. The cover keeps its own loader for its life.
class PostCover : public QWidget {
    Q_OBJECT
public:
    enum class Shows { placeholder, exportImage, canvas };

    PostCover(PostExportsModel* exports, const kelvast::tasks::Assignment& post, int pixel, QWidget* parent = nullptr);
    PostCover(ExportPreviewSource source, const kelvast::tasks::Assignment& post, int pixel, QWidget* parent = nullptr);

    /// Shows the post as it is now; the first page's previews load again
    /// only when that page changed.
    void setPost(const kelvast::tasks::Assignment& post);
    const kelvast::tasks::Assignment& post() const { return m_post; }
    int pixel() const { return m_pixel; }
    PostEditorImages* images() const { return m_images; }
    Shows shows() const;
    /// The preview of a plain first page; null otherwise.
    ExportImage* exportImage() const { return m_exportImage; }

    static Shows showsFor(const kelvast::tasks::Assignment& post);
    /// Where the canvas of the first page lies for a cover of `size`: wide
    /// enough to cover it, centred.
    static QRectF canvasRect(const kelvast::tasks::Assignment& post, const QSizeF& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void loadFirstPage();

    ExportPreviewSource m_source;
    kelvast::tasks::Assignment m_post;
    int m_pixel;
    PostEditorImages* m_images;
    ExportImage* m_exportImage = nullptr;
    /// The first page the last load was started for.
    std::optional<kelvast::tasks::PostPage> m_loadedPage;
};

} // namespace quorvel
