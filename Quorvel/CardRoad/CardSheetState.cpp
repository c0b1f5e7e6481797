/*
 * Turns a card session and the state around it into what the card sheet and the today line show,
 * in two stages. cardSheetFacts reads the live objects into a CardSheetFacts; buildCardSheetState
 * then picks sentence, detail, progress and action from it, the first matching early return
 * winning. todayCardLine runs the same builder on the same facts and condenses its result, so both
 * views agree about a card. One live link stays in the facts: remainderSentence reaches back to
 * the session and the flows when the builder calls it, so building belongs on their thread.
 */
#include "Quorvel/CardRoad/CardSheetState.h"

#include "Quorvel/CardRoad/CardFlows.h"
#include "Quorvel/CardRoad/CardReleaseStore.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "core/GermanFormat.h"
#include "glance/CardName.h"
#include "ingest/CardReport.h"
#include "ingest/ImportCheck.h"
#include "sync/NightCheck.h"

#include <QHash>
#include <QPointer>

namespace quorvel {

namespace detail_cardsheetstate {

using CardSheetWords::fileCount;
using kelvast::GermanFormat::number;

/// Every division of the card sheet: by the total from 2 up, else by 1.
double share(qint64 done, qint64 total)
{
    // share(3, 4) gives 0.75 and share(1, 1) gives 1; share(0, 0) gives 0 instead of dividing by
    // zero. The quotient is not clamped, so done above total yields more than 1.
    return double(done) / double(total >= 2 ? total : 1);
}

// The word lands in two sentences of buildCardSheetState, after "Ich sichere weiter ins" and after
// "Nach", so a new wording has to read well in both. The switch lists each place without a
// default, which lets a compiler warn when the enum grows.
QString placeWord(kelvast::CardFlow::SecondPlace place)
{
    switch (place) {
    case kelvast::CardFlow::SecondPlace::oneDrive:
        return QStringLiteral("OneDrive");
    case kelvast::CardFlow::SecondPlace::both:
        return QStringLiteral("Backup und nach OneDrive");
    case kelvast::CardFlow::SecondPlace::none:
    case kelvast::CardFlow::SecondPlace::backup:
        break;
    }
    return QStringLiteral("Backup");
}

QString kicker(const CardSheetFacts& facts)
{
    const QString name = facts.deviceName ? *facts.deviceName : facts.vendorLabel + QStringLiteral("-Karte");
    QString count;
    // Equal counts mean that no recording spans several items, so the line speaks of files.
    // Otherwise it counts recordings: 12 items forming 10 recordings read "10 Aufnahmen", and 2
    // items forming one read "eine Aufnahme".
    if (facts.cardRecordings == facts.cardItems)
        count = fileCount(facts.cardItems, false);
    else if (facts.cardRecordings == 1)
        count = QStringLiteral("eine Aufnahme");
    else
        count = number(facts.cardRecordings) + QStringLiteral(" Aufnahmen");
    return name + QStringLiteral(" · ") + facts.volumeName + QStringLiteral(" · ") + count;
}

/// The pause end as a clock time within 20 hours, else weekday and clock.
QString pauseTime(const QDateTime& until, const QDateTime& now, const QTimeZone& zone)
{
    // Borrows the wording of NightCheck::finish and cuts off either lead-in, so that only the time
    // follows "lädt ab". Both strings must match that wording exactly, trailing blank included; if
    // it changes, the lead-in stays in the checklist line.
    QString text = kelvast::NightCheck::finish(until, now, zone);
    text.remove(QStringLiteral("fertig gegen "));
    text.remove(QStringLiteral("fertig etwa "));
    return text;
}

// Shared by the steps checkContents, secureOnward and waitForCopies. It clears the detail, so a
// caller sets its own detail after this call, not before. With 8 shots, all in the library, 5
// checked and none copied twice, the three lines read "alle 8 Aufnahmen" (done), "5 von 8" (open)
// and "0 von 8" (open).
void applySecuringChecklist(CardSheetState& state, const CardSheetFacts& facts)
{
    using Mark = CardSheetState::ChecklistItem::Mark;
    const kelvast::CardSafety::Standing standing = facts.standing.value_or(kelvast::CardSafety::Standing{});
    const QString drive = CardSheetWords::driveWord(facts.libraryFolder);
    state.sentence = standing.inLibrary >= standing.shots
        ? QStringLiteral("Sicher auf ") + drive + QStringLiteral(". Noch nicht frei.")
        : QStringLiteral("Noch nicht alles liegt auf ") + drive + QLatin1Char('.');
    state.detail.reset();

    QList<CardSheetState::ChecklistItem> items;
    items.append({QStringLiteral("Auf ") + drive + QStringLiteral(" kopiert"),
                  countWords(standing.inLibrary, standing.shots),
                  standing.inLibrary < standing.shots ? Mark::open : Mark::done});

    // With nothing in the library the comparison 0 < 0 would be false and mark the content as
    // checked; the first test keeps the line open.
    const bool contentOpen = standing.inLibrary < 1 || standing.checked < standing.inLibrary;
    QString contentDetail = countWords(standing.checked, standing.inLibrary);
    if (contentOpen)
        contentDetail += QStringLiteral(" · Karte und ") + drive
            + (facts.nightRunning ? QStringLiteral(" Byte für Byte, macht die Nacht")
                                  : QStringLiteral(" Byte für Byte vergleichen"));
    items.append({QStringLiteral("Inhalt geprüft"), contentDetail, contentOpen ? Mark::open : Mark::done});

    QString copyDetail = countWords(standing.twice, standing.shots);
    if (standing.twice < standing.shots) {
        // The pause is asked before the running night because cardSheetFacts sets it only while
        // the night runs; in the other order the pause time would never show.
        if (facts.nightPausedUntil)
            copyDetail += QStringLiteral(" · lädt ab ") + pauseTime(*facts.nightPausedUntil, facts.now, facts.zone);
        else if (facts.nightRunning)
            copyDetail += QStringLiteral(" · lädt mit dem Nacht-Lauf");
    }
    // A card without shots keeps this line open, since 0 < 0 alone would count as done.
    items.append(
        {QStringLiteral("In ")
             + (facts.secondPlace == kelvast::CardFlow::SecondPlace::oneDrive ? QStringLiteral("OneDrive")
                                                                              : QStringLiteral("zweiter Kopie")),
         copyDetail, standing.twice < standing.shots || standing.shots < 1 ? Mark::open : Mark::done});
    state.checklist = items;
}

// At most one problem is told, and failed copies of the last import come before files held on the
// card or differing in content.
std::optional<QString> problemLine(const CardSheetFacts& facts)
{
    if (facts.failedImports > 0)
        return (facts.failedImports == 1 ? QStringLiteral("Eine Datei wurde")
                                         : number(facts.failedImports) + QStringLiteral(" Dateien wurden"))
            + QStringLiteral(" nicht kopiert: ") + kelvast::CardReport::visible(facts.firstImportFailure);
    // The callback is called only here, so the card report is made only when something is held
    // back, blocked or mismatched. It may still answer nothing, when the session or the flows are
    // gone by then.
    if ((facts.heldOnCard >= 1 || facts.mismatches > 0) && facts.remainderSentence)
        return facts.remainderSentence();
    return std::nullopt;
}

// Names one file as an example and the planner's own folder for such files. Verb and pronoun
// follow the count, which is why one file has its own sentence: "Sie kommt" against "Sie kommen".
std::optional<QString> otherFilesDetail(const CardSheetFacts& facts)
{
    if (facts.otherFiles <= 0)
        return std::nullopt;
    const QString folder = kelvast::ImportPlanner::otherFolder();
    if (facts.otherFiles == 1)
        return QStringLiteral("Darunter eine andere Datei: „") + facts.firstOtherName
            + QStringLiteral("“. Sie kommt nach „") + folder + QStringLiteral("“.");
    return QStringLiteral("Darunter ") + number(facts.otherFiles) + QStringLiteral(" andere Dateien, z. B. „")
        + facts.firstOtherName + QStringLiteral("“. Sie kommen nach „") + folder + QStringLiteral("“.");
}

} // namespace detail_cardsheetstate

using namespace detail_cardsheetstate;

// Equal items must hash equally, so only fields that the equality of ChecklistItem compares may
// enter here.
size_t qHash(const CardSheetState::ChecklistItem& item, size_t seed)
{
    return qHashMulti(seed, item.title, item.detail, int(item.mark));
}

QString countWords(qint64 done, qint64 total)
{
    // countWords(3, 5) gives "3 von 5", countWords(1, 1) "die Aufnahme" and countWords(5, 5) "alle
    // 5 Aufnahmen". The second test makes an empty total read "0 von 0" rather than claim that all
    // of nothing is done. A done count above the total reads as all.
    if (done < total || total <= 0)
        return number(done) + QStringLiteral(" von ") + number(total);
    if (total == 1)
        return QStringLiteral("die Aufnahme");
    return QStringLiteral("alle ") + number(total) + QStringLiteral(" Aufnahmen");
}

// For the backup the protection already has the finished sentence. For the cloud the answer is
// derived from the last transfer report: one failed file whose reason contains "(507" is enough,
// so this depends on the reason text keeping the status right behind a bracket. Without a report
// there is no answer.
std::optional<QString> noRoomForSecondCopy(Protection& protection, bool backup)
{
    if (backup)
        return protection.backupNoRoom();
    // OneDrive answers a full storage with 507 (its code "quotaLimitReached").
    if (const auto& report = protection.lastCloudReport())
        for (const kelvast::CloudTransferProblem& problem : report->failed)
            if (problem.reason.contains(QStringLiteral("(507")))
                return QStringLiteral("OneDrive ist voll.");
    return std::nullopt;
}

// The order of the returns is the order of importance: library missing or away, card released,
// import, comparison, content check, protection at work. Only a card that passes them all reaches
// its flow step, and only there are the report and the problem line set.
CardSheetState buildCardSheetState(const CardSheetFacts& facts)
{
    using Kind = CardSheetState::Action::Kind;
    using Step = kelvast::CardFlow::Step;
    using Action = CardSheetState::Action;
    CardSheetState state;
    state.kicker = kicker(facts);
    state.trail = facts.trail;
    const QString place = placeWord(facts.secondPlace);

    if (!facts.libraryHasFolder) {
        state.sentence = QStringLiteral("Wohin gehören die Fotos?");
        state.detail = QStringLiteral("Wähl einmal den Ordner auf deiner SSD.");
        state.action = Action{QStringLiteral("Bibliothek wählen …"), Kind::chooseLibrary};
        return state;
    }
    // The three cases for an unreachable library run from the special to the general. The plain
    // request to plug in the disk tests nothing further, so it has to stay last or it would
    // swallow the other two.
    if (!facts.libraryReachable && facts.libraryNeedsChoice) {
        // Nothing to plug in: which disk the folder belongs to is not known.
        state.sentence = QStringLiteral("Wähl die Bibliothek noch einmal.");
        state.detail = QStringLiteral("Quorvel weiß nicht sicher, ob der Ordner auf ") + facts.libraryDrive
            + QStringLiteral(" deine Bibliothek ist oder nur der leere Platz einer abgesteckten Platte.");
        state.action = Action{QStringLiteral("Bibliothek wählen …"), Kind::chooseLibrary};
        return state;
    }
    if (!facts.libraryReachable && facts.libraryDiskUnrecognized) {
        // The disk is there: asking to plug it in would lead nowhere.
        state.sentence = QStringLiteral("Wähl die Bibliothek noch einmal.");
        state.detail = *facts.libraryDiskUnrecognized;
        state.action = Action{QStringLiteral("Bibliothek wählen …"), Kind::chooseLibrary};
        return state;
    }
    if (!facts.libraryReachable) {
        state.sentence = QStringLiteral("Steck ") + facts.libraryDrive + QStringLiteral(" an.");
        state.detail = QStringLiteral("Dann vergleicht Quorvel die Karte mit der Bibliothek.");
        return state;
    }
    // Asked before import and comparison, so a card with a recorded release shows as free at once,
    // without waiting for a new comparison.
    if (facts.isReleased) {
        state.sentence = QStringLiteral("Die Karte ist frei.");
        state.detail = QStringLiteral("Formatieren tust du in der Kamera.");
        state.isFree = true;
        state.action = Action{QStringLiteral("Fertig"), Kind::close};
        return state;
    }
    // Has to precede the isChecked test: once the library's generation moves on during an import,
    // the card no longer counts as compared, and the sheet would show a comparison instead of the
    // copies.
    if (facts.isImporting) {
        state.sentence = QStringLiteral("Sichere ") + number(facts.importDoneFiles) + QStringLiteral(" von ")
            + kelvast::GermanFormat::files(facts.importTotalFiles, kelvast::GermanFormat::Case::dative)
            + QStringLiteral(" …");
        state.detail = facts.importedBytesText;
        // Present from the start, so an empty bar shows before the first report.
        state.progress = facts.importFraction.value_or(0);
        // The third value makes the action quiet. todayCardLine reads it too and does not offer a
        // quiet action as the card's own.
        state.action = Action{QStringLiteral("Abbrechen"), Kind::cancel, true};
        return state;
    }
    // Everything below relies on a current comparison: cardSheetFacts fills the standing only when
    // isChecked holds.
    if (!facts.isChecked) {
        state.sentence = QStringLiteral("Ich vergleiche die Karte mit der Bibliothek …");
        state.isWorking = true;
        return state;
    }
    if (facts.verifying) {
        state.sentence = QStringLiteral("Ich prüfe die Inhalte …");
        state.detail = number(facts.verifying->first) + QStringLiteral(" von ")
            + kelvast::GermanFormat::files(facts.verifying->second, kelvast::GermanFormat::Case::dative);
        state.progress = share(facts.verifying->first, facts.verifying->second);
        state.action = Action{QStringLiteral("Abbrechen"), Kind::cancel, true};
        return state;
    }
    // Work of the protection fills the sheet only when the user asked for this card's release;
    // otherwise the sheet goes on to the flow step and its button.
    if (facts.wantsRelease && facts.protectionBusy) {
        state.sentence = QStringLiteral("Ich sichere weiter ins ") + place + QStringLiteral(" …");
        if (facts.phase == Protection::Phase::copying) {
            state.detail = number(facts.phaseCounts.done) + QStringLiteral(" von ")
                + kelvast::GermanFormat::files(facts.phaseCounts.total, kelvast::GermanFormat::Case::dative);
            // The text counts files while the bar counts bytes, so they may differ: 2 of 10 files
            // done with 600 of 1000 bytes shows 2 of 10 beside a bar at 0.6.
            state.progress = share(facts.phaseCounts.bytesDone, facts.phaseCounts.bytesTotal);
        } else {
            state.isWorking = true;
        }
        return state;
    }

    // The card's own flow step.
    state.showsReport = true;
    switch (facts.flowStep) {
    case Step::copy:
        // The sentence counts all entries, the button only what an import would copy. With 10
        // planned steps and 2 held or blocked files it speaks of 12 files and offers to secure 10.
        state.sentence = fileCount(facts.entries, true) + QStringLiteral(" gibt es nur auf der Karte.");
        state.detail = otherFilesDetail(facts);
        // With new shots the destination shows, and the list of targets joins it only from the
        // second row on. Without new shots, when only other files are to be copied, the targets
        // stand alone.
        state.showsDestination = facts.newShots > 0;
        state.showsTargets = facts.destinationRows > 1 || facts.newShots == 0;
        state.action = Action{fileCount(facts.planSteps, true) + QStringLiteral(" sichern"), Kind::secure};
        break;
    case Step::checkContents:
        applySecuringChecklist(state, facts);
        // While the night runs, the checklist already says that it does the comparison, so the
        // button steps back to a quiet one.
        state.action = Action{QStringLiteral("Inhalt jetzt prüfen"), Kind::secure, facts.nightRunning};
        break;
    case Step::secureOnward:
    case Step::waitForCopies:
        // First the checklist, then the details: the call clears the detail. The tests that follow
        // overwrite the Wi-Fi line and leave the case at the first obstacle found, so their order
        // decides which reason the user reads.
        applySecuringChecklist(state, facts);
        if (facts.flowStep == Step::waitForCopies && facts.cloudWaitsForWiFi)
            state.detail = QStringLiteral("OneDrive wartet auf WLAN, danach geht es weiter.");
        if (facts.backupNotSecondPlace) {
            // Copies on it would fail together with the library: the sheet
            // says why and offers to choose a backup on another disk.
            state.detail = *facts.backupNotSecondPlace;
            state.action = Action{QStringLiteral("Anderes Backup wählen …"), Kind::setUpBackup};
            break;
        }
        if (facts.backupDriveMissing) {
            // Nothing can take the second copy until the disk is back: no
            // button, and once it is back a card that asked goes on by itself.
            state.detail = QStringLiteral("Steck ") + *facts.backupDriveMissing + QStringLiteral(" an.")
                + (facts.wantsRelease ? QStringLiteral(" Dann sichert Quorvel von selbst weiter.") : QString());
            break;
        }
        if (facts.backupDiskUnrecognized) {
            // The disk is there: asking to plug it in would lead nowhere.
            state.detail = *facts.backupDiskUnrecognized + QStringLiteral(" Wähl das Backup noch einmal.");
            state.action = Action{QStringLiteral("Anderes Backup wählen …"), Kind::setUpBackup};
            break;
        }
        if (facts.secondCopyNoRoom) {
            // Asking again cannot help until there is room: the sheet says
            // why and offers the other way, another place for the copy.
            const bool onBackup = facts.secondPlace != kelvast::CardFlow::SecondPlace::oneDrive;
            state.detail = *facts.secondCopyNoRoom
                + (onBackup ? QStringLiteral(" Mach dort Platz oder wähl ein anderes Backup.")
                            : QStringLiteral(" Mach dort Platz oder richte ein Backup ein."));
            state.action =
                Action{onBackup ? QStringLiteral("Anderes Backup wählen …") : QStringLiteral("Backup einrichten …"),
                       Kind::setUpBackup};
            break;
        }
        // A running night makes the second copy by itself, so the sheet then has no button.
        if (!facts.nightRunning)
            state.action = Action{QStringLiteral("Nach ") + place + QStringLiteral(" sichern"), Kind::secure};
        break;
    case Step::needsSecondPlace:
        state.sentence = QStringLiteral("Die Karte ist noch nicht frei.");
        // With entries left on the card the claim that everything lies in the library would be
        // false, so only the missing backup is told.
        state.detail = facts.entries > 0
            ? QStringLiteral("Für die zweite Kopie fehlt ein Backup.")
            : QStringLiteral("Alles liegt in der Bibliothek. Für die zweite Kopie fehlt ein Backup.");
        state.action = Action{QStringLiteral("Backup einrichten …"), Kind::setUpBackup};
        break;
    case Step::stuck: {
        const bool one = facts.entries == 1;
        const QString lead = one ? QStringLiteral("Ein Eintrag liegt nur auf der Karte.")
                                 : number(facts.entries) + QStringLiteral(" Einträge liegen nur auf der Karte.");
        state.sentence = QStringLiteral("Die Karte ist noch nicht frei.");
        // A retry makes sense only when the plan still holds something to copy. If all remaining
        // entries are held back or blocked, a new import would have nothing to do, so the sheet
        // leads to the list instead.
        if (facts.copyFailed && facts.planSteps > 0) {
            state.detail = lead + QStringLiteral(" Formatierst du die Karte, ")
                + (one ? QStringLiteral("ist er") : QStringLiteral("sind sie")) + QStringLiteral(" weg.");
            state.action = Action{QStringLiteral("Noch einmal versuchen"), Kind::secure};
        } else {
            state.detail = lead + QStringLiteral(" Sichere ") + (one ? QStringLiteral("ihn") : QStringLiteral("sie"))
                + QStringLiteral(" von Hand, bevor du die Karte formatierst.");
            state.action = Action{QStringLiteral("Liste ansehen"), Kind::showReport};
        }
        break;
    }
    case Step::free:
        state.sentence = QStringLiteral("Die Karte ist frei.");
        state.isFree = true;
        state.action = Action{QStringLiteral("Fertig"), Kind::close};
        break;
    }
    // Reached by each flow step, the free one included, so a failure of the last import stays
    // visible beside any sentence.
    state.problem = problemLine(facts);
    return state;
}

// Reads everything for one card in a single pass on the GUI thread, to which the session is bound.
// The clock and the zone come in as parameters, so the pause wording can be made for a fixed time.
CardSheetFacts cardSheetFacts(const CardSession& session, const CardFlows& flows, const CardNight& night,
                              const QDateTime& now, const QTimeZone& zone)
{
    LibraryStore& library = flows.library();
    Protection& protection = flows.protection();
    const CardFileFacts& files = CardFileFacts::of(session, protection.copies());
    CardSheetFacts facts;
    facts.id = session.volume.url;
    facts.deviceName = session.deviceName();
    facts.vendorLabel = kelvast::cameravendor::label(session.card.vendor);
    facts.volumeName = kelvast::CardName::display(session.volume.name);
    facts.cardItems = files.items;
    facts.cardRecordings = files.recordings;
    facts.trail = flows.cardProgress(session);
    facts.libraryHasFolder = library.folder().has_value();
    // Any other state counts as reachable, even one in which the library is not ready yet;
    // isChecked catches that case later and the sheet shows the comparison.
    facts.libraryReachable =
        library.state() != LibraryStore::State::notChosen && library.state() != LibraryStore::State::offline;
    facts.libraryFolder = library.folder();
    if (facts.libraryFolder) {
        const LibraryLocation location(*facts.libraryFolder);
        facts.libraryDrive = location.driveName;
        // All three must hold: the library is away, its path lies on this computer, and no volume
        // was recorded for it. Only then can an empty mount point not be told from the real
        // folder.
        facts.libraryNeedsChoice =
            !facts.libraryReachable && location.onThisComputer && !LibraryStore::recordedVolume().has_value();
        if (!facts.libraryReachable && library.diskUnrecognized())
            facts.libraryDiskUnrecognized = LibraryStore::unrecognizedDiskSentence(*facts.libraryFolder);
    }
    // The release is looked up by the card's identity, not by its session, so a card mounted again
    // is found in the book.
    facts.isReleased = flows.releases().book().release(session.identity).has_value();
    facts.isImporting = session.isImporting();
    const kelvast::ImportPlan& plan = session.plan();
    facts.planSteps = plan.steps.size();
    // The planned count stands in until the first progress report, whose own total then replaces
    // it. The byte text likewise starts at zero.
    facts.importTotalFiles = facts.planSteps;
    const std::optional<kelvast::BatchProgress>& progress = session.importProgress();
    facts.importedBytesText = kelvast::GermanFormat::bytes(progress ? progress->doneBytes : 0) + QStringLiteral(" von ")
        + kelvast::GermanFormat::bytes(files.planBytes);
    if (progress) {
        facts.importFraction = share(progress->doneBytes, progress->totalBytes);
        facts.importDoneFiles = progress->doneFiles;
        facts.importTotalFiles = progress->totalFiles;
    }
    facts.isChecked = session.isChecked();
    // Figures of an older library generation must not pass as the card's standing, so it stays
    // absent until the comparison is current.
    if (facts.isChecked)
        facts.standing = files.standing;
    if (const std::optional<CardSession::VerifyProgress>& verify = session.verifyProgress())
        facts.verifying = std::make_pair(verify->done, verify->total);
    facts.wantsRelease = session.wantsRelease();
    facts.phase = protection.phase();
    facts.protectionBusy = facts.phase != Protection::Phase::idle;
    facts.phaseCounts = {protection.phaseDone(), protection.phaseTotal(), protection.phaseBytesDone(),
                         protection.phaseBytesTotal()};
    facts.cloudWaitsForWiFi = protection.cloudWaitsForWiFi();
    facts.flowStep = flows.cardFlowStep(session);
    // A plan of 40 steps with 3 files held back and 2 blocked gives 45 entries, of which 5 count
    // as held on the card.
    facts.entries = plan.steps.size() + plan.heldBack.size() + plan.blocked.size();
    facts.heldOnCard = plan.heldBack.size() + plan.blocked.size();
    facts.copyFailed = session.copyFailed();
    facts.secondPlace = flows.cardSecondPlace();
    // Obstacles to the second copy matter only in these two steps. Each one is looked for only
    // where a single place takes the copy, so with both places none is set and the sheet keeps its
    // ordinary button.
    const bool securing = facts.flowStep == kelvast::CardFlow::Step::secureOnward
        || facts.flowStep == kelvast::CardFlow::Step::waitForCopies;
    if (securing && facts.secondPlace == kelvast::CardFlow::SecondPlace::backup)
        facts.backupNotSecondPlace = protection.backupNotSecondPlace();
    // The obstacles exclude each other: a backup that cannot be a second place is not also asked
    // for its disk, and an unavailable disk is either unrecognised or missing, never both.
    if (securing && facts.secondPlace == kelvast::CardFlow::SecondPlace::backup && !facts.backupNotSecondPlace
        && !protection.isBackupAvailable()) {
        const QString folder = *protection.backupFolder();
        if (protection.backupDiskUnrecognized())
            facts.backupDiskUnrecognized = BackupInventory::unrecognizedDiskSentence(folder);
        else
            facts.backupDriveMissing = LibraryLocation(folder).driveName;
    }
    // Lack of room is asked last, since it says nothing useful while the disk is absent or
    // unsuitable.
    if (securing && !facts.backupNotSecondPlace && !facts.backupDriveMissing && !facts.backupDiskUnrecognized) {
        // Only the one place that takes the second copy, and it is full.
        if (facts.secondPlace == kelvast::CardFlow::SecondPlace::backup)
            facts.secondCopyNoRoom = noRoomForSecondCopy(protection, true);
        else if (facts.secondPlace == kelvast::CardFlow::SecondPlace::oneDrive)
            facts.secondCopyNoRoom = noRoomForSecondCopy(protection, false);
    }
    // A pause counts only while the night runs and its end lies ahead of `now`, so the checklist
    // does not name a time already past.
    facts.nightRunning = night.running;
    if (facts.nightRunning && night.pausedUntil && *night.pausedUntil > now)
        facts.nightPausedUntil = night.pausedUntil;
    if (const std::optional<kelvast::BatchCopyReport>& report = session.lastImport();
        report && !report->failed.isEmpty()) {
        // The count covers all failed copies, but only the first reason is kept as the example for
        // the problem line.
        facts.failedImports = report->failed.size();
        facts.firstImportFailure = report->failed.first().reason;
    }
    facts.mismatches = files.mismatches;
    // The facts may outlive the session, so the callback holds guarded pointers that turn null
    // when their object is deleted. QPointer needs the non-const type, hence the casts. The report
    // is made when the callback runs, so it shows the state of that moment, not of the moment the
    // facts were taken.
    const QPointer<CardSession> asked(const_cast<CardSession*>(&session));
    const QPointer<CardFlows> owner(const_cast<CardFlows*>(&flows));
    facts.remainderSentence = [asked, owner]() -> std::optional<QString> {
        if (!asked || !owner)
            return std::nullopt;
        return owner->cardReport(*asked).remainderSentence();
    };
    facts.newShots = session.newShots().size();
    facts.destinationRows = files.destinationRows;
    facts.otherFiles = files.otherFiles;
    facts.firstOtherName = files.firstOtherName;
    facts.now = now;
    facts.zone = zone;
    return facts;
}

// Leaves the time and the zone to the defaults of cardSheetFacts.
CardSheetState buildCardSheetState(const CardSession& session, const CardFlows& flows, const CardNight& night)
{
    return buildCardSheetState(cardSheetFacts(session, flows, night));
}

namespace CardSheetWords {

QString fileCount(qint64 count, bool sentenceStart)
{
    return sentenceStart ? kelvast::GermanFormat::files(count)
                         : kelvast::GermanFormat::files(count, kelvast::GermanFormat::Case::nominative);
}

// The fallback is in the dative because the callers put it after "auf"; todayCardLine needs a bare
// label and therefore has its own fallback.
QString driveWord(const std::optional<QString>& folder)
{
    if (!folder)
        return QStringLiteral("der SSD");
    return LibraryLocation(*folder).driveName;
}

// Every place but OneDrive alone, both places included, gets the general name.
QString secondName(kelvast::CardFlow::SecondPlace place)
{
    return place == kelvast::CardFlow::SecondPlace::oneDrive ? QStringLiteral("OneDrive")
                                                             : QStringLiteral("Zweite Kopie");
}

} // namespace CardSheetWords

TodayCardLine todayCardLine(const CardSheetFacts& facts)
{
    using Status = TodayCardLine::Status;
    using Kind = TodayCardLine::ActionKind;
    using Step = kelvast::CardFlow::Step;
    TodayCardLine made;
    made.id = facts.id;
    made.device = facts.deviceName ? *facts.deviceName : facts.vendorLabel;
    made.card = facts.isImporting ? facts.importedBytesText : facts.volumeName;
    if (facts.isChecked && facts.standing)
        made.shots = facts.standing->shots;
    // The same guard as in share: 8 shots with 6 in the library and 2 copied twice give bars of
    // 0.75 and 0.25. Without shots neither bar is set below.
    const double divisor = made.shots && *made.shots >= 2 ? double(*made.shots) : 1.0;
    if (made.shots && *made.shots >= 1) {
        made.library = {facts.libraryFolder ? LibraryLocation(*facts.libraryFolder).driveName : QStringLiteral("SSD"),
                        double(facts.standing->inLibrary) / divisor};
        made.second = {CardSheetWords::secondName(facts.secondPlace), double(facts.standing->twice) / divisor};
    }

    // The card's own state: free, working, or its one action.
    const CardSheetState state = buildCardSheetState(facts);
    // A progress value alone makes the card count as working below, which covers the content
    // check: its branch sets a bar but not isWorking.
    made.progress = state.progress;
    const std::optional<CardSheetState::Action>& action = state.action;
    const bool quiet = action && action->isQuiet;
    if (action)
        made.actionKind = action->kind;

    // Free wins over working, and working over the night. The night covers neither the step copy
    // nor a request to set up a backup, since both wait for the user. A card with no button, such
    // as one whose backup disk has to be plugged in, ends as not free. Only the last case passes
    // the title on, while the kind was already set above for any action.
    if (state.isFree)
        made.status = Status::free;
    else if (facts.isImporting || state.isWorking || made.progress)
        made.status = Status::working;
    else if (facts.nightRunning && facts.flowStep != Step::copy && (!action || action->kind != Kind::setUpBackup))
        made.status = Status::night;
    else if (!action || action->kind == Kind::close || quiet)
        made.status = Status::notFree;
    else {
        made.status = Status::action;
        made.actionTitle = action->title;
    }
    return made;
}

} // namespace quorvel
