/*
 * Shows the assignments of a board value as columns of cards that can be moved by mouse or
 * keyboard. A new board or grouping goes through one rebuild, which derives columns and an id
 * grid, matches the column and card widgets to them, and then places everything. Cards are
 * children of the board, not of their columns, so one animation can carry a card from column to
 * column. The same grid drives the arrow keys and the choice of a focused card. Keys are first
 * turned into a plan and then carried out, while a drop is handed to the column under the pointer.
 */
#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"

#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/Assignments/AssignmentChangesModel.h"
#include "Quorvel/Assignments/AssignmentDisplayModel.h"
#include "Quorvel/Assignments/AssignmentReadingsModel.h"
#include "Quorvel/Components/LocalKeyMonitor.h"
#include "Quorvel/ContentPlan/ContentPlanModel.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/WindowState/SelectionRequestModel.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WindowState/WorkingModeModel.h"

#include "core/UsageMode.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QShowEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {

using kelvast::tasks::AssignmentBoard;
using kelvast::tasks::AssignmentGrouping;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::BoardDirection;
namespace BoardNavigation = kelvast::tasks::BoardNavigation;

// An empty result means that the key is no arrow, which lets planKey go on to its other keys.
std::optional<BoardDirection> boardArrow(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return BoardDirection::up;
    case Qt::Key_Down:
        return BoardDirection::down;
    case Qt::Key_Left:
        return BoardDirection::left;
    case Qt::Key_Right:
        return BoardDirection::right;
    default:
        return std::nullopt;
    }
}

namespace detail_boardview {

// Mixes position and size separately and rounds each to whole pixels. A left edge going from 100
// to 300 stands at 150 when t is 0.25. Sizes are held at zero or more, because a curve that
// overshoots may pass a t outside 0 to 1.
QRect boardBetween(const QRect& from, const QRect& to, double t)
{
    const auto mix = [t](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return QRect(QPoint(mix(from.left(), to.left()), mix(from.top(), to.top())),
                 QSize(std::max(0, mix(from.width(), to.width())), std::max(0, mix(from.height(), to.height()))));
}

} // namespace detail_boardview

using namespace detail_boardview;

// The animation only runs a number from 0 to 1, and every travelling card reads its own place from
// it. The connections and limits are set before the first rebuild, which already lays out the
// board.
AssignmentBoardView::AssignmentBoardView(const ContentPlanFaces& faces, AssignmentReadingsModel* readings,
                                         AssignmentBoard board, AssignmentGrouping grouping, QWidget* parent)
    : QWidget(parent), m_faces(faces), m_readings(readings), m_board(std::move(board)), m_grouping(grouping)
{
    setObjectName(QStringLiteral("assignmentBoard"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAttribute(Qt::WA_Hover);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_motion.setStartValue(0.0);
    m_motion.setEndValue(1.0);
    connect(&m_motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { stepMotion(value.toDouble()); });
    // The last value arrives while the animation still counts as running, so stepMotion keeps its
    // travels then. This extra call comes after the stop and lets it drop them.
    connect(&m_motion, &QVariantAnimation::finished, this, [this] { stepMotion(1.0); });
    rebuild();
}

// Ends the steps while the cards and travels that they read still exist.
AssignmentBoardView::~AssignmentBoardView()
{
    m_motion.stop();
}

// The rows kept per column are positions in the board's assignment list, so a new board must be
// followed by a rebuild before anything reads them again.
void AssignmentBoardView::setBoard(const AssignmentBoard& board)
{
    m_board = board;
    rebuild();
}

// Grouping changes the order inside a column but not the id grid, so the rebuild sees no move and
// puts the cards at their new places without travel.
void AssignmentBoardView::setGrouping(AssignmentGrouping grouping)
{
    if (grouping == m_grouping)
        return;
    m_grouping = grouping;
    rebuild();
}

// The cards go first, since their new content can change their heights, and the rebuild then
// measures them again.
void AssignmentBoardView::refresh()
{
    for (AssignmentCard* card : std::as_const(m_cards))
        card->refresh();
    rebuild();
}

// Works only from its arguments and touches no widget. For each column it gives the row positions,
// the ids, a label and the groups, all four lists in the same column order, so one index reads
// them all.
AssignmentBoardView::Derived AssignmentBoardView::derive(const AssignmentBoard& board, AssignmentGrouping grouping,
                                                         const ContentPlanFaces& faces)
{
    Derived derived;
    const QList<kelvast::tasks::Assignment>& all = board.assignments();
    // One column per status of the flow, as the board value has them; each
    // assignment goes to the column of its status by position, not by copy.
    const QList<AssignmentStatus> statuses = kelvast::tasks::availableStatuses(board.team());
    // Indexed by status value and holding a column position. If the flow lists a status third, its
    // entry is 2; a status that the flow lacks keeps -1.
    std::array<qsizetype, kelvast::tasks::allAssignmentStatuses.size()> columnOf;
    columnOf.fill(-1);
    derived.columns.reserve(statuses.size());
    derived.grid.resize(statuses.size());
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        columnOf[size_t(statuses[i])] = i;
        derived.columns.append(ColumnRows{statuses[i], {}});
    }
    // Every column's label reads the formats of the whole board.
    QList<kelvast::tasks::AssignmentFormat> formats;
    formats.reserve(all.size());
    for (qsizetype row = 0; row < all.size(); ++row) {
        const kelvast::tasks::Assignment& assignment = all[row];
        // Taken before the column check, so an assignment whose status has no column still counts
        // towards the labels although it gets no card.
        formats.append(assignment.format);
        const qsizetype column = columnOf[size_t(assignment.status)];
        if (column < 0)
            continue;
        derived.columns[column].rows.append(row);
        derived.grid[column].append(assignment.id);
    }
    const WorkingModeModel* mode = faces.workingMode;
    const AssignmentDisplayModel* display = faces.display;
    // Without a working mode the labels follow the solo profile. Without a display model, below,
    // an adventure shows its id and a person the address, or nothing if there is none.
    const kelvast::ModeProfile profile = kelvast::profile(mode ? mode->usageMode() : kelvast::UsageMode::solo);
    const auto adventureTitle = [display](const QString& id) { return display ? display->adventureTitle(id) : id; };
    const auto personName = [display](const std::optional<QString>& address) {
        return display ? display->personName(address) : address.value_or(QString());
    };
    derived.labels.reserve(derived.columns.size());
    derived.groups.reserve(derived.columns.size());
    for (qsizetype i = 0; i < derived.columns.size(); ++i) {
        const ColumnRows& column = derived.columns[i];
        derived.labels.append(kelvast::tasks::columnLabel(column.status, formats, profile));
        if (grouping == AssignmentGrouping::none) {
            // The one untitled group is the column itself.
            derived.groups.append({AssignmentColumn::Group{QStringLiteral("all"), QString(), derived.grid[i]}});
            continue;
        }
        // The grouping rules read whole assignments; only a grouped board
        // hands them the column's.
        QList<kelvast::tasks::Assignment> members;
        members.reserve(column.rows.size());
        for (const qsizetype row : column.rows)
            members.append(all[row]);
        QList<AssignmentColumn::Group> groups;
        for (const kelvast::tasks::AssignmentGroup& group :
             kelvast::tasks::groups(grouping, members, adventureTitle, personName)) {
            AssignmentColumn::Group shown{group.id, group.title, {}};
            shown.cards.reserve(group.assignments.size());
            for (const kelvast::tasks::Assignment& assignment : group.assignments)
                shown.cards.append(assignment.id);
            groups.append(std::move(shown));
        }
        derived.groups.append(std::move(groups));
    }
    return derived;
}

// The order matters: derive first, then columns, then cards, since each step reads the one before.
// Only a changed grid makes cards travel and has the focus checked; a change of content alone is
// laid out at once.
void AssignmentBoardView::rebuild()
{
    // Columns and cards may ask for a layout while they are being changed. layOut ignores such
    // calls until the flag falls, so nothing is placed from a half-updated set; the relayout below
    // makes up for them.
    m_rebuilding = true;
    const Grid before = m_grid;
    m_derived = derive(m_board, m_grouping, m_faces);
    syncColumns();
    syncCards();
    m_rebuilding = false;
    const bool moved = before != m_grid;
    relayout(moved);
    if (moved)
        repairFocus();
    showFocusMarks();
}

// Columns are reused by position, not by status: after a change of flow the same widget may stand
// for another status. With five widgets and three columns of data the last two go, and the first
// three get new content.
void AssignmentBoardView::syncColumns()
{
    while (m_columns.size() > m_columnData.size()) {
        // The drop target must be forgotten with its column, or leaveTarget would later call into
        // a deleted widget. Deletion is deferred because the column may still be handling an
        // event.
        AssignmentColumn* gone = m_columns.takeLast();
        if (gone == m_target)
            m_target = nullptr;
        gone->hide();
        gone->deleteLater();
    }
    while (m_columns.size() < m_columnData.size()) {
        auto* column = new AssignmentColumn(m_faces, m_readings, this, this);
        column->installEventFilter(this);
        // Columns and cards are siblings, so a new column has to go beneath the cards or it would
        // cover them.
        column->lower();
        column->show();
        m_columns.append(column);
    }
    for (qsizetype i = 0; i < m_columnData.size(); ++i)
        m_columns[i]->setColumn(m_columnData[i].status, m_columnData[i].rows.size(), m_derived.labels[i],
                                m_derived.groups[i]);
}

// Widgets are kept by assignment id, so a card that changes column stays the same widget and can
// travel from where it stands. Only new ids make a card, and ids that no column lists lose theirs.
void AssignmentBoardView::syncCards()
{
    QSet<QUuid> shown;
    shown.reserve(m_board.assignments().size());
    const QList<kelvast::tasks::Assignment>& all = m_board.assignments();
    for (const ColumnRows& column : std::as_const(m_columnData))
        for (const qsizetype row : column.rows) {
            const kelvast::tasks::Assignment& assignment = all[row];
            shown.insert(assignment.id);
            if (AssignmentCard* card = m_cards.value(assignment.id)) {
                if (!(card->assignment() == assignment))
                    card->setAssignment(assignment);
                continue;
            }
            // The readings supply the entry's scope; without an entry the solo scope stands in.
            // The assignment itself is then taken from the board in either case, so the card
            // agrees with the column it is in.
            std::optional<AssignmentEntry> entry = m_readings ? m_readings->entry(assignment.id) : std::nullopt;
            if (!entry)
                entry = AssignmentEntry{AssignmentScope::solo(), assignment};
            entry->assignment = assignment;
            auto* card = new AssignmentCard(m_faces, m_readings, *entry, false, this);
            ++m_cardsMade;
            card->installEventFilter(this);
            m_cards.insert(assignment.id, card);
            // With no earlier target the next relayout puts the card straight at its place instead
            // of letting it fly in from the corner.
            m_targets.remove(assignment.id);
        }
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        // A card may be busy with its own menu when its assignment leaves.
        AssignmentCard* card = it.value();
        card->hide();
        card->deleteLater();
        m_targets.remove(it.key());
        m_travels.remove(it.key());
        // Erasing returns the next entry, so the loop must not step forward itself here.
        it = m_cards.erase(it);
    }
}

// The way for a column or card to ask for a new layout when its height changes outside a rebuild.
// Nothing starts to travel, but cards already under way are led to their new places.
void AssignmentBoardView::layOut()
{
    if (!m_rebuilding)
        relayout(false);
}

// Measures all columns at the current width, then moves the cards to the places found, and last
// reports the height of the tallest column. With animate set, cards start to travel only if the
// board is visible; otherwise they are set down or, if already travelling, given a new end.
void AssignmentBoardView::relayout(bool animate)
{
    const int n = int(m_columns.size());
    const int total = width();
    m_laidOutWidth = total;
    if (n == 0)
        return;
    // Kept as a fraction so that rounding errors don't add up. Were the spacing 10, three columns
    // in a width of 1000 would be 326.67 wide each: the edges round to 0–327, 337–663 and
    // 673–1000, so the last one ends exactly at the board's edge.
    const double columnWidth = std::max(0.0, double(total - columnSpacing * (n - 1)) / n);
    const auto cardHeight = [this](const QUuid& id, int at) {
        const AssignmentCard* card = m_cards.value(id);
        return card ? std::max(0, card->heightForWidth(at)) : 0;
    };
    int tallest = AssignmentColumn::minimumHeight;
    QHash<QUuid, QRect> targets;
    targets.reserve(m_cards.size());
    for (int i = 0; i < n; ++i) {
        AssignmentColumn* column = m_columns[i];
        const int left = int(std::lround(i * (columnWidth + columnSpacing)));
        const int right = int(std::lround(i * (columnWidth + columnSpacing) + columnWidth));
        const int w = std::max(0, right - left);
        const AssignmentColumn::Slots placed = column->slotsFor(w, cardHeight);
        column->setGeometry(left, 0, w, placed.height);
        column->placeLabel(placed.label);
        tallest = std::max(tallest, placed.height);
        for (auto it = placed.cards.cbegin(); it != placed.cards.cend(); ++it) {
            // The column gives places relative to itself, while cards need board coordinates.
            // Columns all start at the top, so only the left edge is added.
            targets.insert(it.key(), it.value().translated(left, 0));
        }
    }

    // Cards that change place travel there when the grid changed; the rest
    // (and every card while the board is hidden) are put there at once.
    const bool travels = animate && isVisible();
    const bool running = m_motion.state() == QAbstractAnimation::Running;
    QHash<QUuid, Travel> travelling;
    for (auto it = targets.cbegin(); it != targets.cend(); ++it) {
        AssignmentCard* card = m_cards.value(it.key());
        if (!card)
            continue;
        const QRect to = it.value();
        const bool known = m_targets.contains(it.key());
        const QRect now = card->geometry();
        // Travel starts at the card's present geometry, not at its last target, so a card caught
        // in mid-flight turns off from where it is. A card without an earlier target is not moved
        // gradually.
        if (travels && known && now != to) {
            travelling.insert(it.key(), Travel{now, to});
            const QRect old = m_targets.value(it.key());
            // A card that changes column passes over the others.
            if (old.center().x() != to.center().x())
                card->raise();
        } else if (!travels && running && m_travels.contains(it.key())) {
            // A travelling card keeps going, to its new place.
            Travel travel = m_travels.value(it.key());
            // The start and the running progress stay as they are; only the end changes. A resize
            // during the animation therefore neither restarts it nor leaves the card at an
            // outdated place.
            travel.to = to;
            travelling.insert(it.key(), travel);
        } else {
            card->setGeometry(to);
        }
        if (card->isHidden())
            card->show();
    }
    // Replaced after the loop, because the loop compares the new places with the old ones.
    m_targets = std::move(targets);
    if (travels && !travelling.isEmpty()) {
        m_travels = std::move(travelling);
        Motion::run(m_motion, Motion::pick(Motion::gentle), 0.0, 1.0);
    } else if (!travels) {
        if (running)
            m_travels = std::move(travelling);
    }
    for (AssignmentColumn* column : std::as_const(m_columns))
        column->lower();
    if (tallest != m_height) {
        // The layout around the board is told only when the height really changes, so a relayout
        // with the same result causes no further round.
        m_height = tallest;
        updateGeometry();
    }
    setMinimumHeight(m_height);
}

// Places every travelling card for this progress. A card removed in the meantime is simply not
// found.
void AssignmentBoardView::stepMotion(double progress)
{
    for (auto it = m_travels.cbegin(); it != m_travels.cend(); ++it)
        if (AssignmentCard* card = m_cards.value(it.key()))
            card->setGeometry(boardBetween(it->from, it->to, progress));
    // Both conditions are needed: a progress of 1 can come while the animation still runs, and a
    // stopped animation may not have reached its end. Only then are cards set exactly on their
    // targets and the travels dropped.
    if (m_motion.state() != QAbstractAnimation::Running && progress >= 1.0) {
        for (auto it = m_travels.cbegin(); it != m_travels.cend(); ++it)
            if (AssignmentCard* card = m_cards.value(it.key()))
                card->setGeometry(it->to);
        m_travels.clear();
    }
}

// The height comes from the last relayout, which used the board's own width, so the width asked
// about has no influence.
int AssignmentBoardView::heightForWidth(int width) const
{
    Q_UNUSED(width);
    return m_height;
}

QSize AssignmentBoardView::sizeHint() const
{
    // At least 600 wide: two columns ask for 600, four for 800.
    return {std::max(600, int(m_columns.size()) * 200), m_height};
}

QSize AssignmentBoardView::minimumSizeHint() const
{
    return {int(m_columns.size()) * 80, m_height};
}

// Gives null for the gaps between columns, and for points left, right or above the board.
AssignmentColumn* AssignmentBoardView::columnAt(const QPoint& position) const
{
    for (AssignmentColumn* column : m_columns) {
        const QRect area = column->geometry();
        // The whole height of the board counts, so a drop below a short
        // column still lands in it.
        if (position.x() >= area.left() && position.x() <= area.right() && position.y() >= 0
            && position.y() < std::max(height(), area.bottom() + 1))
            return column;
    }
    return nullptr;
}

// The focused card is remembered while the keyboard focus is elsewhere, but only shown as focused
// while the board has it.
std::optional<QUuid> AssignmentBoardView::shownFocus() const
{
    return hasFocus() ? m_focused : std::nullopt;
}

// The card is chosen before the board takes focus; otherwise focusInEvent would find none and
// repairFocus would pick another first. The marks are set again at the end because a board that
// already has focus gets no focus event.
void AssignmentBoardView::select(const QUuid& id)
{
    setFocusedCard(id);
    setFocus(Qt::MouseFocusReason);
    showFocusMarks();
}

// The end of one drag can be reported by the drop, by startDrag and by a hover. Repeats stop at
// the comparison, so columns are rechecked and the signal is sent once per change.
void AssignmentBoardView::setDragging(const std::optional<QUuid>& id)
{
    if (id == m_dragging)
        return;
    m_dragging = id;
    for (AssignmentColumn* column : std::as_const(m_columns))
        column->recheck();
    emit draggingChanged();
}

AssignmentCard* AssignmentBoardView::card(const QUuid& id) const
{
    return m_cards.value(id);
}

// Follows the grid, column by column from the top, since the hash of cards has no order of its
// own.
QList<AssignmentCard*> AssignmentBoardView::cards() const
{
    QList<AssignmentCard*> shown;
    shown.reserve(m_cards.size());
    for (const QList<QUuid>& column : m_grid)
        for (const QUuid& id : column)
            if (AssignmentCard* card = m_cards.value(id))
                shown.append(card);
    return shown;
}

QString AssignmentBoardView::dragText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Builds a temporary card at the drag width, draws a shadow and then the card into a transparent
// picture, and discards the card.
QPixmap AssignmentBoardView::dragPixmap(const ContentPlanFaces& faces, AssignmentReadingsModel* readings,
                                        const AssignmentEntry& entry, double devicePixelRatio)
{
    AssignmentCard card(faces, readings, entry, false);
    // The card has to be shown for its children to be laid out before rendering, and this
    // attribute keeps it from appearing on the screen.
    card.setAttribute(Qt::WA_DontShowOnScreen);
    const int reach = AssignmentCard::shadowReach;
    const int cardWidth = dragCardWidth + 2 * reach;
    const int cardHeight = card.heightForWidth(cardWidth);
    card.resize(cardWidth, cardHeight);
    card.show();
    // Room for the shadow: radius 10 around, 4 further down.
    const int around = 10;
    const QSize logical(cardWidth + 2 * around, cardHeight + 2 * around + 4);
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // Rounded up so that a fractional ratio cuts nothing off: 101 logical pixels at 1.5 need 152
    // real ones.
    QPixmap picture(QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio))));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF surface = QRectF(around + reach, around + reach, dragCardWidth, cardHeight - 2 * reach);
        paintSurfaceShadow(painter, surface, AssignmentCard::cornerRadius, 0.12, 10, QPointF(0, 4));
        card.render(&painter, QPoint(around, around), QRegion(), QWidget::DrawChildren);
    }
    card.hide();
    return picture;
}

// ---------------------------------------------------------------------------
// Focus

void AssignmentBoardView::setFocusedCard(const std::optional<QUuid>& id)
{
    if (id == m_focused)
        return;
    m_focused = id;
    emit focusedChanged();
}

// Does nothing without keyboard focus; focusInEvent calls it again when the board gets it. If the
// remembered card has left the grid, the navigation is asked for a card with no starting point.
void AssignmentBoardView::repairFocus()
{
    if (!hasFocus())
        return;
    const bool onBoard = m_focused && std::any_of(m_grid.cbegin(), m_grid.cend(), [this](const QList<QUuid>& column) {
                             return column.contains(*m_focused);
                         });
    if (!onBoard)
        setFocusedCard(BoardNavigation::next<QUuid>(std::nullopt, BoardDirection::down, m_grid));
}

void AssignmentBoardView::showFocusMarks()
{
    const std::optional<QUuid> shown = shownFocus();
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setFocused(shown == it.key());
}

// Takes the keyboard focus when the page shows the board, but not when the window system does, as
// on restoring a window.
void AssignmentBoardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // After the page change that showed the board has settled: the page
    // that goes may hand the focus on as it hides.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QWidget* focus = QApplication::focusWidget();
            // Asked when the queued call runs, since the board may have been hidden again by then,
            // or the user may be typing in a field of the same window.
            if (!isVisible() || hasFocus() || (focus && focus->window() == window() && takesTyping(focus)))
                return;
            setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void AssignmentBoardView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    repairFocus();
    showFocusMarks();
}

void AssignmentBoardView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    showFocusMarks();
}

// ---------------------------------------------------------------------------
// Keys

std::optional<AssignmentBoardView::KeyPlan> AssignmentBoardView::planKey(int key, Qt::KeyboardModifiers modifiers) const
{
    // Qt reports the Command key on macOS as the control modifier.
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    if (const std::optional<BoardDirection> direction = boardArrow(key)) {
        if (!command) {
            // The lookup is allowed to find nothing, and then the key is left to others instead of
            // being swallowed.
            const std::optional<QUuid> next = BoardNavigation::next(m_focused, *direction, m_grid);
            if (!next)
                return std::nullopt;
            KeyPlan plan;
            plan.action = KeyAction::move;
            plan.direction = *direction;
            plan.target = next;
            return plan;
        }
        if (!m_focused)
            return std::nullopt;
        const std::optional<qsizetype> column = BoardNavigation::column(*m_focused, *direction, m_grid);
        // The navigation answers with a column position, which is turned into that column's
        // status: an answer of 2 means the status of the third column.
        if (!column || *column >= m_columnData.size())
            return std::nullopt;
        KeyPlan plan;
        plan.action = KeyAction::changeStatus;
        plan.card = *m_focused;
        plan.status = m_columnData[*column].status;
        return plan;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!m_focused)
            return std::nullopt;
        KeyPlan plan;
        plan.action = KeyAction::open;
        plan.card = *m_focused;
        return plan;
    }
    if (key == Qt::Key_Backspace && command) {
        if (!m_focused)
            return std::nullopt;
        KeyPlan plan;
        plan.action = KeyAction::archive;
        plan.card = *m_focused;
        // The focus goes below, else above, else nowhere; decided first.
        const std::optional<QUuid> below = BoardNavigation::next(m_focused, BoardDirection::down, m_grid);
        const std::optional<QUuid> above = BoardNavigation::next(m_focused, BoardDirection::up, m_grid);
        // A neighbour counts only if it differs from the card being archived, because that card is
        // about to lose its place.
        if (below && *below != plan.card)
            plan.target = below;
        else if (above && *above != plan.card)
            plan.target = above;
        return plan;
    }
    return std::nullopt;
}

// Carries out a plan as it was made, without looking at the grid again. For a status change the
// focus stays on the card's id, so it follows the card to its new column.
void AssignmentBoardView::carryOut(const KeyPlan& plan)
{
    switch (plan.action) {
    case KeyAction::move:
        setFocusedCard(plan.target);
        showFocusMarks();
        return;
    case KeyAction::changeStatus:
        // The model checks the move and reports a refusal itself.
        if (m_faces.plan)
            m_faces.assignmentChanges->setStatus(plan.status, plan.card);
        return;
    case KeyAction::open:
        if (m_faces.plan)
            m_faces.selectionRequests->setRequestedSelection(SidebarSelection::assignment(plan.card));
        return;
    case KeyAction::archive:
        // The focus moves on before the card is archived, so a rebuild set off by that finds the
        // focus on a card that remains.
        setFocusedCard(plan.target);
        showFocusMarks();
        if (m_faces.plan)
            m_faces.assignmentChanges->archive(plan.card);
        return;
    }
}

bool AssignmentBoardView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Keys the board acts on are its own, before any shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        // Planning changes nothing, so the same key can be planned here and again in
        // keyPressEvent. Accepting the override makes Qt deliver it as an ordinary key press
        // rather than as a shortcut.
        if (planKey(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
        // A drag that ended outside every column left its record behind.
        if (m_dragging)
            setDragging(std::nullopt);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void AssignmentBoardView::keyPressEvent(QKeyEvent* event)
{
    const std::optional<KeyPlan> plan = planKey(event->key(), event->modifiers());
    if (!plan) {
        event->ignore();
        return;
    }
    event->accept();
    carryOut(*plan);
}

// Cards and columns cover most of the board and get the hover events there, so they are watched
// for the end of a drag as well. The events themselves pass on unchanged.
bool AssignmentBoardView::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::HoverMove || event->type() == QEvent::HoverEnter) && m_dragging)
        setDragging(std::nullopt);
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Clicks and dragging out

AssignmentCard* AssignmentBoardView::cardUnder(const QPoint& position) const
{
    // The deepest child may be a part of a card, so the search climbs to its card. That card must
    // still be the one kept for its id; one waiting for deletion doesn't count.
    for (QWidget* shown = childAt(position); shown; shown = shown->parentWidget()) {
        if (auto* card = qobject_cast<AssignmentCard*>(shown))
            return m_cards.value(card->assignment().id) == card ? card : nullptr;
        if (shown == this)
            break;
    }
    return nullptr;
}

void AssignmentBoardView::mousePressEvent(QMouseEvent* event)
{
    m_pressedCard.reset();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    if (AssignmentCard* card = cardUnder(position)) {
        m_pressedCard = card->assignment().id;
        m_pressPosition = position;
        select(card->assignment().id);
        event->accept();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void AssignmentBoardView::mouseMoveEvent(QMouseEvent* event)
{
    // The distance adds both directions: 6 across and 5 down make 11, which is enough at Qt's
    // usual distance of 10.
    if (m_pressedCard && event->buttons().testFlag(Qt::LeftButton)
        && (event->position().toPoint() - m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        const QUuid id = *m_pressedCard;
        // Cleared before the drag starts, since the drag may consume the release and would
        // otherwise leave a press behind.
        m_pressedCard.reset();
        startDrag(id);
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void AssignmentBoardView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressedCard.reset();
    QWidget::mouseReleaseEvent(event);
}

// Returns only when the drag is over, because exec runs until then. Events are handled in the
// meantime, and the board may be deleted, so it is reached through a guarded pointer afterwards.
void AssignmentBoardView::startDrag(const QUuid& id)
{
    AssignmentCard* card = m_cards.value(id);
    if (!card)
        return;
    std::optional<AssignmentEntry> entry = m_readings ? m_readings->entry(id) : std::nullopt;
    if (!entry)
        entry = AssignmentEntry{AssignmentScope::solo(), card->assignment()};
    setDragging(id);
    auto* data = new QMimeData;
    data->setText(dragText(id));
    const QPointer<AssignmentBoardView> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap picture = dragPixmap(m_faces, m_readings, *entry, devicePixelRatioF());
    drag->setPixmap(picture);
    const QPoint grabbed = m_pressPosition - card->geometry().topLeft();
    // The 10 matches the margin that dragPixmap leaves around the card, so the picture stays under
    // the pointer where the card was grabbed. On a card wider than the picture's, the grab point
    // is held at the drag width.
    drag->setHotSpot(QPoint(std::clamp(grabbed.x(), 0, dragCardWidth), std::max(0, grabbed.y())) + QPoint(10, 10));
    drag->exec(Qt::CopyAction);
    // Qt tells the end of every drag here, wherever it was dropped.
    if (self)
        self->setDragging(std::nullopt);
}

// ---------------------------------------------------------------------------
// Dropping in

void AssignmentBoardView::leaveTarget()
{
    if (m_target)
        m_target->dragLeft();
    m_target = nullptr;
}

// Keeps m_target on the column under the pointer and tells the previous one when the drag leaves
// it. Data without text is refused and also ends any target.
void AssignmentBoardView::routeDrag(QDropEvent* event, bool entering)
{
    if (!event->mimeData() || !event->mimeData()->hasText()) {
        leaveTarget();
        event->ignore();
        return;
    }
    AssignmentColumn* column = columnAt(event->position().toPoint());
    if (column != m_target)
        leaveTarget();
    m_target = column;
    const bool allowed = column && column->dragOver();
    if (entering) {
        // The drag must be taken in to be asked again as it moves; the move
        // that follows at once gives the real answer.
        event->acceptProposedAction();
        return;
    }
    if (allowed)
        event->acceptProposedAction();
    else
        event->ignore();
}

void AssignmentBoardView::dragEnterEvent(QDragEnterEvent* event)
{
    routeDrag(event, true);
}

void AssignmentBoardView::dragMoveEvent(QDragMoveEvent* event)
{
    routeDrag(event, false);
}

void AssignmentBoardView::dragLeaveEvent(QDragLeaveEvent* event)
{
    leaveTarget();
    event->accept();
}

void AssignmentBoardView::dropEvent(QDropEvent* event)
{
    AssignmentColumn* column = columnAt(event->position().toPoint());
    if (column != m_target)
        leaveTarget();
    // Forgotten before the drop is handed over, because taking it may change the board and its
    // columns. The local pointer is used to end the column's drag state afterwards.
    m_target = nullptr;
    const bool taken =
        column && event->mimeData() && event->mimeData()->hasText() && column->drop(event->mimeData()->text());
    if (column)
        column->dragLeft();
    setDragging(std::nullopt);
    if (taken)
        event->acceptProposedAction();
    else
        event->ignore();
}

void AssignmentBoardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the width shapes the layout. Relayout itself sets the minimum height, and the resize
    // that follows from that must not start another.
    if (width() != m_laidOutWidth)
        relayout(false);
}

} // namespace quorvel
