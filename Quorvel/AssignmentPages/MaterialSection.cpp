/*
 * Shows an assignment's material as a grid of tiles and carries out the actions of a tile's menu.
 * refresh() turns the entry and the library folder into tiles, the model hands them to the view,
 * and the delegate paints them; painting is also what requests a thumbnail, whose answer comes
 * back as dataChanged. The grid does not scroll: relayout() derives columns, tile size and a fixed
 * height from the viewport width, so it has to run whenever that width or the number of tiles
 * changes. The actions leave m_entry alone and pass their change to the assignment changes model;
 * the section shows a changed assignment once setEntry() delivers it.
 */
#include "Quorvel/AssignmentPages/MaterialSection.h"

#include "Quorvel/AssignmentViews/Material/MaterialVersionsLine.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "core/GermanFormat.h"
#include "core/MediaKind.h"
#include "platform/FileReveal.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace detail_materialsection {

constexpr double emptySize = 12;
constexpr int emptySpacing = 12;
constexpr double placeholderSymbol = 22;
constexpr double pillHeight = 20;

// Decided by the extension alone, so it also works for a path without a library folder. A path
// without an extension is looked up as an empty one.
bool materialIsVideo(const kelvast::RelativePath& path)
{
    const std::optional<QStringView> extension = path.fileExtensionView();
    return kelvast::mediakind::fromFileExtension(extension.value_or(QStringView())) == kelvast::MediaKind::video;
}

} // namespace detail_materialsection

// ---- the tiles -------------------------------------------------------------------------

MaterialTileModel::MaterialTileModel(QObject* parent) : QAbstractListModel(parent)
{}

// Reads no file and asks for no picture, so refresh() can call it for the whole material at any
// time.
QList<MaterialTileModel::Tile> MaterialTileModel::tilesFor(const QList<kelvast::RelativePath>& material,
                                                           const std::optional<QString>& folder,
                                                           const std::optional<kelvast::tasks::BriefingCover>& cover)
{
    QList<Tile> tiles;
    tiles.reserve(material.size());
    for (const kelvast::RelativePath& path : material) {
        Tile tile;
        tile.path = path.string();
        tile.name = path.name();
        if (folder && !folder->isEmpty())
            tile.url = path.url(*folder);
        tile.isVideo = detail_materialsection::materialIsVideo(path);
        // Only the path is compared, not the frame stored with the cover, so a video is marked
        // whichever of its frames was chosen. A path listed twice gets the mark on both tiles.
        tile.isCover = cover && cover->path.string() == path.string();
        tiles.append(std::move(tile));
    }
    return tiles;
}

// Equal tiles emit nothing, an equal count emits dataChanged, and only a different count resets
// the model. The constructor of the section ties the grid's relayout to that reset, since the
// height depends on the count.
void MaterialTileModel::setTiles(QList<Tile> tiles)
{
    if (tiles == m_tiles)
        return;
    if (tiles.size() == m_tiles.size()) {
        // Same count: the changed tiles repaint; the view keeps its place.
        m_tiles = std::move(tiles);
        if (!m_tiles.isEmpty())
            emit dataChanged(index(0), index(int(m_tiles.size()) - 1));
        return;
    }
    beginResetModel();
    m_tiles = std::move(tiles);
    endResetModel();
}

// Resolved at each request, so a cache set later serves the requests from then on, while pictures
// already held stay.
ThumbnailCache* MaterialTileModel::cache() const
{
    return m_cache ? m_cache : &ThumbnailCache::shared();
}

// The result has three states: null while there is no file or no answer yet, a pointer to an empty
// optional when the cache had no picture, and a pointer to the image otherwise. The pointer leads
// into m_pictures, so it must be used or copied before another answer is inserted.
const std::optional<QImage>* MaterialTileModel::picture(int row)
{
    if (row < 0 || row >= m_tiles.size() || !m_tiles[row].url)
        return nullptr;
    const QString url = *m_tiles[row].url;
    if (const auto found = m_pictures.constFind(url); found != m_pictures.constEnd())
        return &found.value();
    if (!m_requested.contains(url)) {
        // Recorded before the cache is asked, so repaints that happen before the answer do not ask
        // again.
        m_requested.insert(url);
        const QPointer<MaterialTileModel> self(this);
        cache()->image(url, MaterialTileDelegate::thumbnailSide, this, [self, url](std::optional<QImage> image) {
            if (!self)
                return;
            self->m_pictures.insert(url, std::move(image));
            // The rows are searched by url instead of remembering the asking row, because
            // setTiles() may have replaced or reordered the tiles in the meantime. Every tile with
            // the same file repaints; if none is left, the picture is merely kept.
            for (int i = 0; i < self->m_tiles.size(); ++i)
                if (self->m_tiles[i].url == url)
                    emit self->dataChanged(self->index(i), self->index(i));
        });
    }
    return nullptr;
}

// An entry without an image means the cache has answered; no entry means the answer is still due.
// Only the first counts as missing, so a loading tile is not painted as a lost one.
bool MaterialTileModel::isMissing(int row) const
{
    if (row < 0 || row >= m_tiles.size() || !m_tiles[row].url)
        return false;
    const auto found = m_pictures.constFind(*m_tiles[row].url);
    return found != m_pictures.constEnd() && !found.value();
}

int MaterialTileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant MaterialTileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_tiles.size())
        return {};
    const Tile& tile = m_tiles[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return tile.name;
    case Qt::AccessibleTextRole:
        // The pill is only painted, so assistive technology learns of the cover from this text.
        return tile.isCover ? tile.name + QStringLiteral(", Cover") : tile.name;
    case Qt::ToolTipRole:
    case PathRole:
        return tile.path;
    case URLRole:
        return tile.url ? QVariant(*tile.url) : QVariant();
    case VideoRole:
        return tile.isVideo;
    case CoverRole:
        return tile.isCover;
    default:
        return {};
    }
}

MaterialTileDelegate::MaterialTileDelegate(QObject* parent) : QStyledItemDelegate(parent)
{}

// The size is the one relayout() last set through setTileSize(), the same for every tile, as the
// grid's uniform item sizes require.
QSize MaterialTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_size;
}

void MaterialTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The const is cast away because picture() records the request it makes. An index from another
    // kind of model paints nothing.
    auto* tiles = qobject_cast<MaterialTileModel*>(const_cast<QAbstractItemModel*>(index.model()));
    if (!tiles)
        return;
    const int row = index.row();
    const MaterialTileModel::Tile& tile = tiles->tiles()[row];
    // The 3:2 area fitted into the cell.
    QSizeF size(option.rect.width(), option.rect.width() / 1.5);
    // A rect of 121 by 80 would need a height of 80.67, which does not fit, so the area becomes
    // 120 by 80 and is centred.
    if (size.height() > option.rect.height())
        size = QSizeF(option.rect.height() * 1.5, option.rect.height());
    QRectF area(QPointF(), size);
    area.moveCenter(QRectF(option.rect).center());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    rounded.addRoundedRect(area, radius, radius);
    painter->setClipPath(rounded);
    if (tile.url) {
        const std::optional<QImage>* picture = tiles->picture(row);
        // A picture not yet there and one that is missing both arrive here as no image;
        // isMissing() tells them apart.
        Thumbnail::paint(*painter, area, picture ? *picture : std::nullopt, tiles->isMissing(row), tile.path,
                         thumbnailSide);
    } else {
        painter->fillRect(area, Palette::well());
        QRectF box(0, 0, detail_materialsection::placeholderSymbol, detail_materialsection::placeholderSymbol);
        box.moveCenter(area.center());
        Symbols::paint(*painter, box, tile.isVideo ? QStringLiteral("film") : QStringLiteral("photo"),
                       Palette::inkMuted());
    }
    // The rounded clip is meant for the picture or placeholder only. The marks and the focus ring
    // are drawn over it without the clip, and restore() brings back the painter's earlier state.
    painter->setClipping(false);
    if (tile.isVideo) {
        const double side = PlayBadge::boxSide(PlayBadge::Size::regular);
        const QRectF box(area.left() + badgeInset, area.bottom() - badgeInset - side, side, side);
        PlayBadge::paint(*painter, box, PlayBadge::Size::regular);
    }
    if (tile.isCover) {
        const QString text = QStringLiteral("Cover");
        const QRectF pill(area.left() + pillInset, area.top() + pillInset, StatusPill::plainWidth(text),
                          detail_materialsection::pillHeight);
        StatusPill::paintPlain(*painter, pill, text, StatusPill::Style::neutral);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Palette::accent(), 2));
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so moving the path in by 1 keeps the whole
        // stroke inside the tile.
        painter->drawRoundedRect(area.adjusted(1, 1, -1, -1), radius, radius);
    }
    painter->restore();
}

// ---- the grid --------------------------------------------------------------------------

MaterialGrid::MaterialGrid(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("materialGrid"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Both scroll bars stay off because the widget is always made as tall as its rows; scrolling
    // is left to whatever contains it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Turns a right click into customContextMenuRequested, which the section answers with
    // showMenu().
    setContextMenuPolicy(Qt::CustomContextMenu);
    setMouseTracking(true);
    // The gap between tiles is already part of the grid cell, see cellSizeFor().
    setSpacing(0);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Palette::paper());
    setPalette(colours);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int MaterialGrid::columnsFor(int width)
{
    // The last tile of a row needs no gap after it, so one gap is added to the width before
    // dividing. A width of 500 gives 504 / 124 = 4 columns; a width of 100 gives 0, which is
    // raised to 1.
    return std::max(1, (width + gap) / (minimumTile + gap));
}

QSize MaterialGrid::cellSizeFor(int width)
{
    // Each cell holds a tile and the gap after it, so the columns fill the width.
    const int cell = std::max(minimumTile + gap, width / columnsFor(width));
    // At a width of 500 the cell is 500 / 4 = 125 wide, its tile 121, and the height int(121 /
    // 1.5) + 4 = 84. At a width of 120 the single column would leave a cell of 120; the lower
    // bound makes it 124, so the tile keeps its 120.
    return {cell, int((cell - gap) / 1.5) + gap};
}

QSize MaterialGrid::tileSizeFor(int width)
{
    return cellSizeFor(width) - QSize(gap, gap);
}

int MaterialGrid::heightFor(int width, int count)
{
    if (count <= 0)
        return 0;
    const int columns = columnsFor(width);
    // Rounds up, so a started row counts in full: 9 tiles in 4 columns take (9 + 3) / 4 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    // The gap below the last row is dropped: 3 rows of 84 at a width of 500 make 252 - 4 = 248.
    return rows * cellSizeFor(width).height() - gap;
}

int MaterialGrid::heightForWidth(int width) const
{
    return heightFor(width, model() ? model()->rowCount() : 0);
}

QSize MaterialGrid::sizeHint() const
{
    // Before the first layout the viewport can be narrower than a tile; the hint then assumes one
    // tile's width.
    const int width = std::max(viewport()->width(), minimumTile);
    return {width, heightForWidth(width)};
}

// Grid cell and delegate size are set before doItemsLayout(), which places the tiles by them.
// Cell, tile and height all come from the same viewport width and have to stay in step.
void MaterialGrid::relayout()
{
    const int width = viewport()->width();
    setGridSize(cellSizeFor(width));
    if (auto* delegate = qobject_cast<MaterialTileDelegate*>(itemDelegate()))
        delegate->setTileSize(tileSizeFor(width));
    const int height = heightForWidth(width);
    // Skipped when the height is already fixed at this value, which avoids needless layout passes
    // in the parents.
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
    doItemsLayout();
}

void MaterialGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // relayout() changes the height itself, which leads to another resize event. Reacting to the
    // width only keeps that from running in a circle.
    if (event->oldSize().width() != event->size().width())
        relayout();
}

// ---- the section -----------------------------------------------------------------------

MaterialSection::MaterialSection(const ContentPlanFaces& faces, AssignmentEntry entry, std::function<void()> add,
                                 QWidget* parent)
    : DetailGroup(titleFor(entry.assignment.material.size()), nullptr, nullptr, parent), m_app(faces),
      m_entry(std::move(entry)), m_add(std::move(add))
{
    setObjectName(QStringLiteral("materialSection"));
    // The default for showing files; setReveal() replaces it.
    m_reveal = [](const QStringList& paths) { kelvast::platform::FileReveal::showItems(paths); };
    // Shared by the button at the title and the one beside the empty sentence. Without a callback
    // a click does nothing.
    const auto runAdd = [this] {
        if (m_add)
            m_add();
    };
    m_accessory = new LinkButton(QStringLiteral("Hinzufügen …"));
    m_accessory->setObjectName(QStringLiteral("materialAdd"));
    connect(m_accessory, &QAbstractButton::clicked, this, runAdd);
    setAccessory(m_accessory);

    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DetailGroup::spacing);

    m_filled = new QWidget(m_body);
    auto* filled = new QVBoxLayout(m_filled);
    filled->setContentsMargins(0, 0, 0, 0);
    filled->setSpacing(8);
    m_grid = new MaterialGrid(m_filled);
    // Parented to the grid, as is the delegate, because a view does not take ownership of either.
    m_model = new MaterialTileModel(m_grid);
    m_delegate = new MaterialTileDelegate(m_grid);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setModel(m_model);
    // The row count changes only through a reset, so this is the one model signal that calls for a
    // new height.
    connect(m_model, &QAbstractItemModel::modelReset, m_grid, &MaterialGrid::relayout);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &MaterialSection::showMenu);
    filled->addWidget(m_grid);
    m_versions = new MaterialVersionsLine(faces, m_entry, m_filled);
    filled->addWidget(m_versions);
    column->addWidget(m_filled);

    m_empty = new QWidget(m_body);
    auto* empty = new QHBoxLayout(m_empty);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(detail_materialsection::emptySpacing);
    m_emptyLabel = makeLabel(QStringLiteral("Noch kein Material."), Font::text(detail_materialsection::emptySize),
                             Palette::inkFaint(), m_empty);
    m_emptyLabel->setObjectName(QStringLiteral("materialEmpty"));
    empty->addWidget(m_emptyLabel, 0, Qt::AlignBaseline);
    m_emptyAdd = new LinkButton(QStringLiteral("Material hinzufügen …"), false, m_empty);
    m_emptyAdd->setObjectName(QStringLiteral("materialEmptyAdd"));
    connect(m_emptyAdd, &QAbstractButton::clicked, this, runAdd);
    empty->addWidget(m_emptyAdd, 0, Qt::AlignBaseline);
    empty->addStretch(1);
    column->addWidget(m_empty);
    layout()->addWidget(m_body);

    if (faces.plan) {
        // The tiles carry urls built from the folder, so a new folder means building them again.
        faces.library->connectFolderChanges(this, [this] { refresh(); });
    }
    // Comes last because it touches the title, both buttons, the grid and the model created above.
    refresh();
}

QString MaterialSection::titleFor(qsizetype count)
{
    if (count <= 0)
        return QStringLiteral("Material");
    if (count == 1)
        return QStringLiteral("Material · eine Datei");
    return QStringLiteral("Material · ") + kelvast::GermanFormat::number(count) + QStringLiteral(" Dateien");
}

void MaterialSection::setEntry(const AssignmentEntry& entry)
{
    if (entry == m_entry)
        return;
    m_entry = entry;
    // The versions line keeps its own copy of the entry from construction, so it has to be told
    // separately.
    m_versions->setEntry(entry);
    refresh();
}

void MaterialSection::setThumbnailCache(ThumbnailCache* cache)
{
    m_cache = cache;
    m_model->setCache(cache);
}

QAbstractButton* MaterialSection::addButton() const
{
    // isVisibleTo() asks whether the control would show if the section did, so the answer also
    // holds before the page is on screen.
    if (m_accessory->isVisibleTo(this))
        return m_accessory;
    if (m_empty->isVisibleTo(this) && m_emptyAdd->isVisibleTo(this))
        return m_emptyAdd;
    return nullptr;
}

void MaterialSection::refresh()
{
    const kelvast::tasks::Assignment& assignment = m_entry.assignment;
    const bool hasMaterial = !assignment.material.isEmpty();
    titleLabel()->setText(titleFor(assignment.material.size()));
    m_accessory->setVisible(hasMaterial);
    m_filled->setVisible(hasMaterial);
    m_empty->setVisible(!hasMaterial);
    // The next step matters only for the empty state. Without the app's models the button keeps
    // the visibility it had.
    if (!hasMaterial && m_app) {
        // The header's next step already offers the same.
        const auto next = m_app.display()->nextAction(m_entry);
        m_emptyAdd->setVisible(next != kelvast::tasks::AssignmentDocument::NextAction::addMaterial);
    }
    // Without a library or folder the tiles get no url and show the symbol of their kind.
    const std::optional<QString> folder = m_app.library() ? m_app.library()->folder() : std::nullopt;
    m_model->setTiles(MaterialTileModel::tilesFor(assignment.material, folder, assignment.briefing.cover));
    // setTiles() leads to a relayout only when the count changes; this call fits the grid to the
    // current width in the other cases too.
    m_grid->relayout();
}

QMenu* MaterialSection::menuFor(int row, QWidget* parent)
{
    if (row < 0 || row >= m_model->tiles().size())
        return nullptr;
    // A copy, and the actions below capture the path or url instead of the row. If the tiles
    // change while the menu is open, an action still applies to the tile it was opened on.
    const MaterialTileModel::Tile tile = m_model->tiles()[row];
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("materialTileMenu"));
    // The caller owns the menu and may keep it longer than the section, so each action checks that
    // the section still exists.
    const QPointer<MaterialSection> self(this);
    QAction* cover = menu->addAction(QStringLiteral("Als Cover vorschlagen"));
    connect(cover, &QAction::triggered, menu, [self, path = tile.path] {
        if (self)
            self->suggestCover(path);
    });
    // Without a url there is no file to show, so the entry is left out.
    if (tile.url) {
        QAction* reveal = menu->addAction(KeyCommands::reveal().title);
        connect(reveal, &QAction::triggered, menu, [self, url = *tile.url] {
            if (self)
                self->revealFile(url);
        });
    }
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Verweis entfernen"));
    connect(remove, &QAction::triggered, menu, [self, path = tile.path] {
        if (self)
            self->removeReference(path);
    });
    return menu;
}

void MaterialSection::showMenu(const QPoint& at)
{
    const QModelIndex index = m_grid->indexAt(at);
    if (!index.isValid())
        return;
    QMenu* menu = menuFor(index.row(), this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The position arrives in viewport coordinates, as indexAt() above also expects.
    menu->popup(m_grid->viewport()->mapToGlobal(at));
}

// Does nothing when the path is not a valid relative one or no changes model is there. The change
// captures path and name by value, so it does not depend on the section or on the tiles.
void MaterialSection::suggestCover(const QString& path)
{
    const std::optional<kelvast::RelativePath> relative = kelvast::RelativePath::make(path);
    AssignmentChangesModel* changes = m_app.assignmentChanges();
    if (!changes || !relative)
        return;
    const QString name = relative->name();
    // A frame chosen earlier goes with the old cover.
    changes->changeAssignment(m_entry.id(), QStringLiteral("Cover setzen"),
                              [cover = *relative, name](kelvast::tasks::Assignment& assignment, const QString& me) {
                                  assignment.briefing.cover = kelvast::tasks::BriefingCover{cover, std::nullopt};
                                  // Logged within the same change as the cover, under the name the
                                  // changes model passes in.
                                  assignment.log(QStringLiteral("Cover-Vorschlag: ") + name, me,
                                                 QDateTime::currentDateTimeUtc());
                              });
}

void MaterialSection::revealFile(const QString& url)
{
    if (m_reveal)
        m_reveal({url});
}

// Only passes the request on; the tile disappears when setEntry() brings the assignment without
// this path.
void MaterialSection::removeReference(const QString& path)
{
    const std::optional<kelvast::RelativePath> relative = kelvast::RelativePath::make(path);
    if (m_app && relative)
        m_app.assignmentChanges()->removeMaterial(*relative, m_entry.id());
}

} // namespace quorvel
