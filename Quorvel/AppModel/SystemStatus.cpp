/*
 * Turns a record of facts into the tray's mark and status, and into the answer to a request to
 * secure now. status picks the mark itself and lets input translate the remaining facts for
 * kelvast::MenuBarStatus. secureNow starts from a status computed beforehand and branches on its
 * step, so the answer follows what that status offers. Nothing here carries anything out: the
 * returned SecureNowAction tells the caller what to do.
 */
#include "Quorvel/AppModel/SystemStatus.h"

namespace quorvel::SystemStatusReadings {

QString waitsForWiFi()
{
    // Must stay equal to the line TodayReadings::problemLines appends, because input recognises
    // the wait by comparing texts.
    return QStringLiteral("OneDrive wartet auf WLAN.");
}

kelvast::MenuBarStatus::Input input(const SystemStatusFacts& facts)
{
    using Phase = Protection::Phase;
    using Kind = kelvast::TodayAgenda::Step::Kind;
    kelvast::MenuBarStatus::Input made(facts.line.title, facts.line.detail, facts.idleTitle);
    switch (facts.phase) {
    case Phase::hashing:
        // 30 of 120 done give 0.25. A total of 0 is raised to 1, so nothing is divided by zero and
        // the progress is 0.
        made.progress = double(facts.phaseCounts.done) / double(std::max<qint64>(facts.phaseCounts.total, 1));
        break;
    case Phase::copying:
        made.progress = facts.statusProgress;
        break;
    case Phase::listing:
    case Phase::idle:
        break;
    }
    made.isBusy = facts.phase != Phase::idle;
    // The first real problem wins; the Wi-Fi wait is skipped here and reported through waiting
    // instead.
    for (const QString& line : facts.problemLines)
        if (line != waitsForWiFi()) {
            made.problem = line;
            break;
        }
    if (facts.cloudWaitsForWiFi)
        made.waiting = waitsForWiFi();
    if (!facts.line.needsLibrary && facts.firstStep
        && (facts.firstStep->kind() == Kind::secure || facts.firstStep->kind() == Kind::resume))
        made.nextTitle = facts.firstStep->action();
    // A card takes precedence: lockedCard is set only when no card is there.
    if (const std::optional<CardSheetState>& card = facts.card) {
        kelvast::MenuBarStatus::Card shown;
        shown.sentence = card->sentence;
        shown.detail = card->detail.value_or(QString());
        shown.problem = card->problem;
        shown.progress = card->progress;
        if (card->action && card->action->kind == CardSheetState::Action::Kind::secure)
            shown.secureTitle = card->action->title;
        made.card = shown;
    } else if (facts.lockedVolume) {
        made.lockedCard = facts.lockedVolume;
    }
    return made;
}

SystemStatus status(const SystemStatusFacts& facts)
{
    using Mark = TodayStatusLine::Mark;
    Mark mark = facts.line.mark;
    // The card's state replaces the line's mark: two copies once it is free, a partial fill while
    // it has progress, otherwise one copy.
    if (const std::optional<CardSheetState>& card = facts.card) {
        if (card->isFree)
            mark = Mark::ofCopies(2);
        else if (card->progress)
            mark = Mark::filling(*card->progress);
        else
            mark = Mark::ofCopies(1);
    } else if (facts.lockedVolume) {
        mark = Mark::empty();
    }
    return SystemStatus{mark, kelvast::MenuBarStatus(input(facts))};
}

std::pair<kelvast::MacSecureAnswer::Outcome, SecureNowAction> secureNow(const SecureNowFacts& facts)
{
    namespace Answer = kelvast::MacSecureAnswer;
    using Step = kelvast::MenuBarStatus::Step;
    using Kind = kelvast::TodayAgenda::Step::Kind;
    using Phase = Protection::Phase;
    const QString sentence = facts.status.sentence;
    const auto only = [](Answer::Outcome outcome) { return std::make_pair(outcome, SecureNowAction::none); };
    switch (facts.status.step) {
    case Step::allowCard:
        return only(Answer::CardLocked{});
    case Step::secureCard:
        if (!facts.hasCard)
            return only(Answer::NeedsApp{});
        return {Answer::CardStarted{facts.cardName, facts.cardMissingFiles}, SecureNowAction::secureCard};
    case Step::showCard:
        // Asked before hasCard, so a running import is reported even when no card is focused.
        if (facts.anyImporting)
            return only(Answer::AlreadyRunning{});
        if (!facts.hasCard)
            return only(Answer::NeedsApp{});
        if (facts.phase == Phase::copying)
            return only(Answer::AlreadyRunning{});
        if (facts.cardIsFree)
            return only(Answer::NothingToDo{sentence});
        return only(Answer::NeedsApp{sentence});
    case Step::runNext:
        if (facts.firstStep && facts.firstStep->kind() == Kind::secure)
            return {Answer::Started{facts.firstStep->count()}, SecureNowAction::startSecuring};
        // A resume step with drives missing answers with the title of a plug-in step for the first
        // of them and starts nothing.
        if (facts.firstStep && facts.firstStep->kind() == Kind::resume) {
            // Nothing can continue while a drive is missing: saying it
            // continued would report a failure as success.
            if (!facts.missingDrives.isEmpty())
                return only(Answer::NeedsApp{kelvast::TodayAgenda::Step::plugIn(facts.missingDrives.first()).title()});
            return {Answer::Resumed{}, SecureNowAction::resume};
        }
        return only(Answer::NeedsApp{});
    // Leaves the switch for the general checks below, which never return an action.
    case Step::showToday:
        break;
    }
    if (facts.phase == Phase::copying)
        return only(Answer::AlreadyRunning{});
    // Copying was answered just above, so a phase other than idle means listing or hashing here.
    if (facts.phase != Phase::idle || facts.needsLibrary)
        return only(Answer::NeedsApp{sentence});
    if (facts.firstStep) {
        switch (facts.firstStep->kind()) {
        case Kind::plugIn:
        case Kind::setUpBackup:
        case Kind::compare:
        case Kind::reconnectOneDrive:
            return only(Answer::NeedsApp{facts.firstStep->title()});
        default:
            break;
        }
    }
    return only(Answer::NothingToDo{sentence});
}

} // namespace quorvel::SystemStatusReadings
