/*
 * Paints the sidebar's rows, handles mouse, keys and drags on them, and ties the list to the
 * model, the stored view choices and the group prompts. `SidebarModel` supplies rows through
 * roles; the delegate paints most kinds, while the others get index widgets. A model reset
 * discards the view's expansion, widgets and selection, so `rowsReset()` restores them in a fixed
 * order from the store, the settings and `m_selection`. User actions travel the other way, through
 * callbacks and signals into the stores. `m_applying` separates the two directions: while it is
 * set, changes of expansion or current row are not reported back.
 */
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/Components/DeleteFolderDialog.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/RealmSwitch.h"
#include "Quorvel/Components/SidebarSelectionStyle.h"
#include "Quorvel/Components/TrailView.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/OrganizeStores/CollectionFactsModel.h"
#include "Quorvel/ProjectViews/ProjectMenus.h"
#include "Quorvel/Sidebar/CollectionsSidebarSection.h"
#include "Quorvel/Sidebar/ManualCollectionRows.h"
#include "Quorvel/Sidebar/ProjectsSidebarSection.h"
#include "Quorvel/WindowState/ViewChoices.h"
#include "core/GermanFormat.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quorvel {

namespace detail_sidebar {

// The heights are shared by `sizeHint()` and `RowButton`. The two insets are added up both in
// `labelLeft()` and in `paint()`; the two sums must agree, or a chevron would react beside the
// place where it is drawn.
constexpr int rowHeight = 28;
constexpr int sectionHeight = 26;
constexpr double leading = 18;
constexpr double childIndent = 8;

// Strips spaces and tabs only, unlike `QString::trimmed()`, which removes other white space as
// well. For two spaces, "a b" and a tab, start stops at 2 and end at 5, which leaves "a b". Text
// made of blanks alone ends with start equal to end and gives an empty string.
QString trimmedOfBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Without a working mode model the solo profile applies, so menus and help texts have words to
// show in that case too.
kelvast::ModeProfile profileOf(const SidebarPointer& model)
{
    const WorkingModeModel* working = model.workingMode();
    return kelvast::ModeProfile::forMode(working ? working->usageMode() : kelvast::UsageMode::solo);
}

/// The removal of a manual collection, while the model is there.
DeleteFolderDialog::Remove manualCollectionRemoval(const SidebarPointer& model)
{
    if (!model)
        return {};
    // The pointer is captured by value and tested again at the call, because the model may be gone
    // by the time the removal is confirmed.
    return [model](const QUuid& folder) {
        if (model)
            model.lists().removeManualCollection(folder);
    };
}

/// The plain row button of "Marken", the Unsplash row and an empty
/// projects block's "Projekt anlegen …".
class RowButton : public QAbstractButton {
public:
    RowButton(const QString& title, const QString& symbol, QWidget* parent, QColor ink = Palette::ink())
        : QAbstractButton(parent), m_symbol(symbol), m_ink(std::move(ink))
    {
        // The title is stored as the button's text rather than in a member, so accessibility tools
        // can read it and `paintEvent()` draws the same string.
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override { return {200, rowHeight}; }

protected:
    // Uses the delegate's measures for a top-level row: the icon frame starts at 18 and ends at
    // 36, and the text starts 8 points further at 44. Change them together with
    // `SidebarDelegate::paint()`, or the buttons fall out of line with the painted rows.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF icon(leading, (height() - 18) / 2.0, 18, 18);
        Symbols::paint(painter, icon.adjusted(2, 2, -2, -2), m_symbol, Palette::inkMuted());
        painter.setFont(Font::text(13, Font::Weight::medium));
        painter.setPen(m_ink);
        painter.drawText(QRectF(icon.right() + 8, 0, width() - icon.right() - 16, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    QString m_symbol;
    QColor m_ink;
};

} // namespace detail_sidebar

using namespace detail_sidebar;

// ---- GroupPrompt ------------------------------------------------------------

QString GroupPrompt::title() const
{
    return isNew() ? QStringLiteral("Neue Gruppe") : QStringLiteral("Gruppe umbenennen");
}

QString GroupPrompt::confirmTitle() const
{
    return isNew() ? QStringLiteral("Anlegen") : QStringLiteral("Umbenennen");
}

QString GroupPrompt::message()
{
    return QStringLiteral("Nur die Ordnung in Quorvel. Auf der Platte ändert sich nichts.");
}

bool GroupPrompt::canConfirm(const QString& name)
{
    // The same test drives the enabled state of the confirm button and the guard in
    // `confirmPrompt()`.
    return !trimmedOfBlanks(name).isEmpty();
}

// ---- SidebarDelegate ----------------------------------------------------------

QColor SidebarDelegate::countColour(bool selected, bool alert)
{
    // Paper on the pill would vanish: the pill is white, not an accent.
    Q_UNUSED(selected);
    return alert ? Palette::alert() : Palette::inkMuted();
}

QString SidebarDelegate::countText(int value)
{
    // Zero and negative values give an empty text, which `paint()` takes as "no count" and
    // reserves no width for. A row without the count role reads as 0 and ends up here too.
    return value < 1 ? QString() : kelvast::GermanFormat::number(value);
}

double SidebarDelegate::labelLeft(const QRectF& row, const QModelIndex& index)
{
    // The list's own indentation is 0, so a child's rectangle starts where its parent's does and
    // the inset is added here. With the row at 0, a top-level label starts at 18 and a child's at
    // 18 + 8 = 26. Project depth is not included; the caller adds it.
    return row.left() + leading + (index.parent().isValid() ? childIndent : 0);
}

QRectF SidebarDelegate::chevronRect(const QRectF& row, const QModelIndex& index)
{
    // An empty rectangle contains no point, so a press on a row without subrows is not taken for a
    // chevron press.
    if (!index.data(SidebarModel::ExpansionRole).isValid())
        return {};
    return ProjectsSidebarSection::chevronRect(labelLeft(row, index), row.top(), row.height(),
                                               index.data(SidebarModel::DepthRole).toInt());
}

void SidebarDelegate::setTurn(const std::optional<SidebarSelection>& turning, double degrees)
{
    // Only stores the values; the caller has to repaint the viewport. An empty selection ends the
    // turn.
    m_turning = turning;
    m_turnDegrees = degrees;
}

std::optional<double> SidebarDelegate::turnOf(const QModelIndex& index) const
{
    if (!m_turning)
        return std::nullopt;
    // The turning row is recognised by its selection tag, not by its index, because a model reset
    // in the middle of the animation makes indexes invalid while the tag stays the same.
    const QVariant tag = index.data(SidebarModel::SelectionRole);
    if (!tag.isValid() || tag.value<SidebarSelection>() != *m_turning)
        return std::nullopt;
    return m_turnDegrees;
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = SidebarRow::Kind(index.data(SidebarModel::KindRole).toInt());
    if (kind == SidebarRow::Kind::realmSwitch)
        return {option.rect.width(), 40};
    // Headers are 26 high, other rows 28, and the realm switch gets 40 because its holder keeps 12
    // points free below it. The projects header is a block, so its widget gets the 26 points it
    // asks for in its own `sizeHint()`.
    const bool header = kind == SidebarRow::Kind::section || kind == SidebarRow::Kind::block;
    return {option.rect.width(), header ? sectionHeight : rowHeight};
}

// Paints one row from the model's roles alone. `right` starts 18 points inside the row and moves
// left past the trailing element that is drawn, and the title, drawn last, gets what remains. Each
// return after `save()` must restore the painter first, since the view goes on using it for the
// next rows.
void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    using Kind = SidebarRow::Kind;
    const auto kind = Kind(index.data(SidebarModel::KindRole).toInt());
    // Index widgets lie on top of these rows and draw their titles themselves; painting here as
    // well would show the text twice.
    if (kind == Kind::realmSwitch || kind == Kind::brands || kind == Kind::unsplash || kind == Kind::action)
        return; // index widgets
    if (kind == Kind::block && index.data(SidebarModel::GroupRole).toString() == ProjectsSidebarSection::blockID)
        return; // the projects header is an index widget too
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered = m_hovered.isValid() && m_hovered == index;
    const QString title = index.data(Qt::DisplayRole).toString();
    const double indent = index.parent().isValid() ? childIndent : 0;
    double right = row.right() - 18;

    if (kind == Kind::section || kind == Kind::block) {
        const bool expanded = option.state.testFlag(QStyle::State_Open);
        painter->setFont(Font::text(11, Font::Weight::semibold));
        painter->setPen(Palette::inkMuted());
        painter->drawText(QRectF(row.left() + leading, row.top(), row.width() - 2 * leading - 14, row.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, title);
        // Only headers that can be folded get a chevron. Other blocks painted here are kept open
        // by `applyExpansion()`.
        if (kind == Kind::section
            || index.data(SidebarModel::GroupRole).toString() == CollectionsSidebarSection::blockID)
            Symbols::paint(*painter, QRectF(right - 10, row.center().y() - 5, 10, 10),
                           expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                           Palette::inkMuted());
        painter->restore();
        return;
    }
    if (kind == Kind::placeholder) {
        painter->setFont(Font::text(12));
        painter->setPen(Palette::inkMuted());
        painter->drawText(QRectF(row.left() + leading + indent, row.top(), row.width() - 2 * leading, row.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, title);
        painter->restore();
        return;
    }

    // A tree row inside a block: its chevron left of the icon, which moves
    // in by its depth.
    const int depth = index.data(SidebarModel::DepthRole).toInt();
    if (const QVariant expansion = index.data(SidebarModel::ExpansionRole); expansion.isValid()) {
        const QRectF hit = chevronRect(row, index);
        // While the row turns, the animated angle wins over the model's state. Otherwise 0 degrees
        // leaves the chevron pointing right for folded, and 90 turns it clockwise to point down
        // for unfolded.
        const double degrees = turnOf(index).value_or(expansion.toBool() ? 90.0 : 0.0);
        // Saved separately so that the shift and rotation end with the chevron and do not reach
        // the icon and title below.
        painter->save();
        painter->translate(hit.center());
        painter->rotate(degrees);
        Symbols::paintAt(*painter, QPointF(0, 0), 9, QStringLiteral("chevron.right"), Palette::inkFaint());
        painter->restore();
    }

    // The label: icon (or cover) in an 18-point frame, then the title.
    const QRectF icon(row.left() + leading + indent + depth * ProjectsSidebarSection::indentPerLevel,
                      row.center().y() - 9, 18, 18);
    if (kind == Kind::trip) {
        const QRectF cover(icon.center().x() - 8, icon.center().y() - 8, 16, 16);
        QPainterPath clip;
        clip.addRoundedRect(cover, 4, 4);
        const QImage picture = index.data(SidebarModel::CoverImageRole).value<QImage>();
        if (!picture.isNull()) {
            painter->setClipPath(clip);
            painter->drawImage(cover, picture);
            // Without this the trailing element and the title would be clipped to the 16-point
            // cover and vanish.
            painter->setClipping(false);
        } else {
            // A trip without a picture gets a plain fill of the same rounded shape, so the titles
            // stay aligned.
            painter->fillPath(clip, Palette::rule());
        }
    } else {
        Symbols::paint(*painter, icon.adjusted(2, 2, -2, -2), index.data(SidebarModel::SymbolRole).toString(),
                       Palette::inkMuted());
    }

    // The trailing element.
    if (kind == Kind::today) {
        // Progress takes precedence: the card badge shows only while there is no progress text.
        const QString progress = index.data(SidebarModel::ProgressTextRole).toString();
        if (!progress.isEmpty()) {
            painter->setFont(Font::figures(11, Font::Weight::semibold));
            painter->setPen(Palette::inkMuted());
            // Measured after `setFont()`, because the painter's metrics follow its current font.
            const double width = painter->fontMetrics().horizontalAdvance(progress);
            painter->drawText(QRectF(right - width, row.top(), width, row.height()), Qt::AlignVCenter, progress);
            right -= width + 8;
        } else if (index.data(SidebarModel::CardBadgeRole).toBool()) {
            Symbols::paint(*painter, QRectF(right - 11, row.center().y() - 5.5, 11, 11), QStringLiteral("sdcard.fill"),
                           Palette::inkMuted());
            right -= 19;
        }
    } else if (kind == Kind::organize || kind == Kind::assignments || kind == Kind::item) {
        const QString count = countText(index.data(SidebarModel::CountRole).toInt());
        if (!count.isEmpty()) {
            // The alert colour is limited to assignments; the role is not consulted for other
            // counted rows.
            const bool alert = kind == Kind::assignments && index.data(SidebarModel::AlertRole).toBool();
            painter->setFont(Font::figures(11, Font::Weight::semibold));
            painter->setPen(countColour(selected, alert));
            const double width = painter->fontMetrics().horizontalAdvance(count);
            painter->drawText(QRectF(right - width, row.top(), width, row.height()), Qt::AlignVCenter, count);
            right -= width + 8;
        }
    } else if (kind == Kind::trip) {
        const auto trail = index.data(SidebarModel::TrailRole).value<kelvast::Trail>();
        // Selection and hover are passed on because the choice between trail, dot and nothing can
        // depend on them as well as on the trail.
        switch (signalOf(trail, selected, hovered)) {
        case kelvast::Trail::SidebarSignal::trail: {
            const QSizeF size = TrailView::smallSize(trail);
            TrailView::paintSmall(*painter, QPointF(right - size.width(), row.center().y() - size.height() / 2), trail,
                                  TrailPalette::standard());
            right -= size.width() + 8;
            break;
        }
        case kelvast::Trail::SidebarSignal::singleCopy:
            painter->setPen(Qt::NoPen);
            painter->setBrush(Palette::withOpacity(Palette::signal(), 0.85));
            painter->drawEllipse(QRectF(right - 10, row.center().y() - 2.5, 5, 5));
            // The dot covers the span from right − 10 to right − 5. Taking 18 off afterwards
            // leaves 8 points between its left edge and the new `right`.
            right -= 18;
            break;
        case kelvast::Trail::SidebarSignal::none:
            break;
        }
    } else if (kind == Kind::prepared) {
        const QString empty = QStringLiteral("noch leer");
        painter->setFont(Font::text(11));
        painter->setPen(Palette::inkMuted());
        const double width = painter->fontMetrics().horizontalAdvance(empty);
        painter->drawText(QRectF(right - width, row.top(), width, row.height()), Qt::AlignVCenter, empty);
        right -= width + 6;
    }

    painter->setFont(Font::text(13, Font::Weight::medium));
    painter->setPen(Palette::ink());
    // In a top-level row 220 wide without a trailing element, `right` is 202 and the icon ends at
    // 36. The text then starts at 44 and is 202 − 36 − 12 = 154 wide, ending 4 points before
    // `right`. The lower bound of 0 keeps the width from going negative in a very narrow row.
    const QRectF text(icon.right() + 8, row.top(), std::max(0.0, right - icon.right() - 12), row.height());
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(title, Qt::ElideRight, int(text.width())));
    painter->restore();
}

// ---- SidebarList ------------------------------------------------------------

SidebarList::SidebarList(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    // Decoration and indentation are off because the delegate draws chevrons and insets itself.
    // Turning them on would shift the row rectangles that the painting and the chevron's hit test
    // start from.
    setRootIsDecorated(false);
    setIndentation(0);
    // The delegate returns different heights for different kinds of row, which the uniform mode
    // would ignore.
    setUniformRowHeights(false);
    // A single click on a header already toggles it through `clicked`; expanding on double click
    // as well would toggle it once more.
    setExpandsOnDoubleClick(false);
    setFrameShape(QFrame::NoFrame);
    // Hover needs move events while no button is pressed.
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Rows show that they would take a drop through the model's drop targets, set in
    // `followDrag()`, instead of the view's indicator line.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void SidebarList::focusInEvent(QFocusEvent* event)
{
    // Without a current row the view makes its first row current when it
    // gets the focus. A page without a row of its own (an assignment, a
    // page that is gone) would then be left for that row: focus alone
    // chooses nothing, so the cursor goes again.
    const bool hadCurrent = currentIndex().isValid();
    // The flag stays up during both changes of the current row, the view's own and the one that
    // takes it back, so that `picked()` reports neither.
    m_takingFocus = true;
    QTreeView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    m_takingFocus = false;
}

void SidebarList::restoreScroll(int value)
{
    // After a reset the layout is still pending and the scroll bar keeps an outdated range.
    // `setValue()` clamps to that range, so the layout has to run first.
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(value);
}

void SidebarList::mousePressEvent(QMouseEvent* event)
{
    // A press on a chevron folds or unfolds; it chooses no row.
    m_chevronPressed = false;
    if (event->button() == Qt::LeftButton && onChevron) {
        const QPoint point = event->position().toPoint();
        const QModelIndex at = indexAt(point);
        // `visualRect()` is the rectangle the delegate painted into, so hit box and drawn chevron
        // share one calculation.
        if (at.isValid() && SidebarDelegate::chevronRect(visualRect(at), at).contains(event->position())) {
            m_chevronPressed = true;
            event->accept();
            // Called last: folding may rebuild the rows, after which `at` would no longer be
            // valid. The flag is already set by then, so the matching release is recognised.
            onChevron(at);
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void SidebarList::mouseReleaseEvent(QMouseEvent* event)
{
    // The tree did not see the press, so it must not see the release either; it would act on a
    // click that it never started.
    if (m_chevronPressed) {
        m_chevronPressed = false;
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void SidebarList::keyPressEvent(QKeyEvent* event)
{
    // Left folds the current row's subrows, Right brings them back.
    const QModelIndex current = currentIndex();
    const QVariant expansion = current.isValid() ? current.data(SidebarModel::ExpansionRole) : QVariant();
    // The key counts only if it would change something. Left on a folded row, Right on an unfolded
    // one, and both keys on rows without subrows go to the tree's own handling.
    if (onChevron && expansion.isValid() && event->modifiers() == Qt::NoModifier
        && ((event->key() == Qt::Key_Left && expansion.toBool())
            || (event->key() == Qt::Key_Right && !expansion.toBool()))) {
        event->accept();
        onChevron(current);
        return;
    }
    QTreeView::keyPressEvent(event);
}

void SidebarList::mouseMoveEvent(QMouseEvent* event)
{
    if (auto* delegate = qobject_cast<SidebarDelegate*>(itemDelegate())) {
        delegate->setHovered(indexAt(event->position().toPoint()));
        // The whole viewport is repainted, which covers the row that loses the hover as well as
        // the one that gains it.
        viewport()->update();
    }
    QTreeView::mouseMoveEvent(event);
}

void SidebarList::leaveEvent(QEvent* event)
{
    if (auto* delegate = qobject_cast<SidebarDelegate*>(itemDelegate())) {
        // No move event follows once the pointer has left, so the last row would otherwise stay
        // hovered.
        delegate->setHovered({});
        viewport()->update();
    }
    QTreeView::leaveEvent(event);
}

std::optional<QUuid> SidebarList::collectionAt(const QPoint& point) const
{
    // Gives nothing for a foreign model, for a point without a row, and for rows that are not
    // manual collections.
    auto* rows = qobject_cast<SidebarModel*>(model());
    const SidebarRow* row = rows ? rows->row(indexAt(point)) : nullptr;
    return row ? ManualCollectionRows::folderOf(*row) : std::nullopt;
}

std::optional<QUuid> SidebarList::projectAt(const QPoint& point) const
{
    // A row has one tag with one case, so at most one of `collectionAt()` and `projectAt()`
    // answers for a point.
    auto* rows = qobject_cast<SidebarModel*>(model());
    const SidebarRow* row = rows ? rows->row(indexAt(point)) : nullptr;
    return row ? ProjectsSidebarSection::projectOf(*row) : std::nullopt;
}

bool SidebarList::followDrag(QDragMoveEvent* event)
{
    // A collection's or project's whole row takes what names library files,
    // and shows that it would.
    auto* rows = qobject_cast<SidebarModel*>(model());
    if (!rows)
        return false;
    const QPoint point = event->position().toPoint();
    const std::optional<QUuid> collection = collectionAt(point);
    const std::optional<QUuid> project = projectAt(point);
    if (collection || project) {
        // Row and column −1 with the index as parent is Qt's form for a drop onto the item itself,
        // not between its children.
        if (rows->canDropMimeData(event->mimeData(), event->dropAction(), -1, -1, indexAt(point)))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // Both targets are set on each call, also to nothing, so a mark disappears as soon as the drag
    // moves on to another row or is refused.
    rows->setDropTarget(collection && event->isAccepted() ? collection : std::nullopt);
    rows->setProjectDropTarget(project && event->isAccepted() ? project : std::nullopt);
    return collection || project;
}

void SidebarList::dragEnterEvent(QDragEnterEvent* event)
{
    // The base class goes first because it decides about acceptance by its own rules;
    // `followDrag()` then replaces that verdict for collection and project rows.
    QTreeView::dragEnterEvent(event);
    followDrag(event);
    // Only a widget that takes the entering drag hears its moves and its
    // drop: a drag that enters over a row that would not take it may still
    // go on to one that does.
    if (!event->isAccepted() && event->mimeData() && (event->mimeData()->hasText() || event->mimeData()->hasUrls()))
        event->acceptProposedAction();
}

void SidebarList::dragMoveEvent(QDragMoveEvent* event)
{
    // Same order as on entering: the verdict for the row has to come after the base class's.
    QTreeView::dragMoveEvent(event);
    followDrag(event);
}

void SidebarList::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (auto* rows = qobject_cast<SidebarModel*>(model())) {
        rows->setDropTarget(std::nullopt);
        rows->setProjectDropTarget(std::nullopt);
    }
    QTreeView::dragLeaveEvent(event);
}

void SidebarList::dropEvent(QDropEvent* event)
{
    auto* rows = qobject_cast<SidebarModel*>(model());
    if (rows) {
        // A drop is not followed by a leave event, so the marks have to be cleared here as well.
        rows->setDropTarget(std::nullopt);
        rows->setProjectDropTarget(std::nullopt);
    }
    const QPoint point = event->position().toPoint();
    if (rows && (collectionAt(point) || projectAt(point))) {
        // Rows that take files are handled completely here and the base class is left out, so its
        // own drop handling does not run a second time on the same data.
        if (rows->dropMimeData(event->mimeData(), event->dropAction(), -1, -1, indexAt(point)))
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    QTreeView::dropEvent(event);
}

void SidebarList::startDrag(Qt::DropActions)
{
    // Only a copy is offered: nothing outside can take the folder away.
    const QModelIndexList indexes = selectedIndexes();
    // The selection can be empty while a current row exists; the drag then carries the current
    // one.
    QMimeData* data = model()->mimeData(indexes.isEmpty() ? QModelIndexList{currentIndex()} : indexes);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, so nothing is deleted here.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

// ---- Sidebar ------------------------------------------------------------------

Sidebar::Sidebar(const SidebarFaces& model, SidebarProviders providers, QWidget* parent)
    : QWidget(parent), m_model(model), m_rows(new SidebarModel(model, std::move(providers), this)),
      m_list(new SidebarList(this)), m_delegate(new SidebarDelegate(this)),
      m_folderRemoval(new DeleteFolderDialog(manualCollectionRemoval(m_model), this)),
      m_chevronTurn(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("Sidebar"));
    setMinimumWidth(220);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Palette::well());
    palette.setColor(QPalette::Base, Palette::well());
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* mark = new Wordmark(true, true, this);
    auto* markRow = new QHBoxLayout;
    markRow->setContentsMargins(18, 2 + 10, 0, 10);
    markRow->addWidget(mark);
    markRow->addStretch();
    layout->addLayout(markRow);

    // Must come before the connections below: setting a model gives the view a new selection
    // model, and the view's own reset handling is connected here.
    m_list->setModel(m_rows);
    m_list->setItemDelegate(m_delegate);
    m_list->setPalette(palette);
    new SidebarSelectionStyle(m_list);
    layout->addWidget(m_list, 1);

    // The bottom bar: the settings link, space, the "new" menu.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("SidebarBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(14, 8, 14, 8);
    auto* hairline = new QFrame(this);
    hairline->setFixedHeight(1);
    hairline->setAutoFillBackground(true);
    QPalette line = hairline->palette();
    line.setColor(QPalette::Window, Palette::hairline());
    hairline->setPalette(line);
    layout->addWidget(hairline);
    auto* settings = new QToolButton(bar);
    settings->setText(QStringLiteral("Einstellungen"));
    settings->setIcon(Symbols::icon(QStringLiteral("gearshape"), Palette::inkMuted()));
    settings->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    settings->setAutoRaise(true);
    settings->setFont(Font::text(13, Font::Weight::medium));
    settings->setFixedHeight(26);
    settings->setToolTip(KeyCommands::withKeys(QStringLiteral("Modus, Bibliothek, Backup, OneDrive, Übergeben, Team"),
                                               KeyCommands::settings()));
    connect(settings, &QToolButton::clicked, this, [this] {
        if (openSettings)
            openSettings();
    });
    m_settings = settings;
    m_new = new QToolButton(bar);
    m_new->setIcon(Symbols::icon(QStringLiteral("plus"), Palette::inkMuted()));
    m_new->setAutoRaise(true);
    // The button has no action of its own; a press opens the menu directly.
    m_new->setPopupMode(QToolButton::InstantPopup);
    m_new->setAccessibleName(QStringLiteral("Neu anlegen"));
    m_new->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // The menu is made anew each time it opens: it follows profile and workspace.
    auto* menu = new QMenu(m_new);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        fillNewMenu(*menu);
    });
    m_new->setMenu(menu);
    barLayout->addWidget(settings);
    barLayout->addStretch();
    barLayout->addWidget(m_new);
    layout->addWidget(bar);

    // The scroll value is taken before the reset, as the view does not keep its position through
    // it. `rowsReset()` puts it back.
    connect(m_rows, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_scrollBeforeReset = m_list->verticalScrollBar()->value(); });
    // Slots run in the order they were connected, so the view has already dropped its old state
    // when `rowsReset()` begins. The other way round, it would throw away the expansion and
    // widgets just restored.
    connect(m_rows, &QAbstractItemModel::modelReset, this, &Sidebar::rowsReset);
    // The list knows only that a chevron was hit; which project it belongs to is read from the row
    // here. Rows that stand for no project are ignored.
    m_list->onChevron = [this](const QModelIndex& index) {
        if (const SidebarRow* row = m_rows->row(index))
            if (const std::optional<QUuid> project = ProjectsSidebarSection::projectOf(*row))
                toggleProject(*project);
    };
    // Each step hands the new angle to the delegate and repaints, since the delegate does not
    // trigger a repaint by itself.
    connect(m_chevronTurn, &QVariantAnimation::valueChanged, this, [this](const QVariant& degrees) {
        m_delegate->setTurn(SidebarSelection::project(m_turningProject), degrees.toDouble());
        m_list->viewport()->update();
    });
    connect(m_chevronTurn, &QVariantAnimation::finished, this, [this] {
        // With the turn cleared, the chevron is drawn from the model's fold state again.
        m_delegate->setTurn(std::nullopt, 0);
        m_list->viewport()->update();
    });
    // The projects block opens and closes with its setting.
    ViewChoices::connectChanges(this, [this](ViewChoices::Choice choice) {
        if (choice == ViewChoices::Choice::collectionsOpen)
            applyExpansion();
        if (choice != ViewChoices::Choice::projectsOpen)
            return;
        applyExpansion();
        // The header widget reads its open state only while painting, so it needs a repaint after
        // the setting has changed.
        if (ProjectsSidebarHeader* header = projectsHeader())
            header->update();
    });
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { picked(current); });
    // Covers group sections and the collections header. The projects header is a widget that
    // handles its own presses, and the remaining blocks do not fold.
    connect(m_list, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        const SidebarRow* row = m_rows->row(index);
        if (row && (row->kind == SidebarRow::Kind::section || CollectionsSidebarSection::isHeader(*row)))
            m_list->setExpanded(index, !m_list->isExpanded(index));
    });
    if (CollectionsSidebarSection* section = collectionsSection())
        connect(section, &CollectionsSidebarSection::deletingChanged, this, &Sidebar::followCollectionRemoval);
    // These signals come for the user's clicks as well as for `applyExpansion()`;
    // `expansionChanged()` uses `m_applying` to tell them apart.
    connect(m_list, &QTreeView::expanded, this, [this](const QModelIndex& index) { expansionChanged(index, true); });
    connect(m_list, &QTreeView::collapsed, this, [this](const QModelIndex& index) { expansionChanged(index, false); });
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QMenu* menu = contextMenu(m_list->indexAt(at))) {
            // `contextMenu()` makes a new menu for each request. Without this attribute the menus
            // would pile up as children of the sidebar until it is destroyed.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_list->viewport()->mapToGlobal(at));
        }
    });
    if (model.navigation)
        model.navigation->connectSidebarChanges(this, [this](SidebarChange change) {
            if (change == SidebarChange::structure)
                m_new->setToolTip(newMenuHelp());
        });
    m_new->setToolTip(newMenuHelp());
    // Rows the model already holds send no reset signal here, so the first setup is started by
    // hand.
    rowsReset();
}

// Rebuilds the view's state after a reset. The scroll value comes after expansion, widgets and
// selection, because expanding changes the scroll range and a new current row can scroll the list
// by itself.
void Sidebar::rowsReset()
{
    applyExpansion();
    placeIndexWidgets();
    setSelection(m_selection);
    // The list stays where it stood (a rebuild keeps every row that is still there).
    m_list->restoreScroll(m_scrollBeforeReset);
    m_new->setToolTip(newMenuHelp());
}

void Sidebar::expansionChanged(const QModelIndex& index, bool open)
{
    // Expansion set by the code already comes from the stored state; writing it back would be
    // pointless and could start another round of changes.
    if (m_applying || !m_model)
        return;
    const SidebarRow* row = m_rows->row(index);
    if (!row)
        return;
    if (ProjectsSidebarSection::isHeader(*row))
        ProjectsSidebarSection::setOpen(open);
    else if (CollectionsSidebarSection::isHeader(*row))
        CollectionsSidebarSection::setOpen(open);
    else if (row->kind == SidebarRow::Kind::section)
        m_model.lists().setGroupCollapsed(!open, row->groupID);
}

ProjectsSidebarHeader* Sidebar::projectsHeader() const
{
    // Searched afresh at each call, since a reset replaces the widget. The result is null without
    // a projects block, or before `placeIndexWidgets()` has given it a header.
    for (int top = 0; top < m_rows->rowCount(); ++top) {
        const QModelIndex index = m_rows->index(top, 0);
        if (ProjectsSidebarSection::isHeader(*m_rows->row(index)))
            return qobject_cast<ProjectsSidebarHeader*>(m_list->indexWidget(index));
    }
    return nullptr;
}

void Sidebar::toggleProject(const QUuid& project)
{
    const QSet<QUuid> collapsed = ProjectsSidebarSection::collapsedIDs();
    // Read before the toggle, because the animation needs the old state. A project that shows its
    // subprojects turns from 90 to 0 degrees, a folded one from 0 to 90.
    const bool showing = !collapsed.contains(project);
    // The curve is chosen now: the desktop's reduce-motion setting at the press.
    m_chevronTurn->stop();
    // The running turn is stopped before the id changes: the `valueChanged` handler reads
    // `m_turningProject`, so leftover steps would turn the wrong chevron.
    m_turningProject = project;
    // The old angle is set before the setting is written. Rows rebuilt by the toggle already carry
    // the new state, and without an override the chevron would jump to its final position.
    m_delegate->setTurn(SidebarSelection::project(project), showing ? 90.0 : 0.0);
    Motion::run(*m_chevronTurn, Motion::pick(Motion::quick), showing ? 90.0 : 0.0, showing ? 0.0 : 90.0);
    ProjectsSidebarSection::toggle(project, collapsed);
}

void Sidebar::applyExpansion()
{
    if (!m_model)
        return;
    // Makes `expansionChanged()` ignore the signals sent by the `setExpanded()` calls below.
    m_applying = true;
    const kelvast::TripArrangement& arrangement = m_model.lists().arrangement();
    for (int top = 0; top < m_rows->rowCount(); ++top) {
        const QModelIndex index = m_rows->index(top, 0);
        const SidebarRow* row = m_rows->row(index);
        if (row->kind == SidebarRow::Kind::section)
            m_list->setExpanded(index, !arrangement.isCollapsed(row->groupID));
        else if (ProjectsSidebarSection::isHeader(*row))
            m_list->setExpanded(index, ProjectsSidebarSection::isOpen());
        else if (CollectionsSidebarSection::isHeader(*row))
            m_list->setExpanded(index, CollectionsSidebarSection::isOpen());
        else if (row->kind == SidebarRow::Kind::block)
            m_list->setExpanded(index, true);
    }
    m_applying = false;
}

// Gives the rows that the delegate leaves blank their widgets. Rows that already have one are
// skipped, so the method can run repeatedly. The view takes ownership of each widget and drops it
// at the next reset, which is why this runs again from `rowsReset()`.
void Sidebar::placeIndexWidgets()
{
    for (int top = 0; top < m_rows->rowCount(); ++top) {
        const QModelIndex index = m_rows->index(top, 0);
        const SidebarRow* row = m_rows->row(index);
        if (ProjectsSidebarSection::isHeader(*row)) {
            for (int child = 0; child < int(row->children.size()); ++child) {
                const QModelIndex inside = m_rows->index(child, 0, index);
                // Only the button of an empty block needs a widget; project rows are painted by
                // the delegate.
                if (!ProjectsSidebarSection::isCreateButton(row->children[child]) || m_list->indexWidget(inside))
                    continue;
                auto* button = new RowButton(row->children[child].title, row->children[child].symbol, nullptr,
                                             Palette::inkMuted());
                button->setObjectName(QStringLiteral("CreateProjectButton"));
                connect(button, &QAbstractButton::clicked, this, [this] {
                    if (m_model)
                        ProjectsSidebarSection::promptNewProject(m_model);
                });
                m_list->setIndexWidget(inside, button);
            }
        }
        if (CollectionsSidebarSection::isHeader(*row)) {
            for (int child = 0; child < int(row->children.size()); ++child) {
                const QModelIndex inside = m_rows->index(child, 0, index);
                if (!CollectionsSidebarSection::isCreateButton(row->children[child]) || m_list->indexWidget(inside))
                    continue;
                auto* button = new RowButton(row->children[child].title, row->children[child].symbol, nullptr,
                                             Palette::inkMuted());
                button->setObjectName(QStringLiteral("CreateCollectionButton"));
                connect(button, &QAbstractButton::clicked, this, [this] {
                    if (CollectionsSidebarSection* section = collectionsSection())
                        section->createCollection();
                });
                m_list->setIndexWidget(inside, button);
            }
        }
        // Tested after the child loops, so that a block's button is still placed when its header
        // already has a widget.
        if (m_list->indexWidget(index))
            continue;
        if (ProjectsSidebarSection::isHeader(*row)) {
            // The callbacks live as long as the header, beyond this loop. A persistent index
            // follows its row and becomes invalid when the model is reset; a plain one would be
            // left dangling.
            auto* header = new ProjectsSidebarHeader(m_model.faces(), [this, index = QPersistentModelIndex(index)] {
                return index.isValid() && m_list->isExpanded(index);
            });
            header->onToggle = [this, index = QPersistentModelIndex(index)] {
                // Changes only the view. The resulting signal leads to `expansionChanged()`, which
                // stores the new state.
                if (index.isValid())
                    m_list->setExpanded(index, !m_list->isExpanded(index));
            };
            m_list->setIndexWidget(index, header);
        } else if (row->kind == SidebarRow::Kind::realmSwitch && m_model) {
            auto* holder = new QWidget;
            auto* layout = new QHBoxLayout(holder);
            // Of the row's 40 points the bottom margin takes 12, which leaves 28 for the switch.
            layout->setContentsMargins(14, 0, 14, 12);
            layout->addWidget(new RealmSwitch(realmSwitchSource(m_model.workingMode()), holder));
            m_list->setIndexWidget(index, holder);
        } else if (row->kind == SidebarRow::Kind::brands) {
            auto* button = new RowButton(row->title, row->symbol, nullptr);
            button->setObjectName(QStringLiteral("BrandsSidebarRow"));
            button->setToolTip(SidebarModel::brandsHelp());
            connect(button, &QAbstractButton::clicked, this, [this] {
                if (m_model)
                    m_model.rows().openBrandsSheet();
            });
            m_list->setIndexWidget(index, button);
        } else if (row->kind == SidebarRow::Kind::unsplash) {
            auto* button = new RowButton(row->title, row->symbol, nullptr);
            button->setObjectName(QStringLiteral("UnsplashSidebarRow"));
            button->setToolTip(SidebarModel::unsplashHelp());
            connect(button, &QAbstractButton::clicked, this, [this] {
                if (m_model)
                    m_model.rows().openUnsplashStudio();
            });
            m_list->setIndexWidget(index, button);
        }
    }
}

void Sidebar::setSelection(const std::optional<SidebarSelection>& selection)
{
    // Kept even if no row carries it at the moment; `rowsReset()` tries again after each rebuild,
    // when the row may have appeared.
    m_selection = selection;
    const QModelIndex index = selection ? m_rows->indexOf(*selection) : QModelIndex();
    // The selection comes from outside here, so `picked()` must not send it back through
    // `onSelect`.
    m_applying = true;
    if (index.isValid()) {
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    } else {
        // Both calls are needed: clearing the selection leaves the current row in place, and
        // `NoUpdate` moves the current row without touching the selection.
        m_list->selectionModel()->clearSelection();
        m_list->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
    m_applying = false;
}

void Sidebar::picked(const QModelIndex& index)
{
    if (m_applying || m_list->isTakingFocus())
        return;
    const QVariant tag = index.data(SidebarModel::SelectionRole);
    // Rows without a tag choose nothing, and `m_selection` keeps its value, so the next reset
    // marks the earlier choice again.
    if (!tag.isValid())
        return;
    const auto selection = tag.value<SidebarSelection>();
    // Stored before the callback, so a rebuild that the callback sets off selects the new row
    // rather than the old one.
    m_selection = selection;
    if (onSelect)
        onSelect(selection);
}

QString Sidebar::newMenuHelp() const
{
    const kelvast::ModeProfile profile = profileOf(m_model);
    return QStringLiteral("Neu anlegen: ") + profile.words.adventure
        + (profile.shows(kelvast::ModeProfile::Area::assignments)
               ? QStringLiteral(", Auftrag, Sammlung, Marke oder Gruppe")
               : QStringLiteral(", Sammlung oder Gruppe"));
}

QMenu* Sidebar::newMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("NewMenu"));
    // The menu behind the "plus" button is filled by the same method, so both show the same
    // entries.
    fillNewMenu(*menu);
    return menu;
}

void Sidebar::fillNewMenu(QMenu& target)
{
    QMenu* menu = &target;
    if (!m_model)
        return;
    const kelvast::ModeProfile profile = profileOf(m_model);
    // The entries capture this copy and test it when triggered, since the model can go while the
    // menu is open.
    const SidebarPointer model = m_model;
    // The profile decides which of these entries appear and in what order.
    for (const kelvast::ModeProfile::NewItem item : profile.newItems) {
        switch (item) {
        case kelvast::ModeProfile::NewItem::adventure:
            menu->addAction(profile.words.newAdventure + QStringLiteral(" …"), this, [model] {
                if (model)
                    model.prompts().setShowsNewAdventure(true);
            });
            break;
        case kelvast::ModeProfile::NewItem::assignment:
            menu->addAction(QStringLiteral("Neuer Auftrag …"), this, [model] {
                if (!model)
                    return;
                AssignmentDraft draft;
                draft.id = QUuid::createUuid();
                const std::optional<SidebarSelection>& shown = model.prompts().currentSelection();
                // The draft is tied to the adventure being shown, but only if the selection
                // carries a folder that the store still knows. Otherwise `adventureID` stays as
                // the draft was created.
                if (shown && SidebarSelection::carriesFolder(shown->which) && model.lists().adventure(shown->folder))
                    draft.adventureID = shown->folder;
                model.rows().setAssignmentDraft(draft);
            });
            break;
        case kelvast::ModeProfile::NewItem::collection:
            menu->addAction(QStringLiteral("Neue Sammlung …"), this, [model] {
                if (model)
                    model.prompts().setCollectionSheet(CollectionSheet{CollectionSheet::Case::create, {}, {}});
            });
            break;
        }
    }
    if (profile.shows(kelvast::ModeProfile::Area::assignments))
        menu->addAction(QStringLiteral("Marken …"), this, [model] {
            if (model)
                model.rows().openBrandsSheet();
        });
    // Depends on the active workspace, not on the profile: the entry is missing without a working
    // mode model or outside the marketing workspace.
    if (m_model.workingMode() && m_model.workingMode()->activeWorkspace() == kelvast::Workspace::marketing)
        menu->addAction(QStringLiteral("Neues Projekt …"), this, [model] {
            if (model)
                model.prompts().setProjectPrompt(ProjectPrompt::create(std::nullopt));
        });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Neue Gruppe …"), this,
                    [this] { openPrompt(GroupPrompt{GroupPrompt::New{}}, QString()); });
}

// Builds the menu for the row under the pointer, or returns null where none is offered. The tests
// go from the specific kinds down to the group sections. Entries keep copies of ids and names,
// because `row` points into the model and a rebuild may replace it while the menu is open.
QMenu* Sidebar::contextMenu(const QModelIndex& index)
{
    const SidebarRow* row = m_rows->row(index);
    if (!row || !m_model)
        return nullptr;
    const kelvast::TripArrangement& arrangement = m_model.lists().arrangement();
    const kelvast::ModeProfile profile = profileOf(m_model);
    const SidebarPointer model = m_model;
    const QIcon check = Symbols::icon(QStringLiteral("checkmark"), Palette::ink());
    const auto groupTitle = [&profile](const kelvast::TripGroup& group) {
        // The built-in adventures group is shown under the profile's word for it; other groups
        // appear under their own names.
        return group.id == kelvast::TripGroup::adventures().id ? profile.words.adventures : group.name;
    };

    if (row->kind == SidebarRow::Kind::trip) {
        auto* menu = new QMenu(this);
        QMenu* groups = menu->addMenu(QStringLiteral("Gruppe"));
        const QString current = arrangement.groupOf(row->folder);
        const QString folder = row->folder;
        for (const kelvast::TripGroup& group : arrangement.groups()) {
            QAction* action = groups->addAction(groupTitle(group), this, [model, folder, id = group.id] {
                if (model)
                    model.lists().moveAdventure(folder, id);
            });
            // The icon marks the trip's present group. Choosing an entry calls `moveAdventure()`
            // with the copied folder and that entry's group id.
            if (group.id == current)
                action->setIcon(check);
        }
        groups->addSeparator();
        // The folder travels inside the prompt, so `confirmPrompt()` can create the group with
        // this trip already in it.
        groups->addAction(QStringLiteral("Neue Gruppe …"), this,
                          [this, folder] { openPrompt(GroupPrompt{GroupPrompt::New{folder}}, QString()); });
        menu->addSeparator();
        if (tripMenu)
            if (const std::optional<kelvast::Trip> trip = m_model.lists().adventure(row->folder))
                tripMenu(*menu, *trip);
        return menu;
    }
    if (const std::optional<QUuid> project = ProjectsSidebarSection::projectOf(*row)) {
        auto* menu = new QMenu(this);
        // Without plan faces the menu is filled from an empty set instead of being left out.
        ProjectActions::fill(*menu, m_model.planFaces() ? *m_model.planFaces() : ContentPlanFaces{}, *project);
        return menu;
    }
    if (const std::optional<QUuid> collection = CollectionsSidebarSection::collectionOf(*row)) {
        auto* menu = new QMenu(this);
        const QPointer<CollectionsSidebarSection> section = collectionsSection();
        const QUuid id = *collection;
        menu->addAction(CollectionsSidebarSection::editTitle, menu, [section, id] {
            if (section)
                section->editRules(id);
        });
        menu->addSeparator();
        menu->addAction(CollectionsSidebarSection::removeTitle, menu, [this, section, id] {
            // The collection as it is now (a rename may have come after the menu was made).
            if (section && m_model)
                if (const kelvast::SmartCollection* now = m_model.collections().collectionList().collection(id))
                    section->askToRemove(*now);
        });
        return menu;
    }
    if (const std::optional<QUuid> folder = ManualCollectionRows::folderOf(*row)) {
        auto* menu = new QMenu(this);
        ManualCollectionRows::addMenuEntries(*menu, m_model, *folder, [this](const kelvast::LogicalFolder& shown) {
            // Only asks: the dialog gets the collection, and its removal callback was set up in
            // the constructor.
            m_folderRemoval->setDeleting(shown);
        });
        return menu;
    }
    // Rows that matched none of the cases above and are no group section have no menu.
    if (row->kind != SidebarRow::Kind::section)
        return nullptr;
    auto* menu = new QMenu(this);
    const QString id = row->groupID;
    QMenu* sorts = menu->addMenu(QStringLiteral("Sortieren nach"));
    for (const kelvast::TripSort sort : {kelvast::TripSort::date, kelvast::TripSort::name, kelvast::TripSort::recent}) {
        QAction* action = sorts->addAction(kelvast::label(sort), this, [model, sort, id] {
            if (model)
                model.lists().setGroupSort(sort, id);
        });
        // The check follows the sort order stored for this group, as each group has its own.
        if (arrangement.sort(id) == sort)
            action->setIcon(check);
    }
    menu->addSeparator();
    menu->addAction(QStringLiteral("Neue Gruppe …"), this,
                    [this] { openPrompt(GroupPrompt{GroupPrompt::New{}}, QString()); });
    // Built-in groups can be sorted but neither renamed nor deleted.
    if (!kelvast::TripGroup::isBuiltIn(id)) {
        if (const std::optional<kelvast::TripGroup> group = arrangement.group(id)) {
            menu->addAction(QStringLiteral("Gruppe umbenennen …"), this, [this, group = *group] {
                openPrompt(GroupPrompt{GroupPrompt::Rename{group}}, group.name);
            });
            menu->addAction(QStringLiteral("Gruppe löschen …"), this, [this, group = *group] { askRemove(group); });
        }
    }
    return menu;
}

// ---- the prompts ----------------------------------------------------------------

QDialog* Sidebar::promptDialog() const
{
    return m_promptDialog;
}
QLineEdit* Sidebar::promptField() const
{
    return m_promptField;
}
QAbstractButton* Sidebar::promptConfirm() const
{
    return m_promptConfirm;
}
QMessageBox* Sidebar::removeDialog() const
{
    return m_removeDialog;
}

void Sidebar::openPrompt(const GroupPrompt& prompt, const QString& name)
{
    // The name first, then the prompt; an open prompt gives way.
    closePrompt();
    // Set after `closePrompt()`, which resets `m_prompt`. `showPrompt()` reads both members while
    // it builds the dialog.
    m_name = name;
    m_prompt = prompt;
    showPrompt();
}

// Needs `m_prompt` to be set, since it is dereferenced without a test. The dialog deletes itself
// on closing and does not block; its outcome arrives through the connected slots.
void Sidebar::showPrompt()
{
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("GroupNamePrompt"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(m_prompt->title());
    auto* layout = new QVBoxLayout(dialog);
    auto* title = new QLabel(m_prompt->title(), dialog);
    title->setFont(Font::text(13, Font::Weight::semibold));
    auto* message = new QLabel(GroupPrompt::message(), dialog);
    message->setWordWrap(true);
    auto* field = new QLineEdit(m_name, dialog);
    field->setPlaceholderText(QStringLiteral("Name"));
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QPushButton* confirm = buttons->addButton(m_prompt->confirmTitle(), QDialogButtonBox::AcceptRole);
    confirm->setDefault(true);
    // The field has its initial text before `textChanged` is connected, so the first state is set
    // by hand: disabled for a new group, enabled for a rename with a usable name.
    confirm->setEnabled(GroupPrompt::canConfirm(m_name));
    Q_UNUSED(cancel);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(field);
    layout->addWidget(buttons);
    connect(field, &QLineEdit::textChanged, this, [this, confirm](const QString& text) {
        // `confirmPrompt()` reads the name from this member, not from the field, so the two are
        // kept equal at each change.
        m_name = text;
        confirm->setEnabled(GroupPrompt::canConfirm(text));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &Sidebar::confirmPrompt);
    connect(buttons, &QDialogButtonBox::rejected, this, &Sidebar::cancelPrompt);
    // Closed any other way: the prompt is absent.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // A dialog that has been replaced must not clear the prompt of its successor, so only the
        // one still on record may do so.
        if (m_promptDialog == dialog)
            m_prompt.reset();
    });
    m_promptDialog = dialog;
    m_promptField = field;
    m_promptConfirm = confirm;
    dialog->open();
}

void Sidebar::closePrompt()
{
    if (QDialog* dialog = m_promptDialog) {
        // The pointer is cleared before closing because `close()` emits `finished` at once. That
        // handler then no longer recognises the dialog and leaves the prompt to the reset below.
        m_promptDialog.clear();
        dialog->close();
    }
    m_prompt.reset();
}

void Sidebar::confirmPrompt()
{
    // Tested here as well as at the button, so the slot holds to the rule by whichever way it is
    // called.
    if (!m_prompt || !GroupPrompt::canConfirm(m_name))
        return;
    // A copy, so the prompt stays usable if a change in the store closes the dialog or resets
    // `m_prompt` on the way.
    const GroupPrompt prompt = *m_prompt;
    if (GroupChangesModel* groups = m_model.groups()) {
        if (const auto* rename = std::get_if<GroupPrompt::Rename>(&prompt.value)) {
            groups->renameGroup(rename->group.id, m_name);
        } else {
            const auto& adding = std::get<GroupPrompt::New>(prompt.value);
            // A prompt opened from a trip's menu carries that trip's folder, which gives a list of
            // one. From the "plus" menu or a section's menu the list is empty and the group starts
            // without trips.
            groups->createGroup(m_name, adding.moving ? QStringList{*adding.moving} : QStringList{}, std::nullopt,
                                QStringLiteral("Neue Gruppe"));
        }
    }
    closePrompt();
}

void Sidebar::cancelPrompt()
{
    closePrompt();
}

QString Sidebar::removeTitle(const kelvast::TripGroup& group)
{
    return QStringLiteral("„") + group.name + QStringLiteral("“ löschen?");
}

QString Sidebar::removeMessage(const kelvast::ModeProfile& profile)
{
    // The profile's word for the trips appears twice, and the undo shortcut is written the way the
    // platform shows it.
    return QStringLiteral("Die ") + profile.words.adventures + QStringLiteral(" darin stehen danach wieder unter „")
        + profile.words.adventures + QStringLiteral("“. Kein Ordner wird angefasst, ")
        + KeyCommands::undo().keys.toString(QKeySequence::NativeText) + QStringLiteral(" holt die Gruppe zurück.");
}

void Sidebar::askRemove(const kelvast::TripGroup& asked)
{
    closePrompt();
    // Closed before `m_removing` is set below: the old box emits `finished` while closing, and its
    // handler empties that member. In the other order the new question would lose its group.
    if (m_removeDialog)
        m_removeDialog->close();
    // Asked by its name now (a menu may have been made before a rename).
    const kelvast::TripGroup group = m_model ? m_model.lists().arrangement().group(asked.id).value_or(asked) : asked;
    m_removing = group;
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("GroupRemoveConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setText(removeTitle(group));
    // Group names are free text. With automatic format detection a name that looks like markup
    // would be rendered instead of shown as typed.
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(removeMessage(profileOf(m_model)));
    QPushButton* remove = box->addButton(QStringLiteral("Gruppe löschen"), QMessageBox::DestructiveRole);
    // Makes Escape and the window's close button count as "Abbrechen", so neither can delete
    // anything.
    box->setEscapeButton(box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        const bool confirmed = box->clickedButton() == remove;
        const std::optional<kelvast::TripGroup> group = m_removing;
        // Emptied before the deletion and on each way out, so no answered question stays behind;
        // the copy above still holds the group.
        m_removing.reset();
        if (confirmed && group && m_model.groups())
            m_model.groups()->deleteGroup(group->id, {}, QStringLiteral("Gruppe löschen"));
    });
    m_removeDialog = box;
    // `open()` returns at once, so the answer is dealt with in the `finished` handler above.
    box->open();
}

QMessageBox* Sidebar::collectionRemoval() const
{
    return m_collectionRemoval;
}

CollectionsSidebarSection* Sidebar::collectionsSection() const
{
    return m_rows->collectionsSection();
}

// Brings the confirmation box in line with the section's state whenever `deletingChanged` is sent:
// an old box is closed, and a new one opens only while the section waits for an answer.
void Sidebar::followCollectionRemoval()
{
    CollectionsSidebarSection* section = collectionsSection();
    if (!section)
        return;
    // An open confirmation goes quietly: it no longer speaks for `deleting`.
    if (m_collectionRemoval) {
        // Cut off before closing, because the box would otherwise emit `finished` and its handler
        // would call `setConfirmingRemoval(false)`, cancelling the request that is just being
        // shown.
        QObject::disconnect(m_collectionRemoval, nullptr, this, nullptr);
        m_collectionRemoval->close();
    }
    if (!section->isConfirmingRemoval())
        return;
    auto* box = new QMessageBox(window());
    box->setObjectName(QStringLiteral("CollectionRemoveConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    // Read without a test, so `deleting()` must hold a collection whenever `isConfirmingRemoval()`
    // is true.
    const QString title = CollectionsSidebarSection::removalTitle(section->deleting()->name);
    box->setWindowTitle(title);
    box->setText(title);
    box->setInformativeText(CollectionsSidebarSection::removalMessage);
    QPushButton* remove = box->addButton(CollectionsSidebarSection::removalAction, QMessageBox::DestructiveRole);
    box->setEscapeButton(box->addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole));
    // The box can outlive the section, so its handler checks this pointer before it passes on the
    // answer.
    const QPointer<CollectionsSidebarSection> guarded(section);
    connect(box, &QMessageBox::finished, this, [box, remove, guarded] {
        if (!guarded)
            return;
        // Any other way out lets the collection go without removing it.
        if (box->clickedButton() == remove)
            guarded->remove();
        else
            guarded->setConfirmingRemoval(false);
    });
    // Kept so that the next `deletingChanged` can find this box and close it.
    m_collectionRemoval = box;
    box->open();
}

} // namespace quorvel
