/*
 * Shows a brand's posts as a grid of tiles under a header and creates tile widgets only as they
 * come into view. PostGridView computes the tile list, and when it differs from the last one
 * replaces the whole PostGrid or shows the empty state. Scrolling, resizing and showing lead to
 * updateViewport, which hands the visible rectangle to the grid, and the grid makes the missing
 * tiles through the function it was given. A click travels back through the tile's callback to
 * setOpenPost, which signals the change. Layout has to settle before the rectangle means anything,
 * so most updates wait for the event loop.
 */
#include "Quorvel/PostViews/PostGridView.h"

#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/AspectRatio.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/MediaGrid/MediaTile.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/PostViews/PostPageCanvas.h"

#include "core/GermanFormat.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::tasks::BrandProfile;
namespace FeedPreview = kelvast::tasks::FeedPreview;

namespace detail_postgridview {

/// The accent border of a planned tile, inside its edge and over its cover.
class TileBorder : public QWidget {
public:
    explicit TileBorder(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("postGridTileBorder"));
        // The border covers the whole tile, so without this it would take the clicks meant for the
        // button below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A pen is centred on its path, so half its width is the inset that keeps the stroke
        // inside. On a 100 by 125 tile the path is 98 by 123, starting at (1, 1), and the 2 wide
        // line reaches exactly to the edge.
        const double inset = PostGridTile::borderWidth / 2;
        painter.setPen(QPen(Palette::accent(), PostGridTile::borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
};

/// The grid's header: title and counts, read as one element (the title,
/// with the counts as its value).
class GridHeader : public QWidget, public PaintedElements {
public:
    explicit GridHeader(QWidget* parent) : QWidget(parent)
    {
        installPaintedAccessibility();
        setObjectName(QStringLiteral("postGridHeader"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        title = makeLabel({}, Font::text(15, Font::Weight::semibold), Palette::ink(), this);
        title->setObjectName(QStringLiteral("postGridTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignHCenter);
        column->addWidget(title, 0, Qt::AlignHCenter);
        // Digits of equal width: the figures face.
        count = makeLabel({}, Font::figures(12), Palette::inkMuted(), this);
        count->setObjectName(QStringLiteral("postGridCount"));
        count->setTextFormat(Qt::PlainText);
        count->setAlignment(Qt::AlignHCenter);
        column->addWidget(count, 0, Qt::AlignHCenter);
        adoptPaintedAccessibility(this);
    }

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    // Asks for visibility relative to the header, so the counts are reported even while the window
    // is not shown, and left out once the label itself is hidden.
    QString accessibleValue() const override { return count->isVisibleTo(this) ? count->text() : QString(); }

    QLabel* title;
    QLabel* count;
};

/// The nearest scroll area the widget lies in; null when none.
QAbstractScrollArea* enclosingScrollArea(QWidget* widget)
{
    // Lying under a scroll area is not enough: the widget must be inside its viewport. A widget
    // placed beside the viewport, such as one in the area's margin, belongs to the next area
    // further up, if there is one.
    for (QWidget* up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
            if (area->viewport()->isAncestorOf(widget))
                return area;
    return nullptr;
}

} // namespace detail_postgridview

// --- PostGridTile --------------------------------------------------------------

PostGridTile::PostGridTile(ExportPreviewSource source, FeedPreview::Tile tile, BrandProfile brand, double ratio,
                           std::function<void()> open, const QDateTime& now, QWidget* parent)
    : QAbstractButton(parent), m_tile(std::move(tile)), m_ratio(ratio), m_open(std::move(open)),
      m_value(accessibleValue(m_tile, brand, now))
{
    // The tool tip and the accessible value are worked out once from the given time; a tile never
    // updates them itself.
    setObjectName(QStringLiteral("postGridTile"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setToolTip(toolTipText(m_tile, now));
    setAccessibleName(m_tile.assignment.title);
    setAccessibleDescription(QStringLiteral("Öffnet den Post"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_open)
            m_open();
    });
    // Layers in drawing order: cover, kind badge, date, border.
    if (!m_tile.assignment.postPages.isEmpty()) {
        m_cover = new PostCover(std::move(source), m_tile.assignment, coverPixel, this);
        m_cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_kind = new PostKindBadge(m_tile.assignment, badgeSize, this);
    m_kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_tile.isPlanned) {
        m_date = new ImageBadge(dateText(m_tile.date, brand), this);
        m_date->setObjectName(QStringLiteral("postGridTileDate"));
        hideFromAccessibility(m_date);
        m_border = new detail_postgridview::TileBorder(this);
    }
    // Made after the other layers, so that the tint and the ring stack above the cover and the
    // badges.
    m_hover = new HoverTint(this, 0, false);
    m_ring = new FocusRing(this, 0);
    installPaintedAccessibility();
    adoptPaintedAccessibility(this);
}

bool PostGridTile::isHovering() const
{
    return m_hover->isHovering();
}

QString PostGridTile::dateText(const QDateTime& date, const BrandProfile& brand)
{
    // The weekday as the week view's day header writes it ("Di."), a space,
    // and the time.
    const QTimeZone zone = brand.timeZone();
    // Keeps only what stands before the first comma and space, then adds the time: a text such as
    // "Fr., 14:05" gives "Fr.", and the result is "Fr. 14:05".
    return kelvast::GermanFormat::weekdayTime(date, zone).section(QStringLiteral(", "), 0, 0) + QLatin1Char(' ')
        + GermanDate::time(date, zone);
}

QString PostGridTile::toolTipText(const FeedPreview::Tile& tile, const QDateTime& now)
{
    return tile.assignment.title + QStringLiteral(" · ") + tile.assignment.postStateWord(now);
}

QString PostGridTile::accessibleValue(const FeedPreview::Tile& tile, const BrandProfile& brand, const QDateTime& now)
{
    const QString word = tile.assignment.postStateWord(now);
    if (!tile.isPlanned)
        return word;
    return word + QStringLiteral(", ") + dateText(tile.date, brand);
}

void PostGridTile::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    if (m_cover)
        m_cover->setGeometry(rect());
    // The kind badge sits in the top right corner: on a tile 158 wide, a badge 20 wide starts at
    // 158 - 7 - 20 = 131.
    m_kind->move(int(width() - kindInset - m_kind->width()), int(kindInset));
    if (m_date) {
        // Sized first, because the bottom left position below is worked out from the badge's
        // height.
        m_date->resize(m_date->sizeHint());
        m_date->move(int(dateInset), int(height() - dateInset - m_date->height()));
    }
    if (m_border)
        m_border->setGeometry(rect());
}

void PostGridTile::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    m_ring->setFocused(true);
}

void PostGridTile::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    m_ring->setFocused(false);
}

void PostGridTile::paintEvent(QPaintEvent*)
{
    // The clear area; the cover lies over it. Without pages, the well.
    if (!m_cover) {
        // A cover fills the whole tile, so the background is painted only when there is none.
        QPainter painter(this);
        painter.fillRect(rect(), Palette::well());
    }
}

// --- PostGrid ----------------------------------------------------------------------

PostGrid::PostGrid(QList<FeedPreview::Tile> tiles, double ratio, MakeTile make, QWidget* parent)
    : QWidget(parent), m_tiles(std::move(tiles)), m_ratio(ratio > 0 ? ratio : 1), m_make(std::move(make))
{
    setObjectName(QStringLiteral("postGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Three columns of 10 and two gaps of 3 give a minimum of 36.
    setMinimumWidth(int(columns * minimumColumn + (columns - 1) * gap));
}

QSizeF PostGrid::tileSize() const
{
    return geometry().tileSize(width());
}

QRect PostGrid::tileRect(int index) const
{
    return geometry().tileRect(index, width());
}

int PostGrid::heightForWidth(int width) const
{
    return geometry().height(m_tiles.size(), width);
}

QSize PostGrid::sizeHint() const
{
    return {PostGridView::gridWidth, heightForWidth(PostGridView::gridWidth)};
}

// Searches only the tiles made so far; null can therefore also mean that the post is in the grid
// but has not come into view yet.
PostGridTile* PostGrid::tileView(const QUuid& id) const
{
    for (PostGridTile* view : m_made)
        if (view->tile().id() == id)
            return view;
    return nullptr;
}

// Tiles are only ever added here. Those that leave the area stay made, so scrolling back costs
// nothing and their covers are kept.
void PostGrid::setViewport(const QRect& area)
{
    m_viewport = area;
    // Both ends are inclusive. The range goes by rows, so the loop still tests each rectangle and
    // leaves out tiles beside the area.
    const auto [first, last] = geometry().rowsMeeting(area, width(), m_tiles.size());
    const qsizetype before = m_made.size();
    for (int index = first; index <= last; ++index)
        if (tileRect(index).intersects(area))
            make(index);
    if (m_made.size() != before)
        orderFocus();
}

// Returns the existing widget when there is one, and null for an index outside the list. When the
// maker is empty or returns null, nothing is recorded, so a later call tries again.
PostGridTile* PostGrid::make(int index)
{
    if (index < 0 || index >= m_tiles.size())
        return nullptr;
    if (PostGridTile* made = m_made.value(index))
        return made;
    PostGridTile* view = m_make ? m_make(m_tiles[index], this) : nullptr;
    if (!view)
        return nullptr;
    view->setGeometry(tileRect(index));
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    view->show();
    m_made.insert(index, view);
    return view;
}

void PostGrid::orderFocus()
{
    // Tiles made out of order (scrolled back up) still take focus in grid order.
    QList<int> made = m_made.keys();
    // Hash keys come in no useful order. With tiles 6, 7 and 0 made, sorting gives 0, 6, 7 and the
    // pairs linked are 0 to 6 and 6 to 7.
    std::sort(made.begin(), made.end());
    for (qsizetype i = 1; i < made.size(); ++i)
        QWidget::setTabOrder(m_made[made[i - 1]], m_made[made[i]]);
}

// Moves focus by grid index rather than by existing widgets, because the neighbour may not be made
// yet. With focus on tile 4, Tab goes to tile 5 and makes it if needed. Before the first tile,
// after the last, or when no tile has the focus, Qt's own focus chain takes over.
bool PostGrid::focusNextPrevChild(bool next)
{
    QWidget* focused = focusWidget();
    for (auto it = m_made.cbegin(); it != m_made.cend(); ++it) {
        if (it.value() != focused)
            continue;
        const int target = it.key() + (next ? 1 : -1);
        if (target < 0 || target >= m_tiles.size())
            break;
        const bool fresh = !m_made.contains(target);
        // This may insert into the hash being walked and invalidate the iterator, so every path
        // from here leaves the loop.
        PostGridTile* view = make(target);
        if (!view)
            break;
        // A new widget has to be linked into the tab order before it takes the focus.
        if (fresh)
            orderFocus();
        view->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        // Focus may land on a tile outside the visible part; this scrolls it into view, and the
        // scroll bars' signals then bring in its neighbours.
        if (auto* area = qobject_cast<QScrollArea*>(detail_postgridview::enclosingScrollArea(this)))
            area->ensureWidgetVisible(view, 0, 0);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void PostGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (auto it = m_made.cbegin(); it != m_made.cend(); ++it)
        it.value()->setGeometry(tileRect(it.key()));
    // The same area can meet other tiles once their rectangles have changed, so the last viewport
    // is applied again.
    setViewport(m_viewport);
}

// --- PostGridView --------------------------------------------------------------

PostGridView::PostGridView(const ContentPlanFaces& faces, BrandProfile brand, ExportPreviewSource source, Clock now,
                           QWidget* parent)
    : QWidget(parent), m_model(faces), m_brand(std::move(brand)), m_source(std::move(source)), m_now(std::move(now))
{
    setObjectName(QStringLiteral("postGridView"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    auto* header = new detail_postgridview::GridHeader(this);
    m_header = header;
    m_title = header->title;
    m_count = header->count;
    m_column->addWidget(m_header, 0, Qt::AlignHCenter);
    // The stretch stays last. The empty state or the grid is later inserted at index 1, between
    // the header and this stretch.
    m_column->addStretch(1);
    if (faces.assignments)
        faces.assignments->connectEntryChanges(this, [this] { refresh(); });
    // Builds the first content at once; entry changes then come through the same path.
    refresh();
}

QString PostGridView::title(const BrandProfile& brand)
{
    if (const std::optional<QString> handle = brand.handle(kelvast::tasks::Platform::instagram))
        return QStringLiteral("@") + *handle;
    return brand.name;
}

QString PostGridView::countText(const QList<FeedPreview::Tile>& tiles)
{
    if (tiles.isEmpty())
        return {};
    // Every tile that is not planned counts as visible: 16 tiles with 5 planned give 5 and 11.
    const qint64 planned =
        std::count_if(tiles.cbegin(), tiles.cend(), [](const FeedPreview::Tile& t) { return t.isPlanned; });
    return kelvast::GermanFormat::number(planned) + QStringLiteral(" geplant · ")
        + kelvast::GermanFormat::number(qint64(tiles.size()) - planned) + QStringLiteral(" sichtbar");
}

QString PostGridView::emptyDetail(const BrandProfile& brand)
{
    return QStringLiteral("Geplante und sichtbare Posts von ") + brand.name
        + QStringLiteral(" erscheinen hier, neueste oben.");
}

double PostGridView::tileRatio()
{
    return ratioValue(QStringLiteral("4:5"));
}

QDateTime PostGridView::now() const
{
    // Without a clock the current system time in UTC is used.
    return m_now ? m_now() : QDateTime::currentDateTimeUtc();
}

void PostGridView::setBrand(const BrandProfile& brand)
{
    if (brand == m_brand)
        return;
    m_brand = brand;
    // The tiles also show text that depends on the brand, such as times in its time zone. Clearing
    // the flag forces a rebuild even when the tile list comes out equal.
    m_built = false;
    refresh();
}

void PostGridView::setOpenPost(const std::optional<QUuid>& id)
{
    // The signal comes only on a change, so a second click on the same post is silent until the
    // open post has been cleared or replaced.
    if (id == m_openPost)
        return;
    m_openPost = id;
    emit openPostChanged();
}

// The header is updated on every call, but the tile widgets are replaced only when the list
// differs. An unchanged list therefore keeps the made tiles, their covers and the focus.
void PostGridView::refresh()
{
    const QDateTime at = now();
    QList<kelvast::tasks::Assignment> posts;
    if (m_model) {
        posts.reserve(m_model.assignments()->entries().size());
        for (const AssignmentEntry& entry : m_model.assignments()->entries())
            posts.append(entry.assignment);
    }
    QList<FeedPreview::Tile> tiles = kelvast::tasks::FeedPreview::profile(posts, m_brand, at);
    m_title->setText(title(m_brand));
    m_header->setAccessibleName(m_title->text());
    m_count->setText(countText(tiles));
    m_count->setVisible(!tiles.isEmpty());
    // The flag matters for the first call: an empty result equals the initial empty list, and
    // without the flag the empty state would never be made.
    if (m_built && tiles == m_tiles)
        return;
    m_built = true;
    m_tiles = std::move(tiles);

    if (m_empty) {
        m_column->removeWidget(m_empty);
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    if (m_grid) {
        // Later: the click that led here may still be running in a tile.
        m_column->removeWidget(m_grid);
        // Deletion waits for the event loop, so the old grid is hidden now to keep it from showing
        // along with its successor.
        m_grid->hide();
        m_grid->deleteLater();
        m_grid = nullptr;
    }
    if (m_tiles.isEmpty()) {
        m_empty =
            new EmptyState(QStringLiteral("Noch nichts im Profil"), emptyDetail(m_brand), std::nullopt, nullptr, this);
        m_column->insertWidget(1, m_empty, 0, Qt::AlignHCenter);
        return;
    }
    const BrandProfile brand = m_brand;
    const ExportPreviewSource source = m_source;
    const double ratio = tileRatio();
    // The maker runs long after this method has returned, whenever a tile comes into view, so it
    // holds its own copies of brand, source, ratio and time. All tiles of one grid are thus judged
    // by the same moment.
    m_grid = new PostGrid(
        m_tiles, ratio,
        [this, brand, source, ratio, at](const FeedPreview::Tile& tile, QWidget* parent) {
            const QUuid id = tile.id();
            return new PostGridTile(
                source, tile, brand, ratio, [this, id] { setOpenPost(id); }, at, parent);
        },
        this);
    m_grid->setFixedWidth(gridWidth);
    // The height covers all tiles, made or not, so the scroll range is right from the start.
    m_grid->setFixedHeight(m_grid->heightForWidth(gridWidth));
    m_grid->installEventFilter(this);
    m_column->insertWidget(1, m_grid, 0, Qt::AlignHCenter);
    scheduleViewport();
}

void PostGridView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The view may have been placed in a scroll area since it was built, so the area is looked up
    // again when it is shown.
    followScrollArea();
    scheduleViewport();
}

bool PostGridView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Only the current grid and the followed viewport count; events of a grid that was replaced no
    // longer match. The event itself is passed on.
    if ((m_grid && watched == m_grid && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show))
        || (m_port && watched == m_port.data() && type == QEvent::Resize))
        scheduleViewport();
    return QWidget::eventFilter(watched, event);
}

// Moves the scroll bar connections and the viewport filter from the old scroll area to the one
// found now. It does nothing when the area is the same, so repeated calls never connect twice.
void PostGridView::followScrollArea()
{
    QAbstractScrollArea* area = detail_postgridview::enclosingScrollArea(this);
    if (area == m_area.data())
        return;
    // The old area may already be destroyed; its pointers are then null and there is nothing to
    // detach.
    if (m_bars[0])
        m_bars[0]->disconnect(this);
    if (m_bars[1])
        m_bars[1]->disconnect(this);
    if (m_port)
        m_port->removeEventFilter(this);
    m_area = area;
    m_port = area ? area->viewport() : nullptr;
    m_bars[0] = area ? area->verticalScrollBar() : nullptr;
    m_bars[1] = area ? area->horizontalScrollBar() : nullptr;
    if (!area)
        return;
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, &PostGridView::updateViewport);
    m_port->installEventFilter(this);
}

// Several requests in one pass of the event loop become one update. The delay lets pending layout
// settle first, and the timer is dropped if the view is destroyed before it fires.
void PostGridView::scheduleViewport()
{
    if (m_viewportPending)
        return;
    m_viewportPending = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the update, so that a request made during it is scheduled and not lost.
        m_viewportPending = false;
        updateViewport();
    });
}

void PostGridView::updateViewport()
{
    // A hidden grid makes no tiles; showing it schedules another update.
    if (!m_grid || !m_grid->isVisible())
        return;
    // Has to come first: mapping below needs a viewport that is really an ancestor of the grid.
    followScrollArea();
    QRect visible;
    if (m_port) {
        QWidget* port = m_port.data();
        // The viewport's corner in grid coordinates is how far the grid has scrolled past it. If
        // the grid's top lies 100 above the viewport's, a viewport 600 high covers y from 100 to
        // 699.
        visible = QRect(m_grid->mapFrom(port, QPoint(0, 0)), port->size());
    } else {
        // With no scroll area, the part of the grid inside the window counts as visible.
        QWidget* top = window();
        visible = QRect(m_grid->mapFrom(top, QPoint(0, 0)), top->size());
    }
    m_grid->setViewport(visible & m_grid->rect());
}

} // namespace quorvel
