#pragma once

// The grid mode of a brand's post plan: the brand's Instagram profile grid
// as it will look, with the posts already visible and the planned ones,
// newest at the top, three to a row. A click on a tile sets the open post,
// and the page that shows the grid opens the post editor for it.
//
// The grid makes a tile, and with it the loading of its cover, only when
// the tile comes into the visible part of the enclosing scroll area.

#include "Quorvel/Components/TileGrid.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/PostViews/ExportImage.h"

#include "tasks/Brand.h"
#include "tasks/FeedPreview.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class EmptyState;
class FocusRing;
class HoverTint;
class ImageBadge;
class PostCover;
class PostKindBadge;

/// One tile: the post's cover, its kind badge and, for a planned post, its
/// weekday and time and the accent border. A flat button that opens the
/// post; read as one element.
class PostGridTile : public QAbstractButton, public PaintedElements {
    Q_OBJECT
public:
    /// The covers are loaded at this many pixels, about three times the
    /// width a tile is shown at.
    static constexpr int coverPixel = 480;
    static constexpr double badgeSize = 12;
    static constexpr double kindInset = 7;
    static constexpr double dateInset = 6;
    static constexpr double borderWidth = 2;

    PostGridTile(ExportPreviewSource source, kelvast::tasks::FeedPreview::Tile tile, kelvast::tasks::BrandProfile brand,
                 double ratio, std::function<void()> open, const QDateTime& now, QWidget* parent = nullptr);

    const kelvast::tasks::FeedPreview::Tile& tile() const { return m_tile; }
    double ratio() const { return m_ratio; }
    bool isHovering() const;
    bool isFocused() const { return hasFocus(); }
    /// Null for a post without pages.
    PostCover* cover() const { return m_cover; }
    PostKindBadge* kindBadge() const { return m_kind; }
    /// The weekday and time; null for a visible tile.
    ImageBadge* dateBadge() const { return m_date; }
    /// The accent border; null for a visible tile.
    QWidget* border() const { return m_border; }
    FocusRing* focusRing() const { return m_ring; }

    /// "Fr. 14:05": the abbreviated German weekday, a space and the time,
    /// both in the brand's time zone.
    static QString dateText(const QDateTime& date, const kelvast::tasks::BrandProfile& brand);
    /// "Morgenlicht · Geplant".
    static QString toolTipText(const kelvast::tasks::FeedPreview::Tile& tile, const QDateTime& now);
    /// The state word, and for a planned tile ", " and the date text.
    static QString accessibleValue(const kelvast::tasks::FeedPreview::Tile& tile,
                                   const kelvast::tasks::BrandProfile& brand, const QDateTime& now);

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValue() const override { return m_value; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    kelvast::tasks::FeedPreview::Tile m_tile;
    double m_ratio;
    std::function<void()> m_open;
    QString m_value;
    PostCover* m_cover = nullptr;
    PostKindBadge* m_kind = nullptr;
    ImageBadge* m_date = nullptr;
    QWidget* m_border = nullptr;
    HoverTint* m_hover = nullptr;
    FocusRing* m_ring = nullptr;
};

/// The tiles in three flexible columns, 3 apart in both directions, every
/// tile in the grid's ratio. Tiles are made as they come into the area
/// given to `setViewport`; Tab and Shift+Tab walk the tiles in grid order
/// and make the next one when it is not made yet.
class PostGrid : public QWidget {
    Q_OBJECT
public:
    using MakeTile = std::function<PostGridTile*(const kelvast::tasks::FeedPreview::Tile& tile, QWidget* parent)>;
    static constexpr int columns = 3;
    static constexpr double gap = 3;
    static constexpr double minimumColumn = 10;

    PostGrid(QList<kelvast::tasks::FeedPreview::Tile> tiles, double ratio, MakeTile make, QWidget* parent = nullptr);

    const QList<kelvast::tasks::FeedPreview::Tile>& tiles() const { return m_tiles; }
    double ratio() const { return m_ratio; }
    QSizeF tileSize() const;
    QRect tileRect(int index) const;
    /// The tile widgets made so far, by index.
    const QHash<int, PostGridTile*>& madeTiles() const { return m_made; }
    PostGridTile* tileView(const QUuid& id) const;
    /// Makes the tiles whose rectangles meet `area` (grid coordinates).
    void setViewport(const QRect& area);
    const QRect& viewport() const { return m_viewport; }
    /// Makes the tile at `index` when it is not made yet.
    PostGridTile* make(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    TileGrid geometry() const { return {columns, m_ratio, gap, minimumColumn}; }
    void orderFocus();
    QList<kelvast::tasks::FeedPreview::Tile> m_tiles;
    double m_ratio;
    MakeTile m_make;
    QRect m_viewport;
    QHash<int, PostGridTile*> m_made;
};

/// The header read as one element (the title and, with tiles, the counts),
/// then the empty state or the grid, 480 wide, centred.
class PostGridView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static constexpr int gridWidth = 480;

    /// With the source of the cover pictures and the clock given.
    PostGridView(const ContentPlanFaces& faces, kelvast::tasks::BrandProfile brand, ExportPreviewSource source,
                 Clock now, QWidget* parent = nullptr);

    /// "@" and the brand's Instagram handle, else the brand's name.
    static QString title(const kelvast::tasks::BrandProfile& brand);
    /// "5 geplant · 11 sichtbar"; empty without tiles.
    static QString countText(const QList<kelvast::tasks::FeedPreview::Tile>& tiles);
    /// The empty state's sentence naming the brand.
    static QString emptyDetail(const kelvast::tasks::BrandProfile& brand);
    /// The ratio of every tile, "4:5" as a number.
    static double tileRatio();

    const kelvast::tasks::BrandProfile& brand() const { return m_brand; }
    /// Shows another brand (or the same one as saved since).
    void setBrand(const kelvast::tasks::BrandProfile& brand);
    const QList<kelvast::tasks::FeedPreview::Tile>& tiles() const { return m_tiles; }

    /// The post to open, owned by the page: a tile sets it.
    const std::optional<QUuid>& openPost() const { return m_openPost; }
    void setOpenPost(const std::optional<QUuid>& id);

    QWidget* header() const { return m_header; }
    QLabel* titleLabel() const { return m_title; }
    /// Hidden without tiles.
    QLabel* countLabel() const { return m_count; }
    /// Null while there are tiles.
    EmptyState* emptyState() const { return m_empty; }
    /// Null while there are none.
    PostGrid* grid() const { return m_grid; }

    /// Computes the tiles from the posts and the clock again.
    void refresh();
    /// Makes the tiles that lie in the visible part of the enclosing scroll
    /// area (all of the grid without one).
    void updateViewport();

signals:
    void openPostChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QDateTime now() const;
    void followScrollArea();
    void scheduleViewport();

    ContentPlanFacesPointer m_model;
    kelvast::tasks::BrandProfile m_brand;
    ExportPreviewSource m_source;
    Clock m_now;
    std::optional<QUuid> m_openPost;
    QList<kelvast::tasks::FeedPreview::Tile> m_tiles;
    bool m_built = false;
    QVBoxLayout* m_column;
    QWidget* m_header;
    QLabel* m_title;
    QLabel* m_count;
    EmptyState* m_empty = nullptr;
    PostGrid* m_grid = nullptr;
    // Held as plain widgets: the scroll area may be part-way through its
    // destruction when the grid last hears of it.
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_port;
    QPointer<QWidget> m_bars[2];
    bool m_viewportPending = false;
};

} // namespace quorvel
