/*
 * Lays out media items as day sections of painted tiles in one widget and serves mouse, drag,
 * tooltips and accessibility from the same geometry. A rebuild groups the items by day and
 * flattens them into m_ordered; relayout then derives m_sections, whose indexes painting and hit
 * testing share. Selection and zoom live in the window's models: a click writes there, and the
 * change notification comes back to repaint the grid. In the days layout a child overview takes
 * over and m_sections stays empty. State that refers to tiles by index, such as the hovered tile
 * and the accessible children, is dropped on a rebuild.
 */
#include "Quorvel/MediaGrid/MediaGrid.h"

#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/LocalKeyMonitor.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/MediaGrid/MediaDrag.h"
#include "Quorvel/MediaGrid/QuickLookPanel.h"
#include "Quorvel/WindowState/GridWindowModel.h"
#include "Quorvel/WindowState/GridZoomModel.h"
#include "core/DistantDates.h"
#include "core/GermanFormat.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_mediagrid {

QFont gridTitleFont(bool compact)
{
    return Font::text(compact ? 12 : 13, Font::Weight::semibold);
}

QFont gridCountsFont(bool compact)
{
    return Font::text(compact ? 11 : 12);
}

double gridHeaderPadding(bool compact)
{
    return compact ? 4 : 8;
}

/// The reference date of the day anchors: 1 January 2001, 00:00 UTC.
qint64 gridReferenceMSecs()
{
    static const qint64 msecs = QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    return msecs;
}

// ---- accessibility ----------------------------------------------------------------

class MediaGridAccessible;

/// One tile or day header of the grid as an element of its own.
class MediaGridElement : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MediaGridElement(MediaGrid* grid, bool header, qsizetype index) : m_grid(grid), m_header(header), m_index(index) {}

    // An element holds an index rather than an item, and a client may keep it after the grid
    // shrank or went away. So the index is checked against the current lists, and text, rect,
    // state and doAction ask here first.
    bool isValid() const override
    {
        if (!m_grid)
            return false;
        return m_header ? m_index < m_grid->dayList().size() : m_index < m_grid->ordered().size();
    }
    // Tiles and headers are painted and have no QObject of their own, so clients reach them
    // through the parent interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (m_header) {
            const MediaGrid::Day& day = m_grid->dayList()[m_index];
            if (t == QAccessible::Name)
                return m_grid->dayTitle(day) + QStringLiteral(", ") + MediaGrid::dayCounts(day);
            return {};
        }
        const MediaTileState state = m_grid->tileState(m_index);
        switch (t) {
        case QAccessible::Name:
            return MediaTile::accessibleLabel(state.item);
        case QAccessible::Value:
            return MediaTile::accessibleValue(state);
        case QAccessible::Help:
        case QAccessible::Description:
            return MediaTile::accessibleHint();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    // The geometry comes from the grid's current layout at each call, converted to screen
    // coordinates. In the days layout there are no sections, so the local rectangle is empty.
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRectF local = m_header ? m_grid->headerRect(m_index) : m_grid->tileRect(m_index);
        return QRect(m_grid->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
    }
    QAccessible::Role role() const override { return m_header ? QAccessible::Heading : QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        if (!m_header) {
            s.selectable = true;
            s.selected =
                m_grid->gridWindow() && m_grid->gridWindow()->gridSelection().contains(m_grid->ordered()[m_index].id());
        }
        // An element scrolled out of the viewport still exists and stays reachable; it is merely
        // marked as off screen.
        const QRect shown = visiblePart(m_grid);
        const QRectF local = m_header ? m_grid->headerRect(m_index) : m_grid->tileRect(m_index);
        if (!QRectF(shown).intersects(local))
            s.offscreen = true;
        return s;
    }
    // Headers offer no action interface, so a client sees them as plain headings; doAction refuses
    // them as well.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ActionInterface && !m_header)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    static QString viewAction() { return QStringLiteral("Groß ansehen"); }
    static QString rejectAction() { return QStringLiteral("Ausschuss"); }

    QStringList actionNames() const override
    {
        return {pressAction(), viewAction(), increaseAction(), decreaseAction(), rejectAction()};
    }
    QString localizedActionName(const QString& name) const override
    {
        if (name == pressAction())
            return QStringLiteral("Auswählen");
        if (name == increaseAction())
            return QStringLiteral("Mehr Sterne");
        if (name == decreaseAction())
            return QStringLiteral("Weniger Sterne");
        // The view and reject actions are named by their German text already, so their names serve
        // as the spoken form.
        return name;
    }
    QString localizedActionDescription(const QString& name) const override { return localizedActionName(name); }
    void doAction(const QString& name) override
    {
        if (!isValid() || m_header)
            return;
        // The state is taken afresh, so a star step starts from the rating of this moment.
        // Pressing goes through select without modifiers and therefore behaves like a plain click:
        // pressing the single selected tile clears the selection.
        const MediaTileState state = m_grid->tileState(m_index);
        if (name == pressAction())
            m_grid->select(state.item, Qt::NoModifier);
        else if (name == viewAction())
            m_grid->openViewer(state.item);
        else if (name == increaseAction())
            MediaTile::increment(state);
        else if (name == decreaseAction())
            MediaTile::decrement(state);
        else if (name == rejectAction())
            MediaTile::reject(state);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<MediaGrid> m_grid;
    bool m_header;
    qsizetype m_index;
};

/// The grid: a list whose children are the day headers and tiles in reading
/// order (each day's header, then its tiles).
class MediaGridAccessible : public QAccessibleWidget {
public:
    explicit MediaGridAccessible(MediaGrid* grid) : QAccessibleWidget(grid, QAccessible::List) {}
    ~MediaGridAccessible() override { forget(); }

    MediaGrid* grid() const { return static_cast<MediaGrid*>(widget()); }

    // One child per day header plus one per tile; child and childAt number them by the same rule.
    int childCount() const override { return int(grid()->dayList().size() + grid()->ordered().size()); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A child handed out before is returned again, so a client that asks twice for one index
        // gets the same interface.
        if (const auto found = m_children.constFind(index); found != m_children.cend())
            return QAccessible::accessibleInterface(*found);
        // Reading order: header of day d sits before the day's first tile.
        qsizetype rest = index;
        // Here rest counts down through the reading order while first counts the tiles of the days
        // passed. With days of 2 and 3 tiles, index 5 becomes 4 after the first header and 2 after
        // its tiles, then 1 after the second header, which gives tile 2 + 1 = 3.
        qsizetype first = 0;
        const QList<MediaGrid::Day>& days = grid()->dayList();
        for (qsizetype d = 0; d < days.size(); ++d) {
            if (rest == 0)
                return remember(index, new MediaGridElement(grid(), true, d));
            --rest;
            if (rest < days[d].items.size())
                return remember(index, new MediaGridElement(grid(), false, first + rest));
            rest -= days[d].items.size();
            first += days[d].items.size();
        }
        return nullptr;
    }
    // Looks only among the children handed out so far; one that was never asked for, or was
    // dropped by forget, gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint local = grid()->mapFromGlobal(QPoint(x, y));
        const qsizetype tile = grid()->tileAt(local);
        if (tile < 0)
            return nullptr;
        // The tile's reading position: its index plus the headers up to its day.
        qsizetype first = 0;
        const QList<MediaGrid::Day>& days = grid()->dayList();
        for (qsizetype d = 0; d < days.size(); ++d) {
            // With days of 2 and 3 tiles, tile 3 lies in day 1, so its child index is 3 + 1 + 1 =
            // 5, the reverse of the count in child. Points on a header or in a gap have returned
            // null above.
            if (tile < first + days[d].items.size())
                return child(int(tile + d + 1));
            first += days[d].items.size();
        }
        return nullptr;
    }
    /// Drops the children (the items changed).
    void forget()
    {
        // The interfaces belong to Qt's accessibility cache after registration, so they are
        // deleted through their ids and not with delete.
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
        m_children.clear();
    }

private:
    // Qt keeps interfaces without a QObject only when they are registered. The returned id is what
    // m_children stores, and forget needs it to release the element later.
    QAccessibleInterface* remember(int index, QAccessibleInterface* element) const
    {
        m_children.insert(index, QAccessible::registerAccessibleInterface(element));
        return element;
    }
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface* gridFactory(const QString&, QObject* object)
{
    // Qt offers objects of other kinds to this factory too; null tells it to go on with the other
    // factories. The cast also accepts classes derived from MediaGrid.
    if (auto* grid = qobject_cast<MediaGrid*>(object))
        return new MediaGridAccessible(grid);
    return nullptr;
}

void installGridAccessibility()
{
    // The static initialiser runs once for the whole process, so creating many grids does not
    // install the factory many times.
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

/// Tells assistive technologies that the grid's children changed.
void gridChildrenChanged(MediaGrid* grid)
{
    // Without an assistive client, neither the lookup nor the event is worth its cost, and the
    // lookup would create the interface for nothing.
    if (!QAccessible::isActive())
        return;
    // The old children must go before the event is sent: a client that reacts by asking for
    // children would otherwise get cached elements numbered for the former items.
    if (auto* face = dynamic_cast<MediaGridAccessible*>(QAccessible::queryAccessibleInterface(grid)))
        face->forget();
    QAccessibleEvent event(grid, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

} // namespace detail_mediagrid

// ---- the grid's rules ----------------------------------------------------------------

QString MediaGrid::dayAnchorID(const QDateTime& day)
{
    // The anchor is the number of whole seconds since the reference date: a day starting at 2
    // January 2001, 00:00 UTC gives tag-86400. Days before the reference get a negative number, so
    // their anchor has two hyphens in a row.
    const qint64 msecs = day.toMSecsSinceEpoch() - detail_mediagrid::gridReferenceMSecs();
    // Integer division truncates toward zero, as the anchor asks.
    return QStringLiteral("tag-") + QString::number(msecs / 1000);
}

QString MediaGrid::dayCounts(const Day& day)
{
    // Photos are whatever is not a video, so 5 items with 1 video read "4 Fotos · 1 Video". A kind
    // with no items is left out, and a day without items gives an empty text.
    qint64 videos = 0;
    for (const MediaItem& item : day.items)
        if (item.isVideo())
            ++videos;
    const qint64 photos = day.items.size() - videos;
    QStringList parts;
    if (photos > 0)
        parts << kelvast::GermanFormat::number(photos)
                + (photos == 1 ? QStringLiteral(" Foto") : QStringLiteral(" Fotos"));
    if (videos > 0)
        parts << kelvast::GermanFormat::number(videos)
                + (videos == 1 ? QStringLiteral(" Video") : QStringLiteral(" Videos"));
    return parts.join(QStringLiteral(" · "));
}

QString MediaGrid::longDayTitle(const QDateTime& day, const kelvast::Calendar& calendar)
{
    // The distant past stands for items without a date and must be caught before formatting, which
    // would print it as a real day.
    if (day == kelvast::distantPast())
        return QStringLiteral("Ohne Datum");
    return kelvast::GermanFormat::dateWithSkeleton(day, QStringLiteral("EEEEdMMMMy"), calendar.timeZone());
}

QString MediaGrid::shortDayTitle(const QDateTime& day, const kelvast::Calendar& calendar)
{
    if (day == kelvast::distantPast())
        return QStringLiteral("Ohne Datum");
    return GermanDate::weekdayDayMonth(day, calendar.timeZone());
}

// ---- construction and lifecycle -----------------------------------------------------

MediaGrid::MediaGrid(const MediaGridFaces& model, const QList<MediaItem>& items, bool newestFirst,
                     MediaGridActions actions, bool zoomable, QWidget* parent)
    : QWidget(parent), m_model(model), m_calendar(kelvast::Calendar::system()), m_newestFirst(newestFirst),
      m_actions(std::move(actions)), m_zoomable(zoomable), m_pictures(new TilePictures(this)),
      m_keyMonitor(new LocalKeyMonitor(
          [this](QKeyEvent* event, QWidget* receiver, bool act) {
              // The monitor asks twice through one callback: with act set the key is carried out,
              // without it the grid merely tells whether it would take the key.
              return act ? handleKey(event, receiver) : wouldHandleKey(event, receiver);
          },
          this)),
      m_programs(Programs::system())
{
    detail_mediagrid::installGridAccessibility();
    setMouseTracking(true);
    if (zoomable) {
        // Pinches are requested for a zoomable grid alone; a fixed grid leaves touch and gestures
        // to the widgets around it.
        setAttribute(Qt::WA_AcceptTouchEvents);
        grabGesture(Qt::PinchGesture);
    }
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::ClickFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The height follows from the width through the number of columns, so layouts must ask
    // heightForWidth instead of relying on the size hint alone.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Stored before the zoom signal is connected, because zoomChanged compares the new step with
    // this one.
    m_zoom = zoom();

    // An arriving picture only triggers a repaint; paintEvent fetches again and this time finds
    // it.
    connect(m_pictures, &TilePictures::arrived, this, [this] { update(); });
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // One fade value serves the whole grid, as there is at most one hovered tile. Each
        // animation step repaints that tile alone, with a margin of two pixels.
        m_hoverFade = value.toDouble();
        if (m_hovered >= 0)
            update(tileRect(m_hovered).toAlignedRect().adjusted(-2, -2, 2, 2));
    });
    if (m_model) {
        m_model.window()->connectGridSelectionChanges(this, [this] { selectionChanged(); });
        if (zoomable)
            m_model.zoom()->connectGridZoomChanges(this, [this] { zoomChanged(); });
        const auto marksChanged = [this] {
            // Tiles on screen whose rating changed bounce their stars.
            for (const qsizetype index : visibleTiles(0.01)) {
                const MediaItem& item = m_ordered[index];
                const auto painted = m_paintedRatings.constFind(item.id());
                const std::optional<qint64> now = rating(item);
                if (painted != m_paintedRatings.cend() && *painted != now)
                    startBounce(item.id());
                m_paintedRatings.insert(item.id(), now);
            }
            update();
        };
        m_model->connectEffectiveChanges(this, marksChanged);
        m_model->connectCameraProtectedChanges(this, marksChanged);
    }
    // Comes last because the rebuild lays out the grid and may create the overview, which needs
    // the zoom and the picture store set up above.
    rebuild(items);
}

GridWindowModel* MediaGrid::gridWindow() const
{
    return m_model.window();
}

QAbstractScrollArea* MediaGrid::scrollArea() const
{
    return m_scrollArea.data();
}

MediaGrid::~MediaGrid()
{
    m_keyMonitor->remove();
    // m_counted is still set if the grid goes away without having been hidden on its own. The
    // count is then given back here, floored at zero, and the window loses this grid's selection.
    if (m_model && m_counted) {
        m_model.window()->setZoomableGrids(std::max<qint64>(0, m_model.window()->zoomableGrids() - 1));
        m_model.window()->setGridSelection({});
        m_model.window()->setSelectionInfo(std::nullopt);
    }
}

void MediaGrid::rebuild(const QList<MediaItem>& items)
{
    m_items = items;
    m_days = days(items, m_calendar, m_newestFirst);
    m_ordered.clear();
    m_ordered.reserve(items.size());
    // Day by day, so that positions in m_ordered match the running first index of the sections
    // that layoutFor builds.
    for (const Day& day : std::as_const(m_days))
        m_ordered.append(day.items);
    m_firstOf.clear();
    m_firstOf.reserve(m_ordered.size());
    // Filled backwards so that an id occurring twice keeps its first place. The hash is then
    // smaller than m_ordered, which selectedItems uses to notice duplicates.
    for (qsizetype i = m_ordered.size() - 1; i >= 0; --i)
        m_firstOf.insert(m_ordered[i].id(), i);
    // The old index may now mean another tile or none. It is cleared before relayout so that
    // nothing repaints or highlights by it.
    m_hovered = -1;
    m_laidOutWidth = -1;
    relayout();
    detail_mediagrid::gridChildrenChanged(this);
}

void MediaGrid::setItems(const QList<MediaItem>& items)
{
    // Equal lists leave everything as it is, including hover, layout and the accessible children
    // that clients may hold.
    if (items == m_items)
        return;
    rebuild(items);
    // The filter goes in anew, ahead of filters installed since.
    if (m_keyMonitor->isInstalled()) {
        m_keyMonitor->remove();
        m_keyMonitor->install();
    }
    // The selection itself did not change, so no signal comes from the model, but the published
    // info is computed from the items and must be renewed.
    publishSelection();
}

void MediaGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. The grid was not newly shown then, so its selection and its place in the count
    // stay.
    if (event->spontaneous())
        return;
    // The scroll area comes first, since the visible part is measured against it; visibility is
    // recorded only after relayout has produced the geometry it reads.
    followScrollArea();
    setSelection({});
    // m_counted keeps a grid from being counted twice and tells hideEvent and the destructor
    // whether there is something to give back.
    if (m_model && m_zoomable && !m_counted) {
        m_model.window()->setZoomableGrids(m_model.window()->zoomableGrids() + 1);
        m_counted = true;
    }
    relayout();
    recordVisibility();
    m_keyMonitor->install();
}

void MediaGrid::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // The monitor is removed before the other steps, so a hidden grid no longer takes keys meant
    // for the view that replaces it.
    m_keyMonitor->remove();
    if (m_model && m_counted) {
        m_model.window()->setZoomableGrids(std::max<qint64>(0, m_model.window()->zoomableGrids() - 1));
        m_counted = false;
    }
    setPreview(std::nullopt);
    // When the whole window closes (at quit, while it is destroyed), the
    // grid goes with it and leaves the window-wide selection alone: views
    // that follow the selection would rebuild inside a window being torn
    // down. The next grid shown starts without a selection in any case.
    if (window() != this && !window()->isVisible())
        return;
    setSelection({});
    if (m_model)
        m_model.window()->setSelectionInfo(std::nullopt);
}

// Writes to the window's model and touches nothing in the grid. Rings, repaint and published info
// follow from the model's change signal in selectionChanged.
void MediaGrid::setSelection(const QSet<QString>& selection)
{
    if (m_model)
        m_model.window()->setGridSelection(selection);
}

void MediaGrid::followScrollArea()
{
    QAbstractScrollArea* found = nullptr;
    // Walks up from the parent and stops at the first scroll area, so with nested areas the inner
    // one decides.
    for (QWidget* up = parentWidget(); up && !found; up = up->parentWidget())
        found = qobject_cast<QAbstractScrollArea*>(up);
    if (found == m_scrollArea)
        return;
    // The connection to the former area has to go first; otherwise scrolling there would go on
    // repainting this grid and recording its visibility.
    disconnect(m_scrollConnection);
    m_scrollArea = found;
    if (found)
        m_scrollConnection = connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            // The pinned header moves with the visible part, so the whole
            // visible part is drawn anew rather than shifted.
            update(visiblePart(this));
            recordVisibility();
        });
}

// ---- zoom and layout ---------------------------------------------------------------------

kelvast::GridZoom MediaGrid::zoom() const
{
    // A grid that cannot zoom, or has no model, behaves as if at the standard step, so callers
    // need no case of their own.
    return m_zoomable && m_model ? m_model.zoom()->gridZoom() : kelvast::GridZoom::standard();
}

bool MediaGrid::isCompact() const
{
    return m_zoomable && zoom().isCompact();
}

bool MediaGrid::showsDays() const
{
    return m_zoomable && zoom().layout().kind == kelvast::GridZoom::Layout::Kind::days;
}

// The taller of the two fonts plus the padding above and below, rounded up to whole pixels. The
// result depends on the zoom alone, so the sections of one layout share it.
double MediaGrid::headerHeight() const
{
    using namespace detail_mediagrid;
    const bool compact = isCompact();
    return std::ceil(
        std::max(QFontMetricsF(gridTitleFont(compact)).height(), QFontMetricsF(gridCountsFont(compact)).height())
        + 2 * gridHeaderPadding(compact));
}

void MediaGrid::layoutFor(double width, QList<Section>& sections, double& height) const
{
    sections.clear();
    sections.reserve(m_days.size());
    const kelvast::GridZoom current = zoom();
    // Without a fixed count the number of columns adapts to the width; a zoom step that names a
    // count overrides it. columns applies the same rule to the current width, and both must stay
    // alike or the thumbnails asked for would not fit the tiles.
    int columns = kelvast::GridNavigation::columns(width, adaptiveMinimum, spacing);
    if (m_zoomable)
        if (const std::optional<int> fixed = current.layout().columns())
            columns = *fixed;
    // The gaps lie between columns only, one fewer than there are columns. The maximum keeps a
    // very narrow widget from giving tiles of negative width.
    const double tileWidth = std::max(0.0, (width - spacing * (columns - 1)) / columns);
    const double tileHeight = tileWidth / MediaTile::aspectRatio;
    const double header = headerHeight();
    const double bottomPadding = isCompact() ? 12 : 24;
    double y = 0;
    qsizetype first = 0;
    for (const Day& day : m_days) {
        Section section;
        section.top = y;
        section.header = header;
        section.first = first;
        section.count = day.items.size();
        section.columns = columns;
        section.tileWidth = tileWidth;
        section.tileHeight = tileHeight;
        // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, with 2 gaps between them. An
        // empty day has no rows and consists of header and padding.
        const qsizetype rows = (section.count + columns - 1) / columns;
        const double grid = rows > 0 ? double(rows) * tileHeight + double(rows - 1) * spacing : 0;
        section.bottom = y + header + grid + bottomPadding;
        // The next section starts exactly where this one ends. The binary searches over top and
        // first rely on this order without holes.
        y = section.bottom;
        first += section.count;
        sections.append(section);
    }
    height = y;
}

void MediaGrid::relayout()
{
    const kelvast::GridZoom before = m_zoom;
    m_zoom = zoom();
    if (showsDays()) {
        syncOverview();
        // With no sections, the tile and header functions return nothing, so the covered grid
        // cannot be hit or painted.
        m_sections.clear();
        m_height = m_overview->heightForWidth(width());
    } else {
        if (m_overview)
            m_overview->hide();
        layoutFor(width(), m_sections, m_height);
    }
    // Noted before the minimum height changes, because that can resize the widget; resizeEvent
    // then sees an unchanged width and does not enter relayout again.
    m_laidOutWidth = width();
    const int height = int(std::ceil(m_height));
    if (minimumHeight() != height)
        setMinimumHeight(height);
    updateGeometry();
    update();
    emit laidOut();
    Q_UNUSED(before);
}

void MediaGrid::syncOverview()
{
    QList<GridDaysOverview::Day> overviewDays;
    overviewDays.reserve(m_days.size());
    for (const Day& day : std::as_const(m_days))
        overviewDays.append({day.id, shortDayTitle(day.id, m_calendar), dayCounts(day), day.items});
    // The overview is made on the first visit to the days layout and afterwards refilled, hidden
    // and shown again. It gets a pointer to the grid's own m_visibility, so both layouts record
    // into one place.
    if (!m_overview) {
        m_overview = new GridDaysOverview(
            std::move(overviewDays), &m_visibility, [this](const QDateTime& day) { pickDay(day); }, m_pictures, this);
        // A pinch over the day strips zooms the grid as well.
        m_overview->setAttribute(Qt::WA_AcceptTouchEvents);
        m_overview->grabGesture(Qt::PinchGesture);
        m_overview->installEventFilter(this);
    } else {
        m_overview->setDays(std::move(overviewDays));
    }
    m_overview->setGeometry(0, 0, width(), m_overview->heightForWidth(width()));
    m_overview->show();
}

void MediaGrid::zoomChanged()
{
    // m_zoom still holds the step of the last layout; relayout overwrites it, so it has to be read
    // before.
    const kelvast::GridZoom from = m_zoom;
    const kelvast::GridZoom to = zoom();
    if (from == to)
        return;
    // What was on screen before the change tells where to go after it.
    QSet<QString> seen = m_visibility.ids;
    relayout();
    // The new layout may have recorded its own visibility on the way, for example through a
    // resize. The old ids are put back so that restoreScroll sees what the user saw, and are
    // recorded anew after scrolling.
    m_visibility.ids = std::move(seen);
    restoreScroll(from, to);
    recordVisibility();
}

void MediaGrid::pickDay(const QDateTime& day)
{
    // Stored before the zoom is set, since the change signal can run zoomChanged, and with it the
    // scrolling, within that call.
    pendingDay = day;
    if (m_model && m_zoomable)
        m_model.zoom()->setGridZoom(kelvast::GridZoom::standard());
}

int MediaGrid::heightForWidth(int width) const
{
    // Before the overview exists its height is estimated as one row per day, so a layout may ask
    // early without creating it.
    if (showsDays())
        return m_overview ? m_overview->heightForWidth(width)
                          : int(std::ceil(GridDaysOverview::rowHeight() * double(m_days.size())));
    // Works on local variables: a layout may try out widths that are never used, and that must not
    // disturb the sections on screen.
    QList<Section> sections;
    double height = 0;
    layoutFor(width, sections, height);
    return int(std::ceil(height));
}

QSize MediaGrid::sizeHint() const
{
    // Before the first layout the width is zero, and 800 serves as an assumed width to derive a
    // height from.
    const int w = width() > 0 ? width() : 800;
    return {w, heightForWidth(w)};
}

QSize MediaGrid::minimumSizeHint() const
{
    return {100, 0};
}

void MediaGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A change of height alone does not move a tile, so the layout is kept. The visible part may
    // still differ, so visibility is recorded in either case.
    if (width() != m_laidOutWidth)
        relayout();
    if (m_overview && showsDays())
        m_overview->setGeometry(0, 0, width(), m_overview->heightForWidth(width()));
    recordVisibility();
}

int MediaGrid::columns() const
{
    if (m_zoomable)
        if (const std::optional<int> fixed = zoom().layout().columns())
            return *fixed;
    return kelvast::GridNavigation::columns(width(), adaptiveMinimum, spacing);
}

int MediaGrid::thumbnailSide() const
{
    if (!m_zoomable || showsDays())
        return 220;
    // Mirrors the tile width of layoutFor: the gaps are taken off and the rest shared among the
    // columns. The side is part of the request and of the framed picture's key, so a new side
    // means new pictures.
    double w = std::max(0.0, double(width()));
    const int n = columns();
    if (w > 0)
        w = (w - spacing * (n - 1)) / n;
    return kelvast::GridZoom::thumbnailSide(w);
}

QString MediaGrid::dayTitle(const Day& day) const
{
    return isCompact() ? shortDayTitle(day.id, m_calendar) : longDayTitle(day.id, m_calendar);
}

double MediaGrid::sectionTop(qsizetype index) const
{
    // Overview rows have one fixed height, so the position is a multiplication: day 3 starts at
    // three row heights. The index is not checked in this branch, while the other one gives 0
    // outside the range.
    if (showsDays())
        return GridDaysOverview::rowHeight() * double(index);
    return index >= 0 && index < m_sections.size() ? m_sections[index].top : 0;
}

qsizetype MediaGrid::sectionOfAnchor(const QString& anchor) const
{
    // The anchor cannot be looked up directly, so it is formed again for each day until one
    // matches. A day that has gone gives -1.
    for (qsizetype i = 0; i < m_days.size(); ++i)
        if (dayAnchorID(m_days[i].id) == anchor)
            return i;
    return -1;
}

QRectF MediaGrid::headerRect(qsizetype index) const
{
    if (index < 0 || index >= m_sections.size())
        return {};
    return {0, m_sections[index].top, double(width()), m_sections[index].header};
}

QRectF MediaGrid::tileRect(qsizetype index) const
{
    if (index < 0 || index >= m_ordered.size() || m_sections.isEmpty())
        return {};
    // The last section that starts at or before the index.
    const auto section = std::upper_bound(m_sections.cbegin(), m_sections.cend(), index,
                                          [](qsizetype i, const Section& s) { return i < s.first; })
        - 1;
    const qsizetype local = index - section->first;
    const qsizetype row = local / section->columns;
    const qsizetype column = local % section->columns;
    return {double(column) * (section->tileWidth + spacing),
            section->top + section->header + double(row) * (section->tileHeight + spacing), section->tileWidth,
            section->tileHeight};
}

qsizetype MediaGrid::tileAt(const QPointF& point) const
{
    if (m_sections.isEmpty() || point.x() < 0 || point.x() >= width())
        return -1;
    const auto section = std::upper_bound(m_sections.cbegin(), m_sections.cend(), point.y(),
                                          [](double y, const Section& s) { return y < s.top; })
        - 1;
    if (section < m_sections.cbegin() || point.y() >= section->bottom)
        return -1;
    // Negative inside the section's header, which is no tile. Without the check, the conversion
    // below would round small negative values to row 0.
    const double y = point.y() - section->top - section->header;
    if (y < 0 || section->tileWidth <= 0)
        return -1;
    // Each cell is taken with the gap after it, so a point in a gap yields the tile before. The
    // final contains test turns such points away.
    const auto row = qsizetype(y / (section->tileHeight + spacing));
    const auto column = qsizetype(point.x() / (section->tileWidth + spacing));
    if (column >= section->columns)
        return -1;
    const qsizetype local = row * section->columns + column;
    // The last row may be partly filled, and the bottom padding can yield a row beyond it; both
    // end here.
    if (local >= section->count)
        return -1;
    const qsizetype index = section->first + local;
    return tileRect(index).contains(point) ? index : -1;
}

qsizetype MediaGrid::pinnedDay() const
{
    if (m_sections.isEmpty())
        return -1;
    const QRect shown = visiblePart(this);
    if (shown.isEmpty())
        return -1;
    const double top = shown.top();
    const auto section = std::upper_bound(m_sections.cbegin(), m_sections.cend(), top,
                                          [](double y, const Section& s) { return y < s.top; })
        - 1;
    // A visible top at or below the end of the last section belongs to no day, so nothing is
    // pinned.
    if (section < m_sections.cbegin() || top >= section->bottom)
        return -1;
    return section - m_sections.cbegin();
}

QRectF MediaGrid::pinnedHeaderRect() const
{
    const qsizetype day = pinnedDay();
    if (day < 0)
        return {};
    const Section& section = m_sections[day];
    const double top = visiblePart(this).top();
    // Pinned at the top, pushed up by the next section's header.
    const double y = std::max(section.top, std::min(top, section.bottom - section.header));
    return {0, y, double(width()), section.header};
}

QList<qsizetype> MediaGrid::tilesMeeting(const QRectF& area) const
{
    QList<qsizetype> tiles;
    for (const Section& section : m_sections) {
        // Sections lie in order from top to bottom, so those above the area are skipped and the
        // first one below it ends the search.
        if (section.bottom <= area.top())
            continue;
        if (section.top >= area.bottom())
            break;
        const double gridTop = section.top + section.header;
        const double rowHeight = section.tileHeight + spacing;
        if (rowHeight <= 0 || section.count == 0)
            continue;
        // Only rows near the area are visited, which keeps painting a large day cheap. An area
        // that ends within the header gives row 0 by the lower limit, and the intersection test
        // below drops those tiles.
        const auto firstRow = qsizetype(std::max(0.0, (area.top() - gridTop) / rowHeight));
        const auto lastRow = qsizetype(std::max(0.0, (area.bottom() - gridTop) / rowHeight));
        for (qsizetype row = firstRow; row <= lastRow; ++row)
            for (int column = 0; column < section.columns; ++column) {
                const qsizetype local = row * section.columns + column;
                if (local >= section.count)
                    break;
                const qsizetype index = section.first + local;
                if (tileRect(index).intersects(area))
                    tiles.append(index);
            }
    }
    return tiles;
}

QList<qsizetype> MediaGrid::visibleTiles(double fraction) const
{
    QList<qsizetype> tiles;
    if (showsDays())
        return tiles;
    const QRectF shown = visiblePart(this);
    if (shown.isEmpty())
        return tiles;
    for (const qsizetype index : tilesMeeting(shown)) {
        const QRectF tile = tileRect(index);
        // Only the height counts. With 40 of a tile's 100 pixels in view the share is 0.4: enough
        // for the limit of 0.01 used for bouncing stars, too little for the 0.5 of
        // recordVisibility.
        const double visible = std::min(tile.bottom(), shown.bottom()) - std::max(tile.top(), shown.top());
        if (tile.height() > 0 && visible / tile.height() >= fraction)
            tiles.append(index);
    }
    return tiles;
}

void MediaGrid::recordVisibility()
{
    if (!m_zoomable)
        return;
    if (showsDays()) {
        // The overview writes day anchors into the same m_visibility, so what its ids mean depends
        // on the layout that recorded them last.
        if (m_overview)
            m_overview->recordVisibility();
        return;
    }
    QSet<QString> ids;
    for (const qsizetype index : visibleTiles(0.5))
        ids.insert(m_ordered[index].id());
    m_visibility.ids = std::move(ids);
}

// ---- tiles ----------------------------------------------------------------------------

std::optional<qint64> MediaGrid::rating(const MediaItem& item) const
{
    const std::optional<QString> key = item.ratingKey();
    // No key, no model and no effective entry give the same empty rating; callers cannot tell
    // these cases apart.
    if (!key || !m_model)
        return std::nullopt;
    if (const std::optional<kelvast::RatingMerge::Effective> effective = m_model->effective(*key))
        return effective->value;
    return std::nullopt;
}

bool MediaGrid::isProtected(const MediaItem& item) const
{
    const std::optional<QString> key = item.ratingKey();
    return key && m_model && m_model->isCameraProtected(*key);
}

MediaTileState MediaGrid::tileState(qsizetype index) const
{
    MediaTileState state;
    if (index < 0 || index >= m_ordered.size())
        return state;
    state.item = m_ordered[index];
    state.side = thumbnailSide();
    state.isCompact = isCompact();
    state.rating = rating(state.item);
    state.isProtected = isProtected(state.item);
    state.isSelected = m_model && m_model.window()->gridSelection().contains(state.item.id());
    state.isHovering = index == m_hovered;
    // The callback holds its own copy of the item and the pointer, not the index. It therefore
    // still rates the right item if the grid is rebuilt before it is called, and it tests the
    // pointer at that moment.
    const RatingChangesPointer model(m_model.ratingChanges());
    const MediaItem item = state.item;
    state.rate = [model, item](std::optional<qint64> stars) {
        if (model)
            model->rate({item}, stars);
    };
    return state;
}

MediaTileMotion MediaGrid::motionOf(const QString& id) const
{
    MediaTileMotion motion;
    // The shared fade is handed to every tile, hovered or not; isHovering in the tile's state
    // tells which one it concerns.
    motion.hover = m_hoverFade;
    const auto found = m_motion.constFind(id);
    if (found == m_motion.cend())
        return motion;
    // An animation that has ended stays in the hash for its next start, so only a running one may
    // override the resting value.
    if (found->selection && found->selection->state() == QAbstractAnimation::Running)
        motion.selection = found->selection->currentValue().toDouble();
    if (found->bounce && found->bounce->state() == QAbstractAnimation::Running)
        motion.bounce = found->bounce->currentValue().toDouble();
    return motion;
}

void MediaGrid::startSelectionMotion(const QString& id)
{
    TileMotion& motion = m_motion[id];
    // Made on first use and restarted later, so the repaint is connected once per tile. A second
    // connection would repaint twice for each step.
    if (!motion.selection) {
        motion.selection = std::make_shared<QVariantAnimation>();
        connect(motion.selection.get(), &QVariantAnimation::valueChanged, this, [this] { update(visiblePart(this)); });
    }
    MediaTileAnimator::animate(*motion.selection, 0, 1);
}

void MediaGrid::startBounce(const QString& id)
{
    // Checked before the hash is touched, so with reduced motion no animation is created for the
    // tile.
    if (ReduceMotion::isOn())
        return;
    TileMotion& motion = m_motion[id];
    if (!motion.bounce) {
        motion.bounce = std::make_shared<QVariantAnimation>();
        connect(motion.bounce.get(), &QVariantAnimation::valueChanged, this, [this] { update(visiblePart(this)); });
    }
    MediaTileAnimator::bounce(*motion.bounce);
}

void MediaGrid::setHovered(qsizetype index)
{
    if (index == m_hovered)
        return;
    const qsizetype before = m_hovered;
    m_hovered = index;
    // The tile left is repainted once without a fade, while the one entered starts the fade from
    // 0. Both areas reach two pixels beyond the tile, like those of the running animation.
    if (before >= 0)
        update(tileRect(before).toAlignedRect().adjusted(-2, -2, 2, 2));
    if (index >= 0) {
        MediaTileAnimator::animate(m_hoverAnimation, 0, 1);
        update(tileRect(index).toAlignedRect().adjusted(-2, -2, 2, 2));
    }
}

// ---- painting --------------------------------------------------------------------------

void MediaGrid::paintEvent(QPaintEvent* event)
{
    using namespace detail_mediagrid;
    if (showsDays())
        return;
    QPainter painter(this);
    // Cut to the viewport because the widget is as tall as the whole grid; pictures are asked for
    // only where a tile meets this area.
    const QRectF exposed = QRectF(event->rect()).intersected(QRectF(visiblePart(this)));
    if (exposed.isEmpty())
        return;
    const int side = thumbnailSide();
    const bool compact = isCompact();
    const QFont title = gridTitleFont(compact);
    const QFont counts = gridCountsFont(compact);
    const double padding = gridHeaderPadding(compact);
    const qsizetype pinned = pinnedDay();

    const auto drawHeader = [&](qsizetype index, const QRectF& rect) {
        // The filled background is needed for the pinned header, which lies over tiles that would
        // otherwise show through its text.
        painter.fillRect(rect, Palette::paper());
        const Day& day = m_days[index];
        const QFontMetricsF titleMetrics(title);
        const QFontMetricsF countsMetrics(counts);
        // Both texts sit on one baseline taken from the larger ascent, so the two font sizes line
        // up.
        const double baseline = rect.top() + padding + std::max(titleMetrics.ascent(), countsMetrics.ascent());
        const QString countsText = dayCounts(day);
        const double countsWidth = countsMetrics.horizontalAdvance(countsText);
        painter.setFont(counts);
        painter.setPen(Palette::inkMuted());
        painter.drawText(QPointF(rect.right() - countsWidth, baseline), countsText);
        painter.setFont(title);
        painter.setPen(Palette::ink());
        // The counts have priority and the title is shortened. In a header 600 wide with counts of
        // 90, the title gets 600 - 90 - 8 = 502.
        painter.drawText(QPointF(rect.left(), baseline),
                         titleMetrics.elidedText(dayTitle(day), Qt::ElideRight, rect.width() - countsWidth - 8));
    };

    const qreal ratio = devicePixelRatioF();
    for (const qsizetype index : tilesMeeting(exposed)) {
        const MediaTileState state = tileState(index);
        const QString url = state.item.url();
        const std::optional<TilePictures::Picture> picture = m_pictures->fetch(url, side);
        // Remembers what the user sees, which is the value a later rating change is compared with
        // to decide on a bounce.
        m_paintedRatings.insert(state.item.id(), state.rating);
        const QRectF tile = tileRect(index);
        // An arrived picture is scaled and clipped once per tile size.
        const QImage* framed = nullptr;
        if (picture) {
            // The width stands for the whole size, since the height follows from it by a fixed
            // ratio. The pixel ratio is included so that a move to another screen does not reuse a
            // picture of the wrong sharpness.
            const QString key = url + QLatin1Char('|') + QString::number(tile.width()) + QLatin1Char('x')
                + QString::number(ratio) + QLatin1Char('@') + QString::number(side);
            framed = m_framed.object(key);
            if (!framed) {
                auto* made = new QImage(
                    MediaTile::framedPicture(tile.size(), ratio, picture->image, picture->missing, url, side));
                // The cost is counted in KiB and is at least 1. A tile of 200 by 150 at ratio 2
                // with four bytes per pixel has 480000 bytes and costs 468.
                const qsizetype kib = std::max<qsizetype>(1, made->sizeInBytes() / 1024);
                framed = made;
                // QCache deletes an object that is too costly to keep and returns false. The
                // pointer is dead then and must not reach the paint call below.
                if (!m_framed.insert(key, made, kib))
                    framed = nullptr;
            }
        }
        MediaTile::paint(painter, tile, state, picture ? picture->image : std::nullopt, picture && picture->missing,
                         motionOf(state.item.id()), framed);
    }
    for (qsizetype s = 0; s < m_sections.size(); ++s) {
        if (m_sections[s].bottom <= exposed.top())
            continue;
        if (m_sections[s].top >= exposed.bottom())
            break;
        // The pinned day is left out here and drawn after the loop, so that its header lies above
        // the tiles and the other headers.
        if (s != pinned) {
            const QRectF header = headerRect(s);
            if (header.intersects(exposed))
                drawHeader(s, header);
        }
    }
    if (pinned >= 0) {
        const QRectF header = pinnedHeaderRect();
        if (header.intersects(exposed))
            drawHeader(pinned, header);
    }
}

// ---- selection, viewer, Quick Look ------------------------------------------------------------

QList<MediaItem> MediaGrid::selectedItems() const
{
    QList<MediaItem> selected;
    if (!m_model)
        return selected;
    const QSet<QString>& selection = m_model.window()->gridSelection();
    if (selection.isEmpty())
        return selected;
    // The sizes agree only if no id occurs twice, as the hash holds one entry per id.
    if (m_firstOf.size() == m_ordered.size()) {
        // Every id once: the selection's places in grid order, so a small
        // selection of a large grid costs the selection, not the grid.
        QList<qsizetype> places;
        places.reserve(selection.size());
        for (const QString& id : selection)
            if (const auto found = m_firstOf.constFind(id); found != m_firstOf.cend())
                places.append(*found);
        // A QSet has no order of its own; sorting the places restores the order of the grid.
        std::sort(places.begin(), places.end());
        selected.reserve(places.size());
        for (const qsizetype place : std::as_const(places))
            selected.append(m_ordered[place]);
        return selected;
    }
    // With repeated ids the whole grid is walked, so each item carrying a selected id is returned,
    // not just the first.
    for (const MediaItem& item : m_ordered)
        if (selection.contains(item.id()))
            selected.append(item);
    return selected;
}

void MediaGrid::openViewer(const MediaItem& item, const std::optional<QList<MediaItem>>& list)
{
    const QList<MediaItem>& items = list ? *list : m_ordered;
    // The position is looked up in the list the viewer will show. An item that is not in it opens
    // nothing.
    const qsizetype index = items.indexOf(item);
    if (index < 0 || !m_model)
        return;
    m_model.window()->setViewer(ViewerState{items, index});
}

void MediaGrid::select(const MediaItem& item, Qt::KeyboardModifiers modifiers)
{
    if (!m_model)
        return;
    QSet<QString> selection = m_model.window()->gridSelection();
    const QString& id = item.id();
    if (modifiers & Qt::ControlModifier) {
        // Remove reports whether the id was there, which makes a Control click a toggle. The tile
        // becomes the anchor even when it was just deselected.
        if (!selection.remove(id))
            selection.insert(id);
        m_anchor = id;
        setSelection(selection);
        return;
    }
    if (modifiers & Qt::ShiftModifier && m_anchor) {
        const auto anchor = m_firstOf.constFind(*m_anchor);
        const qsizetype target = m_ordered.indexOf(item);
        // The range joins the existing selection, and the anchor stays for further Shift clicks.
        // With the anchor at 4 and a click on 1, tiles 1 to 4 are added. If the anchor's item is
        // gone, the click counts as a plain one.
        if (anchor != m_firstOf.cend() && target >= 0) {
            const auto [from, to] = std::minmax(*anchor, target);
            for (qsizetype i = from; i <= to; ++i)
                selection.insert(m_ordered[i].id());
            setSelection(selection);
            return;
        }
    }
    // A plain click on the single selected tile clears the selection; in a larger selection it
    // reduces it to that tile.
    if (selection.size() == 1 && selection.contains(id))
        selection.clear();
    else
        selection = {id};
    m_anchor = id;
    setSelection(selection);
}

void MediaGrid::selectionChanged()
{
    if (!m_model)
        return;
    const QSet<QString>& now = m_model.window()->gridSelection();
    // Tiles on screen whose selection changed fade their ring in or out
    // (the tiles on screen asked, not the selection, which may be large).
    for (const qsizetype index : visibleTiles(0.0001)) {
        const QString& id = m_ordered[index].id();
        // m_shownSelection is the state before this change, so it may be replaced only after the
        // loop has found the differences.
        if (now.contains(id) != m_shownSelection.contains(id))
            startSelectionMotion(id);
    }
    m_shownSelection = now;
    publishSelection();
    update();
}

void MediaGrid::publishSelection()
{
    if (!m_model)
        return;
    // The actions are set before the info, so a view that reacts to the info already finds the
    // actions of this grid.
    m_model.window()->setSelectionActions(m_actions.setCover, m_actions.removeFromFolder);
    if (m_model.window()->gridSelection().isEmpty())
        m_model.window()->setSelectionInfo(std::nullopt);
    else
        m_model.window()->setSelectionInfo(m_actions.selectionInfo(selectedItems(), m_ordered));
}

QStringList MediaGrid::previewList() const
{
    // Without a selection the preview pages through the whole grid; with one it stays within the
    // selected items, in grid order.
    QList<MediaItem> items = selectedItems();
    if (items.isEmpty())
        items = m_ordered;
    QStringList files;
    files.reserve(items.size());
    for (const MediaItem& item : items)
        files.append(item.url());
    return files;
}

void MediaGrid::setPreview(const std::optional<QString>& file)
{
    if (file == m_preview)
        return;
    m_preview = file;
    QuickLookPanel& panel = QuickLookPanel::shared();
    if (!file) {
        // The panel is shared by the grids, so this one closes it only while it is the recorded
        // owner and leaves another grid's preview open.
        if (panel.property("owner").value<QObject*>() == this)
            panel.dismiss();
        return;
    }
    // Earlier connections are cut first; otherwise each new preview would add another pair of
    // handlers to the panel.
    panel.disconnect(this);
    panel.setProperty("owner", QVariant::fromValue<QObject*>(this));
    // The panel can move on to another file by itself. m_preview follows, so the comparison at the
    // start of setPreview stays true to what is shown.
    connect(&panel, &QuickLookPanel::currentChanged, this, [this](const QString& shown) { m_preview = shown; });
    connect(&panel, &QuickLookPanel::closed, this, [this] {
        QuickLookPanel::shared().disconnect(this);
        m_preview.reset();
    });
    panel.showFiles(previewList(), *file);
}

// ---- mouse, drag, tooltips -----------------------------------------------------------------

QMimeData* MediaGrid::dragData(qsizetype index) const
{
    if (index < 0 || index >= m_ordered.size())
        return nullptr;
    const MediaItem& item = m_ordered[index];
    QStringList ids;
    // Dragging a selected tile takes the whole selection along, in grid order. Dragging an
    // unselected one carries that tile alone and leaves the selection as it was.
    if (m_model && m_model.window()->gridSelection().contains(item.id()))
        for (const MediaItem& selected : selectedItems())
            ids.append(selected.id());
    else
        ids.append(item.id());
    return MediaDrag::mimeData(MediaDrag::forIds(ids, m_ordered));
}

void MediaGrid::mousePressEvent(QMouseEvent* event)
{
    m_pressed = -1;
    m_dragged = false;
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const qsizetype index = tileAt(event->position());
    if (index >= 0) {
        const MediaTileState state = tileState(index);
        if (MediaTile::showsHoverBar(state))
            for (const MediaTileButton& button : MediaTile::hoverButtons(state, tileRect(index)))
                if (button.rect.contains(event->position())) {
                    // A rating button acts on the press. Since m_pressed is still -1 on return,
                    // the release does not select the tile and a movement does not start a drag.
                    state.rate(button.value);
                    return;
                }
    }
    m_pressed = index;
    m_pressPoint = event->position();
}

void MediaGrid::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is the sum of both directions: with a limit of 10, moving 6 across and 5 down
    // starts the drag, so a slightly shaky click still selects.
    if (event->buttons() & Qt::LeftButton && m_pressed >= 0 && !m_dragged
        && (event->position() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // Set before the drag because start does not return until the drop, and events handled
        // meanwhile must not start a second one.
        m_dragged = true;
        MediaDrag::start(this, dragData(m_pressed));
        m_pressed = -1;
        return;
    }
    setHovered(tileAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void MediaGrid::mouseReleaseEvent(QMouseEvent* event)
{
    // Selects only if press and release meet the same tile, so sliding off before letting go
    // cancels the click. The modifiers are those held at the release.
    if (event->button() == Qt::LeftButton && m_pressed >= 0 && !m_dragged && tileAt(event->position()) == m_pressed)
        select(m_ordered[m_pressed], event->modifiers());
    m_pressed = -1;
    m_dragged = false;
    QWidget::mouseReleaseEvent(event);
}

void MediaGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const qsizetype index = tileAt(event->position());
        if (index >= 0) {
            // The first click has already selected the tile. With no tile pressed, the release
            // that follows the double click does not toggle it again.
            m_pressed = -1;
            openViewer(m_ordered[index]);
            return;
        }
    }
    // Qt's default passes the double click on as a press, which outside the tiles merely records
    // that none was hit.
    QWidget::mouseDoubleClickEvent(event);
}

void MediaGrid::leaveEvent(QEvent* event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

bool MediaGrid::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype index = tileAt(help->pos());
        if (index < 0) {
            QToolTip::hideText();
            return true;
        }
        MediaTileState state = tileState(index);
        QString text = state.item.name();
        // Over a rating button its own text replaces the file name, with the same button
        // rectangles that mousePressEvent tests.
        if (MediaTile::showsHoverBar(state))
            for (const MediaTileButton& button : MediaTile::hoverButtons(state, tileRect(index)))
                if (button.rect.contains(help->pos()))
                    text = button.toolTip;
        // Given the tile's rectangle, Qt hides the tip once the pointer leaves the tile, so it
        // does not linger over a neighbour.
        QToolTip::showText(help->globalPos(), text, this, tileRect(index).toAlignedRect());
        return true;
    }
    case QEvent::NativeGesture:
    case QEvent::Gesture:
        if (handleGesture(event))
            return true;
        break;
    case QEvent::ParentChange:
        // Under a new parent the nearest scroll area may be another one or none, so the scroll
        // connection is renewed.
        followScrollArea();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

} // namespace quorvel
