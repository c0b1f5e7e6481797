#pragma once

// The parts of the material browser: what it derives from the library and
// the ratings (the adventures with recordings and the search over them, an
// adventure's recordings as candidates newest first, the filter chips with
// their counts, the bulk link), and the two lists it shows them in.
//
// Both lists are item views over a model with a delegate that paints: the
// adventure rows on the left and the grid of tiles on the right. Pictures
// are asked of the shared thumbnail cache only for rows and tiles that are
// painted, so an adventure of 20,000 recordings costs the screenful seen.

#include "core/RelativePath.h"
#include "library/TripArrangement.h"
#include "library/TripCatalog.h"
#include "tasks/MaterialFilter.h"
#include "tasks/NewAssignmentFlow.h"

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

namespace quorvel {

class Ratings;

namespace materialbrowser {

using Candidate = kelvast::tasks::NewAssignmentFlow::Candidate;
using kelvast::tasks::MaterialFilter;

// ---- derivations ----------------------------------------------------------

/// Spaces and tabs taken from both ends (line breaks stay).
QString trimmedSearch(const QString& text);
/// The form a search compares: full case folding, then composed.
QString searchForm(const QString& text);
/// Whether the adventure's title, or failing that its folder, contains the
/// search text (given in `searchForm`).
bool matchesSearch(const kelvast::Trip& trip, const QString& foldedSearch);
/// The adventures that hold recordings, in the store's order, narrowed by
/// the search text when it holds more than blanks.
QList<kelvast::Trip> adventureList(const QList<kelvast::Trip>& trips, const QString& search);
/// "2026 · 1.234 Dateien", "eine Datei" for one recording, without year
/// only the count.
QString subtitle(const kelvast::Trip& trip);

/// The rating in force for a path text; absent when no source knows it.
using RatingOf = std::function<std::optional<qint64>(const QString& path)>;
/// The adventure's photos, then its videos, sorted by capture date newest
/// first (stable; no date last), each with its kind from the extension
/// (`photo` when unknown) and its rating.
QList<Candidate> candidates(const kelvast::Trip& trip, const RatingOf& rating);
/// The same with the ratings in force of the store.
QList<Candidate> candidates(const kelvast::Trip& trip, const Ratings& ratings);

/// The chips: the visible filters and how many candidates each keeps.
struct FilterChips {
    QList<MaterialFilter> visible;
    QList<qsizetype> counts;
    bool operator==(const FilterChips&) const = default;
};
FilterChips filterChips(const QList<Candidate>& candidates);
/// "Alle (12)", the count in German digits.
QString chipTitle(MaterialFilter filter, qsizetype count);

/// The link at the end of the filter bar.
struct Bulk {
    enum class Kind { none, chooseAll, clear };
    Kind kind = Kind::none;
    /// For `chooseAll`: the shown paths that are not material yet, in grid order.
    QStringList addable;
    /// "Alle 1.234 wählen", "Auswahl aufheben", or empty.
    QString title() const;
    bool operator==(const Bulk&) const = default;
};
Bulk bulk(const QList<Candidate>& filtered, const QSet<QString>& chosen, const QSet<QString>& existing);

/// "Eine Datei" + " hinzufügen", "1.234 Dateien hinzufügen", or
/// "Hinzufügen" when nothing is chosen.
QString confirmTitle(qsizetype chosen);

// ---- pictures -------------------------------------------------------------

/// The pictures of a list for painting: asked of the shared thumbnail cache
/// the first time a file is painted, absent until it arrived; a late answer
/// repaints the list. Keeps no pictures of its own.
class LazyPictures {
public:
    LazyPictures(QAbstractItemView& view, double side) : m_view(&view), m_side(side) {}
    std::optional<QImage> picture(const QString& file, bool& missing);
    /// Files whose picture was asked for.
    const QSet<QString>& asked() const { return m_asked; }
    double side() const { return m_side; }

private:
    QPointer<QAbstractItemView> m_view;
    double m_side;
    QSet<QString> m_missing;
    QSet<QString> m_pending;
    QSet<QString> m_asked;
};

// ---- adventure rows -------------------------------------------------------

/// The adventure rows: title, subtitle and cover; one of them the chosen.
class AdventureRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { folderRole = Qt::UserRole + 1, subtitleRole, chosenRole };
    struct Row {
        QString folder;
        QString title;
        QString subtitle;
        /// The cover's library path; absent when the adventure has none.
        std::optional<kelvast::RelativePath> cover;
        bool operator==(const Row&) const = default;
    };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Replaces the rows when they differ from the shown ones.
    void setRows(QList<Row> rows);
    void setChosen(const std::optional<QString>& folder);
    const QList<Row>& rows() const { return m_rows; }
    const std::optional<QString>& chosen() const { return m_chosen; }
    /// The row of the folder; -1 when it is not listed.
    int rowOf(const QString& folder) const;

    /// The rows of the adventures, covers from the arrangement.
    static QList<Row> rowsFor(const QList<kelvast::Trip>& trips, const kelvast::ArrangedLibrary& arranged);

private:
    QList<Row> m_rows;
    std::optional<QString> m_chosen;
};

/// The column of adventure rows; a click on a row (or Space) picks it.
class AdventureList : public QListView {
    Q_OBJECT
public:
    static constexpr int rowHeight = 42;
    static constexpr int rowGap = 2;
    static constexpr double coverSide = 120;

    explicit AdventureList(QWidget* parent = nullptr);
    AdventureRows& rows() { return m_rows; }
    /// The library folder covers lie in; absent: placeholders.
    void setFolder(const std::optional<QString>& folder);
    const std::optional<QString>& folder() const { return m_folder; }
    LazyPictures& pictures() { return m_pictures; }
    /// The chosen row shows selected to assistive technologies too.
    void showChosen(const std::optional<QString>& folder);

signals:
    void picked(const QString& folder);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    AdventureRows m_rows;
    std::optional<QString> m_folder;
    LazyPictures m_pictures;
};

class AdventureRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit AdventureRowDelegate(AdventureList& list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    AdventureList& m_list;
};

// ---- tiles ----------------------------------------------------------------

/// The tiles of the shown candidates, in candidate order.
class TileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { pathRole = Qt::UserRole + 1, chosenRole, existingRole, ratingRole, videoRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// Existing tiles are disabled and cannot be selected.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void setTiles(QList<Candidate> tiles);
    /// The sets the tiles are compared against (kept by the browser).
    void setSets(const QSet<QString>* chosen, const QSet<QString>* existing);
    /// Every tile's chosen state may have changed.
    void chosenChanged();
    const QList<Candidate>& tiles() const { return m_tiles; }
    bool isChosen(int row) const;
    bool isExisting(int row) const;

private:
    QList<Candidate> m_tiles;
    const QSet<QString>* m_chosen = nullptr;
    const QSet<QString>* m_existing = nullptr;
};

/// The grid of tiles: adaptive columns at least 112 wide, 6 apart, tiles
/// of 3:2 centred in their cells. A click (or Space) on a tile that is not
/// material yet toggles it.
class TileGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int minimumTileWidth = 112;
    static constexpr int gap = 6;
    static constexpr double thumbnailSide = 220;

    explicit TileGrid(QWidget* parent = nullptr);
    TileModel& tiles() { return m_tiles; }
    void setFolder(const std::optional<QString>& folder);
    const std::optional<QString>& folder() const { return m_folder; }
    LazyPictures& pictures() { return m_pictures; }
    /// The picture rectangle of a tile inside its cell.
    static QRect tileRect(const QRect& cell);
    /// Columns and cell size for a viewport width.
    static QSize cellSize(int viewportWidth);
    /// Tiles painted since the grid was made (for tests and the benchmark).
    int paintedTiles() const { return m_painted; }
    void countPainted() { ++m_painted; }
    /// The chosen tiles show selected to assistive technologies too.
    void showChosen();

signals:
    void toggled(const QString& path);

protected:
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void toggle(const QModelIndex& index);
    void fitCells();
    TileModel m_tiles;
    std::optional<QString> m_folder;
    LazyPictures m_pictures;
    int m_painted = 0;
};

class TileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TileDelegate(TileGrid& grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The badge's text: one star per point of a rating of 1 or more; none
    /// for no rating, 0 and a rejection.
    static std::optional<QString> badgeText(const std::optional<qint64>& rating);
    /// The star badge over a picture: the text at 11 semibold, padded 6 and
    /// 2, on a capsule of ink at 60 %; `topLeft` its corner.
    static void paintBadge(QPainter& painter, const QPointF& topLeft, const QString& text);

private:
    TileGrid& m_grid;
};

} // namespace materialbrowser
} // namespace quorvel
