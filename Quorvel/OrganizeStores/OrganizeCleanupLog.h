#pragma once

// The protocols of the cleanups and the undo of the last one. Every cleanup
// that changed something keeps one protocol in "ordnen-protokolle" of the
// support folder, named by the cleanup's date in UTC
// ("2026-03-14T09-26-53Z.json"), so that names sort in time order; the
// newest protocol with a done step is the last cleanup, and the older single
// file "ordnen-aufraeumen.json" counts as the oldest. Protocols are never
// pruned; only the protocol of a cleanup that is undone is removed.
//
// Two cleanups that start within one second would get one name. The run's
// own checkpoints (the same date, the earlier steps repeated first) keep
// replacing its own file; another cleanup whose name is taken gets "…Z_2.json",
// "…Z_3.json", which sort after the plain name, so the newest is still found
// first.
//
// A running cleanup also keeps a journal in "ordnen-journal" of the support
// folder, named by the run's date in UTC to the millisecond
// ("2026-03-14T09-26-53.120Z.jsonl"): one line per done step, a move's
// written before the item moves, so that a run killed between two
// checkpoints leaves a record of every move it made. The journal goes once
// the run's final protocol is saved; a journal found at the next start
// belongs to a run that never ended, and `recoverJournals` turns it into
// that run's protocol, offered for undo like a finished run's. The undo
// keeps one too ("2026-03-14T09-26-53Z.rueckgabe.jsonl", by the protocol's
// date), each step before it is taken back: an undo killed in the middle
// leaves the protocol with only the steps still to undo.
//
// The undo takes the files back on a worker (it moves and fetches from the
// Trash) and answers on the GUI thread with the sentence for the user. The
// same component names the editing programs that must be closed before a
// cleanup may start. One instance, owned by the central model; all calls on
// the GUI thread.

#include "library/OrganizeCleanup.h"
#include "library/OrganizeCleanupExecution.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class OrganizeFollowUp;

class OrganizeCleanupLog : public QObject {
    Q_OBJECT
public:
    /// A protocol found again: its file and the cleanup it records.
    struct Stored {
        QString file;
        kelvast::OrganizeCleanup::Outcome outcome;
        bool operator==(const Stored&) const = default;
    };

    /// Receives the places of a cleanup and answers the folders whose access
    /// must be open during its undo, or nothing to call the undo off.
    using Access = std::function<std::optional<QStringList>(const QStringList& places)>;

    explicit OrganizeCleanupLog(QObject* parent = nullptr);

    /// "ordnen-protokolle" in the support folder.
    static QString folder();
    /// "ordnen-aufraeumen.json" in the support folder: only read, as the
    /// oldest protocol, and removed when its cleanup is undone.
    static QString singleFile();
    /// "2026-03-14T09-26-53Z.json": the date in UTC, whole seconds, every
    /// ":" as "-".
    static QString fileName(const QDateTime& date);

    /// Writes the protocol of the cleanup (again, at each checkpoint of a
    /// run) through the support folder's guarded save; nothing without a done
    /// step. Whether it wrote.
    bool save(const kelvast::OrganizeCleanup::Outcome& outcome);
    /// "ordnen-journal" in the support folder.
    static QString journalFolder();
    /// The journal of the run that started at `date`, in `journalFolder`.
    static QString journalFile(const QDateTime& date);
    /// Makes `journalFolder` when it is missing, private as every folder of
    /// the program's own; a journal that then cannot be opened says why.
    /// Blocking: off the GUI thread.
    static void makeJournalFolder();
    /// Removes the journal of a run that has ended once its final protocol
    /// is safe: when `saved`, or when the run did nothing. A journal that
    /// stays is taken up at the next start. Whether it went.
    static bool closeJournal(const QString& journal, const kelvast::OrganizeCleanup::Outcome& outcome, bool saved);
    /// Takes up the journals of runs that started before `before` and never
    /// ended (the process was killed): on a worker, the records of what
    /// happened are read; on the GUI thread each run's records join its last
    /// checkpoint protocol (or make a protocol of their own), and the journal
    /// goes once that is saved. Answers how many runs became undoable, and
    /// tells `protocolsChanged` when any did.
    QFuture<qint64> recoverJournals(const QDateTime& before = QDateTime::currentDateTimeUtc());

    /// A run told from its journal and saved as its protocol; its journal
    /// stays until `finishRecovered` (the caller records it first).
    struct RecoveredRun {
        kelvast::OrganizeCleanup::Outcome outcome;
        std::optional<QString> library;
        std::optional<qint64> startScore;
        QString journal;
    };
    struct Recovery {
        /// How many runs became undoable (or more complete).
        qint64 undoable = 0;
        /// The runs of journals with a header, saved as protocols.
        QList<RecoveredRun> runs;
    };
    /// `recoverJournals` with the runs it saved. A journal with a header is
    /// told whole from its records and the disk
    /// (`kelvast::OrganizeJournal::recover`); one whose run ended only goes;
    /// one whose library or drive is not there stays for the next start.
    QFuture<Recovery> recoverRuns(const QDateTime& before = QDateTime::currentDateTimeUtc());
    /// Marks the journal of a recovered run as ended and removes it.
    static void finishRecovered(const RecoveredRun& run) { closeJournal(run.journal, run.outcome, true); }

    /// The newest protocol with at least one done step. A damaged protocol is
    /// set aside by the loader, which tells the user, and skipped.
    std::optional<Stored> latest() const;

    /// Takes the cleanup back on a worker, removes its protocol and answers
    /// the sentence for the user. The caller opens the folder access itself.
    QFuture<QString> undo(const kelvast::OrganizeCleanup::Outcome& outcome);
    /// The roots whose access must be open during the undo: the distinct
    /// places, keep places and target places of the done steps, in plain
    /// text order.
    static QStringList places(const kelvast::OrganizeCleanup::Outcome& outcome);
    /// Asks `access` for the places first; nothing when it answers nothing
    /// (files, protocols and callers stay as they were). Otherwise the undo,
    /// and with a library the follow-up along the inverse relocation, so that
    /// the paths carried after the cleanup are carried back.
    QFuture<std::optional<QString>> undo(const kelvast::OrganizeCleanup::Outcome& outcome, const Access& access,
                                         const std::optional<QString>& library, OrganizeFollowUp* followUp);

    /// The standard access: in an ordinary run every place that can be
    /// written, and nothing when one cannot; in a confined run each place
    /// through the folder access's request for a writable folder, nothing
    /// when one is cancelled or refused (`refused` receives the sentence).
    static Access writeAccess(std::function<void(const QString&)> refused = {});
    /// "Zum Aufräumen braucht Quorvel Schreibrecht für „…“. Es legt nur in
    /// den Papierkorb und verschiebt nur auf derselben Platte."
    static QString accessMessage(const QString& place);

    /// The result sentence of an undo.
    static QString sentence(const kelvast::OrganizeCleanup::UndoResult& result);

    /// The editing programs that must be closed before a cleanup may start,
    /// by the names the organize screens show, in their fixed order: those
    /// of which the user has a process running in the process table at
    /// `processes`. Read anew at every call; never fails.
    static QStringList runningMediaEditors(const QString& processes = QStringLiteral("/proc"));

    /// How things go to the Trash during the undo; tests replace it.
    kelvast::OrganizeCleanup::TrashOperation trash;

signals:
    /// A protocol was added outside a run (a recovered journal): the newest
    /// may have changed.
    void protocolsChanged();

private:
    /// Writes "end" into a journal (its run is a protocol).
    static void ended(const QString& journal);
    /// Saves a recovered run over its last checkpoint, or as a protocol of
    /// its own.
    bool saveRecovered(const kelvast::OrganizeCleanup::Outcome& outcome);
    /// Saves the records of a killed run: with the stored checkpoint of the
    /// same run when there is one. Whether that added steps to the protocols;
    /// absent when the protocol could not be saved.
    /// Takes the steps an undo killed in the middle took back out of their
    /// protocol (the protocol goes when nothing is left). Whether a protocol
    /// changed; absent when it could not be saved.
    std::optional<bool> dropTakenBack(const QDateTime& date, const QList<kelvast::OrganizeCleanup::Done>& records);
    std::optional<bool> adopt(const QDateTime& date, const QList<kelvast::OrganizeCleanup::Done>& records);
    /// Removes the protocol of the cleanup: the file of its date that holds
    /// this run, else the newest protocol when it holds exactly it.
    void remove(const kelvast::OrganizeCleanup::Outcome& outcome) const;
    /// The files named after the date: the plain name, then "_2", "_3", …,
    /// as far as they exist.
    QStringList filesOf(const QDateTime& date) const;
    std::optional<kelvast::OrganizeCleanup::Outcome> load(const QString& file) const;

    // Protocols that could not be read in this run: the loader told the user
    // and kept a copy; they are not read (and copied) again.
    mutable QSet<QString> m_unreadable;
};

} // namespace quorvel
