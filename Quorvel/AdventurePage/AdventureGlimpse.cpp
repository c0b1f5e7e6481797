#include "Quorvel/AdventurePage/AdventureGlimpse.h"

#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/AdventureModel.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"

#include "library/TripArrangement.h"
#include "workflow/RatingMerge.h"
#include "workflow/WorkflowStage.h"

#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/MediaKind.h"
#include "core/RunDetached.h"
#include "core/UsageMode.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::TripDays::Day;
using kelvast::TripDays::Shot;

// ---------------------------------------------------------------------------
// Shots, highlights, the viewer

TripOverviewSources TripOverviewSources::of(const kelvast::Trip& trip, const AdventureFaces& faces)
{
    AdventureModel& model = *faces.adventure;
    AdventureRatingSources ratings = model.ratingSources();
    TripOverviewSources sources;
    sources.trip = trip;
    sources.own = std::move(ratings.own);
    sources.sidecar = std::move(ratings.sidecar);
    sources.camera = std::move(ratings.camera);
    sources.cameraProtected = std::move(ratings.cameraProtected);
    if (faces.workflow)
        sources.aesthetics = faces.workflow->aesthetics();
    if (const LibraryReadingsModel* library = faces.library) {
        sources.trips = library->trips();
        sources.arrangement = library->arrangement();
    }
    return sources;
}

QList<Shot> tripShots(const TripOverviewSources& sources)
{
    const kelvast::Trip& trip = sources.trip;
    const auto value = [](const QHash<QString, qint64>& map, const QString& key) -> std::optional<qint64> {
        const auto found = map.constFind(key);
        return found == map.cend() ? std::nullopt : std::optional<qint64>(*found);
    };
    QList<Shot> shots;
    shots.reserve(trip.photos.size() + trip.videos.size());
    for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *files) {
            Shot shot;
            shot.path = file.path.string();
            if (const auto facts = trip.facts.constFind(file.path); facts != trip.facts.cend())
                shot.captured = facts->captured;
            const std::optional<QStringView> extension = file.path.fileExtensionView();
            shot.isVideo = extension && kelvast::mediakind::fromFileExtension(*extension) == kelvast::MediaKind::video;
            const std::optional<kelvast::RatingMerge::Effective> rating = kelvast::RatingMerge::effective(
                value(sources.own, shot.path), value(sources.sidecar, shot.path), value(sources.camera, shot.path));
            shot.rank =
                kelvast::RatingMerge::selectionRank(rating ? std::optional<qint64>(rating->value) : std::nullopt,
                                                    sources.cameraProtected.contains(shot.path));
            if (const auto score = sources.aesthetics.constFind(shot.path); score != sources.aesthetics.cend())
                shot.score = *score;
            shots.append(std::move(shot));
        }
    return shots;
}

QList<Shot> tripShots(const kelvast::Trip& trip, const AdventureFaces& faces)
{
    return tripShots(TripOverviewSources::of(trip, faces));
}

namespace detail_adventureglimpse {

/// The covers the highlights start from: the one the user chose (when it is
/// not the adventure's own) and the own cover as fallback.
struct Covers {
    std::optional<QString> chosen;
    std::optional<QString> fallback;
};

Covers coversOf(const TripOverviewSources& sources)
{
    const std::optional<kelvast::LibraryFile> own = sources.trip.cover();
    const std::optional<kelvast::LibraryFile> chosen = sources.arrangement.apply(sources.trips).cover(sources.trip);
    Covers covers;
    if (chosen && (!own || chosen->path != own->path))
        covers.chosen = chosen->path.string();
    if (own)
        covers.fallback = own->path.string();
    return covers;
}

} // namespace detail_adventureglimpse

QList<Shot> mosaicHighlights(const kelvast::Trip& trip, qsizetype count, const AdventureFaces& faces)
{
    const TripOverviewSources sources = TripOverviewSources::of(trip, faces);
    const detail_adventureglimpse::Covers covers = detail_adventureglimpse::coversOf(sources);
    return kelvast::TripDays::highlights(tripShots(sources), covers.chosen, covers.fallback, count, sources.calendar);
}

QList<Shot> TripOverview::highlights(qsizetype count) const
{
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] == count)
            return highlightLists[i];
    return {};
}

TripOverview TripOverview::of(const TripOverviewSources& sources)
{
    TripOverview overview;
    overview.shots = tripShots(sources);
    overview.days = kelvast::TripDays::days(overview.shots, sources.calendar);
    const detail_adventureglimpse::Covers covers = detail_adventureglimpse::coversOf(sources);
    for (std::size_t i = 0; i < counts.size(); ++i)
        overview.highlightLists[i] =
            kelvast::TripDays::highlights(overview.shots, covers.chosen, covers.fallback, counts[i], sources.calendar);
    return overview;
}

void openViewer(const QString& path, const kelvast::Trip& trip, const AdventureFaces& faces)
{
    if (!faces.adventure || !faces.window || !faces.items)
        return;
    QList<kelvast::RelativePath> paths;
    paths.reserve(trip.photos.size() + trip.videos.size());
    for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *files)
            paths.append(file.path);
    const QList<MediaItem> items = faces.items->mediaItems(paths, trip);
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].id() == path) {
            faces.window->setViewer(ViewerState{items, i});
            return;
        }
}

namespace detail_adventureglimpse {

/// Runs `apply` once on the next turn of the event loop, however often it
/// is asked before then.
void onceNextTurn(QObject* owner, bool& scheduled, std::function<void()> apply)
{
    if (scheduled)
        return;
    scheduled = true;
    QTimer::singleShot(0, owner, std::move(apply));
}

/// Calls `changed` whenever what the shot list and the thumbnails are made
/// of changes: the four rating sources, the aesthetic scores, the library
/// folder.
void followShotSources(QObject* owner, const AdventureFaces& faces, const std::function<void()>& changed)
{
    AdventureModel& model = *faces.adventure;
    model.connectRatingSourceChanges(owner, changed);
    if (faces.workflow)
        faces.workflow->connectAestheticsChanges(owner, changed);
    if (faces.library)
        faces.library->connectFolderChanges(owner, changed);
}

QStringList pathsOf(const QList<Shot>& shots)
{
    QStringList paths;
    paths.reserve(shots.size());
    for (const Shot& shot : shots)
        paths.append(shot.path);
    return paths;
}

/// What a day row shows: its day, its counts and the pictures of its strip.
QStringList rowFace(const Day& day, int thumbnails)
{
    QStringList face{day.id().toString(Qt::ISODate), QString::number(day.photoCount()),
                     QString::number(day.videoCount())};
    face += pathsOf(day.preview(thumbnails));
    return face;
}

/// The file inside the library folder.
QString fileIn(const QString& folder, const QString& path)
{
    return folder + QLatin1Char('/') + path;
}

/// Figures that stand alone (the header's count, the day of the month):
/// the figures face, whose digits have equal widths, as Qt 6.4 cannot
/// switch the text face's figures. Lines mixing words and figures keep the
/// text face.
QFont countFont(double size, Font::Weight weight)
{
    return Font::figures(size, weight);
}

} // namespace detail_adventureglimpse

using namespace detail_adventureglimpse;

// ---------------------------------------------------------------------------
// TripOverviewSource

TripOverviewSource::TripOverviewSource(const AdventureFaces& faces, const kelvast::Trip& trip, QObject* parent)
    : QObject(parent), m_faces(faces), m_trip(trip)
{
    if (m_faces.adventure) {
        const auto changed = [this] { markChanged(); };
        followShotSources(this, m_faces, changed);
        // The chosen cover.
        if (LibraryReadingsModel* library = m_faces.library) {
            library->connectTripsChanges(this, changed);
            library->connectArrangementChanges(this, changed);
        }
    }
}

TripOverviewSource::~TripOverviewSource()
{
    m_working.cancel();
}

void TripOverviewSource::setTrip(const kelvast::Trip& trip)
{
    if (trip == m_trip)
        return;
    m_trip = trip;
    markChanged();
}

void TripOverviewSource::markChanged()
{
    // A derivation still on the pool is of an older state: its answer is
    // dropped when it comes back.
    m_current = false;
    ++m_request;
    emit changed();
}

const TripOverview* TripOverviewSource::overview()
{
    if (!m_current)
        derive();
    return m_overview ? &*m_overview : nullptr;
}

void TripOverviewSource::derive()
{
    if (!m_faces.adventure) {
        m_overview = TripOverview();
        m_current = true;
        return;
    }
    if (m_trip.photos.size() + m_trip.videos.size() <= inlineFiles) {
        m_working.cancel();
        ++m_derivations;
        m_overview = TripOverview::of(TripOverviewSources::of(m_trip, m_faces));
        m_current = true;
        return;
    }
    // One derivation at a time: one whose answer has not been taken yet
    // (still running, or finished with its answer on the way) comes back
    // first, and the next starts then over the state as it is by then.
    if (m_awaiting)
        return;
    m_awaiting = true;
    ++m_derivations;
    const int request = m_request;
    m_working =
        kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                             [sources = TripOverviewSources::of(m_trip, m_faces)](const kelvast::DetachedStop& stop) {
                                 return stop.requested() ? TripOverview() : TripOverview::of(sources);
                             });
    kelvast::whenFinished(this, m_working, [this, request](const QFuture<TripOverview>& done) {
        m_awaiting = false;
        if (request == m_request && !done.isCanceled() && done.resultCount() > 0) {
            m_overview = done.result();
            m_current = true;
            emit changed();
            return;
        }
        // An answer for an older state (the adventure or the stores changed
        // meanwhile) is dropped; the current state is derived now.
        if (!m_current)
            derive();
    });
}

// ---------------------------------------------------------------------------
// AdventureSectionHeader

AdventureSectionHeader::AdventureSectionHeader(const QString& title, std::optional<qint64> count, QWidget* trailing,
                                               QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel* heading = makeLabel(title, kerned(Font::text(20, Font::Weight::semibold), -0.3), Palette::ink(), this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    heading->setAccessibleDescription(QStringLiteral("Überschrift"));
    row->addWidget(heading, 0, Qt::AlignBaseline);
    m_count = makeLabel(QString(), countFont(13, Font::Weight::medium), Palette::inkFaint(), this);
    m_count->setObjectName(QStringLiteral("sectionCount"));
    row->addWidget(m_count, 0, Qt::AlignBaseline);
    row->addSpacing(16);
    row->addStretch(1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    m_shown = count;
    m_count->setText(count ? kelvast::GermanFormat::number(*count) : QString());
    m_count->setVisible(count.has_value());
}

QString AdventureSectionHeader::countText() const
{
    return m_count->isVisible() ? m_count->text() : QString();
}

void AdventureSectionHeader::setCount(std::optional<qint64> count)
{
    if (count == m_shown)
        return;
    m_shown = count;
    m_count->setText(count ? kelvast::GermanFormat::number(*count) : QString());
    m_count->setVisible(count.has_value());
    if (!count || ReduceMotion::isOn())
        return;
    // A short cross-fade from the old figure.
    auto* fade = new QGraphicsOpacityEffect(m_count);
    m_count->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", fade);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(Motion::quick.durationMs());
    connect(animation, &QPropertyAnimation::finished, m_count,
            [label = m_count] { label->setGraphicsEffect(nullptr); });
    animation->start();
}

// ---------------------------------------------------------------------------
// MosaicTile

/// The picture of a tile: the thumbnail filling the tile, clipped to its
/// rounded shape and drawn at the hover scale.
class MosaicFace : public Thumbnail {
public:
    MosaicFace(const QString& file, double side, bool isVideo, QWidget* parent)
        : Thumbnail(file, side, thumbnailLoader(), parent), m_file(file), m_side(side), m_video(isVideo)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumSize(1, 1);
    }
    double scale() const { return m_scale; }
    void setScale(double scale)
    {
        if (scale == m_scale)
            return;
        m_scale = scale;
        update();
    }
    QSize sizeHint() const override { return {100, 100}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF area(rect());
        painter.setClipPath(roundedShape(area, 12));
        painter.save();
        painter.translate(area.center());
        painter.scale(m_scale, m_scale);
        painter.translate(-area.center());
        Thumbnail::paint(painter, area, image(), isMissing(), m_file, m_side);
        painter.restore();
        if (m_video) {
            const double box = PlayBadge::boxSide(PlayBadge::Size::regular);
            PlayBadge::paint(painter, QRectF(8, area.height() - 8 - box, box, box), PlayBadge::Size::regular);
        }
    }

private:
    QString m_file;
    double m_side;
    bool m_video;
    double m_scale = 1;
};

MosaicTile::MosaicTile(const AdventureFaces& faces, const kelvast::Trip& trip, const Shot& shot, const QString& file,
                       double thumbnailSide, QWidget* parent)
    : TileButton(12, parent), m_faces(faces), m_model(faces.adventure), m_trip(trip), m_shot(shot),
      m_side(thumbnailSide)
{
    setObjectName(QStringLiteral("mosaicTile"));
    setShowsFocusRing(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1, 1);
    const QString name =
        kelvast::RelativePath::make(shot.path) ? kelvast::RelativePath::make(shot.path)->name() : shot.path;
    setToolTip(name);
    setAccessibleName(name);
    setAccessibleDescription(QStringLiteral("Öffnet die Großansicht"));
    contentLayout()->setContentsMargins(0, 0, 0, 0);
    m_face = new MosaicFace(file, thumbnailSide, shot.isVideo, this);
    hideFromAccessibility(m_face);
    contentLayout()->addWidget(m_face);
    connect(&m_scale, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_face->setScale(value.toDouble()); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            openViewer(m_shot.path, m_trip, m_faces);
    });
}

double MosaicTile::pictureScale() const
{
    return m_face->scale();
}

void MosaicTile::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // Under reduce motion the picture keeps its size.
    Motion::run(m_scale, Motion::pick(Motion::quick), m_face->scale(),
                m_hovering && !ReduceMotion::isOn() ? 1.03 : 1.0);
}

void MosaicTile::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    TileButton::enterEvent(event);
}

void MosaicTile::leaveEvent(QEvent* event)
{
    setHovering(false);
    TileButton::leaveEvent(event);
}

void MosaicTile::makeCover()
{
    if (m_model && m_faces.arranging)
        m_faces.arranging->setCover(kelvast::RelativePath::make(m_shot.path), m_trip);
}

void MosaicTile::contextMenuEvent(QContextMenuEvent* event)
{
    // Without a parent and without waiting: the new cover rebuilds the
    // mosaic, and this tile with it.
    auto* menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* cover = menu->addAction(QStringLiteral("Als Titelbild"));
    connect(cover, &QAction::triggered, this, &MosaicTile::makeCover);
    menu->popup(event->globalPos());
}

// ---------------------------------------------------------------------------
// AdventureMosaic

AdventureMosaic::AdventureMosaic(const AdventureFaces& faces, const kelvast::Trip& trip, QWidget* parent)
    : AdventureMosaic(new TripOverviewSource(faces, trip), parent)
{
    m_source->setParent(this);
}

AdventureMosaic::AdventureMosaic(TripOverviewSource* source, QWidget* parent)
    : QWidget(parent), m_source(source), m_model(source->model())
{
    setObjectName(QStringLiteral("adventureMosaic"));
    setAccessibleName(QStringLiteral("Titelbilder"));
    setMaximumWidth(int(maximumWidth));
    // The large tile's width follows the width the mosaic is given (see
    // resizeEvent); the mosaic's own narrowest width must not follow the
    // tile, or every width it was once given would stay its minimum and
    // hold the page at that width.
    setMinimumWidth(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(4);
    // The overview follows the ratings, the scores, the library folder, the
    // adventures and their arrangement.
    connect(m_source, &TripOverviewSource::changed, this, [this] { scheduleRebuild(); });
    rebuild();
}

qsizetype AdventureMosaic::wantedCount(double width)
{
    if (width > 0 && width < 560)
        return 3;
    if (width > 1150)
        return 7;
    return 5;
}

double AdventureMosaic::rowHeight(double width)
{
    return std::min(420.0, std::max(190.0, width / 3.4));
}

std::optional<double> AdventureMosaic::firstTileWidth(double width, qsizetype tiles)
{
    if (width <= 0 || tiles < 5)
        return std::nullopt;
    return (width - 4) * (tiles == 7 ? 0.4 : 0.5);
}

double AdventureMosaic::thumbnailSide(qsizetype index, qsizetype tiles, double width)
{
    if (index == 0)
        return width > 1150 ? 1000 : 700;
    if (tiles == 2)
        return 700;
    return 360;
}

qsizetype AdventureMosaic::shownTiles(qsizetype highlights)
{
    if (highlights == 4 || highlights == 6)
        return highlights - 1;
    return std::min<qsizetype>(highlights, 7);
}

void AdventureMosaic::scheduleRebuild()
{
    onceNextTurn(this, m_scheduled, [this] { rebuild(); });
}

void AdventureMosaic::rebuild()
{
    m_scheduled = false;
    const LibraryReadingsModel* library = m_model ? m_source->faces().library : nullptr;
    const std::optional<QString> folder = library ? library->folder() : std::nullopt;
    const TripOverview* overview = folder ? m_source->overview() : nullptr;
    if (folder && !overview) {
        // The first overview of a large adventure is still being derived:
        // its room is kept, so the page does not move when it comes.
        m_awaiting = true;
        setVisible(true);
        setFixedHeight(int(std::round(rowHeight(m_width))));
        return;
    }
    m_awaiting = false;
    QList<Shot> shown;
    if (overview) {
        shown = overview->highlights(wantedCount(m_width));
        shown = shown.mid(0, shownTiles(shown.size()));
    }
    const bool sideChanged =
        !m_tiles.isEmpty() && m_tiles.first()->thumbnailSide() != thumbnailSide(0, shown.size(), m_width);
    // A rating change that leaves the same pictures in the same places
    // keeps the tiles.
    if (pathsOf(shown) != pathsOf(m_shown) || sideChanged) {
        m_shown = shown;
        // The tiles may be showing their own menu: they go on the next turn.
        for (MosaicTile* tile : std::as_const(m_tiles)) {
            tile->hide();
            tile->deleteLater();
        }
        m_tiles.clear();
        emptyLayout(m_row, HeldWidgets::kept);
        for (qsizetype i = 0; i < m_shown.size(); ++i)
            m_tiles.append(new MosaicTile(m_source->faces(), m_source->trip(), m_shown[i],
                                          fileIn(*folder, m_shown[i].path), thumbnailSide(i, m_shown.size(), m_width),
                                          this));
        placeTiles();
    }
    setVisible(!m_tiles.isEmpty());
    setFixedHeight(m_tiles.isEmpty() ? 0 : int(std::round(rowHeight(m_width))));
}

void AdventureMosaic::placeTiles()
{
    const qsizetype n = m_tiles.size();
    if (n == 0)
        return;
    m_row->addWidget(m_tiles[0], 1);
    const auto rowOf = [this](qsizetype from, qsizetype to) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        for (qsizetype i = from; i < to; ++i)
            row->addWidget(m_tiles[i], 1);
        return row;
    };
    if (n == 2) {
        m_row->addWidget(m_tiles[1], 1);
    } else if (n == 3) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(m_tiles[1], 1);
        column->addWidget(m_tiles[2], 1);
        m_row->addLayout(column, 1);
    } else if (n >= 5) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        const qsizetype perRow = n == 7 ? 3 : 2;
        column->addLayout(rowOf(1, 1 + perRow), 1);
        column->addLayout(rowOf(1 + perRow, 1 + 2 * perRow), 1);
        m_row->addLayout(column, 1);
    }
    if (const std::optional<double> first = firstTileWidth(m_width, n))
        m_tiles[0]->setFixedWidth(int(std::round(*first)));
    else {
        m_tiles[0]->setMinimumWidth(1);
        m_tiles[0]->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void AdventureMosaic::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double measured = std::min<double>(width(), maximumWidth);
    if (measured == m_width)
        return;
    m_width = measured;
    setFixedHeight(m_tiles.isEmpty() && !m_awaiting ? 0 : int(std::round(rowHeight(m_width))));
    if (!m_tiles.isEmpty()) {
        if (const std::optional<double> first = firstTileWidth(m_width, m_tiles.size()))
            m_tiles[0]->setFixedWidth(int(std::round(*first)));
    }
    scheduleRebuild();
}

// ---------------------------------------------------------------------------
// Days

DateBadge::DateBadge(const std::optional<QDateTime>& date, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    QString weekday = QStringLiteral("Ohne");
    QString day = QStringLiteral("–");
    QString month = QStringLiteral("Datum");
    if (date) {
        const QTimeZone zone = kelvast::Calendar::system().timeZone();
        weekday = kelvast::GermanFormat::dateWithSkeleton(*date, QStringLiteral("EEE"), zone);
        day = kelvast::GermanFormat::dateWithSkeleton(*date, QStringLiteral("d"), zone).remove(QLatin1Char('.'));
        month = kelvast::GermanFormat::dateWithSkeleton(*date, QStringLiteral("MMM"), zone);
    }
    m_lines = {
        makeLabel(weekday.toUpper(), kerned(Font::text(10, Font::Weight::semibold), 0.6), Palette::inkMuted(), this),
        makeLabel(day, countFont(22, Font::Weight::semibold), Palette::ink(), this),
        makeLabel(month, Font::text(10, Font::Weight::medium), Palette::inkFaint(), this)};
    for (QLabel* line : std::as_const(m_lines)) {
        line->setAlignment(Qt::AlignHCenter);
        column->addWidget(line, 0, Qt::AlignHCenter);
    }
    hideFromAccessibility(this);
}

QStringList DateBadge::lines() const
{
    QStringList texts;
    for (const QLabel* line : m_lines)
        texts.append(line->text());
    return texts;
}

/// The timeline of a day row: a hairline through the row with a dot, the
/// line left out above the first and below the last row.
class DayTimeline : public QWidget {
public:
    DayTimeline(bool isFirst, bool isLast, QWidget* parent) : QWidget(parent), m_first(isFirst), m_last(isLast)
    {
        setFixedWidth(28);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(this);
    }
    void setHovering(bool hovering)
    {
        m_hovering = hovering;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double x = width() / 2.0;
        const double mid = height() / 2.0;
        painter.setPen(QPen(Palette::hairline(), 1));
        if (!m_first)
            painter.drawLine(QPointF(x, 0), QPointF(x, mid - 4.5));
        if (!m_last)
            painter.drawLine(QPointF(x, mid + 4.5), QPointF(x, height()));
        const QRectF dot(x - 4.5, mid - 4.5, 9, 9);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_hovering ? Palette::ink() : Palette::paper());
        painter.drawEllipse(dot);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(m_hovering ? Palette::ink() : Palette::withOpacity(Palette::inkFaint(), 0.7), 1.5));
        painter.drawEllipse(dot.adjusted(0.75, 0.75, -0.75, -0.75));
    }

private:
    bool m_first;
    bool m_last;
    bool m_hovering = false;
};

/// The "+N" tile after a strip.
class MoreTile : public QWidget {
public:
    MoreTile(const QString& text, QSize size, QWidget* parent) : QWidget(parent), m_text(text)
    {
        setFixedSize(size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QString& text() const { return m_text; }
    void setHovering(bool hovering)
    {
        m_hovering = hovering;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_hovering ? Palette::paper() : Palette::well());
        painter.drawPath(roundedShape(QRectF(rect()), 5));
        painter.setPen(Palette::inkMuted());
        painter.setFont(Font::text(12, Font::Weight::medium));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    bool m_hovering = false;
};

/// A strip thumbnail: clipped to radius 5, a small play mark on videos.
class StripThumbnail : public Thumbnail {
public:
    StripThumbnail(const QString& file, bool isVideo, QSize size, QWidget* parent)
        : Thumbnail(file, 220, thumbnailLoader(), parent), m_file(file), m_video(isVideo)
    {
        setFixedSize(size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(roundedShape(QRectF(rect()), 5));
        Thumbnail::paint(painter, QRectF(rect()), image(), isMissing(), m_file, 220);
        if (m_video) {
            const double box = PlayBadge::boxSide(PlayBadge::Size::small);
            PlayBadge::paint(painter, QRectF(3, height() - 3 - box, box, box), PlayBadge::Size::small);
        }
    }

private:
    QString m_file;
    bool m_video;
};

DayRow::DayRow(const AdventureFaces& faces, const kelvast::Trip& trip, const Day& day, int thumbnails, QSize thumb,
               bool isFirst, bool isLast, StageSwitch showStage, QWidget* parent)
    : TileButton(8, parent), m_faces(faces), m_model(faces.adventure), m_trip(trip), m_day(day),
      m_thumbnails(thumbnails), m_thumb(thumb), m_first(isFirst), m_last(isLast), m_showStage(std::move(showStage))
{
    setObjectName(QStringLiteral("dayRow"));
    setShowsFocusRing(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* face = new QWidget(this);
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(face);
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(0);
    auto* badge = new DateBadge(day.date, face);
    badge->setFixedWidth(48);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    m_timeline = new DayTimeline(isFirst, isLast, face);
    row->addWidget(m_timeline);
    m_details = new QVBoxLayout;
    m_details->setContentsMargins(0, 12, 0, 12);
    m_details->setSpacing(6);
    m_details->addWidget(makeLabel(countsText(day), Font::text(12), Palette::inkMuted(), face));
    // The strip's room is kept from the start, so rows do not jump when
    // their strip is made.
    auto* stripRoom = new QWidget(face);
    stripRoom->setObjectName(QStringLiteral("stripRoom"));
    stripRoom->setFixedHeight(thumb.height());
    stripRoom->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_details->addWidget(stripRoom);
    row->addLayout(m_details);
    row->addStretch(1);
    contentLayout()->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addWidget(face);

    const bool selects = m_model && opensSelectStage(m_faces);
    const QString date = day.date ? GermanDate::weekdayDayMonth(*day.date) : QStringLiteral("Ohne Datum");
    setAccessibleName(date + QStringLiteral(", ") + countsText(day));
    setToolTip(selects ? QStringLiteral("Diesen Tag in Auswählen zeigen")
                       : QStringLiteral("Diesen Tag in der Großansicht zeigen"));
    setAccessibleDescription(selects ? QStringLiteral("Zeigt diesen Tag in Auswählen")
                                     : QStringLiteral("Öffnet die Großansicht"));
    connect(this, &QAbstractButton::clicked, this, qOverload<>(&DayRow::open));
}

QString DayRow::countsText(const Day& day)
{
    QStringList parts;
    const qsizetype photos = day.photoCount();
    const qsizetype videos = day.videoCount();
    if (photos >= 1)
        parts.append(kelvast::GermanFormat::number(photos)
                     + (photos == 1 ? QStringLiteral(" Foto") : QStringLiteral(" Fotos")));
    if (videos >= 1)
        parts.append(kelvast::GermanFormat::number(videos)
                     + (videos == 1 ? QStringLiteral(" Video") : QStringLiteral(" Videos")));
    return parts.join(QStringLiteral(" · "));
}

std::optional<int> DayRow::selectStageIndex(const AdventureFaces& faces)
{
    if (!faces.workingMode)
        return std::nullopt;
    const QList<kelvast::WorkflowStage> stages =
        kelvast::workflowStages(kelvast::ModeProfile::forMode(faces.workingMode->usageMode()));
    const qsizetype index = stages.indexOf(kelvast::WorkflowStage::select);
    return index < 0 ? std::nullopt : std::optional<int>(int(index));
}

void DayRow::open(const AdventureFaces& faces, const kelvast::Trip& trip, const Day& day, const StageSwitch& showStage)
{
    if (!faces.adventure)
        return;
    const std::optional<int> select = selectStageIndex(faces);
    if (!select) {
        if (!day.shots.isEmpty())
            openViewer(day.shots.first().path, trip, faces);
        return;
    }
    if (faces.workflow)
        faces.workflow->setShownDayOf(trip.folder, day.id());
    if (showStage)
        showStage(*select, trip);
}

void DayRow::open()
{
    if (m_model)
        open(m_faces, m_trip, m_day, m_showStage);
}

QList<Thumbnail*> DayRow::stripThumbnails() const
{
    return m_strip ? m_strip->findChildren<Thumbnail*>(QString(), Qt::FindDirectChildrenOnly) : QList<Thumbnail*>();
}

QString DayRow::moreText() const
{
    return m_more ? m_more->text() : QString();
}

void DayRow::makeStrip()
{
    if (m_strip || !m_model)
        return;
    auto* room = findChild<QWidget*>(QStringLiteral("stripRoom"));
    if (!room)
        return;
    m_strip = new QWidget(room);
    m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(6);
    const QList<Shot> preview = m_day.preview(m_thumbnails);
    // Without a library folder no thumbnails show; the "+N" tile still
    // counts what is left out.
    if (const std::optional<QString> folder = m_faces.library ? m_faces.library->folder() : std::nullopt)
        for (const Shot& shot : preview)
            strip->addWidget(new StripThumbnail(fileIn(*folder, shot.path), shot.isVideo, m_thumb, m_strip));
    const qsizetype left = m_day.shots.size() - preview.size();
    if (left >= 1) {
        m_more = new MoreTile(QStringLiteral("+") + kelvast::GermanFormat::number(left), m_thumb, m_strip);
        m_more->setHovering(m_hovering);
        strip->addWidget(m_more);
    }
    strip->addStretch(1);
    m_strip->setGeometry(QRect(QPoint(0, 0), QSize(room->width(), m_thumb.height())));
    auto* roomLayout = new QHBoxLayout(room);
    roomLayout->setContentsMargins(0, 0, 0, 0);
    roomLayout->addWidget(m_strip);
    m_strip->show();
}

void DayRow::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    m_timeline->setHovering(hovering);
    if (m_more)
        m_more->setHovering(hovering);
    update();
}

void DayRow::enterEvent(QEnterEvent* event)
{
    setHovering(true);
    TileButton::enterEvent(event);
}

void DayRow::leaveEvent(QEvent* event)
{
    setHovering(false);
    TileButton::leaveEvent(event);
}

void DayRow::paintEvent(QPaintEvent* event)
{
    // The strip is made once the row is first seen; painting itself only
    // asks for it.
    if (!m_stripAsked) {
        m_stripAsked = true;
        QTimer::singleShot(0, this, &DayRow::makeStrip);
    }
    if (m_hovering) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::well());
        painter.drawPath(roundedShape(QRectF(rect()), 8));
    }
    TileButton::paintEvent(event);
}

// ---------------------------------------------------------------------------
// AdventureDaysSection

AdventureDaysSection::AdventureDaysSection(const AdventureFaces& faces, const kelvast::Trip& trip,
                                           StageSwitch showStage, QWidget* parent)
    : AdventureDaysSection(new TripOverviewSource(faces, trip), std::move(showStage), parent)
{
    m_source->setParent(this);
}

AdventureDaysSection::AdventureDaysSection(TripOverviewSource* source, StageSwitch showStage, QWidget* parent)
    : QWidget(parent), m_source(source), m_model(source->model()), m_showStage(std::move(showStage))
{
    setObjectName(QStringLiteral("adventureDays"));
    setMaximumWidth(int(AdventureMosaic::maximumWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_header = new AdventureSectionHeader(QStringLiteral("Tage"), 0, nullptr, this);
    column->addWidget(m_header);
    m_rowBox = new QWidget(this);
    auto* rows = new QVBoxLayout(m_rowBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    column->addWidget(m_rowBox);
    m_toggleRow = new QWidget(this);
    auto* toggleRow = new QHBoxLayout(m_toggleRow);
    toggleRow->setContentsMargins(76, 0, 0, 0);
    m_toggle = new LinkButton(QString(), false, m_toggleRow);
    m_toggle->setObjectName(QStringLiteral("daysToggle"));
    toggleRow->addWidget(m_toggle);
    toggleRow->addStretch(1);
    column->addWidget(m_toggleRow);
    connect(m_toggle, &QAbstractButton::clicked, this, [this] { setShowsAll(!m_showsAll); });
    const auto changed = [this] { scheduleRebuild(); };
    // The overview follows the ratings, the scores and the library folder.
    connect(m_source, &TripOverviewSource::changed, this, changed);
    if (WorkingModeModel* mode = m_model ? m_source->faces().workingMode : nullptr)
        mode->connectUsageModeChanges(this, changed);
    rebuild();
}

int AdventureDaysSection::thumbnailsPerRow(double width)
{
    const double step = width > 1150 ? 102 : 78;
    const int n = int((width - 76 - 24 - step + 6) / step);
    return std::clamp(n, 1, 14);
}

QSize AdventureDaysSection::thumbSize(double width)
{
    return width > 1150 ? QSize(96, 64) : QSize(72, 48);
}

void AdventureDaysSection::setHiddenByStage(bool hidden)
{
    if (hidden == m_hiddenByStage)
        return;
    m_hiddenByStage = hidden;
    setVisible(!hidden && !m_rows.isEmpty());
}

void AdventureDaysSection::setShowsAll(bool showsAll)
{
    if (showsAll == m_showsAll)
        return;
    m_showsAll = showsAll;
    rebuild();
}

void AdventureDaysSection::scheduleRebuild()
{
    onceNextTurn(this, m_scheduled, [this] { rebuild(); });
}

void AdventureDaysSection::rebuild()
{
    m_scheduled = false;
    // Nothing shows before the first overview of a large adventure is back.
    const TripOverview* overview = m_source->overview();
    const QList<Day> all = overview ? overview->days : QList<Day>();
    if (all.size() < 2) {
        for (DayRow* row : std::as_const(m_rows))
            row->deleteLater();
        m_rows.clear();
        m_builtDays.clear();
        m_toggleRow->hide();
        hide();
        setFixedHeight(0);
        return;
    }
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    setVisible(!m_hiddenByStage);
    m_header->setCount(all.size());
    const QList<Day> shown = m_showsAll || all.size() < 8 ? all : all.mid(0, 7);
    const int perRow = thumbnailsPerRow(m_width);
    const bool selects = m_model && DayRow::opensSelectStage(m_source->faces());
    const LibraryReadingsModel* library = m_model ? m_source->faces().library : nullptr;
    const std::optional<QString> folder = library ? library->folder() : std::nullopt;
    // What the rows show: a rating change that moves no thumbnail keeps them.
    QList<QStringList> faces;
    faces.reserve(shown.size());
    for (const Day& day : shown)
        faces.append(rowFace(day, perRow));
    if (faces != m_builtDays || perRow != m_builtThumbnails || selects != m_builtSelects || folder != m_builtFolder) {
        m_builtDays = faces;
        m_builtThumbnails = perRow;
        m_builtSelects = selects;
        m_builtFolder = folder;
        for (DayRow* row : std::as_const(m_rows)) {
            row->hide();
            row->deleteLater();
        }
        m_rows.clear();
        auto* rows = static_cast<QVBoxLayout*>(m_rowBox->layout());
        emptyLayout(rows, HeldWidgets::kept);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            auto* row = new DayRow(m_source->faces(), m_source->trip(), shown[i], perRow, thumbSize(m_width), i == 0,
                                   i == shown.size() - 1, m_showStage, m_rowBox);
            rows->addWidget(row);
            m_rows.append(row);
        }
    }
    m_toggleRow->setVisible(all.size() >= 8);
    m_toggle->setText(m_showsAll ? QStringLiteral("Weniger zeigen")
                                 : QStringLiteral("Alle ") + kelvast::GermanFormat::number(all.size())
                              + QStringLiteral(" Tage zeigen"));
    m_toggle->updateGeometry();
}

void AdventureDaysSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double measured =
        std::min<double>(m_rowBox->width() > 0 ? m_rowBox->width() : width(), AdventureMosaic::maximumWidth);
    if (measured == m_width)
        return;
    const bool changes =
        thumbnailsPerRow(measured) != thumbnailsPerRow(m_width) || thumbSize(measured) != thumbSize(m_width);
    m_width = measured;
    if (changes)
        scheduleRebuild();
}

} // namespace quorvel
