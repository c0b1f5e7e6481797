/*
 * Shows a list of cards, each with an optional picture, a title, a detail line and an optional
 * painted button. The model holds the rows and loads pictures on the first paint that needs them,
 * then reports the rows to be painted again. The delegate draws the button and also handles the
 * mouse for it; both go through one geometry function, so the visible and the clickable area
 * agree. The view passes clicks on as its own signal and takes the full height of its rows,
 * leaving all scrolling to the page around it.
 */
#include "Quorvel/UnsplashStudio/UnsplashPortfolioLists.h"

#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

namespace quorvel {

namespace {

constexpr double portfolioRowPadding = 12;
constexpr double portfolioRowPictureWidth = 60;
constexpr double portfolioRowPictureHeight = 40;
constexpr double portfolioRowSecondaryHeight = 34;

// A title or detail has room for a single line, so line breaks become spaces before the text is
// shortened: "Berge\nim Nebel" is drawn as "Berge im Nebel".
QString portfolioRowOneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

} // namespace

// ---- UnsplashPortfolioRowsModel --------------------------------------------------

UnsplashPortfolioRowsModel::UnsplashPortfolioRowsModel(QObject* parent) : QAbstractListModel(parent)
{}

// Picks the smallest update. Equal rows send nothing. The same number of rows sends dataChanged
// for all of them, for example 0 to 4 for five rows, which keeps the view's current row. A
// different number resets the model, and that reset is what makes the view work out its height
// again.
void UnsplashPortfolioRowsModel::setRows(const QList<UnsplashPortfolioRow>& rows)
{
    if (rows == m_rows)
        return;
    if (rows.size() == m_rows.size()) {
        m_rows = rows;
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int UnsplashPortfolioRowsModel::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so a valid parent has to give 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant UnsplashPortfolioRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const UnsplashPortfolioRow& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case Qt::AccessibleTextRole:
        // A screen reader gets title and detail as one text, "title, detail", without a trailing
        // comma when there is no detail.
        return row.detail.isEmpty() ? row.title : row.title + QStringLiteral(", ") + row.detail;
    case Qt::ToolTipRole:
        return row.buttonHelp;
    default:
        return {};
    }
}

// Gives the picture if it is loaded, otherwise std::nullopt after asking for it. Despite being
// const it fills the caches, since it is called while painting. Pictures are kept by file and not
// by row, so they outlast a change of the rows.
std::optional<QImage> UnsplashPortfolioRowsModel::picture(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].file.isEmpty())
        return std::nullopt;
    const QString& file = m_rows[row].file;
    if (const auto found = m_pictures.constFind(file); found != m_pictures.cend())
        return found.value();
    // Each file is asked for once, however often its row is painted before the picture arrives. A
    // file that failed stays in m_asked as well, so painting does not ask for it again.
    if (!m_asked.contains(file)) {
        m_asked.insert(file);
        // The answer may come after the model has been deleted; the guarded pointer then turns
        // null and the callback returns.
        const QPointer<const UnsplashPortfolioRowsModel> self(this);
        ThumbnailCache::shared().image(file, pictureSide, const_cast<UnsplashPortfolioRowsModel*>(this),
                                       [self, file](std::optional<QImage> image) {
                                           if (!self)
                                               return;
                                           auto* model = const_cast<UnsplashPortfolioRowsModel*>(self.data());
                                           if (image)
                                               model->m_pictures.insert(file, *image);
                                           else
                                               model->m_missing.insert(file);
                                           // The rows may have changed since the request, so they
                                           // are searched by file instead of trusting the old row
                                           // number. Several rows can share a file, and each of
                                           // them is painted again.
                                           for (int i = 0; i < model->m_rows.size(); ++i)
                                               if (model->m_rows[i].file == file)
                                                   emit model->dataChanged(model->index(i), model->index(i));
                                       });
    }
    return std::nullopt;
}

// Tells a picture that failed to load from one that is still on its way; picture() gives
// std::nullopt for both.
bool UnsplashPortfolioRowsModel::isPictureMissing(int row) const
{
    return row >= 0 && row < m_rows.size() && m_missing.contains(m_rows[row].file);
}

// ---- UnsplashPortfolioRowDelegate ------------------------------------------------

UnsplashPortfolioRowDelegate::UnsplashPortfolioRowDelegate(QObject* parent) : QStyledItemDelegate(parent)
{}

// Works out where the button lies, for painting, mouse, tooltip and the view alike. With the
// card's right edge at 500, the right limit is 488; a text 80 wide gives a link from 404 to 488,
// or a secondary button from 376 to 488. The fonts must be those used in paint(), or the text no
// longer fits its area.
QRectF UnsplashPortfolioRowDelegate::buttonRect(const QRectF& row, const UnsplashPortfolioRow& values)
{
    // Callers pass either the card or the whole item with the gap below it. Setting the height to
    // rowHeight makes both give the same button, centred on the card.
    const QRectF card(row.left(), row.top(), row.width(), rowHeight);
    const double right = card.right() - portfolioRowPadding;
    switch (values.button) {
    case UnsplashPortfolioRow::Button::none:
        return {};
    case UnsplashPortfolioRow::Button::link: {
        const QFontMetricsF metrics(Font::text(13));
        const double width = metrics.horizontalAdvance(values.buttonText) + 4;
        const double height = metrics.height() + 4;
        return {right - width, card.center().y() - height / 2, width, height};
    }
    case UnsplashPortfolioRow::Button::secondary: {
        const QFontMetricsF metrics(SecondaryButtonStyle::font());
        const double width = metrics.horizontalAdvance(values.buttonText) + 32;
        return {right - width, card.center().y() - portfolioRowSecondaryHeight / 2, width, portfolioRowSecondaryHeight};
    }
    }
    // An empty rectangle contains no point and is not valid, so a row without a button gets no
    // clicks and leaves its width to the text.
    return {};
}

QSize UnsplashPortfolioRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The gap belongs to the item but is left unpainted, which separates the cards.
    return {option.rect.width(), rowHeight + gap};
}

void UnsplashPortfolioRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    const auto* model = qobject_cast<const UnsplashPortfolioRowsModel*>(index.model());
    if (!model || index.row() >= model->rows().size())
        return;
    const UnsplashPortfolioRow& row = model->rows()[index.row()];
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card(option.rect.left(), option.rect.top(), option.rect.width(), rowHeight);
    painter->fillPath(roundedShape(card, 12), Palette::well());

    double x = card.left() + portfolioRowPadding;
    // With the card starting at 0, the picture covers 12 to 72 and the text starts at 84. Without
    // a file the text moves up to the padding at 12.
    if (!row.file.isEmpty()) {
        const QRectF picture(x, card.center().y() - portfolioRowPictureHeight / 2, portfolioRowPictureWidth,
                             portfolioRowPictureHeight);
        // Saved separately so that the rounded clip ends with the picture and does not cut off the
        // text and button.
        painter->save();
        painter->setClipPath(roundedShape(picture, 8));
        Thumbnail::paint(*painter, picture, model->picture(index.row()), model->isPictureMissing(index.row()), row.file,
                         UnsplashPortfolioRowsModel::pictureSide);
        painter->restore();
        x = picture.right() + 12;
    }
    const QRectF button = buttonRect(card, row);
    const double textRight = button.isValid() ? button.left() - 12 : card.right() - portfolioRowPadding;
    // On a very narrow card the button may reach past the start of the text; the width then
    // becomes 0 instead of negative.
    const double width = std::max(0.0, textRight - x);

    const QFont titleFont = Font::text(13, Font::Weight::semibold);
    const QFont detailFont = Font::text(12);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF detailMetrics(detailFont);
    const bool hasDetail = !row.detail.isEmpty();
    // Title and detail are centred as one block. With line heights of 16 and 15 the block is 16 +
    // 2 + 15 = 33 high and starts 16.5 above the middle; without a detail just the title's 16
    // count.
    const double block = titleMetrics.height() + (hasDetail ? 2 + detailMetrics.height() : 0);
    double y = card.center().y() - block / 2;
    painter->setFont(titleFont);
    painter->setPen(Palette::ink());
    painter->drawText(QRectF(x, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(portfolioRowOneLine(row.title), Qt::ElideRight, width));
    if (hasDetail) {
        y += titleMetrics.height() + 2;
        painter->setFont(detailFont);
        painter->setPen(Palette::inkMuted());
        painter->drawText(QRectF(x, y, width, detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          detailMetrics.elidedText(portfolioRowOneLine(row.detail), Qt::ElideRight, width));
    }

    // While no button is held m_pressed is empty, and an empty optional equals no row number.
    const bool held = m_pressed == index.row();
    if (row.button == UnsplashPortfolioRow::Button::link) {
        // Disabled is tested first, so a link that gets disabled while held looks disabled and not
        // pressed.
        painter->setOpacity(!row.buttonEnabled ? 0.4 : held ? 0.6 : 1.0);
        painter->setFont(Font::text(13));
        painter->setPen(Palette::accent());
        painter->drawText(button, Qt::AlignCenter, row.buttonText);
    } else if (row.button == UnsplashPortfolioRow::Button::secondary) {
        const ButtonLook look = SecondaryButtonStyle::look(false, held && row.buttonEnabled);
        painter->setOpacity(row.buttonEnabled ? 1.0 : SecondaryButtonStyle::disabledOpacity);
        const QPainterPath capsule = roundedShape(button, button.height() / 2);
        painter->fillPath(capsule, look.fill);
        if (look.outline.alpha() > 0) {
            painter->setPen(QPen(look.outline, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(roundedShape(button.adjusted(0.5, 0.5, -0.5, -0.5), button.height() / 2 - 0.5));
        }
        painter->setFont(SecondaryButtonStyle::font());
        painter->setPen(look.label);
        painter->drawText(button, Qt::AlignCenter, row.buttonText);
    }
    painter->restore();
}

// Turns mouse events into button clicks: a press marks the row, a release on the same row
// completes the click. Returning true marks the event as handled; events outside an enabled button
// are left to the view.
bool UnsplashPortfolioRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                               const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* rows = qobject_cast<const UnsplashPortfolioRowsModel*>(model);
    if (!rows || index.row() >= rows->rows().size())
        return false;
    const UnsplashPortfolioRow& row = rows->rows()[index.row()];
    const QRectF button = buttonRect(QRectF(option.rect), row);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so it has to mark the row in the same
    // way.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !button.contains(mouse->position()) || !row.buttonEnabled)
            return false;
        m_pressed = index.row();
        if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            view->viewport()->update();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Has to be read before the reset below. The mark is cleared on every release that arrives
        // here, even one that does not count as a click, so the button does not stay drawn as
        // held.
        const bool wasPressed = m_pressed == index.row();
        m_pressed.reset();
        if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
            view->viewport()->update();
        if (!wasPressed || mouse->button() != Qt::LeftButton)
            return false;
        // Moving off the button before letting go cancels the click, though the event still counts
        // as handled. The enabled state is tested again because the rows may have changed since
        // the press.
        if (button.contains(mouse->position()) && row.buttonEnabled)
            emit buttonClicked(index.row());
        return true;
    }
    default:
        return false;
    }
}

bool UnsplashPortfolioRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                             const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const auto* rows = qobject_cast<const UnsplashPortfolioRowsModel*>(index.model());
    if (!event || !view || event->type() != QEvent::ToolTip || !rows || index.row() >= rows->rows().size())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const UnsplashPortfolioRow& row = rows->rows()[index.row()];
    const QRectF button = buttonRect(QRectF(option.rect), row);
    if (row.buttonHelp.isEmpty() || !button.contains(event->pos())) {
        // Outside the button no help is shown. Returning true without calling the base class
        // matters, as that would show the text of Qt::ToolTipRole anywhere on the row.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // With the rectangle passed along, Qt hides the tooltip as soon as the mouse leaves the
    // button.
    QToolTip::showText(event->globalPos(), row.buttonHelp, view->viewport(), button.toAlignedRect());
    return true;
}

// ---- UnsplashPortfolioRowList ----------------------------------------------------

UnsplashPortfolioRowList::UnsplashPortfolioRowList(const QString& name, QWidget* parent)
    : QListView(parent), m_rows(new UnsplashPortfolioRowsModel(this))
{
    setObjectName(QStringLiteral("UnsplashPortfolioRowList"));
    setModel(m_rows);
    auto* delegate = new UnsplashPortfolioRowDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &UnsplashPortfolioRowDelegate::buttonClicked, this, &UnsplashPortfolioRowList::buttonClicked);
    // Lets the view measure one row and use that size for all. This holds because sizeHint() gives
    // the same height for each row; rows of different heights would be laid out wrongly.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    // No editor is ever opened, but the view still passes mouse events to the delegate's
    // editorEvent, which the buttons depend on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
    setAccessibleName(name);
    // The page's paper shows through.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    const auto resized = [this] { updateGeometry(); };
    // A reset is the one update from setRows that changes the number of rows, so dataChanged needs
    // no new layout.
    connect(m_rows, &QAbstractItemModel::modelReset, this, resized);
}

// Counts a gap between rows but none after the last: three rows give three heights and two gaps.
// Zero rows are handled apart, as the formula would give a negative height.
int UnsplashPortfolioRowList::rowsHeight(int rows) const
{
    return rows <= 0 ? 0
                     : rows * (UnsplashPortfolioRowDelegate::rowHeight + UnsplashPortfolioRowDelegate::gap)
            - UnsplashPortfolioRowDelegate::gap;
}

QSize UnsplashPortfolioRowList::sizeHint() const
{
    return {QListView::sizeHint().width(), rowsHeight(m_rows->rowCount())};
}

// Width 0 lets the page become narrow, since the texts are shortened to fit. The height is the
// full one, because rows cut off by a layout could not be reached without scroll bars.
QSize UnsplashPortfolioRowList::minimumSizeHint() const
{
    return {0, rowsHeight(m_rows->rowCount())};
}

// Gives the button's place in viewport coordinates, rounded outwards to whole pixels, and an empty
// rectangle for a row that does not exist or has no button.
QRect UnsplashPortfolioRowList::buttonRect(int row) const
{
    if (row < 0 || row >= m_rows->rowCount())
        return {};
    const QRect place = visualRect(m_rows->index(row));
    return UnsplashPortfolioRowDelegate::buttonRect(QRectF(place), m_rows->rows()[row]).toAlignedRect();
}

// Does without a mouse what a click does, under the same conditions: an unknown row, a row without
// a button or a disabled button sends no signal.
void UnsplashPortfolioRowList::pressButton(int row)
{
    if (row < 0 || row >= m_rows->rowCount())
        return;
    const UnsplashPortfolioRow& values = m_rows->rows()[row];
    if (values.button == UnsplashPortfolioRow::Button::none || !values.buttonEnabled)
        return;
    emit buttonClicked(row);
}

void UnsplashPortfolioRowList::scrollTo(const QModelIndex&, ScrollHint)
{
    // The list never scrolls itself: it is as tall as its rows.
}

void UnsplashPortfolioRowList::wheelEvent(QWheelEvent* event)
{
    // The page's scroll area scrolls.
    event->ignore();
}

// Gives the keyboard access to the painted buttons, which cannot take focus themselves. Space,
// Return and Enter act on the current row and are used up even if it has no active button; other
// keys, such as the arrows that move the current row, go to QListView.
void UnsplashPortfolioRowList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if (current.isValid()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        pressButton(current.row());
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace quorvel
