#pragma once

// The organize run: an approved cleanup plan carried out on a drive part by
// part, in a fixed order, each part through the cleanup run. Around the
// parts: the layout's folders are made first, keep paths of later actions
// follow the moves of earlier parts, the computer part also trashes the
// computer's files that the copy part copied to the drive (only against an
// identical copy), the run's folder moves are repeated in the mirror folder
// (the library's backup folder), and folders the run has emptied are swept
// into the trash.
//
// Every cleanup run puts the file systems it changed on their medium before
// it returns, so each checkpoint (the caller writes it as the protocol of
// the cleanup) names only what the disk keeps.
//
// `perform` is synchronous and blocking: call it on a worker thread; its
// callbacks come on that thread, in order, and it waits for each.

#include "library/OrganizeCleanup.h"
#include "library/OrganizeCleanupExecution.h"
#include "library/OrganizeCleanupPlan.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvast::OrganizeRun {

/// The parts of a run, in run order; the raw value is the position.
enum class Part {
    folders = 0,
    repair = 1,
    copy = 2,
    mac = 3,
    trash = 4,
    catalogs = 5,
    library = 6,
    sort = 7,
    notes = 8,
    mirror = 9,
};

/// Every part in run order.
const QList<Part>& allParts();
/// The raw value (the identity of the part).
inline int id(Part part)
{
    return int(part);
}
/// The part of a raw value; absent outside 0 to 9.
std::optional<Part> partFromRaw(int raw);
/// The part's German title, as the organize screens show it ("Ordner
/// anlegen", "Vom Rechner kopieren", …).
QString title(Part part);
inline size_t qHash(Part part, size_t seed = 0) noexcept
{
    return ::qHash(int(part), seed);
}

/// What a part reports.
struct State {
    enum class Kind {
        /// Working: `current` is the 1-based number of the action about to
        /// be carried out (0 before the first), `total` the part's actions.
        running,
        /// Not yet reached; never reported by the run, for callers' displays.
        waiting,
        /// Ran to its end.
        done,
        /// Had nothing to do.
        skipped,
    };
    Kind kind = Kind::waiting;
    qint64 current = 0;
    qint64 total = 0;

    static State running(qint64 current, qint64 total) { return State{Kind::running, current, total}; }
    static State waiting() { return State{Kind::waiting, 0, 0}; }
    static State done() { return State{Kind::done, 0, 0}; }
    static State skipped() { return State{Kind::skipped, 0, 0}; }

    bool operator==(const State&) const = default;
};

/// What one run is given.
struct Work {
    /// Absolute path of the drive organized (the layout's root); without it
    /// no folders are made.
    std::optional<QString> drive;
    /// The layout's folders relative to the drive; absent: nothing to make.
    std::optional<QStringList> folders;
    /// Drive-relative folders the sweep keeps on the drive.
    QStringList keep;
    /// Each part's actions; a part without an entry is skipped. For
    /// `mirror` the entry only switches the part on.
    QMap<Part, QList<OrganizeCleanup::Action>> actions;
    /// Absolute paths no action may touch.
    QStringList protectedPaths;
    /// Absolute path of the library folder.
    std::optional<QString> library;
    /// Absolute path of the mirror folder, the library's backup folder, in
    /// which the run's folder moves are repeated.
    std::optional<QString> mirror;
    /// The roots that were mounted volume roots when the places were
    /// surveyed (the survey's drive places). A root that is no longer one is
    /// an unplugged drive's leftover mount folder: nothing on it runs, and
    /// nothing is made there.
    QStringList volumes;
    /// When the run started, the date of its outcome; absent: when `perform`
    /// begins. A caller that keeps a journal of the run names it by this date.
    std::optional<QDateTime> date;

    bool operator==(const Work&) const = default;
};

/// What one run gives back.
struct Result {
    /// Every done and skipped entry of the run in the order they happened,
    /// dated at the start of the run.
    OrganizeCleanup::Outcome outcome;
    /// The outcome of each part that ran; under `repair` also the sweep's.
    QMap<Part, OrganizeCleanup::Outcome> parts;
    /// How many layout folders were newly made; absent when the folder part
    /// was skipped or failed.
    std::optional<qint64> created;
    /// Making the layout's folders stopped with an error.
    bool createFailed = false;
    /// How many emptied folders the sweep put in the trash.
    qint64 swept = 0;

    /// Dated now, with no entries.
    Result();

    bool operator==(const Result&) const = default;
};

using Progress = std::function<void(Part part, const State& state)>;
using Checkpoint = std::function<void(const OrganizeCleanup::Outcome& outcome)>;

/// Carries out the work; never fails. `checkpoint` receives the whole
/// outcome so far after every part that ran and after the final sweep.
/// `journal` hears of each list of actions before it starts (a part, the
/// computer part's follow-ups, each sweep), and from the cleanup run of each
/// action begun, each file-by-file change, each done entry (a move's before
/// the item moves) and each skipped one, in the outcome's order, so that a
/// journal of them lets a run killed at any moment be told from the disk.
Result perform(const Work& work, const OrganizeCleanup::TrashOperation& trash, const Progress& progress,
               const Checkpoint& checkpoint, const OrganizeCleanup::JournalSink& journal = {});

/// The plan's actions for a part; empty for `folders` and `mirror`.
QList<OrganizeCleanup::Action> actions(Part part, const OrganizeCleanup::Plan& plan);

/// The trash-duplicate steps that follow a copy part (its outcome
/// `copied`) in the computer part: for each file a copy step copied, the
/// computer's original goes to the trash against its copy on the drive
/// (only when identical, as every trash-duplicate step). A copy record whose
/// lists differ in length gives none; a step with the identity of one of
/// `own` (the computer part's own steps) is left out.
QList<OrganizeCleanup::Action> copyFollowUps(const OrganizeCleanup::Outcome& copied,
                                             const QList<OrganizeCleanup::Action>& own);

/// Carries the keep path of each action along the moves among `done`, in
/// the order they were done. A keep path carried out of its root stays as
/// it was.
void carryKeepPaths(QList<OrganizeCleanup::Action>& actions, const QList<OrganizeCleanup::Done>& done);

/// Makes the folders (relative to the existing folder `root`) that are not
/// there yet, with their missing intermediate folders; an empty entry, an
/// absolute one and one with a ".." component are passed over. Returns how
/// many listed folders it made. Throws OperationError with the sentence of
/// the first folder that cannot be made (those made before it stay).
qint64 createFolders(const QStringList& folders, const QString& root);

} // namespace kelvast::OrganizeRun
