// The media grid's keyboard, its pinch and the place it keeps across a zoom
// change.

#include "Quorvel/MediaGrid/MediaGrid.h"

#include "Quorvel/Components/LocalKeyMonitor.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/MediaGrid/GridZoomViews.h"
#include "Quorvel/WindowState/GridWindowModel.h"
#include "Quorvel/WindowState/GridZoomModel.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPinchGesture>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_mediagridkeys {

// Turns key presses into functions to run, pinches into zoom changes, and a zoom change into a
// scroll position. keyAction only decides and returns the work, so wouldHandleKey and handleKey
// share one set of checks. Arrow keys go through plannedMove, which computes a target and a
// selection, and apply, which stores both and scrolls. Touchpad and touch screen pinches meet in
// pinchChanged. restoreScroll chooses a target from the ids last recorded as visible and passes it
// to scrollLater, which calls scrollTo through the event loop until the position settles or the
// attempts run out.
std::optional<kelvast::GridDirection> arrow(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return kelvast::GridDirection::left;
    case Qt::Key_Right:
        return kelvast::GridDirection::right;
    case Qt::Key_Up:
        return kelvast::GridDirection::up;
    case Qt::Key_Down:
        return kelvast::GridDirection::down;
    default:
        return std::nullopt;
    }
}

/// The rating a key gives: 1 to 5 stars, −1 for X, none for 0; absent for
/// every other key. Read from the key, not the text, so Shift and the
/// keyboard layout do not change it.
std::optional<std::optional<qint64>> ratingOfKey(int key)
{
    // Qt numbers the digit keys consecutively, so Key_4 minus Key_0 is 4.
    if (key >= Qt::Key_1 && key <= Qt::Key_5)
        return std::optional<qint64>(key - Qt::Key_0);
    if (key == Qt::Key_X)
        return std::optional<qint64>(-1);
    // The outer optional is set and the inner one empty. Callers test the outer one first, which
    // separates "clear the rating" from a key that has nothing to do with rating.
    if (key == Qt::Key_0)
        return std::optional<qint64>();
    return std::nullopt;
}

bool isGridLayout(const kelvast::GridZoom& zoom)
{
    return zoom.layout().kind == kelvast::GridZoom::Layout::Kind::grid;
}

} // namespace detail_mediagridkeys

// ---- keyboard ---------------------------------------------------------------------------

bool MediaGrid::isWatchingKeys() const
{
    return m_keyMonitor->isInstalled();
}

// Builds the action and drops it unrun. This works only as long as keyAction itself changes
// nothing and leaves every effect to the function it returns.
bool MediaGrid::wouldHandleKey(QKeyEvent* event, QWidget* receiver)
{
    return bool(keyAction(event, receiver));
}

bool MediaGrid::handleKey(QKeyEvent* event, QWidget* receiver)
{
    const std::function<void()> action = keyAction(event, receiver);
    if (!action)
        return false;
    action();
    return true;
}

// An empty result means the key is not the grid's. The order of the checks matters: each later
// branch relies on the earlier ones having ruled out a missing model, a foreign window, a viewer
// or dialog, and a focus that needs the key itself.
std::function<void()> MediaGrid::keyAction(QKeyEvent* event, QWidget* receiver)
{
    using namespace detail_mediagridkeys;
    if (!m_model)
        return {};
    const int key = event->key();
    // Space closes an open Quick Look from wherever it is pressed.
    if (m_preview && key == Qt::Key_Space)
        return [this] { setPreview(std::nullopt); };
    if (!isVisible() || !receiver || receiver->window() != window())
        return {};
    if (m_model.window()->viewer() || QApplication::activeModalWidget())
        return {};
    // The grid may hold the focus itself. Another widget that takes typing, or another item view,
    // keeps its arrows, digits and Space.
    if (const QWidget* focus = QApplication::focusWidget();
        focus && focus != this && (takesTyping(focus) || qobject_cast<const QAbstractItemView*>(focus)))
        return {};

    // Shift is left out of the mask, so Shift with an arrow still reaches the extending move
    // below. Ctrl+Shift+A therefore selects all too, while Ctrl+Alt+A fails the equality test and
    // is not handled.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held) {
        if (held == Qt::ControlModifier && key == Qt::Key_A)
            return [this] {
                QSet<QString> all;
                all.reserve(m_ordered.size());
                for (const MediaItem& item : std::as_const(m_ordered))
                    all.insert(item.id());
                setSelection(all);
            };
        return {};
    }

    if (const std::optional<kelvast::GridDirection> direction = arrow(key)) {
        // Planned now and carried inside the function, so an arrow that leads nowhere is reported
        // as not handled instead of being swallowed.
        std::optional<Move> planned = plannedMove(*direction, event->modifiers() & Qt::ShiftModifier);
        if (!planned)
            return {};
        return [this, move = std::move(*planned)] { apply(move); };
    }

    if (m_model.window()->gridSelection().isEmpty())
        return {};
    // The list is tested apart from the selected ids, because the first() calls below need at
    // least one item.
    QList<MediaItem> selected = selectedItems();
    if (selected.isEmpty())
        return {};

    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return [this, selected] {
            openViewer(selected.first(), selected.size() == 1 ? std::nullopt : std::optional(selected));
        };
    case Qt::Key_Space:
        return [this, url = selected.first().url()] { setPreview(url); };
    case Qt::Key_Escape:
        return [this] { setSelection({}); };
    default:
        break;
    }

    const std::optional<std::optional<qint64>> stars = ratingOfKey(key);
    if (!stars)
        return {};
    // The selection is captured by value, so the rating goes to the items chosen at the key press.
    // The QPointer turns null if the grid is destroyed during rate(), and is tested before any
    // member is used again. X carries −1, which is a value, and moves on; 0 carries none and stays
    // on the item.
    return [this, selected = std::move(selected), value = *stars] {
        const QPointer<MediaGrid> self(this);
        if (m_model)
            m_model.ratingChanges()->rate(selected, value);
        // One item rated: on to the next, as the right arrow would.
        if (self && selected.size() == 1 && value.has_value())
            if (const std::optional<Move> next = plannedMove(kelvast::GridDirection::right, false))
                apply(*next);
    };
}

// Item counts in day order. Navigation answers with one running position over all days, which
// plannedMove uses as an index into m_ordered, so both lists must keep the same order.
QList<qint64> MediaGrid::sectionCounts() const
{
    QList<qint64> counts;
    counts.reserve(m_days.size());
    for (const Day& day : m_days)
        counts.append(day.items.size());
    return counts;
}

// Finds the day by adding up the item counts. With days of 3 and 4 items, index 2 lies in day 0,
// index 3 in day 1, and index 7 is past the end and gives −1.
qsizetype MediaGrid::dayOfItem(qsizetype index) const
{
    qsizetype first = 0;
    for (qsizetype d = 0; d < m_days.size(); ++d) {
        first += m_days[d].items.size();
        if (index < first)
            return d;
    }
    return -1;
}

// Changes no state, so keyAction can call it merely to learn whether a move exists.
std::optional<MediaGrid::Move> MediaGrid::plannedMove(kelvast::GridDirection direction, bool extending) const
{
    if (!m_model || m_ordered.isEmpty())
        return std::nullopt;
    const QSet<QString>& selection = m_model.window()->gridSelection();
    // Where the keyboard stands: the anchor, else the first selected item.
    std::optional<qsizetype> current;
    if (m_anchor)
        if (const auto found = m_firstOf.constFind(*m_anchor); found != m_firstOf.cend())
            current = *found;
    // Reached when there is no anchor or its item is no longer in the grid. A QSet has no order,
    // so the smallest position has to be searched for.
    if (!current && !selection.isEmpty()) {
        qsizetype first = -1;
        for (const QString& id : selection)
            if (const auto found = m_firstOf.constFind(id); found != m_firstOf.cend() && (first < 0 || *found < first))
                first = *found;
        if (first >= 0)
            current = first;
    }
    // With nothing selected, navigation gets no start, even if an anchor remains.
    const std::optional<qint64> start = selection.isEmpty() ? std::nullopt : current;

    int columns = 1;
    // A zoomable grid takes its columns from the zoom layout. A layout without a fixed number has
    // no rows to move through, so there is no move. Other grids derive the number from their
    // width.
    if (m_zoomable) {
        const std::optional<int> fixed = zoom().layout().columns();
        if (!fixed)
            return std::nullopt;
        columns = *fixed;
    } else {
        columns = kelvast::GridNavigation::columns(width(), adaptiveMinimum, spacing);
    }
    const std::optional<qint64> next = kelvast::GridNavigation::next(start, direction, sectionCounts(), columns);
    if (!next || *next < 0 || *next >= m_ordered.size())
        return std::nullopt;

    Move move;
    move.target = m_ordered[*next].id();
    // Extending adds every item between the current place and the reached one and never takes any
    // away. Going from 4 to 7 adds 4, 5, 6 and 7; going back from 7 to 4 leaves them all selected.
    if (extending && current) {
        move.selection = selection;
        const qsizetype reached = qsizetype(*next);
        const qsizetype from = std::min(*current, reached);
        const qsizetype to = std::max(*current, reached);
        for (qsizetype i = from; i <= to; ++i)
            move.selection.insert(m_ordered[i].id());
    } else {
        move.selection = {move.target};
    }
    return move;
}

// The target becomes the anchor, so the next arrow starts from it. scrollTarget has to be set
// before bringTargetIntoView, which does nothing without it.
void MediaGrid::apply(const Move& move)
{
    m_anchor = move.target;
    scrollTarget = move.target;
    setSelection(move.selection);
    bringTargetIntoView();
}

bool MediaGrid::move(kelvast::GridDirection direction, bool extending)
{
    const std::optional<Move> planned = plannedMove(direction, extending);
    if (!planned)
        return false;
    apply(*planned);
    return true;
}

void MediaGrid::bringTargetIntoView()
{
    if (!scrollTarget)
        return;
    // The request is taken out before the checks, so one that cannot be met is dropped and does
    // not cause a scroll later.
    const QString id = *std::exchange(scrollTarget, std::nullopt);
    const auto found = m_firstOf.constFind(id);
    if (found == m_firstOf.cend() || !m_scrollArea || showsDays())
        return;
    const QRectF tile = tileRect(*found);
    const QRect port = viewportPart(this);
    if (tile.isEmpty() || port.isEmpty())
        return;
    // The day header pinned at the top covers what lies under it.
    const double top = std::max(0.0, double(port.top())) + headerHeight();
    // QRect::bottom() is the last row inside, so one is added for the edge: a port from 0 with
    // height 600 has bottom() 599 and its edge at 600.
    const double bottom = double(port.bottom()) + 1;
    // Stays 0 for a tile in full view. Scrolling down stops where the tile's top meets the header:
    // with top 40 and bottom 600, a tile from 300 to 900 overshoots by 300 but moves only 260, so
    // its top stays visible.
    double delta = 0;
    if (tile.top() < top)
        delta = tile.top() - top;
    else if (tile.bottom() > bottom)
        delta = std::min(tile.bottom() - bottom, tile.top() - top);
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    const int target = std::clamp(bar->value() + int(std::round(delta)), bar->minimum(), bar->maximum());
    if (target == bar->value())
        return;
    motionAnimation(bar, "value", target, Motion::quick);
}

// ---- zoom ---------------------------------------------------------------------------------

void MediaGrid::pinchChanged(double magnification)
{
    if (!m_zoomable || !m_model)
        return;
    // The pinch is applied to a copy, and the model is written only if the zoom really differs, so
    // movements too small for a change do not reach it.
    kelvast::GridZoom zoomed = m_model.zoom()->gridZoom();
    applyPinch(magnification, pinchBase, zoomed);
    if (zoomed != m_model.zoom()->gridZoom())
        m_model.zoom()->setGridZoom(zoomed);
}

// Both values have to go back, otherwise the next pinch would continue from the magnification of
// this one.
void MediaGrid::pinchEnded()
{
    resetPinch(pinchBase);
    m_nativePinch = 1;
}

bool MediaGrid::handleGesture(QEvent* event)
{
    if (!m_zoomable || !m_model)
        return false;
    if (event->type() == QEvent::NativeGesture) {
        // A touchpad reports each change of a pinch as the growth since the
        // last one; their product is the magnification since the start.
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_nativePinch = 1;
            return true;
        case Qt::ZoomNativeGesture:
            // Two reports of 0.1 give 1.1 and then 1.21.
            m_nativePinch *= 1 + gesture->value();
            pinchChanged(m_nativePinch);
            return true;
        case Qt::EndNativeGesture:
            pinchEnded();
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::Gesture) {
        // A touch screen's pinch carries its scale since the start.
        auto* gestures = static_cast<QGestureEvent*>(event);
        auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture));
        if (!pinch)
            return false;
        gestures->accept(pinch);
        if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
            pinchChanged(pinch->totalScaleFactor());
        // A cancelled pinch ends like a finished one: the zoom reached so far stays.
        if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled)
            pinchEnded();
        return true;
    }
    return false;
}

// Pinches over m_overview are handled as if they had met the grid itself. A false result lets the
// event go on to m_overview.
bool MediaGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_overview && (event->type() == QEvent::NativeGesture || event->type() == QEvent::Gesture))
        return handleGesture(event);
    return QWidget::eventFilter(watched, event);
}

void MediaGrid::restoreScroll(const kelvast::GridZoom& from, const kelvast::GridZoom& to)
{
    using detail_mediagridkeys::isGridLayout;
    // Takes the recorded ids and leaves the set empty, so none from the old layout remain in it.
    const QSet<QString> seen = std::exchange(m_visibility.ids, {});
    // At the top of the grid the new layout starts at the top as well.
    if (isGridLayout(from) && !m_ordered.isEmpty() && seen.contains(m_ordered.first().id())) {
        pendingDay.reset();
        return;
    }
    std::optional<ScrollTarget> target;
    // Leaving a layout that is not a grid. A pending day wins; otherwise the first day in list
    // order whose anchor was on screen is used, and it goes to the top edge.
    if (!isGridLayout(from)) {
        qsizetype day = -1;
        if (pendingDay) {
            day = sectionOfAnchor(dayAnchorID(*pendingDay));
        } else {
            for (qsizetype d = 0; d < m_days.size() && day < 0; ++d)
                if (seen.contains(dayAnchorID(m_days[d].id)))
                    day = d;
        }
        if (day >= 0)
            target = ScrollTarget{dayAnchorID(m_days[day].id), true, ScrollAnchor::top};
    } else {
        // The middle one of the items that were on screen.
        QList<qsizetype> shown;
        shown.reserve(seen.size());
        for (const QString& id : seen)
            if (const auto found = m_firstOf.constFind(id); found != m_firstOf.cend())
                shown.append(*found);
        std::sort(shown.begin(), shown.end());
        if (!shown.isEmpty()) {
            // With positions 10 to 14 this is 12; with an even number of items it is the later of
            // the two in the middle.
            const qsizetype middle = shown[shown.size() / 2];
            if (!isGridLayout(to)) {
                const qsizetype day = dayOfItem(middle);
                if (day >= 0)
                    target = ScrollTarget{dayAnchorID(m_days[day].id), true, ScrollAnchor::center};
            } else {
                target = ScrollTarget{m_ordered[middle].id(), false, ScrollAnchor::center};
            }
        }
    }
    pendingDay.reset();
    if (target)
        scrollLater(*target, 3);
}

// False means the target could not be placed and nothing was scrolled. True does not promise
// movement, since the bar limits the value to its range; scrollLater therefore compares the bar's
// values itself.
bool MediaGrid::scrollTo(const ScrollTarget& target)
{
    if (!m_scrollArea)
        return false;
    double top = 0;
    double height = 0;
    if (target.isDay) {
        const qsizetype day = sectionOfAnchor(target.id);
        if (day < 0)
            return false;
        top = sectionTop(day);
        // In the days overview the anchor is the day's strip; in the grid
        // the day's section begins there.
        height = showsDays() ? DayStrip::height() : 0;
    } else {
        const auto found = m_firstOf.constFind(target.id);
        if (found == m_firstOf.cend() || showsDays())
            return false;
        const QRectF tile = tileRect(*found);
        top = tile.top();
        height = tile.height();
    }
    // The port and the tops share the grid's coordinates, so their difference is the distance to
    // scroll. Centring a tile at 900 with height 100 in a port at 200 with height 600 gives 950 −
    // 500 = 450.
    const QRect port = viewportPart(this);
    if (port.isEmpty())
        return false;
    // A top anchor rounds up, so the day's section begins at the top edge
    // and not a fraction of a pixel below it.
    const double delta = target.anchor == ScrollAnchor::top
        ? std::ceil(top - port.top())
        : std::round(top + height / 2 - (port.top() + port.height() / 2.0));
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    bar->setValue(bar->value() + int(delta));
    return true;
}

// Each round runs from the event queue and schedules the next only if the bar moved, so it ends
// once the position holds or after the given number of attempts. With the grid as context object,
// a queued round is dropped when the grid is destroyed.
void MediaGrid::scrollLater(const ScrollTarget& target, int attempts)
{
    // Once the page has taken the new height; the page's own layout may
    // still move the grid after a first scroll, so it is checked again.
    QMetaObject::invokeMethod(
        this,
        [this, target, attempts] {
            // Delivers waiting layout requests for all widgets now, so that the positions and the
            // bar's range are read after the layout and not before it.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            if (!m_scrollArea)
                return;
            QScrollBar* bar = m_scrollArea->verticalScrollBar();
            const int before = bar->value();
            if (!scrollTo(target) || bar->value() == before)
                return;
            recordVisibility();
            if (attempts > 1)
                scrollLater(target, attempts - 1);
        },
        Qt::QueuedConnection);
}

} // namespace quorvel
