/*
 * Shows the edited versions of one adventure: originals beside their versions, then the versions
 * without an original, and a progress row while a build runs. Changes of index, progress and
 * folder all lead to refresh(), which condenses the current state into a Shape and rebuilds the
 * rows only when that Shape differs. The rows pass through PairsModel to a list view whose
 * delegate paints the tiles, with no widget per tile. Painting and hit testing both take their
 * rectangles from PairsList::place(), so a tile is clicked where it is drawn. Pictures are asked
 * for during painting, and a late one causes a repaint.
 */
#include "Quorvel/EditedView/EditedView.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/WindowState/LibraryWindowModel.h"
#include "core/GermanFormat.h"
#include "core/MediaKind.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace quorvel {

namespace detail_editedview {

/// A small spinning arc while the store builds; still under reduce motion.
class SmallSpinner : public QWidget {
public:
    explicit SmallSpinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        m_turn.setStartValue(0.0);
        m_turn.setEndValue(360.0);
        m_turn.setDuration(900);
        m_turn.setLoopCount(-1);
        // The animation only drives repaints; paintEvent() reads the angle from it. When it is
        // never started, the arc stays at a fixed angle.
        QObject::connect(&m_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
        if (!ReduceMotion::isOn())
            m_turn.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of 2 pixels keeps the stroke, which reaches 1 pixel outside the path, within
        // the 16 pixel widget.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(QPen(Palette::hairline(), 2));
        painter.drawEllipse(box);
        painter.setPen(QPen(Palette::inkMuted(), 2, Qt::SolidLine, Qt::RoundCap));
        const double angle = m_turn.currentValue().toDouble();
        // drawArc() counts in sixteenths of a degree and counterclockwise, so the negated angle
        // turns the arc clockwise; the arc itself spans 100 degrees.
        painter.drawArc(box, int(-angle * 16), 100 * 16);
    }

private:
    QVariantAnimation m_turn;
};

// Judges by the file extension alone, without opening the file; a path without an extension is no
// video.
bool isVideoPath(const kelvast::RelativePath& path)
{
    const std::optional<QString> extension = path.fileExtension();
    return extension && kelvast::mediakind::fromFileExtension(*extension) == kelvast::MediaKind::video;
}

// Photos and videos in one set, so that currentShape() can test each path of the index for
// membership without walking the lists.
QSet<kelvast::RelativePath> filesOf(const kelvast::Trip& trip)
{
    QSet<kelvast::RelativePath> files;
    for (const QList<kelvast::LibraryFile>* list : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *list)
            files.insert(file.path);
    return files;
}

// The row's measures, in logical pixels.
constexpr int rowPadding = 16;
constexpr int rowSpacing = 18;
constexpr int rowCorner = 16;
constexpr int tileCorner = 8;
constexpr int lineSpacing = 6;
constexpr int flowSpacing = 8;
constexpr int pillHeight = 20;
constexpr int rowGap = 24;
constexpr int headerGap = 16;

QFont nameFont()
{
    return Font::text(12, Font::Weight::semibold);
}

QFont countFont()
{
    return Font::text(12);
}

QFont likelyFont()
{
    return Font::text(11);
}

int nameHeight()
{
    return QFontMetrics(nameFont()).height();
}

int originalColumnHeight()
{
    return editedview::MediaTile::height + lineSpacing + nameHeight() + lineSpacing
        + QFontMetrics(countFont()).height();
}

// n tiles need n widths and n - 1 gaps, so one gap is added to the width before dividing by width
// plus gap. With a tile 100 wide, 316 pixels hold (316 + 8) / 108 = 3 tiles. A width too small for
// one tile still yields 1, which also keeps the divisions by this result valid.
int tilesPerLine(int width)
{
    return std::max(1, (width + flowSpacing) / (editedview::MediaTile::width + flowSpacing));
}

// Height of a flow without a gap after its last line; flowTiles() must break lines by the same
// rule or tiles would leave their row. Seven tiles at three per line make (7 + 2) / 3 = 3 lines,
// so three tile heights and two gaps of 8. No tiles take no height, where the formula would
// otherwise give a negative one.
int flowHeight(qsizetype count, int width, int tileHeight)
{
    if (count == 0)
        return 0;
    const int lines = int((count + tilesPerLine(width) - 1) / tilesPerLine(width));
    return lines * tileHeight + (lines - 1) * flowSpacing;
}

/// Where the versions of a pair flow, from the row's left edge: after the
/// padding, the original's column, the hairline and the spacing around it.
int pairFlowLeft()
{
    // The sum is 16 + tile width + 18 + 1 + 18, so the versions start 53 pixels plus one tile
    // width from the edge. The hairline in paint() is placed from the same constants.
    return rowPadding + editedview::MediaTile::width + rowSpacing + 1 + rowSpacing;
}

/// The width the versions of a pair flow in; the row ends with a flexible
/// space after one more spacing.
int pairFlowWidth(int width)
{
    // Never narrower than one tile, so in a very narrow list the versions run past the edge
    // instead of getting a width of zero or less.
    return std::max(editedview::MediaTile::width, width - pairFlowLeft() - rowSpacing - rowPadding);
}

// The taller of the two columns decides: with one line of versions it may be the original's, with
// several it is the flow.
int pairContentHeight(qsizetype versions, int width)
{
    return std::max(originalColumnHeight(),
                    flowHeight(versions, pairFlowWidth(width), editedview::PairsList::versionTileHeight()));
}

/// Version tiles flowing from `origin` in lines `width` wide.
void flowTiles(const QList<VersionTile>& tiles, const QPoint& origin, int width, QList<editedview::Placed>& placed)
{
    // Tile i stands in column i % perLine of line i / perLine: at three per line, tile 4 is the
    // second one in the second line.
    const int perLine = tilesPerLine(width);
    const int height = editedview::PairsList::versionTileHeight();
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const int column = int(i % perLine);
        const int line = int(i / perLine);
        const QPoint at =
            origin + QPoint(column * (editedview::MediaTile::width + flowSpacing), line * (height + flowSpacing));
        // Two rectangles per tile: the picture alone, which takes clicks, and the whole area with
        // name and pill, which serves tooltips and the check for visibility.
        placed.append(editedview::Placed{tiles[i].tile(),
                                         QRect(at, QSize(editedview::MediaTile::width, editedview::MediaTile::height)),
                                         QRect(at, QSize(editedview::MediaTile::width, height)), tiles[i]});
    }
}

/// A file name on one line, shortened in the middle when it is too wide.
void paintName(QPainter& painter, const QRect& area, const QString& name)
{
    const QFont font = nameFont();
    painter.setFont(font);
    painter.setPen(Palette::ink());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font).elidedText(name, Qt::ElideMiddle, area.width()));
}

} // namespace detail_editedview

// ---- Tiles and rows ----------------------------------------------------------

namespace editedview {

bool MediaTile::isVideo() const
{
    return detail_editedview::isVideoPath(path);
}

// Opens the viewer on the whole family with this tile's file in front. The items are found by
// comparing their id with the relative path; when the model yields no items, or none for this
// path, nothing opens.
void MediaTile::open(LibraryItemsModel& model, LibraryWindowModel& window, const kelvast::Trip& trip) const
{
    const QList<MediaItem> items = model.mediaItems(family, trip);
    if (items.isEmpty())
        return;
    const auto found = std::find_if(items.cbegin(), items.cend(),
                                    [this](const MediaItem& item) { return item.id() == path.string(); });
    if (found == items.cend())
        return;
    window.setViewer(ViewerState{items, qsizetype(found - items.cbegin())});
}

} // namespace editedview

// The original comes first and the versions follow in the order of the row, which is the order
// handed to the viewer's item lookup.
QList<kelvast::RelativePath> PairRow::family() const
{
    QList<kelvast::RelativePath> paths{original};
    for (const kelvast::EditedVersion& version : versions)
        paths.append(version.path);
    return paths;
}

// Each tile carries the full family, so opening any version offers the original and its siblings
// too.
QList<VersionTile> PairRow::versionTiles() const
{
    const QList<kelvast::RelativePath> paths = family();
    QList<VersionTile> tiles;
    for (const kelvast::EditedVersion& version : versions)
        tiles.append(VersionTile{version, paths});
    return tiles;
}

QString PairRow::countText() const
{
    return kelvast::EditedVersionIndex::versionsLabel(versions.size());
}

QString PairRow::accessibleName() const
{
    return original.name() + QStringLiteral(", ") + countText();
}

// ---- The model -------------------------------------------------------------------

namespace editedview {

// A flat list: a valid parent has no children, as Qt expects of list models.
int PairsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PairsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (row.kind) {
        case Kind::pair:
            return role == Qt::DisplayRole ? row.pair.original.name() : row.pair.accessibleName();
        case Kind::unmatchedHeader:
            return QStringLiteral("Ohne Original");
        // All unmatched tiles share one row, so its text is their file names joined by commas.
        case Kind::unmatched: {
            QStringList names;
            for (const VersionTile& tile : row.unmatched)
                names.append(tile.version.path.name());
            return names.join(QStringLiteral(", "));
        }
        }
        return {};
    case Qt::AccessibleDescriptionRole:
        return row.kind == Kind::unmatchedHeader ? QVariant() : QVariant(MediaTile::accessibleHint());
    default:
        return {};
    }
}

// Equal rows cause no reset. A reset makes the view drop its state and the header widget, so
// refreshes that change nothing visible must not get that far.
void PairsModel::setRows(QList<Row> rows)
{
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// ---- The list --------------------------------------------------------------------

PairsList::PairsList(const LibraryPagesFaces& model, const kelvast::Trip& trip, QWidget* parent)
    : QListView(parent), m_model(model), m_trip(trip)
{
    setModel(&m_pairs);
    // A view does not own its delegate; this one is freed with the list because its constructor
    // makes the list its parent.
    setItemDelegate(new PairsDelegate(*this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Must come after setModel(): slots run in the order of connection, and the view's own reset
    // handler removes index widgets. Connected earlier, placeHeader() would set a header that the
    // view throws away at once.
    connect(&m_pairs, &QAbstractItemModel::modelReset, this, &PairsList::placeHeader);
}

std::optional<QString> PairsList::folder() const
{
    return m_model ? m_model.library()->folder() : std::nullopt;
}

int PairsList::versionTileHeight()
{
    using namespace detail_editedview;
    return MediaTile::height + lineSpacing + nameHeight() + lineSpacing + pillHeight;
}

// The gap is part of the row's item rectangle, at its top. Whoever works with that rectangle has
// to take it off first, as place(), paint() and updateEditorGeometry() do; sizeHint() adds it. The
// first row has none, the unmatched tiles sit 16 below their header, other rows 24 below the one
// before.
int PairsList::gapAbove(int row, const PairsModel::Row& content)
{
    if (row == 0)
        return 0;
    return content.kind == PairsModel::Kind::unmatched ? detail_editedview::headerGap : detail_editedview::rowGap;
}

// Height without the gap above. The header's height is passed in because it depends on a live
// widget, while the other kinds follow from tile count and width.
int PairsList::rowHeight(const PairsModel::Row& row, int width, int headerHeight)
{
    using namespace detail_editedview;
    switch (row.kind) {
    case PairsModel::Kind::pair:
        return 2 * rowPadding + pairContentHeight(row.pair.versions.size(), width);
    case PairsModel::Kind::unmatchedHeader:
        return headerHeight;
    case PairsModel::Kind::unmatched:
        return flowHeight(row.unmatched.size(), width, versionTileHeight());
    }
    return 0;
}

// The one source of tile rectangles for painting, clicks, keys and tooltips, in the coordinates of
// the given item rectangle. For a pair the original is always first, which paint() and
// keyPressEvent() rely on. A header row yields no tiles.
QList<Placed> PairsList::place(const PairsModel::Row& row, const QRect& item, int number)
{
    using namespace detail_editedview;
    QList<Placed> placed;
    const int top = item.top() + gapAbove(number, row);
    if (row.kind == PairsModel::Kind::pair) {
        const QPoint origin(item.left() + rowPadding, top + rowPadding);
        placed.append(Placed{row.pair.originalTile(), QRect(origin, QSize(MediaTile::width, MediaTile::height)),
                             QRect(origin, QSize(MediaTile::width, originalColumnHeight())), std::nullopt});
        flowTiles(row.pair.versionTiles(), QPoint(item.left() + pairFlowLeft(), top + rowPadding),
                  pairFlowWidth(item.width()), placed);
    } else if (row.kind == PairsModel::Kind::unmatched) {
        flowTiles(row.unmatched, QPoint(item.left(), top), item.width(), placed);
    }
    return placed;
}

QList<Placed> PairsList::tiles(int row) const
{
    // Callers may pass the row of an invalid index, which is -1; it gives an empty list.
    if (row < 0 || row >= m_pairs.rows().size())
        return {};
    const QRect item = visualRect(m_pairs.index(row));
    return place(m_pairs.row(row), item, row);
}

std::optional<Placed> PairsList::tileAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return std::nullopt;
    // Only the picture counts as a hit; a click on the name or the pill below it finds no tile.
    for (const Placed& placed : tiles(index.row()))
        if (placed.picture.contains(point))
            return placed;
    return std::nullopt;
}

// Runs after each reset and gives the header row a real widget, which the view owns from
// setIndexWidget() on.
void PairsList::placeHeader()
{
    for (int row = 0; row < m_pairs.rows().size(); ++row) {
        if (m_pairs.row(row).kind != PairsModel::Kind::unmatchedHeader)
            continue;
        auto* header = new SectionHeader(QStringLiteral("Ohne Original"),
                                         QStringLiteral("Bearbeitet, aber Quorvel hat kein Original dazu gefunden."));
        m_header = header;
        setIndexWidget(m_pairs.index(row), header);
    }
    // sizeHint() takes the header row's height from this widget and counts 0 without one, so the
    // rows have to be laid out again once it exists.
    scheduleDelayedItemsLayout();
}

// Returns the picture if the cache delivers it during this call. Otherwise the result is empty,
// and `missing` tells a file without a picture from one still awaited. The delegate calls this on
// every paint, so a file that is pending or known to be missing is not requested again.
std::optional<QImage> PairsList::picture(const QString& file, bool& missing)
{
    missing = m_missing.contains(file);
    if (missing || m_pending.contains(file))
        return std::nullopt;
    m_asked.insert(file);
    // Marked before the request because the answer may arrive inside the call to image() and takes
    // the mark off again.
    m_pending.insert(file);
    // The cache answers at once from memory, else later from its pool; a
    // late answer repaints the list, whose next paint finds the picture in
    // the cache's memory. The list keeps no pictures of its own.
    auto now = std::make_shared<std::optional<std::optional<QImage>>>();
    // Shared, as is `now`, because the callback can run after this function has returned. The
    // outer optional of `now` says whether an answer came during the call, the inner one whether
    // it held a picture.
    auto answeringNow = std::make_shared<bool>(true);
    QPointer<PairsList> self(this);
    ThumbnailCache::shared().image(file, MediaTile::thumbnailSide, this,
                                   [self, file, now, answeringNow](std::optional<QImage> image) {
                                       if (!self)
                                           return;
                                       self->m_pending.remove(file);
                                       if (!image)
                                           self->m_missing.insert(file);
                                       // An answer during the call is returned directly. Calling
                                       // update() for it would schedule a new paint from within a
                                       // paint, which would ask again, and so on without end.
                                       if (*answeringNow)
                                           *now = std::move(image);
                                       else
                                           self->viewport()->update();
                                   });
    *answeringNow = false;
    // Read a second time because an immediate answer without a picture has just added the file to
    // m_missing.
    missing = m_missing.contains(file);
    return *now ? **now : std::nullopt;
}

void PairsList::open(const MediaTile& tile)
{
    if (m_model)
        tile.open(*m_model.items(), *m_model.window(), m_trip);
}

void PairsList::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<Placed> hit = tileAt(event->position().toPoint());
    // A press beside the tiles clears the remembered one. The repaint after it shows the pressed
    // tile dimmed.
    m_pressed = hit ? std::optional<MediaTile>(hit->tile) : std::nullopt;
    viewport()->update();
}

void PairsList::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Taken and cleared before anything opens, so no tile stays dimmed whatever the release leads
    // to.
    const std::optional<MediaTile> pressed = std::exchange(m_pressed, std::nullopt);
    viewport()->update();
    const std::optional<Placed> hit = tileAt(event->position().toPoint());
    // Opens only if the release lands on the tile that was pressed. Tiles are compared by value,
    // so rows replaced in between open nothing unless an equal tile lies under the pointer.
    if (pressed && hit && hit->tile == *pressed)
        open(*pressed);
}

void PairsList::keyPressEvent(QKeyEvent* event)
{
    // Return or space opens the first tile of the current row.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // Without a current row, or on the header row, the list is empty and the key goes on to
        // the base class.
        const QList<Placed> placed = tiles(currentIndex().row());
        if (!placed.isEmpty()) {
            open(placed.first().tile);
            event->accept();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

bool PairsList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        // Only version tiles have a tooltip. Unlike a click, it also answers over the name and the
        // pill.
        if (index.isValid())
            for (const Placed& placed : tiles(index.row()))
                if (placed.version && placed.area.contains(help->pos())) {
                    QToolTip::showText(help->globalPos(), placed.version->toolTip(), viewport(), placed.area);
                    return true;
                }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QListView::viewportEvent(event);
}

void PairsList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Rows grow and shrink with the width their tiles flow in.
    scheduleDelayedItemsLayout();
}

// ---- The delegate ----------------------------------------------------------------

PairsDelegate::PairsDelegate(PairsList& list) : QStyledItemDelegate(&list), m_list(list)
{}

// Must agree with place(): both derive the lines from the width, here the viewport's. A different
// width would break the flow at other places and cut tiles off or leave a hole.
QSize PairsDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const PairsModel::Row& row = m_list.pairs().row(index.row());
    const int width = m_list.viewport()->width();
    int headerHeight = 0;
    if (row.kind == PairsModel::Kind::unmatchedHeader && m_list.unmatchedHeader()) {
        SectionHeader* header = m_list.unmatchedHeader();
        headerHeight = header->hasHeightForWidth() ? header->heightForWidth(width) : header->sizeHint().height();
    }
    return {width, PairsList::gapAbove(index.row(), row) + PairsList::rowHeight(row, width, headerHeight)};
}

// Qt positions index widgets through the same call as editors. Without this override the header
// would also cover the gap above it.
void PairsDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const int gap = PairsList::gapAbove(index.row(), m_list.pairs().row(index.row()));
    editor->setGeometry(option.rect.adjusted(0, gap, 0, 0));
}

void PairsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace detail_editedview;
    const PairsModel::Row& row = m_list.pairs().row(index.row());
    if (row.kind == PairsModel::Kind::unmatchedHeader)
        return; // the header widget stands there
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QList<Placed> placed = PairsList::place(row, option.rect, index.row());
    if (row.kind == PairsModel::Kind::pair) {
        const QRect well = option.rect.adjusted(0, PairsList::gapAbove(index.row(), row), 0, 0);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(well), rowCorner, rowCorner);
        painter->fillPath(shape, Palette::well());
        const int content = pairContentHeight(row.pair.versions.size(), well.width());
        // The line begins 8 pixels below the top of the content and ends 8 above its bottom, hence
        // content - 16.
        const QRect hairline(well.left() + rowPadding + MediaTile::width + rowSpacing, well.top() + rowPadding + 8, 1,
                             content - 16);
        painter->fillRect(hairline, Palette::hairline());
        const Placed& original = placed.first();
        // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below
        // it. A picture with top 10 and height 100 has bottom 109, and the text is measured from
        // 110.
        const int countTop = original.picture.bottom() + 1 + lineSpacing + nameHeight() + lineSpacing;
        painter->setFont(countFont());
        painter->setPen(Palette::inkMuted());
        painter->drawText(QRect(original.area.left(), countTop, MediaTile::width, QFontMetrics(countFont()).height()),
                          Qt::AlignLeft | Qt::AlignVCenter, row.pair.countText());
    }
    // Only the tiles on screen are painted, so only their pictures are asked for.
    const QRect visible = m_list.viewport()->rect();
    for (const Placed& tile : placed)
        if (tile.area.intersects(visible))
            paintTile(*painter, tile);
    painter->restore();
}

void PairsDelegate::paintTile(QPainter& painter, const Placed& placed) const
{
    using namespace detail_editedview;
    painter.save();
    if (m_list.pressedTile() == placed.tile)
        painter.setOpacity(0.8);
    {
        // The inner save and restore confine the rounded clip to the picture; with it still set,
        // the name and pill below would be cut away.
        painter.save();
        QPainterPath corners;
        corners.addRoundedRect(QRectF(placed.picture), tileCorner, tileCorner);
        painter.setClipPath(corners, Qt::IntersectClip);
        // The folder is looked up at each paint, since tiles hold only relative paths. Without a
        // folder or a resolvable path a plain fill takes the picture's place.
        const std::optional<QString> folder = m_list.folder();
        const std::optional<QString> file = folder ? placed.tile.path.url(*folder) : std::nullopt;
        if (file) {
            bool missing = false;
            const std::optional<QImage> image = m_list.picture(*file, missing);
            Thumbnail::paint(painter, QRectF(placed.picture), image, missing, *file, MediaTile::thumbnailSide);
        } else {
            painter.fillRect(placed.picture, Palette::paper());
        }
        painter.restore();
    }
    if (placed.tile.isVideo()) {
        // 7 points from the bottom-leading corner to the symbol.
        const int side = PlayBadge::boxSide(PlayBadge::Size::regular);
        // The margin between the badge's box and its symbol. With a box of 30 and a symbol of 14
        // it is 8, so the box starts at 7 - 8 = -1 and the symbol at 7; the bottom edge is worked
        // out the same way.
        const int room = (side - int(PlayBadge::symbolSize(PlayBadge::Size::regular))) / 2;
        PlayBadge::paint(
            painter,
            QRectF(placed.picture.left() + 7 - room, placed.picture.bottom() + 1 - 7 - side + room, side, side),
            PlayBadge::Size::regular);
    }
    const int nameTop = placed.picture.bottom() + 1 + lineSpacing;
    paintName(painter, QRect(placed.picture.left(), nameTop, MediaTile::width, nameHeight()), placed.tile.path.name());
    if (placed.version) {
        const int pillTop = nameTop + nameHeight() + lineSpacing;
        const QString text = placed.version->pillText();
        // A long pill text is limited to the tile's width so that it does not run into the next
        // tile.
        const double pillWidth = std::min<double>(StatusPill::plainWidth(text), MediaTile::width);
        StatusPill::paintPlain(painter, QRectF(placed.picture.left(), pillTop, std::ceil(pillWidth), pillHeight), text,
                               StatusPill::Style::neutral);
        if (placed.version->showsLikely()) {
            painter.setFont(likelyFont());
            painter.setPen(Palette::inkMuted());
            // The remark gets what the pill leaves of the tile's width, after a gap of 6.
            const int left = placed.picture.left() + int(std::ceil(pillWidth)) + lineSpacing;
            painter.drawText(QRect(left, pillTop, placed.picture.right() + 1 - left, pillHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("wahrscheinlich"));
        }
    }
    painter.restore();
}

} // namespace editedview

// ---- EditedPairsView ------------------------------------------------------------

EditedPairsView::EditedPairsView(const LibraryPagesFaces& model, EditedVersionsModel& edited, kelvast::Trip trip,
                                 QWidget* parent)
    : QWidget(parent), m_model(model), m_edited(&edited), m_trip(std::move(trip)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(24);
    m_list = new editedview::PairsList(model, m_trip, this);
    m_layout->addWidget(m_list, 1);
    // Without rows the status slot keeps to the top.
    m_layout->addStretch(0);
    // With this view as context the connections end when it is destroyed, so the captured pointer
    // does not outlive it.
    edited.connectIndexChanges(this, [this] { refresh(); });
    edited.connectProgressChanges(this, [this] { refresh(); });
    if (m_model)
        m_model.library()->connectFolderChanges(this, [this] { refresh(); });
    // The signals report only later changes, so the first state has to be fetched here.
    refresh();
}

QString EditedPairsView::progressText(int done, int total)
{
    return QStringLiteral("Ich sehe nach, was bearbeitet ist … ") + kelvast::GermanFormat::number(done)
        + QStringLiteral(" von ") + kelvast::GermanFormat::number(total);
}

// Reads back what the list holds rather than asking the store, so it matches what is shown even if
// the index has moved on.
QList<PairRow> EditedPairsView::rows() const
{
    QList<PairRow> pairs;
    for (const editedview::PairsModel::Row& row : m_list->pairs().rows())
        if (row.kind == editedview::PairsModel::Kind::pair)
            pairs.append(row.pair);
    return pairs;
}

QList<VersionTile> EditedPairsView::unmatchedTiles() const
{
    // rebuild() puts all unmatched versions into a single row, so the first one found is complete.
    for (const editedview::PairsModel::Row& row : m_list->pairs().rows())
        if (row.kind == editedview::PairsModel::Kind::unmatched)
            return row.unmatched;
    return {};
}

// Gathers everything that decides which widgets and rows exist. It uses the store and the library
// without checking them, so refresh() must have found both alive before.
EditedPairsView::Shape EditedPairsView::currentShape() const
{
    Shape shape;
    const EditedVersionsModel& store = *m_edited;
    const kelvast::EditedVersionIndex& index = store.index();
    const QSet<kelvast::RelativePath> files = detail_editedview::filesOf(m_trip);
    QList<kelvast::RelativePath> originals = index.originalsWithVersions();
    // Sorting by path gives the rows a stable order, and it lets two Shapes with the same content
    // compare equal whatever order the index lists them in.
    std::sort(originals.begin(), originals.end());
    for (const kelvast::RelativePath& original : originals) {
        // The index covers the whole library, the view one adventure. A pair belongs here when its
        // original does; the versions are taken as the index lists them.
        if (!files.contains(original))
            continue;
        QList<kelvast::EditedVersion> versions = index.versions(original);
        std::sort(versions.begin(), versions.end(),
                  [](const kelvast::EditedVersion& a, const kelvast::EditedVersion& b) { return a.path < b.path; });
        shape.pairs.append(PairRow{original, versions});
    }
    QList<kelvast::EditedVersion> unmatched = index.unmatched();
    std::sort(unmatched.begin(), unmatched.end(),
              [](const kelvast::EditedVersion& a, const kelvast::EditedVersion& b) { return a.path < b.path; });
    for (const kelvast::EditedVersion& version : unmatched)
        if (files.contains(version.path))
            shape.unmatched.append(version);
    // Only whether a build runs, not how far it is. With the counts in the Shape, each progress
    // report would rebuild the view.
    shape.building = store.progress().has_value();
    shape.folder = m_model.library()->folder();
    return shape;
}

// Entry point for every change, cheap to call often. It does nothing once the model or the store
// is gone. The first call finds no earlier Shape and therefore always rebuilds.
void EditedPairsView::refresh()
{
    if (!m_model || !m_edited)
        return;
    const Shape shape = currentShape();
    if (m_shape != shape)
        rebuild(shape);
    // Done after a possible rebuild, which creates the label without text; later reports of the
    // same build only replace the text.
    if (const auto progress = m_edited->progress(); progress && m_progressLabel)
        m_progressLabel->setText(progressText(progress->first, progress->second));
}

void EditedPairsView::rebuild(const Shape& shape)
{
    // Compared before m_shape is overwritten in the next step, as the old folder is lost after
    // that.
    const bool folderChanged = m_shape && m_shape->folder != shape.folder;
    m_shape = shape;
    delete std::exchange(m_progressRow, nullptr);
    // The label was a child of the row just deleted, so its pointer must go too, or refresh()
    // would write to a destroyed widget.
    m_progressLabel = nullptr;
    delete std::exchange(m_empty, nullptr);

    // The notice that nothing is edited waits until no build is running. The progress row, by
    // contrast, can stand above rows that are already known.
    if (shape.building) {
        m_progressRow = new QWidget(this);
        auto* line = new QHBoxLayout(m_progressRow);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        line->addWidget(new detail_editedview::SmallSpinner(m_progressRow), 0, Qt::AlignVCenter);
        m_progressLabel = makeLabel(QString(), Font::text(13), Palette::inkMuted(), m_progressRow);
        line->addWidget(m_progressLabel, 0, Qt::AlignVCenter);
        line->addStretch(1);
        m_layout->insertWidget(0, m_progressRow);
    } else if (shape.pairs.isEmpty() && shape.unmatched.isEmpty()) {
        m_empty = new EmptyState(QStringLiteral("Hier ist noch nichts bearbeitet."),
                                 QStringLiteral("Fassungen aus Lightroom, Capture One, DaVinci, Final Cut, Edits oder "
                                                "CapCut erkennt Quorvel an ihren Metadaten und legt sie neben ihr "
                                                "Original. Die Dateien bleiben, wo sie sind."),
                                 std::nullopt, nullptr, this);
        m_layout->insertWidget(0, m_empty, 0, Qt::AlignTop);
    }

    using Row = editedview::PairsModel::Row;
    using Kind = editedview::PairsModel::Kind;
    QList<Row> rows;
    for (const PairRow& pair : shape.pairs)
        rows.append(Row{Kind::pair, pair, {}});
    if (!shape.unmatched.isEmpty()) {
        rows.append(Row{Kind::unmatchedHeader, {}, {}});
        // An unmatched version is its own whole family, so the viewer opens with that file alone.
        QList<VersionTile> tiles;
        for (const kelvast::EditedVersion& version : shape.unmatched)
            tiles.append(VersionTile{version, {version.path}});
        rows.append(Row{Kind::unmatched, {}, tiles});
    }
    m_list->pairs().setRows(rows);
    m_list->setVisible(!rows.isEmpty());
    // With equal relative paths setRows() changes nothing, though the same paths now lead to other
    // files. The repaint makes the delegate resolve them against the new folder.
    if (folderChanged)
        m_list->viewport()->update();
}

} // namespace quorvel
