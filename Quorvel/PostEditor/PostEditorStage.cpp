/*
 * Shows the session's selected page and turns mouse input on it into session edits. The canvas
 * area sorts presses into taps and drags and passes them to the stage, which writes pages, picks
 * and tag selections to the session. The session's signal then runs refresh(), which updates
 * canvas, labels and markers and ends in place() for the geometry. Layout is reckoned in page
 * units, 1080 across a slide; m_slideWidth / 1080 converts them to points, and hit tests, drags
 * and seams share that width. Canvas, seams and markers are children of the area and so share its
 * origin.
 */
#include "Quorvel/PostEditor/PostEditorStage.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostViews/PostEditorImages.h"
#include "Quorvel/PostViews/PostPageCanvas.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::tasks::PostAspect;
using kelvast::tasks::PostFocus;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;
using kelvast::tasks::PostUserTag;

namespace detail_posteditorstage {

/// Page units across one slide.
constexpr double slideUnits = 1080;
/// The least movement, in points, that makes a press a drag.
constexpr double dragDistance = 3;

int roundedUp(double value)
{
    // The small tolerance keeps floating-point noise from adding a pixel: 400.0000000001 gives
    // 400, while 400.2 gives 401. Negative values give 0.
    return std::max(0, int(std::ceil(value - 1e-9)));
}

/// The dashed seams over a panorama's slide borders; takes no clicks.
class SeamOverlay : public QWidget {
public:
    explicit SeamOverlay(PostEditorStage* stage, QWidget* parent) : QWidget(parent), m_stage(stage)
    {
        setObjectName(QStringLiteral("postStageSeams"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The seams are asked for at paint time and not kept here, so place() has to call update()
        // when they change.
        const QList<QLineF> seams = m_stage->seams();
        if (seams.isEmpty())
            return;
        QPainter painter(this);
        QPen pen(Palette::withOpacity(Palette::paper(), 0.9), 1);
        // Dash lengths count in pen widths. At width 1 that is 5 points drawn and 4 left open.
        pen.setDashPattern({5, 4});
        painter.setPen(pen);
        for (const QLineF& seam : seams)
            painter.drawLine(seam);
    }

private:
    PostEditorStage* m_stage;
};

/// One user tag on the stage: a dot on the tag's point and its name on a
/// dark capsule. A click selects the tag.
class TagMarker : public QAbstractButton {
public:
    // The selected state is fixed for the marker's life; rebuildMarkers() makes new markers when
    // the selection changes.
    TagMarker(const QString& label, bool selected, QWidget* parent) : QAbstractButton(parent), m_selected(selected)
    {
        setObjectName(QStringLiteral("postStageMarker"));
        setText(label);
        setAccessibleName(label);
        setFont(Font::text(11, Font::Weight::semibold));
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        // The size is set here because place() only moves markers and no layout sizes them.
        resize(sizeHint());
    }

    bool selected() const { return m_selected; }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const double capsuleWidth = metrics.horizontalAdvance(text()) + 12;
        const double capsuleHeight = metrics.height() + 4;
        // The width is an 8 point dot, a gap of 4 and the capsule: a name 40 wide gives a capsule
        // of 52 and a marker of 64. paintEvent() repeats these numbers, so both must change
        // together or the capsule is cut off.
        return QSize(roundedUp(8 + 4 + capsuleWidth), roundedUp(std::max(8.0, capsuleHeight)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double middle = height() / 2.0;
        const QRectF dot(0, middle - 4, 8, 8);
        painter.setPen(QPen(Palette::paper(), 1.5));
        painter.setBrush(m_selected ? Palette::accent() : Palette::ink());
        painter.drawEllipse(dot);
        const QFontMetricsF metrics(font());
        const QRectF capsule(12, middle - (metrics.height() + 4) / 2, metrics.horizontalAdvance(text()) + 12,
                             metrics.height() + 4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(Palette::black(), 0.6));
        painter.drawPath(capsuleShape(capsule));
        painter.setPen(Palette::paper());
        painter.setFont(font());
        painter.drawText(capsule, Qt::AlignCenter, text());
    }

private:
    bool m_selected;
};

} // namespace detail_posteditorstage

using namespace detail_posteditorstage;

/// The canvas area: takes the clicks and drags over the whole canvas,
/// transparent parts included, and tells presses from drags.
class PostEditorStageArea : public QWidget {
public:
    PostEditorStageArea(PostEditorStage* stage, QWidget* parent) : QWidget(parent), m_stage(stage)
    {
        setObjectName(QStringLiteral("postStageArea"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            // The base class ignores the press, which lets it travel on to the parent widget.
            QWidget::mousePressEvent(event);
            return;
        }
        m_press = event->position();
        m_pressed = true;
        m_moved = false;
        m_dragging = false;
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressed)
            return;
        // The distance is measured from the press, not from the previous move, as dragChanged()
        // expects the total.
        const QPointF translation = event->position() - m_press;
        // m_moved stays set until the next left press, so going back to the starting point does
        // not turn a drag into a tap. A move by (2, 2) is about 2.8 points and still counts as a
        // press; (3, 0) starts the drag. Whether it moves the focus is settled once, at this
        // moment.
        if (!m_moved && std::hypot(translation.x(), translation.y()) >= dragDistance) {
            m_moved = true;
            // The focus drag is off while tagging or locked.
            m_dragging = !m_stage->tagging() && !m_stage->locked();
        }
        if (m_dragging)
            m_stage->dragChanged(m_press, translation);
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_pressed || event->button() != Qt::LeftButton)
            return;
        m_pressed = false;
        // A movement made while tagging or locked matches neither branch and has no effect, so a
        // slipped click places no tag.
        if (m_dragging)
            m_stage->dragEnded();
        else if (!m_moved)
            m_stage->handleTap(event->position());
        m_dragging = false;
        event->accept();
    }

private:
    PostEditorStage* m_stage;
    QPointF m_press;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_dragging = false;
};

PostEditorStage::PostEditorStage(PostEditorSession* session, PostEditorImages* images, QWidget* parent)
    : QWidget(parent), m_session(session), m_images(images)
{
    setObjectName(QStringLiteral("postEditorStage"));
    // The area comes first because canvas and seams are created as its children.
    m_area = new PostEditorStageArea(this, this);
    m_canvas = new PostPageCanvas(page(), aspect(), images, m_slideWidth, true, m_area);
    // Without this the canvas would be the target of the mouse events instead of the area beneath
    // it.
    m_canvas->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_seams = new SeamOverlay(this, m_area);
    m_sizeLabel = makeLabel({}, Font::figures(12), Palette::inkMuted(), this);
    m_sizeLabel->setObjectName(QStringLiteral("postStageSize"));
    m_sizeLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_hintLabel = makeLabel({}, Font::text(12), Palette::inkFaint(), this);
    m_hintLabel->setObjectName(QStringLiteral("postStageHint"));
    m_hintLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    if (m_session)
        connect(m_session, &PostEditorSession::changed, this, &PostEditorStage::refresh);
    // Connecting sends no signal, so the first fill of labels, markers and geometry is done by
    // hand.
    refresh();
}

PostPage PostEditorStage::page() const
{
    // m_session is a QPointer and turns null when the session is destroyed; the methods that use
    // it test it for that reason.
    return m_session ? m_session->page() : PostPage();
}

PostAspect PostEditorStage::aspect() const
{
    if (!m_session || !m_session->draft() || !m_session->draft()->postOptions)
        return PostAspect::portrait;
    return m_session->draft()->postOptions->aspect;
}

bool PostEditorStage::tagging() const
{
    return m_session && m_session->tab() == PostEditorTab::more;
}

bool PostEditorStage::locked() const
{
    return m_session && m_session->locked();
}

double PostEditorStage::pageHeight(PostAspect aspect)
{
    return double(kelvast::tasks::pixelSize(aspect).height);
}

double PostEditorStage::slideWidth(const QSizeF& stage, const PostPage& page, PostAspect aspect)
{
    const double span = double(PostPageCanvas::span(page));
    // 72 points of height are kept for the lines below and 64 of width for the sides. A stage of
    // 700 × 747 with one slide 1350 units high gives 675 / 1.25 = 540 by height and 636 by width,
    // so 540 is used. Over three slides the width allows only 636 / 3 = 212.
    const double byHeight = (stage.height() - 72) / (pageHeight(aspect) / slideUnits);
    const double byWidth = (stage.width() - 64) / span;
    return std::max(80.0, std::min(byHeight, byWidth));
}

QString PostEditorStage::sizeLine(const PostPage& page, PostAspect aspect)
{
    const QString label = kelvast::tasks::label(aspect);
    // A panorama that spans a single slide gets the plain label, without a count.
    if (page.layout == PostLayoutKind::panorama && page.span() >= 2)
        return QString::number(page.span()) + QStringLiteral(" Seiten · ") + label + QStringLiteral(" je Seite");
    return label;
}

QString PostEditorStage::stageHint(bool locked, bool tagging, PostLayoutKind layout)
{
    // The order matters: locking turns off tagging and dragging, and tagging turns off dragging,
    // so the first match names what applies.
    if (locked)
        return QStringLiteral("Freigegeben. Zum Ändern die Freigabe zurücknehmen.");
    if (tagging)
        return QStringLiteral("Klick ins Bild markiert eine Person.");
    if (layout == PostLayoutKind::framed)
        return QStringLiteral("Mit Rand zeigt das ganze Bild.");
    return QStringLiteral("Ziehen im Bild verschiebt den Ausschnitt.");
}

std::optional<qsizetype> PostEditorStage::slotIndex(const PostPage& page, PostAspect aspect, const QPointF& point,
                                                    double scale)
{
    // Written this way the test also turns away NaN, which `scale <= 0` would let through.
    if (!(scale > 0))
        return std::nullopt;
    // From points to page units: on a slide 540 wide the scale is 0.5, and a click at (270, 100)
    // becomes (540, 200).
    const QPointF unit(point.x() / scale, point.y() / scale);
    const QList<QRectF> cells = kelvast::tasks::cells(page.layout, QSizeF(slideUnits, pageHeight(aspect)),
                                                      page.margin(), PostPageCanvas::span(page));
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const QRectF& cell = cells.at(i);
        // A point on a border shared by two cells belongs to the right or lower one alone.
        if (unit.x() >= cell.left() && unit.x() < cell.right() && unit.y() >= cell.top() && unit.y() < cell.bottom())
            return i;
    }
    return std::nullopt;
}

std::optional<QPointF> PostEditorStage::tagPoint(const QPointF& location, const QSizeF& canvas)
{
    if (!(canvas.width() > 0) || !(canvas.height() > 0))
        return std::nullopt;
    // The area is rounded up to whole pixels and can reach slightly past the canvas. A click at
    // 540.8 on a canvas 540.3 wide would give more than 1 without the clamp.
    return QPointF(std::clamp(location.x() / canvas.width(), 0.0, 1.0),
                   std::clamp(location.y() / canvas.height(), 0.0, 1.0));
}

PostFocus PostEditorStage::draggedFocus(const PostPage& page, PostAspect aspect, qsizetype slot, const PostFocus& start,
                                        const QSizeF& image, const QPointF& translation, double scale)
{
    const QList<QRectF> cells = kelvast::tasks::cells(page.layout, QSizeF(slideUnits, pageHeight(aspect)),
                                                      page.margin(), PostPageCanvas::span(page));
    if (slot < 0 || slot >= cells.size() || !(scale > 0))
        return start;
    const QRectF& cell = cells.at(slot);
    // Only the size of this rectangle is used: what it exceeds the cell by is the distance the
    // image can travel.
    const QRectF drawn = kelvast::tasks::imageRect(page.layout, image, cell, start);
    const double across = drawn.width() - cell.width();
    const double down = drawn.height() - cell.height();
    double x = start.x;
    double y = start.y;
    // Pulling the image right uncovers its left part, so the focus goes down. An image 1500 units
    // wide in a cell of 1080 has 420 to spare; 105 points at scale 0.5 are 210 units, which takes
    // x from 0.5 to 0. The threshold also keeps the division away from zero.
    if (across > 0.5)
        x = start.x - (translation.x() / scale) / across;
    if (down > 0.5)
        y = start.y - (translation.y() / scale) / down;
    return PostFocus(std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0));
}

void PostEditorStage::handleTap(const QPointF& location)
{
    if (!m_session || locked())
        return;
    // currentPage() is used and not page(), whose blank stand-by page could not be written back.
    const std::optional<PostPage> current = m_session->currentPage();
    if (!current)
        return;
    const PostAspect shownAspect = aspect();
    const double scale = m_slideWidth / slideUnits;
    // A layout can have more cells than the page has items. With three cells and two items, index
    // 2 is an empty slot.
    if (const std::optional<qsizetype> slot = slotIndex(*current, shownAspect, location, scale);
        slot && *slot >= current->items.size()) {
        // An empty slot asks for an image, in tag mode too.
        m_session->setPicking(PickTarget::imageSlot(m_session->selection(), *slot));
        return;
    }
    if (!tagging())
        return;
    const std::optional<QPointF> point =
        tagPoint(location, PostPageCanvas::pageSize(*current, shownAspect, m_slideWidth));
    if (!point)
        return;
    PostPage changed = *current;
    changed.userTags.append(PostUserTag(PostUserTag::normalized(QString()), point->x(), point->y()));
    const qint64 index = changed.userTags.size() - 1;
    m_session->setPage(changed);
    // setPage() can drop the write, so the tag is selected only if the page now holds it. The
    // write comes first because the index does not exist before it.
    if (m_session->currentPage() == changed)
        m_session->setSelectedTag(index);
}

void PostEditorStage::dragChanged(const QPointF& start, const QPointF& translation)
{
    // The area checks this only when a drag begins; the post may be locked or the tab changed
    // while the button is still down.
    if (!m_session || locked() || tagging())
        return;
    const std::optional<PostPage> current = m_session->currentPage();
    if (!current || current->layout == PostLayoutKind::framed)
        return;
    const PostAspect shownAspect = aspect();
    const double scale = m_slideWidth / slideUnits;
    // The first call that finds an image fixes slot and focus for the rest of the drag. Later
    // calls work from that focus and the total translation, so clamping does not add up: a drag
    // beyond the edge and back returns to where it was.
    if (!m_dragStart) {
        const std::optional<qsizetype> slot = slotIndex(*current, shownAspect, start, scale);
        if (!slot || *slot >= current->items.size())
            return;
        m_dragStart = std::make_pair(*slot, current->items.at(*slot).focus);
        m_dragRef = current->items.at(*slot).ref;
    }
    const auto [slot, startFocus] = *m_dragStart;
    // The page changed under the drag: it no longer shows the image the
    // drag began on.
    if (slot >= current->items.size() || current->items.at(slot).ref != m_dragRef)
        return;
    if (!m_images)
        return;
    // The overflow depends on the image's size. Until the image is there, moves are skipped, and a
    // later one catches up because its translation is the total.
    const QImage image = m_images->image(current->items.at(slot).ref);
    if (image.isNull())
        return;
    const PostFocus focus =
        draggedFocus(*current, shownAspect, slot, startFocus, QSizeF(image.size()), translation, scale);
    if (focus == current->items.at(slot).focus)
        return;
    PostPage changed = *current;
    changed.items[slot].focus = focus;
    m_session->setPage(changed);
}

void PostEditorStage::dragEnded()
{
    // Left in place, these would make the next drag continue with the old slot and focus.
    m_dragStart.reset();
    m_dragRef.reset();
}

QList<QLineF> PostEditorStage::seams() const
{
    QList<QLineF> lines;
    // The canvas's page is used, not the session's, so the seams fit what is drawn.
    const PostPage shown = m_canvas->page();
    if (shown.layout != PostLayoutKind::panorama || shown.span() <= 1)
        return lines;
    const double height = PostPageCanvas::pageSize(shown, m_canvas->aspect(), m_slideWidth).height();
    // Only inner borders count: three slides of 212 points give seams at 212 and 424.
    for (qint64 i = 1; i < shown.span(); ++i) {
        const double x = double(i) * m_slideWidth;
        lines.append(QLineF(x, 0, x, height));
    }
    return lines;
}

void PostEditorStage::refresh()
{
    const PostPage shown = page();
    const PostAspect shownAspect = aspect();
    if (m_canvas->aspect() != shownAspect) {
        // The canvas keeps its aspect for life.
        delete m_canvas;
        m_canvas = new PostPageCanvas(shown, shownAspect, m_images, m_slideWidth, true, m_area);
        m_canvas->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child added to a visible parent stays hidden until shown. It is also placed on top of
        // its siblings, so lower() puts it back under the seams and markers.
        m_canvas->show();
        m_canvas->lower();
    }
    m_canvas->setPage(shown);
    m_area->setAccessibleName(QStringLiteral("Seite, ") + kelvast::tasks::title(shown.layout));
    m_sizeLabel->setText(sizeLine(shown, shownAspect));
    m_hintLabel->setText(stageHint(locked(), tagging(), shown.layout));
    // The markers must be rebuilt before place(), which positions them.
    rebuildMarkers(shown);
    place();
}

void PostEditorStage::rebuildMarkers(const PostPage& shown)
{
    const bool marking = tagging();
    const std::optional<qint64> selected = m_session ? m_session->selectedTag() : std::nullopt;
    // Markers that still match are kept, so edits to other parts of the page, a focus drag for
    // instance, do not recreate them.
    if (marking == m_marking && shown.userTags == m_markedTags && selected == m_markedSelection)
        return;
    m_marking = marking;
    m_markedTags = shown.userTags;
    m_markedSelection = selected;
    for (QAbstractButton* marker : std::as_const(m_markers)) {
        marker->hide();
        // A click on a marker changes the selected tag, and the session's signal leads back here
        // while that marker is still handling the click. Deleting it at once would destroy it
        // during its own call, so it is hidden now and deleted from the event loop.
        marker->deleteLater();
    }
    m_markers.clear();
    if (!marking)
        return;
    for (qsizetype i = 0; i < shown.userTags.size(); ++i) {
        const PostUserTag& tag = shown.userTags.at(i);
        const QString label = tag.username.isEmpty() ? QStringLiteral("Name …") : QStringLiteral("@") + tag.username;
        auto* marker = new TagMarker(label, selected == i, m_area);
        // The captured index stays right because a change to the tags replaces all markers.
        connect(marker, &QAbstractButton::clicked, this, [this, i] {
            // Selecting changes nothing stored, so it works while locked.
            if (m_session)
                m_session->setSelectedTag(i);
        });
        marker->show();
        m_markers.append(marker);
    }
}

void PostEditorStage::place()
{
    const PostPage shown = m_canvas->page();
    const PostAspect shownAspect = m_canvas->aspect();
    // The width has to be set before seams() is called below, which reads it.
    m_slideWidth = slideWidth(QSizeF(size()), shown, shownAspect);
    if (m_canvas->slideWidth() != m_slideWidth)
        m_canvas->setSlideWidth(m_slideWidth);
    const QSizeF canvasSize = PostPageCanvas::pageSize(shown, shownAspect, m_slideWidth);
    const QSize areaSize(roundedUp(canvasSize.width()), roundedUp(canvasSize.height()));
    const int sizeHeight = m_sizeLabel->sizeHint().height();
    const int hintHeight = m_hintLabel->sizeHint().height();
    const int column = areaSize.height() + 12 + sizeHeight + 12 + hintHeight;
    // The column of page, size line and hint is centred: 600 in a stage 800 high starts at 100. A
    // column taller than the stage starts at 0 and runs out at the bottom.
    const int top = std::max(0, (height() - column) / 2);
    const QRect areaRect((width() - areaSize.width()) / 2, top, areaSize.width(), areaSize.height());
    const bool moved = areaRect != m_area->geometry();
    m_area->setGeometry(areaRect);
    m_canvas->move(0, 0);
    m_seams->setGeometry(0, 0, areaSize.width(), areaSize.height());
    m_seams->raise();
    const QList<QLineF> lines = seams();
    // A page change can alter the seams while the area keeps its geometry, so both are compared.
    if (moved || lines != m_shownSeams)
        m_seams->update();
    m_shownSeams = lines;
    const int below = top + areaSize.height() + 12;
    m_sizeLabel->setGeometry(0, below, width(), sizeHeight);
    m_hintLabel->setGeometry(0, below + sizeHeight + 12, width(), hintHeight);
    // While not tagging, m_markers is empty and nothing is moved.
    for (qsizetype i = 0; i < m_markers.size() && i < shown.userTags.size(); ++i) {
        const PostUserTag& tag = shown.userTags.at(i);
        QAbstractButton* marker = m_markers.at(i);
        // 4 is half the dot's width, so the dot's centre falls on the tag's x. The fractions refer
        // to the exact canvas size, not to the rounded area.
        marker->move(int(std::round(tag.x * canvasSize.width() - 4)), int(std::round(tag.y * canvasSize.height() - 8)));
        marker->raise();
    }
    // The shadow under the canvas follows the area.
    if (moved)
        update();
}

void PostEditorStage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Palette::withOpacity(Palette::well(), 0.6));
    const QRect area = m_area->geometry();
    // A repaint that stays wholly inside the canvas area skips the shadow.
    if (!area.contains(event->rect()))
        paintSurfaceShadow(painter, QRectF(area), 0, 0.10, 14, QPointF(0, 4));
}

void PostEditorStage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size alters only the geometry, so page, labels and markers are left as they are.
    place();
}

} // namespace quorvel
