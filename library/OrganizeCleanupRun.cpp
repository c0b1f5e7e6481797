/*
 * Carries out cleanup actions in list order and collects what was done and what was skipped in one
 * outcome. `run` passes an action through the protection rule, `check` and the journal's begin
 * before it hands the work to the function for its kind. A refusal, or an exception from the step
 * itself, becomes a skipped entry and the loop goes on with the next action. `check` resolves the
 * place once and gives that result to the tests that compare against it. At the end `syncTouched`
 * reads the done entries to learn which file systems need flushing, so a step missing there is not
 * flushed on its own account.
 */
#include "library/OrganizeCleanupRun.h"

#include "files/Posix.h"
#include "library/OrganizeCleanupChecks.h"
#include "library/OrganizeCleanupFiles.h"
#include "library/OrganizeCloudOnly.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace kelvast::OrganizeCleanup {

namespace detail_OrganizeCleanupRun {

// Gives the prefix for "lies below" tests. Without the slash, "/media/ab" would count as lying
// below "/media/a".
QString withSlash(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString folderOf(const QString& path)
{
    const QString clean = standardized(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    // A last slash at position 0, or none, means the parent is the root: "/a" gives "/", while
    // "/a/b" gives "/a".
    return slash <= 0 ? QStringLiteral("/") : clean.first(slash);
}

QString errorText(const std::exception& error)
{
    // Only a KelvastError brings a sentence made for the user. Any other exception is reported
    // with the general text for EIO, so its own `what()` text does not reach the outcome.
    if (const auto* known = dynamic_cast<const KelvastError*>(&error))
        return known->message();
    return posix::germanText(EIO);
}

// Fills only the fields every record shares. The caller adds what its kind needs for an undo: the
// copied files and sources, the transferred copy, or the created folders.
Done doneRecord(const Action& action, const QString& original, const QString& now)
{
    Done done;
    done.action = action;
    done.original = original;
    done.now = now;
    return done;
}

// Hands the record of a step that has happened to the recorder. The step
// stays done when its record cannot be written: the outcome still names it,
// and the next move's record, which must be written first, stops the moves.
void recordAfter(const DoneRecorder& record, const Done& done)
{
    if (!record)
        return;
    try {
        record(done);
    } catch (const std::exception&) {
    }
}

// Puts every file system that holds a place of the records on its medium,
// each once. A file system that cannot be flushed keeps what it has; the
// records stay true either way, and an undo finds what the disk kept.
void syncTouched(const QList<Done>& done)
{
    // Both ends of a step are collected, because a move can change one folder on one file system
    // and another folder elsewhere.
    QSet<QString> folders;
    for (const Done& entry : done) {
        folders.insert(folderOf(entry.original));
        folders.insert(folderOf(entry.now));
        // For a copy, `now` is the destination folder itself. If that folder is a mount root, its
        // parent lies on another file system, so the parent alone would miss the drive that
        // received the files.
        if (entry.action.kind == Action::Kind::copy)
            folders.insert(standardized(entry.now));
        // A transfer has its source in the trash and its copy at the target, so `now` does not
        // lead to the file system of the copy.
        if (entry.copy)
            folders.insert(folderOf(*entry.copy));
    }
    QHash<quint64, QString> byVolume;
    // One folder per file system is enough, since `syncfs` flushes the whole file system behind
    // the descriptor. A folder whose identity cannot be read is left out.
    for (const QString& folder : std::as_const(folders))
        if (const std::optional<quint64> volume = volumeIdentity(folder); volume && !byVolume.contains(*volume))
            byVolume.insert(*volume, folder);
    for (const QString& folder : std::as_const(byVolume)) {
        const int fd = posix::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            continue;
        posix::syncfs(fd);
        posix::close(fd);
    }
}

} // namespace detail_OrganizeCleanupRun

// Compares standardized path text only. With the volume "/media/x", the path "/media/x/Fotos" is
// missing when "/media/x" is no mount root, while "/media/xy" does not match at all. A path below
// none of the volumes gives false.
bool onMissingVolume(const QString& path, const QStringList& volumes)
{
    using namespace detail_OrganizeCleanupRun;
    if (volumes.isEmpty())
        return false;
    const QString clean = standardized(path);
    for (const QString& volume : volumes) {
        const QString root = standardized(volume);
        if ((clean == root || clean.startsWith(withSlash(root))) && !isMountRoot(root))
            return true;
    }
    return false;
}

std::optional<QString> check(const Action& action, const QStringList& volumes)
{
    using namespace detail_OrganizeCleanupRun;
    const QString placeMissing = QStringLiteral("Der Ort ist nicht da.");
    const std::optional<QString> root = existingResolved(action.place);
    // The volume test takes the place as the action names it, not the resolved root, because it is
    // matched against the volume roots as text.
    if (!root || !isFolder(*root) || onMissingVolume(action.place, volumes))
        return placeMissing;
    // An unplugged drive can leave its mount folder behind. A copy would then land on the disk
    // that holds this folder, and a duplicate would be judged against a twin that is out of reach.
    for (const std::optional<QString>& other : {action.targetPlace, action.keepPlace})
        if (other && onMissingVolume(*other, volumes))
            return QStringLiteral("Das Laufwerk ist nicht da.");
    const QString outside = QStringLiteral("Pfad zeigt aus dem Ort heraus.");
    // Must come before the path is joined to the place, so that the lookups below start from a
    // path that stays inside it. Notes pass this test too.
    if (!isSafeRelativePath(action.path))
        return outside;
    // A note leaves here because its file must not exist yet; the test for a present item below
    // would refuse every note that can be written.
    if (action.kind == Action::Kind::note)
        return OrganizeCloudOnly::checkNote(action, *root);

    const QString item = appended(action.place, action.path);
    const std::optional<Attributes> attributes = ownAttributes(item);
    if (!attributes)
        return QStringLiteral("Ist nicht mehr da.");
    if (attributes->isLink)
        return QStringLiteral("Ist eine Verknüpfung.");
    // The item's own attributes say it is no link.
    const std::optional<QString> resolved = existingResolvedBelow(action.place, *root, action.path, true);
    // The slash makes the item lie strictly below the root: the place itself is refused, and so is
    // a neighbour such as "/a/Fotos2" for the root "/a/Fotos".
    if (!resolved || !resolved->startsWith(withSlash(*root)))
        return outside;

    switch (action.kind) {
    case Action::Kind::trashDuplicate:
        return checkDuplicate(action, item, *root);
    case Action::Kind::move:
        return checkMove(action, item, *root);
    case Action::Kind::copy:
        return checkCopy(action, item);
    case Action::Kind::transfer:
        return checkTransfer(action, item);
    case Action::Kind::trash:
        return checkTrash(action, item);
    // Answered above already; the case only completes the switch.
    case Action::Kind::note:
        break;
    }
    return std::nullopt;
}

Outcome run(const QList<Action>& actions, const QStringList& protectedPaths, const std::optional<QString>& library,
            bool reorganizes, const TrashOperation& trash, const RunProgress& progress, const QStringList& volumes,
            const JournalSink& journal)
{
    using namespace detail_OrganizeCleanupRun;
    const QString failed = QStringLiteral("Ging nicht: ");
    const DoneRecorder& record = journal.done;
    Outcome outcome;
    outcome.date = QDateTime::currentDateTimeUtc();
    // Skipped entries go to the journal as they are met; one that cannot be
    // written is still in the outcome (the disk tells it at a recovery).
    qsizetype toldSkipped = 0;
    // One action can add two entries, a problem and an error, so the position is remembered
    // instead of telling just the last one. With 3 entries and 1 told, the next call tells the
    // entries at 1 and 2. An entry whose write fails still counts as told.
    const auto tellSkipped = [&] {
        for (; toldSkipped < outcome.skipped.size(); ++toldSkipped)
            if (journal.skipped) {
                try {
                    journal.skipped(outcome.skipped.at(toldSkipped));
                } catch (const std::exception&) {
                }
            }
    };
    if (journal.list && !actions.isEmpty()) {
        try {
            journal.list(actions);
        } catch (const std::exception& e) {
            // Without its list in the journal nothing of it is begun.
            for (const Action& action : actions)
                outcome.skipped.append(Skipped{action, failed + errorText(e)});
            // Nothing has changed on disk, so there is nothing to flush. These entries are not
            // offered to the journal, which has just refused the list.
            return outcome;
        }
    }
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Action& action = actions.at(i);
        if (progress)
            progress(qint64(i));
        if (action.kind != Action::Kind::trash && isProtected(action, protectedPaths, library, reorganizes)) {
            outcome.skipped.append(Skipped{action, QStringLiteral("Gehört zur Bibliothek oder zum Backup.")});
            tellSkipped();
            continue;
        }
        // Tested here and not for the whole list up front, because an earlier action can change
        // what a later one finds, for instance by moving away the folder that holds its item.
        if (const std::optional<QString> reason = check(action, volumes)) {
            outcome.skipped.append(Skipped{action, *reason});
            tellSkipped();
            continue;
        }
        const QString source = appended(action.place, action.path);
        if (journal.begin) {
            try {
                // The number is the position in the list given to `journal.list`, counting skipped
                // actions as well; only so can the two be matched.
                journal.begin(qint64(i));
            } catch (const std::exception& e) {
                outcome.skipped.append(Skipped{action, failed + errorText(e)});
                tellSkipped();
                continue;
            }
        }
        try {
            switch (action.kind) {
            // `move` receives the recorder itself, since its record has to precede the change;
            // calling `recordAfter` here would record the move twice. Its result can carry done
            // entries together with a problem or an error, so one action may appear in both lists.
            case Action::Kind::move: {
                // A merge that stops with an error keeps the records of the
                // files it moved: they are done, and an undo takes them back.
                const MoveResult moved = move(action, trash, record, journal.step);
                outcome.done.append(moved.done);
                if (moved.problem)
                    outcome.skipped.append(Skipped{action, *moved.problem});
                if (moved.error)
                    outcome.skipped.append(Skipped{action, failed + *moved.error});
                break;
            }
            case Action::Kind::copy: {
                const CopyResult copied = copyOriginals(action, journal.step);
                if (copied.problem)
                    outcome.skipped.append(Skipped{action, *copied.problem});
                if (copied.error)
                    outcome.skipped.append(Skipped{action, failed + *copied.error});
                // After an error, the files copied before it are recorded
                // so that an undo finds them.
                if (!copied.error || !copied.copied.isEmpty()) {
                    // If 3 of 5 files were copied before an error, the action is listed as skipped
                    // and also as done with `files` 3. An error before the first file leaves only
                    // the skipped entry.
                    Done done = doneRecord(action, source, copied.destination);
                    done.files = qint64(copied.copied.size());
                    done.copied = copied.copied;
                    done.sources = copied.sources;
                    recordAfter(record, done);
                    outcome.done.append(std::move(done));
                }
                break;
            }
            case Action::Kind::transfer: {
                const TransferResult transferred = transferItem(action, trash, journal.step);
                // The record needs both ends: `now` is where the source went in the trash, `copy`
                // is the new item at the target.
                Done done = doneRecord(action, source, transferred.trashed);
                done.copy = transferred.copy;
                recordAfter(record, done);
                outcome.done.append(std::move(done));
                break;
            }
            case Action::Kind::note: {
                const QStringList created = OrganizeCloudOnly::writeNote(action);
                // Nothing moves, so both paths name the note file. The folders made for it are
                // kept because `undoNote` removes no others.
                Done done = doneRecord(action, source, source);
                done.created = created;
                recordAfter(record, done);
                outcome.done.append(std::move(done));
                break;
            }
            case Action::Kind::trash:
            case Action::Kind::trashDuplicate: {
                // The trash operation returns the item's new path, which the record needs as
                // `now`. If it throws, no record is made.
                Done done = doneRecord(action, source, trash(source));
                recordAfter(record, done);
                outcome.done.append(std::move(done));
                break;
            }
            }
        } catch (const std::exception& e) {
            outcome.skipped.append(Skipped{action, failed + errorText(e)});
        }
        // Reached after success and after an exception, so entries added by the switch or by the
        // handler are told before the next action starts.
        tellSkipped();
    }
    syncTouched(outcome.done);
    return outcome;
}

} // namespace kelvast::OrganizeCleanup
