/*
 * Turns an ordered list of portfolio entries into stacked cards whose creation is driven by
 * events. New entries, showing, resizing and scrolling all end in scheduleBuild, which defers
 * buildInSight to the event loop; that pass creates the missing cards near the visible range and
 * asks for another pass if it created some. Geometry rests on slotHeight, which heightForWidth
 * sums for the total, place uses for positions and buildInSight uses to find slots, so the three
 * must add heights and spacing in the same way.
 */
#include "Quorvel/UnsplashStudio/UnsplashCandidateList.h"

#include "Quorvel/UnsplashStudio/UnsplashCandidateRow.h"

#include <QEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace quorvel {

using kelvast::RelativePath;
using kelvast::unsplash::UnsplashPortfolioEntry;

UnsplashCandidateList::UnsplashCandidateList(UnsplashStudioModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash)
{
    setObjectName(QStringLiteral("UnsplashCandidateList"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int UnsplashCandidateList::slotHeight(const Slot& slot, int width) const
{
    if (!slot.card)
        return placeholderHeight;
    // A negative result means that the card has no height for this width, so its size hint decides
    // instead.
    const int height = slot.card->hasHeightForWidth() ? slot.card->heightForWidth(width) : -1;
    return height >= 0 ? height : slot.card->sizeHint().height();
}

int UnsplashCandidateList::heightForWidth(int width) const
{
    if (m_slots.isEmpty())
        return 0;
    // Spacing lies between slots, not after the last: three unbuilt slots give 2 * 10 + 3 * 250 =
    // 770. The sum is 64-bit and capped at the largest size a widget may have, so a long list
    // cannot overflow int.
    qint64 total = qint64(spacing) * (m_slots.size() - 1);
    for (const Slot& slot : m_slots)
        total += slotHeight(slot, width);
    return int(std::min<qint64>(total, QWIDGETSIZE_MAX));
}

QSize UnsplashCandidateList::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 900;
    return {width, heightForWidth(width)};
}

QSize UnsplashCandidateList::minimumSizeHint() const
{
    // Placeholders have no width of their own, so this minimum can grow as cards are built.
    int width = 0;
    for (const Slot& slot : m_slots)
        if (slot.card)
            width = std::max(width, slot.card->minimumSizeHint().width());
    return {width, 0};
}

void UnsplashCandidateList::place()
{
    const int width = this->width();
    int top = 0;
    for (const Slot& slot : std::as_const(m_slots)) {
        const int height = slotHeight(slot, width);
        if (slot.card)
            slot.card->setGeometry(0, top, width, height);
        top += height + spacing;
    }
}

void UnsplashCandidateList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
    scheduleBuild();
}

bool UnsplashCandidateList::event(QEvent* event)
{
    // A card's size changed (its checklist, its form): the list follows.
    if (event->type() == QEvent::LayoutRequest) {
        // With no layout on this widget, nobody else answers a child's request: the total height
        // is announced again and the cards below the changed one are moved.
        updateGeometry();
        place();
    }
    return QWidget::event(event);
}

void UnsplashCandidateList::setEntries(const QList<UnsplashPortfolioEntry>& entries)
{
    QHash<RelativePath, Slot> kept;
    for (const Slot& slot : std::as_const(m_slots))
        kept.insert(slot.path, slot);
    QList<Slot> next;
    next.reserve(entries.size());
    for (const UnsplashPortfolioEntry& entry : entries) {
        // A match is taken out of the hash, so what remains after the loop is exactly what left
        // the list. A path given twice therefore gets the old card once and a fresh, unbuilt slot
        // the second time.
        if (const auto found = kept.find(entry.path); found != kept.end()) {
            Slot slot = found.value();
            kept.erase(found);
            slot.entry = entry;
            if (slot.card)
                slot.card->setEntry(entry);
            next.append(slot);
            continue;
        }
        next.append(Slot{entry.path, entry, nullptr});
    }
    // Cards of candidates that left go; a text still waiting is stored
    // first (their entry may have moved on to another group).
    for (const Slot& slot : std::as_const(kept)) {
        if (!slot.card)
            continue;
        slot.card->hide();
        // Deferred deletion lets a call that began in this card's own signal return before the
        // card is destroyed; hiding it first clears its place on screen meanwhile.
        slot.card->deleteLater();
    }
    m_slots = next;
    updateGeometry();
    place();
    scheduleBuild();
}

UnsplashCandidateRow* UnsplashCandidateList::card(const RelativePath& path) const
{
    for (const Slot& slot : m_slots)
        if (slot.path == path)
            return slot.card;
    return nullptr;
}

QList<UnsplashCandidateRow*> UnsplashCandidateList::cards() const
{
    QList<UnsplashCandidateRow*> made;
    for (const Slot& slot : m_slots)
        if (slot.card)
            made.append(slot.card);
    return made;
}

void UnsplashCandidateList::refreshCards()
{
    for (const Slot& slot : std::as_const(m_slots))
        if (slot.card)
            slot.card->refresh();
}

void UnsplashCandidateList::flushSaves()
{
    for (const Slot& slot : std::as_const(m_slots))
        if (slot.card)
            slot.card->flushPendingSave();
}

void UnsplashCandidateList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    followScrollArea();
    scheduleBuild();
}

void UnsplashCandidateList::followScrollArea()
{
    // Connects once, although every show event comes through here. Without a scroll area above,
    // m_viewport stays null and buildInSight uses the visible region.
    if (m_viewport)
        return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &UnsplashCandidateList::scheduleBuild);
            m_viewport = area->viewport();
            m_viewport->installEventFilter(this);
            return;
        }
    }
}

bool UnsplashCandidateList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport.data() && event->type() == QEvent::Resize)
        scheduleBuild();
    return QWidget::eventFilter(watched, event);
}

void UnsplashCandidateList::scheduleBuild()
{
    if (m_buildScheduled)
        return;
    m_buildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before building, because buildInSight may schedule the next pass itself and that
        // request would be dropped while the flag is still set.
        m_buildScheduled = false;
        buildInSight();
    });
}

void UnsplashCandidateList::buildInSight()
{
    if (!isVisible())
        return;
    // The part of the list in sight, in the list's coordinates, with some
    // room ahead so that cards are ready before they scroll in.
    QRect sight;
    if (QWidget* viewport = m_viewport.data()) {
        // The list's origin as seen from the viewport, negative once scrolled. Scrolled by 1000 in
        // a viewport 600 high, it is -1000, so the sight runs from 1000 to 1599, and from 760 to
        // 1839 with the look-ahead.
        const QPoint origin =
            mapTo(viewport->window(), QPoint(0, 0)) - viewport->mapTo(viewport->window(), QPoint(0, 0));
        sight = viewport->rect().translated(-origin);
    } else {
        sight = visibleRegion().boundingRect();
    }
    // Tested before the look-ahead is added, which would make an empty area look like one with
    // height.
    if (sight.isEmpty())
        return;
    sight.adjust(0, -lookAhead, 0, lookAhead);
    bool built = false;
    int top = 0;
    for (Slot& slot : m_slots) {
        // Measured before the card exists, so a slot built in this pass still counts with its
        // placeholder height. The pass that follows uses the real heights; the passes end when one
        // finds nothing left to build.
        const int bottom = top + slotHeight(slot, width());
        if (!slot.card && bottom >= sight.top() && top <= sight.bottom()) {
            build(slot);
            built = true;
        }
        top = bottom + spacing;
        if (top > sight.bottom())
            break;
    }
    if (built) {
        updateGeometry();
        place();
    }
    // The cards just built changed the heights below them: look again once
    // the layout has settled.
    if (built)
        scheduleBuild();
}

void UnsplashCandidateList::build(Slot& slot)
{
    auto* card = new UnsplashCandidateRow(m_model, m_unsplash, slot.entry, this);
    connect(card, &UnsplashCandidateRow::removeRequested, this, &UnsplashCandidateList::removeRequested);
    slot.card = card;
    // Gives the card its width before it is shown; its final position comes from place(), which
    // the caller runs after the loop.
    card->resize(width(), slotHeight(slot, width()));
    card->show();
}

} // namespace quorvel
