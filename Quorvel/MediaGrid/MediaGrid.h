#pragma once

// The one grid of recordings in the window: the items day by day, each day
// under a header that stays pinned at the top while its tiles scroll by,
// with the selection kept in the model for the whole window. One painted
// widget, no widget per tile: it lays out the sections and tiles for its
// width and zoom, paints only what is exposed, asks for thumbnails only of
// the tiles on screen and follows the scroll bar of the scroll area the
// page puts it in. At the days zoom of a zoomable grid it shows the days
// overview instead.
//
// Clicks select (Ctrl toggles, Shift adds a range from the anchor), a double
// click opens the large viewer, dragging offers copies of the files, and
// screen readers see one element per tile with its rating actions.
//
// While it is shown, the grid watches the keys of the whole application
// (one filter on the application, see `LocalKeyMonitor`): the arrows walk
// the selection (Shift extends it), Ctrl+A selects everything, 1 to 5 rate,
// X rejects, 0 clears the rating, Return opens the large viewer, Space
// Quick Look and Escape empties the selection. It keeps out of the way of
// other windows, text fields, other lists, dialogs and the open viewer.
// A zoomable grid follows a touchpad or touch-screen pinch and keeps the
// user's place when the zoom changes; a right click on a tile opens its
// menu.

#include "Quorvel/LibraryStore/MediaGridModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/MediaGrid/GridZoomViews.h"
#include "Quorvel/MediaGrid/MediaGridActions.h"
#include "Quorvel/MediaGrid/MediaTile.h"
#include "core/Calendar.h"
#include "core/GridZoom.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractItemView;
class QAbstractScrollArea;
class QMenu;
class QModelIndex;

namespace quorvel {

class LocalKeyMonitor;
enum class EditorApp;

class MediaGrid : public QWidget {
    Q_OBJECT
public:
    /// One day group of the grid.
    struct Day {
        /// The start of the calendar day of the recordings' capture dates;
        /// the most distant past for the recordings without a date.
        QDateTime id;
        /// The day's recordings, in day order.
        QList<MediaItem> items;

        bool operator==(const Day&) const = default;
    };

    /// Groups `items` into days by the start of the day of their capture
    /// date in `calendar` (its time zone decides where a day begins); all
    /// undated items form one day of the most distant past. Days ascend, and
    /// within a day items ascend by date with undated ones first; both sorts
    /// are stable, so equal dates keep the order given. `newestFirst`
    /// reverses both orders after sorting.
    static QList<Day> days(const QList<MediaItem>& items, const kelvast::Calendar& calendar, bool newestFirst = false);

    /// Publishes the grid's selection to the model: with a selection in
    /// the window state's grid selection, the summary over `shown` (the grid's items
    /// in display order) and the page's two actions; without one, no summary.
    static void publishSelection(GridWindowModel& window, const MediaGridActions& actions,
                                 const QList<MediaItem>& shown);

    /// Brings the tile at `index` into view with the least scrolling that
    /// shows it whole, animated with the quick spring (the reduced motion
    /// curve under reduce motion), then forgets the request. Nothing scrolls
    /// when the tile is already visible or the index is not the view's.
    static void bringIntoView(QAbstractItemView& view, const QModelIndex& index, std::optional<QString>& request);

    /// "tag-" and the day's whole seconds since 1 January 2001 UTC,
    /// truncated toward zero (with a minus sign before 2001).
    static QString dayAnchorID(const QDateTime& day);
    /// "3 Fotos · 1 Video": the parts present, numbers in German digits.
    static QString dayCounts(const Day& day);
    /// The day's long title, "Freitag, 3. Oktober 2025", or "Ohne Datum".
    static QString longDayTitle(const QDateTime& day, const kelvast::Calendar& calendar);
    /// The short title, "Fr., 3. Okt.", or "Ohne Datum".
    static QString shortDayTitle(const QDateTime& day, const kelvast::Calendar& calendar);

    static constexpr double spacing = 4;
    static constexpr double adaptiveMinimum = 150;

    /// The outside programs the context menu hands recordings to; tests
    /// give fakes.
    struct Programs {
        /// The photo program as chosen now.
        std::function<EditorApp()> photoProgram;
        std::function<bool(EditorApp)> installed;
        std::function<void(EditorApp, const QList<QUrl>&)> open;
        /// Shows the files selected in the file manager.
        std::function<void(const QStringList& paths)> reveal;

        static Programs system();
    };

    /// Where a scroll puts its target in the visible part.
    enum class ScrollAnchor { top, center };
    /// What a zoom change scrolls to: a day (its anchor, `dayAnchorID`) or
    /// an item (its id).
    struct ScrollTarget {
        QString id;
        bool isDay = false;
        ScrollAnchor anchor = ScrollAnchor::center;

        bool operator==(const ScrollTarget&) const = default;
    };

    /// `items` in day sections (newest first when asked), `actions` lent by
    /// the page; a zoomable grid follows the model's grid zoom, counts in
    /// the window state's zoomable grids and records what is on screen.
    MediaGrid(const MediaGridFaces& model, const QList<MediaItem>& items, bool newestFirst, MediaGridActions actions,
              bool zoomable, QWidget* parent = nullptr);
    ~MediaGrid() override;

    /// A new item list (compared by value): the sections anew, and the
    /// selection published again.
    void setItems(const QList<MediaItem>& items);
    const QList<Day>& dayList() const { return m_days; }
    /// All items in display order.
    const QList<MediaItem>& ordered() const { return m_ordered; }
    bool isZoomable() const { return m_zoomable; }
    const MediaGridActions& actions() const { return m_actions; }
    /// The window's unstored state the grid shares, while the model lives.
    GridWindowModel* gridWindow() const;

    /// The items of `ordered` whose id is selected, in grid order.
    QList<MediaItem> selectedItems() const;
    /// Opens the large viewer on `item` in `list` (all items when none);
    /// nothing when the item is not in it.
    void openViewer(const MediaItem& item, const std::optional<QList<MediaItem>>& list = std::nullopt);
    /// A click with the modifiers held: Ctrl toggles, Shift adds the range
    /// from the anchor, else the item alone (or nothing, when it was alone).
    void select(const MediaItem& item, Qt::KeyboardModifiers modifiers);
    /// The selection summary and the page's actions to the model.
    void publishSelection();

    /// The zoom the grid follows: the model's for a zoomable grid.
    kelvast::GridZoom zoom() const;
    /// Many small tiles: a zoomable grid at a compact step.
    bool isCompact() const;
    /// The days overview is shown in place of the sections.
    bool showsDays() const;
    /// The number of tile columns at the current width.
    int columns() const;
    /// The pixel side tiles request: 110, 220, 360 or 540.
    int thumbnailSide() const;
    /// The title of a day as the grid shows it now.
    QString dayTitle(const Day& day) const;

    const std::optional<QString>& anchor() const { return m_anchor; }
    void setAnchor(const std::optional<QString>& anchor) { m_anchor = anchor; }
    /// The file Quick Look shows; none closes it.
    const std::optional<QString>& preview() const { return m_preview; }
    void setPreview(const std::optional<QString>& file);
    /// The files Quick Look steps through: the selected items', or all.
    QStringList previewList() const;
    GridVisibility& visibility() { return m_visibility; }
    TilePictures& pictures() { return *m_pictures; }
    /// The pinch's base (1 at rest), for `applyPinch`/`resetPinch`.
    double pinchBase = 1;
    /// The day picked in the days overview, to scroll to.
    std::optional<QDateTime> pendingDay;
    /// An item to bring into view.
    std::optional<QString> scrollTarget;

    /// The days overview's action: remembers the day and zooms to the
    /// standard step.
    void pickDay(const QDateTime& day);
    /// Where day `index`'s section begins (its anchor), in the grid.
    double sectionTop(qsizetype index) const;
    /// The section of the day with `anchor` (`dayAnchorID`), or -1.
    qsizetype sectionOfAnchor(const QString& anchor) const;
    /// The tile of item `index` (of `ordered`), in the grid.
    QRectF tileRect(qsizetype index) const;
    /// The item under `point`, or -1.
    qsizetype tileAt(const QPointF& point) const;
    /// The header of day `index` where the section puts it.
    QRectF headerRect(qsizetype index) const;
    /// The day whose header is pinned at the top of the visible part, and
    /// where it is drawn; -1 and empty when none.
    qsizetype pinnedDay() const;
    QRectF pinnedHeaderRect() const;
    double headerHeight() const;
    /// The items at least `fraction` on screen.
    QList<qsizetype> visibleTiles(double fraction) const;
    GridDaysOverview* daysOverview() const { return m_overview; }
    /// The scroll area the grid follows; none when it is not in one.
    QAbstractScrollArea* scrollArea() const;
    qsizetype hoveredTile() const { return m_hovered; }
    /// The state tile `index` paints (hover included).
    MediaTileState tileState(qsizetype index) const;
    /// The rating of an item as the tile shows it.
    std::optional<qint64> rating(const MediaItem& item) const;
    bool isProtected(const MediaItem& item) const;
    /// Starts the drag of `index`: the selection when it is selected, else
    /// the item alone; copying only.
    QMimeData* dragData(qsizetype index) const;

    /// Takes a key press bound for `receiver` (the focus widget, or the
    /// window without one) and does what it does; false when the grid does
    /// not use it, which then passes on unchanged.
    bool handleKey(QKeyEvent* event, QWidget* receiver);
    /// Whether the grid would use the key, without doing anything.
    bool wouldHandleKey(QKeyEvent* event, QWidget* receiver);
    /// The application-wide key filter is installed (from show to hide).
    bool isWatchingKeys() const;
    /// Moves the selection one step in `direction` (extending it with
    /// `extending`) and makes the reached item the anchor and the scroll
    /// target; false when there is nowhere to go.
    bool move(kelvast::GridDirection direction, bool extending);
    /// Keeps the user's place across a zoom change from `from` to `to`, by
    /// what `visibility` says was on screen before it; the scroll itself
    /// waits for the new layout.
    void restoreScroll(const kelvast::GridZoom& from, const kelvast::GridZoom& to);
    /// Scrolls `target` to its anchor point at once (no animation); false
    /// when it is not in the grid or the grid is in no scroll area.
    bool scrollTo(const ScrollTarget& target);
    /// Brings `scrollTarget` into view with the least scrolling, animated
    /// with the quick spring, and forgets it.
    void bringTargetIntoView();

    /// A pinch's magnification since its start (1 at rest): zooms by whole
    /// factors of 1.3 since the last step. Only a zoomable grid follows it.
    void pinchChanged(double magnification);
    /// The pinch ended: the next one starts from 1.
    void pinchEnded();

    /// The recordings a context menu on `clicked` acts on: the selection in
    /// grid order when the tile is selected, else the tile alone.
    QList<MediaItem> menuItems(const MediaItem& clicked) const;
    /// The context menu of a tile, made now (caller owns it).
    QMenu* menu(const MediaItem& clicked, QWidget* parent = nullptr);
    void setPrograms(Programs programs);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    /// The sections were laid out anew (width, zoom or items).
    void laidOut();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Section {
        double top = 0;
        double header = 0;
        double bottom = 0;
        qsizetype first = 0;
        qsizetype count = 0;
        int columns = 1;
        double tileWidth = 0;
        double tileHeight = 0;
    };
    struct TileMotion {
        std::shared_ptr<QVariantAnimation> selection;
        std::shared_ptr<QVariantAnimation> bounce;
    };

    void rebuild(const QList<MediaItem>& items);
    void relayout();
    void layoutFor(double width, QList<Section>& sections, double& height) const;
    /// The items whose tiles meet `area`, in grid order.
    QList<qsizetype> tilesMeeting(const QRectF& area) const;
    void followScrollArea();
    void zoomChanged();
    void selectionChanged();
    void recordVisibility();
    void startSelectionMotion(const QString& id);
    void startBounce(const QString& id);
    MediaTileMotion motionOf(const QString& id) const;
    void setHovered(qsizetype index);
    void syncOverview();
    /// `scrollTo` once the page has taken the new layout, checked again
    /// up to `attempts` times while the page still moves the grid.
    void scrollLater(const ScrollTarget& target, int attempts);
    void setSelection(const QSet<QString>& selection);
    /// What the key does, or nothing when the grid does not use it.
    std::function<void()> keyAction(QKeyEvent* event, QWidget* receiver);
    /// The move of an arrow key: the selection, anchor and target it leads
    /// to, or none when there is nowhere to go.
    struct Move {
        QSet<QString> selection;
        QString target;
    };
    std::optional<Move> plannedMove(kelvast::GridDirection direction, bool extending) const;
    void apply(const Move& move);
    /// The items' counts per day, in display order.
    QList<qint64> sectionCounts() const;
    /// The day (index) that item `index` of `ordered` belongs to.
    qsizetype dayOfItem(qsizetype index) const;
    void addEditorEntries(QMenu& menu, const QList<MediaItem>& items);
    void addUsageMenu(QMenu& menu, const MediaItem& item);
    void addCollectionGroup(QMenu& menu, const QList<MediaItem>& items);
    bool handleGesture(QEvent* event);

    MediaGridFacesPointer m_model;
    kelvast::Calendar m_calendar;
    bool m_newestFirst;
    MediaGridActions m_actions;
    bool m_zoomable;
    QList<MediaItem> m_items;
    QList<Day> m_days;
    QList<MediaItem> m_ordered;
    QHash<QString, qsizetype> m_firstOf;
    QList<Section> m_sections;
    double m_height = 0;
    double m_laidOutWidth = -1;
    kelvast::GridZoom m_zoom;
    std::optional<QString> m_anchor;
    std::optional<QString> m_preview;
    GridVisibility m_visibility;
    TilePictures* m_pictures;
    GridDaysOverview* m_overview = nullptr;
    QPointer<QAbstractScrollArea> m_scrollArea;
    QMetaObject::Connection m_scrollConnection;
    qsizetype m_hovered = -1;
    double m_hoverFade = 1;
    QVariantAnimation m_hoverAnimation;
    QSet<QString> m_shownSelection;
    mutable QHash<QString, std::optional<qint64>> m_paintedRatings;
    QHash<QString, TileMotion> m_motion;
    /// Framed tile pictures by path, tile width, pixel ratio and side, in KiB.
    QCache<QString, QImage> m_framed{256 * 1024};
    qsizetype m_pressed = -1;
    QPointF m_pressPoint;
    bool m_dragged = false;
    bool m_counted = false;
    LocalKeyMonitor* m_keyMonitor;
    Programs m_programs;
    /// The product of a touchpad pinch's steps since its start.
    double m_nativePinch = 1;
};

} // namespace quorvel
