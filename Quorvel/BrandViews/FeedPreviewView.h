#pragma once

// The feed tab of the brands sheet: a brand's profile grid on one of its
// platforms, as it looks with the posts already online and the planned ones,
// newest first. It only previews; nothing is posted from here. Clicking a
// tile opens its assignment; dragging one planned tile onto another asks
// whether the two swap their post dates, which the brand service then does.
//
// The grid makes a tile widget only when its row comes into view, so a brand
// with thousands of posts opens as fast as one with a dozen.

#include "Quorvel/BrandService/BrandsModel.h"
#include "Quorvel/Components/AspectRatio.h"
#include "Quorvel/Components/TileGrid.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/ExportWatch/PostExportsModel.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "tasks/Brand.h"
#include "tasks/Briefing.h"
#include "tasks/FeedPreview.h"
#include "tasks/Platform.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;

class QMimeData;
class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;

namespace quorvel {

class EmptyState;
class FadeShiftEffect;
class FocusRing;
class ImageBadge;
class QuickChip;
class Thumbnail;

/// A file's square thumbnail drawn through a stored crop, so that the crop's
/// rectangle fills the widget; the rest is cut off at the widget's edge.
class CroppedThumbnail : public QWidget {
    Q_OBJECT
public:
    CroppedThumbnail(const QString& path, std::optional<kelvast::tasks::BriefingCrop> crop, QWidget* parent = nullptr);
    const QString& path() const { return m_path; }
    const std::optional<kelvast::tasks::BriefingCrop>& crop() const { return m_crop; }
    Thumbnail* thumbnail() const { return m_thumbnail; }

    /// Where the thumbnail lies in a container of `size`: the whole container
    /// without a crop; with one, scaled by 1 ÷ max(0.01, w) and
    /// 1 ÷ max(0.01, h) and moved so the crop's corner sits at the origin.
    static QRectF frame(const QSizeF& size, const std::optional<kelvast::tasks::BriefingCrop>& crop);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_path;
    std::optional<kelvast::tasks::BriefingCrop> m_crop;
    Thumbnail* m_thumbnail;
};

/// One tile of the feed grid: the post's picture, the accent border and,
/// under the pointer, the date badge of a planned post. It opens its
/// assignment when activated and can be dragged onto another tile.
class FeedTileView : public QAbstractButton, public PaintedElements {
    Q_OBJECT
public:
    enum class Picture { postCover, croppedThumbnail, placeholder };

    FeedTileView(LibraryReadingsModel* library, PostExportsModel* exports, kelvast::tasks::FeedPreview::Tile tile,
                 double ratio, std::function<void()> open, QWidget* parent = nullptr);
    const kelvast::tasks::FeedPreview::Tile& tile() const { return m_tile; }
    double ratio() const { return m_ratio; }
    Picture picture() const { return m_picture; }
    /// The widget showing the picture; null for the placeholder.
    QWidget* pictureWidget() const { return m_pictureWidget; }
    bool isHovering() const { return m_hovering; }
    ImageBadge* dateBadge() const { return m_badge; }

    /// " · geplant Mo., 3. März" or " · gepostet" after the title.
    static QString toolTipText(const kelvast::tasks::FeedPreview::Tile& tile);
    /// "geplant Mo., 3. März" or "gepostet".
    static QString accessibleValue(const kelvast::tasks::FeedPreview::Tile& tile);
    /// The payload of a drag: the assignment's UUID in upper case.
    static QString dragText(const QUuid& id);
    /// A tile of any grid is being dragged now.
    static bool isDragging();

    QList<PaintedElement> accessibleElements() const override { return {}; }
    void pressAccessibleElement(qsizetype) override {}
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValue() const override { return accessibleValue(m_tile); }

signals:
    /// Text was dropped on this tile; `accepted` tells whether it swaps.
    void dropped(const QMimeData* data, bool* accepted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setHovering(bool hovering);
    LibraryReadingsPointer m_library;
    PostExportsPointer m_exports;
    kelvast::tasks::FeedPreview::Tile m_tile;
    double m_ratio;
    std::function<void()> m_open;
    Picture m_picture = Picture::placeholder;
    QWidget* m_pictureWidget = nullptr;
    QWidget* m_border = nullptr;
    ImageBadge* m_badge = nullptr;
    /// The badge's opacity while it fades with the hover.
    FadeShiftEffect* m_badgeFade = nullptr;
    QVariantAnimation m_badgeMotion;
    FocusRing* m_ring = nullptr;
    bool m_hovering = false;
    QPoint m_pressAt;
};

/// The grid of tiles: the platform's column count, 3 between columns and
/// rows, every tile in the platform's ratio. Tiles are made as their rows
/// come into `setViewport`'s area.
class FeedGrid : public QWidget {
    Q_OBJECT
public:
    using Swap = std::function<void(const QUuid& dragged, const QUuid& target)>;
    static constexpr double gap = 3;
    static constexpr double minimumColumn = 10;

    FeedGrid(const ContentPlanFaces& faces, PostExportsModel* exports, QList<kelvast::tasks::FeedPreview::Tile> tiles,
             kelvast::tasks::Platform platform, Swap swap, QWidget* parent = nullptr);

    const QList<kelvast::tasks::FeedPreview::Tile>& tiles() const { return m_tiles; }
    kelvast::tasks::Platform platform() const { return m_platform; }
    int columns() const { return m_columns; }
    double ratio() const { return m_ratio; }
    /// The size of one tile at the grid's current width.
    QSizeF tileSize() const;
    QRect tileRect(int index) const;
    /// The tile widgets made so far (by index).
    const QHash<int, FeedTileView*>& madeTiles() const { return m_made; }
    FeedTileView* tileView(const QUuid& id) const;
    /// Makes the tiles whose rectangles meet `area` (grid coordinates).
    void setViewport(const QRect& area);

    /// The dragged assignment when a drop of `data` onto `target` swaps:
    /// the target is planned, text arrived, its first item reads as a UUID
    /// other than the target's, and a planned tile of this grid has it.
    std::optional<QUuid> acceptedDrop(const kelvast::tasks::FeedPreview::Tile& target, const QMimeData* data) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TileGrid geometry() const { return {m_columns, m_ratio, gap, minimumColumn}; }
    void make(int index);
    ContentPlanFacesPointer m_model;
    PostExportsPointer m_exports;
    QList<kelvast::tasks::FeedPreview::Tile> m_tiles;
    kelvast::tasks::Platform m_platform;
    Swap m_swap;
    int m_columns;
    double m_ratio;
    QRect m_viewport;
    QHash<int, FeedTileView*> m_made;
};

/// The feed tab: platform chips, counts, the grid or the empty state, the
/// footnote and the swap confirmation.
class FeedPreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumGridWidth = 440;

    FeedPreviewView(const ContentPlanFaces& faces, BrandsModel* brands, PostExportsModel* exports,
                    kelvast::tasks::BrandProfile brand, QWidget* parent = nullptr);

    /// The brand's platforms, or Instagram alone without any account.
    static QList<kelvast::tasks::Platform> chipPlatforms(const kelvast::tasks::BrandProfile& brand);
    /// "@handle", or the platform's label without an account there.
    static QString chipTitle(const kelvast::tasks::BrandProfile& brand, kelvast::tasks::Platform platform);
    /// "3 geplant · 9 gepostet"; empty without tiles.
    static QString countText(const QList<kelvast::tasks::FeedPreview::Tile>& tiles);
    /// The empty state's sentence for the brand on the platform.
    static QString emptyDetail(const kelvast::tasks::BrandProfile& brand, kelvast::tasks::Platform platform);

    const kelvast::tasks::BrandProfile& brand() const { return m_brand; }
    const std::optional<kelvast::tasks::Platform>& pickedPlatform() const { return m_platform; }
    void setPickedPlatform(std::optional<kelvast::tasks::Platform> platform);
    kelvast::tasks::Platform effectivePlatform() const;
    const QList<kelvast::tasks::FeedPreview::Tile>& tiles() const { return m_tiles; }
    const std::optional<std::pair<QUuid, QUuid>>& pendingSwap() const { return m_pendingSwap; }

    const QList<QuickChip*>& chips() const { return m_chips; }
    QLabel* countLabel() const { return m_count; }
    EmptyState* emptyState() const { return m_empty; }
    FeedGrid* grid() const { return m_grid; }
    QLabel* footnote() const { return m_footnote; }
    /// The open swap confirmation; null while none is pending.
    QMessageBox* confirmation() const { return m_confirmation; }

    /// Stores the pair and opens the confirmation.
    void requestSwap(const QUuid& dragged, const QUuid& target);
    /// The confirmation's title for the pending pair: the swap sentence,
    /// empty when either post is gone.
    QString confirmationTitle() const;
    /// "Tauschen": hands the pending pair to the brand service.
    void confirmSwap();
    /// "Abbrechen" or any other dismissal.
    void cancelSwap();

    /// Builds chips, counts and the grid again from the model.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildChips();
    void updateViewport();
    ContentPlanFacesPointer m_model;
    BrandsPointer m_brands;
    PostExportsPointer m_exports;
    kelvast::tasks::BrandProfile m_brand;
    std::optional<kelvast::tasks::Platform> m_platform;
    std::optional<std::pair<QUuid, QUuid>> m_pendingSwap;
    QList<kelvast::tasks::FeedPreview::Tile> m_tiles;
    QHBoxLayout* m_chipRow;
    QList<QuickChip*> m_chips;
    QLabel* m_count;
    QVBoxLayout* m_body;
    QScrollArea* m_scroll;
    EmptyState* m_empty = nullptr;
    FeedGrid* m_grid = nullptr;
    QLabel* m_footnote;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace quorvel
