/*
 * Turns the sorted own photos into painted rows and handles pointer, keyboard and spinner on them.
 * New rows reset the model, and its signals make the view refit its height and start or stop the
 * spinner timer. Painting pulls the rest: the delegate reads a row's roles, which fills the text
 * cache on first use, then asks the view for the picture, the button's opacity and the spinner's
 * angle. The model holds the id of the photo at work; its row shows the spinner and opens no menu
 * until that id changes. The text cache runs parallel to the rows, so both must be replaced
 * together.
 */
#include "Quorvel/UnsplashStudio/UnsplashPhotoList.h"

#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "core/GermanFormat.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace quorvel {

namespace detail_unsplashphotolist {

/// Pictures kept by the list itself; the thumbnail cache keeps the rest.
constexpr int keptPictures = 400;
constexpr int textGap = 14;
constexpr int lineGap = 3;
constexpr double thumbnailCorner = 8;
constexpr double placeholderSymbol = 17;
// The outer size of the spinner, pen included; paint() draws its ring 2 smaller.
constexpr int spinnerSide = 16;
// Each step turns the spinner by 30 degrees, so a full turn takes 12 steps, or 480 ms.
constexpr int spinStepMs = 40;

// paint() both measures and draws with these fonts; taking one of them from elsewhere would let
// the elided text and the line heights drift from what is drawn.
QFont titleFont()
{
    return Font::text(13, Font::Weight::semibold);
}
QFont detailFont()
{
    return Font::text(12);
}
QFont numberFont()
{
    return Font::figures(13, Font::Weight::medium);
}

double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

} // namespace detail_unsplashphotolist

using namespace detail_unsplashphotolist;
using kelvast::RelativePath;
using kelvast::unsplash::UnsplashOwnPhoto;
using kelvast::unsplash::UnsplashPhoto;

// ---- texts ----------------------------------------------------------------

QString UnsplashPhotoTexts::title(const UnsplashPhoto& photo)
{
    // An empty description counts as none, so the row never gets a blank title.
    if (photo.description && !photo.description->isEmpty())
        return *photo.description;
    // Only an absent count gives this text; a count of 0 is a number and goes on to the counted
    // form.
    if (!photo.views)
        return QStringLiteral("Noch keine Zahlen");
    return kelvast::GermanFormat::counted(*photo.views, QStringLiteral("Aufruf"), QStringLiteral("Aufrufe"));
}

QString UnsplashPhotoTexts::detail(const UnsplashPhoto& photo, const QString& origin, const QTimeZone& zone)
{
    if (!photo.uploadedAt)
        return origin;
    return QStringLiteral("seit ") + kelvast::GermanFormat::monthYear(*photo.uploadedAt, zone)
        + QStringLiteral(" auf Unsplash · ") + origin;
}

QString UnsplashPhotoTexts::number(const std::optional<qint64>& value)
{
    // Tests for presence, not for the value: 0 views is formatted as a number, and only an unknown
    // count becomes the dash.
    return value ? kelvast::GermanFormat::number(*value) : QStringLiteral("–");
}

QString UnsplashPhotoTexts::origin(const std::optional<RelativePath>& original, const QList<kelvast::Trip>& trips)
{
    if (!original)
        return QStringLiteral("Nur bei Unsplash");
    // The first hit ends the search, so a photo held by two adventures names the one that comes
    // first in the list. The search walks the adventures one by one, which is why texts() keeps
    // the result.
    for (const kelvast::Trip& trip : trips)
        if (trip.facts.contains(*original))
            return QStringLiteral("Original in ") + trip.title;
    return QStringLiteral("Original: ") + original->name();
}

// ---- rows -----------------------------------------------------------------

UnsplashPhotoRows::UnsplashPhotoRows(QObject* parent) : QAbstractListModel(parent), m_zone(QTimeZone::systemTimeZone())
{}

int UnsplashPhotoRows::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Returns null outside the range. The pointer leads into the model's own list, so it must not be
// kept across setRows().
const UnsplashOwnPhoto* UnsplashPhotoRows::row(int index) const
{
    return index >= 0 && index < m_rows.size() ? &m_rows[index] : nullptr;
}

// A linear search; were an id to occur twice, the first row would win.
int UnsplashPhotoRows::rowOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].photo.id == id)
            return int(i);
    return -1;
}

QString UnsplashPhotoRows::originOf(const UnsplashOwnPhoto& photo) const
{
    return UnsplashPhotoTexts::origin(photo.original, m_trips);
}

// Makes a row's texts on first request and hands out the kept ones afterwards. The row must lie in
// range, which data() checks first. The reference points into the cache and ends with the next
// setRows(), setTrips() or setTimeZone().
const UnsplashPhotoRows::Texts& UnsplashPhotoRows::texts(int row) const
{
    std::optional<Texts>& kept = m_texts[size_t(row)];
    if (!kept) {
        const UnsplashOwnPhoto& own = m_rows[row];
        Texts made;
        made.title = UnsplashPhotoTexts::title(own.photo);
        made.detail = UnsplashPhotoTexts::detail(own.photo, originOf(own), m_zone);
        made.views = UnsplashPhotoTexts::number(own.photo.views);
        made.downloads = UnsplashPhotoTexts::number(own.photo.downloads);
        // Read out as one sentence, for example "Nebel, Nur bei Unsplash, Aufrufe 12, Downloads –,
        // Kein Original in der Bibliothek" for a photo without upload date, download count and
        // original.
        made.accessible = made.title + QStringLiteral(", ") + made.detail + QStringLiteral(", Aufrufe ") + made.views
            + QStringLiteral(", Downloads ") + made.downloads;
        if (!own.original)
            made.accessible += QStringLiteral(", Kein Original in der Bibliothek");
        kept = std::move(made);
        ++m_textsMade;
    }
    return *kept;
}

QVariant UnsplashPhotoRows::data(const QModelIndex& index, int role) const
{
    // A valid index can still be older than the current rows, so its row is checked against their
    // number before it reaches the list or the text cache.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const UnsplashOwnPhoto& own = m_rows[index.row()];
    switch (role) {
    case idRole:
        return own.photo.id;
    case Qt::DisplayRole:
    case titleRole:
        return texts(index.row()).title;
    case detailRole:
        return texts(index.row()).detail;
    case viewsRole:
        return texts(index.row()).views;
    case downloadsRole:
        return texts(index.row()).downloads;
    case Qt::AccessibleTextRole:
        return texts(index.row()).accessible;
    // The delegate picks the ink by these flags instead of comparing the cell's text with the
    // dash.
    case hasViewsRole:
        return own.photo.views.has_value();
    case hasDownloadsRole:
        return own.photo.downloads.has_value();
    case originalRole:
        return own.original ? own.original->string() : QString();
    case workingRole:
        return m_working && *m_working == own.photo.id;
    default:
        return {};
    }
}

Qt::ItemFlags UnsplashPhotoRows::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// The text cache gets its new size inside the reset, because whoever reacts to the end of the
// reset may ask for texts at once. The working id stays as it is, so its photo is still marked at
// its new place in a new order.
void UnsplashPhotoRows::setRows(QList<UnsplashOwnPhoto> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_texts.assign(size_t(m_rows.size()), std::nullopt);
    m_textsMade = 0;
    endResetModel();
}

void UnsplashPhotoRows::setTrips(QList<kelvast::Trip> trips)
{
    m_trips = std::move(trips);
    // The origin is part of the detail and accessible texts, so all kept texts go. They must be
    // gone before the signal, or a reader of it would get the old origins.
    m_texts.assign(size_t(m_rows.size()), std::nullopt);
    // With no rows the last index would be -1, so there is nothing to report.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

void UnsplashPhotoRows::setWorking(const std::optional<QString>& id)
{
    if (m_working == id)
        return;
    // Two rows change: the one that loses the spinner and the one that gains it. The old id is
    // copied first, and the new one is set before the signals, because the view's followWorking()
    // reads it while handling them.
    const std::optional<QString> before = m_working;
    m_working = id;
    for (const std::optional<QString>& changed : {before, id})
        if (changed)
            if (const int row = rowOf(*changed); row >= 0)
                emit dataChanged(index(row), index(row), {workingRole});
}

void UnsplashPhotoRows::setTimeZone(const QTimeZone& zone)
{
    m_zone = zone;
    // The upload month depends on the zone: an upload shortly before midnight at the end of a
    // month can fall into the next month further east.
    m_texts.assign(size_t(m_rows.size()), std::nullopt);
}

// ---- delegate ---------------------------------------------------------------

UnsplashPhotoRowDelegate::UnsplashPhotoRowDelegate(UnsplashPhotoList* list) : QStyledItemDelegate(list), m_list(list)
{}

QSize UnsplashPhotoRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Must stay the same fixed height that fitHeight() and the view's sizeHint() multiply by the
    // number of rows; otherwise the rows would not fill the view exactly.
    return {option.rect.width(), rowHeight};
}

QString UnsplashPhotoRowDelegate::buttonHelp()
{
    return QStringLiteral("Für Instagram, Text, Sammlung, bei Unsplash ansehen");
}

// Painting, clicks, tooltips and menu positions all use this rectangle, so the visible button and
// its active area agree. QRect::right() is the last pixel inside, hence the + 1: a row from 0 of
// width 800 has right() 799, and the button starts at 772, 14 below the row's top.
QRect UnsplashPhotoRowDelegate::buttonRect(const QRect& row)
{
    // At its natural size, at the trailing edge of the action cell.
    return {row.right() + 1 - buttonSide, row.top() + (row.height() - buttonSide) / 2, buttonSide, buttonSide};
}

QRectF UnsplashPhotoRowDelegate::thumbnailRect(const QRect& row)
{
    return {double(row.left()), row.top() + (row.height() - thumbnailHeight) / 2.0, double(thumbnailWidth),
            double(thumbnailHeight)};
}

// Draws from the index's roles and from the view's state. It runs for rows in view, so the texts
// and thumbnails are requested from here and nowhere else in the list.
void UnsplashPhotoRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // The hairline along the top edge.
    painter->fillRect(QRectF(row.left(), row.top(), row.width(), 1), Palette::hairline());

    // The thumbnail, or the placeholder with its symbol.
    const QRectF thumb = thumbnailRect(row);
    const QString original = index.data(UnsplashPhotoRows::originalRole).toString();
    const std::optional<QString>& folder = m_list->libraryFolder();
    // The inner save keeps the rounded clip to the thumbnail; without its restore the texts and
    // the button would be clipped away. Intersecting leaves the clip set by the view in force.
    painter->save();
    painter->setClipPath(roundedShape(thumb, thumbnailCorner), Qt::IntersectClip);
    std::optional<QString> file;
    // The placeholder stays when the photo has no original, no library folder is set, or the path
    // text does not make a valid relative path.
    if (!original.isEmpty() && folder)
        if (const std::optional<RelativePath> path = RelativePath::make(original))
            file = path->url(*folder);
    if (file) {
        bool missing = false;
        const std::optional<QImage> image = m_list->picture(*file, missing);
        Thumbnail::paint(*painter, thumb, image, missing, *file, thumbnailSide);
    } else {
        painter->fillRect(thumb, Palette::well());
        Symbols::paintAt(*painter, thumb.center(), placeholderSymbol, QStringLiteral("photo.on.rectangle.angled"),
                         Palette::inkMuted());
    }
    painter->restore();

    // The cells from the trailing edge: action, downloads, views.
    const int actionLeft = row.right() + 1 - actionCell;
    const QRect downloadsCell(actionLeft - numberCell, row.top(), numberCell, row.height());
    const QRect viewsCell(downloadsCell.left() - numberCell, row.top(), numberCell, row.height());

    // The text column, up to at least 12 before the number cells.
    const double textLeft = thumb.right() + textGap;
    // A narrow row would make this negative; 0 leaves the texts without room instead.
    const double textWidth = std::max(0.0, viewsCell.left() - 12 - textLeft);
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF detailMetrics(detailFont());
    // Title, gap and detail are centred in the row as one block, so the height follows the fonts'
    // metrics.
    const double block = titleMetrics.height() + lineGap + detailMetrics.height();
    const double top = row.top() + (row.height() - block) / 2;
    painter->setFont(titleFont());
    painter->setPen(Palette::ink());
    painter->drawText(
        QRectF(textLeft, top, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(UnsplashPhotoRows::titleRole).toString(), Qt::ElideRight, textWidth));
    painter->setFont(detailFont());
    painter->setPen(Palette::inkMuted());
    painter->drawText(
        QRectF(textLeft, top + titleMetrics.height() + lineGap, textWidth, detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        detailMetrics.elidedText(index.data(UnsplashPhotoRows::detailRole).toString(), Qt::ElideRight, textWidth));

    // The numbers, in ink when present, "–" in the secondary colour.
    painter->setFont(numberFont());
    painter->setPen(index.data(UnsplashPhotoRows::hasViewsRole).toBool() ? Palette::ink() : Palette::inkMuted());
    painter->drawText(viewsCell, Qt::AlignRight | Qt::AlignVCenter,
                      index.data(UnsplashPhotoRows::viewsRole).toString());
    painter->setPen(index.data(UnsplashPhotoRows::hasDownloadsRole).toBool() ? Palette::ink() : Palette::inkMuted());
    painter->drawText(downloadsCell, Qt::AlignRight | Qt::AlignVCenter,
                      index.data(UnsplashPhotoRows::downloadsRole).toString());

    // The action cell: the spinner while this photo's assignment starts,
    // else the menu button at the opacity of its fade.
    const QRect button = buttonRect(row);
    const QString id = index.data(UnsplashPhotoRows::idRole).toString();
    if (index.data(UnsplashPhotoRows::workingRole).toBool()) {
        // The pen is 2 wide and centred on the path, so a ring of 14 covers 16 in all.
        QRectF ring(0, 0, spinnerSide - 2, spinnerSide - 2);
        ring.moveCenter(QRectF(button).center());
        painter->setPen(QPen(Palette::hairline(), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(ring);
        painter->setPen(QPen(Palette::inkMuted(), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. At
        // angle 0 the arc starts at the top, and the negative span runs 100 degrees clockwise; at
        // 30 it starts at one o'clock.
        painter->drawArc(ring, (90 - m_list->spinnerAngle()) * 16, -100 * 16);
    } else if (const double opacity = m_list->buttonOpacity(id); opacity > 0) {
        // The flag belongs to the hovered row alone; rows whose buttons are still fading out must
        // not take the highlighted look.
        const bool overButton = m_list->hovered() == id && m_list->isOverButton();
        const ButtonLook look = ToolbarIconButtonStyle::look(overButton, false, false, Palette::accent());
        // Applies to all that follows, so the button has to be drawn last; the final restore
        // undoes it.
        painter->setOpacity(opacity);
        painter->setPen(Qt::NoPen);
        painter->setBrush(look.fill);
        painter->drawPath(roundedShape(QRectF(button), 8));
        const double glyph = ToolbarIconButtonStyle::font().pixelSize();
        QRectF icon(0, 0, glyph, glyph);
        icon.moveCenter(QRectF(button).center());
        Symbols::paint(*painter, icon, QStringLiteral("ellipsis"), look.label);
    }
    painter->restore();
}

// ---- the view ---------------------------------------------------------------

UnsplashPhotoList::UnsplashPhotoList(UnsplashStudioModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(this), m_pictures(keptPictures)
{
    // The model and the delegate are members of the list; QListView uses them without taking
    // ownership.
    setModel(&m_rows);
    setItemDelegate(&m_delegate);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without selection there is still a current row, which the keyboard and the context menu key
    // work on.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, moves would arrive only while a mouse button is held, and the menu buttons
    // would not fade in on hover.
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Deine Fotos"));

    // A reset can change both the number of rows and whether a photo is at work, so both are
    // brought up to date. A plain data change leaves the number alone.
    connect(&m_rows, &QAbstractItemModel::modelReset, this, [this] {
        fitHeight();
        followWorking();
    });
    connect(&m_rows, &QAbstractItemModel::dataChanged, this, [this] { followWorking(); });

    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, viewport(), [this] { viewport()->update(); });
    // Once the fade has ended, the rows that faded out are dropped, so the table does not grow as
    // the pointer travels; the hovered row stays noted at full opacity.
    connect(&m_fade, &QVariantAnimation::finished, this, [this] {
        m_fadeFrom.clear();
        if (m_hovered)
            m_fadeFrom.insert(*m_hovered, 1.0);
    });
    m_spin.setInterval(spinStepMs);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        if (m_rows.working())
            updateRow(*m_rows.working());
    });
    fitHeight();
}

void UnsplashPhotoList::setLibraryFolder(const std::optional<QString>& folder)
{
    if (m_folder == folder)
        return;
    m_folder = folder;
    // Pictures and failures are keyed by full path and belong to the old folder. The pending notes
    // go too, so that a file can be asked for again.
    m_pictures.clear();
    m_pending.clear();
    m_missing.clear();
    viewport()->update();
}

// Called while painting, so it must not wait: it returns the kept picture, or nothing while an
// answer is due. A file noted as missing is not asked for again until the folder changes. A
// picture pushed out of the bounded cache is in neither set and is asked for again on its next
// paint.
std::optional<QImage> UnsplashPhotoList::picture(const QString& file, bool& missing)
{
    missing = m_missing.contains(file);
    if (const QImage* kept = m_pictures.object(file))
        return *kept;
    if (missing || m_pending.contains(file) || !m_model)
        return std::nullopt;
    m_asked.append(file);
    // Noted before the request, because the answer may come within the call and removes the note
    // again. In the other order an immediate answer would leave the file pending for good.
    m_pending.insert(file);
    // The cache may answer at once (from memory) or later from its pool; a
    // late answer repaints the list, whose next paint finds the picture here.
    QPointer<UnsplashPhotoList> self(this);
    // Shared with the callback, which can outlive this call. It tells an answer during the paint,
    // which needs no further repaint, from a late one, which does.
    auto answeringNow = std::make_shared<bool>(true);
    m_model->thumbnailImage(file, UnsplashPhotoRowDelegate::thumbnailSide, this,
                            [self, file, answeringNow](const std::optional<QImage>& image) {
                                // The list may have been destroyed before a late answer arrives.
                                if (!self)
                                    return;
                                self->m_pending.remove(file);
                                if (image)
                                    self->m_pictures.insert(file, new QImage(*image));
                                else
                                    self->m_missing.insert(file);
                                if (!*answeringNow)
                                    self->viewport()->update();
                            });
    *answeringNow = false;
    // Looked up a second time, since an immediate answer has already filled one of the two
    // containers.
    missing = m_missing.contains(file);
    if (const QImage* kept = m_pictures.object(file))
        return *kept;
    return std::nullopt;
}

// Blends from the opacity noted at the start of the fade towards 1 for the hovered row and 0 for
// the others. A row without a note starts at 0; when no fade runs, the target itself holds.
double UnsplashPhotoList::buttonOpacity(const QString& id) const
{
    const double from = m_fadeFrom.value(id, 0.0);
    const double to = m_hovered == id ? 1.0 : 0.0;
    if (m_fade.state() != QAbstractAnimation::Running)
        return to;
    return lerp(from, to, m_fade.currentValue().toDouble());
}

void UnsplashPhotoList::setHovered(const std::optional<QString>& id, bool overButton)
{
    // Moving within one row starts no new fade; only crossing the button's edge repaints that row.
    if (m_hovered == id) {
        if (m_overButton != overButton) {
            m_overButton = overButton;
            updateRow(*id);
        }
        return;
    }
    // Every row starts the new fade from where it stands now.
    QHash<QString, double> from;
    // buttonOpacity() reads the old notes and the old hovered id, so all values are taken before
    // either is replaced. Example: the pointer goes from A to B and, with the fade at 0.25, back
    // to A. A then stands at 0.75 and B at 0.25, and both go on from there without a jump.
    for (auto it = m_fadeFrom.cbegin(); it != m_fadeFrom.cend(); ++it)
        if (const double now = buttonOpacity(it.key()); now > 0)
            from.insert(it.key(), now);
    // The row being left may have no note of its own, because it started its fade at 0, so it is
    // added separately.
    if (m_hovered)
        from.insert(*m_hovered, buttonOpacity(*m_hovered));
    m_fadeFrom = from;
    m_hovered = id;
    m_overButton = overButton && id.has_value();
    const Curve curve = Motion::pick(Motion::quick);
    Motion::run(m_fade, curve, 0.0, 1.0);
    viewport()->update();
}

void UnsplashPhotoList::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        setHovered(std::nullopt, false);
    } else {
        // The event position, the row's rectangle and the button's are all in viewport
        // coordinates, so they compare directly.
        const bool over = UnsplashPhotoRowDelegate::buttonRect(visualRect(index)).contains(event->position().toPoint());
        setHovered(index.data(UnsplashPhotoRows::idRole).toString(), over);
    }
    QListView::mouseMoveEvent(event);
}

void UnsplashPhotoList::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The row at work shows the spinner in the button's place, so a press there falls through to
    // the base class.
    if (event->button() == Qt::LeftButton && index.isValid() && !index.data(UnsplashPhotoRows::workingRole).toBool()) {
        const QRect button = UnsplashPhotoRowDelegate::buttonRect(visualRect(index));
        if (button.contains(event->position().toPoint())) {
            // Makes the clicked row current, so that the keyboard continues from it.
            setCurrentIndex(index);
            // bottomLeft() is still the button's last pixel line; one further down the menu starts
            // just below it.
            emit menuRequested(index.row(), viewport()->mapToGlobal(button.bottomLeft() + QPoint(0, 1)));
            event->accept();
            return;
        }
    }
    QListView::mousePressEvent(event);
}

void UnsplashPhotoList::leaveEvent(QEvent* event)
{
    // No more moves arrive once the pointer is outside, so the button would otherwise stay visible
    // on the last row.
    setHovered(std::nullopt, false);
    QListView::leaveEvent(event);
}

void UnsplashPhotoList::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard the pointer's place means nothing, so the current row is used and the menu
    // is placed at its button.
    QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid() || index.data(UnsplashPhotoRows::workingRole).toBool())
        return;
    const QPoint at = event->reason() == QContextMenuEvent::Mouse
        ? event->globalPos()
        : viewport()->mapToGlobal(UnsplashPhotoRowDelegate::buttonRect(visualRect(index)).bottomLeft());
    emit menuRequested(index.row(), at);
}

void UnsplashPhotoList::keyPressEvent(QKeyEvent* event)
{
    // Return or Space on the current row opens its menu, as the button would.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        && currentIndex().isValid() && !currentIndex().data(UnsplashPhotoRows::workingRole).toBool()) {
        const QRect button = UnsplashPhotoRowDelegate::buttonRect(visualRect(currentIndex()));
        emit menuRequested(currentIndex().row(), viewport()->mapToGlobal(button.bottomLeft()));
        return;
    }
    // The other keys, the arrows among them, stay with QListView, which moves the current row.
    QListView::keyPressEvent(event);
}

bool UnsplashPhotoList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && !index.data(UnsplashPhotoRows::workingRole).toBool()
            && UnsplashPhotoRowDelegate::buttonRect(visualRect(index)).contains(help->pos()))
            QToolTip::showText(help->globalPos(), UnsplashPhotoRowDelegate::buttonHelp(), viewport());
        else
            QToolTip::hideText();
        // Handled in both cases, so the base class shows no tooltip of its own for the rest of the
        // row.
        return true;
    }
    return QListView::viewportEvent(event);
}

void UnsplashPhotoList::wheelEvent(QWheelEvent* event)
{
    // The list never scrolls itself: the page's scroll area takes the wheel.
    event->ignore();
}

QSize UnsplashPhotoList::sizeHint() const
{
    // The same product as in fitHeight(): 10 rows give 560. It comes from the model's rows rather
    // than the view's layout, so it is right before the first layout.
    return {QListView::sizeHint().width(), int(m_rows.rows().size()) * UnsplashPhotoRowDelegate::rowHeight};
}

QSize UnsplashPhotoList::minimumSizeHint() const
{
    // Width 0 lets a layout shrink the list freely, while the height still has to hold all rows.
    return {0, sizeHint().height()};
}

// Needed after each change in the number of rows. As the list does not scroll, rows beyond its
// height could not be reached.
void UnsplashPhotoList::fitHeight()
{
    setFixedHeight(int(m_rows.rows().size()) * UnsplashPhotoRowDelegate::rowHeight);
    updateGeometry();
}

void UnsplashPhotoList::followWorking()
{
    // Runs on each data change, so a running timer is left alone: starting it again would put off
    // its next step each time.
    if (m_rows.working() && !m_spin.isActive())
        m_spin.start();
    else if (!m_rows.working())
        m_spin.stop();
}

void UnsplashPhotoList::updateRow(const QString& id)
{
    // The id may have no row any more after new rows were set; then there is nothing to repaint.
    // Otherwise only that row is redrawn, which keeps the spinner's steps cheap.
    const int row = m_rows.rowOf(id);
    if (row >= 0)
        viewport()->update(visualRect(m_rows.index(row)));
}

} // namespace quorvel
