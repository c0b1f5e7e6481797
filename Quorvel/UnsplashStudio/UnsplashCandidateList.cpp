#include "Quorvel/UnsplashStudio/UnsplashCandidateList.h"

#include "Quorvel/UnsplashStudio/UnsplashCandidateRow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

using kelvast::RelativePath;
using kelvast::unsplash::UnsplashPortfolioEntry;

UnsplashCandidateList::UnsplashCandidateList(AppModel* model, UnsplashService* unsplash, QWidget* parent)
    : QWidget(parent), m_model(model), m_unsplash(unsplash), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("UnsplashCandidateList"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);
}

void UnsplashCandidateList::setEntries(const QList<UnsplashPortfolioEntry>& entries)
{
    QHash<RelativePath, Slot> kept;
    for (const Slot& slot : std::as_const(m_slots))
        kept.insert(slot.path, slot);
    QList<Slot> next;
    next.reserve(entries.size());
    for (const UnsplashPortfolioEntry& entry : entries) {
        if (const auto found = kept.find(entry.path); found != kept.end()) {
            Slot slot = found.value();
            kept.erase(found);
            slot.entry = entry;
            if (slot.card)
                slot.card->setEntry(entry);
            next.append(slot);
            continue;
        }
        Slot slot;
        slot.path = entry.path;
        slot.entry = entry;
        slot.holder = new QWidget(this);
        slot.holder->setFixedHeight(placeholderHeight);
        next.append(slot);
    }
    // Cards of candidates that left go; a text still waiting is stored
    // first (their entry may have moved on to another group).
    for (const Slot& slot : std::as_const(kept)) {
        slot.holder->hide();
        slot.holder->deleteLater();
    }
    const bool sameOrder = [&] {
        if (next.size() != m_slots.size())
            return false;
        for (qsizetype i = 0; i < next.size(); ++i)
            if (next[i].holder != m_slots[i].holder)
                return false;
        return true;
    }();
    m_slots = next;
    if (!sameOrder) {
        while (m_layout->count() > 0)
            delete m_layout->takeAt(0);
        for (const Slot& slot : std::as_const(m_slots))
            m_layout->addWidget(slot.holder);
        for (const Slot& slot : std::as_const(m_slots))
            slot.holder->show();
    }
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
        m_buildScheduled = false;
        buildInSight();
    });
}

void UnsplashCandidateList::buildInSight()
{
    if (!isVisible())
        return;
    // Where the placeholders lie is known only once the layouts waiting
    // to be redone are done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!isVisible())
        return;
    // The part of the list in sight, in the list's coordinates, with some
    // room ahead so that cards are ready before they scroll in.
    QRect sight;
    if (QWidget* viewport = m_viewport.data()) {
        const QPoint origin =
            mapTo(viewport->window(), QPoint(0, 0)) - viewport->mapTo(viewport->window(), QPoint(0, 0));
        sight = viewport->rect().translated(-origin);
    } else {
        sight = visibleRegion().boundingRect();
    }
    if (sight.isEmpty())
        return;
    sight.adjust(0, -lookAhead, 0, lookAhead);
    // Where each candidate lies follows from the heights above it (the
    // layout may not have given the list its full height yet).
    bool built = false;
    int top = 0;
    for (Slot& slot : m_slots) {
        const int height = slot.card ? slot.holder->sizeHint().height() : placeholderHeight;
        const int bottom = top + height;
        if (!slot.card && bottom >= sight.top() && top <= sight.bottom()) {
            build(slot);
            built = true;
        }
        top = bottom + m_layout->spacing();
        if (top > sight.bottom())
            break;
    }
    // The cards just built changed the heights below them: look again once
    // the layout has settled.
    if (built)
        scheduleBuild();
}

void UnsplashCandidateList::build(Slot& slot)
{
    auto* card = new UnsplashCandidateRow(m_model, m_unsplash, slot.entry, slot.holder);
    connect(card, &UnsplashCandidateRow::removeRequested, this, &UnsplashCandidateList::removeRequested);
    auto* holding = new QVBoxLayout(slot.holder);
    holding->setContentsMargins(0, 0, 0, 0);
    holding->addWidget(card);
    slot.holder->setMinimumHeight(0);
    slot.holder->setMaximumHeight(QWIDGETSIZE_MAX);
    slot.card = card;
    card->show();
}

} // namespace quorvel
