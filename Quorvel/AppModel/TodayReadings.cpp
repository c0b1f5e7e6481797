/*
 * Turns the facts of the library, backup, OneDrive, night run and assignments into the German
 * texts and next steps of the today page. statusLine is a ladder of early returns in which the
 * first matching case wins, so the order of its checks is part of its meaning. problemLines calls
 * it to avoid giving the same reason twice. agendaInput condenses the same facts for
 * kelvast::TodayAgenda, whose steps primaryStep and listedSteps then divide between a highlighted
 * step and a list. The helpers on missing drives serve both statusLine and agendaInput, so both
 * agree on what can be plugged in. No state is kept between calls.
 */
#include "Quorvel/AppModel/TodayReadings.h"

#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "ingest/CardReport.h"
#include "sync/NightCheck.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace quorvel {

namespace detail_todayreadings {

using kelvast::GermanFormat::bytes;
using kelvast::GermanFormat::number;
using Line = TodayStatusLine;
using Mark = TodayStatusLine::Mark;

// needsLibrary and needsBackup keep their defaults here; a caller that wants one of them sets it
// on the returned line.
Line line(Mark mark, QString title, QString detail = {},
          std::optional<TodayStatusLine::QuietAction> quiet = std::nullopt)
{
    Line made;
    made.mark = mark;
    made.title = std::move(title);
    made.detail = std::move(detail);
    made.quietAction = std::move(quiet);
    return made;
}

/// The open assignments: not archived and not posted.
QList<AssignmentSummary> openAssignments(const QList<AssignmentSummary>& assignments)
{
    QList<AssignmentSummary> open;
    for (const AssignmentSummary& assignment : assignments)
        if (!assignment.archived && assignment.status != AssignmentStatus::posted)
            open.append(assignment);
    return open;
}

std::optional<QDateTime> dateOf(const AssignmentSummary& assignment)
{
    // The due date wins over the posting date; the result is empty when neither is set.
    return assignment.due ? assignment.due : assignment.postAt;
}

/// The open assignments the step counts: overdue now, or due (not overdue) this week.
QList<AssignmentSummary> counted(bool overdue, const QList<AssignmentSummary>& assignments, const QDateTime& now,
                                 const kelvast::Calendar& calendar, bool* weekMissing = nullptr)
{
    QList<AssignmentSummary> kept;
    const QList<AssignmentSummary> open = openAssignments(assignments);
    // The overdue count needs no week, so it works even when the calendar yields none.
    if (overdue) {
        for (const AssignmentSummary& assignment : open)
            if (assignment.isOverdue(now))
                kept.append(assignment);
        return kept;
    }
    const std::optional<kelvast::DateInterval> week = kelvast::GermanFormat::week(now, calendar);
    if (!week) {
        // The flag is only ever raised, so a caller that passes one must start it at false. The
        // empty list alone does not tell an unknown week from a week without assignments.
        if (weekMissing)
            *weekMissing = true;
        return kept;
    }
    for (const AssignmentSummary& assignment : open) {
        const std::optional<QDateTime> date = dateOf(assignment);
        // Leaving out the overdue ones keeps the two counts apart: an assignment dated Monday that
        // is overdue on Wednesday counts as overdue and not again as due this week.
        if (!assignment.isOverdue(now) && date && week->contains(*date))
            kept.append(assignment);
    }
    return kept;
}

/// Whether a folder lies on the computer's own disk, which cannot be
/// plugged in.
bool onOwnDisk(const QString& folder)
{
    return LibraryLocation(folder).onThisComputer;
}

/// The title when a folder of the computer's own disk cannot be reached.
QString unreachableFolder(const QString& what, const QString& folder)
{
    // The caller passes the noun with its article in the accusative, as in "den Backup-Ordner",
    // because the text is set into the sentence unchanged.
    return QStringLiteral("Quorvel erreicht ") + what + QStringLiteral(" „") + LibraryLocation(folder).folderName
        + QStringLiteral("“ nicht.");
}

/// "Steck <drives> an." for the missing drives that can be plugged in; a
/// folder of the computer's own disk is named as the folder it is.
/// The backup's disk is plugged in but not recognised: nothing to plug in.
bool backupDiskThere(const TodayFacts& facts)
{
    // True only with a backup folder set, which is why callers may dereference backupFolder after
    // this check.
    return facts.backupFolder && !facts.backupAvailable && facts.backupDiskUnrecognized;
}

/// The missing drives that can be plugged in: neither this computer's own
/// disk nor a backup disk that is there but not recognised.
QStringList pluggableDrives(const TodayFacts& facts)
{
    QStringList pluggable = facts.missingDrives;
    // The drive of the root path is the computer's own disk. With that disk and a drive A missing,
    // only A remains.
    pluggable.removeAll(LibraryLocation::driveOf(QStringLiteral("/")));
    if (backupDiskThere(facts))
        pluggable.removeOne(LibraryLocation(*facts.backupFolder).driveName);
    return pluggable;
}

// Expects that something is missing; statusLine calls it only with a non-empty missingDrives. A
// drive the user can plug in comes first, since that is the one thing a hand can fix, and all such
// drives are named together. The later cases name a folder or disk that plugging in would not
// bring back.
QString missingTitle(const TodayFacts& facts)
{
    const QStringList pluggable = pluggableDrives(facts);
    if (!pluggable.isEmpty())
        return QStringLiteral("Steck ") + kelvast::GermanFormat::andList(pluggable) + QStringLiteral(" an.");
    if (facts.libraryFolder && onOwnDisk(*facts.libraryFolder) && facts.library == LibraryStore::State::offline)
        return unreachableFolder(QStringLiteral("deine Bibliothek"), *facts.libraryFolder);
    if (backupDiskThere(facts))
        return BackupInventory::unrecognizedDiskSentence(*facts.backupFolder);
    if (facts.backupFolder && onOwnDisk(*facts.backupFolder))
        return unreachableFolder(QStringLiteral("den Backup-Ordner"), *facts.backupFolder);
    return QStringLiteral("Quorvel erreicht einen Ordner auf diesem Rechner nicht.");
}

} // namespace detail_todayreadings

namespace TodayReadings {

using namespace detail_todayreadings;

QString compareLine(const QString& progressText, std::optional<double> remaining)
{
    // Joining a list keeps the separator out when one part is missing; with neither part the
    // result is an empty string.
    QStringList parts;
    if (!progressText.isEmpty())
        parts.append(progressText);
    if (remaining)
        parts.append(QStringLiteral("noch ") + kelvast::GermanFormat::duration(*remaining));
    return parts.join(QStringLiteral(" · "));
}

TodayStatusLine::QuietAction pauseAction(bool nightRunning)
{
    // The hour is fixed text in the button's label. The kind, not the label, tells the night's
    // pause from the copy's.
    if (nightRunning)
        return {QStringLiteral("Pause bis 20:00"), TodayStatusLine::QuietKind::pauseNight};
    return {QStringLiteral("Pause"), TodayStatusLine::QuietKind::pauseCopy};
}

TodayStatusLine nightUploadLine(const TodayNightFacts& night, const QDateTime& now, const QTimeZone& zone)
{
    // Clamped once for both the mark and the percentage, so a value such as 1.02 fills the mark
    // and reads as complete in the text too.
    const double progress = std::clamp(night.progress, 0.0, 1.0);
    const QString percent = kelvast::GermanFormat::localePercent(progress);
    const QString amount = bytes(night.uploadedBytes) + QStringLiteral(" von ") + bytes(night.plannedBytes)
        + QStringLiteral(" in OneDrive");
    if (!night.pausedUntil) {
        QStringList detail{amount};
        // The estimate and the activity are added only when they have text, so the amount never
        // ends in a dangling separator.
        if (night.finishEstimate && !night.finishEstimate->isEmpty())
            detail.append(*night.finishEstimate);
        if (!night.activity.isEmpty())
            detail.append(night.activity);
        return line(Mark::filling(progress), QStringLiteral("Lädt nach OneDrive · ") + percent,
                    detail.join(QStringLiteral(" · ")), pauseAction(true));
    }
    // finish returns a phrase about being done; cutting off either of its two openings leaves the
    // bare time for "Pausiert bis". If the wording in NightCheck changes, these two strings must
    // change with it, or the opening lands in the title.
    QString when = kelvast::NightCheck::finish(*night.pausedUntil, now, zone);
    when.remove(QStringLiteral("fertig gegen "));
    when.remove(QStringLiteral("fertig etwa "));
    return line(Mark::filling(progress), QStringLiteral("Pausiert bis ") + when + QLatin1Char('.'),
                amount + QStringLiteral(" · ") + percent
                    + QStringLiteral(". Dann lädt Quorvel von selbst weiter; lass den ")
                    + kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" dafür an."),
                TodayStatusLine::QuietAction{QStringLiteral("Jetzt weiter"), TodayStatusLine::QuietKind::resumeNight});
}

// Says where the waiting files go, and for a full place why they do not. With 3 files for the
// backup and 2 for OneDrive it starts "3 kommen ins" and ends "2 nach OneDrive."; with the backup
// full it reads "2 nach OneDrive." followed by the backup's reason. It is empty when nothing is
// waiting for a reachable place.
QString singleCopiesDetail(const TodayFacts& facts)
{
    QStringList parts;
    // A place without room takes nothing: it says so instead.
    QStringList full;
    if (facts.backupAvailable && facts.pendingBackupUploads >= 1 && facts.backupNoRoom) {
        full.append(*facts.backupNoRoom);
    } else if (facts.backupAvailable && facts.pendingBackupUploads >= 1) {
        // Without a folder the label is asked for with an empty optional, so backupFolder is never
        // dereferenced unset.
        const std::optional<LibraryLocation> location =
            facts.backupFolder ? std::optional<LibraryLocation>(LibraryLocation(*facts.backupFolder)) : std::nullopt;
        parts.append(
            number(facts.pendingBackupUploads)
            + (facts.pendingBackupUploads == 1 ? QStringLiteral(" kommt ins ") : QStringLiteral(" kommen ins "))
            + LibraryLocation::backupLabel(location));
    }
    if (facts.oneDriveConnected && facts.pendingCloudUploads >= 1 && facts.cloudNoRoom)
        full.append(*facts.cloudNoRoom);
    else if (facts.oneDriveConnected && facts.pendingCloudUploads >= 1)
        parts.append(number(facts.pendingCloudUploads) + QStringLiteral(" nach OneDrive"));
    // What still moves stands before the reasons of the full places, although those were collected
    // first.
    if (!parts.isEmpty())
        full.prepend(parts.join(QStringLiteral(", ")) + QLatin1Char('.'));
    return full.join(QLatin1Char(' '));
}

TodayStatusLine statusLine(const TodayFacts& facts)
{
    using State = LibraryStore::State;
    using Phase = Protection::Phase;
    using Verdict = kelvast::CopyStatus::Verdict;
    const QString libraryDrive = driveWord(facts.libraryFolder);
    // 1–4: the library itself.
    if (facts.library == State::notChosen) {
        Line made = line(Mark::empty(), QStringLiteral("Wo liegen deine Fotos?"),
                         QStringLiteral("Wähl den Ordner auf deiner SSD."));
        // Besides its use on the page, this flag makes SystemStatusReadings::input leave out the
        // title of the next step.
        made.needsLibrary = true;
        return made;
    }
    // The narrower offline cases have to stand before the general one further down, which matches
    // every offline library and would tell the user that the disk is not plugged in.
    if (facts.library == State::offline && facts.needsAccess)
        return line(Mark::empty(), QStringLiteral("Erlaub Quorvel deine Bibliothek."),
                    QStringLiteral("Bis dahin siehst du den letzten Stand."));
    if (facts.library == State::offline && facts.libraryNeedsChoice) {
        // Nothing to plug in: which disk the folder belongs to is not known.
        Line made = line(Mark::empty(), QStringLiteral("Wähl die Bibliothek noch einmal."),
                         QStringLiteral("Du siehst den letzten Stand."));
        made.needsLibrary = true;
        return made;
    }
    if (facts.library == State::offline && facts.libraryDiskUnrecognized && facts.libraryFolder) {
        // The disk is there: asking to plug it in would lead nowhere.
        Line made = line(Mark::empty(), QStringLiteral("Wähl die Bibliothek noch einmal."),
                         LibraryStore::unrecognizedDiskSentence(*facts.libraryFolder));
        made.needsLibrary = true;
        return made;
    }
    if (facts.library == State::offline) {
        // A library on this computer's own disk has no drive name to put
        // first: the sentence then names the disk it waits for.
        const bool named = facts.libraryFolder && !LibraryLocation(*facts.libraryFolder).onThisComputer;
        // The drive's name opens the sentence only for a library on another disk; without a
        // folder, or with one on this computer, the general "Die SSD" stands in.
        return line(Mark::empty(),
                    (named ? libraryDrive : QStringLiteral("Die SSD")) + QStringLiteral(" ist nicht angesteckt."),
                    QStringLiteral("Du siehst den letzten Stand."));
    }
    // Once adventures are known, a scan does not take over the line and the checks below decide as
    // usual.
    if (facts.library == State::scanning && !facts.hasTrips)
        return line(Mark::empty(), QStringLiteral("Ich lese deine Bibliothek …"));
    // 5: a night run under way stands above every protection row.
    if (facts.night)
        return nightUploadLine(*facts.night, facts.now, facts.zone);
    // 6–8: work under way.
    const TodayStatusLine::QuietAction cancel{QStringLiteral("Abbrechen"), TodayStatusLine::QuietKind::cancelCompare};
    if (facts.phase == Phase::hashing || facts.phase == Phase::listing) {
        // Without counts there is nothing to measure, so the mark gets a constant fill; the line
        // can still be cancelled.
        if (!facts.hasCompareProgress)
            return line(Mark::filling(0.9), QStringLiteral("Ich vergleiche …"), {}, cancel);
        // 50 of 200 give 0.25. An empty total counts as finished and gives 1.0, unlike the copying
        // below, where a total of 0 bytes gives 0.
        const double fill = facts.compareLibraryTotal > 0
            ? std::clamp(double(facts.compareLibraryDone) / double(facts.compareLibraryTotal), 0.0, 1.0)
            : 1.0;
        return line(Mark::filling(fill),
                    facts.compareIsFirst ? QStringLiteral("Quorvel richtet sich ein.")
                                         : QStringLiteral("Ich vergleiche …"),
                    compareLine(facts.compareText, facts.remaining), cancel);
    }
    if (facts.phase == Phase::copying) {
        const ProtectionPhaseCounts& counts = facts.phaseCounts;
        QString detail = bytes(counts.bytesDone) + QStringLiteral(" von ") + bytes(counts.bytesTotal);
        if (facts.remaining)
            detail += QStringLiteral(" · noch ") + kelvast::GermanFormat::duration(*facts.remaining);
        // The fill follows bytes while the title counts files, so they may differ: with 90 of 100
        // files done but only 5 of 20 GB copied, the mark stands at 0.25.
        const double fill =
            std::clamp(double(counts.bytesDone) / double(std::max<qint64>(counts.bytesTotal, 1)), 0.0, 1.0);
        return line(Mark::filling(fill),
                    QStringLiteral("Sichere ") + number(counts.done) + QStringLiteral(" von ")
                        + kelvast::GermanFormat::files(counts.total, kelvast::GermanFormat::Case::dative)
                        + QStringLiteral(" · ") + facts.phasePlace,
                    detail, pauseAction(false));
    }
    // 9–15: idle.
    if (facts.interruption) {
        // Missing drives turn the title into what to do about them; otherwise it only says that
        // the run is paused.
        const QString title =
            facts.missingDrives.isEmpty() ? QStringLiteral("Sicherung pausiert.") : missingTitle(facts);
        Line made =
            line(Mark::ofCopies(1), title,
                 number(facts.interruption->doneFiles) + QStringLiteral(" von ")
                     + kelvast::GermanFormat::files(facts.interruption->totalFiles, kelvast::GermanFormat::Case::dative)
                     + QStringLiteral(" sind drüben."));
        // Another backup is asked for when the present one is no second place, or when something
        // is missing and the backup's disk is there but not recognised.
        made.needsBackup = facts.backupNotSecondPlace || (!facts.missingDrives.isEmpty() && backupDiskThere(facts));
        return made;
    }
    if (!facts.hasSecondPlace) {
        // A library on the computer's own disk is lost with the computer,
        // not with an SSD that is plugged in.
        const bool here = facts.libraryFolder && LibraryLocation(*facts.libraryFolder).onThisComputer;
        return line(Mark::ofCopies(1),
                    QStringLiteral("Deine Bibliothek liegt nur auf ") + libraryDrive + QLatin1Char('.'),
                    here ? QStringLiteral("Fällt ") + kelvast::PlatformWords::word(QStringLiteral("dieser Mac"))
                            + QStringLiteral(" aus, ist alles weg.")
                         : QStringLiteral("Fällt die SSD aus, ist alles weg."));
    }
    // A backup that is no second place holds nothing twice: the line says
    // why and asks for another backup.
    if (facts.backupNotSecondPlace && facts.status.verdict == Verdict::notCompared) {
        Line made =
            line(Mark::ofCopies(1), QStringLiteral("Deine Bibliothek liegt nur auf ") + libraryDrive + QLatin1Char('.'),
                 *facts.backupNotSecondPlace);
        made.needsBackup = true;
        return made;
    }
    // A backup that is no second place has already returned above for notCompared. The other three
    // verdicts keep their own title and set needsBackup; only singleCopies also gives the reason
    // in its detail, and for the other two problemLines adds it.
    switch (facts.status.verdict) {
    case Verdict::singleCopies: {
        QStringList detail;
        if (const QString pending = singleCopiesDetail(facts); !pending.isEmpty())
            detail.append(pending);
        if (facts.backupNotSecondPlace)
            detail.append(*facts.backupNotSecondPlace);
        Line made =
            line(Mark::ofCopies(1), fileCount(facts.status.singleFiles, true) + QStringLiteral(" gibt es nur einmal."),
                 detail.join(QLatin1Char(' ')));
        made.needsBackup = facts.backupNotSecondPlace.has_value();
        return made;
    }
    case Verdict::notFullyCompared: {
        Line made =
            line(Mark::ofCopies(1),
                 fileCount(facts.status.uncomparedFiles, true)
                     + (facts.status.uncomparedFiles == 1 ? QStringLiteral(" ist noch nicht verglichen.")
                                                          : QStringLiteral(" sind noch nicht verglichen.")),
                 facts.status.uncomparedFiles == 1 ? QStringLiteral("Bis dahin zählt sie nicht als gesichert.")
                                                   : QStringLiteral("Bis dahin zählen sie nicht als gesichert."));
        made.needsBackup = facts.backupNotSecondPlace.has_value();
        return made;
    }
    case Verdict::safe: {
        // The backup is a place of its own only on a disk of its own.
        const bool backupCounts = facts.backupFolder && !facts.backupNotSecondPlace;
        // Library, backup and OneDrive make 3. If OneDrive is not connected or the backup does not
        // count, the mark stays at the 2 that the verdict vouches for.
        Line made =
            line(Mark::ofCopies(facts.oneDriveConnected && backupCounts ? 3 : 2),
                 QStringLiteral("Alles liegt mindestens zweimal."),
                 facts.lastChecked ? QStringLiteral("Zuletzt geprüft ")
                         + kelvast::GermanFormat::relative(
                                         *facts.lastChecked, facts.now,
                                         kelvast::Calendar::create(facts.zone).value_or(kelvast::Calendar::system()))
                         + QLatin1Char('.')
                                   : QString());
        made.needsBackup = facts.backupNotSecondPlace.has_value();
        return made;
    }
    // Nothing is known about copies yet, so the checks below look for a reason in the backup.
    case Verdict::notCompared:
        break;
    }
    if (backupDiskThere(facts) && !facts.oneDriveConnected) {
        // The disk is there: asking to plug it in would lead nowhere.
        Line made = line(Mark::ofCopies(1), BackupInventory::unrecognizedDiskSentence(*facts.backupFolder),
                         QStringLiteral("Wähl das Backup noch einmal."));
        made.needsBackup = true;
        return made;
    }
    // A connected OneDrive skips this request, as it did the one above, and the line ends at "Noch
    // nicht verglichen." On the computer's own disk the folder is named, because there is no drive
    // to plug in.
    if (facts.backupFolder && !facts.backupAvailable && !facts.oneDriveConnected)
        return line(Mark::ofCopies(1),
                    onOwnDisk(*facts.backupFolder)
                        ? unreachableFolder(QStringLiteral("den Backup-Ordner"), *facts.backupFolder)
                        : QStringLiteral("Steck ") + LibraryLocation(*facts.backupFolder).driveName
                            + QStringLiteral(" an."),
                    QStringLiteral("Dann prüft Quorvel, was zweimal liegt."));
    return line(Mark::ofCopies(1), QStringLiteral("Noch nicht verglichen."));
}

// The order counts: SystemStatusReadings::input shows the first line that is not the Wi-Fi wait,
// so an earlier entry hides the later ones there. The reason against the backup is looked up as a
// substring of the status line's detail, since singleCopies may put other text before it.
QStringList problemLines(const TodayFacts& facts)
{
    QStringList lines;
    if (facts.scanProblem)
        lines.append(*facts.scanProblem);
    // Why the backup is no second place, unless the status line says it.
    if (facts.backupNotSecondPlace && !statusLine(facts).detail.contains(*facts.backupNotSecondPlace))
        lines.append(*facts.backupNotSecondPlace);
    if (facts.backupProblem)
        lines.append(*facts.backupProblem);
    // The sentence needs the drive's name, so nothing is said about another disk while no backup
    // folder is set.
    if (facts.backupOnOtherDisk && facts.backupFolder)
        lines.append(QStringLiteral("Unter „") + LibraryLocation(*facts.backupFolder).driveName
                     + QStringLiteral("“ hängt eine andere Platte als dein Backup. Quorvel schreibt nicht darauf."));
    // The count covers all failed files, but only the first failure's reason is given: with 3
    // failures the line says 3 and quotes one cause.
    if (facts.failedCopies > 0)
        lines.append(fileCount(facts.failedCopies, true)
                     + (facts.failedCopies == 1 ? QStringLiteral(" kam") : QStringLiteral(" kamen"))
                     + QStringLiteral(" nicht aufs Backup: ") + facts.firstCopyFailure);
    if (facts.failedTransfers > 0)
        lines.append(fileCount(facts.failedTransfers, true)
                     + (facts.failedTransfers == 1 ? QStringLiteral(" kam") : QStringLiteral(" kamen"))
                     + QStringLiteral(" nicht durch OneDrive: ") + facts.firstTransferFailure);
    if (facts.oneDriveProblem)
        lines.append(*facts.oneDriveProblem);
    if (facts.cloudWaitsForWiFi)
        lines.append(QStringLiteral("OneDrive wartet auf WLAN."));
    return lines;
}

qint64 excludedAdventures(const QStringList& folders, const kelvast::SyncScope& cloudScope,
                          const kelvast::SyncScope& backupScope)
{
    // An unset folder list means that the scope takes every adventure, while an empty one takes
    // none. An adventure counts once if either scope leaves it out: for A, B and C with A and B in
    // the cloud scope and B and C in the backup scope, the result is 2.
    qint64 excluded = 0;
    for (const QString& folder : folders)
        if ((cloudScope.folders && !cloudScope.folders->contains(folder))
            || (backupScope.folders && !backupScope.folders->contains(folder)))
            ++excluded;
    return excluded;
}

kelvast::TodayAgenda::Input agendaInput(const TodayFacts& facts, const kelvast::Calendar& calendar)
{
    using Verdict = kelvast::CopyStatus::Verdict;
    kelvast::TodayAgenda::Input input;
    // A backup that is no second place is none: comparing it tells nothing.
    input.hasSecondPlace = facts.hasSecondPlace && (!facts.backupNotSecondPlace || facts.oneDriveConnected);
    // notFullyCompared counts as not compared, even though part of the files has been checked.
    input.isCompared = facts.status.verdict == Verdict::singleCopies || facts.status.verdict == Verdict::safe;
    // An interruption is not passed on as a pause while a night run is itself paused; the status
    // line shows the night run then, with its own button to continue.
    input.isPaused = facts.interruption.has_value() && !(facts.night && facts.night->pausedUntil);
    input.isBusy = facts.phase != Protection::Phase::idle;
    // The count is handed on only under the verdict it belongs to; under any other the agenda sees
    // 0.
    input.singleFiles = facts.status.verdict == Verdict::singleCopies ? facts.status.singleFiles : 0;
    // Any missing drive blocks securing, the computer's own disk included, because the unfiltered
    // list is asked.
    input.canSecure = facts.hasPendingTransfers && facts.missingDrives.isEmpty() && !facts.cloudHeld;
    // Only a disk that can be plugged in is named as the one to plug in; a
    // folder of the computer's own disk that cannot be reached offers
    // nothing, nor does a backup disk that is there but not recognised.
    QStringList ownDisk = facts.missingDrives;
    ownDisk.removeAll(LibraryLocation::driveOf(QStringLiteral("/")));
    // The list got shorter only if the own disk was in it, so the comparison tells whether one of
    // its folders is missing.
    input.ownFolderUnreachable = ownDisk.size() < facts.missingDrives.size();
    const QStringList pluggable = pluggableDrives(facts);
    // The agenda takes a single drive, so the first is passed, whereas missingTitle names them
    // all.
    if (!pluggable.isEmpty())
        input.missingDrive = pluggable.first();
    else if (facts.backupFolder && !facts.backupAvailable && !facts.oneDriveConnected && !backupDiskThere(facts)) {
        // Reached when the backup is unavailable although missingDrives left nothing to plug in.
        // Its folder then decides between the own-disk flag and the name of a drive.
        if (onOwnDisk(*facts.backupFolder))
            input.ownFolderUnreachable = true;
        else
            input.missingDrive = LibraryLocation(*facts.backupFolder).driveName;
    }
    // Hidden assignments leave all three counts at their defaults, so they lead to no step. New
    // exports also need an active brand.
    if (facts.showsAssignments) {
        input.overdue = counted(true, facts.assignments, facts.now, calendar).size();
        input.dueThisWeek = counted(false, facts.assignments, facts.now, calendar).size();
        if (facts.hasActiveBrand)
            input.newExports = facts.unplannedExports;
    }
    input.onlyInOneDrive = facts.onlyInOneDrive;
    // The upload time is filled in only when a file with a single copy is left and OneDrive is
    // there to take it.
    if (facts.oneDriveConnected && facts.departure && facts.departure->singleFiles >= 1)
        input.departureUploadSeconds = facts.departure->uploadSeconds();
    input.excludedAdventures = excludedAdventures(facts.tripFolders, facts.cloudScope, facts.backupScope);
    input.oneDriveExpired = facts.oneDriveExpired && !facts.oneDriveConnected;
    return input;
}

QList<kelvast::TodayAgenda::Step> steps(const TodayFacts& facts, const kelvast::Calendar& calendar)
{
    // A library that is still scanning or offline gets no steps at all, not just fewer.
    if (facts.library != LibraryStore::State::ready)
        return {};
    return kelvast::TodayAgenda::steps(agendaInput(facts, calendar));
}

std::optional<QString> stepDetail(const kelvast::TodayAgenda::Step& step, const QList<AssignmentSummary>& assignments,
                                  const QDateTime& now, const kelvast::Calendar& calendar)
{
    using Kind = kelvast::TodayAgenda::Step::Kind;
    if (step.kind() != Kind::overdue && step.kind() != Kind::dueThisWeek)
        return std::nullopt;
    // Goes through the same selection as the counts in agendaInput, so with the same time and
    // calendar the titles belong to the assignments the step counted.
    QList<AssignmentSummary> kept = counted(step.kind() == Kind::overdue, assignments, now, calendar);
    const auto key = [](const AssignmentSummary& assignment) {
        const std::optional<QDateTime> date = dateOf(assignment);
        // An assignment without a date gets the largest key and sorts to the end.
        return date ? date->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    };
    // The stable sort keeps assignments with equal dates in the order they came in, so the three
    // titles shown do not change between calls.
    std::stable_sort(kept.begin(), kept.end(), [&key](const auto& a, const auto& b) { return key(a) < key(b); });
    if (kept.isEmpty())
        return std::nullopt;
    QStringList titles;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, kept.size()); ++i)
        titles.append(kept[i].title);
    QString detail = titles.join(QStringLiteral(" · "));
    // With 3 assignments all titles are shown; with 4 the first three are followed by the
    // ellipsis.
    if (kept.size() > 3)
        detail += QStringLiteral(" · …");
    return detail;
}

QString symbolName(const kelvast::TodayAgenda::Step& step)
{
    using Kind = kelvast::TodayAgenda::Step::Kind;
    // There is no default case, so a compiler that checks enum switches can point out a kind added
    // later; such a kind would get an empty name.
    switch (step.kind()) {
    case Kind::plugIn:
        return QStringLiteral("externaldrive.badge.exclamationmark");
    case Kind::secure:
        return QStringLiteral("externaldrive.badge.checkmark");
    case Kind::excluded:
        return QStringLiteral("minus.circle");
    case Kind::overdue:
    case Kind::dueThisWeek:
        return QStringLiteral("rectangle.3.group");
    case Kind::newExports:
        return QStringLiteral("calendar.badge.clock");
    case Kind::fetchFromOneDrive:
        return QStringLiteral("arrow.down.circle");
    case Kind::resume:
        return QStringLiteral("pause.circle");
    case Kind::setUpBackup:
        return QStringLiteral("externaldrive.badge.plus");
    case Kind::compare:
        return QStringLiteral("arrow.triangle.2.circlepath");
    case Kind::reconnectOneDrive:
        return QStringLiteral("cloud");
    case Kind::departureCheck:
        return QStringLiteral("airplane.departure");
    }
    return {};
}

std::optional<kelvast::TodayAgenda::Step> primaryStep(const QList<kelvast::TodayAgenda::Step>& steps, bool hasCards)
{
    using Kind = kelvast::TodayAgenda::Step::Kind;
    if (hasCards || steps.isEmpty())
        return std::nullopt;
    // Only the first step can be highlighted. If plugging in a drive comes first and securing
    // second, there is no primary step and both stay in the list.
    const Kind first = steps.first().kind();
    if (first == Kind::secure || first == Kind::resume || first == Kind::setUpBackup || first == Kind::compare)
        return steps.first();
    return std::nullopt;
}

QList<kelvast::TodayAgenda::Step> listedSteps(const QList<kelvast::TodayAgenda::Step>& steps, bool hasCards)
{
    // Asks primaryStep with the same arguments, so no step is shown twice and none is lost. Secure
    // and overdue without cards list only overdue; with cards both are listed.
    const std::optional<kelvast::TodayAgenda::Step> primary = primaryStep(steps, hasCards);
    QList<kelvast::TodayAgenda::Step> listed;
    for (const kelvast::TodayAgenda::Step& step : steps)
        if (!primary || !(step == *primary))
            listed.append(step);
    return listed;
}

qint64 uploadsFromLibrary(const std::optional<QList<kelvast::Transfer>>& transfers)
{
    // An unset list counts as 0, the same as a list without uploads. Only transfers that start on
    // the local side are counted.
    if (!transfers)
        return 0;
    return std::count_if(transfers->begin(), transfers->end(),
                         [](const kelvast::Transfer& transfer) { return transfer.from == kelvast::Side::local; });
}

CardSheetState cardSheetState(const TodayCardFacts& facts)
{
    return buildCardSheetState(facts);
}

} // namespace TodayReadings

} // namespace quorvel
