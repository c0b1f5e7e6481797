/*
 * Decides one step of the night's card phase per call, from the sessions as they stand at that
 * moment. takeUpNext keeps nothing between calls: a running import settles the step first, then a
 * missing library folder, then a card with a plan, then cards still without one, and done is what
 * remains. The two other functions stand beside that sequence: plans sums what is still to be
 * copied, and verify starts byte comparisons for files already in the library.
 */
#include "Quorvel/CardRoad/NightCards.h"

#include "Quorvel/CardRoad/CardFileFacts.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "core/LibraryFile.h"
#include "core/Saturating.h"
#include "glance/CardName.h"
#include "sync/NightCheck.h"

namespace quorvel::NightCards {

namespace {

/// The card's name in the night's log and activity line.
QString nameOf(const CardSession& card)
{
    return kelvast::CardName::display(card.volume.name);
}

} // namespace

NightCardStep takeUpNext(const QList<CardSession*>& sessions, const LibraryStore& library, const NightCardAsk& ask)
{
    NightCardStep step;
    for (const CardSession* card : sessions) {
        if (card->isImporting()) {
            step.kind = NightCardStep::Kind::importing;
            step.volume = card->volume.url;
            step.card = nameOf(*card);
            step.progress = card->importedBytesText();
            return step;
        }
    }

    const std::optional<QString> folder = library.folder();
    if (!folder || folder->isEmpty()) {
        step.kind = NightCardStep::Kind::noLibrary;
        return step;
    }

    CardSession* next = nullptr;
    for (CardSession* card : sessions) {
        // A card whose copy failed is passed over, so it cannot hold up the ones behind it; its
        // name comes out with done at the end.
        if (!card->plan().steps.isEmpty() && !card->copyFailed() && !ask.tried.contains(card->volume.url)) {
            next = card;
            break;
        }
    }

    if (next) {
        step.volume = next->volume.url;
        step.card = nameOf(*next);
        // While the library is not ready the comparison is skipped and the card goes on with the
        // plan it has. waitsForCard is asked after this test, since asking is what starts the
        // wait.
        if (!next->isChecked() && library.state() == LibraryStore::State::ready) {
            // A comparison that does not finish in time leaves the plan it has.
            if (ask.waitsForCard && ask.waitsForCard(next->volume.url)) {
                next->refresh();
                step.kind = NightCardStep::Kind::comparing;
                return step;
            }
        }
        const kelvast::ImportPlan& plan = next->plan();
        // A drive that cannot be measured (or is not there) has no room.
        const qint64 free = (ask.freeBytes ? ask.freeBytes(*folder) : std::nullopt).value_or(0);
        const qint64 planned = plan.totalBytes();
        // Room equal to the sum is enough. saturatingAdd replaces a plain +, because a sum that
        // overflowed to a negative number would let any card pass as fitting.
        if (free < kelvast::saturatingAdd(planned, kelvast::NightCheck::cardMargin)) {
            // Nothing here adds to `tried`: until the caller puts this volume in, the next ask
            // stops at the same card again.
            step.kind = NightCardStep::Kind::noRoom;
            step.drive = LibraryLocation(*folder).driveName;
            return step;
        }
        step.kind = NightCardStep::Kind::started;
        // The figures are read before startImport, so they describe the plan that was just weighed
        // against the free room.
        step.files = plan.steps.size();
        step.bytes = planned;
        next->startImport();
        return step;
    }

    QList<CardSession*> waiting;
    for (CardSession* card : sessions)
        if (!card->isChecked() && card->plan().steps.isEmpty() && !ask.tried.contains(card->volume.url))
            waiting << card;
    // Asked also when no card waits: the common wait counts from the first
    // time the phase gets here.
    const bool waits = ask.waitsForCards && ask.waitsForCards();
    if (!waiting.isEmpty() && waits) {
        for (CardSession* card : std::as_const(waiting))
            card->refresh();
        step.kind = NightCardStep::Kind::comparingCards;
        return step;
    }

    step.kind = NightCardStep::Kind::done;
    for (const CardSession* card : sessions)
        if (card->copyFailed())
            step.failed << nameOf(*card);
    return step;
}

NightCardPlans plans(const QList<CardSession*>& sessions)
{
    NightCardPlans figures;
    for (const CardSession* card : sessions) {
        const kelvast::ImportPlan& plan = card->plan();
        if (plan.steps.isEmpty() || card->isImporting())
            continue;
        figures.files = kelvast::saturatingAdd(figures.files, qint64(plan.steps.size()));
        figures.bytes = kelvast::saturatingAdd(figures.bytes, plan.totalBytes());
    }
    return figures;
}

QList<NightCardVerify> verify(const QList<CardSession*>& sessions, const kelvast::CardSafety::Copies& copies,
                              const QSet<QString>& started)
{
    QList<NightCardVerify> begun;
    for (CardSession* card : sessions) {
        // The file facts are asked for last, so a card ruled out by the plain tests before them
        // costs no look at its files.
        if (card->isImporting() || card->verifyProgress() || started.contains(card->volume.url) || !card->isChecked()
            || CardFileFacts::of(*card, copies).uncheckedAlreadyThere < 1)
            continue;
        begun.append({card->volume.url, nameOf(*card)});
        card->verify();
    }
    return begun;
}

} // namespace quorvel::NightCards
