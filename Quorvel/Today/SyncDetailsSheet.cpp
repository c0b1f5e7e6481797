/*
 * Shows where each trip's pictures lie, in a dialog with a tickable table of trips and, below it,
 * sections for the next uploads and the folders found only in the cloud. The table model copies
 * trips, folder and covers from the library and works out a row when it is first asked for. The
 * delegate paints from that row and turns clicks and keys on the tick into setData, which writes
 * through to the today model and drops the cached row. The list is as high as its rows, so the
 * scroll area around it does the scrolling. Change signals lead to SyncDetailsSheet::rebuild,
 * which refreshes the table in place and replaces the sections below it.
 */
#include "Quorvel/Today/SyncDetailsSheet.h"

#include "Quorvel/AppModel/TodayModel.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/Protection/CopyRunModel.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/Today/TodayView.h"
#include "core/GermanFormat.h"
#include "core/MediaKind.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace quorvel {

namespace detail_syncdetailssheet {

// The parent may be null: cloudOnlyCells makes its symbol before the row that will hold it exists.
QLabel* symbolLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::icon(name, Palette::inkMuted(), 13).pixmap(13, 13));
    label->setAccessibleName(QString());
    return label;
}

} // namespace detail_syncdetailssheet

using namespace detail_syncdetailssheet;

// ---- TripPlacesModel -----------------------------------------------------------

namespace detail_syncdetailssheet {

// Finds a place by its exact name; the first match wins. Without a match the cell is still made,
// marked as not found and without a fraction, so both place columns have something to paint for a
// trip that has no such place.
SyncDetails::PlaceCell placeOf(const QList<StatusPlace>& places, const QString& name)
{
    for (const StatusPlace& place : places)
        if (place.name == name)
            return SyncDetails::placeCell(name, true, place.fraction, place.detail);
    return SyncDetails::placeCell(name, false, std::nullopt, QString());
}

} // namespace detail_syncdetailssheet

// Filled at once, so a view attached later finds the right row count.
TripPlacesModel::TripPlacesModel(const TodayFaces& faces, QObject* parent) : QAbstractListModel(parent), m_model(faces)
{
    refresh();
}

// Takes fresh copies from the library and forgets the worked-out rows. Folders A, B that are still
// A, B afterwards count as the same rows, even if titles or sizes changed, and get dataChanged; A,
// B turning into B, A or A, B, C is a model reset. Without a library the table becomes empty.
// Loaded covers and running requests are kept, since they are filed by path and not by row.
void TripPlacesModel::refresh()
{
    QList<kelvast::Trip> trips;
    std::optional<QString> folder;
    kelvast::ArrangedLibrary arranged;
    if (const LibraryReadingsModel* library = m_model.library()) {
        trips = library->trips();
        folder = library->folder();
        // The covers are the arrangement's own; arranging the whole library
        // (groups, sorting) is not needed for them.
        arranged.covers = library->arrangement().covers;
    }
    // Compared before m_trips is replaced below. The sizes come first because std::equal takes the
    // length from the first range and would read past the end of a shorter m_trips.
    const bool sameRows = trips.size() == m_trips.size()
        && std::equal(trips.cbegin(), trips.cend(), m_trips.cbegin(),
                      [](const kelvast::Trip& a, const kelvast::Trip& b) { return a.folder == b.folder; });
    if (!sameRows)
        beginResetModel();
    m_trips = std::move(trips);
    m_folder = std::move(folder);
    m_arranged = std::move(arranged);
    // One empty slot per trip: m_rows and m_trips must keep the same length, as both are read with
    // the same row number.
    m_rows.assign(size_t(m_trips.size()), std::nullopt);
    m_workedOut = 0;
    if (!sameRows) {
        endResetModel();
    } else if (!m_trips.isEmpty()) {
        // The same adventures: the rows stay (and the current row with them),
        // their values are worked out again as they are painted.
        emit dataChanged(index(0), index(int(m_trips.size()) - 1));
    }
}

// A flat list: a valid parent is a row, and rows have no children.
int TripPlacesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_trips.size());
}

// Works out a row on first use and keeps it in its slot, so a long library costs only the rows
// that are asked for. The row number must be in range. The reference points into m_rows: it ends
// with the next refresh() and when setIncluded() empties this slot, so it must not be held across
// either.
const SyncDetails::TripPlacesRow& TripPlacesModel::row(int at) const
{
    std::optional<SyncDetails::TripPlacesRow>& slot = m_rows.at(size_t(at));
    if (slot)
        return *slot;
    const kelvast::Trip& trip = m_trips.at(at);
    // Without a today model the row still shows, with no places and counted as not included.
    const QList<StatusPlace> places = m_model ? m_model->statusPlaces(trip) : QList<StatusPlace>{};
    std::optional<QString> cover;
    // The cover's path is relative to the library folder, so both are needed: folder "/a" and file
    // "b/c.jpg" give "/a/b/c.jpg". If either is missing, the row has no cover and no image is ever
    // requested for it.
    if (const std::optional<kelvast::LibraryFile> file = m_arranged.cover(trip); file && m_folder)
        cover = *m_folder + QLatin1Char('/') + file->path.string();
    slot = SyncDetails::tripPlacesRow(trip, m_model && m_model->isTripIncluded(trip),
                                      placeOf(places, QStringLiteral("Backup")),
                                      placeOf(places, QStringLiteral("OneDrive")), cover);
    // Counts the filled slots: up here, down when setIncluded() empties one, and back to zero in
    // refresh().
    ++m_workedOut;
    return *slot;
}

// Answers from m_covers, or starts a load and returns a null image for now. A path is in one of
// three states: not asked for, listed in m_coverRequests, or finished in m_covers. A failed load
// is finished too, kept as a null image, so repainting does not request it again and again.
QImage TripPlacesModel::coverImage(int at) const
{
    const std::optional<QString>& cover = row(at).cover;
    if (!cover)
        return {};
    const auto found = m_covers.constFind(*cover);
    if (found != m_covers.cend())
        return found.value();
    // The row may be painted many times while its cover loads; one request is enough.
    if (m_coverRequests.contains(*cover))
        return {};
    // Made by the thumbnail cache off the GUI thread; the row repaints once it is there.
    m_coverRequests.insert(*cover);
    // The image may arrive after the model is gone; the callback then finds a null pointer and
    // leaves.
    QPointer<const TripPlacesModel> self(this);
    // Copied because cover refers into m_rows, which a refresh may replace before the image
    // arrives.
    const QString file = *cover;
    ThumbnailCache::shared().image(file, coverSide, const_cast<TripPlacesModel*>(this),
                                   [self, file](std::optional<QImage> image) {
                                       if (!self)
                                           return;
                                       // Painting reaches this through const methods, but emitting
                                       // dataChanged needs the model non-const.
                                       auto* model = const_cast<TripPlacesModel*>(self.data());
                                       model->m_coverRequests.remove(file);
                                       model->m_covers.insert(file, image.value_or(QImage()));
                                       // Rows are matched by path, not by the number they had at
                                       // the request, since a refresh may have moved them
                                       // meanwhile. Several rows can share a cover. Slots not
                                       // worked out are passed over: they find the image in
                                       // m_covers when they are next painted.
                                       for (size_t at = 0; at < model->m_rows.size(); ++at)
                                           if (model->m_rows[at] && model->m_rows[at]->cover == file)
                                               emit model->dataChanged(model->index(int(at)), model->index(int(at)));
                                   });
    return {};
}

// True only once a load has finished without a picture. A cover still loading and a row with no
// cover both give false, which lets paintCover tell a plain well from one with a symbol.
bool TripPlacesModel::isCoverMissing(int at) const
{
    const std::optional<QString>& cover = row(at).cover;
    if (!cover)
        return false;
    const auto found = m_covers.constFind(*cover);
    return found != m_covers.cend() && found.value().isNull();
}

// The title comes straight from the trip; the check state, description and help go through row()
// and so fill the cache for that row.
QVariant TripPlacesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m_trips.at(index.row()).title;
    case Qt::CheckStateRole:
        return row(index.row()).included ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleDescriptionRole:
        return row(index.row()).accessibleDescription;
    case Qt::ToolTipRole:
        return row(index.row()).checkHelp;
    default:
        return {};
    }
}

// Reached from the delegate's editorEvent. Anything other than Qt::Checked, a partial check
// included, counts as switching the trip off.
bool TripPlacesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::CheckStateRole || !m_model)
        return false;
    setIncluded(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

void TripPlacesModel::setIncluded(int at, bool on)
{
    if (!m_model || at < 0 || at >= rowCount())
        return;
    // A copy, not a reference: if the call below sets off the sheet's rebuild, refresh() replaces
    // m_trips while the trip is still in use.
    const kelvast::Trip trip = m_trips.at(at);
    m_model->setTripIncluded(trip, on);
    // The model has changed the scopes at once: this row reads them again.
    if (m_rows.at(size_t(at))) {
        // Emptied only if still filled, so that a refresh during the call above does not make
        // m_workedOut count down twice for the same row.
        m_rows.at(size_t(at)).reset();
        --m_workedOut;
    }
    emit dataChanged(index(at), index(at));
}

// Not selectable, in keeping with the list's NoSelection mode. The checkable flag is what
// editorEvent tests before it handles a click or key.
Qt::ItemFlags TripPlacesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
}

// ---- TripPlacesDelegate ---------------------------------------------------------

const QList<DataColumn>& TripPlacesDelegate::columns()
{
    // Shared by the table's header and the cells below it, so the two line up. The order matters:
    // cells() takes the frames by position, 0 to 4. A column without a width takes all the
    // remaining room, so there must be just one of them.
    static const QList<DataColumn> shared{
        {QString(), QString(), 22, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Abenteuer"), QStringLiteral("Abenteuer"), std::nullopt, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("Größe"), QStringLiteral("Größe"), 80, Qt::AlignRight | Qt::AlignVCenter},
        {QStringLiteral("Backup"), QStringLiteral("Backup"), 120, Qt::AlignLeft | Qt::AlignVCenter},
        {QStringLiteral("OneDrive"), QStringLiteral("OneDrive"), 120, Qt::AlignLeft | Qt::AlignVCenter},
    };
    return shared;
}

// The effects may be null: rows are then painted at full strength, in place and without a hover.
TripPlacesDelegate::TripPlacesDelegate(ListRowEffects* effects, QObject* parent)
    : QStyledItemDelegate(parent), m_effects(effects)
{}

// In a row 800 wide the fixed columns take 22 + 80 + 120 + 120 = 342, the padding 16 and the four
// gaps 64, which leaves 378 for the adventure. The cells then start at 8, 46, 440, 536 and 672,
// and the last ends at 792, 8 short of the edge. Painting, hit tests, the tooltip and checkRect
// all use these frames, so a change here moves them together.
TripPlacesDelegate::Cells TripPlacesDelegate::cells(const QRectF& row, int indicatorSide)
{
    // The table's frame: 8 of padding at the sides, 16 between cells, the
    // fixed columns at their widths and the adventure column taking the rest.
    const QList<DataColumn>& shared = columns();
    constexpr double padding = 8;
    constexpr double spacing = 16;
    double fixed = 0;
    for (const DataColumn& column : shared)
        fixed += column.width.value_or(0);
    // Below a width of 422 nothing is left over; the adventure column then gets zero rather than a
    // negative width.
    const double rest = std::max(0.0, row.width() - 2 * padding - spacing * double(shared.size() - 1) - fixed);
    QList<QRectF> frames;
    double x = row.left() + padding;
    for (const DataColumn& column : shared) {
        const double width = column.width.value_or(rest);
        // One pixel less than the row, which keeps the cells clear of the hairline at the bottom.
        frames.append(QRectF(x, row.top(), width, row.height() - 1));
        x += width + spacing;
    }
    const QRectF first = frames.at(0);
    // Centred by height in the first column, at its left edge. With a frame 44 high and an
    // indicator of 14, the tick starts 15 below the top.
    const QRectF check(first.left(), first.center().y() - indicatorSide / 2.0, indicatorSide, indicatorSide);
    return {check, frames.at(1), frames.at(2), frames.at(3), frames.at(4)};
}

// The same fixed height that TripPlacesList multiplies by its row count; a height that varied by
// row would make the list too short or too tall.
QSize TripPlacesDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

namespace detail_syncdetailssheet {

// Only the indicator's width is read, as the tick is treated as a square. Without a widget in the
// option the application's style stands in.
int indicatorSide(const QStyleOptionViewItem& option)
{
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
}

/// A place cell: the bar with its share (or a check mark when complete), or
/// the detail (or "–") in muted grey, one line.
void paintPlaceCell(QPainter& painter, const QRectF& frame, const SyncDetails::PlaceCell& cell)
{
    if (!cell.fraction) {
        painter.setFont(Font::text(12));
        painter.setPen(Palette::inkFaint());
        painter.drawText(frame, Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(cell.text, Qt::ElideRight, int(frame.width())));
        return;
    }
    // Keeps the bar inside its track: a share of 1.2 is drawn as full and gets the check mark.
    const double fraction = std::clamp(*cell.fraction, 0.0, 1.0);
    // The track is 56 wide, so a share of 0.25 fills 14 of it. The figure starts 8 further on, at
    // 64, which leaves 56 for it in a column of 120.
    const QRectF track(frame.left(), frame.center().y() - 2, 56, 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::rule());
    painter.drawPath(capsuleShape(track));
    if (fraction > 0) {
        painter.setBrush(Palette::ok());
        painter.drawPath(capsuleShape(QRectF(track.left(), track.top(), track.width() * fraction, track.height())));
    }
    painter.restore();
    const QRectF figure(track.right() + 8, frame.top(), frame.right() - track.right() - 8, frame.height());
    // Only a full share gets the check mark; 0.999 still goes through the percent text.
    if (fraction >= 1) {
        Symbols::paint(painter, QRectF(figure.left(), figure.center().y() - 5, 10, 10), QStringLiteral("checkmark"),
                       Palette::ok());
    } else {
        painter.setFont(Font::figures(12));
        painter.setPen(Palette::inkMuted());
        painter.drawText(figure, Qt::AlignLeft | Qt::AlignVCenter, kelvast::GermanFormat::percent(fraction));
    }
}

/// The cover, 30 × 22 with corner radius 4: the picture filling it, the well
/// while it loads (with the photo or film symbol once it is known that there
/// is no picture), or a tile in the placeholder colour without a cover.
void paintCover(QPainter& painter, const QRectF& box, const std::optional<QString>& cover, const QImage& picture,
                bool missing)
{
    const bool hasCover = cover.has_value();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    corners.addRoundedRect(box, 4, 4);
    if (!hasCover) {
        painter.fillPath(corners, Palette::rule());
        painter.restore();
        return;
    }
    painter.fillPath(corners, Palette::well());
    if (!picture.isNull()) {
        // The enlarged picture reaches past the box on one axis, so it is cut to the rounded
        // corners. The restore at the end lifts the clip again.
        painter.setClipPath(corners);
        // Scaled until both sides are covered, keeping the proportions: 400 × 300 becomes 30 ×
        // 22.5 for a box of 30 × 22, and centring loses a quarter of a pixel at the top and at the
        // bottom.
        QSizeF fill = picture.deviceIndependentSize();
        fill.scale(box.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), fill);
        target.moveCenter(box.center());
        painter.drawImage(target, picture);
    } else if (missing) {
        // The cover is known to be set here, as the case without one has returned above. The
        // file's extension alone decides between film and photo.
        const bool video =
            kelvast::mediakind::fromFileExtension(QFileInfo(*cover).suffix()) == kelvast::MediaKind::video;
        const double side = std::min(TripPlacesModel::coverSide * 0.18, 34.0);
        QRectF symbol(0, 0, side, side);
        symbol.moveCenter(box.center());
        Symbols::paint(painter, symbol, video ? QStringLiteral("film") : QStringLiteral("photo"),
                       Palette::withOpacity(Palette::inkMuted(), 0.45));
    }
    painter.restore();
}

} // namespace detail_syncdetailssheet

// Reads the worked-out row directly instead of going through data() role by role, so it needs a
// TripPlacesModel and draws nothing for another model. The first paint of a row is usually what
// works it out and starts loading its cover.
void TripPlacesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const TripPlacesModel*>(index.model());
    if (!model)
        return;
    const SyncDetails::TripPlacesRow& row = model->row(index.row());
    painter->save();
    // The staggered appearance (fade and rise) and the row's own opacity
    // while its adventure is left out.
    const double appear = m_effects ? m_effects->opacity(index.row()) : 1.0;
    // A row that has not begun to appear is skipped whole, before its cover is requested.
    if (appear <= 0) {
        painter->restore();
        return;
    }
    // The two multiply: a left-out trip halfway through appearing is drawn at 0.5 × 0.6 = 0.3.
    painter->setOpacity(appear * (row.included ? 1.0 : 0.6));
    const QRectF rect = QRectF(option.rect).translated(0, m_effects ? m_effects->offset(index.row()) : 0.0);
    if (m_effects)
        m_effects->paintHover(*painter, rect, index);
    painter->fillRect(QRectF(rect.left(), rect.top() + rect.height() - 1, rect.width(), 1), Palette::hairline());

    const int side = indicatorSide(option);
    const Cells frames = cells(rect, side);

    // The tick, drawn as the style draws a check box.
    QStyleOptionViewItem check(option);
    check.rect = frames.check.toRect();
    // The view's own on, off and focus bits are removed first. The tick then follows the row
    // alone, and the style draws no focus frame beside the ring painted below.
    check.state = (option.state & ~(QStyle::State_On | QStyle::State_Off | QStyle::State_HasFocus))
        | (row.included ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);
    if (option.state.testFlag(QStyle::State_HasFocus) && option.widget && option.widget->hasFocus()) {
        // The keyboard focus ring around the tick, as `FocusRing` draws it.
        constexpr double tickRadius = 2;
        // A pen is centred on its path, so the path lies half a line width inside the ring's outer
        // edge. With an outside of 3 and a line of 2, the path runs 2 out and the stroke covers 1
        // to 3.
        const double out = FocusRing::outside - FocusRing::lineWidth / 2.0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Palette::accent(), FocusRing::lineWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(frames.check.adjusted(-out, -out, out, out), tickRadius + FocusRing::outside,
                                 tickRadius + FocusRing::outside);
        painter->restore();
    }

    // Cover, title and second line.
    const QRectF adventure = frames.adventure;
    const QRectF coverBox(adventure.left(), adventure.center().y() - 11, 30, 22);
    // On the first paint this starts the load and gives a null image, and the cover does not count
    // as missing yet, so the plain well shows. The model's dataChanged brings the row back here
    // once the load has finished.
    const QImage picture = model->coverImage(index.row());
    paintCover(*painter, coverBox, row.cover, picture, model->isCoverMissing(index.row()));
    double x = coverBox.right() + 10;
    const QFont titleFont = Font::text(13, Font::Weight::semibold);
    painter->setFont(titleFont);
    painter->setPen(Palette::ink());
    // The title comes first and may take all the room after the cover; the second line gets what
    // remains. With 300 of room and a title of 120, the second line starts 10 after it and has
    // 170.
    const double titleRoom = std::max(0.0, adventure.right() - x);
    const QString title = painter->fontMetrics().elidedText(row.title, Qt::ElideRight, int(titleRoom));
    const double titleWidth = painter->fontMetrics().horizontalAdvance(title);
    painter->drawText(QRectF(x, adventure.top(), titleWidth + 1, adventure.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      title);
    x += titleWidth + 10;
    // A title that fills the column leaves no room, and the second line is dropped.
    if (x < adventure.right()) {
        painter->setFont(Font::text(12));
        // For a trip that is left out the second line turns to the alert colour.
        painter->setPen(row.included ? Palette::inkMuted() : Palette::alert());
        const QRectF second(x, adventure.top(), adventure.right() - x, adventure.height());
        painter->drawText(second, Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(row.secondLine, Qt::ElideRight, int(second.width())));
    }

    // Size and the two places.
    painter->setFont(Font::figures(12));
    painter->setPen(Palette::inkMuted());
    painter->drawText(frames.size, Qt::AlignRight | Qt::AlignVCenter, row.size);
    paintPlaceCell(*painter, frames.backup, row.backup);
    paintPlaceCell(*painter, frames.oneDrive, row.oneDrive);
    painter->restore();
}

// Returning true marks the event as handled here. The press is only claimed; the state changes on
// release, or on a key. The new state is the opposite of what the model reports now, and it is
// written through setData so that the model drops its cached row.
bool TripPlacesDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (!model || !index.flags().testFlag(Qt::ItemIsUserCheckable))
        return false;
    const bool on = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Taken on the tick, so the press does not start anything else.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Three pixels of grace on every side: an indicator of 14 takes clicks over 20. The
        // release and the tooltip use the same margin, so the three areas agree.
        const QRectF check = cells(QRectF(option.rect), indicatorSide(option)).check.adjusted(-3, -3, 3, 3);
        return mouse->button() == Qt::LeftButton && check.contains(mouse->position());
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QRectF check = cells(QRectF(option.rect), indicatorSide(option)).check.adjusted(-3, -3, 3, 3);
        if (mouse->button() != Qt::LeftButton || !check.contains(mouse->position()))
            return false;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    case QEvent::KeyPress: {
        // Return is left alone here, as the sheet uses it for its default button.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    default:
        return false;
    }
}

bool TripPlacesDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The help belongs to the tick.
    const QRectF check = cells(QRectF(option.rect), indicatorSide(option)).check.adjusted(-3, -3, 3, 3);
    if (!check.contains(event->pos())) {
        // Away from the tick, help that is still showing is taken down.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The rectangle is in the viewport's coordinates; the help goes away once the mouse leaves it.
    QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view->viewport(),
                       check.toAlignedRect());
    return true;
}

// ---- TripPlacesList -------------------------------------------------------------

TripPlacesList::TripPlacesList(TripPlacesModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_effects(new ListRowEffects(this, 6))
{
    setModel(model);
    setItemDelegate(new TripPlacesDelegate(m_effects, this));
    // Holds because sizeHint gives the same height for all rows; the view need not measure each
    // one.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // The tick works all the same: the view hands mouse and key events to the delegate's
    // editorEvent without an edit trigger.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Fixed in height, so the layout takes exactly the height that sizeHint reports.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Abenteuer"));
    // The sheet's paper shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The height depends on the row count, so the layout must ask again when it changes. A plain
    // dataChanged leaves the height as it is and needs no such call.
    const auto resized = [this] { updateGeometry(); };
    connect(model, &QAbstractItemModel::modelReset, this, resized);
    connect(model, &QAbstractItemModel::rowsInserted, this, resized);
    connect(model, &QAbstractItemModel::rowsRemoved, this, resized);
}

QSize TripPlacesList::sizeHint() const
{
    return {QListView::sizeHint().width(), m_model->rowCount() * TripPlacesDelegate::rowHeight};
}

// The full height here as well, so a tight layout cannot squeeze rows out of sight; the width may
// shrink freely.
QSize TripPlacesList::minimumSizeHint() const
{
    return {0, m_model->rowCount() * TripPlacesDelegate::rowHeight};
}

// The tick's place in viewport coordinates, from the same frames that paint uses, without the
// margin added for clicks.
QRect TripPlacesList::checkRect(int row) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QRect rect = visualRect(m_model->index(row));
    return TripPlacesDelegate::cells(QRectF(rect), indicatorSide(option)).check.toAlignedRect();
}

// The nearest scroll area above the list that has content, or null if the list stands alone;
// scrollTo and wheelEvent then fall back to the list's own behaviour.
QScrollArea* TripPlacesList::outerArea() const
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget())
            return area;
    return nullptr;
}

void TripPlacesList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // The list is as high as its rows: the scroll area around it moves instead.
    QScrollArea* area = outerArea();
    if (!area) {
        QListView::scrollTo(index, hint);
        return;
    }
    const QRect rect = visualRect(index);
    // The scroll area expects a position within its content widget, not within the list.
    const QPoint centre = viewport()->mapTo(area->widget(), rect.center());
    // The margin is a whole row height around the row's centre: for a row of 44 that is 44 up and
    // down where 22 would just show it, so half a neighbouring row comes into view too. The hint
    // plays no part on this path.
    area->ensureVisible(centre.x(), centre.y(), 0, rect.height());
}

void TripPlacesList::wheelEvent(QWheelEvent* event)
{
    // Nothing to scroll here: the scroll area around the list takes it, as
    // it would take a wheel over the other sections.
    if (QScrollArea* area = outerArea())
        QCoreApplication::sendEvent(area->verticalScrollBar(), event);
    else
        QListView::wheelEvent(event);
}

// ---- CloudOnlyRowView -----------------------------------------------------------

namespace detail_syncdetailssheet {

// Carries the finished cells along with direct pointers to two of them. The row's constructor
// hands the cells to its base class and still needs the label and the button for its own members.
struct CloudOnlyCells {
    QLabel* amount;
    QAbstractButton* fetch;
    QList<std::pair<QWidget*, DataColumn>> cells;
};

// Builds the widgets before the row exists, hence without a parent; they are passed on to
// DataTableRow. The optional status line is added only when the row has one.
CloudOnlyCells cloudOnlyCells(const SyncDetails::CloudOnlyRow& row, bool canFetch)
{
    const auto column = [](std::optional<double> width, Qt::Alignment alignment) {
        return DataColumn{QString(), QString(), width, alignment | Qt::AlignVCenter};
    };
    CloudOnlyCells made;
    auto* symbol = symbolLabel(QStringLiteral("cloud"), nullptr);
    auto* texts = new QWidget;
    auto* lines = new QVBoxLayout(texts);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    lines->addWidget(makeLabel(row.path, Font::text(13, Font::Weight::semibold), Palette::ink(), texts));
    if (row.status) {
        auto* status = makeLabel(*row.status, Font::text(12), Palette::inkMuted(), texts);
        status->setObjectName(QStringLiteral("status"));
        status->setMinimumWidth(0);
        // With an ignored width hint a long status does not push the row wider; it makes do with
        // the width the column gets.
        status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        lines->addWidget(status);
    }
    made.amount = makeLabel(SyncDetails::amountText(row.files, row.bytes), Font::figures(12), Palette::inkMuted());
    made.amount->setWordWrap(false);
    made.fetch = new SecondaryButton(QStringLiteral("Holen"));
    // Set once. A later change in whether fetching is possible shows only when the sheet rebuilds
    // its rows.
    made.fetch->setEnabled(canFetch);
    // The amount and the button get the width they ask for, and the texts take the rest.
    made.cells = {{symbol, column(22, Qt::AlignHCenter)},
                  {texts, column(std::nullopt, Qt::AlignLeft)},
                  {made.amount, column(made.amount->sizeHint().width(), Qt::AlignRight)},
                  {made.fetch, column(made.fetch->sizeHint().width(), Qt::AlignRight)}};
    return made;
}

} // namespace detail_syncdetailssheet

// Delegates so that the cells are made once and can feed both the base class and the members.
CloudOnlyRowView::CloudOnlyRowView(CopyRunModel* run, const SyncDetails::CloudOnlyRow& row, int index, bool canFetch,
                                   QWidget* parent)
    : CloudOnlyRowView(run, row, index, cloudOnlyCells(row, canFetch), parent)
{}

CloudOnlyRowView::CloudOnlyRowView(CopyRunModel* run, const SyncDetails::CloudOnlyRow& row, int index,
                                   const detail_syncdetailssheet::CloudOnlyCells& cells, QWidget* parent)
    : DataTableRow(index, {}, cells.cells, parent), m_fetch(cells.fetch), m_amount(cells.amount)
{
    // Padded all round, not only at the sides as table rows are.
    layout()->setContentsMargins(8, 8, 8, 8);
    // The click can come long after construction: the run is held through a guarded pointer and
    // the folder as a copy, so neither the run nor the row passed in has to outlive this view.
    const CopyRunPointer guarded(run);
    const QString folder = row.path;
    connect(m_fetch, &QAbstractButton::clicked, this, [guarded, folder] {
        // Nothing to the backup disk; from OneDrive only below the folder.
        if (guarded) {
            const auto [backup, cloud] = SyncDetails::fetchScopes(folder);
            guarded->secure(backup, cloud);
        }
    });
}

QString CloudOnlyRowView::amount() const
{
    return m_amount->text();
}

// ---- SyncDetailsSheet --------------------------------------------------------------

SyncDetailsSheet::SyncDetailsSheet(const TodayFaces& faces, QWidget* parent)
    : QDialog(parent), m_model(faces), m_refresh(new SyncDetailsRefresh(faces.cloudOrder, this))
{
    // May be null: the sheet then connects to no changes, and only the rebuild at the end of the
    // constructor fills it.
    TodayModel* model = faces.today;
    setWindowTitle(QStringLiteral("Wo deine Aufnahmen liegen"));
    setFixedSize(sheetWidth, sheetHeight);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setFixedHeight(52);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(24, 0, 24, 0);
    header->setSpacing(8);
    header->addWidget(symbolLabel(QStringLiteral("square.stack.3d.up"), m_header));
    auto* title = makeLabel(QStringLiteral("Wo deine Aufnahmen liegen"), Font::text(13, Font::Weight::semibold),
                            Palette::ink(), m_header);
    title->setAccessibleDescription(QStringLiteral("Überschrift"));
    header->addWidget(title);
    header->addStretch();
    column->addWidget(m_header);
    column->addWidget(todayHairline(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Always shown, so the content keeps its width when sections come and go.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_scroll, 1);

    // The scrolled column: the adventure table, then the other sections.
    m_content = new QWidget;
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(24, 24, 24, 24);
    content->setSpacing(32);
    m_table = new QWidget(m_content);
    m_table->setObjectName(QStringLiteral("adventures"));
    auto* table = new QVBoxLayout(m_table);
    table->setContentsMargins(0, 0, 0, 0);
    table->setSpacing(0);
    table->addWidget(new DataTableHeader(TripPlacesDelegate::columns(), m_table));
    // The model belongs to the sheet and the list to the table; rebuild() reaches the model
    // through the list.
    m_adventures = new TripPlacesList(new TripPlacesModel(faces, this), m_table);
    table->addWidget(m_adventures);
    content->addWidget(m_table);
    // Takes the spare height at the end. The sections are inserted before it, directly after the
    // table.
    content->addStretch();
    Palette::fillWithPaper(m_content);
    m_scroll->setWidget(m_content);

    column->addWidget(todayHairline(this));
    auto* footer = new QWidget(this);
    footer->setFixedHeight(68);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(24, 0, 24, 0);
    footerRow->addStretch();
    auto* done = new PrimaryButton(QStringLiteral("Fertig"), footer);
    m_done = done;
    footerRow->addWidget(done);
    column->addWidget(footer);
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);

    if (model) {
        model->connectTodayChanges(this,
                                   [this] {
                                       rebuild();
                                       m_refresh->follow();
                                   },
                                   {});
        connect(m_refresh, &SyncDetailsRefresh::refreshed, this, &SyncDetailsSheet::rebuild);
    }
    // Must come last, as it uses the header, the list and the content column made above.
    rebuild();
}

void SyncDetailsSheet::keyPressEvent(QKeyEvent* event)
{
    // Return is the default action "Fertig".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Goes through the button, so the key and the mouse close the sheet by the same path.
        m_done->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Brings the whole sheet up to date and can run any number of times. The table and, where
// possible, the pill are updated in place; the sections are thrown away and made again.
void SyncDetailsSheet::rebuild()
{
    ++m_rebuilds;
    // The header's pill.
    const SyncDetails::Pill pill =
        m_model && m_model.copyRun() ? SyncDetails::pill(m_model.copyRun()->copyStatus()) : SyncDetails::Pill{};
    const StatusPill::Style style = pill.kind == SyncDetails::Pill::Kind::singleCopies ? StatusPill::Style::warn
        : pill.kind == SyncDetails::Pill::Kind::safe                                   ? StatusPill::Style::ok
                                                                                       : StatusPill::Style::neutral;
    const std::optional<QString> symbol =
        pill.kind == SyncDetails::Pill::Kind::safe ? std::optional<QString>(QStringLiteral("checkmark")) : std::nullopt;
    auto* header = static_cast<QHBoxLayout*>(m_header->layout());
    // Style and symbol are given to the pill when it is made, so a change in either needs a new
    // one; otherwise only the text is replaced. The first run finds no pill and lands here too.
    if (!m_pill || m_pill->style() != style || m_pill->symbol() != symbol) {
        delete m_pill;
        m_pill = new StatusPill(pill.text, style, symbol, false, m_header);
        m_pill->setObjectName(QStringLiteral("copyState"));
        // Position 2 is after the symbol and the title and before the stretch.
        header->insertWidget(2, m_pill);
    } else {
        m_pill->setText(pill.text);
    }

    // The adventure table stays; its rows read the stores again as they are painted.
    m_adventures->tripModel()->refresh();
    // Without trips the column header goes as well, since it sits in the same widget.
    m_table->setVisible(m_adventures->tripModel()->rowCount() > 0);

    // The short sections below it, built anew.
    auto* content = static_cast<QVBoxLayout*>(m_content->layout());
    // Takes the old upload list and cloud rows with it, along with their place in the layout.
    delete m_sections;
    m_sections = new QWidget(m_content);
    auto* sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(32);
    // The list it pointed to has just been deleted; it stays null unless there are uploads to
    // show.
    m_nextUploads = nullptr;
    if (m_model && m_model.copyRun()) {
        const QList<kelvast::UploadPriority::Group> groups = m_model.copyRun()->uploadGroups();
        if (!groups.isEmpty()) {
            auto* section = new QWidget(m_sections);
            section->setObjectName(QStringLiteral("nextUploads"));
            auto* layout = new QVBoxLayout(section);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            layout->addWidget(
                new SectionHeader(QStringLiteral("Als Nächstes nach OneDrive"), std::nullopt, nullptr, section));
            m_nextUploads = new NextUploadsList(groups, 6, section);
            layout->addWidget(m_nextUploads);
            sections->addWidget(section);
        }
        // Asked for only with a copy run at hand, which the rows need for their fetch button.
        const QList<SyncDetails::CloudOnlyRow> cloudOnly = m_model->cloudOnlyRows();
        if (!cloudOnly.isEmpty()) {
            auto* section = new QWidget(m_sections);
            section->setObjectName(QStringLiteral("cloudOnly"));
            auto* layout = new QVBoxLayout(section);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(8);
            layout->addWidget(new SectionHeader(QStringLiteral("Nur in OneDrive"), std::nullopt, nullptr, section));
            auto* list = new QVBoxLayout;
            list->setSpacing(0);
            list->addWidget(todayHairline(section));
            // Read once, so the rows of one build agree: fetching is offered only while the run is
            // idle.
            const bool idle = m_model.copyRun()->copyRunReading().idle;
            for (qsizetype i = 0; i < cloudOnly.size(); ++i)
                list->addWidget(new CloudOnlyRowView(m_model.copyRun(), cloudOnly.at(i), int(i), idle, section));
            layout->addLayout(list);
            sections->addWidget(section);
        }
    }
    // Spacing between the table and the sections only where both show.
    m_sections->setVisible(!m_sections->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
    // Index 1 lies between the table and the stretch. Deleting the old sections removed them from
    // the layout, so the position is the same on each run.
    content->insertWidget(1, m_sections);
}

// The rows of the latest build. The pointers last only until the next rebuild(), which deletes
// them.
QList<CloudOnlyRowView*> SyncDetailsSheet::cloudOnlyRows() const
{
    return m_content ? m_content->findChildren<CloudOnlyRowView*>() : QList<CloudOnlyRowView*>{};
}

void SyncDetailsSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Paired with the stop in hideEvent, so the refreshing runs only while the sheet is shown.
    m_refresh->start();
}

void SyncDetailsSheet::hideEvent(QHideEvent* event)
{
    m_refresh->stop();
    QDialog::hideEvent(event);
}

void SyncDetailsSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::paper());
}

} // namespace quorvel
