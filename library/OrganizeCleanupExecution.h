#pragma once

// The cleanup's file operations: what a step does on disk once its checks
// have passed, and the undo of a recorded cleanup. The one place where the
// program moves and trashes the user's files, under four rules:
//
// - Nothing is deleted: whatever leaves its place goes to the Trash through
//   the caller's trash operation; our own partial copies are the only files
//   ever removed (never through a link).
// - Nothing is overwritten: every rename is a no-replace rename (files and
//   folders alike; where a disk can only rename by replacing, the step is
//   refused), and a destination that appears meanwhile fails the step.
// - Every copy is verified: the SHA-256 of the source as it is read must
//   equal that of the copy read back from the disk (past the cache), and the
//   copy is flushed to the medium before it gets its name.
// - A name conflict gets a name derived from the content ("name (1a2b3c4d).ext").
//
// Moves are not flushed one by one; the cleanup run syncs each touched file
// system before it records a part as done. The record of every move is
// handed to the caller's recorder before the move, so none is ever moved
// unrecorded; `DoneJournal` keeps those records on disk, so an undo after a
// crash in the middle of a long merge still finds every move.
//
// Every call blocks its thread; run it away from the GUI thread.

#include "core/Json.h"
#include "core/KelvastError.h"
#include "library/OrganizeCleanup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>

namespace kelvast::OrganizeCleanup {

/// The error of a cleanup operation, with its German sentence (the
/// platform's generic file-write error in the other system).
class OperationError : public ErrorBase<OperationError> {
public:
    explicit OperationError(QString message) : m_message(std::move(message)) {}
    /// The sentence of a failed file call: the German errno text, with the
    /// cleanup's own words for a disk that cannot rename without replacing,
    /// a move to another disk and a taken name.
    static OperationError fromErrno(int code);
    QString message() const override { return m_message; }

private:
    QString m_message;
};

/// Receives the path of an item, moves it to the Trash and returns the path
/// it has there. Throws a KelvastError with the German sentence when it
/// could not.
using TrashOperation = std::function<QString(const QString& path)>;

/// The desktop's Trash (platform/Trash); throws OperationError. A disk on
/// which this user can have no Trash says "Auf diesem Datenträger gibt es
/// keinen Papierkorb. Das Objekt bleibt, wo es ist."
TrashOperation systemTrash();

/// The hidden partial copy beside `destination`: "." + its name + ".morvane-teil".
QString partialName(const QString& destination);

/// The sibling of `path` named base name + " (" + the first 8 characters of
/// `token` + ")" + "." + extension (only when the extension is not empty).
QString conflictName(const QString& path, const QString& token);

/// Gives a file or folder a second spelling of its own name in the same
/// folder (letter case or composition), or moves it to a free name.
/// Where both names lead to one file and differ only in case or
/// composition, the rename goes through a hidden temporary name and is
/// confirmed by reading the folder; two really different names of one file
/// (hard links) are refused with "Am Ziel liegt schon etwas.". Throws
/// OperationError.
void renameInPlace(const QString& from, const QString& to);

/// What a merge or a move did. An operation that stops with an error keeps
/// what it did before on disk, and its records are kept here too, so that
/// the run can record them as done and an undo can take them back.
struct MoveResult {
    QList<Done> done;
    /// The first three failure lines joined by ", "; absent without one.
    std::optional<QString> problem;
    /// The sentence of the error that ended the operation; absent when it ran to its end.
    std::optional<QString> error;
};

/// Receives the record of each file a move step moves right before it
/// moves (a record of a move that then fails or never happens is told
/// apart by `DoneJournal::read`), and of each twin it trashes right after.
/// May throw: the step then ends with that error before touching anything
/// more.
using DoneRecorder = std::function<void(const Done& done)>;

/// Receives the exact source and destination of a change that an action
/// makes file by file (each file of a copy, the copy of a transfer), right
/// before the change; an empty destination: the source is about to go to
/// the Trash (the source of a transfer, a merge's twin). May throw: the
/// change is then not made.
using StepRecorder = std::function<void(const QString& from, const QString& to)>;

/// Where a cleanup run tells what it is about to do and what it did, so that
/// a journal of it lets a run killed at any moment be told from the disk.
/// Every member may be absent; all absent is a run without a journal.
struct JournalSink {
    /// A list of actions about to be carried out, before the first of them.
    std::function<void(const QList<Action>& actions)> list;
    /// The action at `index` of the last list passed its tests and is about
    /// to make its first change.
    std::function<void(qint64 index)> begin;
    /// A change of the begun action, file by file (see StepRecorder).
    StepRecorder step;
    /// Each done entry (a move's before the item moves, as `DoneRecorder`).
    DoneRecorder done;
    /// Each skipped entry, as it is appended.
    std::function<void(const Skipped& skipped)> skipped;

    JournalSink() = default;
    /// A sink that takes only the done entries.
    template <typename Record>
    requires std::is_invocable_v<const Record&, const Done&> JournalSink(Record record) : done(std::move(record)) {}
    explicit operator bool() const { return list || begin || step || done || skipped; }
};

/// A move step: a rename of the same file (`renameInPlace`), a merge of a
/// folder into an existing one (`mergeMove`, when the action merges), or a
/// no-replace move to the target, its folders created. A plain move gives
/// one record (original and new path). Each record also goes to `record`.
MoveResult move(const Action& action, const TrashOperation& trash, const DoneRecorder& record = {},
                const StepRecorder& step = {});

/// Moves the regular files below `source` into the existing folder
/// `destination`, keeping their relative paths. Each record also goes to
/// `record`, before the next file is moved; a twin that goes to the Trash
/// is told to `step` first.
MoveResult mergeMove(const QString& source, const QString& destination, const Action& action,
                     const TrashOperation& trash, const DoneRecorder& record = {}, const StepRecorder& step = {});

/// The records of a running cleanup on disk, one JSON line per record
/// (`Done::toJson`), so that an undo after a crash can take back every move
/// that happened. Each record is written to the file the moment it arrives
/// (a killed process loses none) and flushed to the medium once `batch`
/// records have arrived since the last flush, and when the journal closes.
class DoneJournal {
public:
    /// Opens `path` for appending, creating it (never through a link).
    /// Throws OperationError.
    explicit DoneJournal(const QString& path, int batch = 64);
    ~DoneJournal();
    DoneJournal(const DoneJournal&) = delete;
    DoneJournal& operator=(const DoneJournal&) = delete;

    /// Writes one record; throws OperationError when it could not.
    void append(const Done& done);
    /// Puts what was written on the medium; throws OperationError.
    void flush();
    /// `append` as a recorder for `move` and `mergeMove`.
    DoneRecorder recorder();
    /// Writes one record of any other form (one line, one `write`); with
    /// `sync` it is on the medium before this returns. Throws OperationError.
    void appendRecord(const Json& record, bool sync = false);
    /// Also flush once this much time has passed since the last flush (the
    /// check is made at each record); zero: by count only.
    void setFlushInterval(std::chrono::milliseconds interval) { m_interval = interval; }
    /// How many times the journal went to the medium.
    qint64 flushes() const { return m_flushes; }

    /// The records of the journal at `path`, in order. A last line cut
    /// short by a crash is left out; so is any line that cannot be read,
    /// and the record of a move that did not happen (nothing at its new
    /// place, or the item still at its old one).
    static QList<Done> read(const QString& path);
    /// Every record of the journal at `path` that can be read, in order,
    /// whether its step happened or not.
    static QList<Done> records(const QString& path);
    /// Every line of the journal at `path` that is a JSON object, in order;
    /// a cut or damaged line is left out.
    static QList<Json> lines(const QString& path);
    /// The done entry a line holds: a bare `Done`, or a record of the form
    /// {"record": "done", "done": …}; absent for any other line.
    static std::optional<Done> doneOf(const Json& line);

private:
    void written();

    int m_fd = -1;
    int m_batch = 64;
    int m_unflushed = 0;
    qint64 m_flushes = 0;
    std::chrono::milliseconds m_interval{0};
    std::chrono::steady_clock::time_point m_lastFlush = std::chrono::steady_clock::now();
};

/// Why the file `destination` (below `root`) must not be written for the
/// source file `source`; absent when it may.
std::optional<QString> mergeTargetProblem(const QString& destination, const QString& root, const QString& source);

struct CopyResult {
    /// The destination folder.
    QString destination;
    /// The files written, relative to `destination`.
    QStringList copied;
    /// Their sources, relative to the source folder, in the same order.
    QStringList sources;
    std::optional<QString> problem;
    /// As in MoveResult: the files copied before the error are listed.
    std::optional<QString> error;
};

/// A copy step: the camera originals of the source folder, verified, into
/// the destination folder on another drive.
/// Each file is told to `step` (source, final name) before its partial is
/// written.
CopyResult copyOriginals(const Action& action, const StepRecorder& step = {});

struct TransferResult {
    /// The verified copy.
    QString copy;
    /// Where the source went in the Trash.
    QString trashed;
};

/// A transfer step: a file or folder copied to another drive, verified and
/// made durable whole, moved into place without replacing, then the source
/// to the Trash. Throws OperationError or the trash operation's error (the
/// copy then stays).
/// `step` hears of the copy (source, destination) before its partial is
/// made, and of the source (source, "") before it goes to the Trash.
TransferResult transferItem(const Action& action, const TrashOperation& trash, const StepRecorder& step = {});

/// Removes the partial copy (file or folder, never through a link; a
/// failure to remove is ignored) and returns the error with `text`.
OperationError abandonPartial(const QString& text, const QString& partial);

/// Undoes a recorded note; answers the German sentence when it could not.
using NoteUndo = std::function<std::optional<QString>(const Done& note)>;

struct UndoResult {
    qint64 restored = 0;
    QStringList failed;
};

/// Takes a recorded cleanup back, last step first. Never throws; what it
/// cannot take back is listed in `failed` ("<path>: <reason>"). Notes are
/// undone by `noteUndo`; without one they are listed as failed. The copy of
/// a transfer goes to the Trash only while it still equals the restored
/// source; an edited copy stays on the drive, and `failed` says so. The
/// folders a move made on its way are removed once it is taken back, each
/// only while empty. `record` receives each step right before it is taken
/// back (an undo killed in the middle leaves a record of how far it came);
/// a step whose record cannot be written stays as it is and is listed in
/// `failed`.
UndoResult undo(const Outcome& outcome, const TrashOperation& trash, const NoteUndo& noteUndo = {},
                const DoneRecorder& record = {});

/// Whether the step of `done` is taken back: the item lies at its old
/// place again and no longer at its new one (for moves, trash and
/// transfers; other steps are never known to be back).
bool isTakenBack(const Done& done);

/// Sends the copies of a recorded copy step to the Trash whose sources
/// still lie at their place with the same content; returns how many.
qint64 undoCopy(const Done& done, const TrashOperation& trash);

} // namespace kelvast::OrganizeCleanup
