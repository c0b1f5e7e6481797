#pragma once

// The middle of the post editor: the selected page as large as the area
// allows, with its size and a hint under it. Dragging inside an image moves
// that image's focus point; a click on an empty slot asks for an image;
// while the inspector shows its "Mehr" tab a click sets a person tag, and
// the page's tags show as markers that select on a click. The stage keeps no
// post data: it reads the selected page from the editor's session and
// writes every change back through the session's page binding, which drops
// writes once the page is gone.

#include "tasks/PostPage.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>
#include <utility>

class QAbstractButton;
class QLabel;

namespace quorvel {

class PostEditorImages;
class PostEditorSession;
class PostPageCanvas;

class PostEditorStage : public QWidget {
    Q_OBJECT
public:
    /// `images` is the editor's loader, shared, not owned.
    PostEditorStage(PostEditorSession* session, PostEditorImages* images, QWidget* parent = nullptr);

    /// What the stage shows, as the session gives it.
    kelvast::tasks::PostPage page() const;
    kelvast::tasks::PostAspect aspect() const;
    /// The inspector shows its "Mehr" tab.
    bool tagging() const;
    /// The post is released or posted.
    bool locked() const;

    /// Page units of the page's height (1350, 1080 or 566).
    static double pageHeight(kelvast::tasks::PostAspect aspect);
    /// The slide width for a stage of this size: the largest that fits the
    /// page with room for the lines under it, never below 80.
    static double slideWidth(const QSizeF& stage, const kelvast::tasks::PostPage& page,
                             kelvast::tasks::PostAspect aspect);
    /// The slide width now.
    double slideWidth() const { return m_slideWidth; }
    /// "4:5 · 1080 × 1350", or for a panorama "3 Seiten · 4:5 · 1080 × 1350 je Seite".
    static QString sizeLine(const kelvast::tasks::PostPage& page, kelvast::tasks::PostAspect aspect);
    /// What a drag or click does, or that the post is released.
    static QString stageHint(bool locked, bool tagging, kelvast::tasks::PostLayoutKind layout);
    /// The index of the first slot that holds the point (points from the
    /// canvas's top-left corner; minimum edges inside, maximum edges
    /// outside), or none.
    static std::optional<qsizetype> slotIndex(const kelvast::tasks::PostPage& page, kelvast::tasks::PostAspect aspect,
                                              const QPointF& point, double scale);
    /// Where a click places a tag: the point as fractions of the canvas,
    /// each clamped to 0…1; none for a canvas without area.
    static std::optional<QPointF> tagPoint(const QPointF& location, const QSizeF& canvas);
    /// The new focus of a drag: from the start focus, moved by the total
    /// translation (points) over the overflow of the drawn image; an axis
    /// whose overflow is at most half a page unit stays as it was. Clamped
    /// to 0…1, unrounded.
    static kelvast::tasks::PostFocus draggedFocus(const kelvast::tasks::PostPage& page,
                                                  kelvast::tasks::PostAspect aspect, qsizetype slot,
                                                  const kelvast::tasks::PostFocus& start, const QSizeF& image,
                                                  const QPointF& translation, double scale);

    /// A single click at a point of the canvas area.
    void handleTap(const QPointF& location);
    /// A change of the focus drag that started at `start` (canvas area
    /// points) and has moved by `translation` in all.
    void dragChanged(const QPointF& start, const QPointF& translation);
    void dragEnded();
    /// The slot being dragged and its focus when the drag began.
    const std::optional<std::pair<qsizetype, kelvast::tasks::PostFocus>>& dragStart() const { return m_dragStart; }

    /// The canvas area: the canvas, its seams and markers; takes the clicks
    /// and drags.
    QWidget* canvasArea() const { return m_area; }
    PostPageCanvas* canvas() const { return m_canvas; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QLabel* hintLabel() const { return m_hintLabel; }
    /// The tag markers shown now, in tag order (none while not tagging).
    const QList<QAbstractButton*>& markers() const { return m_markers; }
    /// The dashed seams between a panorama's slides, in canvas area points.
    QList<QLineF> seams() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void place();
    void rebuildMarkers(const kelvast::tasks::PostPage& page);

    QPointer<PostEditorSession> m_session;
    QPointer<PostEditorImages> m_images;
    QWidget* m_area = nullptr;
    PostPageCanvas* m_canvas = nullptr;
    QWidget* m_seams = nullptr;
    QLabel* m_sizeLabel = nullptr;
    QLabel* m_hintLabel = nullptr;
    QList<QAbstractButton*> m_markers;
    /// What the markers show: the tags, the selection.
    QList<kelvast::tasks::PostUserTag> m_markedTags;
    std::optional<qint64> m_markedSelection;
    bool m_marking = false;
    QList<QLineF> m_shownSeams;
    double m_slideWidth = 80;
    std::optional<std::pair<qsizetype, kelvast::tasks::PostFocus>> m_dragStart;
    /// The image the dragged slot showed when the drag began; a write for a
    /// page that no longer shows it is dropped.
    std::optional<kelvast::tasks::ExportRef> m_dragRef;
};

} // namespace quorvel
