#pragma once

// The two overview sections of an adventure's page: the cover mosaic (the
// best pictures as one large tile and a grid of smaller ones) and the days
// ("Tage"), one row per capture day with its date, a timeline, the day's
// counts and a strip of thumbnails.
//
// What both show (the adventure's shots, its days and its highlights) is
// derived once per state of the library store, the ratings and the workflow
// store by one `TripOverviewSource`, which the page's two sections share:
// in place for a small adventure, on the pool over copies of the stores'
// values for a large one, the answer applied only while it is still the
// current one. A section rebuilds at most once per turn of the event loop
// after any of what it reads changed; a new width only lays out again what
// was derived. The sections keep only their measured width, the hover flags
// and the days' expand flag.

#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/TileButtonStyle.h"

#include "Quorvel/ContentPlan/AdventureModel.h"

#include "core/Calendar.h"
#include "library/TripArrangement.h"
#include "library/TripCatalog.h"
#include "workflow/TripDays.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvel {

class AdventureModel;
class LinkButton;
class Thumbnail;

/// What the overview of an adventure is derived from: the adventure and
/// shared copies of the stores' values, taken on the GUI thread and read on
/// any thread.
struct TripOverviewSources {
    kelvast::Trip trip;
    QHash<QString, qint64> own;
    QHash<QString, qint64> sidecar;
    QHash<QString, qint64> camera;
    QSet<QString> cameraProtected;
    QHash<QString, float> aesthetics;
    /// The library's adventures and their arrangement (the chosen covers).
    QList<kelvast::Trip> trips;
    kelvast::TripArrangement arrangement;
    kelvast::Calendar calendar = kelvast::Calendar::system();

    static TripOverviewSources of(const kelvast::Trip& trip, const AdventureFaces& faces);
};

/// The adventure's shots, its days and the mosaic's highlights for each
/// count the mosaic asks for.
struct TripOverview {
    /// The counts the mosaic asks for (see `AdventureMosaic::wantedCount`).
    static constexpr std::array<qsizetype, 3> counts{3, 5, 7};

    QList<kelvast::TripDays::Shot> shots;
    QList<kelvast::TripDays::Day> days;
    std::array<QList<kelvast::TripDays::Shot>, counts.size()> highlightLists;

    /// The highlights for one of `counts` (empty for another count).
    QList<kelvast::TripDays::Shot> highlights(qsizetype count) const;
    /// Derives everything from the sources (on any thread).
    static TripOverview of(const TripOverviewSources& sources);
    bool operator==(const TripOverview&) const = default;
};

/// One shot per file of the adventure, photos first, then videos, each in
/// its own order: the capture date from the adventure's facts, video by the
/// extension, the effective rating as rank (0 without one, a reject stays
/// -1, a file protected in the camera counts four unless it has five) and
/// the aesthetic score.
QList<kelvast::TripDays::Shot> tripShots(const kelvast::Trip& trip, const AdventureFaces& faces);
QList<kelvast::TripDays::Shot> tripShots(const TripOverviewSources& sources);
/// The mosaic's shots, the large one first: the highlights with the cover
/// the user chose (when it is not the adventure's own) and the own cover as
/// fallback.
QList<kelvast::TripDays::Shot> mosaicHighlights(const kelvast::Trip& trip, qsizetype count,
                                                const AdventureFaces& faces);
/// Opens the large viewer over the adventure's photos and videos at the
/// file; nothing when the file is not one of them.
void openViewer(const QString& path, const kelvast::Trip& trip, const AdventureFaces& faces);

/// The overview of one adventure as the stores hold it now, shared by the
/// mosaic and the days. It is derived when first asked after a change: in
/// place for an adventure of at most `inlineFiles` files, else on the pool
/// over `TripOverviewSources` taken on the GUI thread, the newest state
/// winning; until that answer is back the overview of the last answer
/// stays (none before the first).
class TripOverviewSource : public QObject {
    Q_OBJECT
public:
    /// The largest adventure derived on the GUI thread (within a frame).
    static constexpr qsizetype inlineFiles = 2'000;

    TripOverviewSource(const AdventureFaces& faces, const kelvast::Trip& trip, QObject* parent = nullptr);
    ~TripOverviewSource() override;

    AdventureModel* model() const { return m_faces.adventure; }
    WorkflowReadingsModel* workflow() const { return m_faces.workflow; }
    const AdventureFaces& faces() const { return m_faces; }
    const kelvast::Trip& trip() const { return m_trip; }
    void setTrip(const kelvast::Trip& trip);

    /// The overview to show: the current one (derived now when it is small),
    /// else the last one that came back (null before the first), and then a
    /// derivation of the current state runs on the pool.
    const TripOverview* overview();
    /// Whether `overview()` answers the current state without deriving.
    bool isCurrent() const { return m_current; }
    /// How many derivations were started (in place or on the pool).
    int derivations() const { return m_derivations; }

signals:
    /// What the overview is derived from changed, or a derivation came back.
    void changed();

private:
    void markChanged();
    void derive();

    AdventureFaces m_faces;
    kelvast::Trip m_trip;
    std::optional<TripOverview> m_overview;
    bool m_current = false;
    int m_request = 0;
    int m_derivations = 0;
    QFuture<TripOverview> m_working;
    /// A derivation on the pool whose answer has not come back yet.
    bool m_awaiting = false;
};

/// Switches the adventure's page to a step (the page owns the step).
using StageSwitch = std::function<void(int index, const kelvast::Trip& trip)>;

/// The heading of a section: title, an optional count and a trailing widget.
class AdventureSectionHeader : public QWidget {
    Q_OBJECT
public:
    AdventureSectionHeader(const QString& title, std::optional<qint64> count, QWidget* trailing = nullptr,
                           QWidget* parent = nullptr);
    QString countText() const;
    /// A new count fades over from the old one (at once under reduce motion).
    void setCount(std::optional<qint64> count);

private:
    QLabel* m_count = nullptr;
    std::optional<qint64> m_shown;
};

/// One picture of the mosaic: a tile that opens the viewer at it, grows a
/// little while hovered and offers "Als Titelbild" in its context menu.
class MosaicTile : public TileButton {
    Q_OBJECT
public:
    MosaicTile(const AdventureFaces& faces, const kelvast::Trip& trip, const kelvast::TripDays::Shot& shot,
               const QString& file, double thumbnailSide, QWidget* parent = nullptr);
    const kelvast::TripDays::Shot& shot() const { return m_shot; }
    double thumbnailSide() const { return m_side; }
    /// The scale the picture is drawn at (1.03 while hovered).
    double pictureScale() const;
    /// Makes the tile's picture the adventure's cover.
    void makeCover();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void setHovering(bool hovering);
    AdventureFaces m_faces;
    AdventureModel* m_model;
    kelvast::Trip m_trip;
    kelvast::TripDays::Shot m_shot;
    double m_side;
    bool m_hovering = false;
    class MosaicFace* m_face = nullptr;
    QVariantAnimation m_scale;
};

class AdventureMosaic : public QWidget {
    Q_OBJECT
public:
    static constexpr double maximumWidth = 1440;

    AdventureMosaic(const AdventureFaces& faces, const kelvast::Trip& trip, QWidget* parent = nullptr);
    /// Shows the overview of `source`, shared with other sections.
    explicit AdventureMosaic(TripOverviewSource* source, QWidget* parent = nullptr);

    /// 3 below 560, 7 above 1150, else 5 (also before the first measurement).
    static qsizetype wantedCount(double width);
    /// min(420, max(190, width / 3.4)).
    static double rowHeight(double width);
    /// The fixed width of the large tile for n tiles, none when it shares the row.
    static std::optional<double> firstTileWidth(double width, qsizetype tiles);
    /// The side asked of the thumbnail cache for the tile at `index` of `tiles`.
    static double thumbnailSide(qsizetype index, qsizetype tiles, double width);
    /// How many of `highlights` the arrangement shows (4 shows 3, 6 shows 5).
    static qsizetype shownTiles(qsizetype highlights);

    double measuredWidth() const { return m_width; }
    QList<MosaicTile*> tiles() const { return m_tiles; }
    /// Rebuilds now (otherwise once per event-loop turn after a change).
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRebuild();
    void placeTiles();
    TripOverviewSource* m_source;
    AdventureModel* m_model;
    double m_width = 0;
    bool m_scheduled = false;
    /// The room is kept for the first overview, still being derived.
    bool m_awaiting = false;
    QList<kelvast::TripDays::Shot> m_shown;
    QList<MosaicTile*> m_tiles;
    QHBoxLayout* m_row = nullptr;
};

/// The date of a day: weekday, day of the month and month, or "Ohne",
/// "–", "Datum" for the undated day.
class DateBadge : public QWidget {
    Q_OBJECT
public:
    explicit DateBadge(const std::optional<QDateTime>& date, QWidget* parent = nullptr);
    /// The three lines as shown.
    QStringList lines() const;

private:
    QList<QLabel*> m_lines;
};

/// One day: a tile that shows the day in the select stage (or the viewer at
/// its first shot when the profile has no select stage). Its strip of
/// thumbnails is made the first time the row is painted, so rows further
/// down load nothing until they scroll into view.
class DayRow : public TileButton {
    Q_OBJECT
public:
    DayRow(const AdventureFaces& faces, const kelvast::Trip& trip, const kelvast::TripDays::Day& day, int thumbnails,
           QSize thumb, bool isFirst, bool isLast, StageSwitch showStage, QWidget* parent = nullptr);

    /// "3 Fotos · 1 Video", "1 Foto", …; empty without shots.
    static QString countsText(const kelvast::TripDays::Day& day);
    /// The index of the select stage among the profile's stages, none when
    /// the profile has no select stage.
    static std::optional<int> selectStageIndex(const AdventureFaces& faces);
    static bool opensSelectStage(const AdventureFaces& faces) { return selectStageIndex(faces).has_value(); }
    /// The click: the day in the select stage, or the viewer at its first shot.
    static void open(const AdventureFaces& faces, const kelvast::Trip& trip, const kelvast::TripDays::Day& day,
                     const StageSwitch& showStage);
    void open();

    const kelvast::TripDays::Day& day() const { return m_day; }
    /// Whether the strip was made (the row was painted once).
    bool hasStrip() const { return m_strip != nullptr; }
    /// The thumbnails of the strip and the "+N" text ("" without one).
    QList<Thumbnail*> stripThumbnails() const;
    QString moreText() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void makeStrip();
    void setHovering(bool hovering);
    AdventureFaces m_faces;
    AdventureModel* m_model;
    kelvast::Trip m_trip;
    kelvast::TripDays::Day m_day;
    int m_thumbnails;
    QSize m_thumb;
    bool m_first;
    bool m_last;
    StageSwitch m_showStage;
    bool m_hovering = false;
    bool m_stripAsked = false;
    QWidget* m_strip = nullptr;
    QVBoxLayout* m_details = nullptr;
    class DayTimeline* m_timeline = nullptr;
    class MoreTile* m_more = nullptr;
};

class AdventureDaysSection : public QWidget {
    Q_OBJECT
public:
    AdventureDaysSection(const AdventureFaces& faces, const kelvast::Trip& trip, StageSwitch showStage,
                         QWidget* parent = nullptr);
    /// Shows the overview of `source`, shared with other sections.
    AdventureDaysSection(TripOverviewSource* source, StageSwitch showStage, QWidget* parent = nullptr);

    /// The strip length for the measured width: at least 1, at most 14.
    static int thumbnailsPerRow(double width);
    /// 96 × 64 above 1150, else 72 × 48.
    static QSize thumbSize(double width);

    /// Keeps the section hidden (while the select stage shows).
    void setHiddenByStage(bool hidden);
    bool showsAll() const { return m_showsAll; }
    void setShowsAll(bool showsAll);
    QList<DayRow*> rows() const { return m_rows; }
    AdventureSectionHeader* header() const { return m_header; }
    /// The "Alle … Tage zeigen" / "Weniger zeigen" link, null below 8 days.
    LinkButton* toggle() const { return m_toggle; }
    double measuredWidth() const { return m_width; }
    void rebuild();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRebuild();
    TripOverviewSource* m_source;
    AdventureModel* m_model;
    StageSwitch m_showStage;
    bool m_showsAll = false;
    bool m_hiddenByStage = false;
    double m_width = 0;
    bool m_scheduled = false;
    AdventureSectionHeader* m_header = nullptr;
    QWidget* m_rowBox = nullptr;
    QList<DayRow*> m_rows;
    LinkButton* m_toggle = nullptr;
    QWidget* m_toggleRow = nullptr;
    /// What the rows were built from, so an equal rebuild keeps them.
    QList<QStringList> m_builtDays;
    int m_builtThumbnails = -1;
    bool m_builtSelects = false;
    std::optional<QString> m_builtFolder;
};

} // namespace quorvel
