#pragma once

// The "Material" group of an assignment's page: the referenced recordings
// as a grid of 3:2 tiles (adaptive columns of at least 120, 4 apart), each
// with its thumbnail or a kind symbol, a play mark for a video and a
// "Cover" pill on the briefing's cover. A tile's menu suggests it as the
// cover, shows it in the file manager or drops the reference; the file
// itself is never touched. Without material a short sentence and, unless
// the header's next step already offers it, "Material hinzufügen …".
//
// The grid is one list view with a painting delegate: only tiles on screen
// are painted, and a tile asks the thumbnail cache for its picture the
// first time it is painted, so a long material list costs one screenful.

#include "Quorvel/AssignmentViews/Detail/DetailGroup.h"
#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QListView>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QMenu;

namespace quorvel {

class LinkButton;
class MaterialVersionsLine;
class ThumbnailCache;

/// The tiles of the material, in stored order; pictures arrive from the
/// thumbnail cache when a tile first asks.
class MaterialTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        URLRole,
        VideoRole,
        CoverRole,
    };

    struct Tile {
        QString path;
        QString name;
        /// The file inside the library folder; none without a folder or for
        /// a path that would leave it.
        std::optional<QString> url;
        bool isVideo = false;
        bool isCover = false;
        bool operator==(const Tile&) const = default;
    };

    explicit MaterialTileModel(QObject* parent = nullptr);

    /// The tiles of the material for the folder and the cover.
    static QList<Tile> tilesFor(const QList<kelvast::RelativePath>& material, const std::optional<QString>& folder,
                                const std::optional<kelvast::tasks::BriefingCover>& cover);
    void setTiles(QList<Tile> tiles);
    const QList<Tile>& tiles() const { return m_tiles; }

    void setCache(ThumbnailCache* cache) { m_cache = cache; }

    /// The picture of a tile, asking the cache the first time (painting).
    const std::optional<QImage>* picture(int row);
    /// The cache answered for the tile's file without a picture.
    bool isMissing(int row) const;
    /// The files asked for so far (tests, benchmark).
    qsizetype requests() const { return m_requested.size(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    ThumbnailCache* cache() const;

    QList<Tile> m_tiles;
    ThumbnailCache* m_cache = nullptr;
    QSet<QString> m_requested;
    QHash<QString, std::optional<QImage>> m_pictures;
};

/// Paints a tile: picture or placeholder, rounded by 8, the play mark at the
/// bottom leading corner of a video, the "Cover" pill at the top leading one.
class MaterialTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr double radius = 8;
    static constexpr double badgeInset = 7;
    static constexpr double pillInset = 5;
    static constexpr int thumbnailSide = 220;

    explicit MaterialTileDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setTileSize(QSize size) { m_size = size; }

private:
    QSize m_size{120, 80};
};

/// The grid: as tall as its rows, columns from its width.
class MaterialGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int minimumTile = 120;
    static constexpr int gap = 4;

    explicit MaterialGrid(QWidget* parent = nullptr);
    /// Columns and tile size for a width.
    static int columnsFor(int width);
    static QSize tileSizeFor(int width);
    /// A tile with the gap after it.
    static QSize cellSizeFor(int width);
    /// The height that holds `count` tiles at `width`.
    static int heightFor(int width, int count);
    int columns() const { return columnsFor(viewport()->width()); }
    QSize tileSize() const { return tileSizeFor(viewport()->width()); }
    void relayout();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class MaterialSection : public DetailGroup {
    Q_OBJECT
public:
    /// Shows files in the file manager (tests replace it).
    using Reveal = std::function<void(const QStringList& paths)>;

    MaterialSection(const ContentPlanFaces& faces, AssignmentEntry entry, std::function<void()> add,
                    QWidget* parent = nullptr);

    void setEntry(const AssignmentEntry& entry);
    const AssignmentEntry& entry() const { return m_entry; }

    /// "Material", "Material · eine Datei", "Material · 1.234 Dateien".
    static QString titleFor(qsizetype count);

    /// "Hinzufügen …" at the title line, only with material.
    LinkButton* addAccessory() const { return m_accessory; }
    /// "Material hinzufügen …" beside the empty sentence; null unless shown.
    LinkButton* emptyAddButton() const { return m_emptyAdd; }
    /// The add control the user sees now, or null.
    QAbstractButton* addButton() const;
    /// "Noch kein Material."; null with material.
    QLabel* emptyLabel() const { return m_emptyLabel; }
    MaterialGrid* grid() const { return m_grid; }
    MaterialTileModel* tiles() const { return m_model; }
    MaterialVersionsLine* versionsLine() const { return m_versions; }

    /// The menu of a tile, as its context menu shows it; the caller owns it.
    QMenu* menuFor(int row, QWidget* parent = nullptr);
    void setReveal(Reveal reveal) { m_reveal = std::move(reveal); }
    void setThumbnailCache(ThumbnailCache* cache);

    // The tile actions.
    void suggestCover(const QString& path);
    void revealFile(const QString& url);
    void removeReference(const QString& path);

private:
    void refresh();
    void showMenu(const QPoint& at);

    ContentPlanFacesPointer m_app;
    AssignmentEntry m_entry;
    std::function<void()> m_add;
    Reveal m_reveal;
    ThumbnailCache* m_cache = nullptr;
    LinkButton* m_accessory = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_filled = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyLabel = nullptr;
    LinkButton* m_emptyAdd = nullptr;
    MaterialGrid* m_grid = nullptr;
    MaterialTileModel* m_model = nullptr;
    MaterialTileDelegate* m_delegate = nullptr;
    MaterialVersionsLine* m_versions = nullptr;
};

} // namespace quorvel
