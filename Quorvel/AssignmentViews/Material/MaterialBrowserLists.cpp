/*
 * Turns the library's adventures into the texts, candidates, filter counts and bulk choice of the
 * material browser, and shows them in two list views. The plain functions at the top keep no
 * state: they take trips, ratings and path sets and return fresh values. Their results go into the
 * two models, from which the delegates paint, asking `LazyPictures` for each image as its row or
 * tile is drawn. Clicks and the space key change nothing here; they only emit `picked` or
 * `toggled`, and the new choice comes back through `showChosen`. Rows or tiles must therefore be
 * set before `showChosen`, which looks them up by position.
 */
#include "Quorvel/AssignmentViews/Material/MaterialBrowserLists.h"

#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "core/GermanFormat.h"
#include "core/MediaKind.h"
#include "core/Unicode.h"

#include <QFontMetricsF>
#include <QItemSelection>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

namespace quorvel::materialbrowser {

namespace detail_materialbrowserlists {

// Only the space and the tab count as blank. A line break or a no-break space at the edge of a
// search stays part of it.
bool isSearchBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

constexpr double coverCorner = 4;
constexpr double rowCorner = 12;
constexpr double tileCorner = 4;
// Stroke width of a chosen tile's border. The tile's paint method insets the path by half of it.
constexpr double borderWidth = 3;
constexpr double checkSide = 18;

/// The rounded rectangle of a picture's clip and border.
QPainterPath roundedPicture(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

/// The picture of a library file in `area`: its thumbnail, or the rule
/// colour when it gives no file (library folder unknown, or the path none).
void paintPicture(QPainter& painter, const QRectF& area, const std::optional<QString>& folder,
                  const std::optional<kelvast::RelativePath>& path, LazyPictures& pictures, double radius)
{
    // The clip set below would otherwise cut off everything the delegate draws afterwards, such as
    // the row's text or a border; the restore at the end lifts it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps the clip the view has already set, so a half-scrolled picture does not
    // paint outside the exposed area.
    painter.setClipPath(roundedPicture(area, radius), Qt::IntersectClip);
    // Empty in three cases: no library folder, no path, or a path that yields no file within the
    // folder.
    const std::optional<QString> file = folder && path ? path->url(*folder) : std::nullopt;
    if (file) {
        bool missing = false;
        // An empty image with `missing` false means the picture is still on its way; with
        // `missing` true it could not be had. Both are handed on so that `Thumbnail` can tell them
        // apart.
        const std::optional<QImage> image = pictures.picture(*file, missing);
        Thumbnail::paint(painter, area, image, missing, *file, pictures.side());
    } else {
        painter.fillRect(area, Palette::rule());
    }
    painter.restore();
}

} // namespace detail_materialbrowserlists

// ---- derivations ----------------------------------------------------------

QString trimmedSearch(const QString& text)
{
    // Both ends move inwards, and inner blanks stay: "  a b\t" gives "a b". In a text of blanks
    // only, `start` reaches `end` and the result is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && detail_materialbrowserlists::isSearchBlank(text[start]))
        ++start;
    while (end > start && detail_materialbrowserlists::isSearchBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// The form in which search texts and titles are compared. Folding the case comes first and
// composing second, so that the result is composed whatever folding produced: "U" with a combining
// diaeresis and a ready-made "ü" both end as the same single "ü".
QString searchForm(const QString& text)
{
    return kelvast::unicode::nfc(kelvast::unicode::caseFold(text));
}

// `foldedSearch` must already have gone through `searchForm`, since only the trip's side is
// converted here. A hit anywhere inside the title or the folder is enough.
bool matchesSearch(const kelvast::Trip& trip, const QString& foldedSearch)
{
    return searchForm(trip.title).contains(foldedSearch) || searchForm(trip.folder).contains(foldedSearch);
}

// Keeps the order of `trips` and drops adventures without media, whatever the search. A search
// that is empty after trimming matches every remaining adventure.
QList<kelvast::Trip> adventureList(const QList<kelvast::Trip>& trips, const QString& search)
{
    const QString trimmed = trimmedSearch(search);
    // Converted once before the loop rather than for each trip.
    const QString folded = trimmed.isEmpty() ? QString() : searchForm(trimmed);
    QList<kelvast::Trip> listed;
    for (const kelvast::Trip& trip : trips)
        if (trip.mediaCount() > 0 && (folded.isEmpty() || matchesSearch(trip, folded)))
            listed.append(trip);
    return listed;
}

// For 12 files this gives "2023 · 12 Dateien" with the year 2023 and "12 Dateien" without a year;
// a single file is written out as "eine Datei".
QString subtitle(const kelvast::Trip& trip)
{
    const int count = trip.mediaCount();
    const QString files =
        count == 1 ? QStringLiteral("eine Datei") : kelvast::GermanFormat::number(count) + QStringLiteral(" Dateien");
    if (!trip.year)
        return files;
    return QString::number(*trip.year) + QStringLiteral(" · ") + files;
}

QList<Candidate> candidates(const kelvast::Trip& trip, const RatingOf& rating)
{
    // Photos, then videos, each in the adventure's order; the capture date
    // read once per file as a number, no date as the most distant past.
    const qsizetype total = trip.photos.size() + trip.videos.size();
    // Pointers into `trip`, which spare copying the files. They hold because `trip` is not changed
    // while this runs.
    std::vector<const kelvast::LibraryFile*> files;
    files.reserve(size_t(total));
    for (const kelvast::LibraryFile& photo : trip.photos)
        files.push_back(&photo);
    for (const kelvast::LibraryFile& video : trip.videos)
        files.push_back(&video);
    // A file without facts or without a capture date keeps the smallest number and so sorts behind
    // every dated one.
    std::vector<qint64> when(files.size(), std::numeric_limits<qint64>::min());
    for (size_t i = 0; i < files.size(); ++i) {
        const auto found = trip.facts.constFind(files[i]->path);
        if (found != trip.facts.constEnd() && found->captured)
            when[i] = found->captured->toMSecsSinceEpoch();
    }
    // Positions are sorted instead of the files, so `when` stays aligned with `files`. The sort is
    // newest first and must be stable, or files with equal times would lose their order. Photos A
    // (undated) and B (200) and video C (200) come out as B, C, A: B stays before C because photos
    // were added first.
    std::vector<size_t> order(files.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&when](size_t a, size_t b) { return when[a] > when[b]; });

    // An adventure holds few distinct extensions: each is classified once.
    QHash<QStringView, kelvast::MediaKind> kinds;
    QList<Candidate> made;
    made.reserve(total);
    for (size_t i : order) {
        const kelvast::RelativePath& path = files[i]->path;
        kelvast::MediaKind kind = kelvast::MediaKind::photo;
        // A path without an extension stays a photo, as does one whose extension is not
        // recognised. The map's keys are views that own no text, so the trip's paths have to
        // outlive the map.
        if (const std::optional<QStringView> extension = path.fileExtensionView()) {
            auto known = kinds.constFind(*extension);
            if (known == kinds.constEnd())
                known = kinds.insert(
                    *extension, kelvast::mediakind::fromFileExtension(*extension).value_or(kelvast::MediaKind::photo));
            kind = *known;
        }
        made.append(Candidate{path, kind, rating(path.string())});
    }
    return made;
}

// Binds the other overload to the ratings: a path without an effective rating gives an empty
// value, which is not the same as a rating of 0.
QList<Candidate> candidates(const kelvast::Trip& trip, const Ratings& ratings)
{
    return candidates(trip, [&ratings](const QString& path) -> std::optional<qint64> {
        if (const std::optional<kelvast::RatingMerge::Effective> effective = ratings.effective(path))
            return effective->value;
        return std::nullopt;
    });
}

FilterChips filterChips(const QList<Candidate>& candidates)
{
    FilterChips chips;
    chips.visible = kelvast::tasks::visibleMaterialFilters(candidates);
    // What `apply` keeps of each, counted in one pass without building lists.
    std::array<qsizetype, kelvast::tasks::allMaterialFilters.size()> kept{};
    // Sidecar files are counted under no filter. One candidate can match several filters, so the
    // counts need not add up to the number of candidates.
    for (const Candidate& candidate : candidates) {
        if (candidate.kind == kelvast::MediaKind::sidecar)
            continue;
        for (size_t f = 0; f < kept.size(); ++f)
            if (kelvast::tasks::matches(kelvast::tasks::allMaterialFilters[f], candidate))
                ++kept[f];
    }
    // `counts` runs parallel to `visible`: the number at a position belongs to the filter at that
    // position. The filter's enum value serves as index into `kept`, which was filled by position
    // in `allMaterialFilters`, so that array must list the filters in the order of their enum
    // values, starting at 0.
    for (MaterialFilter filter : std::as_const(chips.visible))
        chips.counts.append(kept[size_t(filter)]);
    return chips;
}

QString chipTitle(MaterialFilter filter, qsizetype count)
{
    return kelvast::tasks::label(filter) + QStringLiteral(" (") + kelvast::GermanFormat::number(count)
        + QStringLiteral(")");
}

QString Bulk::title() const
{
    switch (kind) {
    case Kind::none:
        return {};
    case Kind::chooseAll:
        return QStringLiteral("Alle ") + kelvast::GermanFormat::number(addable.size()) + QStringLiteral(" wählen");
    case Kind::clear:
        return QStringLiteral("Auswahl aufheben");
    }
    return {};
}

// Decides what the bulk link offers for the tiles now shown. With a, b and c shown, c existing and
// a chosen, `addable` is a and b and the link reads "Alle 2 wählen": already chosen tiles are
// counted too. Once a and b are both chosen nothing new is left, and the link turns into the one
// that clears.
Bulk bulk(const QList<Candidate>& filtered, const QSet<QString>& chosen, const QSet<QString>& existing)
{
    Bulk made;
    bool someNew = false;
    for (const Candidate& candidate : filtered) {
        const QString& path = candidate.path.string();
        if (existing.contains(path))
            continue;
        made.addable.append(path);
        someNew = someNew || !chosen.contains(path);
    }
    if (!made.addable.isEmpty() && someNew) {
        made.kind = Bulk::Kind::chooseAll;
        return made;
    }
    // `addable` holds paths only for `chooseAll`. The clear link depends on the whole selection,
    // so it also appears when the chosen paths are hidden by the filter or no tile is shown.
    made.addable.clear();
    made.kind = chosen.isEmpty() ? Bulk::Kind::none : Bulk::Kind::clear;
    return made;
}

// The number is the size of the selection: 0 gives the bare verb, 1 the written-out singular, 12
// gives "12 Dateien hinzufügen".
QString confirmTitle(qsizetype chosen)
{
    if (chosen == 0)
        return QStringLiteral("Hinzufügen");
    if (chosen == 1)
        return QStringLiteral("Eine Datei hinzufügen");
    return kelvast::GermanFormat::number(chosen) + QStringLiteral(" Dateien hinzufügen");
}

// ---- pictures -------------------------------------------------------------

std::optional<QImage> LazyPictures::picture(const QString& file, bool& missing)
{
    // A file that failed once is remembered and not asked for again. A pending one is not asked
    // for twice either, although every repaint comes through here; it returns empty with `missing`
    // false.
    missing = m_missing.contains(file);
    if (missing || m_pending.contains(file))
        return std::nullopt;
    m_asked.insert(file);
    m_pending.insert(file);
    // The cache answers at once from memory, else later from its pool; a
    // late answer repaints the list, whose next paint finds the picture in
    // the cache's memory.
    auto now = std::make_shared<std::optional<std::optional<QImage>>>();
    auto answeringNow = std::make_shared<bool>(true);
    QPointer<QAbstractItemView> view = m_view;
    LazyPictures* self = this;
    ThumbnailCache::shared().image(file, m_side, m_view.data(),
                                   [view, self, file, now, answeringNow](std::optional<QImage> image) {
                                       // `self` is a plain pointer into the view that owns these
                                       // pictures, so the view has to be checked before anything
                                       // of `self` is touched.
                                       if (!view)
                                           return;
                                       self->m_pending.remove(file);
                                       if (!image)
                                           self->m_missing.insert(file);
                                       // During the call the image goes straight to the painter.
                                       // Repainting is asked for only by a late answer; doing so
                                       // for an immediate one would schedule another paint from
                                       // within each paint.
                                       if (*answeringNow)
                                           *now = std::move(image);
                                       else
                                           view->viewport()->update();
                                   });
    *answeringNow = false;
    // Read again, because an immediate answer may just have reported a failure.
    missing = m_missing.contains(file);
    return *now ? **now : std::nullopt;
}

// ---- adventure rows -------------------------------------------------------

int AdventureRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AdventureRows::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole:
        return row.title + QStringLiteral(", ") + row.subtitle;
    case folderRole:
        return row.folder;
    case subtitleRole:
        return row.subtitle;
    case chosenRole:
        return m_chosen && *m_chosen == row.folder;
    default:
        return {};
    }
}

Qt::ItemFlags AdventureRows::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Equal rows are left alone, since a model reset makes the view drop its selection and current
// row. After a real change `showChosen` has to run again to restore the selection.
void AdventureRows::setRows(QList<Row> rows)
{
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Announces only the row that loses the mark and the one that gains it. Going from row 2 to row 5
// signals both; a folder that is unset or not listed, for instance hidden by the search, gives -1
// and no signal.
void AdventureRows::setChosen(const std::optional<QString>& folder)
{
    if (folder == m_chosen)
        return;
    // Must be looked up before `m_chosen` is overwritten below.
    const int before = m_chosen ? rowOf(*m_chosen) : -1;
    m_chosen = folder;
    const int after = m_chosen ? rowOf(*m_chosen) : -1;
    for (int row : {before, after})
        if (row >= 0)
            emit dataChanged(index(row), index(row));
}

int AdventureRows::rowOf(const QString& folder) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].folder == folder)
            return row;
    return -1;
}

// One row per trip in the same order. A trip without a cover gets an empty path, which is painted
// as a plain area in the rule colour.
QList<AdventureRows::Row> AdventureRows::rowsFor(const QList<kelvast::Trip>& trips,
                                                 const kelvast::ArrangedLibrary& arranged)
{
    QList<Row> rows;
    rows.reserve(trips.size());
    for (const kelvast::Trip& trip : trips) {
        const std::optional<kelvast::LibraryFile> cover = arranged.cover(trip);
        rows.append(Row{trip.folder, trip.title, subtitle(trip),
                        cover ? std::optional<kelvast::RelativePath>(cover->path) : std::nullopt});
    }
    return rows;
}

AdventureList::AdventureList(QWidget* parent) : QListView(parent), m_pictures(*this, coverSide)
{
    setObjectName(QStringLiteral("materialAdventures"));
    setModel(&m_rows);
    setItemDelegate(new AdventureRowDelegate(*this));
    setUniformItemSizes(true);
    // The user's clicks do not select anything. The selection is set in `showChosen` alone, so it
    // shows the owner's choice and not the last click.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit picked(index.data(AdventureRows::folderRole).toString());
    });
}

// The folder affects only the painted covers, not the model's data, so a repaint is enough.
void AdventureList::setFolder(const std::optional<QString>& folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    viewport()->update();
}

// Marks the row in the model, from which the delegate paints, and sets the view's selection to
// match. If the folder is not among the rows the selection is cleared, but the model keeps the
// folder and marks its row once it is listed.
void AdventureList::showChosen(const std::optional<QString>& folder)
{
    m_rows.setChosen(folder);
    const int row = folder ? m_rows.rowOf(*folder) : -1;
    if (row < 0) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->select(m_rows.index(row), QItemSelectionModel::ClearAndSelect);
}

// The space key picks the current row just as a click does; all other keys, such as the arrows,
// keep the list's own behaviour.
void AdventureList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        emit picked(currentIndex().data(AdventureRows::folderRole).toString());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

AdventureRowDelegate::AdventureRowDelegate(AdventureList& list) : QStyledItemDelegate(&list), m_list(list)
{}

// The height includes the gap below the row. The paint method fills only `rowHeight`, so the gap
// stays bare.
QSize AdventureRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return {AdventureList::rowHeight * 4, AdventureList::rowHeight + AdventureList::rowGap};
}

void AdventureRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace detail_materialbrowserlists;
    // The row is read directly from the model's list, so an index past its end must be turned away
    // first.
    if (index.row() >= m_list.rows().rows().size())
        return;
    const AdventureRows::Row& row = m_list.rows().rows()[index.row()];
    const bool chosen = index.data(AdventureRows::chosenRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF area(option.rect.x(), option.rect.y(), option.rect.width(), AdventureList::rowHeight);
    if (chosen) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Palette::accentTint());
        painter->drawPath(roundedPicture(area, rowCorner));
    }
    const QRectF cover(area.x() + 6, area.y() + 6, 40, 30);
    paintPicture(*painter, cover, m_list.folder(), row.cover, m_list.pictures(), coverCorner);

    // In a row 210 wide starting at 0 the cover ends at 46, the text starts at 56 and has 148 to
    // its right margin. A row too narrow for text gets width 0, not a negative one.
    const double textLeft = cover.right() + 10;
    const double textWidth = std::max(0.0, area.right() - 6 - textLeft);
    const QFont titleFont = Font::text(13, chosen ? Font::Weight::semibold : Font::Weight::regular);
    const QFont subtitleFont = Font::text(11);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    // Title, one pixel and subtitle are centred in the row as one block.
    const double block = titleMetrics.height() + 1 + subtitleMetrics.height();
    const double top = area.center().y() - block / 2;
    painter->setFont(titleFont);
    painter->setPen(Palette::ink());
    painter->drawText(QRectF(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(row.title, Qt::ElideRight, textWidth));
    painter->setFont(subtitleFont);
    painter->setPen(Palette::inkMuted());
    painter->drawText(QRectF(textLeft, top + titleMetrics.height() + 1, textWidth, subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      subtitleMetrics.elidedText(row.subtitle, Qt::ElideRight, textWidth));
    painter->restore();
}

// ---- tiles ----------------------------------------------------------------

int TileModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_tiles.size());
}

// Looks the path up in the borrowed set at each call. An unset set or a row out of range counts as
// not chosen.
bool TileModel::isChosen(int row) const
{
    return m_chosen && row >= 0 && row < m_tiles.size() && m_chosen->contains(m_tiles[row].path.string());
}

bool TileModel::isExisting(int row) const
{
    return m_existing && row >= 0 && row < m_tiles.size() && m_existing->contains(m_tiles[row].path.string());
}

QVariant TileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_tiles.size())
        return {};
    const Candidate& tile = m_tiles[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return tile.path.name();
    case Qt::ToolTipRole:
        return isExisting(index.row()) ? QStringLiteral("Schon im Material") : tile.path.name();
    case pathRole:
        return tile.path.string();
    case chosenRole:
        return isChosen(index.row());
    case existingRole:
        return isExisting(index.row());
    case ratingRole:
        return tile.rating ? QVariant(*tile.rating) : QVariant();
    case videoRole:
        return tile.kind == kelvast::MediaKind::video;
    default:
        return {};
    }
}

// An existing tile is neither enabled nor selectable. `TileGrid::toggle` tests for it once more,
// so the rule does not rest on these flags.
Qt::ItemFlags TileModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isExisting(index.row()))
        return Qt::ItemNeverHasChildren;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// As with the rows, an equal list must not cause a reset, which would drop the current tile and
// the selection.
void TileModel::setTiles(QList<Candidate> tiles)
{
    if (tiles == m_tiles)
        return;
    beginResetModel();
    m_tiles = std::move(tiles);
    endResetModel();
}

// The model keeps the two pointers and copies nothing, so the sets must outlive it or be replaced
// here. No signal is sent; after a change in the chosen set `chosenChanged` has to be called.
void TileModel::setSets(const QSet<QString>* chosen, const QSet<QString>* existing)
{
    m_chosen = chosen;
    m_existing = existing;
}

// The model sees only the set as it is now, not what changed in it, so it reports all tiles,
// limited to the one role.
void TileModel::chosenChanged()
{
    if (!m_tiles.isEmpty())
        emit dataChanged(index(0), index(int(m_tiles.size()) - 1), {chosenRole});
}

TileGrid::TileGrid(QWidget* parent) : QListView(parent), m_pictures(*this, thumbnailSide)
{
    setObjectName(QStringLiteral("materialTiles"));
    setModel(&m_tiles);
    setItemDelegate(new TileDelegate(*this));
    setViewMode(QListView::IconMode);
    // Icon mode by itself lets items be dragged about; static movement keeps the tiles in their
    // grid.
    setMovement(QListView::Static);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::NoSelection);
    setDragEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so its coming and going never changes the columns.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(this, &QAbstractItemView::clicked, this, &TileGrid::toggle);
    // Gives the grid a cell size from the start, before the first resize event arrives.
    fitCells();
}

void TileGrid::setFolder(const std::optional<QString>& folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    viewport()->update();
}

// Fits as many columns as the minimum width allows and shares the rest among them. If minimum tile
// and gap made 100 together, a viewport of 351 would give room 350, 3 columns and a cell width of
// 116, using 348. A viewport narrower than one cell still gets one column at the minimum width.
QSize TileGrid::cellSize(int viewportWidth)
{
    // A row ends one pixel before the viewport's width: cells that fill it
    // exactly would wrap the last column onto the next row.
    const int room = std::max(0, viewportWidth - 1);
    const int cell = minimumTileWidth + gap;
    const int columns = std::max(1, room / cell);
    const int width = std::max(cell, room / columns);
    const int tileWidth = width - gap;
    // The picture is 3 to 2: a tile 150 wide becomes 100 high. The gap is added after rounding, so
    // `tileRect` can take off exactly the same amount.
    return {width, int(std::lround(tileWidth / 1.5)) + gap};
}

// Splits the gap between both sides without losing a pixel when it is odd: a gap of 5 takes 2 from
// the left and top and 3 from the right and bottom.
QRect TileGrid::tileRect(const QRect& cell)
{
    return cell.adjusted(gap / 2, gap / 2, -(gap - gap / 2), -(gap - gap / 2));
}

void TileGrid::fitCells()
{
    const QSize cell = cellSize(viewport()->width());
    // Setting the grid size lays all items out again, so it is done only when the cell really
    // changes.
    if (gridSize() != cell)
        setGridSize(cell);
}

bool TileGrid::viewportEvent(QEvent* event)
{
    // The columns follow the viewport's own width.
    if (event->type() == QEvent::Resize)
        fitCells();
    return QListView::viewportEvent(event);
}

void TileGrid::toggle(const QModelIndex& index)
{
    if (!index.isValid() || m_tiles.isExisting(index.row()))
        return;
    emit toggled(index.data(TileModel::pathRole).toString());
}

void TileGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
        toggle(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

// Chosen rows 0, 1, 2 and 5 become the ranges 0 to 2 and 5 to 5, which keeps the selection small
// when many tiles are chosen. With nothing chosen the empty selection clears the old one. The
// chosen set must be up to date before the call.
void TileGrid::showChosen()
{
    // Runs of neighbouring chosen tiles become one range each.
    QItemSelection selection;
    const int count = m_tiles.rowCount();
    for (int row = 0; row < count;) {
        if (!m_tiles.isChosen(row)) {
            ++row;
            continue;
        }
        int last = row;
        while (last + 1 < count && m_tiles.isChosen(last + 1))
            ++last;
        selection.select(m_tiles.index(row), m_tiles.index(last));
        row = last + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

TileDelegate::TileDelegate(TileGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid)
{}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return m_grid.gridSize();
}

// One star per point, at most five: 3 gives three stars and 7 gives five. No rating, 0 and
// negative values give no badge.
std::optional<QString> TileDelegate::badgeText(const std::optional<qint64>& rating)
{
    if (!rating || *rating < 1)
        return std::nullopt;
    return QString(int(std::min<qint64>(*rating, 5)), QChar(0x2605));
}

void TileDelegate::paintBadge(QPainter& painter, const QPointF& topLeft, const QString& text)
{
    const QFont font = Font::text(11, Font::Weight::semibold);
    const QFontMetricsF metrics(font);
    // The text gets 6 pixels on the left and right and 2 above and below. A corner radius of half
    // the height makes the ends round.
    const QRectF capsule(topLeft, QSizeF(metrics.horizontalAdvance(text) + 12, metrics.height() + 4));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::ink(), 0.6));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(font);
    painter.setPen(Palette::paper());
    painter.drawText(capsule, Qt::AlignCenter, text);
    painter.restore();
}

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using namespace detail_materialbrowserlists;
    const TileModel& tiles = m_grid.tiles();
    if (index.row() >= tiles.tiles().size())
        return;
    m_grid.countPainted();
    const Candidate& tile = tiles.tiles()[index.row()];
    const bool chosen = tiles.isChosen(index.row());
    const bool existing = tiles.isExisting(index.row());
    const QRectF picture(TileGrid::tileRect(option.rect));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The dimming stays in force until the final restore, so it also covers the badges and the
    // check mark. A tile that is both existing and chosen is drawn at full strength.
    if (existing && !chosen)
        painter->setOpacity(0.45);
    paintPicture(*painter, picture, m_grid.folder(), tile.path, m_grid.pictures(), tileCorner);
    if (chosen) {
        // Drawn inside the edge.
        const double half = borderWidth / 2;
        painter->setPen(QPen(Palette::accent(), borderWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(roundedPicture(picture.adjusted(half, half, -half, -half), tileCorner - half));
    }
    if (const std::optional<QString> stars = badgeText(tile.rating))
        paintBadge(*painter, picture.topLeft() + QPointF(5, 5), *stars);
    if (tile.kind == kelvast::MediaKind::video) {
        const int side = PlayBadge::boxSide(PlayBadge::Size::regular);
        // The empty margin around the symbol in its box. Taking it off sets the symbol itself, not
        // the box, 6 pixels from the left and bottom: with a box of 30 and a symbol of 20 it is 5,
        // so the box starts 1 pixel from the left edge and the symbol 6.
        const double room = (side - PlayBadge::symbolSize(PlayBadge::Size::regular)) / 2;
        PlayBadge::paint(*painter, QRectF(picture.left() + 6 - room, picture.bottom() - 6 - side + room, side, side),
                         PlayBadge::Size::regular);
    }
    if (chosen || existing) {
        const QRectF check(picture.right() - 5 - checkSide, picture.top() + 5, checkSide, checkSide);
        // Both states carry the check mark; the accent colour wins when a tile is chosen as well
        // as existing.
        Symbols::paint(*painter, check, QStringLiteral("checkmark.circle.fill"),
                       chosen ? Palette::accent() : Palette::inkMuted());
    }
    painter->restore();
}

} // namespace quorvel::materialbrowser
