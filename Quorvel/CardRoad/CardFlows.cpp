// The card flow: from the facts of a card session, the protection and the
// release book to the card's next step, and carrying that step out for every
// card whose release the user asked for.

#include "Quorvel/CardRoad/CardFlows.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/CardRoad/CardFileFacts.h"
#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardRoad.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/Protection/Protection.h"
#include "ingest/CardFlow.h"
#include "ingest/CardSafety.h"
#include "ingest/ImportCheck.h"

#include <QPointer>

namespace quorvel {

namespace detail_cardflows {

/// The last securing run stopped because a disk it needed went, and every
/// disk is back now.
bool secondCopyStoppedByMissingDisk(Protection& protection)
{
    const std::optional<Protection::Interruption>& stop = protection.interruption();
    return stop && std::holds_alternative<Protection::Interruption::DrivesMissing>(stop->reason)
        && !protection.isSecuring() && protection.phase() == Protection::Phase::idle
        && protection.missingDrives().isEmpty();
}

} // namespace detail_cardflows

using detail_cardflows::secondCopyStoppedByMissingDisk;

CardFlows::CardFlows(CardRoad& road, LibraryStore& library, Protection& protection, CardReleaseStore& releases,
                     kelvast::OneDriveService& oneDrive, QObject* parent)
    : QObject(parent), m_road(&road), m_library(&library), m_protection(&protection), m_releases(&releases),
      m_oneDrive(&oneDrive)
{}

kelvast::CardFlow::Step CardFlows::cardFlowStep(const CardSession& session) const
{
    const bool checked = session.isChecked();
    const kelvast::ImportPlan& plan = session.plan();
    kelvast::CardFlow::State state;
    if (checked) {
        const CardFileFacts& files = CardFileFacts::of(session, m_protection->copies());
        state.missing = plan.steps.size();
        state.uncheckedAlreadyThere = files.uncheckedAlreadyThere;
        state.heldOnCard = plan.blocked.size() + plan.heldBack.size();
        state.failedChecks = files.failedChecks;
    }
    // An unchecked card, its own import or content check, or any work of the
    // protection: the card waits.
    state.isBusy = !checked || session.isImporting() || session.verifyProgress().has_value()
        || m_protection->phase() != Protection::Phase::idle;
    state.hasSecondPlace = m_protection->hasSecondPlace();
    state.securedOnward = session.securedOnward();
    state.isReleased = m_releases->book().release(session.identity).has_value();
    state.copyFailed = session.copyFailed();
    return kelvast::CardFlow::next(state);
}

kelvast::CardFlow::SecondPlace CardFlows::cardSecondPlace() const
{
    const bool backup = m_protection->backupFolder().has_value();
    const bool oneDrive = m_oneDrive->state() == kelvast::OneDriveService::State::connected;
    if (backup && oneDrive)
        return kelvast::CardFlow::SecondPlace::both;
    if (backup)
        return kelvast::CardFlow::SecondPlace::backup;
    if (oneDrive)
        return kelvast::CardFlow::SecondPlace::oneDrive;
    return kelvast::CardFlow::SecondPlace::none;
}

void CardFlows::advanceCardFlows()
{
    using Step = kelvast::CardFlow::Step;
    QList<QPointer<CardSession>> sessions;
    for (CardSession* session : m_road->cardSessions())
        sessions.append(session);
    // Each step only starts its work; the work's end comes back through the
    // session's and the protection's callbacks, which advance again.
    for (const QPointer<CardSession>& session : std::as_const(sessions)) {
        if (!session || !session->wantsRelease())
            continue;
        switch (cardFlowStep(*session)) {
        case Step::copy:
            session->startImport();
            break;
        case Step::checkContents:
            session->verify();
            break;
        case Step::secureOnward:
            session->setSecuredOnward(true);
            m_protection->setSecureAfterCheck(true);
            m_protection->startCompare();
            break;
        case Step::waitForCopies:
            // The run for its second copy stopped because a disk went (the
            // library's or the backup's); once every disk is back, the card
            // asks again by itself.
            if (secondCopyStoppedByMissingDisk(*m_protection)) {
                m_protection->setSecureAfterCheck(true);
                m_protection->startCompare();
            }
            break;
        case Step::needsSecondPlace:
        case Step::stuck:
        case Step::free:
            session->setWantsRelease(false);
            break;
        }
    }
}

void CardFlows::resumeCardsWhenBackupIsBack()
{
    // Back means usable for the second copy: there, and a second place
    // (another backup chosen in place of one on the library's disk, too).
    const bool available = m_protection->backupFolder().has_value() && !m_protection->backupNotSecondPlace()
        && m_protection->isBackupAvailable();
    const bool cameBack = available && !m_backupWasAvailable;
    m_backupWasAvailable = available;
    if (!cameBack)
        return;
    // A card that asked for its second copy while the disk was away asks
    // again now that it is back.
    bool waiting = false;
    for (CardSession* session : m_road->cardSessions()) {
        if (session->wantsRelease() && session->securedOnward()) {
            session->setSecuredOnward(false);
            waiting = true;
        }
    }
    if (waiting)
        advanceCardFlows();
}

bool CardFlows::secureCard(CardSession& session)
{
    // A full backup disk may have room again: the sheet's refusal follows it.
    m_protection->checkBackupRoom();
    // A failed import may be tried again, and the second copies asked for again.
    session.setCopyFailed(false);
    session.setWantsRelease(true);
    session.setSecuredOnward(false);
    advanceCardFlows();
    return true;
}

kelvast::Trail CardFlows::cardProgress(const CardSession& session) const
{
    const bool checked = session.isChecked();
    kelvast::CardFlow::Progress progress;
    progress.isChecked = checked;
    if (checked) {
        const CardFileFacts& files = CardFileFacts::of(session, m_protection->copies());
        progress.missing = files.missing;
        progress.uncheckedAlreadyThere = files.uncheckedAlreadyThere;
        progress.onlyOnce = files.notSafe;
        const kelvast::ImportPlan& plan = session.plan();
        progress.heldOnCard = plan.heldBack.size() + plan.blocked.size() + files.failedChecks;
    }
    progress.secondPlace = cardSecondPlace();
    progress.isReleased = m_releases->book().release(session.identity).has_value();
    return kelvast::CardFlow::trail(progress);
}

} // namespace quorvel
