#pragma once

// The reject suggestions of one adventure: the photos the reject service
// currently suggests (lens cap, wrong exposure, emptiness, blur, shake,
// misfire) as a grid of tiles, each with the photo, its reasons and its file
// name, and the progress of a running analysis. A tile offers two decisions,
// both undoable through the model: "Ausschuss" sets the reject rating and
// "Behalten" only hides the suggestion. Nothing is ever deleted.
//
// The section keeps no list of its own: each refresh asks the service for
// the adventure's suggestions under the current ratings, so a decided photo
// leaves the grid and an undone decision brings it back. The grid is one
// list view whose delegate (`RejectTile`) paints the tiles; keyboard focus
// lies on the list, and its current tile is the focused one.

#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/MediaGrid/GridZoomViews.h"
#include "Quorvel/RejectService/RejectSuggestionsModel.h"
#include "library/TripCatalog.h"
#include "workflow/RejectRules.h"

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quorvel {

class ProgressTrack;
class SecondaryButton;
class SectionHeader;

/// The look of the two tile actions: a capsule 26 high (and 26 wide when
/// round) with its label in 12 semibold, dark when prominent, light
/// otherwise; shrinks to 0.96 while pressed (the list springs the scale).
struct TileActionStyle {
    bool prominent = false;
    bool round = false;

    static constexpr double height = 26;
    static constexpr double padding = 10;
    static constexpr double pressedScale = 0.96;

    static QFont font();
    QColor labelColour() const;
    QColor fill() const;
    /// The capsule's size for `text` (round: 26 × 26 whatever the text).
    QSizeF size(const QString& text) const;
    /// Paints the capsule in `rect` scaled by `scale` about its centre, with
    /// `text`, or with `symbol` (11 bold) when it is not empty.
    void paint(QPainter& painter, const QRectF& rect, const QString& text, const QString& symbol,
               double scale = 1) const;
};

/// Paints one suggestion: the photo in a 3:2 box with rounded corners, the
/// action bar over its bottom edge while the tile is hovered or focused,
/// the hover outline and the focus ring, then the reasons and the file name
/// (shortened in the middle) below.
class RejectTile : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Role { pathRole = Qt::UserRole + 1, labelRole, urlRole };
    /// Where the parts of a tile lie in the cell `cell` of the grid.
    struct Parts {
        QRectF tile;
        QRectF picture;
        QRectF rejectButton;
        QRectF keepButton;
        QRectF caption;
    };
    enum class Button { none, reject, keep };
    /// How a tile is drawn while the grid rearranges: moved by `offset`
    /// from its cell, scaled about its centre and faded.
    struct Look {
        QPointF offset;
        double scale = 1;
        double opacity = 1;
        bool operator==(const Look&) const = default;
    };
    /// What one tile shows: the photo's file, the reasons, the file name.
    struct Face {
        QString url;
        QString label;
        QString name;
    };

    static constexpr double minimumWidth = 170;
    static constexpr double columnSpacing = 12;
    static constexpr double rowSpacing = 16;
    static constexpr double aspectRatio = 1.5;
    static constexpr double cornerRadius = 8;
    static constexpr double captionHeight = 16;
    static constexpr int thumbnailSide = 220;

    static Parts parts(const QRectF& cell);
    /// The height of a cell whose tile is `tileWidth` wide.
    static double cellHeight(double tileWidth);
    /// The button under `point` of a tile whose action bar shows.
    static Button buttonAt(const Parts& parts, const QPointF& point);
    /// "IMG_0042.jpg, Unscharf".
    static QString accessibleLabel(const kelvast::RejectSuggestion& suggestion);
    static QString accessibleHint();
    static QString rejectHelp();
    static QString keepHelp();

    /// What the tiles ask of the view while painting.
    struct Host {
        std::function<bool(const QModelIndex&)> hovered;
        std::function<bool(const QModelIndex&)> focused;
        /// How far the action bar of `index` has faded in (0 … 1).
        std::function<double(const QModelIndex&)> barOpacity;
        /// The button drawn pressed (or springing back) and its scale.
        std::function<Button(const QModelIndex&)> pressed;
        std::function<double(const QModelIndex&)> pressScale;
        std::function<Look(const QModelIndex&)> look;
    };
    RejectTile(TilePictures* pictures, Host host, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    /// Paints a tile that is no longer in the list (one fading out) in `cell`.
    void paintFace(QPainter& painter, const QRectF& cell, const Face& face, const Look& look) const;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setCellSize(QSize size) { m_cell = size; }

private:
    struct State {
        bool hovered = false;
        bool focused = false;
        double bar = 0;
        Button pressed = Button::none;
        double pressScale = 1;
    };
    void paintTile(QPainter& painter, const QRectF& cell, const Face& face, const State& state, const Look& look) const;

    TilePictures* m_pictures;
    Host m_host;
    QSize m_cell{182, 160};
};

/// The suggestions shown, one row each, in the service's order.
class RejectSuggestionModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    /// Replaces the rows when they changed; `libraryFolder` makes the file
    /// addresses (the root "/" without a library).
    void setSuggestions(const QList<kelvast::RejectSuggestion>& suggestions, const QString& libraryFolder);
    const QList<kelvast::RejectSuggestion>& suggestions() const { return m_suggestions; }
    /// The photo's file: the library folder with the path appended.
    static QString fileURL(const QString& libraryFolder, const QString& path);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<kelvast::RejectSuggestion> m_suggestions;
    QString m_folder;
};

/// The grid of tiles: adaptive columns of at least 170, as high as its
/// rows (the page scrolls, not the grid); x, b and Return act on the
/// current tile while it has focus.
class RejectSuggestionList : public QListView {
    Q_OBJECT
public:
    /// What the tiles' actions call, with the suggestion's path.
    struct Actions {
        std::function<void(const QString&)> reject;
        std::function<void(const QString&)> keep;
        std::function<void(const QString&)> open;
    };
    RejectSuggestionList(Actions actions, QWidget* parent = nullptr);
    ~RejectSuggestionList() override;
    RejectSuggestionModel& suggestions() const { return *m_model; }
    const Actions& actions() const { return m_actions; }
    TilePictures& pictures() const { return *m_pictures; }
    /// The columns at the current width and a cell's size.
    int columns() const { return m_columns; }
    QSize cellSize() const { return m_cell; }
    /// The tile with keyboard focus; invalid without focus.
    QModelIndex focusedTile() const;
    QModelIndex hoveredTile() const { return m_hovered; }
    /// Whether the action bar of the tile shows (hovered or focused).
    bool showsActions(const QModelIndex& index) const;
    /// The parts of row `row` in the viewport's coordinates.
    RejectTile::Parts tileParts(int row) const;
    /// The path of row `row`, or an empty text.
    QString pathAt(int row) const;

    /// The scale tiles enter from and leave to.
    static constexpr double enteringScale = 0.96;
    /// How row `row` is drawn now: after a change of the suggestions the
    /// tiles that stayed spring from where they stood to their new cells,
    /// new ones grow from 0.96 while fading in, and the ones that left
    /// shrink to 0.96 while fading out (all with the standard spring).
    /// Under reduce motion tiles only fade, and nothing moves.
    RejectTile::Look look(int row) const;
    /// The paths of the tiles that left and are still fading out.
    QStringList leavingPaths() const;
    /// The look of the leaving tile of `path` (opacity 0 when there is none).
    RejectTile::Look leavingLook(const QString& path) const;
    bool isRearranging() const;
    /// The scale of the pressed tile action (1 at rest).
    double pressScale() const { return m_pressScale; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void layOut();
    void setHovered(const QModelIndex& index);
    /// Fades in the action bar of the tile that is now hovered or focused.
    void followActiveTile();
    /// Notes where every tile stands before the suggestions change, and
    /// starts the tiles' motion to where they stand after it.
    void noteTilesBefore();
    void rearrange();
    void pressTo(double scale);

    /// A tile in motion: its offset at the start and the opacity it started at.
    struct TileMotion {
        QPointF offset;
        double appearFrom = 1;
    };
    /// A tile that left the list, drawn where it stood while it fades out.
    struct Leaving {
        QRectF cell;
        double appearFrom = 1;
        RejectTile::Face face;
    };
    RejectTile::Look lookOf(const TileMotion& motion) const;
    double leavingAppear(const Leaving& leaving) const;

    Actions m_actions;
    /// Children of the list, so they outlive the view's own teardown.
    RejectSuggestionModel* m_model;
    TilePictures* m_pictures;
    RejectTile* m_tile;
    QMetaObject::Connection m_forgetElements;
    int m_columns = 1;
    QSize m_cell{182, 160};
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_active;
    double m_barOpacity = 0;
    QVariantAnimation m_bar;
    QPersistentModelIndex m_pressedIndex;
    RejectTile::Button m_pressed = RejectTile::Button::none;
    /// The button drawn pressed: it stays so while its scale springs back.
    QPersistentModelIndex m_pressShownIndex;
    RejectTile::Button m_pressShown = RejectTile::Button::none;
    double m_pressScale = 1;
    QVariantAnimation m_press;

    /// By path: where each tile stood (in the viewport), its opacity and
    /// face, taken just before the suggestions change.
    QHash<QString, Leaving> m_before;
    QHash<QString, TileMotion> m_motions;
    QHash<QString, Leaving> m_leaving;
    /// How far the rearranging has come (0 → 1; the spring overshoots a little).
    double m_rearranged = 1;
    bool m_reducedRearrange = false;
    QVariantAnimation m_rearrange;
};

class RejectStackSection : public QWidget {
    Q_OBJECT
public:
    RejectStackSection(AdventureModel* model, LibraryReadingsModel* library, LibraryItemsModel* items,
                       AdventureWindowModel* window, RejectSuggestionsModel* rejects, kelvast::Trip trip,
                       QWidget* parent = nullptr);
    void setTrip(const kelvast::Trip& trip);
    const kelvast::Trip& trip() const { return m_trip; }

    /// "Sieht nach …, gelöscht wird nichts." and, while an analysis runs,
    /// " Prüfe gerade <handled> von <total> Fotos.".
    static QString detailText(const std::optional<RejectSuggestionsModel::Progress>& progress);
    /// handled ÷ total, or handled ÷ 1 for a total below 2.
    static double progressFraction(const RejectSuggestionsModel::Progress& progress);
    /// "Alle <n> als Ausschuss".
    static QString rejectAllTitle(qsizetype count);

    /// The suggestions shown now, in order.
    const QList<kelvast::RejectSuggestion>& shown() const;
    /// Whether the section shows anything (suggestions or a running analysis).
    bool isShowing() const { return !isHidden(); }

    SectionHeader* header() const { return m_header; }
    /// "1 Vorschlag"; shown only for exactly one suggestion.
    QLabel* countLabel() const { return m_count; }
    /// "Alle n als Ausschuss"; shown only for two or more.
    SecondaryButton* rejectAllButton() const { return m_rejectAll; }
    ProgressTrack* progressTrack() const { return m_progress; }
    RejectSuggestionList* grid() const { return m_grid; }
    /// The progress row's opacity: it fades in and out over 0.2 s (ease in
    /// and out), and is hidden once faded out.
    double progressOpacity() const;
    /// Starts the analysis of the adventure's photos, once in the section's
    /// life (the page calls it when it first shows the section).
    void startAnalysis();
    bool hasStartedAnalysis() const { return m_analysed; }

    /// The tiles' actions, for the photo at `path`.
    void reject(const QString& path);
    void keep(const QString& path);
    /// Opens the viewer on all suggestions shown, at the photo; false (and
    /// nothing happens) when it is no longer among the adventure's items.
    bool open(const QString& path);
    void rejectAll();

private:
    void refresh();
    void showProgress(bool shown);

    AdventurePointer m_model;
    LibraryReadingsPointer m_library;
    LibraryItemsPointer m_items;
    AdventureWindowPointer m_window;
    RejectSuggestionsPointer m_rejects;
    kelvast::Trip m_trip;
    SectionHeader* m_header = nullptr;
    QWidget* m_trailing = nullptr;
    QLabel* m_count = nullptr;
    SecondaryButton* m_rejectAll = nullptr;
    QWidget* m_progressRow = nullptr;
    ProgressTrack* m_progress = nullptr;
    bool m_progressShown = false;
    QVariantAnimation m_progressFade;
    RejectSuggestionList* m_grid = nullptr;
    bool m_analysed = false;
};

} // namespace quorvel
