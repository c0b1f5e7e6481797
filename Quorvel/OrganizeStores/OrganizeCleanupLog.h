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
// The undo takes the files back on a worker (it moves and fetches from the
// Trash) and answers on the GUI thread with the sentence for the user. The
// same component names the editing programs that must be closed before a
// cleanup may start. One instance, owned by the central model; all calls on
// the GUI thread.

#include "library/OrganizeCleanup.h"
#include "library/OrganizeCleanupExecution.h"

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

private:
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
