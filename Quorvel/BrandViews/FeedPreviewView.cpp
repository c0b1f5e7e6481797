/*
 * Shows one brand's posts on one platform as a scrolling tile grid and lets the user swap the
 * dates of two planned posts. Model changes and a new platform pick end in
 * FeedPreviewView::refresh, which reads brand and tiles anew and replaces chips, count and grid.
 * Scrolling and resizing go through updateViewport, which hands the grid its visible area so that
 * it can make the tiles still missing there. A drop travels from the tile's dropped signal through
 * FeedGrid::acceptedDrop to requestSwap and, once confirmed, to the brands model. A drag counter
 * shared by all tiles holds refresh back while one of them is being dragged.
 */
#include "Quorvel/BrandViews/FeedPreviewView.h"

#include "Quorvel/AssignmentViews/List/DraftInboxView.h"
#include "Quorvel/AssignmentViews/PlatformMark.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/GermanDate.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/EmptyLayout.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/LibraryViews/ThumbnailSource.h"
#include "Quorvel/MediaGrid/MediaTile.h"
#include "Quorvel/PostViews/PostPageCanvas.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "tasks/AssignmentBoard.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::Platform;
namespace FeedPreview = kelvast::tasks::FeedPreview;

namespace detail_feedpreview {

// Both picture kinds ask for this size, whatever size the tile has on screen.
constexpr int postPixel = 320;
constexpr double badgeInset = 6;
constexpr double borderWidth = 2;

// Raised and lowered around QDrag::exec in FeedTileView::mouseMoveEvent and read through
// isDragging. It is plain shared state without a lock, so it belongs to the GUI thread alone.
int activeDrags = 0;

/// The assignments of all scopes in the order the board shows them.
QList<kelvast::tasks::Assignment> boardAssignments(const QList<AssignmentEntry>& entries)
{
    QList<kelvast::tasks::Assignment> assignments;
    assignments.reserve(entries.size());
    for (const AssignmentEntry& entry : entries)
        assignments.append(entry.assignment);
    // The board serves only to sort and lives just for this expression, so the list has to leave
    // by value; a reference into it would dangle.
    return kelvast::tasks::AssignmentBoard(std::move(assignments), {}, false).assignments();
}

QString dateText(const FeedPreview::Tile& tile)
{
    return GermanDate::weekdayDayMonth(tile.date);
}

/// The accent border of a planned tile, inside its edge and over its picture.
class FeedTileBorder : public QWidget {
public:
    explicit FeedTileBorder(QWidget* parent) : QWidget(parent)
    {
        // The border covers the whole tile. Without this it would take the presses, and the tile
        // could be neither clicked nor dragged.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hideFromAccessibility(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A pen is centred on its path, so the rectangle moves in by half the pen's width: with a
        // width of 2 it lies 1 inside, and the stroke covers 0 to 2 from the edge instead of being
        // half cut off.
        const double inset = borderWidth / 2;
        painter.setPen(QPen(Palette::accent(), borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
};

} // namespace detail_feedpreview

// --- CroppedThumbnail --------------------------------------------------------

CroppedThumbnail::CroppedThumbnail(const QString& path, std::optional<kelvast::tasks::BriefingCrop> crop,
                                   QWidget* parent)
    : QWidget(parent), m_path(path), m_crop(std::move(crop)),
      m_thumbnail(new Thumbnail(path, detail_feedpreview::postPixel, thumbnailLoader(), this))
{
    // Both the thumbnail and its container let the mouse through, so presses reach the tile
    // underneath.
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRectF CroppedThumbnail::frame(const QSizeF& size, const std::optional<kelvast::tasks::BriefingCrop>& crop)
{
    // Without a crop the thumbnail fills the container exactly.
    if (!crop)
        return {QPointF(0, 0), size};
    // The crop is given in fractions of the picture. For a 100 × 100 container and a crop at
    // (0.25, 0.1) sized 0.5 × 0.8, the picture becomes 200 × 125 and starts at (-50, -12.5), so
    // the crop's part lands on 0 to 100 both ways. The lower bound of 0.01 keeps an empty crop
    // from dividing by zero and limits the enlargement to 100 times.
    const double width = size.width() / std::max(0.01, crop->width());
    const double height = size.height() / std::max(0.01, crop->height());
    return {-crop->x() * width, -crop->y() * height, width, height};
}

void CroppedThumbnail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // toAlignedRect rounds outward, so fractional frames leave no uncovered line at the
    // container's edge: -12.5 to 112.5 becomes -13 to 113.
    m_thumbnail->setGeometry(frame(size(), m_crop).toAlignedRect());
}

// --- FeedTileView ------------------------------------------------------------

FeedTileView::FeedTileView(LibraryReadingsModel* library, PostExportsModel* exports, FeedPreview::Tile tile,
                           double ratio, std::function<void()> open, QWidget* parent)
    : QAbstractButton(parent), m_library(library), m_exports(exports), m_tile(std::move(tile)), m_ratio(ratio),
      m_open(std::move(open))
{
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setToolTip(toolTipText(m_tile));
    setAccessibleName(m_tile.assignment.title);
    setAccessibleDescription(QStringLiteral("Öffnet den Auftrag"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_open)
            m_open();
    });

    // Assignment pages win over a cover file. If neither branch yields a widget, for instance
    // without a library folder or when the cover has no path in it, m_picture stays at placeholder
    // and paintEvent draws the tile itself.
    if (!m_tile.assignment.postPages.isEmpty() && m_library) {
        m_picture = Picture::postCover;
        m_pictureWidget = new PostCover(m_exports.data(), m_tile.assignment, detail_feedpreview::postPixel, this);
    } else if (m_tile.cover && m_library && m_library->folder()) {
        if (const std::optional<QString> file = m_tile.cover->url(*m_library->folder())) {
            m_picture = Picture::croppedThumbnail;
            m_pictureWidget = new CroppedThumbnail(*file, m_tile.crop, this);
        }
    }
    if (m_pictureWidget) {
        m_pictureWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pictureWidget->lower();
    }
    // Border, badge and fade exist for planned tiles only. For posted ones the pointers stay null,
    // which is why setHovering and resizeEvent test them. Being created after the picture, they
    // also stack above it.
    if (m_tile.isPlanned) {
        m_border = new detail_feedpreview::FeedTileBorder(this);
        m_badge = new ImageBadge(detail_feedpreview::dateText(m_tile), this);
        m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_badge->hide();
        m_badgeFade = new FadeShiftEffect(m_badge);
        m_badgeFade->setOpacity(0);
        m_badge->setGraphicsEffect(m_badgeFade);
        connect(&m_badgeMotion, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { m_badgeFade->setOpacity(value.toDouble()); });
        // The badge is hidden only once it has faded out. The hover state is checked again here
        // because the end of a fade-in arrives through the same signal and must leave the badge
        // visible.
        connect(&m_badgeMotion, &QVariantAnimation::finished, this, [this] {
            if (!m_hovering)
                m_badge->hide();
        });
    }
    m_ring = new FocusRing(this, 0);
    installPaintedAccessibility();
    adoptPaintedAccessibility(this);
}

bool FeedTileView::isDragging()
{
    return detail_feedpreview::activeDrags > 0;
}

QString FeedTileView::accessibleValue(const FeedPreview::Tile& tile)
{
    if (tile.isPlanned)
        return QStringLiteral("geplant ") + detail_feedpreview::dateText(tile);
    return QStringLiteral("gepostet");
}

QString FeedTileView::toolTipText(const FeedPreview::Tile& tile)
{
    return tile.assignment.title + QStringLiteral(" · ") + accessibleValue(tile);
}

QString FeedTileView::dragText(const QUuid& id)
{
    // FeedGrid::acceptedDrop reads this back with QUuid::fromString, which accepts the form
    // without braces and either letter case.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

void FeedTileView::setHovering(bool hovering)
{
    // A repeated state must not start the fade again.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    if (m_badge) {
        // The date fades in and out with the quick spring (the 0.2 s
        // ease-in-out under reduce motion).
        if (hovering)
            m_badge->show();
        // The fade starts from the opacity reached so far. If the pointer leaves when the badge is
        // at 0.4, it runs from 0.4 to 0 without first jumping to 1.
        Motion::run(m_badgeMotion, Motion::pick(Motion::quick), m_badgeFade->opacity(), hovering ? 1.0 : 0.0);
    }
    update();
}

void FeedTileView::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void FeedTileView::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void FeedTileView::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // The children overlap and are in no layout, so each resize has to place them by hand.
    if (m_pictureWidget)
        m_pictureWidget->setGeometry(rect());
    if (m_border)
        m_border->setGeometry(rect());
    if (m_badge) {
        // The badge takes its final size first, because its position is measured from the bottom:
        // in a tile 100 high, a badge of height 20 goes to y = 100 - 6 - 20 = 74.
        m_badge->adjustSize();
        m_badge->move(int(detail_feedpreview::badgeInset),
                      int(height() - detail_feedpreview::badgeInset - m_badge->height()));
    }
}

void FeedTileView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The other two kinds have a child widget covering the tile, so there is nothing to paint
    // beneath it.
    if (m_picture == Picture::placeholder) {
        painter.fillRect(rect(), Palette::well());
        painter.setOpacity(0.6);
        Symbols::paintAt(painter, QRectF(rect()).center(), 18,
                         DraftPictures::placeholderSymbol(m_tile.assignment.format), Palette::inkMuted());
        painter.setOpacity(1);
    }
}

void FeedTileView::mousePressEvent(QMouseEvent* event)
{
    // Kept as the origin for the distance that turns a press into a drag in mouseMoveEvent.
    m_pressAt = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void FeedTileView::mouseMoveEvent(QMouseEvent* event)
{
    // Until the left button is held and the pointer has gone the platform's drag distance, the
    // move stays with the button, so a slightly shaky click still opens the assignment.
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        QAbstractButton::mouseMoveEvent(event);
        return;
    }
    // The press has become a drag, so the button gives up its pressed state and does not count the
    // gesture as a click.
    setDown(false);
    auto* data = new QMimeData;
    data->setText(dragText(m_tile.id()));
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the mime data.
    drag->setMimeData(data);
    // The drag picture is half the tile's width. The lower bound matters for a tile 1 pixel wide,
    // where 1 / 2 gives 0 and scaling to that would return a null pixmap.
    drag->setPixmap(grab().scaledToWidth(std::max(1, width() / 2), Qt::SmoothTransformation));
    // Nothing rebuilds the grid while the drag runs (the tile is its source).
    ++detail_feedpreview::activeDrags;
    // exec returns only when the drag is over, yet events are still handled meanwhile. The drop
    // itself and model changes therefore run inside this call, with the counter above zero.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    --detail_feedpreview::activeDrags;
}

void FeedTileView::dragEnterEvent(QDragEnterEvent* event)
{
    // Every tile takes text; whether it swaps is decided on the drop, and no
    // tile lights up while a drag hovers over it.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void FeedTileView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void FeedTileView::dropEvent(QDropEvent* event)
{
    // The flag lives on this stack frame, so a receiver has to be connected directly and write it
    // before emit returns. If no receiver sets it, the drop is refused.
    bool accepted = false;
    emit dropped(event->mimeData(), &accepted);
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

// --- FeedGrid ----------------------------------------------------------------

FeedGrid::FeedGrid(const ContentPlanFaces& faces, PostExportsModel* exports, QList<FeedPreview::Tile> tiles,
                   Platform platform, Swap swap, QWidget* parent)
    : QWidget(parent), m_model(faces), m_exports(exports), m_tiles(std::move(tiles)), m_platform(platform),
      m_swap(std::move(swap)), m_columns(std::max(1, FeedPreview::columns(platform))),
      m_ratio(ratioValue(FeedPreview::aspect(platform)))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the layout to ask heightForWidth; the grid's height follows from its width through the
    // tile ratio.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The columns at their smallest plus the gaps between them: three columns need 3 × 10 + 2 × 3
    // = 36.
    setMinimumWidth(int(m_columns * minimumColumn + (m_columns - 1) * gap));
}

QSizeF FeedGrid::tileSize() const
{
    // geometry() is the private TileGrid maker of this class, which hides QWidget::geometry()
    // here.
    return geometry().tileSize(width());
}

QRect FeedGrid::tileRect(int index) const
{
    return geometry().tileRect(index, width());
}

int FeedGrid::heightForWidth(int width) const
{
    // A layout may ask with more width than the grid can take. Offered 800 with a maximum of 440,
    // the height must be that of a grid 440 wide, or empty space would remain below the last row.
    return geometry().height(m_tiles.size(), std::min(width, maximumWidth()));
}

QSize FeedGrid::sizeHint() const
{
    return {FeedPreviewView::maximumGridWidth, heightForWidth(FeedPreviewView::maximumGridWidth)};
}

FeedTileView* FeedGrid::tileView(const QUuid& id) const
{
    // Searches made tiles only, so the result is also null for a post whose row has not come into
    // view yet.
    for (FeedTileView* view : m_made)
        if (view->tile().id() == id)
            return view;
    return nullptr;
}

void FeedGrid::setViewport(const QRect& area)
{
    // Remembered so that resizeEvent can work out the rows again for the same area at a new width.
    m_viewport = area;
    const auto [first, last] = geometry().rowsMeeting(area, width(), m_tiles.size());
    // Both ends are included. Tiles made earlier are kept even when their rows have left the area,
    // so the set only grows during the grid's life.
    for (int index = first; index <= last; ++index)
        make(index);
}

void FeedGrid::make(int index)
{
    // At most one widget per index; areas overlap from one scroll step to the next.
    if (m_made.contains(index))
        return;
    const FeedPreview::Tile& tile = m_tiles[index];
    // The callback below keeps its own copies of the id and the request pointer, so it does not
    // depend on the tile reference.
    const QUuid id = tile.id();
    const SelectionRequestPointer requests = m_model.selectionRequests();
    auto* view = new FeedTileView(
        m_model.library(), m_exports, tile, m_ratio,
        [requests, id] {
            if (requests)
                requests->setRequestedSelection(SidebarSelection::assignment(id));
        },
        this);
    connect(view, &FeedTileView::dropped, this, [this, view](const QMimeData* data, bool* accepted) {
        // Runs inside the tile's dropEvent. The answer goes back through the pointer, while m_swap
        // passes the pair on to the view.
        const std::optional<QUuid> dragged = acceptedDrop(view->tile(), data);
        *accepted = dragged.has_value();
        if (dragged && m_swap)
            m_swap(*dragged, view->tile().id());
    });
    view->setGeometry(tileRect(index));
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    view->show();
    m_made.insert(index, view);
}

std::optional<QUuid> FeedGrid::acceptedDrop(const FeedPreview::Tile& target, const QMimeData* data) const
{
    if (!target.isPlanned || !data || !data->hasText())
        return std::nullopt;
    // Only the first line of the text counts, without surrounding spaces. Text that is no UUID
    // gives a null id, which is refused below together with a tile dropped on itself.
    const QString first = data->text().split(QLatin1Char('\n')).value(0).trimmed();
    const QUuid dragged = QUuid::fromString(first);
    if (dragged.isNull() || dragged == target.id())
        return std::nullopt;
    // Looks through all tiles and not just the made ones. A UUID that belongs to no tile of this
    // grid, or to a post already online, ends in a refusal.
    const auto found = std::find_if(m_tiles.cbegin(), m_tiles.cend(),
                                    [&dragged](const FeedPreview::Tile& tile) { return tile.id() == dragged; });
    if (found == m_tiles.cend() || !found->isPlanned)
        return std::nullopt;
    return dragged;
}

void FeedGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new width moves and resizes every tile, so the made ones are placed again before the
    // remembered area is checked for rows that now meet it.
    for (auto it = m_made.cbegin(); it != m_made.cend(); ++it)
        it.value()->setGeometry(tileRect(it.key()));
    setViewport(m_viewport);
}

// --- FeedPreviewView ---------------------------------------------------------

FeedPreviewView::FeedPreviewView(const ContentPlanFaces& faces, BrandsModel* brands, PostExportsModel* exports,
                                 BrandProfile brand, QWidget* parent)
    : QWidget(parent), m_model(faces), m_brands(brands), m_exports(exports), m_brand(std::move(brand))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_chipRow = new QHBoxLayout;
    m_chipRow->setSpacing(8);
    header->addLayout(m_chipRow);
    header->addStretch(1);
    m_count = makeLabel(QString(), Font::text(12), Palette::inkMuted(), this);
    m_count->setObjectName(QStringLiteral("feedCount"));
    header->addWidget(m_count);
    stack->addLayout(header);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidget(content);
    // The grid lies on its host's surface, not on the scroll area's fill.
    content->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    stack->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &FeedPreviewView::updateViewport);
    // The view's own resize comes before its layout gives the grid's
    // viewport the new size; the rows coming into view are made then.
    m_scroll->viewport()->installEventFilter(this);

    m_footnote =
        makeLabel(QStringLiteral("Nur Vorschau: Quorvel postet nichts. Ziehen tauscht Posttermine geplanter Aufträge."),
                  Font::text(13), Palette::inkMuted(), this);
    m_footnote->setObjectName(QStringLiteral("feedFootnote"));
    m_footnote->setAlignment(Qt::AlignHCenter);
    m_footnote->setWordWrap(true);
    stack->addWidget(m_footnote);

    if (m_brands)
        m_brands->connectBrandChanges(this, [this] { refresh(); });
    if (m_model) {
        m_model.assignments()->connectEntryChanges(this, [this] { refresh(); });
        m_model.library()->connectFolderChanges(this, [this] { refresh(); });
    }
    // The constructor sets up only the fixed frame; chips, count and grid or empty state come from
    // this first refresh.
    refresh();
}

QList<Platform> FeedPreviewView::chipPlatforms(const BrandProfile& brand)
{
    QList<Platform> platforms = brand.platforms();
    // The fallback keeps the list from ever being empty, which effectivePlatform relies on when it
    // takes the first entry.
    if (platforms.isEmpty())
        platforms.append(Platform::instagram);
    return platforms;
}

QString FeedPreviewView::chipTitle(const BrandProfile& brand, Platform platform)
{
    if (const std::optional<QString> handle = brand.handle(platform))
        return QStringLiteral("@") + *handle;
    return kelvast::tasks::label(platform);
}

QString FeedPreviewView::countText(const QList<FeedPreview::Tile>& tiles)
{
    if (tiles.isEmpty())
        return {};
    const auto planned = std::count_if(tiles.cbegin(), tiles.cend(), [](const auto& tile) { return tile.isPlanned; });
    return QString::number(planned) + QStringLiteral(" geplant · ") + QString::number(tiles.size() - planned)
        + QStringLiteral(" gepostet");
}

QString FeedPreviewView::emptyDetail(const BrandProfile& brand, Platform platform)
{
    return QStringLiteral("Aufträge mit Marke „") + brand.name + QStringLiteral("“ auf ")
        + kelvast::tasks::label(platform) + QStringLiteral(" und Posttermin erscheinen hier.");
}

Platform FeedPreviewView::effectivePlatform() const
{
    const QList<Platform> platforms = chipPlatforms(m_brand);
    // A pick the brand does not have is passed over but not cleared, so it takes effect again if
    // the brand later gains that platform.
    if (m_platform && platforms.contains(*m_platform))
        return *m_platform;
    return platforms.first();
}

void FeedPreviewView::setPickedPlatform(std::optional<Platform> platform)
{
    if (m_platform == platform)
        return;
    m_platform = platform;
    refresh();
}

void FeedPreviewView::rebuildChips()
{
    for (QuickChip* chip : std::as_const(m_chips))
        delete chip;
    m_chips.clear();
    const Platform effective = effectivePlatform();
    for (Platform platform : chipPlatforms(m_brand)) {
        const bool selected = platform == effective;
        const QString title = chipTitle(m_brand, platform);
        // The chip gets no text of its own because mark and label sit in a layout inside it. Its
        // accessible name and its minimum width therefore have to be set separately below.
        auto* chip = new QuickChip(QString(), selected, false, this);
        chip->setObjectName(QStringLiteral("chip-") + kelvast::tasks::toString(platform));
        chip->setAccessibleName(title);
        chip->setCheckable(true);
        chip->setChecked(selected);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 0, 12, 0);
        row->setSpacing(6);
        auto* mark = new PlatformMark(platform, selected, chip);
        // Mark and label let the mouse through, so a click anywhere on them presses the chip.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(mark, 0, Qt::AlignVCenter);
        auto* label = makeLabel(title, QuickChipStyle::font(), chip->currentLook().label, chip);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 0, Qt::AlignVCenter);
        chip->setMinimumSize(row->sizeHint().width(), 30);
        connect(chip, &QAbstractButton::clicked, this, [this, platform] { setPickedPlatform(platform); });
        m_chipRow->addWidget(chip);
        m_chips.append(chip);
    }
}

void FeedPreviewView::refresh()
{
    // Each postponed call looks again every 50 ms until no tile is being dragged, and only then
    // goes on.
    if (FeedTileView::isDragging()) {
        // The dragged tile belongs to the grid: rebuild once the drag is over.
        QTimer::singleShot(50, this, &FeedPreviewView::refresh);
        return;
    }
    if (m_brands) {
        const QList<BrandProfile>& brands = m_brands->brands();
        // The view holds a copy of the brand, renewed here by its id. If the id is no longer
        // found, the last known copy stays in use.
        const auto found = std::find_if(brands.cbegin(), brands.cend(),
                                        [this](const BrandProfile& brand) { return brand.id == m_brand.id; });
        if (found != brands.cend())
            m_brand = *found;
    }
    // Has to follow the brand's renewal, since the brand's platforms may have changed with it.
    const Platform platform = effectivePlatform();
    m_tiles.clear();
    if (m_model)
        m_tiles = FeedPreview::tiles(detail_feedpreview::boardAssignments(m_model.assignments()->entries()), m_brand.id,
                                     platform, QDateTime::currentDateTimeUtc());
    rebuildChips();
    m_count->setText(countText(m_tiles));

    // A refresh may come from inside a tile's own event (a drop, a click).
    for (QWidget* old : {static_cast<QWidget*>(m_empty), static_cast<QWidget*>(m_grid)})
        if (old) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    m_empty = nullptr;
    m_grid = nullptr;
    // The old widgets have already left their parent; this removes what remains, such as the
    // stretch of the previous pass, which would otherwise add up with each refresh.
    emptyLayout(m_body, HeldWidgets::kept);
    if (m_tiles.isEmpty()) {
        m_empty = new EmptyState(QStringLiteral("Noch nichts im Feed."), emptyDetail(m_brand, platform), std::nullopt,
                                 nullptr, m_scroll->widget());
        m_body->addWidget(m_empty);
        m_body->addStretch(1);
    } else {
        // Reached only with tiles, and those exist only when the model did above, so its faces can
        // be used here.
        m_grid = new FeedGrid(
            m_model.faces(), m_exports, m_tiles, platform,
            [this](const QUuid& dragged, const QUuid& target) { requestSwap(dragged, target); }, m_scroll->widget());
        m_grid->setMaximumWidth(maximumGridWidth);
        m_body->addWidget(m_grid, 0, Qt::AlignHCenter | Qt::AlignTop);
        m_body->addStretch(1);
        // Runs once more in the next turn of the event loop, when the new grid has received its
        // place and size; the call below covers what is known by now.
        QTimer::singleShot(0, this, &FeedPreviewView::updateViewport);
    }
    updateViewport();
}

void FeedPreviewView::updateViewport()
{
    if (!m_grid)
        return;
    // Settles a pending layout first, because the grid's position is read below.
    m_scroll->widget()->layout()->activate();
    // The content widget moves inside the viewport, so the viewport's corner in content
    // coordinates is the scroll offset. Scrolled by 250 in a 500 × 400 viewport, the visible area
    // is (0, 250, 500, 400); for a grid centred at x = 30, y = 0 it becomes (-30, 250, 500, 400)
    // in grid coordinates.
    const QRect visible(m_scroll->widget()->mapFromParent(QPoint(0, 0)), m_scroll->viewport()->size());
    m_grid->setViewport(visible.translated(-m_grid->pos()));
}

void FeedPreviewView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateViewport();
}

bool FeedPreviewView::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and still reaches the viewport.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        updateViewport();
    return QWidget::eventFilter(watched, event);
}

QString FeedPreviewView::confirmationTitle() const
{
    if (!m_pendingSwap || !m_model)
        return {};
    // The entries are looked up at the time of the call, so the sentence reflects their present
    // state and not that of the drop.
    const std::optional<AssignmentEntry> first = m_model.assignments()->entry(m_pendingSwap->first);
    const std::optional<AssignmentEntry> second = m_model.assignments()->entry(m_pendingSwap->second);
    if (!first || !second)
        return {};
    return FeedPreview::swapSentence(first->assignment, second->assignment);
}

void FeedPreviewView::requestSwap(const QUuid& dragged, const QUuid& target)
{
    // Must be stored before the box is filled, since confirmationTitle reads the pending pair.
    m_pendingSwap = std::make_pair(dragged, target);
    if (m_confirmation)
        m_confirmation->deleteLater();
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("feedSwapConfirmation"));
    box->setWindowModality(Qt::WindowModal);
    box->setWindowTitle(confirmationTitle());
    box->setText(confirmationTitle());
    QPushButton* swap = box->addButton(QStringLiteral("Tauschen"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // The box reports the clicked button before it finishes, so confirmSwap has taken the pair by
    // the time the handler below clears it.
    connect(box, &QMessageBox::buttonClicked, this, [this, swap](QAbstractButton* button) {
        if (button == swap)
            confirmSwap();
        else
            cancelSwap();
    });
    // Also covers closing the box without a button. After a click it runs a second time, which
    // does no harm because cancelSwap merely clears the pair.
    connect(box, &QDialog::finished, this, [this] { cancelSwap(); });
    connect(box, &QDialog::finished, box, &QObject::deleteLater);
    m_confirmation = box;
    // open returns at once, so the tile's drop event, from which this is called, can end while the
    // question is still on screen.
    box->open();
}

void FeedPreviewView::confirmSwap()
{
    // Copied and cleared at once: the pair can be used for one swap only, and a second call finds
    // nothing to do.
    const std::optional<std::pair<QUuid, QUuid>> pair = m_pendingSwap;
    m_pendingSwap.reset();
    if (!pair || !m_brands)
        return;
    // The timer's callback holds copies of this pointer and the pair and does not touch the view,
    // so the swap still goes ahead if the view is closed in between.
    const BrandsPointer brands = m_brands;
    // The swap runs as its own turn of the event loop on the brands, so the
    // dialog has closed before anything changes.
    QTimer::singleShot(0, brands.object(), [brands, pair] {
        if (brands)
            brands->swapPostDates(pair->first, pair->second);
    });
}

void FeedPreviewView::cancelSwap()
{
    m_pendingSwap.reset();
}

} // namespace quorvel
