#pragma once

// The edited versions of one adventure beside their originals: one row per
// original with its versions, then the versions no original was found for.
// Only reads the edited versions store of the model; a tile opens the viewer
// on the original and all its versions. While the store builds, a progress
// line stands above the last applied pairs.
//
// The rows are items of a list view: the model answers one row at a time,
// the delegate paints a row's tiles, and pictures are asked of the thumbnail
// cache only for tiles that are painted, so an adventure with thousands of
// edited files costs no more than the screenful that is seen. The list
// scrolls itself; the page gives it the height it has.

#include "Quorvel/Components/Headers.h"
#include "Quorvel/EditedStore/EditedVersionsModel.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "core/RelativePath.h"
#include "library/EditedVersionIndex.h"
#include "library/TripCatalog.h"

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QListView>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace quorvel {

namespace editedview {

/// The clickable picture of one file: opens the viewer on its family.
struct MediaTile {
    static constexpr int width = 180;
    static constexpr int height = 120; // 3:2
    static constexpr double thumbnailSide = 360;
    static QString accessibleHint() { return QStringLiteral("Öffnet die Großansicht mit allen Fassungen"); }

    kelvast::RelativePath path;
    /// What the viewer pages through: the original, then its versions.
    QList<kelvast::RelativePath> family;

    /// Whether the path names a video (the play badge is shown).
    bool isVideo() const;
    /// Sets the model's viewer to the family, positioned on this file;
    /// nothing without library folder or when the file is not in `trip`.
    void open(LibraryItemsModel& model, LibraryWindowModel& window, const kelvast::Trip& trip) const;

    bool operator==(const MediaTile&) const = default;
};

} // namespace editedview

/// One edited file: its picture, name, program and how sure the match is.
struct VersionTile {
    kelvast::EditedVersion version;
    QList<kelvast::RelativePath> family;

    editedview::MediaTile tile() const { return {version.path, family}; }
    /// The name of the editing program, or "bearbeitet".
    QString pillText() const { return version.verdict.label(); }
    /// "wahrscheinlich" is shown only for a likely match.
    bool showsLikely() const { return version.confidence == kelvast::MatchConfidence::likely; }
    /// The relative path, shown when hovering.
    QString toolTip() const { return version.path.string(); }

    bool operator==(const VersionTile&) const = default;
};

/// One original and its versions on a rounded well.
struct PairRow {
    kelvast::RelativePath original;
    QList<kelvast::EditedVersion> versions;

    QList<kelvast::RelativePath> family() const;
    editedview::MediaTile originalTile() const { return {original, family()}; }
    QList<VersionTile> versionTiles() const;
    /// "3 Fassungen".
    QString countText() const;
    /// "DSC01234.ARW, 3 Fassungen".
    QString accessibleName() const;

    bool operator==(const PairRow&) const = default;
};

namespace editedview {

/// Where a row's tiles sit, relative to the row's item rectangle.
struct Placed {
    MediaTile tile;
    /// The picture.
    QRect picture;
    /// The whole tile with its name and, for versions, the pill line.
    QRect area;
    /// Set for version tiles; absent for the original of a pair.
    std::optional<VersionTile> version;
};

/// The rows of the list: the pairs, then "Ohne Original" as a header row
/// and one row holding the tiles of the versions without original.
class PairsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { pair, unmatchedHeader, unmatched };
    struct Row {
        Kind kind = Kind::pair;
        PairRow pair;
        QList<VersionTile> unmatched;
        bool operator==(const Row&) const = default;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    /// Replaces the rows when they differ from the shown ones.
    void setRows(QList<Row> rows);
    const Row& row(int number) const { return m_rows[number]; }
    const QList<Row>& rows() const { return m_rows; }

private:
    QList<Row> m_rows;
};

/// The list of rows, painting its tiles and opening the one clicked.
class PairsList : public QListView {
    Q_OBJECT
public:
    PairsList(const LibraryPagesFaces& model, const kelvast::Trip& trip, QWidget* parent = nullptr);
    PairsModel& pairs() { return m_pairs; }

    /// The tiles of a row at their places in the viewport.
    QList<Placed> tiles(int row) const;
    /// The tile whose picture lies under `point` (viewport coordinates).
    std::optional<Placed> tileAt(const QPoint& point) const;

    /// The picture of a file for painting: asked of the thumbnail cache the
    /// first time it is painted, absent until it has arrived.
    std::optional<QImage> picture(const QString& file, bool& missing);
    /// Files whose picture was asked for (for tests: only painted tiles).
    const QSet<QString>& askedPictures() const { return m_asked; }
    /// The tile pressed right now (painted at 80 % opacity).
    std::optional<MediaTile> pressedTile() const { return m_pressed; }
    /// The library folder the tiles' files lie in; absent: placeholders.
    std::optional<QString> folder() const;

    /// Row layout, shared by painting, sizing and hit testing.
    static int versionTileHeight();
    static int rowHeight(const PairsModel::Row& row, int width, int headerHeight);
    static int gapAbove(int row, const PairsModel::Row& content);
    static QList<Placed> place(const PairsModel::Row& row, const QRect& item, int number);
    /// The header of "Ohne Original" (a widget on its row), when shown.
    SectionHeader* unmatchedHeader() const { return m_header; }
    void placeHeader();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void open(const MediaTile& tile);
    LibraryFacesPointer m_model;
    kelvast::Trip m_trip;
    PairsModel m_pairs;
    QPointer<SectionHeader> m_header;
    std::optional<MediaTile> m_pressed;
    QSet<QString> m_missing;
    QSet<QString> m_pending;
    QSet<QString> m_asked;
};

/// Paints the rows of a `PairsList`.
class PairsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PairsDelegate(PairsList& list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// Places the header widget of "Ohne Original" below its row's gap.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    void paintTile(QPainter& painter, const Placed& placed) const;
    PairsList& m_list;
};

} // namespace editedview

class EditedPairsView : public QWidget {
    Q_OBJECT
public:
    /// Shows the pairs of `trip` that `edited` knows.
    EditedPairsView(const LibraryPagesFaces& model, EditedVersionsModel& edited, kelvast::Trip trip,
                    QWidget* parent = nullptr);

    const kelvast::Trip& trip() const { return m_trip; }
    /// The progress line while the store builds.
    QLabel* progressLabel() const { return m_progressLabel; }
    QWidget* progressRow() const { return m_progressRow; }
    EmptyState* emptyState() const { return m_empty; }
    editedview::PairsList* list() const { return m_list; }
    /// The pairs shown, in order.
    QList<PairRow> rows() const;
    /// "Ohne Original", when there are such versions.
    SectionHeader* unmatchedHeader() const { return m_list->unmatchedHeader(); }
    /// The versions without original, in order.
    QList<VersionTile> unmatchedTiles() const;

    /// "Ich sehe nach, was bearbeitet ist … 1.200 von 3.480".
    static QString progressText(int done, int total);

private:
    /// What the page shows, apart from the progress numbers.
    struct Shape {
        QList<PairRow> pairs;
        QList<kelvast::EditedVersion> unmatched;
        bool building = false;
        std::optional<QString> folder;
        bool operator==(const Shape&) const = default;
    };
    Shape currentShape() const;
    void refresh();
    void rebuild(const Shape& shape);

    LibraryFacesPointer m_model;
    EditedVersionsPointer m_edited;
    kelvast::Trip m_trip;
    QVBoxLayout* m_layout;
    std::optional<Shape> m_shape;
    QWidget* m_progressRow = nullptr;
    QLabel* m_progressLabel = nullptr;
    EmptyState* m_empty = nullptr;
    editedview::PairsList* m_list = nullptr;
};

} // namespace quorvel
