#pragma once

// The journal of a running cleanup: what a run, a merge or a sweep is about
// to do and what it did, written as it happens, so that after a crash, a
// kill or a power cut the run can be told from its journal and the disk and
// recorded as the protocol it would have left.
//
// One JSON object per line, each line one `write`, never rewritten
// (`OrganizeCleanup::DoneJournal`):
//   {"record":"header", "date", "caller", "library", "protected", "volumes", "startScore"}
//   {"record":"list", "first": n, "actions": [...]}   before a list starts; synced
//   {"record":"begin", "index": i}                     before the action's first change
//   {"record":"step", "index": i, "from", "to"}        before each file of a copy or transfer,
//                                                       a transfer's source or a twin to the Trash ("to" empty); synced
//   {"record":"done", "index": i, "done": {...}}       a move's before the item moves
//   {"record":"moved", "index": i, "from", "to", "created"}  the same for a move of the listed
//                                                       action itself (a move needs no "begin")
//   {"record":"skipped", "index": i, "skipped": {...}}
//   {"record":"end"}                                    once the final protocol is saved; synced
// Indexes count over all lists of the journal. The journal goes to the
// medium after every list and step, at least every 100 records or once a
// second, and before "end"; a killed process loses no record, a power cut those after
// the last flush, and recovery needs none of those.
//
// Blocking; the writer is used on the run's worker thread.

#include "library/OrganizeCleanup.h"
#include "library/OrganizeCleanupExecution.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvast::OrganizeJournal {

/// Who ran the cleanup.
enum class Caller { run, merge, sweep };
QString toString(Caller caller);

/// The first record: enough to tell whether the run's places are there.
struct Header {
    /// The outcome's date: names the run's protocol.
    QDateTime date;
    Caller caller = Caller::run;
    std::optional<QString> library;
    QStringList protectedPaths;
    /// The roots that were mounted volumes when the run was planned.
    QStringList volumes;
    /// The score of the last check before the run, when known.
    std::optional<qint64> startScore;

    bool operator==(const Header&) const = default;
};

/// Writes the journal at `path` (created, never through a link, 0600).
class Writer {
public:
    /// Writes the header and puts it on the medium. Throws
    /// OrganizeCleanup::OperationError.
    Writer(const QString& path, const Header& header);

    /// The sink for the engines; it lives as long as the writer.
    OrganizeCleanup::JournalSink sink();
    /// "end", on the medium before and after it. Throws OperationError.
    void end();
    /// How many records are written (the header counts).
    qint64 records() const { return m_records; }
    qint64 flushes() const { return m_journal.flushes(); }

private:
    void write(const Json& record, bool sync = false);

    OrganizeCleanup::DoneJournal m_journal;
    /// The actions of the current list (a move's records name it by index).
    QList<OrganizeCleanup::Action> m_list;
    qint64 m_first = 0;
    qint64 m_listed = 0;
    qint64 m_current = -1;
    qint64 m_records = 0;
};

/// Writes "end" into the existing journal at `path` (its run is a
/// protocol); does nothing when there is none or it cannot be written.
void markEnded(const QString& path);

/// A change of an action, file by file.
struct Step {
    qint64 index = 0;
    QString from;
    /// Empty: `from` was about to go to the Trash.
    QString to;
};

/// What a journal holds, as far as it can be read.
struct Contents {
    std::optional<Header> header;
    /// Every listed action, by its index.
    QList<OrganizeCleanup::Action> actions;
    /// The index of each begun action, in order.
    QList<qint64> begun;
    QList<Step> steps;
    QList<std::pair<qint64, OrganizeCleanup::Done>> done;
    QList<std::pair<qint64, OrganizeCleanup::Skipped>> skipped;
    bool ended = false;
};

/// Reads the journal at `path`; a cut last line and unreadable lines are
/// left out.
Contents read(const QString& path);

/// Finds where the item that lay at `original` lies in its disk's Trash,
/// put there not before `since`; absent when it is not there.
using TrashFinder = std::function<std::optional<QString>(const QString& original, const QDateTime& since)>;

/// The run a journal tells, completed from the disk.
struct Recovered {
    OrganizeCleanup::Outcome outcome;
    /// The partial copies named in the journal that were removed.
    QStringList partialsRemoved;
};

/// "Quorvel wurde beendet, bevor das klar war. Es ist nichts daran geändert."
QString untoldReason();
/// "Quorvel wurde vorher beendet; das ist nicht mehr gelaufen."
QString notRunReason();
/// "Quorvel wurde beendet, bevor das Original in den Papierkorb kam. Die geprüfte Kopie bleibt."
QString transferCopyStaysReason();

/// Completes the run of `contents`: each action with a result keeps it;
/// every listed or begun action without one is told from the disk (moves
/// and merge steps by where their items are, trash steps by the Trash,
/// copies by the SHA-256 of their finished files, whose partials named in
/// the journal go). Anything that cannot be told is skipped. Never removes
/// anything but the partials the journal names. Blocking.
Recovered recover(const Contents& contents, const TrashFinder& findInTrash);

/// Whether the places of `contents` are there (library and each action's
/// roots; a root on one of the header's volumes must still be mounted).
bool placesPresent(const Contents& contents);

} // namespace kelvast::OrganizeJournal
