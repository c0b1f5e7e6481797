// The status tool: a few German lines on the library, its copies, the
// protection's work, the backup disk, OneDrive and the mounted cards, built
// from what the stores hold in memory.

#include "Quorvel/AutomationService/AutomationService.h"

#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "core/GermanFormat.h"

#include <algorithm>

namespace quorvel {

namespace detail_AutomationServiceStatus {

/// "eine Datei" (at a sentence's start "Eine Datei") for one, else the
/// grouped number and "Dateien".
QString files(qint64 count, bool sentenceStart)
{
    // The sentence start matters only for exactly one file, where the article's capital differs.
    // Zero and every other count take the grouped number and the plural, which read the same
    // anywhere in a sentence.
    if (count == 1)
        return sentenceStart ? QStringLiteral("Eine Datei") : QStringLiteral("eine Datei");
    return kelvast::GermanFormat::number(count) + QStringLiteral(" Dateien");
}

// Words the library for the status. Without a chosen folder or with an offline library the answer
// explains why; a library being scanned or ready gets its file and trip counts.
QString libraryLine(LibraryStore& library)
{
    const std::optional<QString> folder = library.folder();
    const std::optional<LibraryLocation> location =
        folder ? std::optional<LibraryLocation>(LibraryLocation(*folder)) : std::nullopt;
    // The label stands in two places: as the disk's name in the offline sentence and in front of
    // the counts. Without a folder the plain word „Bibliothek“ keeps both sentences whole.
    const QString label = location ? location->driveName : QStringLiteral("Bibliothek");
    // A folder on this computer's own disk has no drive name to start the
    // offline sentence with: it names the disk it waits for.
    const QString absent = location && location->onThisComputer ? QStringLiteral("Die SSD") : label;
    switch (library.state()) {
    case LibraryStore::State::notChosen:
        return QStringLiteral("Noch keine Bibliothek gewählt.");
    case LibraryStore::State::offline:
        // The order of these checks matters. A folder Quorvel may not read comes first, then a
        // disk that is present but not recognised, and only what is left is reported as not
        // plugged in.
        if (library.needsAccess())
            return QStringLiteral(
                "Quorvel darf die Bibliothek noch nicht lesen. Erlaub den Ordner in Quorvel auf „Heute“.");
        // A disk that is there is never called unplugged.
        if (library.diskUnrecognized() && folder)
            return LibraryStore::unrecognizedDiskSentence(*folder) + QStringLiteral(" Zu sehen ist der letzte Stand.");
        return absent + QStringLiteral(" ist nicht angesteckt. Zu sehen ist der letzte Stand.");
    // A running scan shares the line with a finished one, so the counts below are those the store
    // holds at this moment and may still change.
    case LibraryStore::State::scanning:
    case LibraryStore::State::ready:
        break;
    }
    // Only exactly one trip takes the singular, zero takes the plural. One file in one trip gives
    // „eine Datei in einem Abenteuer.“, no files and no trips end in „in 0 Abenteuern.“.
    const qsizetype trips = library.trips().size();
    return QStringLiteral("Bibliothek ") + label + QStringLiteral(": ") + files(library.files().size(), false)
        + (trips == 1 ? QStringLiteral(" in einem Abenteuer.")
                      : QStringLiteral(" in ") + QString::number(trips) + QStringLiteral(" Abenteuern."));
}

} // namespace detail_AutomationServiceStatus

using namespace detail_AutomationServiceStatus;

// Turns the copy status into zero, one or two lines. The verdict is looked at first: not compared
// and safe each answer with one fixed sentence and never read the counts.
QStringList AutomationService::copyCountLines(const kelvast::CopyStatus& status)
{
    using detail_AutomationServiceStatus::files;
    QStringList lines;
    using Verdict = kelvast::CopyStatus::Verdict;
    switch (status.verdict) {
    case Verdict::notCompared:
        lines.append(QStringLiteral("Noch nicht verglichen, wie oft jede Datei gesichert ist."));
        return lines;
    case Verdict::safe:
        lines.append(QStringLiteral("Alles liegt mindestens zweimal geprüft."));
        return lines;
    case Verdict::singleCopies:
    case Verdict::notFullyCompared:
        break;
    }
    // Both counts may be reported side by side, and a count of zero leaves its line out. With
    // singleFiles 1 and uncomparedFiles 3 the result is „Eine Datei gibt es nur einmal.“ followed
    // by a plural sentence about 3 files.
    if (status.singleFiles > 0)
        lines.append(files(status.singleFiles, true) + QStringLiteral(" gibt es nur einmal."));
    if (status.uncomparedFiles > 0)
        lines.append(files(status.uncomparedFiles, true)
                     + (status.uncomparedFiles == 1
                            ? QStringLiteral(" ist noch nicht verglichen und zählt nicht als gesichert.")
                            : QStringLiteral(" sind noch nicht verglichen und zählen nicht als gesichert.")));
    return lines;
}

namespace detail_AutomationServiceStatus {

// Words the step the protection is busy with, or gives nullopt when idle so that status() adds no
// line. Listing names only the place, while hashing and copying also show how far they are.
std::optional<QString> phaseLine(const Protection& protection)
{
    const QString done = QString::number(protection.phaseDone());
    const QString total = QString::number(protection.phaseTotal());
    switch (protection.phase()) {
    case Protection::Phase::hashing:
        return QStringLiteral("Läuft: vergleiche ") + protection.phasePlace() + QStringLiteral(", ") + done
            + QStringLiteral(" von ") + total + QLatin1Char('.');
    case Protection::Phase::listing:
        return QStringLiteral("Läuft: lese ") + protection.phasePlace() + QLatin1Char('.');
    case Protection::Phase::copying:
        return QStringLiteral("Läuft: sichere nach ") + protection.phasePlace() + QStringLiteral(", ") + done
            + QStringLiteral(" von ") + total + QLatin1Char('.');
    case Protection::Phase::idle:
        break;
    }
    return std::nullopt;
}

} // namespace detail_AutomationServiceStatus

using namespace detail_AutomationServiceStatus;

// Collects the lines in a fixed order and joins them with line breaks. The library, backup and
// OneDrive lines are there each time; copies, pending files, the running step and cards appear
// only when there is something to tell.
QString AutomationService::status(AutomationModel& model)
{
    LibraryStore& library = model.library();
    Protection& protection = model.protection();
    kelvast::OneDriveService& oneDrive = model.oneDrive();

    QStringList lines;
    lines.append(libraryLine(library));
    lines.append(copyCountLines(protection.status()));

    // The backup's availability is asked once (it may record the backup
    // volume's identity) and serves both the pending count and the backup
    // line, so the two never disagree about the disk.
    const bool backupAvailable = protection.isBackupAvailable();
    const Protection::PendingCount pending = protection.pendingCount(backupAvailable);
    if (pending.files > 0) {
        lines.append(QStringLiteral("„Jetzt sichern“ würde ") + files(pending.files, false)
                     + QStringLiteral(" kopieren (") + kelvast::GermanFormat::bytes(pending.bytes)
                     + QStringLiteral(")."));
    }
    if (const std::optional<QString> phase = phaseLine(protection))
        lines.append(*phase);

    // The order ranks the reasons: a refusal as second place is shown even when the disk is
    // available, then an unrecognised disk, then a plain absence. An available backup without a
    // refusal shows just its drive name.
    QString backup = QStringLiteral("Backup: ");
    if (const std::optional<QString> folder = protection.backupFolder()) {
        backup += LibraryLocation(*folder).driveName;
        if (const std::optional<QString>& refusal = protection.backupNotSecondPlace())
            backup += QStringLiteral(". ") + *refusal;
        else if (!backupAvailable && protection.backupDiskUnrecognized())
            backup += QStringLiteral(". ") + BackupInventory::unrecognizedDiskSentence(*folder);
        else if (!backupAvailable)
            backup += QStringLiteral(", nicht angesteckt");
    } else {
        backup += QStringLiteral("keins eingerichtet");
    }
    lines.append(backup);

    // Any state but connected reads as not connected. The folder shown is the chosen one, or the
    // default as long as none has been chosen.
    if (oneDrive.state() == kelvast::OneDriveService::State::connected)
        lines.append(QStringLiteral("OneDrive: verbunden, Ordner „")
                     + oneDrive.chosenFolder().value_or(oneDrive.defaultFolder()) + QStringLiteral("“"));
    else
        lines.append(QStringLiteral("OneDrive: nicht verbunden"));

    for (const QString& name : model.cardNames())
        lines.append(QStringLiteral("Karte angesteckt: ") + name + QLatin1Char('.'));
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvel
